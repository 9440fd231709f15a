#include "Socket/tsACNReceiveThread.h"

#include "Socket/tsAcnSocket.h"
#include "Socket/tsReceiverEvents.h"

tsACNReceiveThread::tsACNReceiveThread(tsAcnSocket& socket, tsUniverseDirectory& universes,
                                       tsReceiverEvents& events)
    : tsReceiveThread(socket.Socket(), "ACNReceive"),
      m_Cache(tsUniverseType::Sacn, tsSacnCodec::MinUniverse, tsSacnCodec::MaxUniverse, universes,
              events)
{
}

tsACNReceiveThread::~tsACNReceiveThread()
{
    StopFromDestructor();
}

void tsACNReceiveThread::ClearUniverseCache()
{
    std::lock_guard lock(m_Handling);
    m_Cache.Clear();
}

void tsACNReceiveThread::ForgetUniverse(std::uint32_t number)
{
    std::lock_guard lock(m_Handling);
    m_Cache.Forget(number);
}

void tsACNReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    if (tsSacnCodec::ParseDataPacket(data, m_Dmx) != tsSacnError::None)
    {
        ++m_Dropped;
        return;
    }
    tsDmxUniverseTarget* universe = m_Cache.Resolve(m_Dmx.universe, sender);
    if (universe == nullptr)
    {
        return;
    }
    universe->ReceiveSacn(sender, m_Dmx.priority,
                                std::span<const std::uint8_t>(m_Dmx.values).first(m_Dmx.count),
                                m_Dmx.sequence);
}
