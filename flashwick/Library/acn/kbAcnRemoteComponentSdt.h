#pragma once
// A member of an SDT outbound channel: the remote component as the channel sees it. The
// states between joining (1) and connected (5) belong to a join handshake that the updater
// does not have; 6 asks the channel to remove the member at its next tick. Main thread only.
#include <cstdint>

#include "Library/acn/kbAcn.h"
#include "platform/DatagramSocket.h"

class kbAcnSdtOutboundChannel;

class kbAcnRemoteComponentSdt
{
public:
    enum Status : int
    {
        IDLE = 0,
        Joining = 1,
        Connected = 5,
        Remove = 6,
    };
    static constexpr std::uint8_t LeavingReason = 6;

    kbAcnRemoteComponentSdt(const kbAcnCid& cid, platform::Endpoint address);
    virtual ~kbAcnRemoteComponentSdt() = default;

    /// From IDLE only: joins channel with id; false otherwise.
    bool Join(kbAcnSdtOutboundChannel* channel, std::uint16_t id, int argument);
    /// From 5 upward: DISCONNECT, LEAVE and LEAVING go out and the member is IDLE again;
    /// gives Left's answer (0 below 5).
    int Leave(int reason);

    /// 0, or a join argument with which the channel adds the member again.
    virtual int Left(int reason);
    virtual void Tick(int elapsedMs);
    virtual void Disconnected(std::uint32_t protocol, int reason);

    int m_Status = IDLE;
    int m_JoinArgument = 0;
    int m_Counter = 0;
    std::uint32_t m_ConnectedProtocol = 0;
    struct
    {
        kbAcnSdtOutboundChannel* Channel = nullptr;
        std::uint16_t MemberId = 0;
    } m_Outbound;
    /// The member's own channel: the association of its DISCONNECT and the channel number of
    /// its LEAVING.
    std::uint16_t m_ChannelNumber = 0;
    std::uint16_t m_LeavingMemberId = 0;
    std::uint32_t m_ReliableSequence = 0;
    platform::Endpoint m_Address;
    kbAcnCid m_Cid;
};
