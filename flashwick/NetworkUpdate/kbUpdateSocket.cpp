/*
 * Scans the network for devices and writes firmware to the selected ones over UDP, one at a time.
 * In its state machine Tick sends, resends and gives up, while HandleDatagram and HandleRunReply
 * move the state on when an answer arrives. A receiver thread only copies datagrams into a locked
 * queue; the user-interface thread drains it and handles them. LoadFirmware starts a run, and
 * deselecting a finished device leads NextDevice to the following one. Start sets up ticks and
 * receiving; StopReceiving must join the thread before the transport goes away.
 */
#include "NetworkUpdate/kbUpdateSocket.h"
#include "platform/FileWrite.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <fstream>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "NetworkUpdate/kbUpdateDevice.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "platform/AdapterTable.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"

kbUpdateSocket* gUpdateSocket = nullptr;
// Goes up when a device confirms its new MAC and serial; a failed or unanswered write leaves it as
// it is.
int gNextSerial = 1;
int gLastMacPlatform = -1;

namespace
{
wxString ChooseImageFile(wxWindow* parent, const wxString& proposed)
{
    wxFileDialog dialog(parent, _("Select new Firmware"), wxString(), proposed,
                        "Firmware (*dfu)|*dfu", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// Gives the selected devices in the pool's order. IpSettingsPlan and SendIpSettings both number
// addresses by it, so the preview and the sent settings agree.
std::vector<kbUpdateDevice*> SelectedDevices()
{
    std::vector<kbUpdateDevice*> devices;
    if (gDevicePool == nullptr)
    {
        return devices;
    }
    kbObjectWithPropertiesPool selected;
    gDevicePool->GetSelectedObjects(&selected, wxString());
    for (kbObjectWithProperties* object : selected)
    {
        if (auto* device = dynamic_cast<kbUpdateDevice*>(object))
        {
            devices.push_back(device);
        }
    }
    return devices;
}
} // namespace

// Takes over a given transport, or opens a UDP socket on the update port. When that fails the
// object still exists, with the reason in m_OpenError: Send then returns false and Start runs the
// tick timer without a receiver thread.
kbUpdateSocket::kbUpdateSocket(wxWindow* parent,
                               std::unique_ptr<platform::DatagramSocket> transport)
    : m_Parent(parent), m_Chooser(ChooseImageFile)
{
    if (transport == nullptr)
    {
        auto udp = std::make_unique<platform::UdpSocket>();
        platform::UdpSocket::Options options;
        options.port = kbUpdate::Port;
        options.receiveBufferBytes = 256 * 1024;
        if (udp->Open(options))
        {
            transport = std::move(udp);
        }
        else
        {
            m_OpenError = "socket error: " + udp->LastError();
        }
    }
    m_Transport = std::move(transport);
    gUpdateSocket = this;
}

kbUpdateSocket::~kbUpdateSocket()
{
    // Comes first, because the thread uses the transport and this object, and destroying a
    // std::thread that is still joinable ends the program.
    StopReceiving();
    // The devices outlive the socket in the pool: they must not send to it any more.
    if (gDevicePool != nullptr)
    {
        for (kbObjectWithProperties* object : gDevicePool->GetObjects())
        {
            object->RemoveReference(this);
        }
    }
    // A socket made later may have taken over the global pointer, which must then stay.
    if (gUpdateSocket == this)
    {
        gUpdateSocket = nullptr;
    }
}

// Sends one datagram to the update port of host, an IPv4 address as text. The log shows -1 for a
// missing transport or bad address, otherwise errno. The run's senders ignore the result: a failed
// send is treated like a lost datagram, and Tick's retries cover it.
bool kbUpdateSocket::Send(std::span<const std::uint8_t> data, const std::string& host)
{
    std::uint32_t address = 0;
    if (m_Transport == nullptr || !platform::ParseIpv4(host, address))
    {
        DebugPrint(wxString::Format("Write Datagram Socket Failed.<%d>", -1));
        return false;
    }
    if (!m_Transport->SendTo({address, kbUpdate::Port}, data))
    {
        DebugPrint(wxString::Format("Write Datagram Socket Failed.<%d>", errno));
        return false;
    }
    return true;
}

void kbUpdateSocket::SendInfoRequest(std::uint32_t address)
{
    Send(kbUpdate::BuildScanRequest(), kbUpdate::AddressText(address));
}

void kbUpdateSocket::SendInfoBurst()
{
    SendInfoRequest(LimitedBroadcast);
    // One unreachable network does not keep the request from the others.
    for (std::uint32_t b : m_Broadcasts)
    {
        SendInfoRequest(b);
    }
}

void kbUpdateSocket::SendConnect(std::uint32_t address)
{
    Send(kbUpdate::BuildConnect(address), kbUpdate::AddressText(address));
}

void kbUpdateSocket::SendDisconnect(std::uint32_t address)
{
    Send(kbUpdate::BuildDisconnect(address), kbUpdate::AddressText(address));
}

void kbUpdateSocket::SendErase(std::uint32_t address)
{
    Send(kbUpdate::BuildErase(m_Image.EraseParameter()), kbUpdate::AddressText(address));
}

// Passing the same offset again repeats a block, which is how Tick covers a lost block or a lost
// answer.
void kbUpdateSocket::SendBlock(std::uint32_t address, std::size_t offset)
{
    Send(kbUpdate::BuildBlock(m_Image.Bytes(), offset), kbUpdate::AddressText(address));
}

bool kbUpdateSocket::SendIdentify(std::uint16_t time)
{
    if (m_State != Idle)
    {
        return false;
    }
    for (kbUpdateDevice* device : SelectedDevices())
    {
        Send(kbUpdate::BuildIdentify(device->m_Serial, device->m_PlatformCode, time),
             kbUpdate::AddressText(LimitedBroadcast));
    }
    return true;
}

// Sends the new MAC and serial once and waits for the answer, which HandleDatagram accepts only
// from m_CurrentAddress. There is no resend: m_Wait is 0 and m_Retries merely counts ticks, so
// after ReplyWaitTicks of them the next tick reports failure.
bool kbUpdateSocket::SendMacAndSerial(kbUpdateDevice* device, std::array<std::uint8_t, 6> mac,
                                      std::uint16_t serial)
{
    if (m_State != Idle || device == nullptr)
    {
        return false;
    }
    Send(kbUpdate::BuildMacAndSerial(mac, serial, device->m_PlatformCode),
         device->m_IpAddress.GetValue().ToStdString());
    m_State = WaitingForMac;
    m_CurrentAddress = device->m_Address;
    m_Retries = ReplyWaitTicks;
    m_Wait = 0;
    return true;
}

// A serial of 0xFFFF stands for no serial number. Such devices are left out for fixed addresses
// but kept for dynamic addressing.
std::vector<kbUpdateDevice*> kbUpdateSocket::IpSettingsTargets(bool dynamic)
{
    std::vector<kbUpdateDevice*> targets;
    for (kbUpdateDevice* device : SelectedDevices())
    {
        if (dynamic || device->m_Serial != 0xFFFF)
        {
            targets.push_back(device);
        }
    }
    return targets;
}

// Devices get consecutive addresses, and only the last octet may count up. From 250 on, five
// devices fit (250 + 5 - 1 = 254) and six do not. No targets counts as a fit, which also keeps
// count - 1 from wrapping.
bool kbUpdateSocket::IpAddressesFit(std::uint32_t address)
{
    const std::size_t count = IpSettingsTargets(false).size();
    if (count == 0 || (address & 0xFF) + count - 1 <= 254)
    {
        return true;
    }
    kbShowMessage(wxString::Format(_("Set IP: %zu devices do not fit from %s on (the last "
                                     "octet would pass 254)."),
                                   count, kbUpdate::AddressText(address)),
                  _("Warning"), wxOK | wxICON_WARNING);
    return false;
}

wxString kbUpdateSocket::IpSettingsPlan(std::uint32_t address)
{
    wxString text;
    std::uint32_t next = address;
    for (kbUpdateDevice* device : SelectedDevices())
    {
        if (device->m_Serial == 0xFFFF)
        {
            text +=
                wxString::Format(_("%s: no serial number, left out"), device->m_Name.GetValue()) +
                "\n";
            continue;
        }
        text += wxString::Format("%s: %s\n", device->m_SerialNr.GetValue(),
                                 kbUpdate::AddressText(next));
        // Goes up only for devices that take part, which matches the index into targets in
        // SendIpSettings.
        ++next;
    }
    return text;
}

// Gives the selected devices consecutive addresses starting at address; address 0 means dynamic
// addressing and sends zero for mask and gateway too. When another job is running or the range
// does not fit, nothing is sent at all.
bool kbUpdateSocket::SendIpSettings(std::uint32_t address, std::uint32_t mask,
                                    std::uint32_t gateway)
{
    if (m_State != Idle)
    {
        return false;
    }
    const bool dynamic = address == 0;
    const std::vector<kbUpdateDevice*> targets = IpSettingsTargets(dynamic);
    for (kbUpdateDevice* device : SelectedDevices())
    {
        if (std::find(targets.begin(), targets.end(), device) == targets.end())
        {
            DebugPrint("Set IP: " + device->m_Name.GetValue() +
                       " reports no serial number and was left out\n");
        }
    }
    if (!dynamic && !IpAddressesFit(address))
    {
        return false;
    }
    // The shared builder takes the values first octet lowest, as the main program sends them.
    auto tableOrder = [](std::uint32_t a) {
        return ((a & 0xFF) << 24) | ((a & 0xFF00) << 8) | ((a >> 8) & 0xFF00) | (a >> 24);
    };
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const std::uint32_t next = dynamic ? 0 : address + static_cast<std::uint32_t>(i);
        const auto message = kbUpdate::BuildIpSettings(
            targets[i]->m_Serial, targets[i]->m_PlatformCode, tableOrder(next),
            dynamic ? 0 : tableOrder(mask), dynamic ? 0 : tableOrder(gateway));
        // No answer is awaited, so each message goes out twice per broadcast address in case one
        // datagram is lost. It can be broadcast because it names its device by serial and platform
        // code.
        for (int twice = 0; twice < 2; ++twice)
        {
            Send(message, kbUpdate::AddressText(LimitedBroadcast));
        }
        for (std::uint32_t b : m_Broadcasts)
        {
            for (int twice = 0; twice < 2; ++twice)
            {
                Send(message, kbUpdate::AddressText(b));
            }
        }
    }
    return true;
}

void kbUpdateSocket::SendScreenRequest(std::uint32_t address)
{
    Send(kbUpdate::BuildScreenRequest(), kbUpdate::AddressText(address));
    // Asking again replaces the earlier entry, so each address has at most one open request. Tick
    // removes it once its deadline has passed.
    std::erase_if(m_ScreenAsked, [address](const auto& a) { return a.first == address; });
    m_ScreenAsked.emplace_back(address, m_TickCount + ReplyWaitTicks);
}

// Fetches one datagram directly, without the queue and its limits. Returns 0 when nothing came or
// there is no transport; data beyond capacity is cut off.
std::size_t kbUpdateSocket::ReceiveFrom(std::uint8_t* buffer, std::size_t capacity,
                                        std::uint32_t& sender)
{
    sender = 0;
    if (m_Transport == nullptr || buffer == nullptr || m_Transport->Receive(m_Batch, 0) <= 0)
    {
        return 0;
    }
    const auto data = m_Batch.Data(0);
    const std::size_t n = std::min(capacity, data.size());
    std::copy_n(data.begin(), n, buffer);
    sender = m_Batch.From(0).address;
    return n;
}

int kbUpdateSocket::ReceivePending()
{
    std::vector<std::uint8_t> buffer(kbUpdate::MaxDatagram);
    int count = 0;
    std::uint32_t sender = 0;
    // Bounded, so that a flood cannot keep the user-interface thread here.
    for (; count < 256; ++count)
    {
        const std::size_t n = ReceiveFrom(buffer.data(), buffer.size(), sender);
        if (n == 0)
        {
            break;
        }
        HandleDatagram(std::span<const std::uint8_t>(buffer.data(), n), sender);
    }
    return count;
}

// Decides what an incoming datagram may do. Info replies refresh the device list while idle or
// scanning; in other states they go on to HandleRunReply like the remaining run answers, and only
// from the device being worked on. Datagrams without a reply command or from outside the chosen
// subnet are ignored.
void kbUpdateSocket::HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender)
{
    const auto command = kbUpdate::ReplyCommand(datagram);
    if (!command || !FromChosenInterface(sender))
    {
        return;
    }
    switch (*command)
    {
    case kbUpdate::InfoReply:
        if (m_State == Idle || m_State == Scanning)
        {
            if (const auto reply = kbUpdate::ParseInfoReply(datagram, kbUpdate::HeaderSize))
            {
                UpdateDevice(sender, *reply);
            }
            return;
        }
        break;
    case kbUpdate::MacAndSerialDone:
    case kbUpdate::MacAndSerialFailed:
        // Only the device asked, and only while its answer is awaited: a late or stray
        // answer must not clear the list or count the serial on.
        if (m_State != WaitingForMac || sender != m_CurrentAddress)
        {
            return;
        }
        // Idle has to be set before StartScan, which does nothing in any other state.
        m_State = Idle;
        m_CurrentAddress = 0;
        if (*command == kbUpdate::MacAndSerialDone)
        {
            ++gNextSerial;
            if (gDevicePool != nullptr)
            {
                gDevicePool->Clear(true, true, true);
            }
            StartScan();
            ShowMessage(_("MAC And Serial Succesfully set!"));
        }
        else
        {
            ShowMessage(_("Failed Setting MAC And Serial"));
        }
        return;
    case kbUpdate::ScreenReply:
    {
        // One save per request, and only from a device asked lately: nobody else can make
        // the program open file dialogs.
        const auto asked = std::find_if(m_ScreenAsked.begin(), m_ScreenAsked.end(),
                                        [&](const auto& a) { return a.first == sender; });
        if (asked == m_ScreenAsked.end())
        {
            return;
        }
        // Used up before parsing, so a reply that cannot be read spends the request too.
        m_ScreenAsked.erase(asked);
        if (const auto reply = kbUpdate::ParseScreenReply(datagram))
        {
            // The picture size follows from the width and height in the reply, so it is limited
            // before the saver gets it. The 64 bytes are the headers and palette.
            if (ScreenImageBytes(*reply).size() > 64 + kbUpdate::MaxScreenBitmap)
            {
                return;
            }
            if (m_ScreenSaver)
            {
                m_ScreenSaver(m_Parent, *reply);
            }
        }
        return;
    }
    default:
        break;
    }
    if (sender == m_CurrentAddress && m_CurrentAddress != 0)
    {
        HandleRunReply(*command, datagram, sender);
    }
}

// Advances the update of one device on its answers. Each state takes only the answer it waits for;
// anything else is dropped and left to Tick's retries. Connected and Disconnected have no case
// here, because Tick alone moves them on.
void kbUpdateSocket::HandleRunReply(std::uint16_t command, std::span<const std::uint8_t> datagram,
                                    std::uint32_t sender)
{
    switch (m_State)
    {
    case CheckPlatform:
        if (command == kbUpdate::InfoReply)
        {
            const auto reply = kbUpdate::ParseInfoReply(datagram);
            if (!reply)
            {
                return;
            }
            // Checked before anything is erased. A device of another platform is deselected and
            // the run goes on with the next one.
            if (reply->platformBytes == m_Image.PlatformBytes())
            {
                m_WriteOffset = 0;
                m_State = Connecting;
                SendConnect(m_CurrentAddress);
                m_Retries = 30;
                return;
            }
            m_State = NextDevice;
            if (kbUpdateDevice* device = FindDeviceByIp(m_CurrentAddress))
            {
                device->SetSelected(false, true);
            }
            m_CurrentAddress = 0;
            if (!m_UnsuitableShown)
            {
                m_UnsuitableShown = true;
                ShowMessage(_("Some of the devices are not updated because the selected "
                              "firmware is not suitable for them"));
            }
        }
        return;
    case Connecting:
        if (command == kbUpdate::ConnectAccepted)
        {
            m_State = Connected;
            m_Wait = 50;
        }
        return;
    case Erasing:
        if (command == kbUpdate::EraseDone || command == kbUpdate::EraseDoneAlt)
        {
            m_WriteOffset = 0;
            m_State = Writing;
            SendBlock(m_CurrentAddress, 0);
            m_Retries = 20;
            m_Wait = 100;
        }
        return;
    case Writing:
        if (command == kbUpdate::BlockAccepted || command == kbUpdate::BlockAcceptedAlt)
        {
            // Only one block is sent at a time, and its answer moves the offset on. For an image
            // of two and a half blocks the third answer brings the offset to three blocks, past
            // Size(), and the disconnect follows.
            m_WriteOffset += kbUpdate::BlockSize;
            if (m_WriteOffset < m_Image.Size())
            {
                SendBlock(m_CurrentAddress, m_WriteOffset);
                // Each accepted block renews the count, so losses spread over the whole image do
                // not add up to a failure.
                m_Retries = 5;
                m_Wait = 20;
            }
            else
            {
                m_State = Disconnecting;
                SendDisconnect(m_CurrentAddress);
                m_Retries = 2;
                m_Wait = 10;
            }
        }
        return;
    case Disconnecting:
        if (command == kbUpdate::DisconnectAccepted)
        {
            m_State = Disconnected;
            m_ElapsedMs = 0;
            m_Wait = 0;
        }
        return;
    case WaitingAfterUpdate:
        if (command == kbUpdate::InfoReply)
        {
            const auto reply = kbUpdate::ParseInfoReply(datagram, kbUpdate::HeaderSize);
            if (!reply)
            {
                return;
            }
            // Called while the state is still WaitingAfterUpdate, which makes UpdateDevice refresh
            // only the firmware text.
            UpdateDevice(sender, *reply);
            if (reply->noFirmware)
            {
                // The transfer did not arrive whole: the device stays selected for a retry.
                FailRun(_("The device reports no firmware after the update"));
                return;
            }
            m_State = NextDevice;
            if (kbUpdateDevice* device = FindDeviceByIp(m_CurrentAddress))
            {
                // Deselecting marks the device as done; otherwise NextDevice would pick it again
                // and write it once more.
                device->SetSelected(false, true);
            }
            m_CurrentAddress = 0;
        }
        return;
    default:
        return;
    }
}

void kbUpdateSocket::ShowMessage(const wxString& text)
{
    // A box opened inside the datagram handler would hold the socket's further datagrams
    // until it closes; from the application's queue the run goes on under it.
    if (m_Timer && wxTheApp != nullptr)
    {
        wxTheApp->CallAfter([text] { kbShowMessage(text, _("Message"), wxOK | wxCENTRE); });
        return;
    }
    kbShowMessage(text, _("Message"), wxOK | wxCENTRE);
}

// Ends the whole run, not just the current device. In an update the failed device and those after
// it stay selected for another attempt.
void kbUpdateSocket::FailRun(const wxString& message)
{
    // The state is idle before the box opens: ticks and datagrams go on under it.
    m_State = Idle;
    m_CurrentAddress = 0;
    DebugPrint("Run stopped: " + message + "\n");
    ShowMessage(message);
}

// Only sets the state: Tick sends the request on each of the next ten ticks, and the one after
// that returns to idle.
void kbUpdateSocket::StartScan()
{
    if (m_State != Idle)
    {
        return;
    }
    m_State = Scanning;
    m_Retries = 10;
    m_Wait = 0;
}

// Runs one step of the state machine. m_Wait delays the next step: a wait of 10 skips ten ticks
// and the eleventh acts. m_Retries holds the resends left, and the state decides what happens at
// zero. Answers arrive between ticks and may change state, wait and count.
void kbUpdateSocket::Tick()
{
    ++m_TickCount;
    std::erase_if(m_ScreenAsked, [this](const auto& a) { return a.second < m_TickCount; });
    if (m_Wait > 0)
    {
        --m_Wait;
        return;
    }
    switch (m_State)
    {
    case Idle:
        m_CurrentAddress = 0;
        break;
    case Scanning:
        if (m_Retries > 0)
        {
            m_Wait = 0;
            --m_Retries;
            DebugPrint(kbUpdate::AddressText(LimitedBroadcast) + "\n");
            SendInfoRequest(LimitedBroadcast);
            for (std::uint32_t b : m_Broadcasts)
            {
                DebugPrint(kbUpdate::AddressText(b) + "\n");
                SendInfoRequest(b);
            }
        }
        else
        {
            m_State = Idle;
        }
        break;
    case NextDevice:
    {
        // The selection is the work list: the first selected device is next, and when none is left
        // the run is over.
        auto* device = gDevicePool != nullptr
                           ? dynamic_cast<kbUpdateDevice*>(gDevicePool->GetFirstSelected(wxString()))
                           : nullptr;
        if (device == nullptr)
        {
            m_State = Idle;
            m_CurrentAddress = 0;
            break;
        }
        if (device->m_Address == 0)
        {
            // Nothing can be sent to it; leaving it selected would pick it for ever.
            device->SetSelected(false, true);
            break;
        }
        m_CurrentAddress = device->m_Address;
        m_State = CheckPlatform;
        SendInfoRequest(m_CurrentAddress);
        // Together with the send above this makes three attempts, at ticks 0, 11 and 22; without
        // an answer the run fails at tick 33.
        m_Wait = 10;
        m_Retries = 2;
        break;
    }
    case CheckPlatform:
        if (m_Retries > 0)
        {
            --m_Retries;
            SendInfoRequest(m_CurrentAddress);
            m_Wait = 10;
        }
        else
        {
            FailRun(_("unable to connect to device"));
        }
        break;
    case Connecting:
        if (m_Retries > 0)
        {
            --m_Retries;
            SendConnect(m_CurrentAddress);
        }
        else
        {
            FailRun(_("unable to connect to device"));
        }
        break;
    case Connected:
        SendErase(m_CurrentAddress);
        m_Retries = 20;
        m_State = Erasing;
        break;
    case Erasing:
        if (m_Retries > 0)
        {
            m_Wait = 100;
            --m_Retries;
            SendErase(m_CurrentAddress);
        }
        else
        {
            FailRun(_("unable to erase the device"));
        }
        break;
    case Writing:
        if (m_Retries > 0)
        {
            --m_Retries;
            SendBlock(m_CurrentAddress, m_WriteOffset);
            m_Wait = 10;
        }
        else
        {
            FailRun(_("unable to write to the device"));
        }
        break;
    case Disconnected:
        DebugPrint("Set Status To: ST_WAITING_FOR_SETTINGS\n");
        m_State = WaitingAfterUpdate;
        m_ElapsedMs = 0;
        SendInfoRequest(m_CurrentAddress);
        break;
    case WaitingAfterUpdate:
        // A missing answer is expected for a while here, so elapsed time and not m_Retries sets
        // the limit. Beyond one second the device is asked on every tick until it answers or
        // ComeBackLimitMs is reached.
        m_ElapsedMs += TickMs;
        if (m_ElapsedMs >= ComeBackLimitMs)
        {
            FailRun(_("The device did not come back after the update"));
        }
        else if (m_ElapsedMs > 1000)
        {
            SendInfoRequest(m_CurrentAddress);
        }
        break;
    case Disconnecting:
        // A lost disconnect answer must not hold the run: after two resends the device is
        // waited for as if it had answered.
        if (m_Retries > 0)
        {
            --m_Retries;
            SendDisconnect(m_CurrentAddress);
            m_Wait = 10;
        }
        else
        {
            m_State = Disconnected;
            m_ElapsedMs = 0;
        }
        break;
    case WaitingForMac:
        if (m_Retries > 0)
        {
            --m_Retries;
        }
        else
        {
            FailRun(_("unable to set macaddress"));
        }
        break;
    default:
        m_State = Idle;
        break;
    }
}

// Works the text out afresh from the current state, and when idle from the pool's contents and
// selection. States without a case, such as WaitingForMac, give an empty text.
wxString kbUpdateSocket::GetStatusText() const
{
    switch (m_State)
    {
    case Idle:
        if (gDevicePool == nullptr || gDevicePool->GetCount() == 0)
        {
            return _("Click on Scan to find devices");
        }
        if (gDevicePool->GetFirstSelected(wxString()) != nullptr)
        {
            return _("Click on update");
        }
        return _("Select one or more devices to update");
    case Scanning:
        return _("Scanning for devices");
    case NextDevice:
        return _("Ready");
    case CheckPlatform:
        return _("Check Platform");
    case Connecting:
    case Connected:
        return _("Connecting");
    case Erasing:
        return _("Erasing");
    case Writing:
        // The size check avoids a division by zero. Example: 30720 of 102400 bytes gives 30.
        return wxString::Format(_("Writing %d%%"),
                                m_Image.Size() == 0
                                    ? 0
                                    : static_cast<int>(m_WriteOffset * 100 / m_Image.Size()));
    case Disconnecting:
        return _("Disconnecting");
    default:
        return wxString();
    }
}

// Limits traffic to one interface: directed requests go only to its broadcast address,
// FromChosenInterface drops replies from other subnets, and a UDP transport is told which
// interface to send from.
void kbUpdateSocket::BindToInterface(std::uint32_t address, std::uint32_t broadcast)
{
    // The mask is the common prefix of the address and its broadcast, unless the interface
    // is known.
    const int hostBits = std::bit_width(address ^ broadcast);
    Interface chosen{address, static_cast<std::uint32_t>(~((std::uint64_t{1} << hostBits) - 1))};
    for (const Interface& i : m_Interfaces)
    {
        if (i.address == address)
        {
            chosen = i;
        }
    }
    m_Chosen = chosen;
    m_Broadcasts.assign(1, broadcast);
    if (auto* udp = dynamic_cast<platform::UdpSocket*>(m_Transport.get()))
    {
        udp->SetSendInterface(address);
    }
}

bool kbUpdateSocket::FromChosenInterface(std::uint32_t sender) const
{
    return !m_Chosen || (sender & m_Chosen->mask) == (m_Chosen->address & m_Chosen->mask);
}

// May be called again: timer and receiver are each set up once. Ticks run even without a
// transport, so states still time out.
void kbUpdateSocket::Start()
{
    if (!m_Timer)
    {
        m_Timer = std::make_unique<wxTimer>(this, 6001);
        Bind(wxEVT_TIMER, &kbUpdateSocket::OnTimer, this, 6001);
        m_Timer->Start(TickMs);
    }
    if (m_Transport == nullptr || m_Receiving)
    {
        return;
    }
    Bind(wxEVT_THREAD, &kbUpdateSocket::OnDatagram, this, 6000);
    m_DrainTimer = std::make_unique<wxTimer>(this, 6002);
    Bind(wxEVT_TIMER, &kbUpdateSocket::OnDrainTimer, this, 6002);
    m_Receiving = true;
    // The thread gets a plain pointer, so the transport must not be replaced or freed until
    // StopReceiving has joined the thread.
    platform::DatagramSocket* transport = m_Transport.get();
    m_Receiver = std::thread([this, transport] {
        platform::DatagramBatch batch(16, kbUpdate::MaxDatagram);
        while (m_Receiving)
        {
            const int n = transport->Receive(batch, 250);
            if (n < 0)
            {
                break;
            }
            // Copies go to the user-interface thread, which alone touches the devices: one
            // wake-up per batch, never one event per datagram.
            bool queued = false;
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                // The call comes first in the expression so that it runs for each datagram, even
                // when an earlier one was already queued.
                queued = QueueDatagram(batch.From(k).address, batch.Data(k)) || queued;
            }
            // Only one wake-up is open at a time, however many batches arrive before it is
            // handled. QueueEvent may be called from this thread and takes ownership of the event.
            if (queued && !m_WakePending.exchange(true))
            {
                QueueEvent(new wxThreadEvent(wxEVT_THREAD, 6000));
            }
        }
    });
}

// Runs on the receiver thread. One limit bounds the whole queue between two drains, the other the
// share of a single sender. A refused datagram is counted, and the false result keeps the caller
// from posting a wake-up for it.
bool kbUpdateSocket::QueueDatagram(std::uint32_t sender, std::span<const std::uint8_t> data)
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    auto count = std::find_if(m_QueuedPerSender.begin(), m_QueuedPerSender.end(),
                              [sender](const auto& c) { return c.first == sender; });
    if (m_Queue.size() >= MaxQueued ||
        (count != m_QueuedPerSender.end() && count->second >= MaxQueuedPerSender))
    {
        ++m_Dropped;
        return false;
    }
    if (count == m_QueuedPerSender.end())
    {
        m_QueuedPerSender.emplace_back(sender, 1);
    }
    else
    {
        ++count->second;
    }
    m_Queue.emplace_back(sender, std::vector<std::uint8_t>(data.begin(), data.end()));
    return true;
}

std::size_t kbUpdateSocket::DrainQueue()
{
    std::deque<std::pair<std::uint32_t, std::vector<std::uint8_t>>> taken;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // Swapping under the lock and handling afterwards keeps the receiver thread from waiting
        // while devices are updated. Clearing the counts gives each sender its full share again.
        taken.swap(m_Queue);
        m_QueuedPerSender.clear();
    }
    m_LastDrainMs = static_cast<long long>(platform::SteadyClock::Instance().NowMs());
    for (const auto& [sender, data] : taken)
    {
        HandleDatagram(data, sender);
    }
    const std::uint64_t dropped = m_Dropped.load();
    if (dropped > 0 && !m_DropLogged)
    {
        m_DropLogged = true;
        DebugPrint(wxString::Format("Replies dropped: more than %zu from one device between two "
                                    "reads (%llu so far)\n",
                                    MaxQueuedPerSender,
                                    static_cast<unsigned long long>(dropped)));
    }
    return taken.size();
}

void kbUpdateSocket::StopReceiving()
{
    if (m_Timer)
    {
        m_Timer->Stop();
    }
    if (m_DrainTimer)
    {
        m_DrainTimer->Stop();
    }
    if (m_Receiver.joinable())
    {
        // The flag goes down before Shutdown, so the thread finds it cleared when it comes back
        // from Receive; join then waits until it has left the loop.
        m_Receiving = false;
        if (m_Transport != nullptr)
        {
            m_Transport->Shutdown();
        }
        m_Receiver.join();
    }
}

void kbUpdateSocket::OnTimer(wxTimerEvent&)
{
    Tick();
}

// Keeps wake-ups from draining again within DrainGapMs of the last drain, so a stream of replies
// is handled in batches. If the gap were 40 ms and 15 had passed, the timer would be set for the
// remaining 25.
void kbUpdateSocket::OnDatagram(wxThreadEvent&)
{
    // Cleared before draining: a datagram queued from here on posts its own wake-up and is not
    // left lying in the queue.
    m_WakePending = false;
    const long long now = static_cast<long long>(platform::SteadyClock::Instance().NowMs());
    const long long since = now - m_LastDrainMs;
    if (since >= DrainGapMs)
    {
        DrainQueue();
    }
    else if (m_DrainTimer && !m_DrainTimer->IsRunning())
    {
        m_DrainTimer->StartOnce(static_cast<int>(DrainGapMs - since));
    }
}

void kbUpdateSocket::OnDrainTimer(wxTimerEvent&)
{
    DrainQueue();
}

// Builds a one-bit BMP file in memory. In the reply a byte holds eight pixels of one column, the
// lowest bit on top. Pixels beyond the end of reply.pixels stay 0, the first palette colour.
std::vector<std::uint8_t> kbUpdateSocket::ScreenImageBytes(const kbUpdate::ScreenReplyFields& reply)
{
    const std::size_t width = reply.width;
    // Rounds up to whole groups of eight rows: a height of 60 gives 64. Likewise a width of 100
    // gives (100 + 31) / 32 * 4 = 16 bytes per row.
    const std::size_t rows = (std::size_t{reply.height} + 7) / 8 * 8;
    // Rows padded to four bytes, as every BMP reader expects.
    const std::size_t rowBytes = (width + 31) / 32 * 4;
    const std::size_t pixelBytes = rows * rowBytes;
    std::vector<std::uint8_t> out(64 + pixelBytes, 0);
    auto put = [&out](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
        {
            out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, static_cast<std::uint32_t>(out.size()), 4);
    // The pixels begin at 64: 14 bytes of file header, 40 of info header, two palette entries of 4
    // bytes and 2 bytes of padding. Fields not set, such as the compression, stay 0.
    put(10, 64, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(rows), 4);
    put(26, 1, 2);
    put(28, 1, 2);
    put(34, static_cast<std::uint32_t>(pixelBytes), 4);
    put(38, 1000, 4);
    put(42, 1000, 4);
    put(46, 2, 4);
    put(50, 2, 4);
    std::copy(reply.colours.begin(), reply.colours.end(), out.begin() + 54);
    for (std::size_t r = 0; r < reply.height; ++r)
    {
        for (std::size_t c = 0; c < width; ++c)
        {
            const std::size_t at = width * (r / 8) + c;
            if (at < reply.pixels.size() && (reply.pixels[at] >> (r % 8) & 1) != 0)
            {
                // BMP rows run bottom up, with the leftmost pixel in the highest bit. For width
                // 128 and 64 rows, pixel r = 10, c = 5 is bit 2 of input byte 133 and goes to
                // output byte 64 + 53 * 16 = 912 with mask 0x04.
                out[64 + (rows - 1 - r) * rowBytes + c / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (c % 8));
            }
        }
    }
    return out;
}

bool kbUpdateSocket::WriteScreenImage(const kbUpdate::ScreenReplyFields& reply,
                                      const std::string& path)
{
    const auto bytes = ScreenImageBytes(reply);
    return platform::ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool kbUpdateSocket::SaveScreenImage(const kbUpdate::ScreenReplyFields& reply, const wxString& path)
{
    if (WriteScreenImage(reply, path.utf8_string()))
    {
        return true;
    }
    kbShowMessage(wxString::Format(_("The screen image could not be written to %s."), path),
                  _("Message"), wxOK | wxICON_ERROR);
    return false;
}

// Enters an info reply into the device list, adding a device for an unknown sender. After an
// update only the firmware text is refreshed, and an unknown sender is not added.
void kbUpdateSocket::UpdateDevice(std::uint32_t sender, const kbUpdate::InfoReplyFields& reply)
{
    kbUpdateDevice* device = FindDeviceByIp(sender);
    const bool isNew = device == nullptr;
    if (isNew)
    {
        if (m_State == WaitingAfterUpdate || gDevicePool == nullptr)
        {
            return;
        }
        device = new kbUpdateDevice();
    }
    device->m_Firmware.SetValue(reply.noFirmware ? wxString("No firmware")
                                                 : wxString::FromUTF8(platform::Cp1252ToUtf8(
                                                       reply.firmware)));
    if (m_State != WaitingAfterUpdate)
    {
        device->m_Name.SetValue(wxString::FromUTF8(platform::Cp1252ToUtf8(reply.name)));
        device->m_IpAddress.SetValue(kbUpdate::AddressText(sender));
        device->m_Address = sender;
        device->m_ConfiguredMask = reply.mask;
        device->m_ConfiguredAddress = reply.configuredAddress;
        device->m_ConfiguredGateway = reply.gateway;
        device->m_Serial = reply.serial;
        device->m_PlatformCode = reply.platform;
        device->m_Platform.SetValue(reply.platform);
        device->m_SerialNr.SetValue(reply.serial == 0xFFFF ? wxString("-")
                                                           : wxString::Format("%u", unsigned{reply.serial}));
    }
    if (isNew)
    {
        // Set before Add. If the pool refuses the device, it still belongs to this method, which
        // takes the reference back and deletes it; otherwise the reference stays until the
        // destructor removes it.
        device->AddReference(this);
        if (!gDevicePool->Add(device, true, false))
        {
            device->RemoveReference(this);
            delete device;
            return;
        }
    }
    // Sent once after the values are set, so listeners see a complete row.
    device->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

// Lets the user pick an image and starts the update of the selected devices by setting the state;
// the next free Tick takes the first one. A cancelled choice keeps the loaded image. A file that
// cannot be opened gives no message here, a wrong image does.
bool kbUpdateSocket::LoadFirmware()
{
    if (m_State != Idle || !m_Chooser)
    {
        return false;
    }
    const wxString path = m_Chooser(m_Parent, m_LastPath);
    if (path.empty())
    {
        return false;
    }
    m_LastPath = path;
    const kbFirmwareImageError result = m_Image.Load(path.utf8_string(), m_Key);
    if (result == kbFirmwareImageError::CannotOpen)
    {
        return false;
    }
    if (result != kbFirmwareImageError::None)
    {
        kbShowMessage(wxString::FromUTF8(m_Image.WrongMessage()), _("Error"),
                      wxOK | wxICON_ERROR);
        return false;
    }
    m_UnsuitableShown = false;
    m_State = NextDevice;
    return true;
}

// Rereads the adapter table and returns true only when the list differs from the current one, in
// content or order.
bool kbUpdateSocket::RefreshInterfaces()
{
    std::vector<Interface> found;
    for (const platform::AdapterAddress& a : platform::GetAdapterTable())
    {
        const std::uint32_t first = a.address >> 24;
        if (first == 127 || first >= 224 || a.loopback)
        {
            continue;
        }
        found.push_back({a.address, a.mask});
        if (found.size() == MaxInterfaces)
        {
            break;
        }
    }
    if (found == m_Interfaces)
    {
        return false;
    }
    SetInterfaces(std::move(found));
    return true;
}

// Replaces the interfaces and derives one broadcast address from each. A choice made by
// BindToInterface stays only if it is still among them, and then its broadcast alone remains;
// otherwise all are used.
void kbUpdateSocket::SetInterfaces(std::vector<Interface> interfaces)
{
    m_Interfaces = std::move(interfaces);
    m_Broadcasts.clear();
    for (const Interface& i : m_Interfaces)
    {
        m_Broadcasts.push_back(i.address | ~i.mask);
    }
    // A choice holds while its interface is there.
    if (m_Chosen && std::find(m_Interfaces.begin(), m_Interfaces.end(), *m_Chosen) != m_Interfaces.end())
    {
        m_Broadcasts.assign(1, m_Chosen->address | ~m_Chosen->mask);
    }
    else
    {
        m_Chosen.reset();
    }
}

// Narrows directed requests to this interface's broadcast. m_Chosen, and with it the filter on
// replies, stays as it was, and the next SetInterfaces call builds the list anew.
void kbUpdateSocket::ChooseInterface(const Interface& chosen)
{
    m_Broadcasts.assign(1, chosen.address | ~chosen.mask);
}
