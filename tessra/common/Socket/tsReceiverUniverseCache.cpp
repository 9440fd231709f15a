#include "Socket/tsReceiverUniverseCache.h"

#include <algorithm>

#include "Socket/tsReceiverEvents.h"

tsReceiverUniverseCache::tsReceiverUniverseCache(tsUniverseType type, std::uint32_t first,
                                                 std::uint32_t last,
                                                 tsUniverseDirectory& universes,
                                                 tsReceiverEvents& events)
    : m_type(type), m_first(first), m_universes(universes), m_events(events),
      m_entries(last >= first ? last - first + 1 : 0)
{
}

void tsReceiverUniverseCache::Clear()
{
    std::fill(m_entries.begin(), m_entries.end(), tsReceiverCacheEntry{});
}

void tsReceiverUniverseCache::Forget(std::uint32_t number)
{
    if (number >= m_first && number - m_first < m_entries.size())
    {
        m_entries[number - m_first] = {};
    }
}

tsDmxUniverseTarget* tsReceiverUniverseCache::Resolve(std::uint32_t number, std::uint32_t sender)
{
    if (number < m_first || number - m_first >= m_entries.size())
    {
        return nullptr;
    }
    tsReceiverCacheEntry& entry = m_entries[number - m_first];
    if (entry.universe == nullptr)
    {
        entry.universe = m_universes.Find(number, m_type);
        if (entry.universe == nullptr)
        {
            m_events.RequestUniverse(number, m_type);
            return nullptr;
        }
    }
    if (sender != entry.lastSender)
    {
        entry.universe->SelectSender(sender, entry);
        entry.lastSender = sender;
    }
    return entry.universe;
}
