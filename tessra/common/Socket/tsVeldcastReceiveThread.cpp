/*
 * Passes each datagram that parses as Veldcast to the universe its number resolves to, one frame
 * at a time through the reused m_Frame.
 */
#include "Socket/tsVeldcastReceiveThread.h"

#include "Socket/tsReceiverEvents.h"
#include "Socket/tsVeldcastSocket.h"

tsVeldcastReceiveThread::tsVeldcastReceiveThread(tsVeldcastSocket& socket,
                                                 tsUniverseDirectory& universes,
                                                 tsReceiverEvents& events)
    : tsReceiveThread(socket, "VeldcastReceive"),
      m_Cache(tsUniverseType::Veldcast, 1, tsVeldcastCodec::MaxUniverse, universes, events)
{
}

tsVeldcastReceiveThread::~tsVeldcastReceiveThread()
{
    // Called here, not left to the base destructor, because m_Cache and m_Frame, which
    // HandleDatagram uses, are already gone when the base destructor runs.
    StopFromDestructor();
}

void tsVeldcastReceiveThread::ClearUniverseCache()
{
    std::lock_guard lock(m_Handling);
    m_Cache.Clear();
}

void tsVeldcastReceiveThread::ForgetUniverse(std::uint32_t number)
{
    std::lock_guard lock(m_Handling);
    m_Cache.Forget(number);
}

void tsVeldcastReceiveThread::HandleDatagram(std::span<const std::uint8_t> data,
                                             std::uint32_t sender)
{
    if (tsVeldcastCodec::ParsePacket(data, m_Frame) != tsVeldcastError::None)
    {
        // Only packets that fail to parse are counted; one whose universe does not resolve is
        // passed over below without a count.
        ++m_Dropped;
        return;
    }
    tsDmxUniverseTarget* universe = m_Cache.Resolve(m_Frame.universe, sender);
    if (universe == nullptr)
    {
        return;
    }
    universe->ReceiveVeldcast(sender, m_Frame.values);
}
