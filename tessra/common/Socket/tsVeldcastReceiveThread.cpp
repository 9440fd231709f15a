#include "Socket/tsVeldcastReceiveThread.h"

#include <algorithm>

#include "Socket/tsReceiverEvents.h"
#include "Socket/tsVeldcastSocket.h"

tsVeldcastReceiveThread::tsVeldcastReceiveThread(tsVeldcastSocket& socket,
                                                 tsUniverseDirectory& universes,
                                                 tsReceiverEvents& events)
    : tsReceiveThread(socket, "VeldcastReceive"), m_universes(universes), m_events(events),
      m_cache(CacheSize)
{
}

tsVeldcastReceiveThread::~tsVeldcastReceiveThread()
{
    StopFromDestructor();
}

void tsVeldcastReceiveThread::ClearUniverseCache()
{
    std::lock_guard lock(m_handling);
    std::fill(m_cache.begin(), m_cache.end(), tsReceiverCacheEntry{});
}

void tsVeldcastReceiveThread::ForgetUniverse(std::uint32_t number)
{
    std::lock_guard lock(m_handling);
    if (number >= 1 && number <= m_cache.size())
    {
        m_cache[number - 1] = {};
    }
}

void tsVeldcastReceiveThread::HandleDatagram(std::span<const std::uint8_t> data,
                                             std::uint32_t sender)
{
    if (tsVeldcastCodec::ParsePacket(data, m_frame) != tsVeldcastError::None)
    {
        ++m_dropped;
        return;
    }
    tsReceiverCacheEntry& entry = m_cache[m_frame.universe - 1u];
    if (entry.universe == nullptr)
    {
        entry.universe = m_universes.Find(m_frame.universe, tsUniverseType::Veldcast);
        if (entry.universe == nullptr)
        {
            m_events.RequestUniverse(m_frame.universe, tsUniverseType::Veldcast);
            return;
        }
    }
    if (sender != entry.lastSender)
    {
        entry.universe->SelectSender(sender, entry);
        entry.lastSender = sender;
    }
    entry.universe->ReceiveVeldcast(sender, m_frame.values);
}
