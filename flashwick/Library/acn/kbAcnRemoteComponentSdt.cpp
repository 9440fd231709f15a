/*
 * Keeps the state of one channel member and runs its join and leave. Join only records the
 * channel, id and argument and moves to Joining; Leave sends the closing messages through the
 * channel and returns to IDLE. The virtual hooks do nothing here, and Left answers 0, so a plain
 * member is not added again.
 */
#include "Library/acn/kbAcnRemoteComponentSdt.h"

#include "Library/acn/kbAcnSdtOutboundChannel.h"
#include "Object/kbObject.h"

kbAcnRemoteComponentSdt::kbAcnRemoteComponentSdt(const kbAcnCid& cid, platform::Endpoint address)
    : m_Address(address), m_Cid(cid)
{
}

bool kbAcnRemoteComponentSdt::Join(kbAcnSdtOutboundChannel* channel, std::uint16_t id,
                                   int argument)
{
    if (m_Status != IDLE)
    {
        DebugPrint("m_Status == kbAcnRemoteComponentSdt::IDLE\n");
        return false;
    }
    m_Outbound.Channel = channel;
    m_Outbound.MemberId = id;
    m_JoinArgument = argument;
    m_Counter = 3;
    m_Status = Joining;
    return true;
}

int kbAcnRemoteComponentSdt::Leave(int reason)
{
    kbAcnSdtOutboundChannel* channel = m_Outbound.Channel;
    if (m_Status < Connected || channel == nullptr)
    {
        return 0;
    }
    if (m_ConnectedProtocol != 0)
    {
        channel->SendDisconnect(this);
        // Purging after each message sends it at once instead of leaving it in the buffer for the
        // channel's next tick.
        channel->PurgeCurrentBuffer();
        Disconnected(m_ConnectedProtocol, 0);
        m_ConnectedProtocol = 0;
    }
    channel->SendLeave(this);
    channel->PurgeCurrentBuffer();
    channel->SendLeaving(this, LeavingReason);
    // Set before Left is asked, because a non-zero answer makes the channel call Join, which
    // accepts only IDLE.
    m_Status = IDLE;
    m_ChannelNumber = 0;
    return Left(reason);
}

int kbAcnRemoteComponentSdt::Left(int)
{
    return 0;
}

void kbAcnRemoteComponentSdt::Tick(int) {}

void kbAcnRemoteComponentSdt::Disconnected(std::uint32_t, int) {}
