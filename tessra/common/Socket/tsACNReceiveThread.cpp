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
    // The levels stay in the datagram: the universe copies them once, where it keeps them.
    tsSacnDmxView dmx;
    if (tsSacnCodec::ParseDataPacket(data, dmx) != tsSacnError::None)
    {
        ++m_Dropped;
        return;
    }
    if ((dmx.options & tsSacnCodec::OptionStreamTerminated) != 0)
    {
        // The source's last packets: its levels are not to be used, and it is gone now, not
        // when it ages out. A terminating source never asks for a universe.
        if (tsDmxUniverseTarget* known = m_Cache.Known(dmx.universe))
        {
            known->EndSender(sender);
        }
        return;
    }
    // Preview and synchronisation bits are not looked at: the levels are shown as they come.
    tsDmxUniverseTarget* universe = m_Cache.Resolve(dmx.universe, sender);
    if (universe == nullptr)
    {
        return;
    }
    universe->ReceiveSacn(sender, dmx.priority, dmx.values, dmx.sequence);
}

void tsACNReceiveThread::LookAhead(std::span<const std::uint8_t> data, tsFetchStep step)
{
    m_Cache.FetchAhead(tsSacnCodec::PeekUniverse(data), step);
}
