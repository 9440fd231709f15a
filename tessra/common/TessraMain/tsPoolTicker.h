#pragma once
// The main timer's walk over the pool: every object's OnTick in pool order, except the
// universes that sleep (tsUniverse::IsAsleep). A sleeping universe is not touched at all
// until it is woken (Wake, from any thread: a sender appeared or an override changed); it
// then catches up on the ticks it missed and is ticked again. The walk keeps one small entry
// per pool object, rebuilt when the pool changed (objects only appended get entries of their
// own, the others stay: a discovery adds thousands between ticks), so thousands of quiet
// universes cost nothing per tick. A receiving universe with nothing pending rests until its
// once-a-second step (tsUniverse::TakeRest) and is then ticked with the time it rested, so
// thousands of receiving ones cost one tick a second each. Tick is for the user-interface
// thread; Wake for any thread. Any other object with nothing to do (HasTickWork false, or
// the base's empty OnTick) is left out until it asks again (WakeObject, through
// kbObjectWithProperties::AskForTicks) and then gets each tick's time as before; one woken
// by a tick is ticked later in the same walk, as when it was ticked every time. One with a
// timeout ahead (TickDueMs) rests until the ticks' time reaches it or it asks sooner, and is
// then handed the time it rested (CatchUpTicks) before the tick's own, so its countdowns end
// on the tick they ended on when it was ticked every time. The walk visits only the objects that
// are not idle, and the resting ones wait in a heap by due time, so idle ones cost nothing per
// tick. Universes and the other objects wake through one queue, taken as the tick begins and
// after every OnTick. Resting universes wait in the same heap, out of the walk.
// Each universe walked shows the values it received since (tsUniverse::ShowNewValues); a
// resting one is asked only after it told that its values moved (ShowValues, once until it
// is asked), so a steady stream costs nothing per tick, and one moving universe among
// thousands costs one ask.
#include <cstddef>
#include <cstdint>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Object/kbPoolFollower.h"

class kbObjectWithProperties;
class kbPool;
class tsUniverse;

class tsPoolTicker
{
public:
    /// The pool is not owned; null ticks nothing.
    explicit tsPoolTicker(const kbPool* pool = nullptr) : m_Pool(pool) {}

    void SetPool(const kbPool* pool);
    /// One tick of elapsed milliseconds. The list may grow under the walk (a tick may add
    /// objects): what is added is ticked in the same walk.
    void Tick(long elapsedMs);
    /// A sleeping universe has work again (WakeObject).
    void Wake(tsUniverse* universe);
    /// An idle object or a sleeping universe has tick work again; one woken by a tick is
    /// ticked later in the same walk when the walk has not passed it.
    void WakeObject(kbObjectWithProperties* object);
    /// A universe's values moved: it shows them on the next tick, walked or resting. Any
    /// thread (the universe asks once until the tick asked it: tsUniverse::TakeNewValuesAsk).
    void ShowValues(tsUniverse* universe);

    /// Objects ticked and skipped by the last Tick (tests, benchmarks).
    std::size_t LastTicked() const { return m_LastTicked; }
    std::size_t LastSkipped() const { return m_LastSkipped; }

private:
    struct Entry
    {
        tsUniverse* universe = nullptr; ///< null for objects that are not universes
        bool asleep = false;
        /// Out of the walk until woken or due: an object with nothing to do on a tick, or a
        /// resting universe (tsUniverse::TakeRest).
        bool idle = false;
        /// A sleeper's time not yet given (CatchUp).
        long skippedMs = 0;
        /// An idle object's timeout on m_Now's scale, -1 for none, Never for a rest that
        /// keeps its time without one.
        std::int64_t dueAt = -1;
        /// m_Now at the last OnTick of an object resting until dueAt.
        std::int64_t restingSince = 0;
        /// When its one place in m_Dues comes up, -1 for none (a later dueAt waits for it).
        std::int64_t queuedAt = -1;
    };
    static constexpr std::int64_t Never = INT64_MAX;
    struct Due
    {
        std::int64_t at = 0;
        std::size_t index = 0;
        bool operator>(const Due& other) const { return at > other.at; }
    };
    void Rebuild();
    /// The universes and objects that asked: a sleeper catches up and is ticked again, a
    /// rester is ticked with the time it rested, an idle object is walked again. walkPos: the
    /// walk's place in m_Walk, kept on the same entry as entries go in.
    void TakeWakes(std::size_t& walkPos);
    /// The resting objects whose timeout came, walked in this tick.
    void TakeDue(std::size_t& walkPos);
    /// An idle entry is walked again (in this walk when in front of the walk's place), once
    /// Join took it in.
    void Walk(std::size_t index);
    /// walkPos: kept on the same entry as the ones Walk named go in.
    void Join(std::size_t& walkPos);
    /// After an OnTick that left an object idle: it rests until its timeout, if any.
    void Rest(Entry& entry, std::size_t index, const kbObjectWithProperties& object);
    void Queue(Entry& entry, std::size_t index);
    /// After an OnTick that left a universe resting for restMs.
    void RestUniverse(Entry& entry, std::size_t index, long restMs);
    /// The new values of the universes that told (ShowValues) since the last tick.
    void TakeShows();

    const kbPool* m_Pool;
    /// The pool's version the entries match.
    std::uint64_t m_Version = 0;
    kbPoolFollower m_Follow;
    std::vector<Entry> m_Entries;
    /// Indices of the entries walked (all but the idle ones), ascending.
    std::vector<std::size_t> m_Walk;
    std::unordered_map<const kbObjectWithProperties*, std::size_t> m_IndexOf;
    std::mutex m_WakeMutex;
    /// Universes and other objects in one queue, in the order they asked.
    std::vector<kbObjectWithProperties*> m_Wakes; ///< under m_WakeMutex
    std::vector<kbObjectWithProperties*> m_Taken;
    std::vector<std::size_t> m_Joining; ///< named by Walk, not yet in m_Walk
    /// Set with m_Wakes: looked at after every OnTick without the mutex.
    std::atomic<bool> m_WakesPending{false};
    /// The ticks' time so far: the sum of every Tick's elapsed milliseconds.
    std::int64_t m_Now = 0;
    /// Resting entries by due time, soonest first, one place each at most: one that rests
    /// again with a later timeout moves on when its place comes up.
    std::vector<Due> m_Dues;
    /// Universes whose values moved, in the order they told; under m_WakeMutex.
    std::vector<tsUniverse*> m_Shows;
    std::vector<tsUniverse*> m_ShowsTaken;
    std::size_t m_LastTicked = 0;
    std::size_t m_LastSkipped = 0;
};
