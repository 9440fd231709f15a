#pragma once
// Position-tracking reception: owns the socket and its receive thread, parses datagrams that
// the thread posted, creates trackers named by info packets, updates them from data packets
// and ages them. User-interface thread only. The object pool owns the trackers: new ones go
// out through the add function, and the pool's add/remove/clear come back through the
// OnTracker* calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "TessraObjects/Tracking/tsPSNTracker.h"

class tsPSNReceiveThread;
class tsReceiverEvents;
class tsStandardBaseSocket;

class tsPSNController
{
public:
    using AddToPool = std::function<void(std::unique_ptr<tsPSNTracker>)>;

    explicit tsPSNController(AddToPool addToPool);
    ~tsPSNController();

    struct Settings
    {
        std::uint16_t port = 56565;
        std::string group = "236.10.10.10";
        std::vector<std::uint32_t> localAddresses;
    };
    /// (Re)starts reception; the tracker list becomes the given pool trackers.
    void Start(const Settings& settings, tsReceiverEvents& events,
               std::vector<tsPSNTracker*> poolTrackers);
    /// Stops the thread and waits for it, then closes the socket.
    void Stop();
    bool IsActive() const { return m_Socket != nullptr; }
    void SetReceivePaused(bool paused);

    void HandlePacket(std::span<const std::uint8_t> datagram);
    tsPSNTracker* FindTracker(std::uint32_t trackerId) const;
    /// One ageing tick; returns the trackers whose properties changed, for views to refresh.
    std::vector<tsPSNTracker*> OnTimer(std::int32_t periodMs = TimerPeriodMs);

    /// Hands a tracker made elsewhere (a show file) to the pool, as a new one from the wire is.
    void AddTracker(std::unique_ptr<tsPSNTracker> tracker) { m_AddToPool(std::move(tracker)); }
    void OnTrackerAdded(tsPSNTracker* tracker);
    void OnTrackerRemoved(tsPSNTracker* tracker);
    void OnPoolCleared() { m_Trackers.clear(); }
    const std::vector<tsPSNTracker*>& Trackers() const { return m_Trackers; }

    static constexpr std::int32_t TimerPeriodMs = 250;
    static constexpr std::int32_t OnlineAfterMs = 2000;
    static constexpr std::int32_t LostAfterMs = 5000;

private:
    AddToPool m_AddToPool;
    std::vector<tsPSNTracker*> m_Trackers;
    std::unique_ptr<tsStandardBaseSocket> m_Socket;
    std::unique_ptr<tsPSNReceiveThread> m_Thread;
};
