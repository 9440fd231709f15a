#include "Socket/tsACNReceiveThread.h"

#include <algorithm>

#include "Socket/tsAcnSocket.h"
#include "Socket/tsReceiverEvents.h"

tsACNReceiveThread::tsACNReceiveThread(tsAcnSocket& socket, tsUniverseDirectory& universes,
                                       tsReceiverEvents& events)
    : tsReceiveThread(socket.Socket(), "ACNReceive"), m_universes(universes), m_events(events),
      m_cache(CacheSize)
{
}

tsACNReceiveThread::~tsACNReceiveThread()
{
    StopFromDestructor();
}

void tsACNReceiveThread::ClearUniverseCache()
{
    std::lock_guard lock(m_handling);
    std::fill(m_cache.begin(), m_cache.end(), tsReceiverCacheEntry{});
}

void tsACNReceiveThread::ForgetUniverse(std::uint32_t number)
{
    std::lock_guard lock(m_handling);
    if (number < m_cache.size())
    {
        m_cache[number] = {};
    }
}

void tsACNReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    if (tsSacnCodec::ParseDataPacket(data, m_dmx) != tsSacnError::None)
    {
        ++m_dropped;
        return;
    }
    tsReceiverCacheEntry& entry = m_cache[m_dmx.universe];
    if (entry.universe == nullptr)
    {
        entry.universe = m_universes.Find(m_dmx.universe, tsUniverseType::Sacn);
        if (entry.universe == nullptr)
        {
            m_events.RequestUniverse(m_dmx.universe, tsUniverseType::Sacn);
            return;
        }
    }
    if (sender != entry.lastSender)
    {
        entry.universe->SelectSender(sender, entry);
        entry.lastSender = sender;
    }
    entry.universe->ReceiveSacn(sender, m_dmx.priority,
                                std::span<const std::uint8_t>(m_dmx.values).first(m_dmx.count),
                                m_dmx.sequence);
}
