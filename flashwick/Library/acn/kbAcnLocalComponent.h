#pragma once
// The base of a local ACN component: its socket (possibly sending through a tunnel), an SDT
// outbound channel, a 100 ms tick while enabled, and the root layer with its CID. Derived
// components receive root PDUs and ticks. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/event.h>
#include <wx/timer.h>

#include "Library/acn/kbAcn.h"
#include "platform/DatagramSocket.h"

class kbAcnSdtOutboundChannel;
class kbTunnelSocket;

/// Something else that wants the component's ticks.
class kbAcnTickReceiver
{
public:
    virtual ~kbAcnTickReceiver() = default;
    virtual void Tick(int elapsedMs) = 0;
};

class kbAcnLocalComponent : public wxEvtHandler
{
public:
    static constexpr int SocketId = 6000;
    static constexpr int TimerId = 6001;
    static constexpr int TickMs = 100;

    /// socket: not owned; tunnel: not owned, may be null.
    kbAcnLocalComponent(platform::DatagramSocket* socket, const kbAcnCid& cid,
                        kbTunnelSocket* tunnel = nullptr);
    ~kbAcnLocalComponent() override;
    kbAcnLocalComponent(const kbAcnLocalComponent&) = delete;
    kbAcnLocalComponent& operator=(const kbAcnLocalComponent&) = delete;

    /// Starts or stops the tick and the reading of the component's own socket.
    void Enable(bool enable);
    bool IsEnabled() const { return m_Enabled; }

    /// A readable notification of the component's socket.
    void OnSocketEvent();
    /// One tick: the second receiver, the channel, then the component itself.
    void OnTimer(wxTimerEvent& event);
    void RunTick(int elapsedMs);

    std::size_t BuildRootLayer(std::uint32_t vector, std::uint8_t* buffer) const;
    /// Completes the length and sends; true when every byte went out.
    bool SendRootLayer(std::uint8_t* buffer, std::size_t length, platform::Endpoint to);

    virtual void Tick(int elapsedMs);
    virtual void ProcessRootPdu(std::uint32_t vector, const std::uint8_t* data,
                                std::size_t length, const kbAcnCid& sender,
                                platform::Endpoint from);

    /// Takes the channel over.
    void SetChannel(std::unique_ptr<kbAcnSdtOutboundChannel> channel);
    kbAcnSdtOutboundChannel* Channel() const { return m_Channel.get(); }
    void SetSecondTick(kbAcnTickReceiver* receiver) { m_SecondTick = receiver; }
    const kbAcnCid& Cid() const { return m_Cid; }

private:
    platform::DatagramSocket* m_Socket;
    kbTunnelSocket* m_Tunnel;
    std::unique_ptr<kbAcnSdtOutboundChannel> m_Channel;
    bool m_Enabled = false;
    kbAcnTickReceiver* m_SecondTick = nullptr;
    kbAcnCid m_Cid;
    wxTimer m_Timer;
    platform::DatagramBatch m_Batch{1, kbAcn::ReceiveSize};
};
