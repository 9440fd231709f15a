#pragma once
// One device of the maker on UDP 6517, as the station talks to it: one request in flight,
// kept for resending, a reply wait (500 ms, 300 ms after a resend), at most five resends, then
// the device is lost; the TLV reply fragments joined into one buffer; the connection test's
// 500 stamped packets and their round trips. It owns the walk over the settings: which
// operation runs, its step, port and softpatch block, a read or verify waiting for the
// device to be reachable, the password check and change, and what a reply wait that ran out
// does. It is handed its sender and its clock; it tells its owner through a listener, reads
// and builds the device's settings through their walk interface (the ports and their bytes)
// and hands the replies that are not the walk's own to a route. One thread (the owner's).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Devices/tsDeviceSend.h"
#include "Protocol/tsVeknetCodec.h"
#include "platform/Clock.h"

/// A reply the session let through: its header and port fields, read once per datagram, and
/// the datagram itself (a view: valid while the reply is handled).
struct tsVeknetReply : tsVeknetDeviceReply
{
    bool accepted = false; ///< the device's yes (0x4000 in the opcode's top nibble)
    std::span<const std::uint8_t> bytes;
    std::uint32_t sender = 0;
};

/// What a connection test counted.
struct tsVeknetTestResult
{
    int sent = 0;
    int received = 0;
    int averageRttMs = 0; ///< 0 when nothing came back
};

/// Where a walk stands; the model's walks move it on.
struct tsVeknetWalk
{
    int step = 0;
    int port = 0;  ///< the port (or merge output) the walk is at
    int block = 0; ///< the softpatch block a write sends
};

/// What the session tells its owner, and where the device is.
class tsVeknetSessionListener
{
public:
    /// Where the requests go: the device's IPv4 address, host order.
    virtual std::uint32_t SessionAddress() const = 0;
    /// A read or verify goes out only to a reachable device; else it waits for TakeDeferred.
    virtual bool SessionReachable() const { return true; }
    /// The kept request went unanswered through every resend.
    virtual void OnSessionLost() = 0;
    /// The connection test ended: every packet came back, or the last wait ran out.
    virtual void OnConnectionTestDone(const tsVeknetTestResult& result) = 0;
    /// The settings were read (or the read gave up waiting): they are the device's now.
    virtual void OnReadComplete() {}
    /// A write (or a password change) is done.
    virtual void OnWriteComplete() {}
    /// A walk ended; ok false: the device's settings differ (value tells the question).
    virtual void EndOperation(bool ok, int value)
    {
        (void)ok;
        (void)value;
    }
    /// The device refused a write's password: the owner asks for it (PasswordAnswered).
    virtual void OnPasswordAsked() {}
    /// A password change was refused (the old password was wrong).
    virtual void OnPasswordRefused() {}
    /// The device took the password of a write or a password change.
    virtual void OnPasswordAccepted() {}
    /// The device took the new password of a change (UTF-8), before the change ends.
    virtual void OnPasswordSet(const std::string& password) { (void)password; }
    /// A request went out or the operation changed: the session's timers run from now.
    virtual void OnSessionWork() {}

protected:
    ~tsVeknetSessionListener() = default;
};

/// Where HandleReply sends the replies that are not the walk's own.
class tsVeknetReplyRoute
{
public:
    /// The code of the RDM request last sent, 0 once answered: its reply counts while no
    /// operation is pending even when another request is kept.
    virtual std::uint8_t AwaitedRdmCode() const { return 0; }
    virtual void OnRdmReply(const tsVeknetReply& reply) { (void)reply; }
    virtual void OnPortStatusReport(const tsVeknetReply& reply) { (void)reply; }
    /// A reply for the pending read, verify or write, or one while none is pending; the
    /// session takes a password change's and a connection test's itself.
    virtual void OnReply(const tsVeknetReply& reply) { (void)reply; }

protected:
    ~tsVeknetReplyRoute() = default;
};

/// The device's settings as the walk sees them: what a read or verify takes or compares,
/// what a write sends. The ports are counted from 0; nothing is done unless overridden.
class tsVeknetWalkSettings
{
public:
    /// Asked when a walk's reply wait ran out: true sends its request again; false: a read
    /// ends with what it read, a verify as unequal (value 1), a connection test with what
    /// came back.
    virtual bool ShouldResend() const { return true; }
    /// The password the settings keep (UTF-8): a check without its own goes with it.
    virtual std::string StoredPassword() const { return {}; }

    // A read or verify
    /// Whether the reply at the walk's first step is the settings reply; one that is not
    /// (by default: not code 0x21, or too short for the fields read) is dropped and the
    /// wait asks again.
    virtual bool IsSettingsReply(const tsVeknetReply& reply) const;
    /// The settings reply: a read takes its settings; a verify compares them, false when
    /// they differ (the owner queues and notes the differences).
    virtual bool TakeSettings(std::span<const std::uint8_t> reply, bool verify)
    {
        (void)reply;
        (void)verify;
        return true;
    }
    /// The TLV reply joined in the session's TlvBuffer() came in: the owner takes or
    /// compares it and ends the walk (true). False: these settings are not read as TLV, and
    /// the fragment is walked as any other reply.
    virtual bool TakeTlvSettings(bool verify)
    {
        (void)verify;
        return true;
    }
    virtual int WalkPortCount() const { return 0; }
    /// The softpatch generation of the settings: 3 reads blocks 11 to 14, the others 0 to 2.
    virtual int SettingsGeneration() const { return 1; }
    /// A port's configuration reply; false: it is not one the walk takes (dropped, the wait
    /// asks again). A verify's differences are queued by the owner.
    virtual bool TakePortReply(int port, const tsVeknetReply& reply, bool verify)
    {
        (void)port;
        (void)reply;
        (void)verify;
        return true;
    }
    /// One softpatch block (at least 522 bytes) of a port; false: not a block the walk
    /// takes (dropped, the wait asks again).
    virtual bool TakeSoftpatchBlock(int port, const tsVeknetReply& reply, bool verify)
    {
        (void)port;
        (void)reply;
        (void)verify;
        return true;
    }
    virtual bool PortUsesSoftpatch(int port) const
    {
        (void)port;
        return false;
    }
    /// The walk's next request: a port's configuration, or one of its softpatch blocks.
    virtual void RequestPort(int port) { (void)port; }
    virtual void RequestSoftpatchBlock(int port, int block)
    {
        (void)port;
        (void)block;
    }
    /// The settings differ from the device's (edits not yet written, or a verify's finds).
    virtual bool SettingsDiffer() const { return false; }

    // A write
    /// The password was checked: the write starts with its first change (by default the
    /// next queued one).
    virtual void WriteFirstChange() { WriteNextChange(); }
    /// Whether the reply at a write's first step answers it (by default any); one that does
    /// not is dropped.
    virtual bool AnswersFirstStep(const tsVeknetReply& reply) const
    {
        (void)reply;
        return true;
    }
    /// The write goes on with the owner's next queued change (or ends).
    virtual void WriteNextChange() {}
    /// A port's program packet (code 0x30) or one softpatch block of it (522 bytes) in the
    /// packet; the length, 0 for none.
    virtual int BuildPortProgram(int port, std::span<std::uint8_t> packet)
    {
        (void)port;
        (void)packet;
        return 0;
    }
    virtual int BuildSoftpatchProgram(int port, int block, std::span<std::uint8_t> packet)
    {
        (void)port;
        (void)block;
        (void)packet;
        return 0;
    }

protected:
    ~tsVeknetWalkSettings() = default;
};

class tsVeknetSession
{
public:
    static constexpr int RequestWaitMs = 500;
    static constexpr int ResendWaitMs = 300;
    static constexpr int Resends = 5;
    static constexpr std::size_t MaxRequest = 1536;
    static constexpr std::size_t TlvFragmentMax = 1200;
    /// Reassembled TLV replies never grow beyond this.
    static constexpr std::size_t TlvCapacityMax = 64 * 1024;
    static constexpr std::size_t ConnectionTestSize = 602;
    static constexpr int ConnectionTestPackets = 500;
    static constexpr std::uint32_t LocalHost = 0x7F000001u;

    enum Operation
    {
        Idle = 0,
        Read = 1,
        Verify = 2,
        Write = 3,
        Password = 4,
        ConnectionTest = 5,
    };
    /// The softpatch blocks a walk reads and writes of a port: 11 to 14 for the third
    /// generation, 0 to 2 for the others.
    static constexpr int FirstSoftpatchBlock(int generation) { return generation == 3 ? 11 : 0; }
    static constexpr int LastSoftpatchBlock(int generation) { return generation == 3 ? 14 : 2; }
    /// The step of a walk whose password check is on its way.
    static constexpr int PasswordCheckStep = 11;
    static constexpr std::size_t PortProgramSize = 164;

    /// Without settings and a route the walk and the replies reach nothing but the events.
    tsVeknetSession(tsDeviceSend send, const platform::Clock& clock,
                    tsVeknetSessionListener& listener);
    tsVeknetSession(tsDeviceSend send, const platform::Clock& clock,
                    tsVeknetSessionListener& listener, tsVeknetWalkSettings& settings,
                    tsVeknetReplyRoute& route);
    tsVeknetSession(const tsVeknetSession&) = delete;
    /// The owner hands another sender (its own owner's, or a test's); empty: nothing goes out.
    void SetSender(tsDeviceSend send) { m_Send = std::move(send); }
    const tsDeviceSend& Sender() const { return m_Send; }
    tsVeknetSession& operator=(const tsVeknetSession&) = delete;

    // The kept request
    /// Writes magic and version into the packet, keeps a copy and sends it; an empty packet,
    /// one shorter than the header or longer than 1536 bytes sends nothing (false).
    bool Send(std::span<std::uint8_t> packet, int waitMs = RequestWaitMs);
    /// Sends the kept request again with the shorter wait; after the last resend the request
    /// is dropped and the listener hears the device is lost.
    void Resend();
    /// Counts the reply wait down while a request is kept; true once it has run out.
    bool TickWait(long elapsedMs);
    /// The time until TickWalk acts: the kept request's wait while an operation is pending
    /// (0 once run out), every tick while the connection test runs; nullopt for none.
    std::optional<long> WalkDueMs() const;
    void RestartWait(int waitMs) { SetWait(waitMs); }
    /// A rest of the owner's that ended before WalkDueMs: the wait moves on by it, unless it
    /// was set after the last tick (then all of the rest came before it).
    void CatchUpWait(long restedMs);
    /// The owner's tick ended: a wait set from now on is set after it.
    void EndTickMark() { m_WaitSet = false; }
    /// Forgets the kept request: nothing is resent.
    void DropKept() { m_KeptLength = 0; }
    std::size_t KeptLength() const { return m_KeptLength; }
    std::span<const std::uint8_t> KeptRequest() const
    {
        return std::span<const std::uint8_t>(m_KeptRequest.data(), m_KeptLength);
    }
    /// The code of the kept request (its opcode's low byte); nullopt when none is kept.
    std::optional<std::uint8_t> KeptCode() const;
    int ReplyWait() const { return m_ReplyWaitMs; }
    int ResendsLeft() const { return m_ResendsLeft; }

    // The walk
    Operation GetOperation() const { return m_Operation; }
    bool IsBusy() const { return m_Operation != Idle; }
    /// Only the operation changes (the walk keeps its place).
    void SetOperation(Operation operation)
    {
        m_Operation = operation;
        m_Listener.OnSessionWork();
    }
    /// The operation starts from its first step and port, with a full reply wait.
    void Begin(Operation operation);
    /// The walk ends: nothing pending, first step.
    void End();
    tsVeknetWalk& Walk() { return m_Walk; }
    const tsVeknetWalk& Walk() const { return m_Walk; }
    /// A model whose walk visits other ports than the node's puts its own settings here.
    void UseSettings(tsVeknetWalkSettings& settings) { m_Settings = &settings; }
    /// A read or verify waits for the answer about its first port.
    bool AwaitsFirstPort() const
    {
        return (m_Operation == Read || m_Operation == Verify) && m_Walk.step == 1 &&
               m_Walk.port == 0;
    }
    /// A block the walk sends as its first step (the global settings): step 0, port 0.
    void SendFirstStep(std::span<std::uint8_t> block);
    /// Begins a read or verify of a reachable device (true); for one that cannot be reached,
    /// or while a write or password change waits for its answer, the operation waits
    /// instead (false).
    bool BeginIfReachable(Operation operation);
    /// A write or password change is under way: its request waits for the device's answer.
    bool IsWriting() const;
    /// The configuration request (code 0x21) that starts a read or verify; for a device that
    /// cannot be reached the operation waits (false).
    bool RequestConfig(Operation operation);
    /// The read or verify waits until the device's status changes or the write ends.
    void Defer(Operation operation);
    /// The operation that waited (a read before a verify), no longer waiting; Idle for none.
    Operation TakeDeferred();
    /// A reply of the node walk of a read or verify: step 0 takes the configuration reply,
    /// step 1 the ports' replies, port by port and softpatch block by softpatch block; the
    /// last one ends the walk (a verify equal unless the settings differ). A TLV reply
    /// goes to the listener whole.
    void TakeConfigWalkReply(const tsVeknetReply& reply, bool verify);
    /// A reply of the node walk of a write: the check of its password, then the answers to
    /// the settings block and to the ports' programs, which go on with the port's softpatch
    /// blocks (those of the generation) and then with the listener's next change.
    void TakeWriteWalkReply(const tsVeknetReply& reply);
    /// The write walk of a model that programs its queued changes one by one (the gigabit
    /// switches): the check of its password, then each answer goes on with the next queued
    /// change, a port's program first with the port's softpatch blocks (the generation's).
    void TakeQueuedWriteReply(const tsVeknetReply& reply);
    /// Whether a port's or softpatch block's programmed answer names the kept request's port
    /// (and block); any other reply passes.
    bool AnswersKeptProgram(const tsVeknetReply& reply) const;
    /// Whether a reply carries the kept request's code and port byte (and block byte too).
    bool AnswersKept(const tsVeknetReply& reply, bool block) const;
    /// The port's program packet (the owner's: a model may program ports the walk does not
    /// visit) goes out and the walk is at that port; an empty packet sends nothing (false).
    bool ProgramPort(int port, std::span<std::uint8_t> packet);
    /// Counts the reply wait down and, once a walk's has run out, resends or ends the walk
    /// as the listener says.
    void TickWalk(long elapsedMs);

    // Password
    /// 22-byte check (0x90) or set (0xA0) request; the password (UTF-8) goes in the
    /// device's code page, cut to 8 bytes.
    static std::vector<std::uint8_t> BuildPasswordRequest(std::uint8_t code,
                                                          const std::string& password);
    /// The password (UTF-8) as the device will hold it: in its code page, cut to 8 bytes.
    static std::string DevicePassword(const std::string& password);
    /// True while a check is on its way or its prompt is open: no second check is sent then.
    bool IsPasswordCheckBusy() const;
    bool IsPasswordPromptOpen() const { return m_PasswordPromptOpen; }
    /// The prompt was answered (or closed).
    void PasswordAnswered() { m_PasswordPromptOpen = false; }
    /// Sends the check (code 0x90) with the password, the stored one when empty, as the
    /// walk's step 11; nothing while a check is busy.
    void CheckPassword(const std::string& password);
    /// The answer to a write's check: accepted, the write goes on from its first step
    /// (true); refused, the kept check is dropped (resending it would only be refused
    /// again) and the listener asked for the password, once while the prompt is open.
    bool TakeCheckAnswer(bool accepted);
    /// The old password checked, then the new one set; the listener hears how it ended.
    void StartPasswordChange(const std::string& oldPassword, const std::string& newPassword);
    /// A reply while a password change is pending.
    void HandlePasswordReply(const tsVeknetReply& reply);

    // Replies
    /// A datagram from the device's address: an RDM reply (the kept request's or the
    /// awaited one) and a port status report go to the listener as such; while an
    /// operation is pending, a reply to another request than the kept one is dropped; the
    /// rest goes to the operation. True when it went to the operation (or to none pending).
    bool HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender);
    /// The same for a datagram whose header was read already (ReadReply, or the socket's).
    bool HandleReply(const tsVeknetReply& reply);
    /// The header of a datagram from the device; nullopt for one of the local host, one
    /// without the maker's header, and a TLV fragment (code 0xC0) that cannot be joined.
    std::optional<tsVeknetReply> Accept(std::span<const std::uint8_t> packet, std::uint32_t sender);
    /// A datagram's header and port fields, read once; nullopt without the maker's header.
    static std::optional<tsVeknetReply> ReadReply(std::span<const std::uint8_t> packet,
                                                  std::uint32_t sender);
    /// The reply of a datagram whose header the caller read (its opcode).
    static tsVeknetReply ReplyOf(std::span<const std::uint8_t> packet, std::uint16_t opcode,
                                 std::uint32_t sender);
    /// Joins a TLV reply fragment; false when the fragment is refused.
    bool AppendTlvFragment(std::span<const std::uint8_t> packet);
    const std::vector<std::uint8_t>& TlvBuffer() const { return m_TlvBuffer; }
    std::size_t TlvFilled() const { return m_TlvFilled; }
    void ClearTlv();
    /// Back to a new session's state: nothing pending, kept, joined or under test. Its
    /// sender, clock, listener, settings and route stay.
    void Reset();

    // Connection test
    /// The test runs as the pending operation; nothing else is sent meanwhile.
    void StartConnectionTest();
    bool IsConnectionTestRunning() const { return m_TestRunning; }
    /// Sends the next stamped packet; after the last one, waits a second for the echoes.
    void TickConnectionTest(long elapsedMs);
    /// An echo (opcode 0x8001) with the clock stamp of its packet.
    void HandleTestReply(std::span<const std::uint8_t> packet);
    void HandleTestReply(const tsVeknetReply& reply);
    /// Ends the test; the listener hears the result while the test is still the operation.
    void FinishConnectionTest();
    static std::vector<std::uint8_t> BuildConnectionTestPacket(int sequence, std::uint64_t clockMs);

private:
    void SendKept();
    void SetWait(int waitMs)
    {
        m_ReplyWaitMs = waitMs;
        m_WaitSet = true;
    }
    void FinishPasswordChange(bool accepted);
    void WalkPortReply(const tsVeknetReply& reply, bool verify);
    /// The local host's datagrams are dropped, TLV fragments joined (false: refused).
    bool Admit(const tsVeknetReply& reply);
    /// A reply at a write's password check (true): accepted, the write starts.
    bool TakeWriteCheck(const tsVeknetReply& reply);
    /// The softpatch block of the walk's port at Walk().block goes out (the owner's
    /// BuildSoftpatchProgram); none built: the write goes on with the next change.
    void SendSoftpatchProgram(int port);
    void EndConfigWalk(bool verify);
    /// An echo of this test's packets counts with its round trip.
    void TakeTestEcho(std::uint64_t sent);

    tsDeviceSend m_Send;
    const platform::Clock& m_Clock;
    tsVeknetSessionListener& m_Listener;
    tsVeknetWalkSettings* m_Settings;
    tsVeknetReplyRoute& m_Route;
    std::array<std::uint8_t, MaxRequest> m_KeptRequest{};
    std::size_t m_KeptLength = 0;
    std::uint8_t m_KeptCode = 0; ///< read as the request is kept, not at every reply
    int m_ReplyWaitMs = 0;
    bool m_WaitSet = false; ///< m_ReplyWaitMs set since the owner's last tick
    int m_ResendsLeft = 0;
    std::vector<std::uint8_t> m_TlvBuffer;
    std::uint16_t m_TlvSequence = 0;
    std::size_t m_TlvFilled = 0;
    Operation m_Operation = Idle;
    tsVeknetWalk m_Walk;
    bool m_ReadDeferred = false;
    bool m_VerifyDeferred = false;
    bool m_PasswordPromptOpen = false;
    std::string m_NewPassword; ///< of a password change, kept until the device accepts it
    bool m_TestRunning = false;
    int m_TestSent = 0;
    int m_TestReceived = 0;
    long m_TestCountdownMs = 0;
    std::int64_t m_TestRttSum = 0;
    std::uint64_t m_TestStartMs = 0;
};
