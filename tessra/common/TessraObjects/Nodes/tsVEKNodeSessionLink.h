#pragma once
// A device's side of its session: the events it hears (lost, the walk's ends, the password
// prompt), where its replies go, and its settings as the walk reads and writes them over the
// configuration ports. The device owns it beside its session; the models' hooks (the walk's
// ends, resending) stay virtual on the device. A model whose walk visits other ports derives
// its settings from it.
#include <cstdint>
#include <span>
#include <string>

#include "Devices/tsVeknetSession.h"

class tsBasePortProperty;
class tsVEKNode;

class tsVEKNodeSessionLink : public tsVeknetSessionListener,
                             public tsVeknetReplyRoute,
                             public tsVeknetWalkSettings
{
public:
    explicit tsVEKNodeSessionLink(tsVEKNode& node) : m_Node(node) {}
    virtual ~tsVEKNodeSessionLink() = default;
    /// After a port read or compared a configuration reply: a port that found a first-
    /// generation record (and so went down to softpatch generation 1) takes the node with it.
    static void TakePortGeneration(tsVEKNode& node, const tsBasePortProperty& port);
    tsVEKNodeSessionLink(const tsVEKNodeSessionLink&) = delete;
    tsVEKNodeSessionLink& operator=(const tsVEKNodeSessionLink&) = delete;

    // The events

    std::uint32_t SessionAddress() const override;
    bool SessionReachable() const override;
    void OnSessionLost() override;
    /// Tells the user what came back; nothing came back: the device does not support it.
    void OnConnectionTestDone(const tsVeknetTestResult& result) override;
    void OnReadComplete() override;
    void OnWriteComplete() override;
    void EndOperation(bool ok, int value) override;
    /// The prompt after a refused password during programming; without the device's windows
    /// it is answered at once (and so cancelled).
    void OnPasswordAsked() override;
    void OnPasswordRefused() override;
    void OnPasswordAccepted() override;
    void OnPasswordSet(const std::string& password) override;
    void OnSessionWork() override;

    // The replies
    std::uint8_t AwaitedRdmCode() const override;
    void OnRdmReply(const tsVeknetReply& reply) override;
    void OnPortStatusReport(const tsVeknetReply& reply) override;
    /// To the device's handler of the pending operation (the models override them).
    void OnReply(const tsVeknetReply& reply) override;

    // The node walk over the configuration ports (GetConfigPorts)
    bool ShouldResend() const override;
    std::string StoredPassword() const override;
    bool TakeSettings(std::span<const std::uint8_t> reply, bool verify) override;
    bool TakeTlvSettings(bool verify) override;
    int WalkPortCount() const override;
    int SettingsGeneration() const override;
    bool TakePortReply(int port, const tsVeknetReply& reply, bool verify) override;
    bool TakeSoftpatchBlock(int port, const tsVeknetReply& reply, bool verify) override;
    bool PortUsesSoftpatch(int port) const override;
    void RequestPort(int port) override;
    void RequestSoftpatchBlock(int port, int block) override;
    bool SettingsDiffer() const override;

    // The node walk of a write
    void WriteNextChange() override;
    int BuildPortProgram(int port, std::span<std::uint8_t> packet) override;
    int BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet) override;

protected:
    /// A verify found the port's settings other than the device's: it is written next.
    void QueuePort(tsBasePortProperty& port);
    /// A read takes the port's configuration reply, a verify compares it (and queues the port
    /// when it differs); either way the node follows the port's generation.
    void TakeOrComparePort(tsBasePortProperty& port, std::span<const std::uint8_t> reply,
                           bool verify);

private:
    tsBasePortProperty* PortAt(int port) const;

    tsVEKNode& m_Node;
};
