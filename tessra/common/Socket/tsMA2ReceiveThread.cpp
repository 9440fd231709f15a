/*
 * Drops what the codec refuses and passes a capped copy of each accepted datagram to the events
 * object, on the worker thread.
 */
#include "Socket/tsMA2ReceiveThread.h"

#include <algorithm>
#include <vector>

#include "Protocol/tsConsoleCodec.h"
#include "Socket/tsConsoleEvents.h"

tsMA2ReceiveThread::tsMA2ReceiveThread(tsStandardBaseSocket& socket, tsConsoleEvents& events)
    : tsReceiveThread(socket, "tsMA2ReceiveThread"), m_Events(events)
{
    SetSourcePortFilter(tsConsoleCodec::MA2Port);
}

tsMA2ReceiveThread::~tsMA2ReceiveThread()
{
    // The worker must be joined while this class's HandleDatagram still exists; the base
    // destructor's Stop would come too late.
    StopFromDestructor();
}

void tsMA2ReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    if (tsConsoleCodec::CheckMA2(data, sender) != tsConsoleError::None)
    {
        return;
    }
    const auto copy = data.first(std::min(data.size(), tsConsoleCodec::MA2MaxCopy));
    m_Events.MA2Packet(std::vector<std::uint8_t>(copy.begin(), copy.end()), sender);
}
