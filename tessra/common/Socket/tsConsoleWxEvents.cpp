/*
 * Moves each packet's buffer into a heap-allocated event and queues it at the target, whose event
 * loop takes ownership and deletes it after handling.
 */
#include "Socket/tsConsoleWxEvents.h"

#include "Socket/tsMA2DeviceEvent.h"
#include "Socket/tsMA3DeviceEvent.h"

void tsConsoleWxEvents::MA2Packet(std::vector<std::uint8_t> packet, std::uint32_t sender)
{
    wxQueueEvent(&m_Target, new tsMA2DeviceEvent(std::move(packet), sender));
}

void tsConsoleWxEvents::MA3Packet(std::vector<std::uint8_t> packet, std::uint32_t consoleAddress)
{
    wxQueueEvent(&m_Target, new tsMA3DeviceEvent(std::move(packet), consoleAddress));
}
