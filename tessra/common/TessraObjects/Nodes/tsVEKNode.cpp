/*
 * Runs one device of the maker: it sets up the grid properties, passes the main timer's ticks and
 * the received datagrams to the session, the RDM walk, the ports and the comparison, and turns
 * status changes into reads or verifies. Datagrams enter through HandleReply, and the session
 * routes them; those that arrive while no operation is pending are acted on in HandleIdleReply.
 * Timers rest when nothing is due: HasTickWork notes the rest, and WantTicks ends it when new work
 * arrives. An address change must reach the take-over side through Sync, or it would go on sending
 * to the old address.
 */
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <algorithm>

#include <wx/intl.h>

#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsNetworkItemPollReply.h"
#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "Protocol/tsVeknetCodes.h"
#include "platform/Cp1252.h"
#include "platform/HookSlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsVEKNode, tsNetworkItem);

namespace
{
using namespace tsVeknetCodes;
constexpr std::uint32_t IdReadOnly = 0x1;

// Read when a session is made; the session is handed a reference, so an installed clock has to
// outlive the devices made with it.
const platform::Clock& SessionClock()
{
    const platform::Clock* clock = tsVEKNode::NodeServices().clock;
    return clock != nullptr ? *clock : platform::SteadyClock::Instance();
}
} // namespace

// The function-local static is built on first use, so the services exist whichever static
// initialiser or caller asks first.
tsVEKNodeServices& tsVEKNode::NodeServices()
{
    static tsVEKNodeServices services;
    return services;
}

namespace
{
// clock stays null in the program: the system's steady clock.
using platform::HookSlot;
// Each slot pairs a name with a test that looks at the services when it is called, so a hook
// installed after start-up is seen.
const HookSlot kDialogsSlot("tsVEKNode::NodeServices.dialogs",
                            [] { return tsVEKNode::NodeServices().dialogs != nullptr; });
const HookSlot kUpdateFirmwareSlot("tsVEKNode::NodeServices.updateFirmware",
                                   [] { return bool(tsVEKNode::NodeServices().updateFirmware); });
const HookSlot kSetIpAddressSlot("tsVEKNode::NodeServices.setIpAddress",
                                 [] { return bool(tsVEKNode::NodeServices().setIpAddress); });
const HookSlot kSendSlot("tsVEKNode::NodeServices.send",
                         [] { return bool(tsVEKNode::NodeServices().send); });
const HookSlot kTakeOverWorkSlot("tsVEKNode::NodeServices.takeOverWork",
                                 [] { return bool(tsVEKNode::NodeServices().takeOverWork); });
} // namespace

// The lambda given to the ports captures this because m_Rdm is declared after m_NodePorts and does
// not exist yet; it may run only once construction is past m_Rdm. The session is declared after
// its link, which it is handed three times.
tsVEKNode::tsVEKNode()
    : m_NodePorts([this](std::span<const std::uint8_t> packet) { m_Rdm.SendPacket(packet); }),
      m_TakeOver(std::make_unique<tsVEKNodeTakeOver>(*this)),
      m_Session(NodeServices().send, SessionClock(), m_SessionLink, m_SessionLink, m_SessionLink)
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
    // Cuts the name the base class left to the device's limit: of a 20-character name the last
    // four are dropped.
    m_NameProperty.SetValue(m_NameProperty.GetValue().Left(MaxNameLength));
    // The numbers matter, not just the order: GetGlobalSettings sends the chosen one as the
    // backlight byte, so "30 Seconds" goes out as 4.
    wxPGChoices backlight;
    backlight.Add(_("Always On"), 1);
    backlight.Add(_("5 Seconds"), 2);
    backlight.Add(_("10 Seconds"), 3);
    backlight.Add(_("30 Seconds"), 4);
    backlight.Add(_("1 Minute"), 5);
    backlight.Add(_("5 Minute"), 6);
    m_Backlight.Init(this, _("Backlight"), wxString(), 0x200, backlight, 1);
    AddProperty(&m_Backlight);
    // Not translated, unlike the labels above: the configuration walk finds its ports by the
    // category "Port".
    m_PortCategory.Init(this, "Port");
    AddProperty(&m_PortCategory);
    m_ColourProperty.SetValue(wxColour(34, 34, 150, 255));
    // Nothing goes out before the device answers and is known to be RDM capable; the QR
    // addressing's discovery repeats every 30 s from then on (the walk's tick).
    if (gSettings.UseQRRDMAddress.Get())
    {
        m_Rdm.StartDiscovery(false, false);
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

// Marks the device modified and queues the key for programming, then handles the two settings that
// others depend on: the name, shown by the RDM devices behind the node, and the IP address, used
// for sending.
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
            // Only devices still carrying the default description take the node's name; one with a
            // description of its own is left alone.
            if (device != nullptr && device->GetValueString("GenericDescription") == "RDM Device")
            {
                device->SetNodeName(GetName());
                device->PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
            }
        }
    }
    // A text that is no valid address leaves the previous address in use.
    if (key == "GenericIP Address" && IsIpAddressTextValid())
    {
        SetIpAddress(ParseIpAddress(GetIpAddressText()));
        m_TakeOver->Sync(); // the take-over thread sends to the new address
    }
}

void tsVEKNode::OnTick(long elapsedMs)
{
    // Ticks are running again, so WantTicks need not ask for them until HasTickWork finds nothing
    // to do.
    m_Resting.store(false, std::memory_order_relaxed);
    tsNetworkItem::OnTick(elapsedMs);
    // The connection test's packet goes out before the dialogs' answers are acted on.
    if (m_Session.GetOperation() == ConnectionTest)
    {
        m_Session.TickConnectionTest(elapsedMs);
    }
    m_Comparison.Tick();
    m_Session.TickWalk(elapsedMs);
    // The ports' RDM timers run only while the device is online; CatchUpTicks has the same
    // condition and must keep it, so that both move the same timers.
    if (m_Status == tsNetworkItemStatus::Online)
    {
        for (tsBasePortProperty* port : m_NodePorts.List())
        {
            port->Rdm().Tick(elapsedMs);
        }
    }
    m_Rdm.Tick(elapsedMs);
    m_TakeOver->Sync();
    // Has to stay last: a timer set after the marks counts as set after this tick.
    EndTickMarks();
}

void tsVEKNode::EndTickMarks()
{
    m_Session.EndTickMark();
    m_Rdm.EndTickMarks();
    for (tsBasePortProperty* port : m_NodePorts.List())
    {
        port->Rdm().Turn().EndTickMark();
    }
}

// Pending comparison work is due at once. Otherwise the sooner of the RDM walk and the session's
// walk counts: 400 ms and 250 ms give 250, and without a session walk the result is 400.
long tsVEKNode::ExchangeDueMs() const
{
    if (m_Comparison.HasTickWork())
    {
        return 0;
    }
    long due = m_Rdm.DueMs();
    if (const std::optional<long> walk = m_Session.WalkDueMs())
    {
        due = std::min(due, *walk);
    }
    return due;
}

// Although const, it records the answer in m_Resting, which is mutable for this; WantTicks relies
// on that record to know whether the timer must be asked.
bool tsVEKNode::HasTickWork() const
{
    const bool work = tsNetworkItem::HasTickWork() || ExchangeDueMs() <= 0;
    m_Resting.store(!work, std::memory_order_relaxed);
    return work;
}

long tsVEKNode::TickDueMs() const
{
    return std::min(tsNetworkItem::TickDueMs(), ExchangeDueMs());
}

void tsVEKNode::CatchUpTicks(long restedMs)
{
    tsNetworkItem::CatchUpTicks(restedMs);
    m_Session.CatchUpWait(restedMs);
    if (m_Status == tsNetworkItemStatus::Online)
    {
        for (tsBasePortProperty* port : m_NodePorts.List())
        {
            port->Rdm().CatchUp(restedMs);
        }
    }
    m_Rdm.CatchUp(restedMs);
}

void tsVEKNode::WantTicks()
{
    // Once per rest: a flood of datagrams asks once.
    if (m_Resting.exchange(false, std::memory_order_relaxed))
    {
        AskForTicks();
    }
}

void tsVEKNode::UpdateStatus()
{
    // Kept to tell a real change from a repeated call; without it the flags would be reset and a
    // deferred operation taken up on every call.
    const int before = m_Status;
    tsNetworkItem::UpdateStatus();
    if (m_Status == before)
    {
        return;
    }
    // Replaces all flags of the address. The online value contains bit 0x1, the read-only bit of
    // IdReadOnly; the other value does not.
    m_IpAddressProperty.m_Flags = m_Status == tsNetworkItemStatus::Online ? 0x41 : 0x240;
    StartDeferred();
}

void tsVEKNode::StartDeferred()
{
    switch (m_Session.TakeDeferred())
    {
    case Read:
        StartReadConfig();
        break;
    case Verify:
        StartVerifyConfig();
        break;
    default:
        break;
    }
}

// A newly detected device is read, so its settings come into the show. A device known from a file
// or coming back is verified instead, which compares its settings with the show's and keeps the
// show's values.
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
    // Lifts the lock on the ID that detection set; the other flags stay as they are.
    m_IdProperty.m_Flags &= ~IdReadOnly;
    tsNetworkItem::OnLost();
}

void tsVEKNode::ForgetExchange()
{
    tsNetworkItem::ForgetExchange();
    m_Session.Reset();
    m_Comparison.Reset();
    m_Modified = 0;
    m_PortBeingProgrammed = nullptr;
}

// Bind indices 0 and 1 both count as the root. The name goes to the comparison, which decides what
// a differing name leads to.
void tsVEKNode::OnArtPollReply(std::span<const std::uint8_t> reply)
{
    tsNetworkItemPollReply fields;
    // The root's reply speaks for the device; further bound replies may name their ports.
    if (!tsNetworkItemPollReply::Parse(reply, fields) || fields.bindIndex > 1)
    {
        return;
    }
    wxString name = wxString::FromUTF8(fields.shortName.data(), fields.shortName.size());
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so an empty name from
    // non-empty bytes means another encoding. A lone byte 0xFC, for example, fails as UTF-8 and is
    // then read as Windows-1252 "ü".
    if (name.empty() && !fields.shortName.empty())
    {
        name = wxString::FromUTF8(platform::Cp1252ToUtf8(fields.shortName));
    }
    m_Comparison.OnReportedName(tsVEKNodeComparison::ArtPollReply, name.Trim(true).Trim(false));
}

void tsVEKNode::HandleReply(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    if (const auto reply = tsVeknetSession::ReadReply(packet, sender))
    {
        HandleReply(*reply);
    }
    else if (sender == tsVeknetSession::LocalHost)
    {
        DebugPrint("Message From Local Host! Ignore!\n");
    }
}

void tsVEKNode::HandleReply(const tsVeknetReply& reply)
{
    if (reply.sender == tsVeknetSession::LocalHost)
    {
        DebugPrint("Message From Local Host! Ignore!\n");
    }
    // Asked before the session handles the reply, since whatever the reply starts is carried on by
    // ticks.
    WantTicks();
    if (m_Session.HandleReply(reply))
    {
        m_TakeOver->Sync();
    }
}

// Handles what a device sends unasked. A reported configuration change starts a verify rather than
// a read, so the show's settings are compared and not overwritten.
void tsVEKNode::HandleIdleReply(const tsVeknetReply& reply)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    switch (reply.code)
    {
    case CodeConfigChanged:
        StartVerifyConfig();
        break;
    case CodePollAnswer:
        // An answer that does not parse is dropped without a name being reported.
        if (tsVeknetSwitchReport answer;
            tsVeknetCodec::ParseSwitchReport(packet, answer) == tsVeknetError::None)
        {
            m_Comparison.OnReportedName(tsVEKNodeComparison::MakerPollAnswer,
                                        wxString::FromUTF8(answer.name).Trim(true).Trim(false));
        }
        break;
    case CodeSelectMe:
        // The device asks to be the one selected in the show that holds it.
        if (kbPool* pool = GetPool())
        {
            // Everything is deselected first; in the opposite order this device would lose its
            // selection again.
            pool->DeselectAll(true);
        }
        SetSelected(true, true);
        break;
    case CodeOutputData:
        HandlePortOutputData(reply);
        break;
    default:
        break; // poll answers and the rest: nothing to do while idle
    }
}

void tsVEKNode::HandlePortOutputData(const tsVeknetReply& reply)
{
    // The port whose index stands at offset 8 takes the report into its view universe; a
    // report for a port the device does not have is dropped.
    tsBasePortProperty* port = reply.port ? m_NodePorts.At(*reply.port) : nullptr;
    if (port != nullptr)
    {
        port->ReceiveOutputData(reply.bytes, reply.sender);
    }
}

void tsVEKNode::StartReadConfig()
{
    m_Session.RequestConfig(Read);
}

void tsVEKNode::StartVerifyConfig()
{
    // Values kept from an earlier comparison must go before the new replies come in, or old and
    // new would mix.
    m_Comparison.ForgetDeviceValues();
    m_Session.RequestConfig(Verify);
}

tsVeknetNodeGlobals tsVEKNode::GetGlobalSettings() const
{
    tsVeknetNodeGlobals globals;
    globals.name = GetName().ToStdString(wxConvUTF8);
    // The two flag bits are independent: a third-generation device that is RDM capable sends 0x03.
    if (m_NodeGeneration.GetValue() == 3)
    {
        globals.flags |= 0x01;
    }
    if (m_Rdm.IsCapable())
    {
        globals.flags |= 0x02;
    }
    // The lock goes out as 2 for locked and 1 for unlocked. With flag 0x2 set on the property, the
    // field keeps the default of tsVeknetNodeGlobals.
    if (!m_Lock.HasFlag(0x2))
    {
        globals.lock = m_Lock.GetValue() ? 2 : 1;
    }
    globals.backlight = static_cast<std::uint8_t>(m_Backlight.GetValue());
    return globals;
}

// Builds the block from the settings as they stand now, so later edits need another call, and
// hands it to the session as the first step.
void tsVEKNode::ProgramGlobalSettings()
{
    m_Comparison.ClearDismissed();
    DebugPrint("Send VEK Global\n");
    auto block = tsVeknetCodec::BuildNodeGlobals(GetGlobalSettings(), GlobalSettingsSize);
    m_Session.SendFirstStep(block);
}

void tsVEKNode::Identify()
{
    auto request = tsVeknetCodec::BuildIdentify();
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKNode::OpenView()
{
    // The hook is optional; without it the command does nothing.
    if (Services().openDeviceView)
    {
        Services().openDeviceView(this);
    }
}
