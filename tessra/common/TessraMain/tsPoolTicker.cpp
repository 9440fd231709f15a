#include "TessraMain/tsPoolTicker.h"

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
    std::lock_guard lock(m_WakeMutex);
    m_Wakes.push_back(universe);
}

void tsPoolTicker::Rebuild()
{
    bool afresh = false;
    const std::size_t from = m_Follow.ReadFrom(*m_Pool, afresh);
    std::vector<Entry> old;
    std::unordered_map<const tsUniverse*, std::size_t> oldIndex;
    if (afresh)
    {
        old.swap(m_Entries);
        oldIndex.swap(m_IndexOf);
    }
    const auto& objects = m_Pool->GetObjects();
    m_Entries.resize(objects.size());
    for (std::size_t i = from; i < objects.size(); ++i)
    {
        if (auto* universe = dynamic_cast<tsUniverse*>(objects[i]))
        {
            Entry& entry = m_Entries[i];
            entry.universe = universe;
            entry.asleep = universe->IsAsleep();
            // A sleeper keeps the time it missed, a rester the time not given yet and its
            // rest while it still rests (only those: the address may be new).
            const auto found = oldIndex.find(universe);
            if (found != oldIndex.end() && found->second < old.size())
            {
                const Entry& was = old[found->second];
                if (entry.asleep || was.restMs > 0)
                {
                    entry.skippedMs = was.skippedMs;
                }
                entry.restMs = !entry.asleep && universe->IsResting() ? was.restMs : 0;
            }
            m_IndexOf[universe] = i;
        }
    }
    m_Version = m_Pool->GetVersion();
    m_Follow.CaughtUp(*m_Pool);
}

void tsPoolTicker::TakeWakes()
{
    m_Taken.clear();
    {
        std::lock_guard lock(m_WakeMutex);
        m_Taken.swap(m_Wakes);
    }
    for (tsUniverse* universe : m_Taken)
    {
        // A universe deleted since it asked is not in the index any more.
        const auto found = m_IndexOf.find(universe);
        if (found == m_IndexOf.end())
        {
            continue;
        }
        Entry& entry = m_Entries[found->second];
        if (entry.asleep)
        {
            entry.asleep = false;
            universe->CatchUp(entry.skippedMs);
            entry.skippedMs = 0;
        }
        // A rester is ticked in this walk, with the time it rested.
        entry.restMs = 0;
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
    TakeWakes();
    // By index: a tick may add objects (the list then grows under the loop). Once the pool
    // changed under the walk the entries no longer match it, and everything left is ticked.
    const auto& objects = m_Pool->GetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        Entry* entry = m_Pool->GetVersion() == m_Version && i < m_Entries.size()
                           ? &m_Entries[i]
                           : nullptr;
        long ms = elapsedMs;
        if (entry != nullptr && entry->universe != nullptr)
        {
            if (entry->asleep || entry->skippedMs + elapsedMs < entry->restMs)
            {
                entry->skippedMs += elapsedMs;
                ++m_LastSkipped;
                continue;
            }
            ms += entry->skippedMs;
            entry->skippedMs = 0;
            entry->restMs = 0;
        }
        objects[i]->OnTick(ms);
        ++m_LastTicked;
        if (entry != nullptr && entry->universe != nullptr &&
            m_Pool->GetVersion() == m_Version)
        {
            entry->asleep = entry->universe->IsAsleep();
            entry->restMs = entry->asleep ? 0 : entry->universe->TakeRest();
        }
    }
}
