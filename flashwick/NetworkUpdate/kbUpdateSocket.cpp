#include "NetworkUpdate/kbUpdateSocket.h"

#include <algorithm>
#include <cerrno>

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "NetworkUpdate/kbUpdateDevice.h"
#include "Object/kbObject.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "platform/AdapterTable.h"
#include "platform/Cp1252.h"

kbUpdateSocket* gUpdateSocket = nullptr;

namespace
{
wxString ChooseImageFile(wxWindow* parent, const wxString& proposed)
{
    wxFileDialog dialog(parent, _("Select new Firmware"), wxString(), proposed,
                        "Firmware (*dfu)|*dfu", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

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
    // The devices outlive the socket in the pool: they must not send to it any more.
    if (gDevicePool != nullptr)
    {
        for (kbObjectWithProperties* object : gDevicePool->GetObjects())
        {
            object->RemoveReference(this);
        }
    }
    if (gUpdateSocket == this)
    {
        gUpdateSocket = nullptr;
    }
}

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

bool kbUpdateSocket::SendMacAndSerial(kbUpdateDevice* device, std::array<std::uint8_t, 6> mac,
                                      std::uint16_t serial)
{
    if (m_State != Idle || device == nullptr)
    {
        return false;
    }
    return Send(kbUpdate::BuildMacAndSerial(mac, serial, device->m_PlatformCode),
                device->m_IpAddress.GetValue().ToStdString());
}

bool kbUpdateSocket::SendIpSettings(std::uint32_t address, std::uint32_t mask,
                                    std::uint32_t gateway)
{
    if (m_State != Idle)
    {
        return false;
    }
    const bool dynamic = address == 0;
    std::vector<kbUpdateDevice*> targets;
    for (kbUpdateDevice* device : SelectedDevices())
    {
        // Unserialised devices would all take a static address meant for one.
        if (!dynamic && device->m_Serial == 0xFFFF)
        {
            DebugPrint("Set IP: " + device->m_Name.GetValue() +
                       " reports no serial number and was left out\n");
            continue;
        }
        targets.push_back(device);
    }
    if (!dynamic && !targets.empty() && (address & 0xFF) + targets.size() - 1 > 254)
    {
        kbShowMessage(wxString::Format(_("Set IP: %zu devices do not fit from %s on (the last "
                                         "octet would pass 254)."),
                                       targets.size(), kbUpdate::AddressText(address)),
                      _("Warning"), wxOK | wxICON_WARNING);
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
}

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

void kbUpdateSocket::HandleDatagram(std::span<const std::uint8_t> datagram, std::uint32_t sender)
{
    const auto command = kbUpdate::ReplyCommand(datagram);
    if (!command || *command != kbUpdate::InfoReply)
    {
        return;
    }
    if (m_State != Idle && m_State != Scanning && m_State != WaitingAfterUpdate)
    {
        return;
    }
    // Only the device that was flashed confirms its new firmware.
    if (m_State == WaitingAfterUpdate && FindDeviceByIp(sender) == nullptr)
    {
        return;
    }
    if (const auto reply = kbUpdate::ParseInfoReply(datagram, kbUpdate::HeaderSize))
    {
        UpdateDevice(sender, *reply);
    }
}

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
        device->AddReference(this);
        if (!gDevicePool->Add(device, true, false))
        {
            device->RemoveReference(this);
            delete device;
            return;
        }
    }
    device->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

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
        kbShowMessage(_(kbFirmwareImage::WrongText), _("Error"), wxOK | wxICON_ERROR);
        return false;
    }
    m_UnsuitableShown = false;
    m_State = NextDevice;
    return true;
}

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

void kbUpdateSocket::SetInterfaces(std::vector<Interface> interfaces)
{
    m_Interfaces = std::move(interfaces);
    m_Broadcasts.clear();
    for (const Interface& i : m_Interfaces)
    {
        m_Broadcasts.push_back(i.address | ~i.mask);
    }
}

void kbUpdateSocket::ChooseInterface(const Interface& chosen)
{
    m_Broadcasts.assign(1, chosen.address | ~chosen.mask);
}
