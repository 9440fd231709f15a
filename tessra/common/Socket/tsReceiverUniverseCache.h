#pragma once
// The per-thread cache of a DMX receive thread: universe number to universe object and last
// sender. Only the owning receive thread resolves through it; Clear and Forget are called
// under that thread's handling lock.
#include <cstdint>
#include <vector>

#include "Socket/tsDmxUniverseTarget.h"

class tsReceiverEvents;

class tsReceiverUniverseCache
{
public:
    /// Holds the numbers first..last of one universe type.
    tsReceiverUniverseCache(tsUniverseType type, std::uint32_t first, std::uint32_t last,
                            tsUniverseDirectory& universes, tsReceiverEvents& events);

    void Clear();
    void Forget(std::uint32_t number);

    /// The universe for a datagram from sender, with that sender made current. Null when the
    /// number is outside the cache, or when the show lacks the universe (then the
    /// user-interface thread is asked for it).
    tsDmxUniverseTarget* Resolve(std::uint32_t number, std::uint32_t sender);

    /// The universe of that number when the show has it, without selecting a sender or
    /// asking for a missing one.
    tsDmxUniverseTarget* Known(std::uint32_t number);

    /// Fetches ahead one step of what a frame for that number touches. Nothing for a number
    /// outside the cache or not looked up yet.
    void FetchAhead(std::uint32_t number, tsFetchStep step) const;

    /// The entry of that number as it is, without a lookup; null outside the cache.
    const tsReceiverCacheEntry* Peek(std::uint32_t number) const
    {
        return number >= m_First && number - m_First < m_Entries.size()
                   ? &m_Entries[number - m_First]
                   : nullptr;
    }

    std::size_t Size() const { return m_Entries.size(); }

private:
    tsUniverseType m_Type;
    std::uint32_t m_First;
    tsUniverseDirectory& m_Universes;
    tsReceiverEvents& m_Events;
    std::vector<tsReceiverCacheEntry> m_Entries;
};
