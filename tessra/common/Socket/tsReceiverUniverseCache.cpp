/*
 * Maps universe numbers to universe objects through a flat array indexed by number minus the
 * first, so a known universe costs no directory lookup. Resolve serves frames: it fills an empty
 * entry, asks for a missing universe and selects the sender when it changes. The entries hold
 * plain pointers and no lock is taken here, so callers must keep the worker out while they clear
 * or forget entries, and do so before a universe is destroyed.
 */
#include "Socket/tsReceiverUniverseCache.h"

#include <algorithm>

#include "Socket/tsReceiverEvents.h"

// The range includes both ends: 1 to 4 gives four entries. With last below first there are none,
// and each lookup gives null.
tsReceiverUniverseCache::tsReceiverUniverseCache(tsUniverseType type, std::uint32_t first,
                                                 std::uint32_t last,
                                                 tsUniverseDirectory& universes,
                                                 tsReceiverEvents& events)
    : m_Type(type), m_First(first), m_Universes(universes), m_Events(events),
      m_Entries(last >= first ? last - first + 1 : 0)
{
}

void tsReceiverUniverseCache::Clear()
{
    std::fill(m_Entries.begin(), m_Entries.end(), tsReceiverCacheEntry{});
}

void tsReceiverUniverseCache::Forget(std::uint32_t number)
{
    // The first test guards the unsigned subtraction, which would wrap for a number below m_First.
    if (number >= m_First && number - m_First < m_Entries.size())
    {
        m_Entries[number - m_First] = {};
    }
}

tsDmxUniverseTarget* tsReceiverUniverseCache::Resolve(std::uint32_t number, std::uint32_t sender)
{
    if (number < m_First || number - m_First >= m_Entries.size())
    {
        return nullptr;
    }
    tsReceiverCacheEntry& entry = m_Entries[number - m_First];
    if (entry.universe == nullptr)
    {
        entry.universe = m_Universes.Find(number, m_Type);
        if (entry.universe == nullptr)
        {
            // The miss is not remembered, so each further frame asks again until the directory
            // finds the universe.
            m_Events.RequestUniverse(number, m_Type);
            return nullptr;
        }
        entry.hotFields = entry.universe->ReceiveHotFields();
    }
    // True for a new sender and after the universe reset lastSender to 0; two senders taking turns
    // cause a selection on every frame.
    if (sender != entry.lastSender)
    {
        entry.universe->SelectSender(sender, entry);
        entry.lastSender = sender;
    }
    return entry.universe;
}

// Looks up like Resolve, but neither requests a missing universe nor touches the sender.
tsDmxUniverseTarget* tsReceiverUniverseCache::Known(std::uint32_t number)
{
    if (number < m_First || number - m_First >= m_Entries.size())
    {
        return nullptr;
    }
    tsReceiverCacheEntry& entry = m_Entries[number - m_First];
    if (entry.universe == nullptr)
    {
        entry.universe = m_Universes.Find(number, m_Type);
        if (entry.universe != nullptr)
        {
            entry.hotFields = entry.universe->ReceiveHotFields();
        }
    }
    return entry.universe;
}

void tsReceiverUniverseCache::FetchAhead(std::uint32_t number, tsFetchStep step) const
{
    const tsReceiverCacheEntry* entry = Peek(number);
    if (entry == nullptr)
    {
        return;
    }
    if (step == tsFetchStep::Entry)
    {
        // The entry is not read in this step, as that would wait for the very memory being
        // fetched.
        __builtin_prefetch(entry, 0);
        return;
    }
    // Not looked up yet; finding it is left to the handling.
    if (entry->universe == nullptr)
    {
        return;
    }
    if (step == tsFetchStep::Targets)
    {
        entry->universe->PrefetchReceive();
        return;
    }
    // The object's first line holds what the virtual calls read.
    __builtin_prefetch(entry->universe, 0);
    const std::span<const std::byte> hot = entry->hotFields;
    // One hint per 64-byte step: 130 bytes give offsets 0, 64 and 128. The 1 asks for the memory
    // in order to write it.
    for (std::size_t at = 0; at < hot.size(); at += 64)
    {
        __builtin_prefetch(hot.data() + at, 1);
    }
}
