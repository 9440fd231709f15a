#pragma once
// An SDT outbound channel: wrappers of client blocks go out through the owning component;
// reliable wrappers stay in a ring of send buffers for repair. One wrapper in 2000 ms asks
// the members for an ACK. Main thread only; Resend pauses the thread between wrappers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/DatagramSocket.h"

class kbAcnLocalComponent;
class kbAcnRemoteComponentSdt;

class kbAcnSdtOutboundChannel
{
public:
    static constexpr std::size_t BufferSize = 1400;
    static constexpr std::size_t WrapperHeaderSize = 23;
    static constexpr std::size_t ClientBlockHeaderSize = 10;
    /// The most one client block can carry: it must fit into an empty buffer.
    static constexpr std::size_t MaxClientData = BufferSize - 38 - WrapperHeaderSize -
                                                 ClientBlockHeaderSize;
    static constexpr int AckIntervalMs = 2000;
    static constexpr std::uint32_t SdtProtocol = 1;
    static constexpr int ResendPauseMs = 10;

    struct SendBuffer
    {
        bool reliable = false;
        std::uint32_t reliableSequence = 0;
        std::uint32_t used = 0;
        std::array<std::uint8_t, BufferSize> data{};
    };

    /// bufferCount: at least 2 (the ring keeps bufferCount - 1 reliable wrappers).
    kbAcnSdtOutboundChannel(kbAcnLocalComponent& owner, platform::Endpoint destination,
                            std::uint16_t channelNumber, std::size_t bufferCount);

    std::uint16_t AddToChannel(kbAcnRemoteComponentSdt* member, int joinArgument);
    bool RemoveFromChannel(kbAcnRemoteComponentSdt* member, int reason);
    /// memberId 0 writes no client block (a wrapper without one). False for data that does not
    /// fit an empty buffer, or missing data.
    bool SendWrappedData(std::uint32_t protocol, std::uint16_t memberId,
                         std::uint16_t association, const std::uint8_t* data, std::size_t length,
                         bool reliable);
    void PurgeCurrentBuffer();
    bool SendLeaving(kbAcnRemoteComponentSdt* member, std::uint8_t reason);
    void SendLeave(kbAcnRemoteComponentSdt* member);
    void SendDisconnect(kbAcnRemoteComponentSdt* member);
    void Tick(int elapsedMs);
    /// Sends the kept reliable wrappers from first to last again.
    void Resend(std::uint32_t first, std::uint32_t last);
    /// What a NAK would ask for; served at the next tick.
    void RequestRepair(std::uint32_t first, std::uint32_t last);

    /// The pause after each resent wrapper (a test passes one that does not sleep).
    void SetPause(std::function<void(int)> pause) { m_Pause = std::move(pause); }

    std::uint32_t TotalSequence() const { return m_TotalSequence; }
    std::uint32_t ReliableSequence() const { return m_ReliableSequence; }
    int AckCountdown() const { return m_AckCountdown; }
    const std::vector<kbAcnRemoteComponentSdt*>& Members() const { return m_Members; }
    std::uint16_t ChannelNumber() const { return m_ChannelNumber; }
    const platform::Endpoint& Destination() const { return m_Destination; }

private:
    void GetAckRange(std::uint8_t* out);
    std::uint32_t GetOldestAvailable() const;

    kbAcnLocalComponent& m_Owner;
    platform::Endpoint m_Destination;
    std::uint16_t m_ChannelNumber;
    std::uint16_t m_NextMemberId = 1;
    std::vector<kbAcnRemoteComponentSdt*> m_Members;
    std::vector<SendBuffer> m_Buffers;
    std::size_t m_Current = 0;
    std::size_t m_Oldest = 0;
    bool m_RepairRequested = false;
    std::uint32_t m_RepairFirst = 0;
    std::uint32_t m_RepairLast = 0;
    std::uint32_t m_TotalSequence = 0;
    std::uint32_t m_ReliableSequence = 0;
    int m_AckCountdown = 0;
    kbAcnRemoteComponentSdt* m_PendingJoin = nullptr;
    std::function<void(int)> m_Pause;
};
