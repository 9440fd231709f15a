#pragma once
// A console heard through the older console protocol ("GrandMA Mode" 2): console packets set
// its session and name, status packets its second network address. User-interface thread.
#include "TessraObjects/Consoles/tsMANetworkItem.h"

class tsMA2NetworkItem : public tsMANetworkItem
{
public:
    tsMA2NetworkItem() = default;

    /// Type 0xB0; a datagram too short for its fields changes nothing.
    void HandleConsolePacket(std::span<const std::uint8_t> packet) override;
    /// Type 0xE0; a datagram too short for its fields changes nothing.
    void HandleConsoleStatus(std::span<const std::uint8_t> packet) override;
    /// A session-name packet's name for every item of that session: true when it changed
    /// (a property-changed event is then posted).
    bool ApplySessionName(std::uint8_t sessionByte, const wxString& name);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsMA2NetworkItem);
};
