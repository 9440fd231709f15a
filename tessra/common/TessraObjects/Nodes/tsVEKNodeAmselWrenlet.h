#pragma once
// The small two-port node with status LEDs; always of the third softpatch generation. Its LED
// shows the device status or follows a DMX address set by the user, carried in a longer global
// settings block that this model builds, reads and verifies itself. Pool-owned; user-interface
// thread only.
#include <array>

#include "Object/kbCategoryProperty.h"
#include "Object/kbEditEnumProperty.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"

class tsVEKNodeAmselWrenlet : public tsVEKNodeV2
{
public:
    tsVEKNodeAmselWrenlet();
    ~tsVEKNodeAmselWrenlet() override = default;

    wxString GetFrontSvg() override;
    void FillClickRegions(tsClickRegionList& regions) override;
    /// The two status patches under the indicator panels, in the first pass of port 1 only.
    void DrawPorts(wxGraphicsContext* gc, const wxFont& font, const tsClickRegion& region,
                   double scale, bool after) override;
    /// Red lost; online: blue both ports fed, yellow port 1 only, magenta port 2 only, green
    /// none; black otherwise.
    wxColour GetStatusPatchColour() const;
    void ProgramGlobalSettings() override;
    bool VerifyConfigReply(std::span<const std::uint8_t> reply) override;
    void ParseConfigReply(std::span<const std::uint8_t> reply) override;

    static constexpr std::size_t GlobalBlockSize = 222;
    static constexpr int MaxLedAddress = 510;
    /// 0: the LED shows the device status.
    int GetLedAddress() const { return m_LedAddress.GetValue(); }
    /// The global block as sent: name, flags, backlight and LED Address.
    std::vector<std::uint8_t> BuildLedGlobalSettings() const;

protected:
    std::array<tsBidirectionalPortProperty, 2> m_PortProperties;
    kbCategoryProperty m_LedCategory;
    kbEditEnumProperty m_LedAddress;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsVEKNodeAmselWrenlet);
};
