#pragma once
// An accepted older-protocol console datagram on its way from the receive thread to the
// user-interface thread: a complete copy (at most 1032 bytes) and the sender (host order).
#include <cstdint>
#include <span>
#include <vector>

#include <wx/event.h>

class tsMA2DeviceEvent : public wxEvent
{
public:
    tsMA2DeviceEvent(std::vector<std::uint8_t> packet = {}, std::uint32_t sender = 0);
    wxEvent* Clone() const override { return new tsMA2DeviceEvent(*this); }

    std::span<const std::uint8_t> GetPacket() const { return m_Packet; }
    std::uint32_t GetSender() const { return m_Sender; }

private:
    std::vector<std::uint8_t> m_Packet;
    std::uint32_t m_Sender;
};

wxDECLARE_EVENT(tsEVT_MA2_DEVICE, tsMA2DeviceEvent);
