#include "Socket/tsACNReceiveThread.h"

#include "Socket/tsAcnSocket.h"
#include "Socket/tsReceiverEvents.h"

tsACNReceiveThread::tsACNReceiveThread(tsAcnSocket& socket, tsUniverseDirectory& universes,
                                       tsReceiverEvents& events)
    : tsReceiveThread(socket.Socket(), "ACNReceive"),
      m_cache(tsUniverseType::Sacn, tsSacnCodec::MinUniverse, tsSacnCodec::MaxUniverse, universes,
              events)
{
}

tsACNReceiveThread::~tsACNReceiveThread()
{
    StopFromDestructor();
}

void tsACNReceiveThread::ClearUniverseCache()
{
    std::lock_guard lock(m_handling);
    m_cache.Clear();
}

void tsACNReceiveThread::ForgetUniverse(std::uint32_t number)
{
    std::lock_guard lock(m_handling);
    m_cache.Forget(number);
}

void tsACNReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    if (tsSacnCodec::ParseDataPacket(data, m_dmx) != tsSacnError::None)
    {
        ++m_dropped;
        return;
    }
    tsDmxUniverseTarget* universe = m_cache.Resolve(m_dmx.universe, sender);
    if (universe == nullptr)
    {
        return;
    }
    universe->ReceiveSacn(sender, m_dmx.priority,
                                std::span<const std::uint8_t>(m_dmx.values).first(m_dmx.count),
                                m_dmx.sequence);
}
