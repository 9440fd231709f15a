/*
 * Drives a component from two sources, its socket and its timer, and sends its packets. Datagrams
 * that parse go to ProcessRootPdu, and timer events become RunTick, both only while enabled. To
 * send, a caller fills a buffer after BuildRootLayer and gives it to SendRootLayer, which
 * completes the length and picks the tunnel or the socket.
 */
#include "Library/acn/kbAcnLocalComponent.h"

#include <span>

#include "Library/Network/kbTunnelSocket.h"
#include "Library/acn/kbAcnSdtOutboundChannel.h"

kbAcnLocalComponent::kbAcnLocalComponent(platform::DatagramSocket* socket, const kbAcnCid& cid,
                                         kbTunnelSocket* tunnel)
    : m_Socket(socket), m_Tunnel(tunnel), m_Cid(cid), m_Timer(this, TimerId)
{
    Bind(wxEVT_TIMER, &kbAcnLocalComponent::OnTimer, this, TimerId);
}

kbAcnLocalComponent::~kbAcnLocalComponent()
{
    m_Timer.Stop();
}

void kbAcnLocalComponent::Enable(bool enable)
{
    m_Enabled = enable;
    if (enable)
    {
        m_Timer.Start(TickMs);
    }
    else
    {
        m_Timer.Stop();
    }
}

void kbAcnLocalComponent::OnSocketEvent()
{
    // The checks run left to right, so a disabled component leaves the datagram unread in its
    // socket.
    if (!m_Enabled || m_Socket == nullptr || m_Socket->Receive(m_Batch, 0) <= 0)
    {
        return;
    }
    if (const auto pdu = kbAcn::ParseRootPdu(m_Batch.Data(0)))
    {
        ProcessRootPdu(pdu->vector, pdu->data.data(), pdu->data.size(), pdu->cid,
                       m_Batch.From(0));
    }
}

void kbAcnLocalComponent::OnTimer(wxTimerEvent&)
{
    if (m_Enabled)
    {
        RunTick(TickMs);
    }
}

void kbAcnLocalComponent::RunTick(int elapsedMs)
{
    // The order decides when data leaves: what the second receiver queues can go out in the
    // channel's purge of the same tick, while what Tick below queues waits for a later purge.
    if (m_SecondTick != nullptr)
    {
        m_SecondTick->Tick(elapsedMs);
    }
    if (m_Channel != nullptr)
    {
        m_Channel->Tick(elapsedMs);
    }
    Tick(elapsedMs);
}

std::size_t kbAcnLocalComponent::BuildRootLayer(std::uint32_t vector, std::uint8_t* buffer) const
{
    return kbAcn::WriteRootLayer(buffer, vector, m_Cid);
}

bool kbAcnLocalComponent::SendRootLayer(std::uint8_t* buffer, std::size_t length,
                                        platform::Endpoint to)
{
    if (length < kbAcn::RootLayerSize)
    {
        return false;
    }
    kbAcn::CompleteRootLayer(buffer, length);
    if (m_Tunnel != nullptr)
    {
        // A tunnel takes precedence over the socket, and only the address of the target is passed
        // on. Success means the header was counted too: 100 bytes must give 116.
        return m_Tunnel->SendTo(to.address, buffer, length, 0, 0) ==
               length + kbTunnelSocket::HeaderSize;
    }
    return m_Socket != nullptr &&
           m_Socket->SendTo(to, std::span<const std::uint8_t>(buffer, length));
}

void kbAcnLocalComponent::Tick(int) {}

void kbAcnLocalComponent::ProcessRootPdu(std::uint32_t, const std::uint8_t*, std::size_t,
                                         const kbAcnCid&, platform::Endpoint)
{
}

void kbAcnLocalComponent::SetChannel(std::unique_ptr<kbAcnSdtOutboundChannel> channel)
{
    m_Channel = std::move(channel);
}
