#include "TessraObjects/Base/tsSingleTypeList.h"

#include <algorithm>
#include <unordered_set>

#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbPoolKindIndex.h"

tsSingleTypeList::tsSingleTypeList(wxEvtHandler*, const wxString& kind, kbPool* pool)
    : m_Kind(kind), m_Pool(pool)
{
    Bind(kbEVT_POOL_CHANGED, &tsSingleTypeList::OnPoolChanged, this);
    Bind(kbEVT_OBJECT_DELETED, &tsSingleTypeList::OnPoolDeleted, this);
    Bind(kbEVT_POOL_DELETING, [this](wxCommandEvent& event)
         { Forget(*static_cast<const kbObjectWithPropertiesPool*>(event.GetClientData())); });
}

tsSingleTypeList::~tsSingleTypeList()
{
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(this);
    }
}

kbObjectWithPropertiesPool tsSingleTypeList::Snapshot()
{
    Locker lock(*this);
    return m_Objects;
}

bool tsSingleTypeList::Contains(const kbObjectWithProperties* object) const
{
    return m_Listed.count(object) != 0;
}

bool tsSingleTypeList::Matches(kbObjectWithProperties* object) const
{
    // Exact: same length, same characters, case counts; read as the pool's kind index reads it.
    return object != nullptr && kbPoolKindIndex::KindOf(object) == m_Kind;
}

void tsSingleTypeList::Lock()
{
    m_Lock.lock();
    m_Holder = std::this_thread::get_id();
}

bool tsSingleTypeList::TryLock()
{
    if (!m_Lock.try_lock())
    {
        return false;
    }
    m_Holder = std::this_thread::get_id();
    return true;
}

void tsSingleTypeList::Unlock()
{
    // Deferred changes may defer further ones; all of them run before the lock goes.
    while (!m_Deferred.empty())
    {
        auto change = std::move(m_Deferred.front());
        m_Deferred.pop_front();
        change();
        m_Changes.fetch_add(1, std::memory_order_release);
    }
    m_Holder = std::thread::id();
    m_Lock.unlock();
}

void tsSingleTypeList::Change(std::function<void()> change)
{
    if (m_Holder == std::this_thread::get_id())
    {
        // A non-recursive lock held by this very thread (a walk that changed the pool):
        // the change waits for that walk's unlock instead of running unguarded.
        DebugPrint("Lock Error..\n");
        m_Deferred.push_back(std::move(change));
        return;
    }
    Locker lock(*this);
    change();
    m_Changes.fetch_add(1, std::memory_order_release);
}

void tsSingleTypeList::OnPoolChanged(wxCommandEvent& event)
{
    auto* object = static_cast<kbObjectWithProperties*>(event.GetClientData());
    switch (event.GetInt())
    {
    case kbPOOL_OBJECT_ADDED:
        if (m_UpdateFrozen || !Matches(object))
        {
            return;
        }
        AppendUnlessListed(object);
        break;
    case kbPOOL_OBJECT_REMOVED:
        // At once, even inside a bulk update: a removed object may be deleted before the
        // update ends, and a walk on another thread (the take-over stream) must not reach it.
        // Additions wait for the end's rebuild.
        if (!Contains(object))
        {
            return;
        }
        Change(
            [this, object]
            {
                if (m_Listed.erase(object) != 0)
                {
                    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
                }
            });
        break;
    case kbPOOL_CLEARED:
        Clear();
        break;
    case kbPOOL_BEGIN_UPDATE:
        m_UpdateFrozen = true;
        break;
    case kbPOOL_END_UPDATE:
        m_UpdateFrozen = false;
        Rebuild();
        break;
    default:
        break;
    }
}

void tsSingleTypeList::AppendUnlessListed(kbObjectWithProperties* object)
{
    // Already listed (a made universe is appended at once and its queued notice comes
    // later): no change is counted, so the indexes over the list stay valid.
    if (object == nullptr || Contains(object))
    {
        return;
    }
    Change(
        [this, object]
        {
            if (m_Listed.insert(object).second)
            {
                m_Objects.push_back(object);
            }
        });
}

void tsSingleTypeList::Forget(const kbObjectWithPropertiesPool& objects)
{
    std::unordered_set<const kbObjectWithProperties*> gone;
    for (const kbObjectWithProperties* object : objects)
    {
        if (Contains(object))
        {
            gone.insert(object);
        }
    }
    if (gone.empty())
    {
        return;
    }
    Change(
        [this, gone = std::move(gone)]
        {
            for (const kbObjectWithProperties* object : gone)
            {
                m_Listed.erase(object);
            }
            std::erase_if(m_Objects, [&gone](const kbObjectWithProperties* object)
                          { return gone.count(object) != 0; });
        });
}

void tsSingleTypeList::Clear()
{
    Change(
        [this]
        {
            m_Objects.clear();
            m_Listed.clear();
        });
}

void tsSingleTypeList::Rebuild()
{
    Change(
        [this]
        {
            m_Objects.clear();
            m_Listed.clear();
            if (m_Pool == nullptr)
            {
                return;
            }
            // Exact matches in pool order, each once: from the pool's kind index, which has
            // read each object once (an import of 100,000 fixtures ends here), and no search
            // of the list per match (a flood makes thousands of universes).
            for (kbObjectWithProperties* object : m_Pool->GetObjectsOfKind(m_Kind))
            {
                if (m_Listed.insert(object).second)
                {
                    m_Objects.push_back(object);
                }
            }
        });
}

void tsSingleTypeList::OnPoolDeleted(wxCommandEvent& event)
{
    if (m_Pool != nullptr && event.GetEventObject() == m_Pool)
    {
        m_Pool = nullptr;
    }
    event.Skip();
}
