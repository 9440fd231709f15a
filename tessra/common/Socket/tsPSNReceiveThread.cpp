#include "Socket/tsPSNReceiveThread.h"

#include <vector>

#include "Socket/tsReceiverEvents.h"

tsPSNReceiveThread::tsPSNReceiveThread(tsStandardBaseSocket& socket, tsReceiverEvents& events)
    : tsReceiveThread(socket, "PSNReceive"), m_events(events)
{
}

tsPSNReceiveThread::~tsPSNReceiveThread()
{
    StopFromDestructor();
}

void tsPSNReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    m_events.PsnDatagram(std::vector<std::uint8_t>(data.begin(), data.end()), sender);
}
