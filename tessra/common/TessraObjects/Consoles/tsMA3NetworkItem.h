#pragma once
// A console heard through the newer console protocol ("GrandMA Mode" 3): each console packet
// sets its names, session slot, device type, MAC text and session status. User-interface
// thread only.
#include "TessraObjects/Consoles/tsMANetworkItem.h"

class tsMA3NetworkItem : public tsMANetworkItem
{
public:
    tsMA3NetworkItem();

    /// Type 0x8108; a datagram too short for its fields changes nothing.
    void HandleConsolePacket(std::span<const std::uint8_t> packet) override;

    wxString GetSessionSlot() const { return m_SessionSlot.GetValue(); }
    wxString GetMacAddressText() const { return m_MacAddress.GetValue(); }

    std::vector<wxString> GetDetailLines() const override;

private:
    kbStringProperty m_SessionSlot;
    kbStringProperty m_MacAddress;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsMA3NetworkItem);
};
