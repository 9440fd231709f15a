#include "TessraObjects/Switches/tsVEKSwitchV2.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/intl.h>

#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "platform/Cp1252.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKSwitchV2, tsVEKNodeV2);

namespace
{
using namespace tsVEKNodeCodes;
constexpr std::size_t V2NameAt = 8;
constexpr std::size_t V2NameBytes = 16;
constexpr std::size_t V2LockAt = 26;
constexpr std::size_t V2PortCountAt = 27;
constexpr std::size_t V2BacklightAt = 28;
constexpr std::size_t V2ControlVlanAt = 30;
constexpr std::size_t V2VersionAt = 32;
constexpr std::size_t V2VersionBytes = 32;
constexpr std::size_t V2GlobalsEnd = 64;
constexpr std::size_t V2FillAt = 194;
constexpr std::size_t V2ReportCountAt = 43;
constexpr std::size_t V2ReportStatesAt = 44;
constexpr int V2FirstBlock = 11;
constexpr int V2LastBlock = 14;
constexpr std::uint32_t AbsentFlag = kbPROP_HIDDEN;

/// A text of the device's code page within its field and the datagram.
wxString SwitchTextAt(std::span<const std::uint8_t> p, std::size_t offset, std::size_t width)
{
    if (p.size() <= offset)
    {
        return wxString();
    }
    const auto field = p.subspan(offset, std::min(width, p.size() - offset));
    return wxString::FromUTF8(platform::FixedFieldToUtf8(std::string(field.begin(), field.end())));
}

int U16LE(std::span<const std::uint8_t> p, std::size_t at)
{
    return p[at] | (p[at + 1] << 8);
}

bool Accepted(std::span<const std::uint8_t> p)
{
    return (((p[6] << 8) | p[7]) & 0xF000) == 0x4000;
}
} // namespace

tsVEKSwitchV2::tsVEKSwitchV2()
{
    m_NodeGeneration.SetValue(3);
    m_PortPresetMask = 0;
    m_RdmCapable = false;
    m_HasPortStatusReport = true;
    m_GlobalPrefixes.push_back("Merge");
    m_GlobalPrefixes.push_back("Port");
    const int kinds[SwitchPorts] = {0, 0, 0, 0, 0, 0, 0, 0};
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

void tsVEKSwitchV2::InitSwitch(const int (&portKinds)[SwitchPorts], std::uint32_t controlVlanFlags)
{
    for (int i = 0; i < SwitchPorts; ++i)
    {
        auto& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        port.DropVlan(nullptr);
        RemoveProperty(&port);
        port.Init(this, wxString::Format("Port %d", i + 1), portKinds[i], kbPROP_TELL_OWNER,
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
        merge.Init(this, wxString::Format("Merge %d", i + 1), wxString(), generation,
                   kbPROP_TELL_OWNER, true, 0);
        merge.SetRdmMode(-1);
        AddProperty(&merge);
    }
    m_ControlCategory.Init(this, "Control");
    AddProperty(&m_ControlCategory);
    m_ControlVlan.Init(this, _("Control VLAN"), wxString(), controlVlanFlags, 1);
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
    return index >= 0 && index < SwitchPorts ? m_LinkStates[static_cast<std::size_t>(index)] : 0;
}

// ---- VLANs ---------------------------------------------------------------------------------

void tsVEKSwitchV2::RemoveVlan(tsVLAN* vlan)
{
    // Only the ports that link this VLAN lose their link.
    for (tsSwitchPimPortProperty& port : m_SwitchPorts)
    {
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
        if (port.HasVlans() && vlan != nullptr && port.GetVlanId() == vlan->GetVlanId())
        {
            port.LinkVlan(vlan);
        }
    }
}

// ---- firmware and globals ------------------------------------------------------------------

std::optional<int> tsVEKSwitchV2::FirmwareNumber(const wxString& version)
{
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
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
        {
            break;
        }
        number = std::min(number * 10 + static_cast<long>(c.GetValue() - '0'), 1000000L);
    }
    return static_cast<int>(number);
}

std::vector<std::uint8_t> tsVEKSwitchV2::BuildSettingsPacket() const
{
    std::vector<std::uint8_t> packet(SettingsSize, 0);
    tsVeknetCodec::WriteHeader(packet, CodeSwitchSettings);
    const std::string name = platform::Utf8ToCp1252(GetName().ToStdString(wxConvUTF8));
    std::copy_n(name.begin(), std::min(name.size(), V2NameBytes),
                packet.begin() + static_cast<std::ptrdiff_t>(V2NameAt));
    packet[V2LockAt] = m_Lock.GetValue() ? 2 : 1;
    packet[V2PortCountAt] = SwitchPorts;
    const int backlight = m_Backlight.GetValue();
    packet[V2BacklightAt] = static_cast<std::uint8_t>(backlight & 0xFF);
    packet[V2BacklightAt + 1] = static_cast<std::uint8_t>((backlight >> 8) & 0xFF);
    for (int i = 0; i < SwitchPorts; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].WriteConfigEntry(packet, i);
    }
    std::fill(packet.begin() + static_cast<std::ptrdiff_t>(V2FillAt), packet.end(),
              std::uint8_t{0xFF});
    return packet;
}

void tsVEKSwitchV2::ParseGlobalSettings(std::span<const std::uint8_t> reply)
{
    if (reply.size() < V2GlobalsEnd)
    {
        return;
    }
    SetName(SwitchTextAt(reply, V2NameAt, V2NameBytes).Left(MaxNameLength));
    if (!m_ControlVlan.HasFlag(AbsentFlag))
    {
        m_ControlVlan.SetValue(static_cast<std::uint32_t>(U16LE(reply, V2ControlVlanAt)));
    }
    m_SoftwareVersion.SetValue(SwitchTextAt(reply, V2VersionAt, V2VersionBytes));
    m_Lock.SetValue(!m_Lock.HasFlag(AbsentFlag) && reply[V2LockAt] == 2);
    if (!m_Backlight.HasFlag(AbsentFlag))
    {
        m_Backlight.SetValue(U16LE(reply, V2BacklightAt));
    }
    for (int i = 0; i < SwitchPorts; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].ReadConfigEntry(reply, i);
    }
}

bool tsVEKSwitchV2::VerifyGlobalSettings(std::span<const std::uint8_t> reply)
{
    if (reply.size() < V2GlobalsEnd)
    {
        return false;
    }
    bool equal = true;
    if (SwitchTextAt(reply, V2NameAt, V2NameBytes) != GetName().Left(MaxNameLength))
    {
        AddPropertyToUpdateList(m_NameProperty.GetName(), wxString());
        equal = false;
    }
    if (!m_ControlVlan.HasFlag(AbsentFlag) &&
        static_cast<int>(m_ControlVlan.GetValue()) != U16LE(reply, V2ControlVlanAt))
    {
        m_ControlVlan.SetValue(static_cast<std::uint32_t>(U16LE(reply, V2ControlVlanAt)));
    }
    m_SoftwareVersion.SetValue(SwitchTextAt(reply, V2VersionAt, V2VersionBytes));
    if (reply[V2LockAt] == 0)
    {
        m_Lock.m_Flags |= AbsentFlag;
    }
    else if ((reply[V2LockAt] == 2) != m_Lock.GetValue())
    {
        AddPropertyToUpdateList(m_Lock.GetName(), wxString());
        equal = false;
    }
    if (U16LE(reply, V2BacklightAt) != m_Backlight.GetValue())
    {
        AddPropertyToUpdateList(m_Backlight.GetName(), wxString());
        equal = false;
    }
    for (int i = 0; i < SwitchPorts; ++i)
    {
        if (!m_SwitchPorts[static_cast<std::size_t>(i)].VerifyConfigEntry(reply, i))
        {
            equal = false;
        }
    }
    if (!equal)
    {
        AddPropertyToUpdateList("Global properties", m_Backlight.GetName());
    }
    return equal;
}

// ---- exchange ------------------------------------------------------------------------------

void tsVEKSwitchV2::RequestSwitchConfig(Operation operation, bool& deferred)
{
    // An unreachable switch is asked once its status changes again.
    if (!IsReachable(GetIpAddress()))
    {
        deferred = true;
        return;
    }
    m_PendingOperation = operation;
    m_Step = 0;
    m_PortCursor = 0;
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeSwitchConfig);
    SendRequest(request, RequestWaitMs);
}

void tsVEKSwitchV2::StartReadConfig()
{
    RequestSwitchConfig(Read, m_ReadDeferred);
}

void tsVEKSwitchV2::StartVerifyConfig()
{
    RequestSwitchConfig(Verify, m_VerifyDeferred);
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
    const int op = GetPendingOperation();
    return !((op == Read || op == Verify) && m_Step == 1 && m_PortCursor == 0);
}

void tsVEKSwitchV2::HandleReadReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 0)
    {
        if (code != CodeSwitchConfig || packet.size() < V2GlobalsEnd)
        {
            return;
        }
        ParseGlobalSettings(packet);
        m_Step = 1;
        m_PortCursor = 0;
        const auto firmware = FirmwareNumber(m_SoftwareVersion.GetValue());
        m_MergesPresent = firmware && *firmware >= FirstMergeFirmware;
        if (!m_MergesPresent)
        {
            // No merge units: nothing more is asked, the read ends at the time-out.
            for (auto& merge : m_Merge)
            {
                merge.m_Flags = AbsentFlag;
            }
            return;
        }
        SendPortSelect(0);
        return;
    }
    if (m_Step != 1 || m_PortCursor < 0 || m_PortCursor >= MergeOutputs)
    {
        return;
    }
    tsOutputPortProperty& merge = m_Merge[static_cast<std::size_t>(m_PortCursor)];
    if (code == CodeSoftpatchBlock)
    {
        if (packet.size() < SoftpatchPacketSize)
        {
            return;
        }
        const int block = packet[9];
        if (block < V2FirstBlock || block > V2LastBlock)
        {
            return; // not a block of this generation
        }
        merge.ApplySoftpatchBlock(packet, 3);
        if (block != V2LastBlock)
        {
            RequestSoftpatchBlock(m_PortCursor, block + 1);
            return;
        }
    }
    else if (code == CodePortSelect)
    {
        merge.ParseConfigReply(packet);
        if (merge.UsesSoftpatch())
        {
            RequestSoftpatchBlock(m_PortCursor, V2FirstBlock);
            return;
        }
    }
    else
    {
        return;
    }
    NextMergeOutput(false);
}

void tsVEKSwitchV2::NextMergeOutput(bool verify)
{
    ++m_PortCursor;
    if (m_PortCursor < MergeOutputs)
    {
        SendPortSelect(m_PortCursor);
    }
    else if (verify)
    {
        EndOperation(m_Modified == 0, 0);
    }
    else
    {
        OnReadComplete();
    }
}

void tsVEKSwitchV2::HandleVerifyReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 0)
    {
        if (code != CodeSwitchConfig || packet.size() < V2GlobalsEnd)
        {
            return;
        }
        m_Modified = 0;
        if (!VerifyGlobalSettings(packet))
        {
            m_Modified = 1;
        }
        m_Step = 1;
        m_PortCursor = 0;
        const auto firmware = FirmwareNumber(m_SoftwareVersion.GetValue());
        m_MergesPresent = firmware && *firmware > 210;
        if (m_MergesPresent)
        {
            SendPortSelect(0);
            return;
        }
        for (auto& merge : m_Merge)
        {
            merge.m_Flags = AbsentFlag;
        }
        EndOperation(m_Modified == 0, 0);
        return;
    }
    if (m_Step != 1 || m_PortCursor < 0 || m_PortCursor >= MergeOutputs)
    {
        return;
    }
    tsOutputPortProperty& merge = m_Merge[static_cast<std::size_t>(m_PortCursor)];
    if (code == CodeSoftpatchBlock)
    {
        if (packet.size() < SoftpatchPacketSize)
        {
            return;
        }
        const int block = packet[9];
        if (block < V2FirstBlock || block > V2LastBlock)
        {
            return;
        }
        if (!merge.VerifySoftpatchBlock(packet, 3))
        {
            AddPropertyToUpdateList(merge.GetName(), merge.GetLookupName());
            m_Modified = 1;
        }
        if (block != V2LastBlock)
        {
            RequestSoftpatchBlock(m_PortCursor, block + 1);
            return;
        }
    }
    else
    {
        if (!merge.GetConfigDifferences(packet, true))
        {
            AddPropertyToUpdateList(merge.GetName(), merge.GetLookupName());
            m_Modified = 1;
        }
        if (merge.UsesSoftpatch())
        {
            RequestSoftpatchBlock(m_PortCursor, V2FirstBlock);
            return;
        }
    }
    NextMergeOutput(true);
}

void tsVEKSwitchV2::StartWriteConfig(bool queueAll)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    if (queueAll)
    {
        AddAllPropertiesToUpdateList();
    }
    m_PendingOperation = Write;
    SendPassword(wxString());
}

void tsVEKSwitchV2::SendMergeProgram()
{
    std::array<std::uint8_t, 164> block{};
    const int length =
        BuildPortProgramPacket(&m_Merge[static_cast<std::size_t>(m_PortCursor)], m_PortCursor, block);
    if (length > 0)
    {
        SendRequest(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                    RequestWaitMs);
    }
}

void tsVEKSwitchV2::SendMergeSoftpatch()
{
    std::vector<std::uint8_t> block(SoftpatchPacketSize, 0);
    const int length = BuildSoftpatchPacket(&m_Merge[static_cast<std::size_t>(m_PortCursor)],
                                            m_PortCursor, m_SoftpatchBlock, block);
    if (length > 0)
    {
        SendRequest(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                    RequestWaitMs);
    }
}

void tsVEKSwitchV2::HandleWriteReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 11)
    {
        if (code != CodePasswordCheck)
        {
            return;
        }
        if (!Accepted(packet))
        {
            AskPassword();
            return;
        }
        m_ComparisonDismissed = false;
        m_Session.RestartWait(RequestWaitMs);
        m_Step = 0;
        m_PortCursor = 0;
        auto settings = BuildSettingsPacket();
        SendRequest(settings, RequestWaitMs);
        return;
    }
    const auto nextOutput = [this]
    {
        ++m_PortCursor;
        if (m_PortCursor < MergeOutputs)
        {
            SendMergeProgram();
        }
        else
        {
            OnWriteComplete();
        }
    };
    if (m_PortCursor < 0 || m_PortCursor >= MergeOutputs)
    {
        return;
    }
    tsOutputPortProperty& merge = m_Merge[static_cast<std::size_t>(m_PortCursor)];
    switch (code)
    {
    case CodeSwitchSettings:
        ++m_Step;
        // A switch without merge units has nothing more to be sent; it would never answer.
        if (!m_MergesPresent)
        {
            OnWriteComplete();
            return;
        }
        SendMergeProgram();
        break;
    case CodePortProgrammed:
        if (merge.UsesSoftpatch())
        {
            m_SoftpatchBlock = V2FirstBlock;
            SendMergeSoftpatch();
        }
        else
        {
            nextOutput();
        }
        break;
    case CodeSoftpatchProgrammed:
        if (m_SoftpatchBlock > V2LastBlock - 1)
        {
            nextOutput();
        }
        else
        {
            ++m_SoftpatchBlock;
            SendMergeSoftpatch();
        }
        break;
    default:
        break;
    }
}

// ---- link report ---------------------------------------------------------------------------

void tsVEKSwitchV2::HandleSwitchPortStatus(std::span<const std::uint8_t> report)
{
    if (m_Status != tsNetworkItemStatus::Online)
    {
        // A switch not yet online is compared instead; an exchange under way goes on.
        if (GetPendingOperation() == Idle)
        {
            StartVerifyConfig();
        }
        return;
    }
    if (report.size() < V2ReportStatesAt + SwitchPorts)
    {
        return; // too short for the states it must carry
    }
    const auto states = report.subspan(V2ReportStatesAt, SwitchPorts);
    if (std::equal(states.begin(), states.end(), m_LinkStates.begin()))
    {
        return;
    }
    const int n = std::min<int>(report[V2ReportCountAt], SwitchPorts);
    const auto portText = [this](int i)
    {
        const wxString alias = m_SwitchPorts[static_cast<std::size_t>(i)].GetAlias();
        return alias.empty() ? wxString::Format("Port %d", i + 1) : alias;
    };
    for (int i = 0; i < n; ++i)
    {
        const int state = states[static_cast<std::size_t>(i)];
        if (state == m_LinkStates[static_cast<std::size_t>(i)])
        {
            continue;
        }
        const tsSwitchPimPortProperty& port = m_SwitchPorts[static_cast<std::size_t>(i)];
        const int partner = port.GetLoopPartner();
        if (port.GetMode() != tsSwitchPimPortProperty::TrunkLoop || partner < 0 ||
            partner >= SwitchPorts)
        {
            static const char* const Texts[] = {" Disconnected", " Connected (10MBit)",
                                                " Connected (100MBit)", " Connected (1GB)"};
            if (state >= 0 && state <= 3)
            {
                Log(portText(i) + Texts[state], false);
            }
            continue;
        }
        const wxString pair = portText(i) + " & " + portText(partner);
        if (state == 0)
        {
            Log("Loop Failed (" + pair + ")", false);
        }
        else if (partner < n && states[static_cast<std::size_t>(partner)] != 0)
        {
            Log("Loop is Back (" + pair + ")", false);
        }
    }
    std::copy(states.begin(), states.end(), m_LinkStates.begin());
}

// ---- summary, roles, drawing ---------------------------------------------------------------

void tsVEKSwitchV2::GetSettingsSummary(wxArrayString& lines) const
{
    lines.Clear();
    for (const char* category : {"Port", "Merge"})
    {
        for (const wxString& key : GetPropertyNamesInCategory(category))
        {
            if (const kbProperty* p = FindProperty(key))
            {
                lines.Add(p->GetLabel() + ": " + p->GetValueText());
            }
        }
    }
}

int tsVEKSwitchV2::GetMergeUniverseRole(int number, int type) const
{
    for (const auto& merge : m_Merge)
    {
        if (const int role = merge.GetUniverseRole(number, type); role != 0)
        {
            return role;
        }
    }
    return 0;
}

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
            gc->DrawRectangle(x - 3.0, 121.0, 18.0, 18.0);
        }
        static const wxColour Links[] = {wxColour(177, 0, 0), wxColour(250, 250, 50),
                                         wxColour(220, 100, 20), wxColour(55, 177, 0)};
        const int state = m_LinkStates[static_cast<std::size_t>(port.OwnIndex())];
        if (state >= 0 && state <= 3)
        {
            gc->SetBrush(wxBrush(Links[state]));
            gc->DrawRoundedRectangle(x, 124.0, 12.0, 12.0, 6.0);
        }
        x += 20.0;
    }
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    if (zoom < 0.3 / f)
    {
        DrawCaption(gc, GetName());
    }
    (void)detail;
}
