#include "TessraObjects/Rdm/tsRdmDevice.h"

#include <wx/intl.h>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsRdmDevice, kbObjectWithPropertiesDV);

tsRdmDevice::tsRdmDevice()
{
    SetElementName("RdmDevice");
    m_Generic.Init(this, _("Generic"));
    AddProperty(&m_Generic);
    m_Description.Init(this, _("Description"), wxString(), 0x01, "RDM Device");
    AddProperty(&m_Description);
    m_UidText.Init(this, _("UID"), wxString(), 0x41, wxString());
    AddProperty(&m_UidText);
    m_PortLabel.Init(this, _("Port"), wxString(), 0x41, wxString());
    AddProperty(&m_PortLabel);
    m_NodeName.Init(this, _("Node"), wxString(), 0x41, wxString());
    AddProperty(&m_NodeName);
}

tsRdmDevice::~tsRdmDevice()
{
    // First, so that the port's RDM turn no longer reaches this device.
    if (m_Port != nullptr)
    {
        m_Port->RemoveRdmDevice(this);
    }
    if (auto* item = dynamic_cast<tsNetworkItem*>(m_Node))
    {
        item->RemoveRdmDevice(this);
    }
}

wxString tsRdmDevice::FormatUid(const Uid& uid)
{
    return wxString::Format("%02X%02X-%02X%02X%02X%02X", uid[0], uid[1], uid[2], uid[3], uid[4],
                            uid[5]);
}

std::uint64_t tsRdmDevice::UidNumber(const Uid& uid)
{
    std::uint64_t number = 0;
    for (std::uint8_t byte : uid)
    {
        number = (number << 8) | byte;
    }
    return number;
}

void tsRdmDevice::SetUid(const Uid& uid)
{
    m_Uid = uid;
    m_UidNumber = UidNumber(uid);
    m_UidText.SetValue(FormatUid(uid));
}

void tsRdmDevice::SetOwners(kbObjectWithProperties* node, tsBasePortProperty* port)
{
    m_Node = node;
    m_Port = port;
}

void tsRdmDevice::DetachPort()
{
    m_Port = nullptr;
}

void tsRdmDevice::QueueRequest(const Request& request)
{
    const std::lock_guard<std::mutex> lock(m_RequestLock);
    m_Requests.push_back(request);
}

bool tsRdmDevice::HasPendingRequest() const
{
    const std::lock_guard<std::mutex> lock(m_RequestLock);
    return !m_Requests.empty();
}

std::optional<tsRdmDevice::Request> tsRdmDevice::PopNextRequest()
{
    const std::lock_guard<std::mutex> lock(m_RequestLock);
    if (m_Requests.empty())
    {
        return std::nullopt;
    }
    Request request = m_Requests.front();
    m_Requests.pop_front();
    return request;
}

void tsRdmDevice::HandleResponse(std::span<const std::uint8_t> message)
{
    m_Answering = true;
    ++m_Responses;
    m_LastResponse.assign(message.begin(), message.end());
}

void tsRdmDevice::OnTick(long elapsedMs)
{
    if (elapsedMs > 0 && m_LostCountdownMs > 0)
    {
        m_LostCountdownMs =
            elapsedMs >= m_LostCountdownMs ? 0 : m_LostCountdownMs - static_cast<int>(elapsedMs);
    }
    if (m_Port != nullptr && HasPendingRequest())
    {
        m_Port->QueueRdmDevice(this);
    }
}
