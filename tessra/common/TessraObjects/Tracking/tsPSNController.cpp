#include "TessraObjects/Tracking/tsPSNController.h"

#include "platform/ThreadList.h"
#include <algorithm>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsPsnCodec.h"
#include "Socket/tsPSNReceiveThread.h"
#include "Socket/tsStandardBaseSocket.h"

tsPSNController::tsPSNController(kbPool* pool)
{
    Bind(kbEVT_POOL_CHANGED, &tsPSNController::OnPoolChanged, this);
    Bind(kbEVT_POOL_DELETING,
         [this](wxCommandEvent& event)
         {
             for (const kbObjectWithProperties* object : kbDeletingObjects(event))
             {
                 Forget(object);
             }
         });
    AttachPool(pool);
}

tsPSNController::~tsPSNController()
{
    Stop();
    AttachPool(nullptr);
}

void tsPSNController::AttachPool(kbPool* pool)
{
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(this);
    }
    m_Pool = pool;
    m_PoolUpdating = false;
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(this);
    }
    RefillFromPool();
}

void tsPSNController::RefillFromPool()
{
    m_Trackers.clear();
    m_TrackerIndex.SetPool(m_Pool);
    if (m_Pool == nullptr)
    {
        return;
    }
    for (tsPSNTracker* tracker : m_TrackerIndex.Get())
    {
        if (std::find(m_Trackers.begin(), m_Trackers.end(), tracker) == m_Trackers.end())
        {
            m_Trackers.push_back(tracker);
        }
    }
}

void tsPSNController::Forget(const kbObjectWithProperties* object)
{
    // By address only, each tracker seen as the pool sees it: the object is not read.
    std::erase_if(m_Trackers, [object](const tsPSNTracker* tracker)
                  { return static_cast<const kbObjectWithProperties*>(tracker) == object; });
}

void tsPSNController::OnPoolChanged(wxCommandEvent& event)
{
    event.Skip();
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
        if (!m_PoolUpdating)
        {
            auto* tracker = dynamic_cast<tsPSNTracker*>(object);
            // A queued notice may come after the object went: only a pooled one is taken.
            if (tracker != nullptr && m_Pool != nullptr && m_Pool->Contains(tracker) &&
                std::find(m_Trackers.begin(), m_Trackers.end(), tracker) == m_Trackers.end())
            {
                m_Trackers.push_back(tracker);
            }
        }
        break;
    case kbPOOL_OBJECT_REMOVED:
        // At once, inside a bulk update too: the object may be deleted before its end.
        Forget(object);
        break;
    case kbPOOL_CLEARED:
        m_Trackers.clear();
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_PoolUpdating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_PoolUpdating = false;
        RefillFromPool();
        break;
    default:
        break;
    }
}

void tsPSNController::Start(const Settings& settings, tsReceiverEvents& events)
{
    Stop();
    RefillFromPool();
    m_Socket = std::make_unique<tsStandardBaseSocket>(-1);
    if (!m_Socket->Init(settings.port, 0, true, true))
    {
        return; // the socket base printed why; no thread on a closed socket
    }
    m_Socket->JoinMulticastGroup(settings.group, settings.localAddresses);
    m_Thread = std::make_unique<tsPSNReceiveThread>(*m_Socket, events);
    if (settings.threads != nullptr)
    {
        platform::StartListed(*settings.threads, *m_Thread, "Position tracking receive",
                              [this] { return m_Thread->Start(80); });
    }
    else
    {
        m_Thread->Start(80);
    }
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

bool tsPSNController::AddTracker(std::unique_ptr<tsPSNTracker> tracker)
{
    if (tracker == nullptr || m_Pool == nullptr)
    {
        return false;
    }
    tsPSNTracker* raw = tracker.get();
    if (!m_Pool->Add(raw))
    {
        return false; // a full pool: the tracker goes with the pointer
    }
    tracker.release(); // the pool's now
    return true;
}

void tsPSNController::HandlePacket(std::span<const std::uint8_t> datagram)
{
    tsPsnPacket packet;
    // During a bulk change of the pool the list is stale: the datagram is dropped, as while
    // network input is suspended.
    if (m_PoolUpdating || tsPsnCodec::Parse(datagram, packet) != tsPsnError::None)
    {
        return;
    }
    for (const tsPsnTrackerInfo& info : packet.info)
    {
        if (tsPSNTracker* tracker = FindTracker(info.id))
        {
            tracker->SetName(info.name);
            tracker->SetSystem(info.system);
            continue;
        }
        // Named before it goes into the pool, so the views show it by its name at once; the
        // pool's notice puts it into the list.
        auto created = std::make_unique<tsPSNTracker>(info.id);
        created->SetName(info.name);
        created->SetSystem(info.system);
        AddTracker(std::move(created));
    }
    for (const tsPsnTrackerData& data : packet.data)
    {
        if (tsPSNTracker* tracker = FindTracker(data.id))
        {
            tracker->SetTimeStamp(data.packetTimeStamp);
            if (data.hasFields)
            {
                tracker->UpdateFromData(data);
            }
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
    // Told after the walk: a listener may change the pool and so the list.
    for (tsPSNTracker* t : changed)
    {
        if (std::find(m_Trackers.begin(), m_Trackers.end(), t) != m_Trackers.end())
        {
            t->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
        }
    }
    return changed;
}
