#pragma once
// The user-interface side that both console listeners share: it follows the object pool's
// console items ("GenericDescription==GrandMA Item") through the pool's change events and
// gives the creation times of new items. The pool and the items are not owned. User-interface
// thread only.
#include <cstdint>

#include <wx/event.h>

#include "Object/kbObjectWithPropertiesPool.h"

class kbObjectWithProperties;
class kbPool;

namespace platform
{
class Clock;
}

class tsConsoleListener
{
public:
    static constexpr const char* ConsoleFilter = "GenericDescription==GrandMA Item";
    /// The kind the filter picks, looked up in the pool's kind index at a refill.
    static constexpr const char* ConsoleKind = "GrandMA Item";

    tsConsoleListener();
    virtual ~tsConsoleListener();
    tsConsoleListener(const tsConsoleListener&) = delete;
    tsConsoleListener& operator=(const tsConsoleListener&) = delete;

    /// Registers with the pool and fills the lists from it; a second pool replaces the first.
    void AttachPool(kbPool* pool);
    void DetachPool();
    kbPool* GetPool() const { return m_Pool; }
    /// The clock of the items' creation times (a steady clock unless a test sets one).
    void SetClock(const platform::Clock* clock) { m_Clock = clock; }
    std::int64_t NowMs() const;

    /// One pool change (kbEVT_POOL_CHANGED).
    void OnPoolChanged(wxCommandEvent& event);
    bool IsPoolUpdating() const { return m_Updating; }

protected:
    virtual void OnConsoleAdded(kbObjectWithProperties* object) = 0;
    virtual void OnConsoleRemoved(kbObjectWithProperties* object) = 0;
    virtual void ClearLists() = 0;
    virtual void FillLists(const kbObjectWithPropertiesPool& consoles) = 0;
    /// Empties the lists and fills them from the pool again.
    void Refill();

    static void AppendUnlessListed(kbObjectWithPropertiesPool& list,
                                   kbObjectWithProperties* object);
    static void RemoveFrom(kbObjectWithPropertiesPool& list, kbObjectWithProperties* object);

private:
    wxEvtHandler m_PoolEvents;
    kbPool* m_Pool = nullptr;
    const platform::Clock* m_Clock;
    bool m_Updating = false;
};
