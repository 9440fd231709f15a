#pragma once
// Carries what the receive threads hand over to the main window as queued toolkit events
// (universe requests, poll replies) and calls after (position datagrams). Called from
// receive threads; the target must outlive every thread that holds this object. A universe
// that is asked for again before the first request was handled posts nothing more.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "Socket/tsConsoleEvents.h"
#include "Socket/tsReceiverEvents.h"

class wxEvtHandler;

class tsWxReceiverEvents : public tsReceiverEvents, public tsConsoleEvents
{
public:
    explicit tsWxReceiverEvents(wxEvtHandler& target) : m_Target(target) {}

    void RequestUniverse(std::uint32_t number, tsUniverseType type) override;
    void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) override;
    void ArtRdmPacket(std::uint16_t opcode, std::vector<std::uint8_t> packet,
                      std::uint32_t sender) override;
    void PsnDatagram(std::vector<std::uint8_t> datagram, std::uint32_t sender) override;
    void MA2Packet(std::vector<std::uint8_t> packet, std::uint32_t sender) override;
    void MA3Packet(std::vector<std::uint8_t> packet, std::uint32_t consoleAddress) override;

    /// The request for that universe was handled (or dropped): the next one is posted again.
    /// User-interface thread.
    void RequestHandled(int number, int type);
    /// Every request may be posted again (network input resumes with another show).
    void ForgetRequests();
    /// Requests posted and those held back because one was still waiting.
    std::uint64_t RequestsPosted() const { return m_RequestsPosted.load(); }
    std::uint64_t RequestsHeldBack() const { return m_RequestsHeldBack.load(); }

    /// Handed-over packets that nothing in the program takes yet (RDM, consoles).
    std::uint64_t Unhandled() const { return m_Unhandled.load(); }

private:
    wxEvtHandler& m_Target;
    std::mutex m_PendingLock;
    std::set<std::pair<int, std::uint32_t>> m_Pending; ///< (type, number) posted, not handled
    std::atomic<std::uint64_t> m_RequestsPosted{0};
    std::atomic<std::uint64_t> m_RequestsHeldBack{0};
    std::atomic<std::uint64_t> m_Unhandled{0};
};
