#pragma once
// Carries what the receive threads hand over to the main window as queued toolkit events
// (universe requests, poll replies) and calls after (position datagrams). Called from
// receive threads; the target must outlive every thread that holds this object. A universe
// that is asked for again before the first request was handled is not queued again.
// Universe requests wait in a queue of their own behind one wake-up event (number -1): a
// flood of universe numbers must not put thousands of events ahead of the web remote's and
// the window's own in the toolkit's queue.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Socket/tsConsoleEvents.h"
#include "Socket/tsReceiverEvents.h"

class kbPool;
class wxEvtHandler;

class tsWxReceiverEvents : public tsReceiverEvents, public tsConsoleEvents
{
public:
    /// The device tables and RDM answers go to the items of pool (not owned; null: they are
    /// dropped), which outlives this object.
    explicit tsWxReceiverEvents(wxEvtHandler& target, kbPool* pool = nullptr)
        : m_Target(target), m_Pool(pool)
    {
    }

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
    /// Up to max waiting requests as (type, number), oldest first. When that empties the
    /// queue, the next request posts a wake-up event again; otherwise the caller posts one
    /// (PostWake) to go on after the toolkit's other events. User-interface thread.
    std::vector<std::pair<int, std::uint32_t>> TakeRequests(std::size_t max);
    void PostWake();
    /// Every request may be posted again (network input resumes with another show).
    void ForgetRequests();
    /// Requests posted and those held back because one was still waiting.
    std::uint64_t RequestsPosted() const { return m_RequestsPosted.load(); }
    std::uint64_t RequestsHeldBack() const { return m_RequestsHeldBack.load(); }

    /// Handed-over packets that nothing in the program takes.
    std::uint64_t Unhandled() const { return m_Unhandled.load(); }

private:
    wxEvtHandler& m_Target;
    kbPool* m_Pool;
    std::mutex m_PendingLock;
    std::set<std::pair<int, std::uint32_t>> m_Pending; ///< (type, number) posted, not handled
    std::deque<std::pair<int, std::uint32_t>> m_Queue; ///< posted, not yet taken
    bool m_WakePosted = false;
    std::atomic<std::uint64_t> m_RequestsPosted{0};
    std::atomic<std::uint64_t> m_RequestsHeldBack{0};
    std::atomic<std::uint64_t> m_Unhandled{0};
};
