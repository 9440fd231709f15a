#include "Devices/tsVeknetSession.h"

#include <algorithm>
#include <utility>

#include "Protocol/tsVeknetCodec.h"
#include "platform/HookSlot.h"

namespace
{
constexpr std::uint8_t CodeTlvFragment = 0xC0;
constexpr std::uint16_t AcceptedFlag = 0x4000;
constexpr long EchoWaitMs = 1000;

const platform::HookSlot kSocketLinkSlot("tsVeknetSession::SocketLink",
                                         [] { return bool(tsVeknetSession::SocketLink()); });
} // namespace

tsDeviceSend& tsVeknetSession::SocketLink()
{
    static tsDeviceSend link;
    return link;
}

tsDeviceSend tsVeknetSession::SocketSender()
{
    return [](std::span<const std::uint8_t> bytes, std::uint32_t address)
    {
        const tsDeviceSend& link = SocketLink();
        return link && link(bytes, address);
    };
}

tsVeknetSession::tsVeknetSession(tsDeviceSend send, const platform::Clock& clock,
                                 tsVeknetSessionListener& listener)
    : m_Send(std::move(send)), m_Clock(clock), m_Listener(listener)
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
    m_ReplyWaitMs = waitMs;
    m_ResendsLeft = Resends;
    std::copy(packet.begin(), packet.end(), m_KeptRequest.begin());
    SendKept();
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
        m_ReplyWaitMs = ResendWaitMs;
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

std::optional<std::uint8_t> tsVeknetSession::KeptCode() const
{
    if (m_KeptLength < tsVeknetCodec::HeaderSize)
    {
        return std::nullopt;
    }
    std::uint16_t opcode = 0;
    tsVeknetCodec::ParseHeader(KeptRequest(), opcode);
    return static_cast<std::uint8_t>(opcode & 0xFF);
}

// ---- replies --------------------------------------------------------------------------------

std::optional<tsVeknetReply> tsVeknetSession::Accept(std::span<const std::uint8_t> packet,
                                                     std::uint32_t sender)
{
    if (sender == LocalHost)
    {
        return std::nullopt;
    }
    // The header is read once, here; the reply code is the opcode's low byte.
    tsVeknetReply reply;
    if (tsVeknetCodec::ParseHeader(packet, reply.opcode) != tsVeknetError::None)
    {
        return std::nullopt;
    }
    reply.code = static_cast<std::uint8_t>(reply.opcode & 0xFF);
    reply.accepted = (reply.opcode & 0xF000) == AcceptedFlag;
    if (reply.code == CodeTlvFragment && !AppendTlvFragment(packet))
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

// ---- connection test ------------------------------------------------------------------------

std::vector<std::uint8_t> tsVeknetSession::BuildConnectionTestPacket(int sequence,
                                                                     std::uint64_t clockMs)
{
    return tsVeknetCodec::BuildConnectionTest(static_cast<std::uint16_t>(sequence), clockMs);
}

void tsVeknetSession::StartConnectionTest()
{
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
    if (!m_TestRunning ||
        tsVeknetCodec::ParseConnectionTestEcho(packet, sent) != tsVeknetError::None)
    {
        return;
    }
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
    tsVeknetTestResult result;
    result.sent = m_TestSent;
    result.received = m_TestReceived;
    result.averageRttMs = m_TestReceived == 0 ? 0 : static_cast<int>(m_TestRttSum / m_TestReceived);
    m_Listener.OnConnectionTestDone(result);
}
