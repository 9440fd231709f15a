/*
 * Follows one device on the network: who announces it, whether it counts as online, and the RDM
 * devices behind its Art-Net ports. RefreshSender records who was heard, OnTick counts those
 * senders down, and UpdateStatus turns what is left into a status. Beside that, SendArtTodRequest
 * asks for device tables, HandleArtTodDataPacket makes pool objects from them, and
 * SendQueuedArtRdm keeps one request in flight until HandleArtRdmPacket brings the answer or the
 * wait runs out. Logging and sending go through the hooks in Services(), which may be unset.
 */
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmControllerUid.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

#include <algorithm>
#include <arpa/inet.h>
#include <mutex>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsRdmMessage.h"
#include "Socket/tsLocalNetwork.h"
#include "platform/Clock.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemPartner.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "platform/HookSlot.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsNetworkItem, tsCanvasObjectClassBase);

namespace
{
constexpr std::uint32_t PartnerHiddenFlags = 0x13;
constexpr std::uint32_t PartnerShownFlags = 0x11;

// The system's adapter table, read at most once a second: trees and lists ask for every item.
void ReadSystemAdapters(std::vector<std::uint32_t>& locals, std::vector<std::uint32_t>& masks)
{
    static std::mutex cacheLock;
    static std::vector<std::uint32_t> cachedLocals;
    static std::vector<std::uint32_t> cachedMasks;
    static std::uint64_t readAtMs = 0;
    static bool read = false;
    const std::uint64_t now = platform::SteadyClock::Instance().NowMs();
    std::lock_guard<std::mutex> lock(cacheLock);
    // The read flag is needed beside the time: a clock still under 1000 on the first call would
    // otherwise return the empty lists. An empty table is also kept for the full second.
    if (!read || now - readAtMs >= 1000)
    {
        std::array<std::uint32_t, 32> tableAddresses{};
        std::array<std::uint32_t, 32> tableMasks{};
        const auto names = GetAdapterAddresses(tableAddresses, tableMasks);
        cachedLocals.clear();
        cachedMasks.clear();
        for (std::size_t i = 0; i < names.size() && i < tableAddresses.size(); ++i)
        {
            // Stored in host byte order, the order in which IsReachable masks and compares them
            // with an item's address.
            cachedLocals.push_back(ntohl(tableAddresses[i]));
            cachedMasks.push_back(ntohl(tableMasks[i]));
        }
        readAtMs = now;
        read = true;
    }
    locals = cachedLocals;
    masks = cachedMasks;
}
} // namespace

// One set of hooks serves every item. As a function-local static it exists by the time the hook
// slots below, or other static initialisers, ask for it.
tsNetworkItemServices& tsNetworkItem::Services()
{
    static tsNetworkItemServices services;
    return services;
}

namespace
{
// localAdapters stays empty in the program: the system's adapter table is read.
using platform::HookSlot;
const HookSlot kLogSlot("tsNetworkItem::Services.log",
                        [] { return bool(tsNetworkItem::Services().log); });
const HookSlot kForgetSlot("tsNetworkItem::Services.forgetSenderAddress",
                           [] { return bool(tsNetworkItem::Services().forgetSenderAddress); });
const HookSlot kWebViewSlot("tsNetworkItem::Services.openWebView",
                            [] { return bool(tsNetworkItem::Services().openWebView); });
const HookSlot kDeviceViewSlot("tsNetworkItem::Services.openDeviceView",
                               [] { return bool(tsNetworkItem::Services().openDeviceView); });
const HookSlot kArtNetSendSlot("tsNetworkItem::Services.sendArtNet",
                               [] { return bool(tsNetworkItem::Services().sendArtNet); });
} // namespace

// An item that no pool holds directly asks its container, and so on upwards; null means that
// nothing in the chain is held.
kbPool* tsNetworkItem::GetPool() const
{
    if (kbPool* pool = GetHoldingPool())
    {
        return pool;
    }
    const tsNetworkItem* container = Container();
    return container != nullptr ? container->GetPool() : nullptr;
}

void tsNetworkItem::OnHeldBy(kbPool& pool)
{
    // Its edits are undone with the rest of the show whose pool holds it.
    if (GetUndoController() == nullptr)
    {
        SetUndoController(pool.GetUndoController());
    }
}

tsNetworkItem::tsNetworkItem()
{
    m_GenericCategory.Init(this, _("Generic"));
    AddProperty(&m_GenericCategory);
    m_IdProperty.Init(this, _("ID"), wxString(), 0x52, 0);
    AddProperty(&m_IdProperty);
    m_NameProperty.Init(this, _("Name"), wxString(), 0x41, "New Network Item");
    AddProperty(&m_NameProperty);
    m_IpAddressProperty.Init(this, _("IP Address"), wxString(), 0x41, "-");
    AddProperty(&m_IpAddressProperty);
    m_DescriptionProperty.Init(this, _("Description"), wxString(), 0x01, "Network Item");
    AddProperty(&m_DescriptionProperty);
    m_ItemTypeProperty.Init(this, _("Item Type"), wxString(), 0x41, "Unknown");
    AddProperty(&m_ItemTypeProperty);
    m_NoteProperty.Init(this, _("Note"), wxString(), 0x40, wxString());
    AddProperty(&m_NoteProperty);
    // Starts empty with the flags that ClearPartner restores; SetPartner changes text and flags
    // together, so the two must stay in step.
    m_PartnerProperty.Init(this, _("Partner"), wxString(), PartnerHiddenFlags, wxString());
    AddProperty(&m_PartnerProperty);
    m_PlanViewCategory.Init(this, _("Plan view"));
    AddProperty(&m_PlanViewCategory);
    m_ColourProperty.Init(this, _("Color"), wxString(), 0, wxColour(150, 150, 150));
    AddProperty(&m_ColourProperty);
    m_Position.Init(this, _("Position"), false, 0);
    AddProperty(&m_Position);
    SetElementName("NetworkItem");
}

// The device list is moved out and cleared before SetOwners runs, so a device that called back
// into RemoveRdmDevice would find nothing to erase and could not upset the loop. The partner is
// unlinked first, while the item is still whole.
tsNetworkItem::~tsNetworkItem()
{
    m_Senders.clear();
    ClearPartner();
    // The devices belong to the pool and may outlive the item: they must not name it.
    const tsRdmDeviceList devices = std::move(m_RdmDevices);
    m_RdmDevices.clear();
    m_RdmUidIndex.Clear();
    for (kbObjectWithProperties* object : devices)
    {
        if (auto* device = dynamic_cast<tsRdmDevice*>(object))
        {
            device->SetOwners(nullptr, nullptr);
        }
    }
    m_RdmDeviceQueue.Clear();
    if (m_IpAddress != 0 && Services().forgetSenderAddress)
    {
        Services().forgetSenderAddress(m_IpAddress);
    }
}

// Only the number of dot-separated parts is tested, not their values. The starting text "-" has no
// dot and therefore fails.
bool tsNetworkItem::IsIpAddressTextValid() const
{
    return SplitString(m_IpAddressProperty.GetValue(), ".").size() == 4;
}

wxString tsNetworkItem::GetNameAndAddress() const
{
    return GetName() + " (" + GetIpAddressText() + ")";
}

void tsNetworkItem::Log(const wxString& text, bool alert) const
{
    if (Services().log)
    {
        Services().log(text, this, alert);
    }
}

// Three timers run here. The RDM exchange moves on every tick, the wait for a new device table
// adds up only while its conditions hold, and the senders are counted down once per
// LivenessStepMs. Everything after the accumulator test belongs to that slower step.
void tsNetworkItem::OnTick(long elapsedMs)
{
    // An empty queue is not enough to skip this: the wait of a request in flight is counted down
    // inside SendQueuedArtRdm.
    if (m_ArtRdmInFlight != nullptr || m_RdmDeviceQueue.GetCount() != 0)
    {
        SendQueuedArtRdm(elapsedMs);
    }
    // Kept as a member because CatchUpTicks must know whether the wait was running at the last
    // tick.
    m_TodWaitCounts = gRdmEnabled && !m_RdmDevices.empty() && !m_Senders.empty() && !IsVEKNode();
    if (m_TodWaitCounts)
    {
        // Devices the node still lists are not lost: its table is asked for in time (while
        // the node is heard; the devices of a node gone go lost with it).
        m_TodRefreshWaitMs += static_cast<int>(elapsedMs);
        if (m_TodRefreshWaitMs >= TodRefreshMs)
        {
            SendArtTodRequest();
        }
    }
    else
    {
        // Starting from zero gives the next device that is added a full period before the table is
        // asked for again.
        m_TodRefreshWaitMs = 0;
    }
    m_TickAccumulatorMs += static_cast<int>(elapsedMs);
    if (m_TickAccumulatorMs < LivenessStepMs)
    {
        return;
    }
    const std::size_t before = m_Senders.size();
    for (auto& sender : m_Senders)
    {
        // RefreshSender sets the count back to FreshCountdown, so a sender is dropped only after
        // that many steps without being heard.
        --sender->countdown;
    }
    std::erase_if(m_Senders, [](const std::unique_ptr<tsNetworkItemSender>& sender)
                  { return sender->countdown <= 0; });
    if (m_Senders.size() != before)
    {
        RebuildNameFromSenders();
    }
    UpdateStatus();
    // Set to zero rather than reduced by one step, so a single long tick costs each sender one
    // count, not several.
    m_TickAccumulatorMs = 0;
}

// Makes up for a time in which OnTick was not called. The remainder keeps the place within the
// step: if the step were 1000, an accumulator of 300 and a rest of 2900 would leave 200. A
// negative rest counts as none.
void tsNetworkItem::CatchUpTicks(long restedMs)
{
    // Resting, a step passed only without senders, where it had nothing to do.
    const long rested = std::max(0L, restedMs);
    m_TickAccumulatorMs = static_cast<int>((m_TickAccumulatorMs + rested) % LivenessStepMs);
    // The table's wait counts the rest only where it counted at the last tick.
    if (m_TodWaitCounts && gRdmEnabled && !m_RdmDevices.empty() && !m_Senders.empty())
    {
        // The cap makes the next OnTick ask for the table once, however long the rest was, and
        // keeps the sum within int before the cast.
        m_TodRefreshWaitMs =
            static_cast<int>(std::min<long>(m_TodRefreshWaitMs + rested, TodRefreshMs));
    }
}

// Covers the work that needs every tick, the same condition OnTick tests first; work with a known
// due time is reported by TickDueMs.
bool tsNetworkItem::HasTickWork() const
{
    return m_ArtRdmInFlight != nullptr || m_RdmDeviceQueue.GetCount() != 0;
}

// Gives the time until OnTick next has something to do by itself. If the step were 1000, an
// accumulator of 400 would give 600, or 200 when the table's refresh is due in 200. The conditions
// must match those in OnTick, or an item would be woken late or for nothing.
long tsNetworkItem::TickDueMs() const
{
    const long step = std::max(0, LivenessStepMs - m_TickAccumulatorMs);
    if (m_Senders.empty())
    {
        // Without senders the step only makes a heard item lost (UpdateStatus); else the
        // rest keeps the step's place in the second for the first sender.
        return m_Status > tsNetworkItemStatus::Lost &&
                       m_Status != tsNetworkItemStatus::FoundByUpdateChannel
                   ? step
                   : TickDueNever;
    }
    if (gRdmEnabled && !m_RdmDevices.empty() && !IsVEKNode())
    {
        return std::min(step, std::max(0L, static_cast<long>(TodRefreshMs - m_TodRefreshWaitMs)));
    }
    return step;
}

// Derives the status from the senders left: none means lost, one means online unless its address
// is shared, several mean multiple senders. The log text depends on the status being left, which
// is why each change goes through its own method.
void tsNetworkItem::UpdateStatus()
{
    const int before = m_Status;
    // An item found this way keeps its status here, whatever its senders do.
    if (before == tsNetworkItemStatus::FoundByUpdateChannel)
    {
        return;
    }
    if (m_Senders.empty())
    {
        // Relies on the order of the status values: only those above Lost can become lost, so an
        // item is not reported lost again at each step. TickDueMs uses the same test.
        if (m_Status > tsNetworkItemStatus::Lost)
        {
            OnLost();
        }
    }
    else if (m_Senders.size() == 1)
    {
        // One sender can still mean a conflict, because FlagSharedSenderAddress marks it when the
        // same address is heard elsewhere. The status test keeps the warning from being logged at
        // every step.
        if (m_Senders.front()->sharedAddress && m_Status != tsNetworkItemStatus::MultipleSenders)
        {
            ReportDoubleIp();
        }
        else if (!m_Senders.front()->sharedAddress)
        {
            // A shared address keeps the item at "multiple senders" until it is lost.
            switch (m_Status)
            {
            case tsNetworkItemStatus::Lost:
            // Reached when the other senders have timed out and the one left has an address of its
            // own, so the item returns to Online.
            case tsNetworkItemStatus::MultipleSenders:
                OnBack();
                break;
            case tsNetworkItemStatus::Offline:
                OnDetected();
                break;
            case tsNetworkItemStatus::LoadedFromFile:
                OnDetectedFromFile();
                break;
            default:
                break;
            }
        }
    }
    else if (m_Status != tsNetworkItemStatus::MultipleSenders)
    {
        ReportMultipleSenders();
    }
    if (m_Status != before)
    {
        SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    }
}

// An unreachable address changes only the log text; the item was heard, so it is Online either
// way.
void tsNetworkItem::OnDetected()
{
    m_Status = tsNetworkItemStatus::Online;
    Log(IsReachable(m_IpAddress) ? "Detected" : "Detected, but unreachable", false);
}

void tsNetworkItem::OnDetectedFromFile()
{
    // The qualified name runs this class's version even for a derived item that overrides
    // OnDetected.
    tsNetworkItem::OnDetected();
}

void tsNetworkItem::OnBack()
{
    m_Status = tsNetworkItemStatus::Online;
    Log(IsReachable(m_IpAddress) ? "Back" : "Back, but unreachable", false);
}

void tsNetworkItem::OnLost()
{
    m_Status = tsNetworkItemStatus::Lost;
    if (m_Partner != nullptr)
    {
        Log(wxString::Format("Lost Fixture %d", static_cast<int>(m_Partner->GetPartnerId())), true);
    }
    else
    {
        Log("Lost", true);
    }
    SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

void tsNetworkItem::ReportDoubleIp()
{
    m_Status = tsNetworkItemStatus::MultipleSenders;
    Log("Warning! Double IP addresses detected on the network!", false);
}

// Distinct addresses decide the wording. Two senders with one address but different MACs leave one
// entry, a double IP; two different addresses behind one item are reported as a double ID.
void tsNetworkItem::ReportMultipleSenders()
{
    m_Status = tsNetworkItemStatus::MultipleSenders;
    std::vector<std::uint32_t> addresses;
    for (const auto& sender : m_Senders)
    {
        if (std::find(addresses.begin(), addresses.end(), sender->address) == addresses.end())
        {
            addresses.push_back(sender->address);
        }
    }
    Log(addresses.size() == 1 ? "Warning! Double IP addresses detected on the network!"
                              : "Warning! Double ID's detected on the network!",
        false);
}

// True when some adapter shares the address's subnet. With mask 0xFFFF0000, adapter 0x0A010005 and
// address 0x0A010203 both reduce to 0x0A010000 and match.
bool tsNetworkItem::IsReachable(std::uint32_t address)
{
    // Zero means no address is known yet, which must not be logged as unreachable.
    if (address == 0)
    {
        return true;
    }
    std::vector<std::uint32_t> locals;
    std::vector<std::uint32_t> masks;
    if (Services().localAdapters)
    {
        Services().localAdapters(locals, masks);
    }
    else
    {
        ReadSystemAdapters(locals, masks);
    }
    // The lists are read index for index below, so lists of unequal length from the hook are
    // refused.
    if (locals.size() != masks.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < locals.size(); ++i)
    {
        const std::uint32_t net = address & masks[i];
        // A zero result is ruled out because an adapter with mask 0 would otherwise match every
        // address.
        if (net != 0 && net == (locals[i] & masks[i]))
        {
            return true;
        }
    }
    return false;
}

// Sets the status directly, without a log line or event. From Offline the next sender is reported
// as "Detected" and not as "Back". The name, the address and the RDM devices stay.
void tsNetworkItem::ForgetExchange()
{
    m_Senders.clear();
    m_SenderLimitLogged = false;
    m_TickAccumulatorMs = 0;
    m_Status = tsNetworkItemStatus::Offline;
    m_RedrawRequest = false;
    m_RegionsChanged = false;
}

// A sender is recognised by address and MAC together; the name is used only for a new one. The
// item then takes over the address and MAC heard last. The status is not touched here but follows
// when UpdateStatus runs.
void tsNetworkItem::RefreshSender(std::uint32_t address, const wxString& name, std::uint32_t macLow,
                                  std::uint32_t macHigh)
{
    const auto found = std::find_if(m_Senders.begin(), m_Senders.end(),
                                    [&](const std::unique_ptr<tsNetworkItemSender>& sender) {
                                        return sender->address == address &&
                                               sender->macLow == macLow &&
                                               sender->macHigh == macHigh;
                                    });
    if (found != m_Senders.end())
    {
        (*found)->countdown = tsNetworkItemSender::FreshCountdown;
    }
    else if (!AppendSender(address, name, macLow, macHigh))
    {
        // A sender refused at the limit must not change the item's own address and MAC either.
        return;
    }
    m_MacLow = macLow;
    m_MacHigh = macHigh;
    m_IpAddress = address;
    m_IpAddressProperty.SetValue(FormatIpAddress(address));
}

bool tsNetworkItem::AppendSender(std::uint32_t address, const wxString& name,
                                 std::uint32_t macLow, std::uint32_t macHigh)
{
    if (m_Senders.size() >= MaxSenders)
    {
        // One device that keeps changing its name would otherwise grow the list and the
        // joined name without end.
        if (!m_SenderLimitLogged)
        {
            m_SenderLimitLogged = true;
            Log(wxString::Format("Warning! More than %d senders: further names are ignored.",
                                 static_cast<int>(MaxSenders)),
                true);
        }
        return false;
    }
    auto sender = std::make_unique<tsNetworkItemSender>();
    sender->address = address;
    sender->name = name.Left(MaxSenderNameLength);
    sender->macLow = macLow;
    sender->macHigh = macHigh;
    // Has to run before push_back: afterwards the search could find this very sender and flag an
    // address that nobody shares.
    sender->sharedAddress = FlagSharedSenderAddress(GetPool(), address);
    m_Senders.push_back(std::move(sender));
    AskForTicks(); // its liveness counts down from now
    return true;
}

tsNetworkItemSender* tsNetworkItem::GetFirstSender() const
{
    return m_Senders.empty() ? nullptr : m_Senders.front().get();
}

// Senders "A" and "B" give "A | B | "; cutting at the last bar and trimming leaves "A | B". With
// no senders the old name stays, so a lost item can still be told by it.
void tsNetworkItem::RebuildNameFromSenders()
{
    if (m_Senders.empty())
    {
        return;
    }
    wxString text;
    for (const auto& sender : m_Senders)
    {
        text += sender->name + " | ";
    }
    text = text.BeforeLast('|');
    text.Trim(true).Trim(false);
    m_NameProperty.SetValue(text);
}

// Marks the sender already known and reports true so that the caller marks the new one; both sides
// of the conflict then carry the flag. The search stops at the first match and covers every item
// of the pool.
bool tsNetworkItem::FlagSharedSenderAddress(const kbPool* pool, std::uint32_t address)
{
    for (tsNetworkItem* item : tsNetworkItemLookup::ItemsOf(pool))
    {
        for (const auto& sender : item->m_Senders)
        {
            if (sender->address == address)
            {
                sender->sharedAddress = true;
                return true;
            }
        }
    }
    return false;
}

// The previous partner is unlinked in any case, so null, or an object that is no
// tsNetworkItemPartner, just clears the link. A partner with ID 12 is shown as "ID: 12, " followed
// by its name.
void tsNetworkItem::SetPartner(kbObjectWithProperties* object)
{
    if (m_Partner != nullptr)
    {
        ClearPartner();
    }
    auto* partner = dynamic_cast<tsNetworkItemPartner*>(object);
    if (partner == nullptr)
    {
        return;
    }
    m_Partner = partner;
    m_PartnerObject = object;
    m_PartnerProperty.SetValue(
        wxString::Format("ID: %d, ", static_cast<int>(partner->GetPartnerId())) +
        partner->GetPartnerName());
    m_PartnerProperty.m_Flags = PartnerShownFlags;
}

void tsNetworkItem::ClearPartner()
{
    if (m_Partner == nullptr)
    {
        return;
    }
    // Unlinked here first, so a fixture that calls back finds nothing left to clear.
    tsNetworkItemPartner* partner = m_Partner;
    m_Partner = nullptr;
    m_PartnerObject = nullptr;
    partner->ClearPartner();
    m_PartnerProperty.SetValue(wxString());
    m_PartnerProperty.m_Flags = PartnerHiddenFlags;
}

namespace
{
// An Art-Net port address has 15 bits, so the top bit is masked off: 0x8001 becomes 0x0001. A
// negative value, meaning no address, becomes 0.
std::uint16_t ArtRdmPortAddress(int address)
{
    return address < 0 ? std::uint16_t{0} : static_cast<std::uint16_t>(address & 0x7FFF);
}

// Bytes missing from a short span stay zero and surplus ones are ignored, so the copy never leaves
// either buffer.
tsRdmUid UidOf(std::span<const std::uint8_t> bytes)
{
    tsRdmUid uid{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), uid.size()), uid.begin());
    return uid;
}
} // namespace

int tsNetworkItem::GetOutputPortAddress(int port) const
{
    return port >= 0 && port < 4 ? m_OutputPortAddresses[static_cast<std::size_t>(port)] : -1;
}

int tsNetworkItem::GetInputPortAddress(int port) const
{
    return port >= 0 && port < 4 ? m_InputPortAddresses[static_cast<std::size_t>(port)] : -1;
}

void tsNetworkItem::SetOutputPortAddress(int port, int address)
{
    if (port >= 0 && port < 4)
    {
        m_OutputPortAddresses[static_cast<std::size_t>(port)] = address;
    }
}

void tsNetworkItem::SetInputPortAddress(int port, int address)
{
    if (port >= 0 && port < 4)
    {
        m_InputPortAddresses[static_cast<std::size_t>(port)] = address;
    }
}

void tsNetworkItem::FollowPortAddresses(const std::array<int, 4>& outputs,
                                        const std::array<int, 4>& inputs)
{
    if (outputs == m_OutputPortAddresses && inputs == m_InputPortAddresses)
    {
        return;
    }
    // Taken before the new addresses are stored. When no port groups are known, GetRdmPorts falls
    // back on output port 0, so a change here can move the RDM port.
    const std::vector<RdmPort> rdmBefore = GetRdmPorts();
    const auto list = [](const std::array<int, 4>& addresses)
    {
        return wxString::Format("%d %d %d %d", addresses[0], addresses[1], addresses[2],
                                addresses[3]);
    };
    if (m_OutputPortAddresses[0] != -1)
    {
        // Not for an item of the show that the network answers for the first time.
        Log("Port addresses changed to output " + list(outputs) + ", input " + list(inputs),
            false);
    }
    m_OutputPortAddresses = outputs;
    m_InputPortAddresses = inputs;
    AskTablesWhenRdmPortsMoved(rdmBefore);
}

// Bind indexes count from 1, and anything lower is treated as 1. Index 3 selects group 2 and grows
// the list to three groups; those not heard yet hold -1, which GetRdmPorts skips.
void tsNetworkItem::FollowRdmPorts(int bindIndex, const std::array<int, 4>& portAddresses)
{
    const auto group = static_cast<std::size_t>(std::max(bindIndex, 1) - 1);
    if (group < m_RdmPortGroups.size() && m_RdmPortGroups[group] == portAddresses)
    {
        return;
    }
    const std::vector<RdmPort> before = GetRdmPorts();
    if (group >= m_RdmPortGroups.size())
    {
        m_RdmPortGroups.resize(group + 1, {-1, -1, -1, -1});
    }
    m_RdmPortGroups[group] = portAddresses;
    AskTablesWhenRdmPortsMoved(before);
}

// The result always has at least one entry, so a table request has somewhere to go.
std::vector<tsNetworkItem::RdmPort> tsNetworkItem::GetRdmPorts() const
{
    std::vector<RdmPort> ports;
    for (std::size_t group = 0; group < m_RdmPortGroups.size(); ++group)
    {
        for (std::size_t k = 0; k < 4; ++k)
        {
            const int address = m_RdmPortGroups[group][k];
            if (address < 0)
            {
                continue;
            }
            // Ports are numbered from 1 across the groups: the third port of the second group is 1
            // * 4 + 2 + 1 = 7. Of two ports with one address the lower number is kept.
            const RdmPort port{ArtRdmPortAddress(address), static_cast<int>(group * 4 + k + 1)};
            // Two ports of one address share its table: it is asked for once.
            if (std::none_of(ports.begin(), ports.end(),
                             [&](const RdmPort& p) { return p.portAddress == port.portAddress; }))
            {
                ports.push_back(port);
            }
        }
    }
    // A node that has named no RDM ports is asked at its first output address, or at 0 if that is
    // unset.
    if (ports.empty())
    {
        const int address = GetOutputPortAddress(0);
        ports.push_back({ArtRdmPortAddress(address), 1});
    }
    return ports;
}

// A port number is shown only when there are several to tell apart; a single port, or an address
// not in the list, is labelled "Ethernet".
wxString tsNetworkItem::GetRdmPortLabel(std::uint16_t portAddress) const
{
    const std::vector<RdmPort> ports = GetRdmPorts();
    if (ports.size() > 1)
    {
        for (const RdmPort& port : ports)
        {
            if (port.portAddress == portAddress)
            {
                return wxString::Format("Port %d", port.number);
            }
        }
    }
    return L"Ethernet";
}

// The caller has to collect the earlier ports before it stores the new ones, otherwise the two
// lists are equal and no table is asked for.
void tsNetworkItem::AskTablesWhenRdmPortsMoved(const std::vector<RdmPort>& before)
{
    if (gRdmEnabled && !IsVEKNode() && GetRdmPorts() != before)
    {
        SendArtTodRequest();
    }
}

void tsNetworkItem::OnArtPollReply(std::span<const std::uint8_t>) {}

// RDM through other makers' Art-Net devices: the table of devices (ArtTodRequest/ArtTodData)
// and the requests and answers (ArtRdm). The receive thread posts copies of the datagrams here.

bool tsRdmDeviceQueue::Push(tsRdmDevice* device)
{
    // A full queue refuses the newcomer and keeps the older entries. Nothing checks for
    // duplicates, so one device can wait here several times.
    if (static_cast<long long>(m_Entries.size()) >= m_Maximum)
    {
        DebugPrint("FiFo is Full!\n");
        return false;
    }
    m_Entries.push_back(device);
    return true;
}

tsRdmDevice* tsRdmDeviceQueue::Pop()
{
    if (m_Entries.empty())
    {
        return nullptr;
    }
    tsRdmDevice* front = m_Entries.front();
    m_Entries.pop_front();
    return front;
}

// Compares by identity. With all set every entry of the device goes, which a device that is
// leaving needs because it may be queued more than once.
void tsRdmDeviceQueue::Remove(const kbObjectWithProperties* device, bool all)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (static_cast<const kbObjectWithProperties*>(*it) == device)
        {
            it = m_Entries.erase(it);
            if (!all)
            {
                return;
            }
        }
        else
        {
            ++it;
        }
    }
}

// Null and a device already listed are ignored. An object that is no tsRdmDevice is listed with an
// all-zero UID, so that the parallel arrays still get their entry.
void tsNetworkItem::AddRdmDevice(kbObjectWithProperties* device)
{
    if (device == nullptr ||
        std::find(m_RdmDevices.begin(), m_RdmDevices.end(), device) != m_RdmDevices.end())
    {
        return;
    }
    tsRdmUid uid{};
    auto* rdm = dynamic_cast<tsRdmDevice*>(device);
    if (rdm != nullptr)
    {
        uid = rdm->GetUid();
    }
    // The UID arrays stay index for index with the list, whoever adds the device.
    m_RdmDevices.push_back(device);
    AskForTicks(); // the table's refresh waits from now
    m_RdmUidIndex.Add(tsRdmUidIndex::Key(uid), device, rdm);
    // The six UID bytes are split into the manufacturer in bytes 0 and 1 and the device in bytes 2
    // to 5.
    m_RdmManufacturerIds.push_back(static_cast<int>(RdmU16(uid, 0)));
    m_RdmDeviceIds.push_back(static_cast<int>(RdmU32(uid, 2)));
}

// Takes the device out of the list, both UID arrays, the index, the send queue and the exchange in
// flight. The last two are cleared even when the device was not in the list. The object itself is
// not deleted.
void tsNetworkItem::RemoveRdmDevice(kbObjectWithProperties* device)
{
    const auto it = std::find(m_RdmDevices.begin(), m_RdmDevices.end(), device);
    if (it != m_RdmDevices.end())
    {
        const auto index = it - m_RdmDevices.begin();
        // Rebuilds the index key from the two arrays: manufacturer 0x1234 and device 1 give
        // 0x123400000001. The casts to unsigned matter, because a device number of 0x80000000 or
        // more is negative as int and would spill into the manufacturer's bits.
        const auto keyAt = [this](std::size_t n)
        {
            return n < m_RdmManufacturerIds.size() && n < m_RdmDeviceIds.size()
                       ? (std::uint64_t{static_cast<std::uint16_t>(m_RdmManufacturerIds[n])}
                          << 32) |
                             static_cast<std::uint32_t>(m_RdmDeviceIds[n])
                       : 0;
        };
        // Read before the erasures, after which this index belongs to the next device.
        const std::uint64_t key = keyAt(static_cast<std::size_t>(index));
        m_RdmDevices.erase(it);
        if (static_cast<std::size_t>(index) < m_RdmManufacturerIds.size())
        {
            m_RdmManufacturerIds.erase(m_RdmManufacturerIds.begin() + index);
        }
        if (static_cast<std::size_t>(index) < m_RdmDeviceIds.size())
        {
            m_RdmDeviceIds.erase(m_RdmDeviceIds.begin() + index);
        }
        // A sub-device listed after its root carries the same UID: it comes first now.
        m_RdmUidIndex.Remove(key, device);
        for (auto n = static_cast<std::size_t>(index); n < m_RdmDevices.size(); ++n)
        {
            if (keyAt(n) == key)
            {
                m_RdmUidIndex.Add(key, m_RdmDevices[n],
                                  dynamic_cast<tsRdmDevice*>(m_RdmDevices[n]));
                break;
            }
        }
    }
    m_RdmDeviceQueue.Remove(device, true);
    if (m_ArtRdmInFlight == device)
    {
        // Otherwise SendQueuedArtRdm would go on waiting for a device no longer listed, and
        // HandleArtRdmPacket could still hand it an answer.
        m_ArtRdmInFlight = nullptr;
        m_ArtRdmWaitMs = 0;
    }
}

// The index finds the entry without comparing UIDs one by one; the search after it only turns the
// entry into a list position. A span too short for a UID gives -1, as an unknown UID does.
int tsNetworkItem::FindRdmUid(std::span<const std::uint8_t> uid) const
{
    if (uid.size() < tsRdm::UidBytes)
    {
        return -1;
    }
    const void* entry = m_RdmUidIndex.Find(tsRdmUidIndex::Key(uid)).entry;
    if (entry == nullptr)
    {
        return -1;
    }
    const auto it = std::find(m_RdmDevices.begin(), m_RdmDevices.end(), entry);
    return it == m_RdmDevices.end() ? -1 : static_cast<int>(it - m_RdmDevices.begin());
}

kbObjectWithProperties* tsNetworkItem::GetArtRdmInFlight() const
{
    return m_ArtRdmInFlight;
}

void tsNetworkItem::RemoveLostRdmDevices()
{
    // Collected first because RemoveRdmDevice erases from the list that this loop walks.
    std::vector<tsRdmDevice*> lost;
    for (std::size_t i = m_RdmDevices.size(); i-- > 0;)
    {
        auto* device = dynamic_cast<tsRdmDevice*>(m_RdmDevices[i]);
        if (device != nullptr && device->Engine().GetLostCountdown() <= 0)
        {
            lost.push_back(device);
        }
    }
    for (tsRdmDevice* device : lost)
    {
        RemoveRdmDevice(device);
        // The pool keeps the device; it must not reach back into this item once the item is
        // gone (its sub-devices leave with it).
        if (device->GetNode() == this)
        {
            device->SetOwners(nullptr, device->GetPort());
        }
    }
}

// The wait restarts before anything can return, so without a send hook OnTick tries again after a
// full period and not on every tick.
void tsNetworkItem::SendArtTodRequest()
{
    m_TodRefreshWaitMs = 0;
    std::vector<std::uint16_t> addresses;
    for (const RdmPort& port : GetRdmPorts())
    {
        addresses.push_back(port.portAddress);
    }
    if (!Services().sendArtNet)
    {
        return;
    }
    for (const auto& request : tsArtNetCodec::BuildTodRequests(addresses))
    {
        Services().sendArtNet(request, GetIpAddressText());
    }
    gRdmRequestSent = true;
}

// Sends at most one request and only when none is in flight. OnTick passes the time gone by;
// HandleArtRdmPacket passes 0, which leaves the wait of another device's request unchanged. When
// the wait runs out, the next queued device gets its turn in the same call.
void tsNetworkItem::SendQueuedArtRdm(long elapsedMs)
{
    if (m_ArtRdmInFlight != nullptr)
    {
        m_ArtRdmWaitMs -= static_cast<int>(elapsedMs);
        if (m_ArtRdmWaitMs > 0)
        {
            return;
        }
        // No answer in time: the device's own time-out frees it; the next one may go.
        m_ArtRdmInFlight = nullptr;
    }
    // Each queue entry is worth one request at most. Devices with nothing to ask are passed over
    // at once, so they do not cost the others a tick.
    while (m_RdmDeviceQueue.GetCount() != 0)
    {
        tsRdmDevice* device = m_RdmDeviceQueue.Pop();
        if (device == nullptr)
        {
            continue;
        }
        std::optional<tsRdmRequest> request = device->Engine().PopNextRequest();
        if (!request)
        {
            continue;
        }
        // The transport completes the message: this station's UID as the controller's, a
        // transaction number of its own and port 1 (E1.20 asks 1-255 of a controller).
        tsRdmRequest& message = *request;
        const tsRdmUid& source = tsRdmControllerUid::Get();
        std::copy(source.begin(), source.end(), message.begin() + tsRdm::OffsetSource);
        message[tsRdm::OffsetTransaction] = m_ArtRdmTransaction++;
        message[tsRdm::OffsetPortId] = 1;
        // Framed only after the source, transaction and port fields are filled in, so the frame
        // carries their final values.
        const std::vector<std::uint8_t> frame = FrameRdmRequest(message);
        // The port whose table listed the device; output port 0 for one listed otherwise.
        const int listedAt = device->GetArtNetPortAddress();
        const auto datagram = tsArtNetCodec::BuildArtRdm(
            ArtRdmPortAddress(listedAt >= 0 ? listedAt : GetOutputPortAddress(0)),
            std::span<const std::uint8_t>(frame).subspan(1)); // without the START code
        // Marked in flight before the outcome of the send is known. A failed send therefore waits
        // out the answer time as well, which keeps the queue from being emptied into a transport
        // that is down.
        m_ArtRdmInFlight = device;
        m_ArtRdmWaitMs = tsRdmDevice::AnswerTimeoutMs;
        if (!Services().sendArtNet ||
            !Services().sendArtNet(datagram, m_IpAddressProperty.GetValueRef()))
        {
            DebugPrint("ArtRdm not sent\n");
        }
        gRdmRequestSent = true;
        return;
    }
}

// Matches the table of one port against the item's devices. Listed ones get their lost countdown
// renewed, and new ones are made, given to the pool and then added to the item. A packet that does
// not parse or comes from an unknown sender changes nothing.
void tsNetworkItem::HandleArtTodDataPacket(kbPool* pool, std::span<const std::uint8_t> packet,
                                           std::uint32_t sender)
{
    tsArtTodData tod;
    if (tsArtNetCodec::ParseTodData(packet, tod) != tsArtNetError::None)
    {
        return;
    }
    tsNetworkItem* item = tsNetworkItemLookup::Find(pool, sender, 0, 0);
    if (item == nullptr || pool == nullptr)
    {
        return;
    }
    bool added = false;
    // Made once: a table lists hundreds of devices.
    static const wxString nodeName = L"Networked Devices";
    const wxString portLabel = item->GetRdmPortLabel(tod.portAddress);
    for (const tsArtTodUid& entry : tod.uids)
    {
        const int index = item->FindRdmUid(entry.bytes);
        if (index >= 0)
        {
            auto* device =
                dynamic_cast<tsRdmDevice*>(item->m_RdmDevices[static_cast<std::size_t>(index)]);
            if (device != nullptr)
            {
                device->Engine().SetLostCountdown(TodLostTimerMs);
                // Listed by another port's table now (or the node named more ports): its
                // requests follow it there.
                device->SetArtNetPort(tod.portAddress, portLabel);
                // Without a type record the device's details are still incomplete, so each table
                // that lists it prompts another try.
                if (device->GetTypeRecord() == nullptr)
                {
                    device->Engine().RequestRefresh();
                }
            }
            continue;
        }
        if (item->m_RdmDevices.size() >= MaxArtNetRdmDevices)
        {
            if (!item->m_TodLimitLogged)
            {
                item->m_TodLimitLogged = true;
                item->Log(wxString::Format("More than %zu RDM devices reported, further ones ignored",
                                           MaxArtNetRdmDevices),
                          true);
            }
            break;
        }
        auto* device = new tsRdmDevice();
        device->SetUid(UidOf(entry.bytes));
        device->SetArtNetPort(tod.portAddress, portLabel);
        device->SetNodeName(nodeName);
        device->SetOwners(item, nullptr);
        device->SetViaArtNet(true);
        device->ShowIpAddress(item->m_IpAddressProperty.GetValueRef());
        // The update bracket opens with the first new device only, so a table of known devices
        // does not disturb the pool's listeners. From then on added also says that the bracket is
        // open.
        if (!added)
        {
            pool->BeginUpdate();
        }
        // Made just now, so not listed yet: the pool need not look for it first (a table
        // of thousands would search the whole pool for each).
        if (!pool->Add(device, false, true))
        {
            // A full pool: the device is not kept, and the bracket still closes.
            delete device;
            // If the very first Add fails, added is still false and the closing call after the
            // loop would not run. If an earlier device went in, that call closes the bracket, and
            // closing here too would do it twice.
            if (!added)
            {
                pool->EndUpdate();
            }
            break;
        }
        added = true;
        // Comes after the pool has accepted the device, so the item never lists one that was
        // deleted above.
        item->AddRdmDevice(device);
    }
    if (added)
    {
        pool->EndUpdate();
    }
}

// Hands an answer to the device it came from and then lets the item send on. Answers from a sender
// or UID that is not known are dropped.
void tsNetworkItem::HandleArtRdmPacket(const kbPool* pool, std::span<const std::uint8_t> packet,
                                       std::uint32_t sender)
{
    std::span<const std::uint8_t> message;
    if (tsArtNetCodec::ParseArtRdm(packet, message) != tsArtNetError::None)
    {
        return;
    }
    tsNetworkItem* item = tsNetworkItemLookup::Find(pool, sender, 0, 0);
    if (item == nullptr)
    {
        return;
    }
    const auto source = message.subspan(tsRdm::OffsetSource, tsRdm::UidBytes);
    // A sub-device's answer carries its root's UID: the waiting device takes it first.
    tsRdmDevice* target = nullptr;
    if (tsRdmDevice* waiting = item->m_ArtRdmInFlight;
        waiting != nullptr && std::equal(source.begin(), source.end(), waiting->GetUid().begin()))
    {
        target = waiting;
    }
    else
    {
        target = item->m_RdmUidIndex.Find(tsRdmUidIndex::Key(source)).device;
    }
    if (target == nullptr)
    {
        return;
    }
    // Only the answer of the waiting device ends the exchange. One from another listed device is
    // still handled, but the request in flight stays, and the final SendQueuedArtRdm(0) then
    // returns without sending.
    if (item->m_ArtRdmInFlight == target)
    {
        item->m_ArtRdmInFlight = nullptr;
    }
    target->Engine().HandleResponse(message);
    // The answer frees the item: the next queued request goes now, not a tick later.
    item->SendQueuedArtRdm(0);
}
