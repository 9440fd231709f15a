#pragma once
// What the maker's 8-port switches of the node protocol's second generation share (the Dov,
// and the Pim and Tamo): eight switch ports, and four merge units the switch offers as DMX
// outputs, programmed port by port and softpatch block by block. Pool-owned; user-interface
// thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Object/kbCategoryProperty.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchBase.h"

class tsVEKSwitchMergeBase;

/// The settings as the session's walk reads and writes them on these switches: the switch's
/// settings, then each merge output's configuration and softpatch blocks, all outputs in
/// order. Resending and the password are the node's.
class tsVEKSwitchMergeWalk final : public tsVEKNodeSessionLink
{
public:
    explicit tsVEKSwitchMergeWalk(tsVEKSwitchMergeBase& merge);

    bool IsSettingsReply(const tsVeknetReply& reply) const override;
    bool TakeSettings(std::span<const std::uint8_t> reply, bool verify) override;
    /// The switches do not answer in TLV: a fragment is walked as any other reply.
    bool TakeTlvSettings(bool verify) override;
    /// A read of a switch without merge units still stands at the first output (it asks
    /// nothing and ends at the time-out); its verify ends at once, its write with the
    /// settings.
    int WalkPortCount() const override;
    int SettingsGeneration() const override;
    bool TakePortReply(int port, const tsVeknetReply& reply, bool verify) override;
    /// Only a block of the generation's run is taken.
    bool TakeSoftpatchBlock(int port, const tsVeknetReply& reply, bool verify) override;
    bool PortUsesSoftpatch(int port) const override;
    void RequestPort(int port) override;
    /// The settings packet goes first; its answer (code 64) programs the first output.
    void WriteFirstChange() override;
    bool AnswersFirstStep(const tsVeknetReply& reply) const override;
    /// The next merge output, or the end after the last.
    void WriteNextChange() override;
    int BuildPortProgram(int port, std::span<std::uint8_t> packet) override;
    int BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet) override;

private:
    tsVEKSwitchMergeBase& m_Switch;
};

class tsVEKSwitchMergeBase : public tsVEKSwitchBase<tsVEKNodeV2>
{
public:
    static constexpr int SwitchPorts = 8;
    static constexpr int MergeOutputs = 4;
    static constexpr std::uint8_t CodeSwitchConfig = tsVeknetCodes::CodeSwitchConfig;
    /// The settings packet a write sends first, and its answer.
    static constexpr std::uint8_t CodeSwitchSettings = tsVeknetCodes::CodeSwitchSettings;

    tsOutputPortProperty& MergeOutput(int index)
    {
        return m_Merge[static_cast<std::size_t>(index)];
    }
    /// The role of the first merge output that uses the universe, 0 when none does.
    int GetMergeUniverseRole(int number, int type) const;
    /// The switch ports' settings, then the merge outputs'.
    void GetSettingsSummary(wxArrayString& lines) const;

    /// The settings packet of the current settings, which a write sends first.
    virtual std::vector<std::uint8_t> BuildSettingsPacket() const = 0;

protected:
    /// How the generation's merge walk reads the outputs: the softpatch generation, whether
    /// a read takes only port configuration replies (code 0x31), and GetConfigDifferences'
    /// second argument (skipRate) for a verify.
    struct MergeWalkShape
    {
        int generation = 2;
        bool readTakesPortCodeOnly = false;
        bool verifySkipsRate = false;
    };

    tsVEKSwitchMergeBase();
    ~tsVEKSwitchMergeBase() override;

    /// The first answer of a read or verify is the switch's settings reply; one that is not
    /// is dropped and the wait asks again.
    virtual bool IsSwitchSettingsReply(const tsVeknetReply& reply) const = 0;
    /// A read takes the switch's settings, a verify compares them (m_Modified, the queue).
    virtual void TakeSwitchSettings(std::span<const std::uint8_t> reply, bool verify) = 0;
    /// False for a switch whose firmware has no merge units.
    virtual bool MergesPresent() const { return true; }

    /// The configuration request (code 65) of a read or verify; an unreachable switch is
    /// marked deferred and asked once its status changes again.
    void RequestSwitchConfig(Operation operation);

    kbCategoryProperty m_MergeCategory;
    std::array<tsOutputPortProperty, MergeOutputs> m_Merge;
    MergeWalkShape m_WalkShape;

private:
    friend class tsVEKSwitchMergeWalk;

    tsVEKSwitchMergeWalk m_MergeWalk{*this};
};
