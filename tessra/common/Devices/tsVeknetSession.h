#pragma once
// One device of the maker on UDP 6517, as the station talks to it: one request in flight,
// kept for resending, a reply wait (500 ms, 300 ms after a resend), at most five resends, then
// the device is lost; the TLV reply fragments joined into one buffer; the connection test's
// 500 stamped packets and their round trips. It is handed its sender and its clock and tells
// its owner through a listener. The walks over the settings (read, verify, write, password)
// are the owner's, which asks the session to send and hears the replies it lets through.
// One thread (the owner's).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Devices/tsDeviceSend.h"
#include "platform/Clock.h"

/// The header of a reply the session let through.
struct tsVeknetReply
{
    std::uint16_t opcode = 0;
    std::uint8_t code = 0;  ///< the opcode's low byte: which request it answers
    bool accepted = false;  ///< the device's yes (0x4000 in the opcode's top nibble)
};

/// What a connection test counted.
struct tsVeknetTestResult
{
    int sent = 0;
    int received = 0;
    int averageRttMs = 0; ///< 0 when nothing came back
};

class tsVeknetSessionListener
{
public:
    /// Where the requests go: the device's IPv4 address, host order.
    virtual std::uint32_t SessionAddress() const = 0;
    /// The kept request went unanswered through every resend.
    virtual void OnSessionLost() = 0;
    /// The connection test ended: every packet came back, or the last wait ran out.
    virtual void OnConnectionTestDone(const tsVeknetTestResult& result) = 0;

protected:
    ~tsVeknetSessionListener() = default;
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

    tsVeknetSession(tsDeviceSend send, const platform::Clock& clock,
                    tsVeknetSessionListener& listener);
    tsVeknetSession(const tsVeknetSession&) = delete;
    /// The maker's socket as the main window binds it (the datagram and the device's address
    /// as a number); empty: nothing goes out. Process-wide, user-interface thread.
    static tsDeviceSend& SocketLink();
    /// A sender for a device's session that sends through SocketLink.
    static tsDeviceSend SocketSender();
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
    void RestartWait(int waitMs) { m_ReplyWaitMs = waitMs; }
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

    // Replies
    /// The header of a datagram from the device; nullopt for one of the local host, one
    /// without the maker's header, and a TLV fragment (code 0xC0) that cannot be joined.
    std::optional<tsVeknetReply> Accept(std::span<const std::uint8_t> packet,
                                        std::uint32_t sender);
    /// Joins a TLV reply fragment; false when the fragment is refused.
    bool AppendTlvFragment(std::span<const std::uint8_t> packet);
    const std::vector<std::uint8_t>& TlvBuffer() const { return m_TlvBuffer; }
    std::size_t TlvFilled() const { return m_TlvFilled; }
    void ClearTlv();

    // Connection test
    void StartConnectionTest();
    bool IsConnectionTestRunning() const { return m_TestRunning; }
    /// Sends the next stamped packet; after the last one, waits a second for the echoes.
    void TickConnectionTest(long elapsedMs);
    /// An echo (opcode 0x8001) with the clock stamp of its packet.
    void HandleTestReply(std::span<const std::uint8_t> packet);
    void FinishConnectionTest();
    static std::vector<std::uint8_t> BuildConnectionTestPacket(int sequence, std::uint64_t clockMs);

private:
    void SendKept();

    tsDeviceSend m_Send;
    const platform::Clock& m_Clock;
    tsVeknetSessionListener& m_Listener;
    std::array<std::uint8_t, MaxRequest> m_KeptRequest{};
    std::size_t m_KeptLength = 0;
    int m_ReplyWaitMs = 0;
    int m_ResendsLeft = 0;
    std::vector<std::uint8_t> m_TlvBuffer;
    std::uint16_t m_TlvSequence = 0;
    std::size_t m_TlvFilled = 0;
    bool m_TestRunning = false;
    int m_TestSent = 0;
    int m_TestReceived = 0;
    long m_TestCountdownMs = 0;
    std::int64_t m_TestRttSum = 0;
    std::uint64_t m_TestStartMs = 0;
};
