#include "TessraObjects/Nodes/tsVEKNode.h"

#include <algorithm>
#include <mutex>

#include <wx/intl.h>

#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"
#include "platform/Cp1252.h"
#include "platform/HookSlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNode, tsNetworkItem);

namespace
{
using namespace tsVEKNodeCodes;
constexpr std::uint32_t IdReadOnly = 0x1;

const platform::Clock& SessionClock()
{
    const platform::Clock* clock = tsVEKNode::NodeServices().clock;
    return clock != nullptr ? *clock : platform::SteadyClock::Instance();
}
} // namespace

tsVEKNodeServices& tsVEKNode::NodeServices()
{
    static tsVEKNodeServices services;
    return services;
}

namespace
{
// clock stays null in the program: the system's steady clock.
using platform::HookSlot;
const HookSlot kProgrammingSlot("tsVEKNode::NodeServices.programmingPossible",
                                [] { return bool(tsVEKNode::NodeServices().programmingPossible); });
const HookSlot kDialogsSlot("tsVEKNode::NodeServices.dialogs",
                            [] { return tsVEKNode::NodeServices().dialogs != nullptr; });
const HookSlot kUpdateFirmwareSlot("tsVEKNode::NodeServices.updateFirmware",
                                   [] { return bool(tsVEKNode::NodeServices().updateFirmware); });
const HookSlot kSetIpAddressSlot("tsVEKNode::NodeServices.setIpAddress",
                                 [] { return bool(tsVEKNode::NodeServices().setIpAddress); });
const HookSlot kTakeOverWorkSlot("tsVEKNode::NodeServices.takeOverWork",
                                 [] { return bool(tsVEKNode::NodeServices().takeOverWork); });
} // namespace

tsVEKNode::tsVEKNode()
    : m_NodePorts([this](std::span<const std::uint8_t> packet) { SendRdmPacket(packet); }),
      m_Session(tsVeknetSession::SocketSender(), SessionClock(), *this)
{
    m_IsVEKNode = true;
    SetItemType("VEK Node");
    m_NameProperty.m_Flags = 0x240;
    m_NameProperty.SetMaxLength(MaxNameLength);
    m_IdProperty.m_Flags = 0x240;

    m_NodeInfoCategory.Init(this, _("Node Information"));
    AddProperty(&m_NodeInfoCategory);
    m_SoftwareVersion.Init(this, _("Software Version"), wxString(), 0x11, "-");
    AddProperty(&m_SoftwareVersion);
    m_Lock.Init(this, _("Lock"), wxString(), 0x200, false);
    AddProperty(&m_Lock);
    m_NodeGeneration.Init(this, _("Node Generation"), wxString(), 0x1, 1);
    AddProperty(&m_NodeGeneration);
    m_NameProperty.SetValue(m_NameProperty.GetValue().Left(MaxNameLength));
    wxPGChoices backlight;
    backlight.Add(_("Always On"), 1);
    backlight.Add(_("5 Seconds"), 2);
    backlight.Add(_("10 Seconds"), 3);
    backlight.Add(_("30 Seconds"), 4);
    backlight.Add(_("1 Minute"), 5);
    backlight.Add(_("5 Minute"), 6);
    m_Backlight.Init(this, _("Backlight"), wxString(), 0x200, backlight, 1);
    AddProperty(&m_Backlight);
    m_PortCategory.Init(this, "Port");
    AddProperty(&m_PortCategory);
    m_ColourProperty.SetValue(wxColour(34, 34, 150, 255));
    m_GlobalPrefixes = {"Node_Information", "Generic", "Plan_view"};
    // Nothing goes out before the device answers and is known to be RDM capable; the QR
    // addressing's discovery repeats every 30 s from then on (TickRdm).
    if (gSettings.UseQRRDMAddress.Get())
    {
        StartRdmDiscovery(false, false);
    }
}

tsVEKNode::~tsVEKNode()
{
    // No entry, open window or universe may point at a device that is gone.
    gUpdatePropList.RemoveDevice(this);
    tsUniverse::RemoveMemberFromAll(this);
    if (NodeServices().dialogs != nullptr)
    {
        NodeServices().dialogs->Forget(*this);
    }
}

void tsVEKNode::OnPropertyChanged(const wxString& key)
{
    m_Modified = 1;
    AddPropertyToUpdateList(key, wxString());
    PostEvent(kbEVT_OBJECT_REFRESH, nullptr, -1, wxString());
    if (key == "GenericName")
    {
        // The devices behind the node name it in their lists and in the printed table.
        for (kbObjectWithProperties* object : GetRdmDevices())
        {
            auto* device = dynamic_cast<tsRdmDevice*>(object);
            if (device != nullptr && device->GetValueString("GenericDescription") == "RDM Device")
            {
                device->SetNodeName(GetName());
                device->PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
            }
        }
    }
    if (key == "GenericIP Address" && IsIpAddressTextValid())
    {
        SetIpAddress(ParseIpAddress(GetIpAddressText()));
    }
}

void tsVEKNode::OnTick(long elapsedMs)
{
    tsNetworkItem::OnTick(elapsedMs);
    if (m_Modified != 0 && m_Status == tsNetworkItemStatus::Online &&
        NodeServices().programmingPossible)
    {
        NodeServices().programmingPossible();
    }
    if (m_PendingOperation == ConnectionTest)
    {
        m_Session.TickConnectionTest(elapsedMs);
    }
    m_Comparison.Tick();
    if (m_Session.TickWait(elapsedMs) && m_PendingOperation != Idle)
    {
        DebugPrint("Timed Out\n");
        if (ShouldResend())
        {
            m_Session.Resend();
        }
        else if (m_PendingOperation == Verify)
        {
            EndOperation(false, 1);
        }
        else if (m_PendingOperation == Read)
        {
            OnReadComplete();
        }
        else if (m_PendingOperation == ConnectionTest)
        {
            m_Session.FinishConnectionTest();
        }
    }
    if (m_Status == tsNetworkItemStatus::Online)
    {
        for (tsBasePortProperty* port : m_NodePorts.List())
        {
            port->Tick(elapsedMs);
        }
    }
    TickRdm(elapsedMs);
    SyncTakeOverState();
}

void tsVEKNode::SyncTakeOverState()
{
    const bool online = m_Status == tsNetworkItemStatus::Online;
    // The take-over worker sleeps while no device is online: a device coming online wakes it.
    if (!m_TakeOverOnline.exchange(online) && online && NodeServices().takeOverWork)
    {
        NodeServices().takeOverWork();
    }
    // Runs after every tick and reply: the text is made again only for a new address.
    const std::uint32_t address = GetIpAddress();
    if (m_TakeOverAddressOf == address)
    {
        return;
    }
    m_TakeOverAddressOf = address;
    std::lock_guard lock(m_TakeOverMutex);
    m_TakeOverAddress = FormatIpAddress(address).ToStdString();
}

void tsVEKNode::UpdateStatus()
{
    const int before = m_Status;
    tsNetworkItem::UpdateStatus();
    if (m_Status == before)
    {
        return;
    }
    m_IpAddressProperty.m_Flags = m_Status == tsNetworkItemStatus::Online ? 0x41 : 0x240;
    if (m_ReadDeferred)
    {
        m_ReadDeferred = false;
        StartReadConfig();
    }
    else if (m_VerifyDeferred)
    {
        m_VerifyDeferred = false;
        StartVerifyConfig();
    }
}

void tsVEKNode::OnDetected()
{
    tsNetworkItem::OnDetected();
    m_IdProperty.m_Flags |= IdReadOnly;
    StartReadConfig();
}

void tsVEKNode::OnDetectedFromFile()
{
    tsNetworkItem::OnDetectedFromFile();
    m_IdProperty.m_Flags |= IdReadOnly;
    StartVerifyConfig();
}

void tsVEKNode::OnBack()
{
    tsNetworkItem::OnBack();
    m_IdProperty.m_Flags |= IdReadOnly;
    StartVerifyConfig();
}

void tsVEKNode::OnLost()
{
    m_IdProperty.m_Flags &= ~IdReadOnly;
    tsNetworkItem::OnLost();
}

void tsVEKNode::HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    if (sender == tsVeknetSession::LocalHost)
    {
        DebugPrint("Message From Local Host! Ignore!\n");
    }
    const std::optional<tsVeknetReply> reply = m_Session.Accept(packet, sender);
    if (!reply)
    {
        return;
    }
    const std::uint8_t code = reply->code;
    const std::optional<std::uint8_t> kept = m_Session.KeptCode();
    // An RDM reply also counts when a port status or identify request went out after its
    // request: the walk must not stall on the kept request being another one.
    const bool rdmAwaited = code == m_RdmAwaitCode && m_PendingOperation == Idle;
    if (code >= CodeRdmFirst && code <= CodeRdmLast && (rdmAwaited || kept == code))
    {
        m_RdmAwaitCode = 0;
        HandleRdmReply(packet);
        return;
    }
    if (kept && m_PendingOperation != Idle && code != *kept)
    {
        return; // a late or foreign reply
    }
    if (code == CodeTakeOver && reply->accepted)
    {
        DebugPrint("Take Over Failed!\n");
    }
    if (code == CodePortStatus)
    {
        HandlePortStatusReport(packet);
        return;
    }
    DispatchReply(packet, sender);
    SyncTakeOverState();
}

void tsVEKNode::DispatchReply(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    switch (m_PendingOperation)
    {
    case Idle:
        HandleIdleReply(packet, sender);
        break;
    case Read:
        HandleReadReply(packet);
        break;
    case Verify:
        HandleVerifyReply(packet);
        break;
    case Write:
        HandleWriteReply(packet);
        break;
    case Password:
        HandlePasswordReply(packet);
        break;
    case ConnectionTest:
        HandleConnectionTestReply(packet);
        break;
    default:
        break;
    }
}

void tsVEKNode::HandleIdleReply(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    switch (tsVeknetCodec::ReplyCode(packet))
    {
    case CodeConfigChanged:
        StartVerifyConfig();
        break;
    case CodeSelectMe:
        if (Services().pool != nullptr)
        {
            Services().pool->DeselectAll(true);
        }
        SetSelected(true, true);
        break;
    case CodePollAnswer:
        HandlePollReply(packet);
        break;
    case CodeOutputData:
        HandlePortOutputData(packet, sender);
        break;
    default:
        HandleOtherIdleReply(packet);
        break;
    }
}

void tsVEKNode::HandlePollReply(std::span<const std::uint8_t>) {}
void tsVEKNode::HandleOtherIdleReply(std::span<const std::uint8_t>) {}

void tsVEKNode::HandlePortOutputData(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    // The port whose index stands at offset 8 takes the report into its view universe; a
    // report for a port the device does not have is dropped.
    tsVeknetDeviceReply reply;
    tsVeknetCodec::ParseDeviceReply(packet, reply);
    tsBasePortProperty* port = reply.port ? m_NodePorts.At(*reply.port) : nullptr;
    if (port != nullptr)
    {
        port->ReceiveOutputData(packet, sender);
    }
}

void tsVEKNode::StartReadConfig()
{
    RequestConfig(Read, m_ReadDeferred);
}

void tsVEKNode::StartVerifyConfig()
{
    RequestConfig(Verify, m_VerifyDeferred);
}

void tsVEKNode::RequestConfig(Operation operation, bool& deferred)
{
    // An unreachable device is asked once its status changes again.
    if (!IsReachable(GetIpAddress()))
    {
        deferred = true;
        return;
    }
    m_Session.RestartWait(RequestWaitMs);
    m_PendingOperation = operation;
    m_Step = 0;
    m_PortCursor = 0;
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeConfig);
    SendRequest(request, RequestWaitMs);
}

std::vector<std::uint8_t> tsVEKNode::BuildGlobalSettings(std::size_t size) const
{
    return tsVeknetCodec::BuildNodeGlobals(GetGlobalSettings(), size);
}

tsVeknetNodeGlobals tsVEKNode::GetGlobalSettings() const
{
    tsVeknetNodeGlobals globals;
    globals.name = GetName().ToStdString(wxConvUTF8);
    if (m_NodeGeneration.GetValue() == 3)
    {
        globals.flags |= 0x01;
    }
    if (m_RdmCapable)
    {
        globals.flags |= 0x02;
    }
    if (!m_Lock.HasFlag(0x2))
    {
        globals.lock = m_Lock.GetValue() ? 2 : 1;
    }
    globals.backlight = static_cast<std::uint8_t>(m_Backlight.GetValue());
    return globals;
}

void tsVEKNode::ProgramGlobalSettings()
{
    SendGlobalSettings(BuildGlobalSettings());
}

void tsVEKNode::SendGlobalSettings(std::vector<std::uint8_t> block)
{
    m_Comparison.ClearDismissed();
    m_Step = 0;
    m_PortCursor = 0;
    DebugPrint("Send VEK Global\n");
    SendRequest(block, RequestWaitMs);
}

void tsVEKNode::Identify()
{
    auto request = tsVeknetCodec::BuildIdentify();
    SendRequest(request, RequestWaitMs);
}

void tsVEKNode::AddPropertyToUpdateList(const wxString& key, const wxString& lookupName)
{
    if (gUpdatePropList.Contains(this, key))
    {
        DebugPrint("Prop already in the update list..\n");
        return;
    }
    gUpdatePropList.Entries().push_back({this, key, lookupName.empty() ? key : lookupName});
}

void tsVEKNode::AddAllPropertiesToUpdateList()
{
    for (kbProperty* property : GetProperties())
    {
        if (!property->IsCategory())
        {
            gUpdatePropList.Entries().push_back({this, property->GetName(), wxString()});
        }
    }
}

wxString tsVEKNode::TakeNextQueuedProperty()
{
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device == this && FindProperty(entry.key) != nullptr)
        {
            const wxString key = entry.key;
            RemoveFromUpdateList(key);
            return key;
        }
    }
    return wxString();
}

void tsVEKNode::RemoveFromUpdateList(const wxString& key)
{
    const bool global = IsGlobalSetting(key);
    std::erase_if(
        gUpdatePropList.Entries(), [&](const tsUpdateProp& e)
        { return e.device == this && (e.key == key || (global && IsGlobalSetting(e.key))); });
}

void tsVEKNode::CollectQueuedProperties(std::vector<kbProperty*>& list)
{
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device == this)
        {
            if (kbProperty* property = FindProperty(entry.key))
            {
                list.push_back(property);
            }
        }
    }
    gUpdatePropList.RemoveDevice(this);
}

void tsVEKNode::RemoveAllFromUpdateList()
{
    gUpdatePropList.RemoveDevice(this);
}

bool tsVEKNode::IsGlobalSetting(const wxString& key) const
{
    return std::any_of(m_GlobalPrefixes.begin(), m_GlobalPrefixes.end(),
                       [&](const wxString& prefix) { return key.StartsWith(prefix); });
}

bool tsVEKNode::IsTakeOverOnline() const
{
    return m_TakeOverOnline.load();
}

tsTakeOverPort* tsVEKNode::TakeOverPortAt(std::size_t index)
{
    const std::vector<tsBasePortProperty*>& ports = m_NodePorts.List();
    return index < ports.size() ? &ports[index]->TakeOverPort() : nullptr;
}

bool tsVEKNode::PreparePortRequest(int portNumber, std::span<std::uint8_t> request)
{
    if (portNumber < 0 || portNumber > 255)
    {
        return false;
    }
    return tsVeknetCodec::WritePortIndex(request, static_cast<std::uint8_t>(portNumber));
}

std::string tsVEKNode::TakeOverAddress() const
{
    std::lock_guard lock(m_TakeOverMutex);
    return m_TakeOverAddress;
}

void tsVEKNode::OpenView()
{
    if (Services().openDeviceView)
    {
        Services().openDeviceView(this);
    }
}
