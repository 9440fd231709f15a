/*
 * Runs an 8-port switch: its port, merge and VLAN properties, the exchange of its settings and its
 * drawing. InitSwitch builds the property list, once from this constructor and again from a
 * derived one with its own port kinds. A settings reply goes through TakeSwitchSettings, which
 * either takes the values over or compares them and queues an update when they differ. Link
 * reports are used once the switch is online; before that they start a comparison. The states they
 * leave in m_LinkStates feed GetPortLinkSpeed and the port marks in DrawObjectDetails.
 */
#include "TessraObjects/Switches/tsVEKSwitchV2.h"

#include <algorithm>
#include <string>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/intl.h>

#include "Devices/tsSoftpatchTables.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "Protocol/tsVeknetCodes.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "platform/Cp1252.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchV2, tsVEKNodeV2);

namespace
{
using namespace tsVeknetCodes;
constexpr std::size_t V2GlobalsEnd = tsVeknetSwitchCodec::GlobalsEnd;
constexpr std::size_t V2FillAt = 194;
constexpr std::uint32_t AbsentFlag = kbPROP_HIDDEN;

} // namespace

tsVEKSwitchV2::tsVEKSwitchV2()
{
    // Must be set before InitSwitch, which reads the generation for the merge units.
    m_NodeGeneration.SetValue(3);
    m_WalkShape = {3, true, true};
    m_NodePorts.SetPresetMask(0);
    m_Model.SetFamily(tsVEKNodeFamily::SwitchV2);
    m_Model.Scheme().summary = [this](wxArrayString& lines) { GetSettingsSummary(lines); };
    m_Rdm.SetCapable(false);
    m_Model.SetPortStatusReport(true);
    m_UpdateQueue.AddGlobalPrefix("Merge");
    m_UpdateQueue.AddGlobalPrefix("Port");
    const int kinds[SwitchPorts] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Gives a plain tsVEKSwitchV2 a complete property list; a derived constructor replaces it by
    // calling InitSwitch again.
    InitSwitch(kinds, kbPROP_NO_XML | kbPROP_DISABLED);
}

tsVEKSwitchV2::~tsVEKSwitchV2()
{
    // The VLANs must not keep this switch among their members.
    for (tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
        port.DropVlan(nullptr);
    }
}

// May run more than once on the same object: each property is removed before it is added, so a
// second call changes kinds and flags without listing anything twice. The order of the AddProperty
// calls is the order of the list.
void tsVEKSwitchV2::InitSwitch(const int (&portKinds)[SwitchPorts], std::uint32_t controlVlanFlags)
{
    for (int i = 0; i < SwitchPorts; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        // A link left from an earlier call is dropped before the port is initialised again, so
        // that no VLAN keeps a port under its old setup.
        port.DropVlan(nullptr);
        RemoveProperty(&port);
        // Wide texts without a format: a switch is made for every stranger's report.
        port.Init(this, L"Port " + std::to_wstring(i + 1), portKinds[i], kbPROP_TELL_OWNER,
                  SwitchPorts);
        port.SetDevicePortIndex(i);
    }
    RemoveProperty(&m_MergeCategory);
    RemoveProperty(&m_ControlCategory);
    RemoveProperty(&m_ControlVlan);
    for (auto& merge : m_Merge)
    {
        RemoveProperty(&merge);
    }
    // The ports follow the base's "Port" heading (added again, so the ports take its name
    // whoever initialised them before), then come the merge units and the control VLAN,
    // each under its own heading.
    RemoveProperty(&m_PortCategory);
    AddProperty(&m_PortCategory);
    for (auto& port : m_SwitchPorts)
    {
        AddProperty(&port);
    }
    m_MergeCategory.Init(this, "Merge");
    AddProperty(&m_MergeCategory);
    const int generation = static_cast<int>(m_NodeGeneration.GetValue());
    for (int i = 0; i < MergeOutputs; ++i)
    {
        auto& merge = m_Merge[static_cast<std::size_t>(i)];
        merge.Init(this, L"Merge " + std::to_wstring(i + 1), wxString(), generation,
                   kbPROP_TELL_OWNER, true, 0);
        merge.Rdm().SetMode(-1);
        AddProperty(&merge);
    }
    m_ControlCategory.Init(this, "Control");
    AddProperty(&m_ControlCategory);
    m_ControlVlan.Init(this, _("Control VLAN"), wxString(), controlVlanFlags, 1);
    // VLAN ids 0 and 4095 are reserved by the Ethernet VLAN standard, which leaves 1 to 4094.
    m_ControlVlan.SetRange(1, 4094);
    AddProperty(&m_ControlVlan);
}

tsSwitchPimPortProperty* tsVEKSwitchV2::GetSwitchPortProperty(int index) const
{
    if (index < 0 || index >= SwitchPorts)
    {
        return nullptr;
    }
    return const_cast<tsSwitchPimPortProperty*>(&m_SwitchPorts[static_cast<std::size_t>(index)]);
}

int tsVEKSwitchV2::GetPortLinkSpeed(int index) const
{
    // An index outside the ports gives 0, which a caller cannot tell from a stored state of 0.
    return index >= 0 && index < SwitchPorts ? m_LinkStates[static_cast<std::size_t>(index)] : 0;
}

// ---- VLANs ---------------------------------------------------------------------------------

void tsVEKSwitchV2::RemoveVlan(tsVLAN* vlan)
{
    // Only the ports that link this VLAN lose their link.
    for (tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
        // The null test matters: DropVlan(nullptr), as used in the destructor, releases a port
        // from whichever VLAN it has, so a null passed on here would unlink every port with VLANs.
        if (port.HasVlans() && vlan != nullptr)
        {
            port.DropVlan(vlan);
        }
    }
}

void tsVEKSwitchV2::SetVlanList(const kbObjectWithPropertiesPool* vlans)
{
    for (tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
        if (port.HasVlans())
        {
            port.AttachVlan(vlans);
        }
    }
}

void tsVEKSwitchV2::LinkVlanToPorts(tsVLAN* vlan)
{
    for (tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
        // Matches by VLAN id, so several ports can link the same VLAN; ports with another id keep
        // the link they have.
        if (port.HasVlans() && vlan != nullptr && port.GetVlanId() == vlan->GetVlanId())
        {
            port.LinkVlan(vlan);
        }
    }
}

// ---- firmware and globals ------------------------------------------------------------------

std::optional<int> tsVEKSwitchV2::FirmwareNumber(const wxString& version)
{
    // Dots go first, then trailing characters up to the last digit: "1.20b" becomes "120b", then
    // "120", and gives 120. A text without a digit ends up empty and gives no number.
    wxString text = version;
    text.Replace(".", "");
    while (!text.empty() && !(text.Last() >= '0' && text.Last() <= '9'))
    {
        text.RemoveLast();
    }
    if (text.empty())
    {
        return std::nullopt;
    }
    // Read as a decimal number: it stops at the first non-digit, and it is capped.
    long number = 0;
    // A non-digit inside the text ends the number: "12b3" gives 12, and a leading letter as in
    // "v12" gives 0 rather than no value.
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
        {
            break;
        }
        // The cap holds the running value at 1000000, so a long row of digits cannot overflow the
        // long or the int returned.
        number = std::min(number * 10 + static_cast<long>(c.GetValue() - '0'), 1000000L);
    }
    return static_cast<int>(number);
}

std::vector<std::uint8_t> tsVEKSwitchV2::BuildSettingsPacket() const
{
    // Starting from zeros makes each byte below V2FillAt that no writer touches go out as 0.
    std::vector<std::uint8_t> packet(SettingsSize, 0);
    tsVeknetCodec::WriteHeader(packet, CodeSwitchSettings);
    tsVeknetSwitchCodec::WriteGlobals(packet, WrittenGlobals(SwitchPorts), false);
    for (int i = 0; i < SwitchPorts; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].WriteConfigEntry(packet, i);
    }
    // Runs after the port entries, so bytes from 194 to the end are 0xFF whatever was written
    // there. SettingsSize must not be less than 194, or the start would lie past the end of the
    // packet.
    std::fill(packet.begin() + static_cast<std::ptrdiff_t>(V2FillAt), packet.end(),
              std::uint8_t{0xFF});
    return packet;
}

void tsVEKSwitchV2::ParseGlobalSettings(std::span<const std::uint8_t> reply)
{
    // When the globals cannot be taken, the ports are left as they were too.
    if (!TakeGlobals(reply, &tsVeknetSwitchCodec::ParseGlobals, m_ControlVlan, true))
    {
        return;
    }
    for (int i = 0; i < SwitchPorts; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].ReadConfigEntry(reply, i);
    }
}

bool tsVEKSwitchV2::VerifyGlobalSettings(std::span<const std::uint8_t> reply)
{
    tsSwitchGlobals globals;
    if (tsVeknetSwitchCodec::ParseGlobals(reply, globals) != tsVeknetSwitchError::None)
    {
        // An unreadable reply counts as a difference but queues nothing, unlike a readable one
        // that differs.
        return false;
    }
    bool equal = CompareGlobals(globals, m_ControlVlan, globals.lock == 2, false);
    for (int i = 0; i < SwitchPorts; ++i)
    {
        // The loop goes on after a mismatch, so each port gets to check its own entry.
        if (!m_SwitchPorts[static_cast<std::size_t>(i)].VerifyConfigEntry(reply, i))
        {
            equal = false;
        }
    }
    if (!equal)
    {
        // One entry stands for the whole set: a difference in a single port queues the same update
        // as one in the globals.
        AddPropertyToUpdateList("Global properties", m_Backlight.GetName());
    }
    return equal;
}

// ---- exchange ------------------------------------------------------------------------------

void tsVEKSwitchV2::StartReadConfig()
{
    RequestSwitchConfig(Read);
}

void tsVEKSwitchV2::StartVerifyConfig()
{
    RequestSwitchConfig(Verify);
}

void tsVEKSwitchV2::SendPortSelect(int portIndex)
{
    tsVEKNodeV2::SendPortSelect(portIndex);
}

void tsVEKSwitchV2::RequestSoftpatchBlock(int portIndex, int block)
{
    tsVEKNodeV2::RequestSoftpatchBlock(portIndex, block);
}

bool tsVEKSwitchV2::ShouldResend() const
{
    // Nothing is sent again while the session still waits for the first port.
    return !m_Session.AwaitsFirstPort();
}

bool tsVEKSwitchV2::IsSwitchSettingsReply(const tsVeknetReply& reply) const
{
    return reply.code == CodeSwitchConfig && reply.bytes.size() >= V2GlobalsEnd;
}

void tsVEKSwitchV2::TakeSwitchSettings(std::span<const std::uint8_t> reply, bool verify)
{
    // A read overwrites the properties with the switch's values. A verify keeps them and records
    // in m_Modified whether the switch differs.
    if (!verify)
    {
        ParseGlobalSettings(reply);
    }
    else
    {
        m_Modified = 0;
        if (!VerifyGlobalSettings(reply))
        {
            m_Modified = 1;
        }
    }
    const auto firmware = FirmwareNumber(m_SoftwareVersion.GetValue());
    // A version without a readable number counts as having no merge units.
    m_MergesPresent = firmware && *firmware >= FirstMergeFirmware;
    if (!m_MergesPresent)
    {
        // No merge units: nothing more is asked.
        for (auto& merge : m_Merge)
        {
            merge.m_Flags = AbsentFlag;
        }
    }
}

// ---- link report ---------------------------------------------------------------------------

void tsVEKSwitchV2::HandleSwitchPortStatus(std::span<const std::uint8_t> report)
{
    if (m_Status != tsNetworkItemStatus::Online)
    {
        // A switch not yet online is compared instead; an exchange under way goes on.
        if (m_Session.GetOperation() == Idle)
        {
            StartVerifyConfig();
        }
        return;
    }
    tsSwitchLinkReport link;
    if (tsVeknetSwitchCodec::ParseLinkReport(report, link) != tsVeknetSwitchError::None ||
        link.states.size() < SwitchPorts)
    {
        return; // too short for the states it must carry
    }
    const auto states = std::span<const std::uint8_t>(link.states).first(SwitchPorts);
    // Unchanged states end here, so repeated reports add no lines to the log.
    if (std::equal(states.begin(), states.end(), m_LinkStates.begin()))
    {
        return;
    }
    // The log is limited to the ports the switch says it has, while all eight states are stored
    // below.
    const int n = std::min<int>(link.count, SwitchPorts);
    LogSwitchLinkChanges([this](const wxString& text) { Log(text, false); }, *this, states,
                         m_LinkStates, n, SwitchPorts);
    // Stored after logging, because the log compares the new states with the previous ones.
    std::copy(states.begin(), states.end(), m_LinkStates.begin());
}

// ---- summary, roles, drawing ---------------------------------------------------------------

void tsVEKSwitchV2::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool detail)
{
    if (gc == nullptr)
    {
        return;
    }
    wxColour status = m_ColourProperty.GetValue();
    switch (m_Status)
    {
    case 2:
        status = wxColour(177, 0, 0);
        break;
    case 3:
        status = wxColour(55, 177, 0);
        break;
    case 4:
        status = wxColour(207, 200, 0);
        break;
    // Other statuses keep the object's own colour in the circle.
    default:
        break;
    }
    gc->SetPen(wxPen(GetTextColour(), 1));
    gc->SetBrush(wxBrush(status));
    gc->DrawEllipse(12.0, 7.0, 20.0, 20.0);
    double x = 14.0;
    for (const tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
        if (port.HasVlans())
        {
            gc->SetBrush(wxBrush(port.GetVlanColour(m_ColourProperty.GetValue())));
            // The VLAN square is 18 wide and starts 3 to the left of and 3 above the link mark.
            // The mark is 12 wide and drawn over it, so a border of 3 in the VLAN's colour stays
            // visible on each side.
            gc->DrawRectangle(x - 3.0, 121.0, 18.0, 18.0);
        }
        static const wxColour Links[] = {wxColour(177, 0, 0), wxColour(250, 250, 50),
                                         wxColour(220, 100, 20), wxColour(55, 177, 0)};
        const int state = m_LinkStates[static_cast<std::size_t>(port.OwnIndex())];
        // The table has four colours, so a state outside 0 to 3 draws no mark instead of reading
        // past it.
        if (state >= 0 && state <= 3)
        {
            gc->SetBrush(wxBrush(Links[state]));
            gc->DrawRoundedRectangle(x, 124.0, 12.0, 12.0, 6.0);
        }
        // Moves on whether or not a mark was drawn, so ports keep their places: x is 14 for the
        // first and 154 for the eighth.
        x += 20.0;
    }
    // A factor of 0 or less is replaced by 1, which keeps the division below valid. The caption
    // appears under a zoom of 0.3 at factor 1 and under 0.2 at factor 1.5.
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    if (zoom < 0.3 / f)
    {
        DrawCaption(gc, GetName());
    }
    (void)detail;
}
