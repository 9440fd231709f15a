/*
 * Keeps the console lists of a derived class in step with an object pool. The pool's events arrive
 * at m_PoolEvents, and the class turns them into single adds and removes, a clearing, or a full
 * Refill after a bulk update. The lists themselves belong to the derived class and are reached
 * through its virtual methods.
 */
#include "Socket/tsConsoleListener.h"

#include <algorithm>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "platform/Clock.h"

tsConsoleListener::tsConsoleListener() : m_Clock(&platform::SteadyClock::Instance())
{
    m_PoolEvents.Bind(kbEVT_POOL_CHANGED, &tsConsoleListener::OnPoolChanged, this);
    m_PoolEvents.Bind(kbEVT_POOL_DELETING,
                      [this](wxCommandEvent& event)
                      {
                          for (kbObjectWithProperties* object : kbDeletingObjects(event))
                          {
                              OnConsoleRemoved(object);
                          }
                      });
    // A pool deleted first takes its objects with it: forget both.
    m_PoolEvents.Bind(kbEVT_OBJECT_DELETED,
                      [this](wxCommandEvent& event)
                      {
                          if (m_Pool != nullptr && event.GetEventObject() == m_Pool)
                          {
                              // Set to null without RemoveReference, since the pool is going away;
                              // the destructor and DetachPool then leave it alone.
                              m_Pool = nullptr;
                              ClearLists();
                          }
                      });
}

tsConsoleListener::~tsConsoleListener()
{
    // DetachPool is not used here: it calls ClearLists, which is pure virtual and has no derived
    // version left by now. The pool must still drop its pointer to m_PoolEvents before that member
    // dies.
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(&m_PoolEvents);
    }
}

void tsConsoleListener::AttachPool(kbPool* pool)
{
    // Comes first so that attaching the same pool again does not register the handler twice. A
    // null pool just leaves the lists empty.
    DetachPool();
    m_Pool = pool;
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(&m_PoolEvents);
    }
    Refill();
}

void tsConsoleListener::DetachPool()
{
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(&m_PoolEvents);
        m_Pool = nullptr;
    }
    // The end of a bulk update under way will no longer arrive from this pool, and a flag left set
    // would hide the next pool's additions.
    m_Updating = false;
    ClearLists();
}

std::int64_t tsConsoleListener::NowMs() const
{
    return static_cast<std::int64_t>(m_Clock->NowMs());
}

void tsConsoleListener::Refill()
{
    ClearLists();
    if (m_Pool == nullptr)
    {
        return;
    }
    // From the pool's kind index: a bulk change's end (an import of 100,000 fixtures) does
    // not read every object's text again.
    const kbObjectWithPropertiesPool consoles = m_Pool->GetObjectsOfKind(ConsoleKind);
    FillLists(consoles);
}

void tsConsoleListener::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
        // Additions inside a bulk update are passed over, as the Refill at its end finds them in
        // the pool.
        if (!m_Updating && object != nullptr)
        {
            OnConsoleAdded(object);
        }
        break;
    case kbPOOL_OBJECT_REMOVED:
        // At once, inside a bulk update too: the object may be deleted before its end.
        if (object != nullptr)
        {
            OnConsoleRemoved(object);
        }
        break;
    case kbPOOL_CLEARED:
        ClearLists();
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_Updating = true;
        break;
    case kbPOOL_END_UPDATE:
        m_Updating = false;
        Refill();
        break;
    default:
        break;
    }
    // Lets further handlers of the same event run too.
    event.Skip();
}

void tsConsoleListener::AppendUnlessListed(kbObjectWithPropertiesPool& list,
                                           kbObjectWithProperties* object)
{
    // An object may be reported when a refill has already listed it; the search keeps it from
    // appearing twice.
    if (std::find(list.begin(), list.end(), object) == list.end())
    {
        list.push_back(object);
    }
}

void tsConsoleListener::RemoveFrom(kbObjectWithPropertiesPool& list,
                                   kbObjectWithProperties* object)
{
    std::erase(list, object);
}
