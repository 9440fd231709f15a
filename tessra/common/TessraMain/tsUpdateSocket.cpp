/*
 * Runs a UDP update channel as one state machine, in which Tick and HandleDatagram both move
 * m_State. An operation collects the selected devices in m_Devices, parks its follow-up in
 * m_PendingState and starts a scan; once the scan is over, an idle tick picks the follow-up up.
 * For an upload that is the file choice, then for one device after another the platform check,
 * connect, erase, write, disconnect and rescan, with NextDevice moving on. For IP settings it is
 * the dialog, a second scan and the broadcast messages. Devices held in m_Devices or m_Current
 * carry a reference on this object.
 */
#include "TessraMain/tsUpdateSocket.h"

#include <algorithm>
#include <cerrno>

#include <wx/filedlg.h>
#include <wx/log.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Socket/tsBaseSocket.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Update/kbDescrambleKeySettings.h"
#include "Update/kbIpSettingsDialog.h"
#include "Update/kbUpdateCodec.h"
#include "platform/Cp1252.h"

namespace
{
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;
const char* const kBusyText = "Busy updating. Please wait for the update process to finish!";
const char* const kNoAnswerNote = "No answer from the device";

// Text in replies is read as code page 1252, one byte a character: byte 0xE9 becomes U+00E9.
wxString FromWire(const std::string& text)
{
    return wxString::FromUTF8(platform::Cp1252ToUtf8(text));
}

std::uint32_t TableToHost(std::uint32_t v)
{
    return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

// OnObjectDeleted compares addresses, and two base parts of one object need not share an address.
// Going through kbObjectWithReference fixes which wxObject base is meant.
wxObject* AsEventObject(tsVEKNode* device)
{
    return static_cast<kbObjectWithReference*>(device);
}
} // namespace

tsUpdateSocket::tsUpdateSocket(wxWindow* owner, std::unique_ptr<platform::DatagramSocket> transport,
                               kbPool* pool, tsSingleTypeList* items)
    : m_Owner(owner), m_Pool(pool), m_Items(items), m_Timer(this, TimerId)
{
    // The watcher thread only posts; the datagrams are read here, on the user-interface thread.
    auto notify = [this](int) { CallAfter([this] { ReadPackets(); }); };
    if (transport != nullptr)
        m_Socket = std::make_unique<tsBaseSocket>(std::move(transport), notify, SocketId);
    else
        m_Socket = std::make_unique<tsBaseSocket>(notify, SocketId);
    Bind(wxEVT_TIMER, &tsUpdateSocket::OnTimer, this, TimerId);
    Bind(kbEVT_OBJECT_DELETED, &tsUpdateSocket::OnObjectDeleted, this);
    // On failure the timer is not started and IsOpen stays false, so EnterState will not start it
    // later either. A failed broadcast setup below is only reported, and the channel still runs.
    if (!m_Socket->Init(kbUpdate::Port, kbUpdate::Port, true))
    {
        kbShowMessage("Error initializing the Firmware Update Socket.\nThere might be another "
                      "Tessra or Halo-COM application running.\nAnother solution might be to "
                      "switch of your Firewall and restart your computer.",
                      "Message", wxOK);
        return;
    }
    if (m_Socket->BroadcastFailed())
        kbShowMessage("ip broadcast failed", "Message", wxOK);
    // With no operation waiting, OnTimer stops this again after the first tick.
    m_Timer.Start(TickMs, wxTIMER_CONTINUOUS);
}

tsUpdateSocket::~tsUpdateSocket()
{
    m_Timer.Stop();
    // The watcher first: nothing may post to this handler once it is going.
    m_Socket->Close();
    // The references taken in SelectDevices are given back here, for the current device and then
    // for those still listed. Notes are not restored on this path.
    ReleaseCurrent(false);
    ClearList();
}

bool tsUpdateSocket::IsOpen() const
{
    return m_Socket != nullptr && m_Socket->IsOpen();
}

// ---- sending ----

bool tsUpdateSocket::Send(std::span<const std::uint8_t> data, std::uint32_t address)
{
    if (!IsOpen())
        return false;
    // The upload steps ignore the result: a datagram that could not be sent is treated like one
    // that got no answer, and the retry count in Tick repeats it.
    if (!m_Socket->SendTo(data, IpToString(address)))
    {
        wxLogDebug("Write Datagram Socket Failed.<%d>", errno);
        return false;
    }
    return true;
}

void tsUpdateSocket::SendScanRequest(std::uint32_t address)
{
    Send(kbUpdate::BuildScanRequest(), address);
}
void tsUpdateSocket::SendConnect()
{
    Send(kbUpdate::BuildConnect(m_Target), m_Target);
}
void tsUpdateSocket::SendErase()
{
    Send(kbUpdate::BuildErase(m_Image.EraseParameter()), m_Target);
}
// Sends the block at m_BlockOffset without moving the offset, so a repeat sends the same block
// again. The offset moves on when HandleDatagram sees the block accepted.
void tsUpdateSocket::SendBlock()
{
    Send(kbUpdate::BuildBlock(m_Image.Bytes(), m_BlockOffset), m_Target);
}
void tsUpdateSocket::SendDisconnect()
{
    Send(kbUpdate::BuildDisconnect(m_Target), m_Target);
}

// Asked anew for every scan pass, so a changed list takes effect at the next pass. Without the
// hook only the all-ones address is used.
std::vector<std::uint32_t> tsUpdateSocket::Broadcasts() const
{
    return m_Hooks.broadcasts ? m_Hooks.broadcasts() : std::vector<std::uint32_t>{};
}

void tsUpdateSocket::Log(const wxString& text) const
{
    DebugPrint(text + "\n");
    if (m_Hooks.log)
        m_Hooks.log(text);
}

// ---- devices ----

tsVEKNode* tsUpdateSocket::FindDevice(std::uint32_t address) const
{
    tsSingleTypeList* items = m_Items;
    // A closed channel finds no device, whatever the list holds.
    if (!IsOpen() || items == nullptr)
        return nullptr;
    for (kbObjectWithProperties* object : items->GetObjects())
    {
        auto* node = dynamic_cast<tsVEKNode*>(object);
        if (node != nullptr && node->GetIpAddress() == address)
            return node;
    }
    return nullptr;
}

// A negative serial stands for "none reported" and matches nothing; otherwise devices without a
// serial would be taken for one another. The platform must match too, as the serial alone is not
// taken as unique.
tsVEKNode* tsUpdateSocket::FindDevice(int serial, std::uint16_t platform) const
{
    tsSingleTypeList* items = m_Items;
    if (serial < 0 || items == nullptr)
        return nullptr;
    for (kbObjectWithProperties* object : items->GetObjects())
    {
        auto* node = dynamic_cast<tsVEKNode*>(object);
        if (node != nullptr && node->Model().ChannelInfo().serial == serial &&
            node->Model().ChannelInfo().platform == platform)
            return node;
    }
    return nullptr;
}

// Does nothing for a device without a "Note" string property. Views hear of the change when the
// caller runs Announce.
void tsUpdateSocket::SetNote(tsVEKNode* device, const wxString& text)
{
    if (auto* note = dynamic_cast<kbStringProperty*>(device->FindPropertyByLabel("Note")))
        note->SetValue(text);
}

void tsUpdateSocket::Announce(tsVEKNode* device)
{
    // Progress and restored notes are not edits: the device must not look as if it waited to
    // be programmed afterwards.
    const bool modified = device->IsModified();
    void* changer = device->GetLastChanger();
    device->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    device->SetModifiedBy(changer, modified);
}

// Finds the item a reply belongs to, by address first and then by serial and platform, creates one
// if neither matches, and copies the reported values into it. A reply that does not parse changes
// nothing.
void tsUpdateSocket::UpdateDeviceFromReply(std::uint32_t sender, std::span<const std::uint8_t> reply)
{
    if (!IsOpen())
        return;
    const auto info = kbUpdate::ParseInfoReply(reply);
    if (!info)
        return;
    tsVEKNode* device = FindDevice(sender);
    // 0xFFFF is the wire's way of saying there is no serial; it is kept as -1, which the lookup by
    // serial refuses.
    const int serial = info->serial == 0xFFFF ? -1 : info->serial;
    if (device == nullptr)
    {
        // A device answering from another address than its item holds (it did not take the
        // address it was sent, or it moved): the item follows the device, not a new one.
        device = FindDevice(serial, info->platform);
    }
    for (auto check = m_AddressChecks.begin(); check != m_AddressChecks.end(); ++check)
    {
        if (check->serial == serial && check->platform == info->platform &&
            (sender == check->from || sender == check->to))
        {
            if (sender == check->from && device != nullptr)
                Log("Set IP: " + device->GetName() + " did not take the address " +
                    IpToString(check->to) + "; it still answers from " + IpToString(sender));
            m_AddressChecks.erase(check);
            break;
        }
    }
    const bool created = device == nullptr;
    if (created)
    {
        // Returns null for a platform it has no device type for; such a reply is dropped.
        device = tsVEKNode::CreateFromDeviceType(info->platform);
        if (device == nullptr)
            return;
        device->SetStatus(tsNetworkItemStatus::FoundByUpdateChannel);
    }
    if (auto* version =
            dynamic_cast<kbStringProperty*>(device->FindPropertyByLabel("Software Version")))
        version->SetValue(info->noFirmware ? wxString("No firmware") : FromWire(info->firmware));
    // After an upload only the software version is refreshed; name, address and channel data stay
    // as they are. In the other states this is also what moves an item back to the address its
    // device really answers from.
    if (m_State != RescanWait)
    {
        const wxString name = FromWire(info->name);
        device->SetName(name);
        device->SetIpAddressText(IpToString(sender));
        device->SetIpAddress(sender);
        tsUpdateChannelInfo& kept = device->Model().ChannelInfo();
        kept.name = name;
        kept.mask = info->mask;
        kept.gateway = info->gateway;
        kept.platform = info->platform;
        kept.serial = info->serial == 0xFFFF ? -1 : info->serial;
    }
    if (created)
    {
        // Until the pool accepts the device it belongs to this method, which must delete it when
        // there is no pool or Add refuses.
        if (m_Pool == nullptr || !m_Pool->Add(device, true, false))
        {
            delete device;
            return;
        }
        DebugPrint("Update channel: new device " + device->GetName() + " (" +
                   IpToString(sender) + ")\n");
    }
    // Comes last, so that views see the complete set of new values in one event.
    Announce(device);
}

// Overwrites m_Current without releasing it, so call ReleaseCurrent first or the old device keeps
// its reference. The caller also has to take the device out of m_Devices, since the one reference
// now belongs to m_Current.
void tsUpdateSocket::SetCurrent(tsVEKNode* device)
{
    // The device keeps the reference it had as a listed one.
    m_Current = device;
}

// With restoreNote the text in m_SavedNote goes back to the device. Callers that want another
// final note, such as the one for a missing answer, put it in m_SavedNote beforehand.
void tsUpdateSocket::ReleaseCurrent(bool restoreNote)
{
    if (m_Current == nullptr)
        return;
    if (restoreNote)
    {
        SetNote(m_Current, m_SavedNote);
        Announce(m_Current);
    }
    m_Current->RemoveReference(this);
    m_Current = nullptr;
}

void tsUpdateSocket::ClearList()
{
    for (tsVEKNode* device : m_Devices)
        device->RemoveReference(this);
    m_Devices.clear();
}

// Drops pointers to a device that is going away, without RemoveReference. Losing the current
// device ends the running operation, because the upload steps have no target without it.
void tsUpdateSocket::OnObjectDeleted(wxCommandEvent& event)
{
    wxObject* gone = event.GetEventObject();
    if (m_Current != nullptr && AsEventObject(m_Current) == gone)
    {
        m_Current = nullptr;
        EnterState(Idle);
        return;
    }
    std::erase_if(m_Devices, [gone](tsVEKNode* d) { return AsEventObject(d) == gone; });
}

// Returns true when the operation must not start, after telling the user why. A closed socket is
// reported ahead of a busy one.
bool tsUpdateSocket::RefuseWhenClosedOrBusy()
{
    if (!IsOpen())
    {
        kbShowMessage("The Firmware Update Socket is not open: UDP port 6464 could not be "
                      "used.",
                      "Message", wxOK);
        return true;
    }
    if (IsBusy())
    {
        kbShowMessage(kBusyText, "Message", wxOK);
        return true;
    }
    return false;
}

bool tsUpdateSocket::SelectDevices(const wxString& caption)
{
    // Must come before ClearList: a running upload still needs the devices listed in m_Devices.
    if (RefuseWhenClosedOrBusy())
        return false;
    // Releases devices left over from an earlier operation, for example one cancelled in a dialog.
    ClearList();
    kbObjectWithPropertiesPool selected;
    if (m_Pool != nullptr)
        m_Pool->GetSelectedObjects(&selected, "GenericDescription==Network Item");
    for (kbObjectWithProperties* object : selected)
    {
        if (auto* node = dynamic_cast<tsVEKNode*>(object))
        {
            // Each listed device gets one reference, given back by ClearList, or by ReleaseCurrent
            // once the device has moved to m_Current.
            node->AddReference(this);
            m_Devices.push_back(node);
        }
    }
    if (m_Devices.empty())
    {
        kbShowMessage("No Device Selected", caption, wxOK);
        return false;
    }
    return true;
}

// ---- operations ----

void tsUpdateSocket::StartOperation(int scanCount)
{
    if (!IsOpen())
    {
        RefuseWhenClosedOrBusy();
        // Cleared so that a follow-up set by the caller does not linger on a channel that cannot
        // run it.
        m_PendingState = 0;
        return;
    }
    if (IsBusy())
        return;
    EnterState(Scan);
    m_Retries = scanCount;
    m_Wait = 0;
}

bool tsUpdateSocket::UpdateFirmware()
{
    if (!SelectDevices("Update Firmware"))
        return false;
    const wxString type = m_Devices.front()->GetItemType();
    const std::size_t before = m_Devices.size();
    // One firmware file serves the whole run, so only devices of the first one's type stay. The
    // predicate is applied once to each element, so each dropped device loses exactly one
    // reference.
    std::erase_if(m_Devices, [this, &type](tsVEKNode* d) {
        if (d->GetItemType() == type)
            return false;
        d->RemoveReference(this);
        return true;
    });
    if (m_Devices.size() != before)
    {
        kbShowMessage("Various Node types are selected. Only the '" + type + "' will be updated.",
                      "Warning", wxOK | wxICON_EXCLAMATION);
    }
    m_PendingState = SelectFirmware;
    StartOperation(2);
    return true;
}

int tsUpdateSocket::SetIpAddress()
{
    if (!SelectDevices("Set IP"))
        return 0;
    m_PendingState = IpSettings;
    StartOperation(10);
    return 0;
}

void tsUpdateSocket::SelectFirmwareFile()
{
    if (m_Devices.empty())
    {
        EnterState(Idle);
        return;
    }
    // SetCurrent does not release what it replaces.
    ReleaseCurrent(false);
    SetCurrent(m_Devices.front());
    m_Devices.pop_front();
    const wxString message = "Select new Firmware for the " + m_Current->GetItemType();
    wxString path;
    // Ticks go on while the dialog is open: the step must not run a second time.
    m_InDialog = true;
    if (m_Hooks.chooseFirmwareFile)
        path = m_Hooks.chooseFirmwareFile(message, m_LastFirmwarePath);
    else
    {
        wxFileDialog dialog(m_Owner, message, wxString(), m_LastFirmwarePath,
                            "Firmware (*dfu)|*dfu", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                            wxDefaultPosition, wxDefaultSize, "filedlg");
        if (dialog.ShowModal() == wxID_OK)
            path = dialog.GetPath();
    }
    m_InDialog = false;
    if (m_Current == nullptr || path.empty())
    {
        // Cancelled, or the device was deleted meanwhile.
        EnterState(Idle);
        return;
    }
    m_LastFirmwarePath = path;
    // The key is fetched for each load, so a changed setting applies to the next file chosen.
    const kbDescrambleKey key = m_Hooks.descrambleKey ? m_Hooks.descrambleKey() : ReadDescrambleKey();
    switch (m_Image.Load(path.utf8_string(), key))
    {
    case kbFirmwareImageError::CannotOpen:
        EnterState(Idle);
        return;
    case kbFirmwareImageError::Wrong:
        kbShowMessage(wxString::FromUTF8(m_Image.WrongMessage()), "Error", wxOK | wxICON_ERROR);
        EnterState(Idle);
        return;
    case kbFirmwareImageError::None:
        break;
    }
    m_UnsuitableShown = false;
    // Start of a new run: the notice about unsuitable devices may appear once more.
    m_BlockOffset = 0;
    EnterState(NextDeviceState);
    // Progress texts overwrite the note from the next tick on, so the user's own text has to be
    // saved before that.
    m_SavedNote = m_Current->GetNote();
}

bool tsUpdateSocket::ConfigureIpSettings()
{
    if (m_Devices.empty())
    {
        EnterState(Idle);
        return false;
    }
    // StartOperation ignores calls while the channel is busy, so the state must be Idle before the
    // second scan is requested below. It also leaves the channel idle if the dialog is cancelled.
    EnterState(Idle);
    tsVEKNode* first = m_Devices.front();
    const tsUpdateChannelInfo& kept = first->Model().ChannelInfo();
    IpChoice choice;
    bool ok = false;
    // Keeps Tick from stepping and OnTimer from stopping the timer while the dialog is open.
    // Replies are still handled meanwhile.
    m_InDialog = true;
    if (m_Hooks.askIpSettings)
        ok = m_Hooks.askIpSettings(first->GetIpAddress(), kept.mask, kept.gateway, choice);
    else
    {
        kbIpSettingsDialog dialog(m_Owner, wxID_ANY, first->GetIpAddress(), kept.mask,
                                  kept.gateway, "Configure IP Settings");
        ok = dialog.ShowModal() == wxID_OK;
        choice.dynamic = dialog.GetMode() == 0;
        choice.address = dialog.GetIpAddress();
        choice.mask = dialog.GetNetworkMask();
        choice.gateway = dialog.GetGateway();
    }
    m_InDialog = false;
    if (!ok)
        return true;
    // Resets address, mask and gateway to 0, so values typed before switching to dynamic are not
    // sent.
    if (choice.dynamic)
        choice = IpChoice{};
    else if (choice.address == 0 || choice.mask == 0)
    {
        kbShowMessage("Invalid Address", "Warning", wxOK);
        ClearList();
        return false;
    }
    // Kept in a member because the sending happens ticks later, in the SetIp state, after another
    // ten scan passes.
    m_NewIp = choice;
    m_PendingState = SetIp;
    StartOperation(10);
    return true;
}

void tsUpdateSocket::SendIpSettings()
{
    if (m_State != Idle && m_State != SetIp)
        return;
    std::vector<tsVEKNode*> targets;
    for (tsVEKNode* device : m_Devices)
    {
        const int serial = device->Model().ChannelInfo().serial;
        // Unserialised devices would all take the message: one address for many.
        if (serial == 0 || serial == -1)
        {
            Log("Set IP: " + device->GetName() + " reports no serial number and was left out");
            continue;
        }
        targets.push_back(device);
    }
    if (!m_NewIp.dynamic && !targets.empty())
    {
        // Further devices count the last octet up; it must stay a host address.
        const std::uint32_t last = m_NewIp.address >> 24;
        // Starting at .250, five devices end at .254 and pass, while six would need .255 and are
        // refused. Without the check the sum would run out of the top byte and wrap round to low
        // octets.
        if (last + targets.size() - 1 > 254)
        {
            kbShowMessage(wxString::Format("Set IP: %zu devices do not fit from %s on (the "
                                           "last octet would pass 254).",
                                           targets.size(),
                                           IpToString(TableToHost(m_NewIp.address))),
                          "Warning", wxOK);
            ClearList();
            return;
        }
    }
    const std::vector<std::uint32_t> broadcasts = Broadcasts();
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        tsVEKNode* device = targets[i];
        const tsUpdateChannelInfo& kept = device->Model().ChannelInfo();
        const std::uint32_t address =
            m_NewIp.dynamic ? 0 : m_NewIp.address + (static_cast<std::uint32_t>(i) << 24);
        const auto message = kbUpdate::BuildIpSettings(static_cast<std::uint16_t>(kept.serial),
                                                       kept.platform, address, m_NewIp.mask,
                                                       m_NewIp.gateway);
        // Goes out twice to each destination because UDP may drop a datagram and no
        // acknowledgement of this message is handled here. It is broadcast, with the serial and
        // platform inside saying which device is meant.
        Send(message, kAllOnes);
        Send(message, kAllOnes);
        for (std::uint32_t b : broadcasts)
        {
            Send(message, b);
            Send(message, b);
        }
        const std::uint32_t host = TableToHost(address);
        // A check is pointless for a dynamic address, which is not known here, and for one that
        // does not change.
        if (host != 0 && host != device->GetIpAddress() && kept.serial >= 0)
        {
            // At most one check per device: an earlier unanswered one is replaced.
            std::erase_if(m_AddressChecks, [&](const AddressCheck& c)
                          { return c.serial == kept.serial && c.platform == kept.platform; });
            // Must run before SetIpAddress below, which overwrites the old address needed as
            // "from".
            m_AddressChecks.push_back({kept.serial, kept.platform, device->GetIpAddress(), host});
        }
        // The item takes the new address at once, without proof. If the device still answers from
        // the old one, UpdateDeviceFromReply finds it by serial and sets the address back.
        device->SetIpAddress(host);
        device->SetIpAddressText(IpToString(host));
        device->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    }
    ClearList();
}

// Finishes the current device and takes the next from the list, or goes idle when none is left.
// The old note must be restored before m_SavedNote is filled with the next device's note.
void tsUpdateSocket::NextDevice()
{
    if (!m_Devices.empty())
    {
        EnterState(NextDeviceState);
        ReleaseCurrent(true);
        SetCurrent(m_Devices.front());
        m_Devices.pop_front();
        m_SavedNote = m_Current->GetNote();
        return;
    }
    EnterState(Idle);
    ReleaseCurrent(true);
}

// Ends the whole run, not just this device: the remaining ones are released. The message box comes
// last because ticks go on while it is open, and by then they find an idle channel. The next idle
// tick releases m_Current.
void tsUpdateSocket::Fail(const wxString& text)
{
    if (m_Current != nullptr)
    {
        SetNote(m_Current, m_SavedNote);
        Announce(m_Current);
    }
    EnterState(Idle);
    ClearList();
    Log(text);
    kbShowMessage(text, "Message", wxOK);
}

// Resets the tick count of the state but not m_Wait or m_Retries: a remaining wait also delays the
// new state. A caller that needs other values sets them itself.
void tsUpdateSocket::EnterState(int state)
{
    m_State = state;
    m_StateTicks = 0;
    // The tick sleeps while the channel is idle: work wakes it.
    if (state != Idle && IsOpen() && !m_Timer.IsRunning())
    {
        m_Timer.Start(TickMs, wxTIMER_CONTINUOUS);
    }
}

wxString tsUpdateSocket::GetStatusText() const
{
    switch (m_State)
    {
    case Scan: return "Scanning for devices";
    case NextDeviceState: return "Ready";
    case PlatformScan: return "Checking Platform";
    case ConnectState:
    case EraseStart: return "Connecting";
    case EraseState: return "Erasing";
    case Write: return wxString::Format("Writing %u%%", m_Image.ProgressPercent(m_BlockOffset));
    case DisconnectState: return "Disconnecting";
    // States without a text, such as the rescan after an upload, show an empty note.
    default: return wxString();
    }
}

// ---- events ----

void tsUpdateSocket::OnTimer(wxTimerEvent&)
{
    Tick();
    // An idle channel has nothing to step: no wake-up ten times a second for nothing.
    if (m_State == Idle && m_PendingState == 0 && m_Wait == 0 && m_Current == nullptr &&
        !m_InDialog)
    {
        m_Timer.Stop();
    }
}

void tsUpdateSocket::Tick()
{
    if (m_InDialog)
        return;
    // Done ahead of the wait below, so progress stays fresh during long waits. The text replaces
    // the device's note until m_SavedNote is put back.
    if (IsBusy() && m_Current != nullptr)
    {
        SetNote(m_Current, GetStatusText());
        Announce(m_Current);
    }
    // A wait of 10 skips ten ticks and the eleventh acts. Skipped ticks do not count towards
    // WaitLimitTicks, which at 100 ms a tick gives about 30 seconds.
    if (m_Wait > 0)
    {
        --m_Wait;
        return;
    }
    ++m_StateTicks;
    const bool waitedTooLong = m_StateTicks > WaitLimitTicks;
    switch (m_State)
    {
    case Idle:
        // The note is not touched here: it was either restored before the state became Idle or not
        // yet overwritten.
        ReleaseCurrent(false);
        if (m_PendingState != 0)
        {
            EnterState(m_PendingState);
            m_PendingState = 0;
        }
        break;
    case Scan:
        if (m_Retries > 0)
        {
            --m_Retries;
            m_Wait = 0;
            SendScanRequest(kAllOnes);
            for (std::uint32_t b : Broadcasts())
            {
                DebugPrint(IpToString(b) + "\n");
                SendScanRequest(b);
            }
        }
        else
            EnterState(Idle);
        break;
    case NextDeviceState:
        if (m_Current == nullptr)
            EnterState(Idle);
        else if (m_Current->GetIpAddress() == 0)
        {
            if (waitedTooLong)
            {
                Log(m_Current->GetName() + ": no IP address, not updated");
                m_SavedNote = kNoAnswerNote;
                NextDevice();
            }
        }
        else
        {
            m_Target = m_Current->GetIpAddress();
            SendScanRequest(m_Target);
            // With the two retries this makes three requests, 1.1 seconds apart, before the run
            // fails after about 3.3 seconds.
            m_Wait = 10;
            m_Retries = 2;
            EnterState(PlatformScan);
        }
        break;
    case PlatformScan:
        if (m_Retries > 0)
        {
            --m_Retries;
            SendScanRequest(m_Target);
            m_Wait = 10;
        }
        else
            Fail("Unable to get the platform of device..");
        break;
    case ConnectState:
        if (m_Retries > 0)
        {
            // Sets no wait, so the request is repeated at every tick until it is accepted or the
            // 30 retries are used up.
            --m_Retries;
            SendConnect();
        }
        else
            Fail("Unable to connect to device..");
        break;
    case EraseStart:
        SendErase();
        m_Retries = 20;
        EnterState(EraseState);
        break;
    case EraseState:
        if (m_Retries > 0)
        {
            --m_Retries;
            // Erasing takes its time: after each repeated request the device gets ten seconds to
            // answer. Twenty retries add up to a little over three minutes.
            m_Wait = 100;
            SendErase();
        }
        else
            Fail("Unable to erase the device..");
        break;
    case Write:
        if (m_Retries > 0)
        {
            --m_Retries;
            SendBlock();
            m_Wait = 10;
        }
        else
            Fail("Unable to write to the device..");
        break;
    case Rescan:
        m_ElapsedMs = 0;
        SendScanRequest(m_Target);
        EnterState(RescanWait);
        break;
    case RescanWait:
    case DisconnectState:
        if (waitedTooLong)
        {
            Log((m_Current != nullptr ? m_Current->GetName() : wxString()) +
                ": no answer after the upload");
            m_SavedNote = kNoAnswerNote;
            NextDevice();
            break;
        }
        if (m_State == RescanWait)
        {
            m_ElapsedMs += TickMs;
            // One request went out in Rescan; the device then has a second to restart before it is
            // asked at every tick, from the eleventh on.
            if (m_ElapsedMs > 1000)
                SendScanRequest(m_Target);
        }
        break;
    case SetIp:
        SendIpSettings();
        EnterState(Idle);
        // Asked again once a device had time to take its address: one that answers from the
        // old address did not take the new one, and its item goes back to where it answers.
        if (!m_AddressChecks.empty())
        {
            // Set after the step to Idle, and only if a check is open: 20 ticks of wait, then 20
            // scan passes, one a tick.
            EnterState(Scan);
            m_Retries = CheckScans;
            m_Wait = CheckDelayTicks;
        }
        break;
    case SelectFirmware:
        SelectFirmwareFile();
        break;
    case IpSettings:
        ConfigureIpSettings();
        break;
    default:
        EnterState(Idle);
        break;
    }
}

void tsUpdateSocket::ReadPackets()
{
    if (!IsOpen())
        return;
    // The buffer is local because a handler may open a message box, whose event loop can call
    // ReadPackets again. The span passed on is valid only during the call.
    std::vector<std::uint8_t> buffer(kbUpdate::MaxDatagram);
    std::uint32_t sender = 0;
    while (const std::size_t n = m_Socket->ReceiveFrom(buffer.data(), buffer.size(), sender))
        HandleDatagram(std::span<const std::uint8_t>(buffer.data(), n), sender);
}

void tsUpdateSocket::HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender)
{
    const auto command = kbUpdate::ReplyCommand(datagram);
    if (!command)
        return;
    // m_Target keeps the address of the last device after a run, so the sender alone does not
    // prove that an upload is under way.
    const bool fromTarget = sender == m_Target && m_Current != nullptr;
    switch (*command)
    {
    case kbUpdate::InfoReply:
        if (m_State == Idle || m_State == Scan)
            UpdateDeviceFromReply(sender, datagram);
        else if (m_State == PlatformScan && fromTarget)
        {
            const auto info = kbUpdate::ParseInfoReply(datagram);
            if (!info)
                return;
            DebugPrint("Received ST_PLATFORM_SCAN\n");
            // A mismatch skips just this device, whereas a missing answer ends the whole run
            // through Fail.
            if (info->platformBytes == m_Image.PlatformBytes())
            {
                m_BlockOffset = 0;
                EnterState(ConnectState);
                SendConnect();
                m_Retries = 30;
                return;
            }
            EnterState(NextDeviceState);
            m_Current->SetSelected(false, false);
            Log(m_Current->GetName() + ": the firmware is not for this device, not updated");
            NextDevice();
            if (!m_UnsuitableShown)
            {
                // Set before the box opens: replies keep arriving while it is shown, and another
                // unsuitable device must not open a second one.
                m_UnsuitableShown = true;
                kbShowMessage("Some of the devices are not updated because the selected "
                              "firmware is not suitable for them.",
                              "Message", wxOK);
            }
        }
        else if (m_State == RescanWait && kbUpdate::ParseInfoReply(datagram))
        {
            UpdateDeviceFromReply(sender, datagram);
            NextDevice();
        }
        break;
    case kbUpdate::ConnectAccepted:
        if (m_State == ConnectState && fromTarget)
        {
            EnterState(EraseStart);
            // Five seconds of pause before EraseStart sends the first erase request.
            m_Wait = 50;
        }
        break;
    case kbUpdate::EraseDone:
    case kbUpdate::EraseDoneAlt:
        if (m_State == EraseState && fromTarget)
        {
            m_BlockOffset = 0;
            EnterState(Write);
            SendBlock();
            m_Retries = 20;
            // The first block gets ten seconds before it is repeated; later ones get two seconds
            // and five retries.
            m_Wait = 100;
        }
        break;
    case kbUpdate::BlockAccepted:
    case kbUpdate::BlockAcceptedAlt:
        if (m_State == Write && fromTarget)
        {
            m_BlockOffset += kbUpdate::BlockSize;
            // An image of two and a half blocks takes three: the offset passes one and two block
            // sizes, each sending another block, and at three it is past the end and the upload
            // disconnects.
            if (m_BlockOffset < m_Image.Size())
            {
                SendBlock();
                m_Retries = 5;
                m_Wait = 20;
            }
            else
            {
                EnterState(DisconnectState);
                SendDisconnect();
            }
        }
        break;
    case kbUpdate::DisconnectAccepted:
        if (m_State == DisconnectState && fromTarget)
        {
            EnterState(Rescan);
            m_BlockOffset = 0;
            if (m_Current->GetStatus() == tsNetworkItemStatus::FoundByUpdateChannel)
                m_Current->SetStatus(tsNetworkItemStatus::Lost);
        }
        break;
    default:
        break;
    }
}
