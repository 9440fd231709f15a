/*
 * Runs a two-port node whose LED address travels with the global settings. Programming builds a
 * block from the base settings plus the LED address and hands it to the session. Replies go
 * through one shared parse check, after which they are either taken into the properties or
 * compared with them. Both reply paths refresh the software version and the RDM state. The front
 * drawing derives a single colour from the device status and the two ports' universes.
 */
#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"

#include <algorithm>
#include <string>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/pen.h>

#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsDrawingResources.h"
#include "platform/Cp1252.h"
#include "Object/kbPeerText.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeAmselWrenlet, tsVEKNodeV2);

namespace
{
/// The reply as far as this model reads it: it must reach the LED Address's last byte.
bool ParseWrenletConfig(std::span<const std::uint8_t> reply, tsVeknetNodeConfig& config)
{
    // Both callers dereference ledAddress without a test of their own, so a reply that parses but
    // lacks it has to fail here.
    return tsVeknetCodec::ParseNodeConfig(reply, config) == tsVeknetError::None &&
           config.ledAddress.has_value();
}
} // namespace

tsVEKNodeAmselWrenlet::tsVEKNodeAmselWrenlet()
{
    m_IdProperty.m_Flags = tsNodeModelKit::IdHiddenFlags;
    tsNodeModelKit::Hide(m_Lock);
    tsNodeModelKit::Hide(m_Backlight);
    m_Backlight.SetValue(0);
    // Must come before the generation is read below, since the ports are built for the value found
    // there.
    m_NodeGeneration.SetValue(3);
    SetItemType("VEK Tessra Wrenlet");
    SetOemCode(157);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    tsNodeModelKit::AddPorts(*this, m_PortProperties, "Port", 1, generation, 0);
    m_LedCategory.Init(this, _("LED Options"));
    AddProperty(&m_LedCategory);
    wxPGChoices choices;
    choices.Add(_("Status LED"), 0);
    m_LedAddress.Init(this, _("LED Address"), wxString(), tsNodeModelKit::DeviceSettingFlags,
                      choices, 0);
    // Zero is the Status LED choice above; 1 to 510 are addresses.
    m_LedAddress.SetRange(0, MaxLedAddress);
    AddProperty(&m_LedAddress);
    m_NodePorts.SetPresetRule(tsNodeModelKit::TwoPortPreset);
    // The LED address goes out in the global block.
    m_UpdateQueue.AddGlobalPrefix("LED_Options");
}

std::vector<std::uint8_t> tsVEKNodeAmselWrenlet::BuildLedGlobalSettings() const
{
    // Starts from the base settings so that only the lock and the LED address differ from what the
    // other properties supply.
    tsVeknetNodeGlobals globals = GetGlobalSettings();
    globals.lock = 0; // the lock is no setting of this model
    globals.ledAddress = static_cast<std::uint32_t>(m_LedAddress.GetValue());
    return tsVeknetCodec::BuildNodeGlobals(globals, GlobalBlockSize);
}

void tsVEKNodeAmselWrenlet::ProgramGlobalSettings()
{
    m_Comparison.ClearDismissed();
    std::vector<std::uint8_t> block = BuildLedGlobalSettings();
    m_Session.SendFirstStep(block);
}

namespace
{
/// Bit 1 of the flags: RDM on the device; without it no port offers RDM.
void TakeRdmFlag(const std::vector<tsBasePortProperty*>& ports, bool capable)
{
    // Mode -1 marks a port without RDM. Gaining the capability lifts only -1 to 0, so a port
    // already at 1 stays at 1. Losing it overwrites whatever mode was set, and that mode does not
    // come back when the capability returns.
    for (tsBasePortProperty* port : ports)
    {
        if (!capable)
        {
            port->Rdm().SetMode(-1);
        }
        else if (port->Rdm().GetMode() == -1)
        {
            port->Rdm().SetMode(0);
        }
    }
}
} // namespace

void tsVEKNodeAmselWrenlet::ParseConfigReply(std::span<const std::uint8_t> reply)
{
    tsVeknetNodeConfig config;
    if (!ParseWrenletConfig(reply, config))
    {
        // Nothing has been stored yet, so a failed parse leaves the name, version, RDM modes and
        // LED address as they were.
        return;
    }
    SetName(kbEscapePeerText(wxString::FromUTF8(config.name)).Trim(true).Trim(false));
    m_SoftwareVersion.SetValue(wxString::FromUTF8(config.versionBeforeLed));
    m_Rdm.SetCapable((config.flags & 0x02) != 0);
    TakeRdmFlag(GetConfigPorts(), m_Rdm.IsCapable());
    // A device's value out of range raises no box: the old value stays, and a verify reports
    // the difference.
    const std::uint32_t led = *config.ledAddress;
    // Compared as unsigned before the cast: 510 is taken and 511 is not, and a very large value
    // cannot turn negative and pass under the limit.
    if (led <= static_cast<std::uint32_t>(MaxLedAddress))
    {
        m_LedAddress.SetValue(static_cast<int>(led));
    }
}

bool tsVEKNodeAmselWrenlet::VerifyConfigReply(std::span<const std::uint8_t> reply)
{
    tsVeknetNodeConfig config;
    if (!ParseWrenletConfig(reply, config))
    {
        return false;
    }
    // The name gets the same escaping and trimming as in ParseConfigReply; otherwise a name read
    // from the device could differ from its own stored copy.
    const bool nameMatches = kbEscapePeerText(wxString::FromUTF8(config.name)).Trim(true).Trim(false) == GetName();
    // From here on the verify also writes: version and RDM state are updated even when the name or
    // LED address turns out to differ.
    m_SoftwareVersion.SetValue(wxString::FromUTF8(config.versionBeforeLed));
    m_Rdm.SetCapable((config.flags & 0x02) != 0);
    TakeRdmFlag(GetConfigPorts(), m_Rdm.IsCapable());
    return nameMatches && *config.ledAddress == static_cast<std::uint32_t>(m_LedAddress.GetValue());
}

wxString tsVEKNodeAmselWrenlet::GetFrontSvg()
{
    return tsNodeModelKit::LoadPicture("wrenlet-front.svg");
}

void tsVEKNodeAmselWrenlet::FillClickRegions(tsClickRegionList& regions)
{
    tsNodeModelKit::AddPortRegions(*this, regions, tsClickRegion::Front, 367, 45, 45, 1000);
    tsNodeModelKit::AddDeviceRegion(*this, regions, 350, 0, 126, 1000);
}

wxColour tsVEKNodeAmselWrenlet::GetStatusPatchColour() const
{
    switch (GetStatus())
    {
    case tsNetworkItemStatus::Lost:
        return GetStatusColour(0);
    case tsNetworkItemStatus::Online:
    {
        auto fed = [](const tsBidirectionalPortProperty& port)
        {
            // Only the port's first universe counts; a port without one is not fed, nor is one
            // whose universe state is below 2.
            const tsUniverse* universe = port.GetUniverse(0);
            return universe != nullptr && universe->GetUniverseState() >= 2;
        };
        const bool first = fed(m_PortProperties[0]);
        const bool second = fed(m_PortProperties[1]);
        // With port 1 fed, port 2 picks index 4 or 5; without it, port 2 alone gives magenta and
        // neither gives index 2.
        if (first)
        {
            return GetStatusColour(second ? 4 : 5);
        }
        return second ? wxColour(255, 0, 255) : GetStatusColour(2);
    }
    default:
        return *wxBLACK;
    }
}

void tsVEKNodeAmselWrenlet::DrawPorts(wxGraphicsContext* gc, const wxFont&,
                                      const tsClickRegion& region, double scale, bool after)
{
    // Both patches hang off port 1's region, so every other call must stay silent.
    if (gc == nullptr || after || region.m_Kind != tsClickRegion::NodePort || region.m_Number != 1)
    {
        return;
    }
    const wxColour colour = GetStatusPatchColour();
    gc->SetBrush(wxBrush(colour));
    gc->SetPen(wxPen(colour, 1));
    const double x = region.m_Rect.x;
    const double y = region.m_Rect.y;
    // The region's rectangle is unscaled, so offsets and sizes are multiplied here: at scale 0.5
    // each patch is 55 by 30. The patches span x - 10 to x + 100 and x + 178 to x + 288.
    gc->DrawRectangle((x - 10) * scale, (y + 20) * scale, 110 * scale, 60 * scale);
    gc->DrawRectangle((x + 178) * scale, (y + 20) * scale, 110 * scale, 60 * scale);
}
