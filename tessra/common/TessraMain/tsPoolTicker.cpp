#include "TessraMain/tsPoolTicker.h"

#include <algorithm>
#include <functional>

#include "Object/kbPool.h"
#include "TessraObjects/Universes/tsUniverse.h"

void tsPoolTicker::SetPool(const kbPool* pool)
{
    if (pool != m_Pool)
    {
        m_Pool = pool;
        m_Follow.Forget();
    }
}

void tsPoolTicker::Wake(tsUniverse* universe)
{
    WakeObject(universe);
}

void tsPoolTicker::WakeObject(kbObjectWithProperties* object)
{
    std::lock_guard lock(m_WakeMutex);
    m_Wakes.push_back(object);
    m_WakesPending.store(true, std::memory_order_release);
}

void tsPoolTicker::Rebuild()
{
    bool afresh = false;
    const std::size_t from = m_Follow.ReadFrom(*m_Pool, afresh);
    std::vector<Entry> old;
    std::unordered_map<const kbObjectWithProperties*, std::size_t> oldIndex;
    if (afresh)
    {
        old.swap(m_Entries);
        oldIndex.swap(m_IndexOf);
    }
    const auto& objects = m_Pool->GetObjects();
    m_Entries.resize(objects.size());
    for (std::size_t i = from; i < objects.size(); ++i)
    {
        m_IndexOf[objects[i]] = i;
        auto* universe = dynamic_cast<tsUniverse*>(objects[i]);
        if (universe == nullptr)
        {
            // Ticked once to learn whether its OnTick is the base's empty one.
            const auto found = oldIndex.find(objects[i]);
            const Entry* was = found != oldIndex.end() && found->second < old.size()
                                   ? &old[found->second]
                                   : nullptr;
            Entry& entry = m_Entries[i];
            entry.idle = was != nullptr && was->idle && !objects[i]->HasTickWork();
            entry.dueAt = entry.idle ? was->dueAt : -1;
            entry.restingSince = entry.idle ? was->restingSince : 0;
        }
        else
        {
            Entry& entry = m_Entries[i];
            entry.universe = universe;
            entry.asleep = universe->IsAsleep();
            // Asks again from here: one that told while out of the pool was never asked.
            // What it told before is asked in this tick (TakeShows comes after this).
            universe->TakeNewValuesAsk();
            // A sleeper keeps the time it missed, a rester the time it rested and its rest
            // while it still rests (only those: the address may be new).
            const auto found = oldIndex.find(universe);
            if (found != oldIndex.end() && found->second < old.size())
            {
                const Entry& was = old[found->second];
                if (entry.asleep)
                {
                    entry.skippedMs = was.skippedMs;
                }
                else if (was.universe == universe && was.dueAt >= 0)
                {
                    entry.idle = was.idle && universe->IsResting();
                    entry.dueAt = was.dueAt;
                    entry.restingSince = was.restingSince;
                }
            }
        }
    }
    if (afresh)
    {
        // Every entry that is not idle is in the new walk; what joined named old places.
        m_Joining.clear();
        m_Walk.clear();
        m_Dues.clear();
        for (std::size_t i = 0; i < m_Entries.size(); ++i)
        {
            if (!m_Entries[i].idle)
            {
                m_Walk.push_back(i);
            }
            else if (m_Entries[i].dueAt >= 0 && m_Entries[i].dueAt != Never)
            {
                m_Dues.push_back({m_Entries[i].dueAt, i});
                m_Entries[i].queuedAt = m_Entries[i].dueAt;
            }
        }
        std::make_heap(m_Dues.begin(), m_Dues.end(), std::greater<>());
    }
    else
    {
        // Appended objects are all walked (none is idle yet), behind the others.
        while (!m_Walk.empty() && m_Walk.back() >= from)
        {
            m_Walk.pop_back();
        }
        for (std::size_t i = from; i < m_Entries.size(); ++i)
        {
            m_Walk.push_back(i);
        }
    }
    m_Version = m_Pool->GetVersion();
    m_Follow.CaughtUp(*m_Pool);
}

void tsPoolTicker::TakeWakes(std::size_t& walkPos)
{
    m_Taken.clear();
    {
        std::lock_guard lock(m_WakeMutex);
        m_Taken.swap(m_Wakes);
        m_WakesPending.store(false, std::memory_order_relaxed);
    }
    for (kbObjectWithProperties* object : m_Taken)
    {
        // One deleted since it asked is not in the index any more.
        const auto found = m_IndexOf.find(object);
        if (found == m_IndexOf.end() || found->second >= m_Entries.size())
        {
            continue;
        }
        Entry& entry = m_Entries[found->second];
        if (entry.universe != nullptr && entry.asleep)
        {
            entry.asleep = false;
            entry.universe->CatchUp(entry.skippedMs);
            entry.skippedMs = 0;
        }
        // A rester is ticked in this walk, with the time it rested.
        Walk(found->second);
    }
    Join(walkPos);
}

void tsPoolTicker::TakeDue(std::size_t& walkPos)
{
    while (!m_Dues.empty() && m_Dues.front().at <= m_Now)
    {
        const Due due = m_Dues.front();
        std::pop_heap(m_Dues.begin(), m_Dues.end(), std::greater<>());
        m_Dues.pop_back();
        if (due.index >= m_Entries.size() || m_Entries[due.index].queuedAt != due.at)
        {
            continue; // left behind by a sooner timeout
        }
        Entry& entry = m_Entries[due.index];
        entry.queuedAt = -1;
        if (!entry.idle || entry.dueAt < 0)
        {
            continue; // woken sooner
        }
        if (entry.dueAt <= m_Now)
        {
            Walk(due.index);
        }
        else
        {
            // Rested again since, with a later timeout.
            Queue(entry, due.index);
        }
    }
    Join(walkPos);
}

void tsPoolTicker::Walk(std::size_t index)
{
    if (!m_Entries[index].idle)
    {
        return;
    }
    m_Entries[index].idle = false;
    if (!std::binary_search(m_Walk.begin(), m_Walk.end(), index))
    {
        m_Joining.push_back(index); // else it went idle in this walk: still in it
    }
}

void tsPoolTicker::Join(std::size_t& walkPos)
{
    if (m_Joining.empty())
    {
        return;
    }
    // All at once: thousands may come due on one tick.
    std::sort(m_Joining.begin(), m_Joining.end());
    // Behind the walk's place they are walked next time; in front of it, in this walk.
    const std::size_t behind =
        walkPos < m_Walk.size()
            ? static_cast<std::size_t>(
                  std::lower_bound(m_Joining.begin(), m_Joining.end(), m_Walk[walkPos]) -
                  m_Joining.begin())
            : m_Joining.size();
    walkPos += behind;
    const std::size_t middle = m_Walk.size();
    m_Walk.insert(m_Walk.end(), m_Joining.begin(), m_Joining.end());
    std::inplace_merge(m_Walk.begin(), m_Walk.begin() + static_cast<std::ptrdiff_t>(middle),
                       m_Walk.end());
    m_Joining.clear();
}

void tsPoolTicker::Rest(Entry& entry, std::size_t index, const kbObjectWithProperties& object)
{
    const long due = object.TickDueMs();
    entry.restingSince = m_Now;
    if (due >= kbObjectWithProperties::TickDueNever)
    {
        entry.dueAt = Never; // not in the heap: it would stay there
        return;
    }
    entry.dueAt = due < 0 ? -1 : m_Now + due;
    if (entry.dueAt >= 0 && (entry.queuedAt < 0 || entry.queuedAt > entry.dueAt))
    {
        Queue(entry, index);
    }
}

void tsPoolTicker::Queue(Entry& entry, std::size_t index)
{
    entry.queuedAt = entry.dueAt;
    m_Dues.push_back({entry.dueAt, index});
    std::push_heap(m_Dues.begin(), m_Dues.end(), std::greater<>());
}

void tsPoolTicker::RestUniverse(Entry& entry, std::size_t index, long restMs)
{
    entry.idle = true;
    entry.restingSince = m_Now;
    entry.dueAt = m_Now + restMs;
    if (entry.queuedAt < 0 || entry.queuedAt > entry.dueAt)
    {
        Queue(entry, index);
    }
}

void tsPoolTicker::ShowValues(tsUniverse* universe)
{
    std::lock_guard lock(m_WakeMutex);
    m_Shows.push_back(universe);
}

void tsPoolTicker::TakeShows()
{
    m_ShowsTaken.clear();
    {
        std::lock_guard lock(m_WakeMutex);
        m_ShowsTaken.swap(m_Shows);
    }
    for (tsUniverse* universe : m_ShowsTaken)
    {
        // One deleted since it told is not in the index any more: never touched.
        const auto found = m_IndexOf.find(universe);
        if (found == m_IndexOf.end() || found->second >= m_Entries.size() ||
            m_Entries[found->second].universe != universe)
        {
            continue;
        }
        // Its next move tells again from here on, so none is lost after this look.
        universe->TakeNewValuesAsk();
        if (universe->HasNewValues())
        {
            universe->ShowNewValues();
        }
    }
}

void tsPoolTicker::Tick(long elapsedMs)
{
    m_LastTicked = 0;
    m_LastSkipped = 0;
    if (m_Pool == nullptr)
    {
        return;
    }
    if (!m_Follow.InStep(*m_Pool))
    {
        Rebuild();
    }
    m_Now += std::max(0L, elapsedMs);
    std::size_t pos = 0;
    std::size_t notWalked = 0; // nothing is behind the walk yet
    TakeWakes(notWalked);
    TakeDue(notWalked);
    // What moved while resting (or walked: then nothing is left for the walk to show); what
    // moves after this shows on the next tick.
    TakeShows();
    // The walk visits the entries that are not idle, in pool order. Once the pool changed
    // under it (a tick may add objects, the list then grows) the entries no longer match the
    // pool, and every object behind the last one walked is ticked.
    const auto& objects = m_Pool->GetObjects();
    std::size_t next = 0;
    bool inStep = true;
    for (; pos < m_Walk.size(); ++pos)
    {
        if (m_Pool->GetVersion() != m_Version)
        {
            inStep = false;
            break;
        }
        const std::size_t i = m_Walk[pos];
        Entry& entry = m_Entries[i];
        next = i + 1;
        long ms = elapsedMs;
        if (entry.universe != nullptr)
        {
            // New values show on the next tick of the views (a sleeper has no sender, and an
            // override wakes it: it is not touched).
            if (!entry.asleep && entry.universe->HasNewValues())
            {
                entry.universe->ShowNewValues();
            }
            if (entry.asleep)
            {
                entry.skippedMs += elapsedMs;
                ++m_LastSkipped;
                continue;
            }
            if (entry.dueAt >= 0)
            {
                // Back from a rest: all the time it rested, this tick's included.
                ms = static_cast<long>(m_Now - entry.restingSince);
                entry.dueAt = -1;
            }
        }
        else if (entry.dueAt >= 0)
        {
            // Back from a rest with a timeout: the time it rested before this tick first.
            const auto rested = static_cast<long>(m_Now - entry.restingSince) - elapsedMs;
            if (rested > 0)
            {
                objects[i]->CatchUpTicks(rested);
            }
            entry.dueAt = -1;
        }
        kbObjectWithProperties::TookEmptyTick();
        objects[i]->OnTick(ms);
        ++m_LastTicked;
        const bool empty = kbObjectWithProperties::TookEmptyTick();
        if (m_Pool->GetVersion() != m_Version)
        {
            continue; // the check at the top ends the walk
        }
        if (entry.universe != nullptr)
        {
            if (entry.universe->HasNewValues())
            {
                entry.universe->ShowNewValues(); // its status moved in this tick
            }
            entry.asleep = entry.universe->IsAsleep();
            const long rest = entry.asleep ? 0 : entry.universe->TakeRest();
            if (rest > 0)
            {
                RestUniverse(entry, i, rest);
            }
            else
            {
                // Walked while it rested (the pool changed under an earlier walk): it stays in
                // the walk, or nothing would tick it again.
                entry.idle = false;
            }
        }
        else
        {
            entry.idle = empty || !objects[i]->HasTickWork();
            if (entry.idle && !empty)
            {
                Rest(entry, i, *objects[i]);
            }
        }
        // What this tick woke is ticked later in this walk, as when all were ticked.
        if (m_WakesPending.load(std::memory_order_acquire))
        {
            TakeWakes(pos);
        }
    }
    if (!inStep || m_Pool->GetVersion() != m_Version)
    {
        for (std::size_t i = next; i < objects.size(); ++i)
        {
            // A resting one still gets all the time since its last tick, and rests again
            // from here when the next walk finds it idle.
            const auto found = m_IndexOf.find(objects[i]);
            Entry* resting = nullptr;
            long ms = elapsedMs;
            if (found != m_IndexOf.end() && found->second < m_Entries.size())
            {
                Entry& entry = m_Entries[found->second];
                if (entry.universe != nullptr && entry.asleep)
                {
                    // Not touched, as in the walk: ticked, it would stop sleeping unseen, and
                    // no sender could wake it again.
                    entry.skippedMs += elapsedMs;
                    ++m_LastSkipped;
                    continue;
                }
                const auto rested = static_cast<long>(m_Now - entry.restingSince) - elapsedMs;
                if (entry.universe != nullptr)
                {
                    if (entry.dueAt >= 0)
                    {
                        // A rester gets the time it rested with this tick's, and is walked
                        // again until it rests anew.
                        ms += std::max(0L, rested);
                        entry.dueAt = -1;
                        Walk(found->second);
                    }
                }
                else if (entry.dueAt >= 0 && rested > 0)
                {
                    objects[i]->CatchUpTicks(rested);
                }
                entry.restingSince = m_Now;
                if (entry.universe == nullptr && entry.idle)
                {
                    resting = &entry;
                }
            }
            objects[i]->OnTick(ms);
            ++m_LastTicked;
            if (resting != nullptr)
            {
                // Ticked in its rest: asked again whether it rests, as after a walk's tick
                // (one that asks for ticks once per rest learns of its new rest only so).
                if (objects[i]->HasTickWork())
                {
                    Walk(found->second);
                }
                else
                {
                    Rest(*resting, found->second, *objects[i]);
                }
            }
        }
        return;
    }
    m_LastSkipped += m_Entries.size() - m_Walk.size();
    std::erase_if(m_Walk, [this](std::size_t i) { return m_Entries[i].idle; });
}
