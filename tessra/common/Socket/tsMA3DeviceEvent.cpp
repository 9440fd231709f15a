/*
 * Takes over the packet's buffer and trims anything past the codec's copy limit, keeping the
 * front, before the event is queued.
 */
#include "Socket/tsMA3DeviceEvent.h"

#include "Protocol/tsConsoleCodec.h"

wxDEFINE_EVENT(tsEVT_MA3_DEVICE, tsMA3DeviceEvent);

tsMA3DeviceEvent::tsMA3DeviceEvent(std::vector<std::uint8_t> packet, std::uint32_t console)
    : wxEvent(0, tsEVT_MA3_DEVICE), m_Packet(std::move(packet)), m_Console(console)
{
    if (m_Packet.size() > tsConsoleCodec::MA3MaxCopy)
    {
        m_Packet.resize(tsConsoleCodec::MA3MaxCopy);
    }
}
