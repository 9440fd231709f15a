#include "Devices/tsVeknetSession.h"

#include <algorithm>
#include <utility>

#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetCodes.h"
#include "platform/Cp1252.h"

namespace
{
using namespace tsVeknetCodes;

constexpr long EchoWaitMs = 1000;

// What a session without settings or a route walks and routes to: nothing.
class tsVeknetNoWalkSettings final : public tsVeknetWalkSettings
{
};
class tsVeknetNoReplyRoute final : public tsVeknetReplyRoute
{
};

tsVeknetWalkSettings& NoWalkSettings()
{
    static tsVeknetNoWalkSettings none;
    return none;
}

tsVeknetReplyRoute& NoReplyRoute()
{
    static tsVeknetNoReplyRoute none;
    return none;
}
} // namespace

bool tsVeknetWalkSettings::IsSettingsReply(const tsVeknetReply& reply) const
{
    return reply.code == CodeConfig && reply.bytes.size() >= tsVeknetCodec::NodeConfigMinSize;
}

tsVeknetSession::tsVeknetSession(tsDeviceSend send, const platform::Clock& clock,
                                 tsVeknetSessionListener& listener)
    : tsVeknetSession(std::move(send), clock, listener, NoWalkSettings(), NoReplyRoute())
{
}

tsVeknetSession::tsVeknetSession(tsDeviceSend send, const platform::Clock& clock,
                                 tsVeknetSessionListener& listener, tsVeknetWalkSettings& settings,
                                 tsVeknetReplyRoute& route)
    : m_Send(std::move(send)), m_Clock(clock), m_Listener(listener), m_Settings(&settings),
      m_Route(route)
{
}

// ---- the kept request -----------------------------------------------------------------------

bool tsVeknetSession::Send(std::span<std::uint8_t> packet, int waitMs)
{
    if (packet.empty() || packet.size() > MaxRequest || packet.size() < tsVeknetCodec::HeaderSize)
    {
        return false;
    }
    tsVeknetCodec::WriteMagicAndVersion(packet);
    m_KeptLength = packet.size();
    SetWait(waitMs);
    m_ResendsLeft = Resends;
    std::copy(packet.begin(), packet.end(), m_KeptRequest.begin());
    m_KeptCode = static_cast<std::uint8_t>(tsVeknetCodec::OpcodeOf(packet) & 0xFF);
    SendKept();
    m_Listener.OnSessionWork();
    return true;
}

void tsVeknetSession::SendKept()
{
    if (m_Send && m_KeptLength > 0)
    {
        m_Send(KeptRequest(), m_Listener.SessionAddress());
    }
}

void tsVeknetSession::Resend()
{
    if (m_KeptLength == 0)
    {
        return;
    }
    if (m_ResendsLeft > 0)
    {
        SendKept();
        --m_ResendsLeft;
        SetWait(ResendWaitMs);
        return;
    }
    m_KeptLength = 0;
    m_Listener.OnSessionLost();
}

bool tsVeknetSession::TickWait(long elapsedMs)
{
    if (m_KeptLength == 0)
    {
        return false;
    }
    m_ReplyWaitMs -= static_cast<int>(elapsedMs);
    return m_ReplyWaitMs <= 0;
}

void tsVeknetSession::CatchUpWait(long restedMs)
{
    // A wait set since the last tick began after the rest.
    if (!m_WaitSet && m_KeptLength != 0)
    {
        m_ReplyWaitMs -= static_cast<int>(restedMs);
    }
}

std::optional<long> tsVeknetSession::WalkDueMs() const
{
    if (m_TestRunning)
    {
        return 0; // a packet on every tick, then the echoes' wait
    }
    if (m_KeptLength == 0 || m_Operation == Idle)
    {
        return std::nullopt; // an idle request's wait runs out without an act
    }
    return std::max(0, m_ReplyWaitMs);
}

std::optional<std::uint8_t> tsVeknetSession::KeptCode() const
{
    if (m_KeptLength < tsVeknetCodec::HeaderSize)
    {
        return std::nullopt;
    }
    return m_KeptCode;
}

// ---- the walk --------------------------------------------------------------------------------

void tsVeknetSession::Begin(Operation operation)
{
    SetWait(RequestWaitMs);
    m_Operation = operation;
    m_Walk.step = 0;
    m_Walk.port = 0;
    m_Listener.OnSessionWork();
}

void tsVeknetSession::End()
{
    m_Operation = Idle;
    m_Walk.step = 0;
    m_Listener.OnSessionWork();
}

void tsVeknetSession::SendFirstStep(std::span<std::uint8_t> block)
{
    m_Walk.step = 0;
    m_Walk.port = 0;
    Send(block, RequestWaitMs);
}

bool tsVeknetSession::BeginIfReachable(Operation operation)
{
    // An unreachable device is asked once its status changes again; one being written once
    // the write ends: begun meanwhile, the walk would end the write with its changes unsent
    // and take the device's old settings for the program's.
    if (!m_Listener.SessionReachable() || IsWriting())
    {
        Defer(operation);
        return false;
    }
    Begin(operation);
    return true;
}

bool tsVeknetSession::IsWriting() const
{
    // A write whose device was lost keeps nothing: a read or verify may take over again.
    return (m_Operation == Write || m_Operation == Password) && m_KeptLength > 0;
}

bool tsVeknetSession::RequestConfig(Operation operation)
{
    if (!BeginIfReachable(operation))
    {
        return false;
    }
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeConfig);
    Send(request, RequestWaitMs);
    return true;
}

void tsVeknetSession::Defer(Operation operation)
{
    (operation == Read ? m_ReadDeferred : m_VerifyDeferred) = true;
}

tsVeknetSession::Operation tsVeknetSession::TakeDeferred()
{
    if (m_ReadDeferred)
    {
        m_ReadDeferred = false;
        return Read;
    }
    if (m_VerifyDeferred)
    {
        m_VerifyDeferred = false;
        return Verify;
    }
    return Idle;
}

void tsVeknetSession::TakeConfigWalkReply(const tsVeknetReply& reply, bool verify)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    if (reply.code == CodeTlvFragment && m_Settings->TakeTlvSettings(verify))
    {
        return;
    }
    if (m_Walk.step == 0)
    {
        // A reply too short for the fields read is dropped; the wait asks again.
        if (!m_Settings->IsSettingsReply(reply))
        {
            return;
        }
        m_Settings->TakeSettings(packet, verify);
        m_Walk.step = 1;
        if (m_Settings->WalkPortCount() == 0)
        {
            EndConfigWalk(verify);
            return;
        }
        m_Settings->RequestPort(m_Walk.port);
        return;
    }
    if (m_Walk.step == 1)
    {
        WalkPortReply(reply, verify);
    }
}

void tsVeknetSession::WalkPortReply(const tsVeknetReply& reply, bool verify)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    const int ports = m_Settings->WalkPortCount();
    const int port = m_Walk.port;
    // Only the answer to the request that waits moves the walk on: a late duplicate to an
    // earlier port (after a resend) would be taken as this port's settings, and this port
    // never asked again. A walk that asked its port nothing (a switch without the merges it
    // walks) goes on as before.
    const std::optional<std::uint8_t> asked = KeptCode();
    const bool portAsked = asked == CodePortSelect || asked == CodeSoftpatchBlock;
    if (port < 0 || port >= ports ||
        (portAsked && !AnswersKept(reply, reply.code == CodeSoftpatchBlock)))
    {
        return;
    }
    const int generation = m_Settings->SettingsGeneration();
    const int first = FirstSoftpatchBlock(generation);
    const int last = LastSoftpatchBlock(generation);
    if (reply.code == CodeSoftpatchBlock)
    {
        if (packet.size() < tsVeknetCodec::SoftpatchBlockSize)
        {
            return;
        }
        if (!m_Settings->TakeSoftpatchBlock(port, reply, verify))
        {
            return;
        }
        // Only a block inside the generation's run asks for the next one, so a device that
        // answers odd numbers cannot keep the walk going.
        const int block = reply.block.value_or(0);
        if (block >= first && block < last)
        {
            m_Settings->RequestSoftpatchBlock(port, block + 1);
            return;
        }
    }
    else
    {
        if (!m_Settings->TakePortReply(port, reply, verify))
        {
            return;
        }
        if (m_Settings->PortUsesSoftpatch(port))
        {
            m_Settings->RequestSoftpatchBlock(port, first);
            return;
        }
    }
    ++m_Walk.port;
    if (m_Walk.port < ports)
    {
        m_Settings->RequestPort(m_Walk.port);
    }
    else
    {
        EndConfigWalk(verify);
    }
}

void tsVeknetSession::EndConfigWalk(bool verify)
{
    if (verify)
    {
        m_Listener.EndOperation(!m_Settings->SettingsDiffer(), 0);
    }
    else
    {
        m_Listener.OnReadComplete();
    }
}

bool tsVeknetSession::TakeWriteCheck(const tsVeknetReply& reply)
{
    if (m_Walk.step != PasswordCheckStep)
    {
        return false;
    }
    if (reply.code == CodePasswordCheck && TakeCheckAnswer(reply.accepted))
    {
        m_Listener.OnPasswordAccepted();
        m_Settings->WriteFirstChange();
    }
    return true;
}

void tsVeknetSession::TakeWriteWalkReply(const tsVeknetReply& reply)
{
    const std::uint8_t code = reply.code;
    if (TakeWriteCheck(reply))
    {
        return;
    }
    if (m_Walk.step == 0 && !m_Settings->AnswersFirstStep(reply))
    {
        return;
    }
    const int ports = m_Settings->WalkPortCount();
    if (ports == 0)
    {
        // Nothing to walk: the answer to the block goes on with the next change, so a device
        // without ports does not wait for ever.
        if (m_Walk.step == 0)
        {
            m_Settings->WriteNextChange();
        }
        return;
    }
    const int port = m_Walk.port;
    if (port < 0 || port >= ports)
    {
        return;
    }
    const int generation = m_Settings->SettingsGeneration();
    if (m_Walk.step == 0)
    {
        if (!AnswersKeptProgram(reply))
        {
            return;
        }
        m_Walk.step = 1;
        std::array<std::uint8_t, PortProgramSize> block{};
        const int length = m_Settings->BuildPortProgram(port, block);
        if (length > 0)
        {
            Send(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)));
        }
        return;
    }
    if (m_Walk.step != 1 || !AnswersKeptProgram(reply))
    {
        return;
    }
    if (code == CodePortProgrammed)
    {
        if (!m_Settings->PortUsesSoftpatch(port))
        {
            m_Settings->WriteNextChange();
            return;
        }
        m_Walk.block = FirstSoftpatchBlock(generation);
    }
    else if (code == CodeSoftpatchProgrammed)
    {
        // After the last block every generation goes on with the queue, so later changes
        // are still sent.
        if (m_Walk.block >= LastSoftpatchBlock(generation))
        {
            m_Settings->WriteNextChange();
            return;
        }
        ++m_Walk.block;
    }
    else
    {
        return;
    }
    SendSoftpatchProgram(port);
}

void tsVeknetSession::TakeQueuedWriteReply(const tsVeknetReply& reply)
{
    if (TakeWriteCheck(reply))
    {
        return;
    }
    if (!AnswersKeptProgram(reply))
    {
        return;
    }
    const int generation = m_Settings->SettingsGeneration();
    switch (reply.code)
    {
    case CodePortProgrammed:
        if (!m_Settings->PortUsesSoftpatch(m_Walk.port))
        {
            m_Settings->WriteNextChange();
            return;
        }
        m_Walk.block = FirstSoftpatchBlock(generation);
        SendSoftpatchProgram(m_Walk.port);
        break;
    case CodeSoftpatchProgrammed:
        if (m_Walk.block >= LastSoftpatchBlock(generation))
        {
            m_Settings->WriteNextChange();
            return;
        }
        ++m_Walk.block;
        SendSoftpatchProgram(m_Walk.port);
        break;
    case CodeSwitchSettings:
        m_Settings->WriteNextChange();
        break;
    default:
        break;
    }
}

bool tsVeknetSession::AnswersKeptProgram(const tsVeknetReply& reply) const
{
    // A device's answer to a port's program names the port, and one to a softpatch block the
    // block too: a late answer to an earlier send (a duplicate after a resend) must not move
    // the write past the request that waits, or that request is never resent when lost.
    const bool block = reply.code == CodeSoftpatchProgrammed;
    if (reply.code != CodePortProgrammed && !block)
    {
        return true;
    }
    return AnswersKept(reply, block);
}

bool tsVeknetSession::AnswersKept(const tsVeknetReply& reply, bool block) const
{
    // The raw bytes are compared: a model may number its ports in the device from 1.
    const std::span<const std::uint8_t> kept = KeptRequest();
    if (KeptCode() != reply.code || kept.size() <= tsVeknetCodec::DeviceBlockOffset)
    {
        return false;
    }
    return reply.port == kept[tsVeknetCodec::DevicePortOffset] &&
           (!block || reply.block == kept[tsVeknetCodec::DeviceBlockOffset]);
}

void tsVeknetSession::SendSoftpatchProgram(int port)
{
    std::vector<std::uint8_t> block(tsVeknetCodec::SoftpatchBlockSize, 0);
    const int length = m_Settings->BuildSoftpatchProgram(port, m_Walk.block, block);
    if (length <= 0)
    {
        m_Settings->WriteNextChange();
        return;
    }
    Send(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)));
}

bool tsVeknetSession::ProgramPort(int port, std::span<std::uint8_t> packet)
{
    m_Walk.port = port;
    return !packet.empty() && Send(packet);
}

void tsVeknetSession::TickWalk(long elapsedMs)
{
    if (!TickWait(elapsedMs) || m_Operation == Idle)
    {
        return;
    }
    if (m_Settings->ShouldResend())
    {
        Resend();
    }
    else if (m_Operation == Verify)
    {
        m_Listener.EndOperation(false, 1);
    }
    else if (m_Operation == Read)
    {
        m_Listener.OnReadComplete();
    }
    else if (m_Operation == ConnectionTest)
    {
        FinishConnectionTest();
    }
}

// ---- password -------------------------------------------------------------------------------

std::string tsVeknetSession::DevicePassword(const std::string& password)
{
    std::string bytes = platform::Utf8ToCp1252(password);
    bytes.resize(std::min(bytes.size(), tsVeknetCodec::PasswordMaxBytes));
    return bytes;
}

std::vector<std::uint8_t> tsVeknetSession::BuildPasswordRequest(std::uint8_t code,
                                                                const std::string& password)
{
    return tsVeknetCodec::BuildPasswordRequest(code, DevicePassword(password));
}

bool tsVeknetSession::IsPasswordCheckBusy() const
{
    return m_PasswordPromptOpen ||
           (m_Walk.step == PasswordCheckStep && KeptCode() == CodePasswordCheck);
}

void tsVeknetSession::CheckPassword(const std::string& password)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    const std::string text = password.empty() ? m_Settings->StoredPassword() : password;
    SetWait(RequestWaitMs);
    m_Walk.step = PasswordCheckStep;
    m_Walk.port = 0;
    auto request = BuildPasswordRequest(CodePasswordCheck, text);
    Send(request, RequestWaitMs);
}

bool tsVeknetSession::TakeCheckAnswer(bool accepted)
{
    if (accepted)
    {
        SetWait(RequestWaitMs);
        m_Walk.step = 0;
        m_Walk.port = 0;
        return true;
    }
    // The write waits for the prompt's answer.
    DropKept();
    if (!m_PasswordPromptOpen)
    {
        m_PasswordPromptOpen = true;
        m_Listener.OnPasswordAsked();
    }
    return false;
}

void tsVeknetSession::StartPasswordChange(const std::string& oldPassword,
                                          const std::string& newPassword)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    m_Operation = Password;
    // The setting takes the new password only once the device has accepted it.
    m_NewPassword = platform::Cp1252ToUtf8(DevicePassword(newPassword));
    CheckPassword(oldPassword);
}

void tsVeknetSession::HandlePasswordReply(const tsVeknetReply& reply)
{
    const std::uint8_t code = reply.code;
    if (m_Walk.step == PasswordCheckStep && code == CodePasswordCheck)
    {
        if (!reply.accepted)
        {
            FinishPasswordChange(false);
            return;
        }
        TakeCheckAnswer(true);
        m_Listener.OnPasswordAccepted();
        auto request = BuildPasswordRequest(CodePasswordSet, m_NewPassword);
        Send(request, RequestWaitMs);
        return;
    }
    if (m_Walk.step == 0 && code == CodePasswordSet)
    {
        FinishPasswordChange(reply.accepted);
    }
}

void tsVeknetSession::FinishPasswordChange(bool accepted)
{
    const std::string password = std::exchange(m_NewPassword, std::string());
    if (!accepted)
    {
        // A refused password is a failed change: the setting keeps the old password and the
        // device's queued settings stay queued.
        End();
        m_Listener.OnPasswordRefused();
        return;
    }
    m_Listener.OnPasswordSet(password);
    m_Listener.OnWriteComplete();
}

// ---- replies --------------------------------------------------------------------------------

bool tsVeknetSession::HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    const std::optional<tsVeknetReply> reply = ReadReply(packet, sender);
    return reply && HandleReply(*reply);
}

bool tsVeknetSession::HandleReply(const tsVeknetReply& reply)
{
    if (!Admit(reply))
    {
        return false;
    }
    const std::uint8_t code = reply.code;
    const std::optional<std::uint8_t> kept = KeptCode();
    // An RDM reply also counts when a port status or identify request went out after its
    // request: the walk must not stall on the kept request being another one.
    const bool rdmAwaited = code == m_Route.AwaitedRdmCode() && !IsBusy();
    if (code >= CodeRdmFirst && code <= CodeRdmLast && (rdmAwaited || kept == code))
    {
        m_Route.OnRdmReply(reply);
        return false;
    }
    if (kept && IsBusy() && code != *kept)
    {
        return false; // a late or foreign reply
    }
    if (code == CodePortStatus)
    {
        m_Route.OnPortStatusReport(reply);
        return false;
    }
    switch (m_Operation)
    {
    case Password:
        HandlePasswordReply(reply);
        break;
    case ConnectionTest:
        HandleTestReply(reply);
        break;
    default:
        m_Route.OnReply(reply);
        break;
    }
    return true;
}

std::optional<tsVeknetReply> tsVeknetSession::ReadReply(std::span<const std::uint8_t> packet,
                                                        std::uint32_t sender)
{
    std::uint16_t opcode = 0;
    if (tsVeknetCodec::ParseHeader(packet, opcode) != tsVeknetError::None)
    {
        return std::nullopt;
    }
    return ReplyOf(packet, opcode, sender);
}

tsVeknetReply tsVeknetSession::ReplyOf(std::span<const std::uint8_t> packet, std::uint16_t opcode,
                                       std::uint32_t sender)
{
    tsVeknetReply reply;
    static_cast<tsVeknetDeviceReply&>(reply) = tsVeknetCodec::DeviceReplyOf(packet, opcode);
    reply.accepted = reply.flags == AcceptedFlag;
    reply.bytes = packet;
    reply.sender = sender;
    return reply;
}

bool tsVeknetSession::Admit(const tsVeknetReply& reply)
{
    if (reply.sender == LocalHost)
    {
        return false;
    }
    return reply.code != CodeTlvFragment || AppendTlvFragment(reply.bytes);
}

std::optional<tsVeknetReply> tsVeknetSession::Accept(std::span<const std::uint8_t> packet,
                                                     std::uint32_t sender)
{
    if (sender == LocalHost)
    {
        return std::nullopt;
    }
    std::optional<tsVeknetReply> reply = ReadReply(packet, sender);
    if (!reply || !Admit(*reply))
    {
        return std::nullopt;
    }
    return reply;
}

bool tsVeknetSession::AppendTlvFragment(std::span<const std::uint8_t> packet)
{
    // A fragment is read only within the datagram, at most 1200 bytes of it, and the whole
    // reply never grows past its cap.
    tsVeknetTlvFragment fragment;
    if (tsVeknetCodec::ParseTlvFragment(packet, fragment) != tsVeknetError::None ||
        fragment.payload.size() > TlvFragmentMax)
    {
        return false;
    }
    const std::size_t length = fragment.payload.size();
    if (m_TlvBuffer.empty() || fragment.sequence != m_TlvSequence)
    {
        std::fill(m_TlvBuffer.begin(), m_TlvBuffer.end(), std::uint8_t{0});
        m_TlvSequence = fragment.sequence;
        m_TlvFilled = 0;
    }
    if (m_TlvFilled + length > m_TlvBuffer.size())
    {
        const std::size_t grown = m_TlvBuffer.size() + TlvFragmentMax;
        if (grown > TlvCapacityMax)
        {
            return false;
        }
        m_TlvBuffer.resize(grown, 0);
    }
    std::copy(fragment.payload.begin(), fragment.payload.end(),
              m_TlvBuffer.begin() + static_cast<std::ptrdiff_t>(m_TlvFilled));
    m_TlvFilled += length;
    return !m_TlvBuffer.empty();
}

void tsVeknetSession::ClearTlv()
{
    m_TlvBuffer.clear();
    m_TlvFilled = 0;
}

void tsVeknetSession::Reset()
{
    m_KeptRequest.fill(0);
    m_KeptLength = 0;
    m_KeptCode = 0;
    SetWait(0);
    m_ResendsLeft = 0;
    m_TlvBuffer.clear();
    m_TlvSequence = 0;
    m_TlvFilled = 0;
    m_Operation = Idle;
    m_Walk = tsVeknetWalk();
    m_ReadDeferred = false;
    m_VerifyDeferred = false;
    m_PasswordPromptOpen = false;
    m_NewPassword.clear();
    m_TestRunning = false;
    m_TestSent = 0;
    m_TestReceived = 0;
    m_TestCountdownMs = 0;
    m_TestRttSum = 0;
    m_TestStartMs = 0;
    m_Listener.OnSessionWork();
}

// ---- connection test ------------------------------------------------------------------------

std::vector<std::uint8_t> tsVeknetSession::BuildConnectionTestPacket(int sequence,
                                                                     std::uint64_t clockMs)
{
    return tsVeknetCodec::BuildConnectionTest(static_cast<std::uint16_t>(sequence), clockMs);
}

void tsVeknetSession::StartConnectionTest()
{
    m_Operation = ConnectionTest;
    m_TestRunning = true;
    m_TestSent = 0;
    m_TestReceived = 0;
    m_TestCountdownMs = 0;
    m_TestRttSum = 0;
    m_TestStartMs = m_Clock.NowMs();
    TickConnectionTest(0);
}

void tsVeknetSession::TickConnectionTest(long elapsedMs)
{
    if (!m_TestRunning)
    {
        return;
    }
    if (m_TestSent < ConnectionTestPackets)
    {
        ++m_TestSent;
        auto packet = BuildConnectionTestPacket(m_TestSent, m_Clock.NowMs());
        Send(packet, RequestWaitMs);
        m_TestCountdownMs = EchoWaitMs;
        return;
    }
    m_TestCountdownMs -= elapsedMs;
    if (m_TestCountdownMs <= 0)
    {
        FinishConnectionTest();
    }
}

void tsVeknetSession::HandleTestReply(std::span<const std::uint8_t> packet)
{
    std::uint64_t sent = 0;
    if (m_TestRunning &&
        tsVeknetCodec::ParseConnectionTestEcho(packet, sent) == tsVeknetError::None)
    {
        TakeTestEcho(sent);
    }
}

void tsVeknetSession::HandleTestReply(const tsVeknetReply& reply)
{
    std::uint64_t sent = 0;
    if (m_TestRunning && tsVeknetCodec::ParseConnectionTestEcho(reply.bytes, reply.opcode, sent) ==
                             tsVeknetError::None)
    {
        TakeTestEcho(sent);
    }
}

void tsVeknetSession::TakeTestEcho(std::uint64_t sent)
{
    // Only an echo of a packet of this test counts: any host can answer, and a clock from
    // before the test or from the future would make the average a lie (and overflow the sum).
    const std::uint64_t now = m_Clock.NowMs();
    if (sent < m_TestStartMs || sent > now || m_TestReceived >= m_TestSent)
    {
        return;
    }
    ++m_TestReceived;
    m_TestRttSum += static_cast<std::int64_t>(now - sent);
    if (m_TestReceived >= ConnectionTestPackets)
    {
        FinishConnectionTest();
    }
}

void tsVeknetSession::FinishConnectionTest()
{
    if (!m_TestRunning)
    {
        return;
    }
    m_TestRunning = false;
    // A walk that took over meanwhile keeps running and nobody hears of the test.
    if (m_Operation != ConnectionTest)
    {
        return;
    }
    m_Operation = Idle;
    tsVeknetTestResult result;
    result.sent = m_TestSent;
    result.received = m_TestReceived;
    result.averageRttMs = m_TestReceived == 0 ? 0 : static_cast<int>(m_TestRttSum / m_TestReceived);
    m_Listener.OnConnectionTestDone(result);
}
