/*
 * Copies each non-empty datagram whole and unparsed to the events object; no source port filter is
 * set.
 */
#include "Socket/tsPSNReceiveThread.h"

#include <vector>

#include "Socket/tsReceiverEvents.h"

tsPSNReceiveThread::tsPSNReceiveThread(tsStandardBaseSocket& socket, tsReceiverEvents& events)
    : tsReceiveThread(socket, "PSNReceive"), m_Events(events)
{
}

tsPSNReceiveThread::~tsPSNReceiveThread()
{
    // Joins the worker before the override it calls is gone.
    StopFromDestructor();
}

void tsPSNReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    m_Events.PsnDatagram(std::vector<std::uint8_t>(data.begin(), data.end()), sender);
}
