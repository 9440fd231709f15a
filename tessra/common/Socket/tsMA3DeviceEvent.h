#pragma once
// An accepted newer-protocol console datagram on its way from the receive thread to the
// user-interface thread: a complete copy (at most 1040 bytes) and the console address taken
// from the packet (host order).
#include <cstdint>
#include <span>
#include <vector>

#include <wx/event.h>

class tsMA3DeviceEvent : public wxEvent
{
public:
    tsMA3DeviceEvent(std::vector<std::uint8_t> packet = {}, std::uint32_t console = 0);
    wxEvent* Clone() const override { return new tsMA3DeviceEvent(*this); }

    std::span<const std::uint8_t> GetPacket() const { return m_Packet; }
    std::uint32_t GetConsoleAddress() const { return m_Console; }

private:
    std::vector<std::uint8_t> m_Packet;
    std::uint32_t m_Console;
};

wxDECLARE_EVENT(tsEVT_MA3_DEVICE, tsMA3DeviceEvent);
