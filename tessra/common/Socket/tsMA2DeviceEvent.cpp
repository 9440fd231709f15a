/*
 * Takes over the packet's buffer and cuts it to the codec's copy limit, so the payload stays
 * bounded whoever builds the event.
 */
#include "Socket/tsMA2DeviceEvent.h"

#include "Protocol/tsConsoleCodec.h"

wxDEFINE_EVENT(tsEVT_MA2_DEVICE, tsMA2DeviceEvent);

tsMA2DeviceEvent::tsMA2DeviceEvent(std::vector<std::uint8_t> packet, std::uint32_t sender)
    : wxEvent(0, tsEVT_MA2_DEVICE), m_Packet(std::move(packet)), m_Sender(sender)
{
    if (m_Packet.size() > tsConsoleCodec::MA2MaxCopy)
    {
        m_Packet.resize(tsConsoleCodec::MA2MaxCopy);
    }
}
