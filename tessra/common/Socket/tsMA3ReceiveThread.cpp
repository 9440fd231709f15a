/*
 * Passes on a capped copy of each datagram the codec parses, with the console address read from
 * the packet instead of the network sender.
 */
#include "Socket/tsMA3ReceiveThread.h"

#include <algorithm>
#include <vector>

#include "Protocol/tsConsoleCodec.h"
#include "Socket/tsConsoleEvents.h"

tsMA3ReceiveThread::tsMA3ReceiveThread(tsStandardBaseSocket& socket, tsConsoleEvents& events)
    : tsReceiveThread(socket, "tsMA3ReceiveThread"), m_Events(events)
{
    SetSourcePortFilter(tsConsoleCodec::MA3Port);
}

tsMA3ReceiveThread::~tsMA3ReceiveThread()
{
    // Ends the worker before m_Events and this class's override go away.
    StopFromDestructor();
}

void tsMA3ReceiveThread::HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t)
{
    std::uint32_t console = 0;
    if (tsConsoleCodec::ParseMA3(data, console) != tsConsoleError::None)
    {
        return;
    }
    // The view's memory is reused by the next receive, hence the copy.
    const auto copy = data.first(std::min(data.size(), tsConsoleCodec::MA3MaxCopy));
    m_Events.MA3Packet(std::vector<std::uint8_t>(copy.begin(), copy.end()), console);
}
