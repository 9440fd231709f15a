/*
 * Adds to second-generation nodes two intensity settings that travel both ways:
 * BuildGlobalSettingsV3 writes them into the longer block, and ParseConfigReply reads them back
 * from the device. The constructor runs after that of the base class and replaces some of its
 * choices. A node held as a slave unit passes its edits to the master first and borrows the
 * master's undo controller if it has none.
 */
#include "TessraObjects/Nodes/tsVEKNodeV3.h"

#include <algorithm>

#include <wx/intl.h>

#include "TessraObjects/Ports/tsBasePortProperty.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNodeV3, tsVEKNodeV2);

namespace
{
wxPGChoices IntensityChoices()
{
    wxPGChoices choices;
    choices.Add(_("Min"), 1);
    choices.Add(_("Normal"), 3);
    choices.Add(_("Full"), 5);
    return choices;
}

// Brings a byte from the device into the range the intensity properties use: 0 becomes 1, 9
// becomes 5, and 2 or 4 pass although IntensityChoices has no label for them.
int Clamp(std::uint8_t value)
{
    return std::clamp<int>(value, 1, 5);
}
} // namespace

tsVEKNodeV3::tsVEKNodeV3()
{
    m_NodeGeneration.m_Flags = 0x12;
    m_NodePorts.SetPresetMask(0x3F);
    // Replaces the version test the base constructor installed, so output views no longer depend
    // on the firmware.
    m_Model.Scheme().viewOutput = [] { return true; };
    m_Model.SetPortStatusReport(true);
    m_Rdm.SetCapable(true);
    m_BacklightIntensity.Init(this, _("Backlight Intensity"), wxString(), 0x200, IntensityChoices(),
                              1);
    m_BacklightIntensity.SetRange(1, 5);
    InsertPropertyInCategory(&m_BacklightIntensity, _("Node Information"));
    m_LedsIntensity.Init(this, _("LEDs Intensity"), wxString(), 0x200, IntensityChoices(), 1);
    m_LedsIntensity.SetRange(1, 5);
    InsertPropertyInCategory(&m_LedsIntensity, _("Node Information"));
}

void tsVEKNodeV3::SetMasterUnit(tsVEKNode* master)
{
    m_MasterUnit = master;
    // An undo controller the unit already has is kept, and passing null clears only the master,
    // not the controller.
    if (master != nullptr && GetUndoController() == nullptr)
    {
        SetUndoController(master->GetUndoController());
    }
}

void tsVEKNodeV3::OnPropertyChanged(const wxString& key)
{
    if (m_MasterUnit != nullptr)
    {
        m_MasterUnit->OnPropertyChanged(key);
    }
    tsVEKNode::OnPropertyChanged(key);
}

std::vector<std::uint8_t> tsVEKNodeV3::BuildGlobalSettingsV3() const
{
    tsVeknetNodeGlobals globals = GetGlobalSettings();
    globals.backlightIntensity = static_cast<std::uint8_t>(m_BacklightIntensity.GetValue());
    globals.ledsIntensity = static_cast<std::uint8_t>(m_LedsIntensity.GetValue());
    return tsVeknetCodec::BuildNodeGlobals(globals, GlobalSettingsV3Size);
}

void tsVEKNodeV3::ProgramGlobalSettings()
{
    m_Comparison.ClearDismissed();
    DebugPrint("Send VEK Global\n");
    auto block = BuildGlobalSettingsV3();
    m_Session.SendFirstStep(block);
}

void tsVEKNodeV3::ParseConfigReply(std::span<const std::uint8_t> reply)
{
    // A reply too short for the intensities leaves them as they are.
    tsVeknetNodeConfig config;
    // Both intensities must be present, or neither property is touched.
    if (tsVeknetCodec::ParseNodeConfig(reply, config) == tsVeknetError::None &&
        config.backlightIntensity && config.ledsIntensity)
    {
        m_BacklightIntensity.SetValue(Clamp(*config.backlightIntensity));
        m_LedsIntensity.SetValue(Clamp(*config.ledsIntensity));
    }
    // Runs whatever the test above found, so a reply without intensities still reaches the base
    // class for the other settings.
    tsVEKNodeV2::ParseConfigReply(reply);
}

void tsVEKNodeV3::EnableStatusLed(bool enable)
{
    m_StatusLed = enable;
    for (tsBasePortProperty* port : m_NodePorts.List())
    {
        port->m_OfferStatusLed = enable;
    }
}

void tsVEKNodeV3::EnableSerialLedType(bool enable)
{
    m_SerialLedType = enable;
    for (tsBasePortProperty* port : m_NodePorts.List())
    {
        port->m_OfferSerialLed = enable;
    }
}

void tsVEKNodeV3::EnableRedundantBackup(bool enable)
{
    m_RedundantBackup = enable;
    for (tsBasePortProperty* port : m_NodePorts.List())
    {
        port->m_OfferRedundantBackup = enable;
    }
}
