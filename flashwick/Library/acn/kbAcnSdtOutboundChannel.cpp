/*
 * Collects client blocks for the members of an SDT channel into wrapper packets and sends them to
 * the channel's destination. SendWrappedData fills the current buffer of a ring, and
 * PurgeCurrentBuffer completes and sends it. Reliable packets stay in the ring after sending so
 * that Resend can repeat them; unreliable ones are overwritten. Tick ties this together:
 * acknowledgement request, pending repair, member ticks, purge, then at most one removal.
 */
#include "Library/acn/kbAcnSdtOutboundChannel.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Library/acn/kbAcn.h"
#include "Library/acn/kbAcnLocalComponent.h"
#include "Library/acn/kbAcnRemoteComponentSdt.h"
#include "Object/kbObject.h"

namespace
{
void PutBe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
void PutBe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
constexpr std::uint8_t kLeaveVector = 7;
constexpr std::uint8_t kLeavingVector = 8;
constexpr std::uint8_t kDisconnectVector = 12;
// Bytes of the LEAVING block: 2 flags and length + 1 vector + 16 CID + 2 channel + 2 member id + 4
// sequence + 1 reason = 28.
constexpr std::size_t kLeavingSize = 28;
} // namespace

kbAcnSdtOutboundChannel::kbAcnSdtOutboundChannel(kbAcnLocalComponent& owner,
                                                 platform::Endpoint destination,
                                                 std::uint16_t channelNumber,
                                                 std::size_t bufferCount)
    : m_Owner(owner), m_Destination(destination), m_ChannelNumber(channelNumber),
      m_Buffers(std::max<std::size_t>(bufferCount, 2)),
      m_Pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

std::uint16_t kbAcnSdtOutboundChannel::AddToChannel(kbAcnRemoteComponentSdt* member,
                                                    int joinArgument)
{
    if (member == nullptr)
    {
        DebugPrint("component != 0\n");
        return 0;
    }
    if (std::find(m_Members.begin(), m_Members.end(), member) != m_Members.end())
    {
        DebugPrint("*iter != component\n");
        return member->m_Outbound.MemberId;
    }
    // Only one join is pending at a time. A member added meanwhile is listed without being joined
    // here, and the id returned is the one it already had, 0 for a fresh member.
    if (m_PendingJoin == nullptr)
    {
        m_PendingJoin = member;
        const std::uint16_t id = m_NextMemberId++;
        member->Join(this, id, joinArgument);
    }
    m_Members.push_back(member);
    return member->m_Outbound.MemberId;
}

bool kbAcnSdtOutboundChannel::RemoveFromChannel(kbAcnRemoteComponentSdt* member, int reason)
{
    const auto it = std::find(m_Members.begin(), m_Members.end(), member);
    if (member == nullptr || it == m_Members.end() || member->m_Outbound.Channel != this)
    {
        DebugPrint("component->m_Outbound.Channel == this\n");
        return false;
    }
    // Erased before Leave, so that AddToChannel below does not take a returning member for a
    // duplicate.
    m_Members.erase(it);
    if (m_PendingJoin == member)
    {
        m_PendingJoin = nullptr;
    }
    // A non-zero answer is a join argument: the member goes back into the list and the result is
    // false, since it was not removed for good.
    const int again = member->Leave(reason);
    if (again != 0)
    {
        AddToChannel(member, again);
        return false;
    }
    return true;
}

// Queues one client block in the current buffer. True means queued, not sent: the packet leaves at
// a purge, which this call makes itself only when the kind changes or room runs out.
bool kbAcnSdtOutboundChannel::SendWrappedData(std::uint32_t protocol, std::uint16_t memberId,
                                              std::uint16_t association,
                                              const std::uint8_t* data, std::size_t length,
                                              bool reliable)
{
    if ((data == nullptr && length != 0) || length > MaxClientData)
    {
        DebugPrint("data != 0\n");
        return false;
    }
    SendBuffer* buffer = &m_Buffers[m_Current];
    // Reliability belongs to the whole wrapper, so blocks of the other kind need a new packet.
    if (buffer->used > kbAcn::RootLayerSize && buffer->reliable != reliable)
    {
        PurgeCurrentBuffer();
        buffer = &m_Buffers[m_Current];
    }
    if (BufferSize - buffer->used < length + 12)
    {
        PurgeCurrentBuffer();
        buffer = &m_Buffers[m_Current];
    }
    std::uint8_t* b = buffer->data.data();
    // An empty buffer gets its root layer and wrapper header first; later blocks are appended
    // behind them.
    if (buffer->used == 0)
    {
        buffer->reliable = reliable;
        std::size_t at = m_Owner.BuildRootLayer(SdtProtocol, b);
        PutBe16(b + at, 0);
        b[at + 2] = reliable ? 1 : 2;
        PutBe16(b + at + 3, m_ChannelNumber);
        // The total sequence counts each wrapper, the reliable one only reliable wrappers.
        // Starting from 0, a reliable, an unreliable and a reliable wrapper carry totals 1, 2, 3
        // and reliable numbers 1, 1, 2.
        PutBe32(b + at + 5, ++m_TotalSequence);
        if (reliable)
        {
            // Stored before GetOldestAvailable is called below, as the current buffer may itself
            // be the oldest.
            buffer->reliableSequence = ++m_ReliableSequence;
        }
        PutBe32(b + at + 9, m_ReliableSequence);
        PutBe32(b + at + 13, GetOldestAvailable());
        GetAckRange(b + at + 17);
        PutBe16(b + at + 21, 0);
        at += WrapperHeaderSize;
        buffer->used = static_cast<std::uint32_t>(at);
    }
    // Member id 0 adds no block, which leaves a wrapper of headers only; Tick uses this to ask for
    // acknowledgements.
    if (memberId != 0)
    {
        std::uint8_t* p = b + buffer->used;
        PutBe16(p, 0x7000u | static_cast<std::uint32_t>(ClientBlockHeaderSize + length));
        PutBe16(p + 2, memberId);
        PutBe32(p + 4, protocol);
        PutBe16(p + 8, association);
        if (length != 0)
        {
            std::copy_n(data, length, p + ClientBlockHeaderSize);
        }
        buffer->used += static_cast<std::uint32_t>(ClientBlockHeaderSize + length);
    }
    return true;
}

void kbAcnSdtOutboundChannel::PurgeCurrentBuffer()
{
    SendBuffer& buffer = m_Buffers[m_Current];
    if (buffer.used <= kbAcn::RootLayerSize)
    {
        return;
    }
    // The wrapper's length leaves out the root layer: 100 bytes used give 62, written as 0x703E.
    PutBe16(buffer.data.data() + kbAcn::RootLayerSize,
            0x7000u | ((buffer.used - kbAcn::RootLayerSize) & 0x0FFFu));
    m_Owner.SendRootLayer(buffer.data.data(), buffer.used, m_Destination);
    // Only a reliable packet moves the ring on; an unreliable one has its buffer reused at once.
    if (buffer.reliable)
    {
        m_Current = (m_Current + 1) % m_Buffers.size();
        // The ring is full, so the oldest packet is given up. With four buffers and m_Oldest at 0,
        // moving from 3 to 0 puts m_Oldest at 1.
        if (m_Current == m_Oldest)
        {
            m_Oldest = (m_Oldest + 1) % m_Buffers.size();
        }
    }
    SendBuffer& next = m_Buffers[m_Current];
    // Zero used makes the next SendWrappedData write fresh headers, and clearing the other two
    // keeps Resend from matching the dropped packet.
    next.used = 0;
    next.reliable = false;
    next.reliableSequence = 0;
}

// Builds its own packet outside the ring and sends it straight to the member's address, not to the
// channel's destination. It is not kept for repair.
bool kbAcnSdtOutboundChannel::SendLeaving(kbAcnRemoteComponentSdt* member, std::uint8_t reason)
{
    if (member == nullptr || member->m_Outbound.Channel != this)
    {
        DebugPrint("component->m_Outbound.Channel == this\n");
        return false;
    }
    std::array<std::uint8_t, kbAcn::RootLayerSize + kLeavingSize> packet{};
    std::uint8_t* p = packet.data() + m_Owner.BuildRootLayer(SdtProtocol, packet.data());
    PutBe16(p, 0x7000u | kLeavingSize);
    p[2] = kLeavingVector;
    std::copy(member->m_Cid.begin(), member->m_Cid.end(), p + 3);
    PutBe16(p + 19, member->m_ChannelNumber);
    PutBe16(p + 21, member->m_LeavingMemberId);
    PutBe32(p + 23, member->m_ReliableSequence);
    p[27] = reason;
    return m_Owner.SendRootLayer(packet.data(), packet.size(), member->m_Address);
}

void kbAcnSdtOutboundChannel::SendLeave(kbAcnRemoteComponentSdt* member)
{
    // The length counts the block itself: 2 bytes of flags and length + 1 vector = 3. DISCONNECT
    // below adds a 4-byte protocol, giving 7.
    const std::uint8_t leave[] = {0x70, 0x03, kLeaveVector};
    // Sent as reliable, so it takes a sequence number and stays in the ring for repair.
    SendWrappedData(SdtProtocol, member->m_Outbound.MemberId, 0, leave, sizeof leave, true);
}

void kbAcnSdtOutboundChannel::SendDisconnect(kbAcnRemoteComponentSdt* member)
{
    std::uint8_t disconnect[7] = {0x70, 0x07, kDisconnectVector};
    PutBe32(disconnect + 3, member->m_ConnectedProtocol);
    SendWrappedData(SdtProtocol, member->m_Outbound.MemberId, member->m_ChannelNumber,
                    disconnect, sizeof disconnect, false);
}

void kbAcnSdtOutboundChannel::Tick(int elapsedMs)
{
    // With ticks of 100 ms, a countdown of 250 goes to 150, 50 and then 0, where the request falls
    // due.
    if (m_AckCountdown > elapsedMs)
    {
        m_AckCountdown -= elapsedMs;
    }
    else
    {
        m_AckCountdown = 0;
        if (!m_Members.empty())
        {
            // Opens a header-only wrapper whose ack range restarts the countdown; member data may
            // still join it. If an unreliable wrapper is already open, nothing is added and the
            // countdown stays 0, so the next wrapper opened carries the request.
            SendWrappedData(SdtProtocol, 0, 0, nullptr, 0, false);
        }
    }
    if (m_RepairRequested)
    {
        Resend(m_RepairFirst, m_RepairLast);
        m_RepairRequested = false;
    }
    // A member's tick may ask for its removal; the list is walked on a copy.
    const std::vector<kbAcnRemoteComponentSdt*> members = m_Members;
    for (kbAcnRemoteComponentSdt* member : members)
    {
        member->Tick(elapsedMs);
    }
    if (!m_Members.empty())
    {
        // Sends what this tick gathered, so that blocks queued by several members can share a
        // packet.
        PurgeCurrentBuffer();
    }
    for (kbAcnRemoteComponentSdt* member : m_Members)
    {
        if (member->m_Status == kbAcnRemoteComponentSdt::Remove)
        {
            RemoveFromChannel(member, -1);
            // Removal changes m_Members and invalidates the iterators, so the loop must end here.
            // Further members marked Remove wait for later ticks.
            break;
        }
    }
}

// Repeats stored packets from first onward, and only if first itself is still held. With 7, 8 and
// 9 in the ring, a request for 8 to 9 finds 8 and sends two packets.
void kbAcnSdtOutboundChannel::Resend(std::uint32_t first, std::uint32_t last)
{
    if (last < first)
    {
        return;
    }
    // Only buffers that hold a reliable wrapper carry a sequence number worth matching.
    std::size_t at = m_Buffers.size();
    for (std::size_t i = 0; i < m_Buffers.size(); ++i)
    {
        const SendBuffer& b = m_Buffers[i];
        if (i != m_Current && b.reliable && b.used > kbAcn::RootLayerSize &&
            b.reliableSequence == first)
        {
            at = i;
            break;
        }
    }
    if (at == m_Buffers.size())
    {
        return;
    }
    // No more than the ring holds, and never the buffer still being filled.
    const std::uint64_t wanted = std::uint64_t{last} - first + 1;
    for (std::uint64_t n = 0; n < wanted && n < m_Buffers.size() && at != m_Current; ++n)
    {
        SendBuffer& b = m_Buffers[at];
        if (b.reliable && b.used > kbAcn::RootLayerSize)
        {
            m_Owner.SendRootLayer(b.data.data(), b.used, m_Destination);
            // By default this sleeps on the calling thread, so a long repair holds up the rest of
            // the tick.
            m_Pause(ResendPauseMs);
        }
        at = (at + 1) % m_Buffers.size();
    }
}

// Only stores the range; the next Tick resends it. A second request before then replaces the
// first.
void kbAcnSdtOutboundChannel::RequestRepair(std::uint32_t first, std::uint32_t last)
{
    m_RepairRequested = true;
    m_RepairFirst = first;
    m_RepairLast = last;
}

// Writes the four range bytes of a wrapper header. It also changes state: a due request restarts
// the countdown, so a call must belong to a wrapper that is really being built.
void kbAcnSdtOutboundChannel::GetAckRange(std::uint8_t* out)
{
    if (m_AckCountdown == 0)
    {
        m_AckCountdown = AckIntervalMs;
        PutBe16(out, 1);
        PutBe16(out + 2, 0xFFF0);
    }
    else
    {
        PutBe16(out, 0xFFFF);
        PutBe16(out + 2, 0xFFFF);
    }
}

std::uint32_t kbAcnSdtOutboundChannel::GetOldestAvailable() const
{
    return m_Buffers[m_Oldest].reliableSequence;
}
