#pragma once
// A view of the object pool that holds only the objects of one kind (their "GenericDescription"
// value): a show's universe list ("Universe") and network-item list ("Network Item"). It
// follows the pool's change events and never owns the objects.
// The pool and the list change on the user-interface thread only. Every change holds the
// list's lock, and so does every walk on another thread (Locker, or TryLock for a walk that
// may be skipped); walks on the user-interface thread need no lock. A change that arrives
// while the same thread holds the lock is deferred until that thread unlocks: the list never
// changes unlocked. Inside a pool's bulk update additions wait for its end, removals do not:
// the list never holds an object the pool has let go.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <wx/event.h>
#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class kbObjectWithProperties;
class kbPool;

class tsSingleTypeList : public wxEvtHandler
{
public:
    /// The owner is not kept. The creator registers the list with the pool (AddReference).
    tsSingleTypeList(wxEvtHandler* owner, const wxString& kind, kbPool* pool);
    ~tsSingleTypeList() override;
    tsSingleTypeList(const tsSingleTypeList&) = delete;
    tsSingleTypeList& operator=(const tsSingleTypeList&) = delete;

    /// The listed objects, in order of addition or, after a rebuild, in the pool's order.
    /// Other threads read it only while holding the lock.
    const kbObjectWithPropertiesPool& GetObjects() const { return m_Objects; }
    /// A copy taken under the lock.
    kbObjectWithPropertiesPool Snapshot();
    std::size_t GetCount() const { return m_Objects.size(); }
    bool Contains(const kbObjectWithProperties* object) const;
    const wxString& GetKind() const { return m_Kind; }
    bool IsFrozen() const { return m_UpdateFrozen; }
    /// Counts the changes applied to the list; read under the lock, it tells a reader on
    /// another thread whether what it derived from the list is still current.
    std::uint64_t GetChangeCount() const { return m_Changes.load(std::memory_order_acquire); }

    /// Applies one pool change (kbEVT_POOL_CHANGED).
    void OnPoolChanged(wxCommandEvent& event);
    /// Refills the list from the pool's objects of the kind, in pool order.
    void Rebuild();
    /// Appends an object at once unless it is listed (for objects added to the pool without
    /// notification).
    void AppendUnlessListed(kbObjectWithProperties* object);
    /// Empties the list (the document is cleared).
    void Clear();
    /// Drops those of the objects it lists, in one change (a batch about to be deleted).
    void Forget(const kbObjectWithPropertiesPool& objects);

    void Lock();
    /// False when another thread holds the lock (or this one does already).
    bool TryLock();
    /// Applies the changes deferred meanwhile, then releases the lock.
    void Unlock();

    class Locker
    {
    public:
        explicit Locker(tsSingleTypeList& list) : m_List(list) { m_List.Lock(); }
        ~Locker() { m_List.Unlock(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        tsSingleTypeList& m_List;
    };

private:
    /// Runs change under the lock, or queues it when this thread holds the lock already.
    void Change(std::function<void()> change);
    bool Matches(kbObjectWithProperties* object) const;
    void OnPoolDeleted(wxCommandEvent& event);

    kbObjectWithPropertiesPool m_Objects;
    /// The same objects, for Contains: a load appends 16,000 universes, each asked first.
    std::unordered_set<const kbObjectWithProperties*> m_Listed;
    std::atomic<std::uint64_t> m_Changes{0};
    std::mutex m_Lock;
    std::atomic<std::thread::id> m_Holder{};
    std::deque<std::function<void()>> m_Deferred;
    wxString m_Kind;
    bool m_UpdateFrozen = false;
    kbPool* m_Pool;
};
