#pragma once
// Position-tracking reception: owns the socket and its receive thread, parses datagrams that
// the thread posted, creates trackers named by info packets in the object pool, updates them
// from data packets and ages them. User-interface thread only. The pool owns the trackers;
// the controller listens to it and keeps its tracker list in step with the pool's changes.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <wx/event.h>

#include "Object/kbPoolTypeIndex.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"

class kbPool;
namespace platform
{
class ThreadList;
}
class tsPSNReceiveThread;
class tsReceiverEvents;
class tsStandardBaseSocket;

class tsPSNController : public wxEvtHandler
{
public:
    /// Follows the pool from here on (none: trackers from the wire have nowhere to go).
    explicit tsPSNController(kbPool* pool = nullptr);
    ~tsPSNController() override;
    tsPSNController(const tsPSNController&) = delete;
    tsPSNController& operator=(const tsPSNController&) = delete;

    /// Stops listening to the old pool, listens to the new one (or none) and takes its
    /// trackers as the list. Called with none before the pool goes.
    void AttachPool(kbPool* pool);
    kbPool* Pool() const { return m_Pool; }

    struct Settings
    {
        std::uint16_t port = 56565;
        std::string group = "236.10.10.10";
        std::vector<std::uint32_t> localAddresses;
        /// The application's worker list, which the thread enters while it runs (must
        /// outlive the controller's thread).
        platform::ThreadList* threads = nullptr;
    };
    /// (Re)starts reception; the tracker list becomes the pool's trackers.
    void Start(const Settings& settings, tsReceiverEvents& events);
    /// Stops the thread and waits for it, then closes the socket.
    void Stop();
    bool IsActive() const { return m_Socket != nullptr; }
    void SetReceivePaused(bool paused);

    void HandlePacket(std::span<const std::uint8_t> datagram);
    tsPSNTracker* FindTracker(std::uint32_t trackerId) const;
    /// One ageing tick: ages the live trackers, clears their changed flags and tells the
    /// listeners of each one that changed. Returns those trackers.
    std::vector<tsPSNTracker*> OnTimer(std::int32_t periodMs = TimerPeriodMs);

    /// Hands a tracker made elsewhere (a show file) to the pool, as a new one from the wire is.
    /// False (and the tracker deleted) when there is no pool or it is full.
    bool AddTracker(std::unique_ptr<tsPSNTracker> tracker);
    /// Forgets the list without touching the trackers (the pool is about to be emptied
    /// without notice).
    void OnPoolCleared() { m_Trackers.clear(); }
    const std::vector<tsPSNTracker*>& Trackers() const { return m_Trackers; }

    static constexpr std::int32_t TimerPeriodMs = 250;
    static constexpr std::int32_t OnlineAfterMs = 2000;
    static constexpr std::int32_t LostAfterMs = 5000;

private:
    void OnPoolChanged(wxCommandEvent& event);
    /// Drops the tracker that is this object, if any.
    void Forget(const kbObjectWithProperties* object);
    void RefillFromPool();

    kbPool* m_Pool = nullptr;
    bool m_PoolUpdating = false;
    std::vector<tsPSNTracker*> m_Trackers;
    /// The pool's trackers without a cast of every object at each refill (an import's end).
    kbPoolTypeIndex<tsPSNTracker> m_TrackerIndex;
    std::unique_ptr<tsStandardBaseSocket> m_Socket;
    std::unique_ptr<tsPSNReceiveThread> m_Thread;
};
