#include "TessraObjects/Tracking/tsPSNController.h"

#include <algorithm>

#include "Socket/tsPSNReceiveThread.h"
#include "Protocol/tsPsnCodec.h"
#include "Socket/tsStandardBaseSocket.h"

tsPSNController::tsPSNController(AddToPool addToPool) : m_AddToPool(std::move(addToPool)) {}

tsPSNController::~tsPSNController()
{
    Stop();
}

void tsPSNController::Start(const Settings& settings, tsReceiverEvents& events,
                            std::vector<tsPSNTracker*> poolTrackers)
{
    Stop();
    m_Trackers = std::move(poolTrackers);
    m_Socket = std::make_unique<tsStandardBaseSocket>(-1);
    if (!m_Socket->Init(settings.port, 0, true, true))
    {
        return; // the socket base printed why; no thread on a closed socket
    }
    m_Socket->JoinMulticastGroup(settings.group, settings.localAddresses);
    m_Thread = std::make_unique<tsPSNReceiveThread>(*m_Socket, events);
    m_Thread->Start(80);
}

void tsPSNController::Stop()
{
    // The thread goes first: it reads the socket until it is joined.
    m_Thread.reset();
    m_Socket.reset();
}

void tsPSNController::SetReceivePaused(bool paused)
{
    if (m_Thread)
    {
        m_Thread->SetPaused(paused);
    }
}

tsPSNTracker* tsPSNController::FindTracker(std::uint32_t trackerId) const
{
    const auto it = std::find_if(m_Trackers.begin(), m_Trackers.end(),
                                 [&](tsPSNTracker* t) { return t->TrackerId() == trackerId; });
    return it == m_Trackers.end() ? nullptr : *it;
}

void tsPSNController::HandlePacket(std::span<const std::uint8_t> datagram)
{
    tsPsnPacket packet;
    if (tsPsnCodec::Parse(datagram, packet) != tsPsnError::None)
    {
        return;
    }
    for (const tsPsnTrackerInfo& info : packet.info)
    {
        tsPSNTracker* tracker = FindTracker(info.id);
        if (tracker == nullptr)
        {
            auto created = std::make_unique<tsPSNTracker>(info.id);
            tracker = created.get();
            m_AddToPool(std::move(created));
            if (FindTracker(info.id) != tracker)
            {
                continue; // the pool refused it
            }
        }
        tracker->SetName(info.name);
        tracker->SetSystem(info.system);
    }
    for (const tsPsnTrackerData& data : packet.data)
    {
        if (tsPSNTracker* tracker = FindTracker(data.id))
        {
            tracker->SetTimeStamp(data.packetTimeStamp);
            tracker->UpdateFromData(data);
        }
    }
}

std::vector<tsPSNTracker*> tsPSNController::OnTimer(std::int32_t periodMs)
{
    std::vector<tsPSNTracker*> changed;
    for (tsPSNTracker* t : m_Trackers)
    {
        const auto status = static_cast<tsPSNTrackerStatus>(t->Status());
        if (status != tsPSNTrackerStatus::Online && status != tsPSNTrackerStatus::Moving)
        {
            continue;
        }
        t->AddAge(periodMs);
        if (t->Age() > LostAfterMs)
        {
            t->SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Lost));
        }
        else if (t->Age() > OnlineAfterMs)
        {
            t->SetStatus(static_cast<std::uint32_t>(tsPSNTrackerStatus::Online));
        }
        if (t->ClearChangedFlags())
        {
            changed.push_back(t);
        }
    }
    return changed;
}

void tsPSNController::OnTrackerAdded(tsPSNTracker* tracker)
{
    if (tracker != nullptr && std::find(m_Trackers.begin(), m_Trackers.end(), tracker) ==
                                  m_Trackers.end())
    {
        m_Trackers.push_back(tracker);
    }
}

void tsPSNController::OnTrackerRemoved(tsPSNTracker* tracker)
{
    m_Trackers.erase(std::remove(m_Trackers.begin(), m_Trackers.end(), tracker), m_Trackers.end());
}
