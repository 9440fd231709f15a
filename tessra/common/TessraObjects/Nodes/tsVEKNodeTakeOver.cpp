/*
 * Presents one device to the take-over thread: its ports by index, the port numbers it accepts,
 * and copies of its online state and address. Sync makes the copies from the device, and the
 * thread reads them through an atomic flag and a string guarded by a mutex.
 */
#include "TessraObjects/Nodes/tsVEKNodeTakeOver.h"

#include <vector>

#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

std::size_t tsVEKNodeTakeOver::TakeOverPortCount() const
{
    return m_Device.Ports().List().size();
}

tsTakeOverPort* tsVEKNodeTakeOver::TakeOverPortAt(std::size_t index)
{
    const std::vector<tsBasePortProperty*>& ports = m_Device.Ports().List();
    return index < ports.size() ? &ports[index]->TakeOverPort() : nullptr;
}

bool tsVEKNodeTakeOver::PreparePortRequest(int portNumber, std::span<std::uint8_t> request)
{
    const int number = portNumber - m_FirstPortNumber;
    // After SetPortNumbers(1, 4), port 3 is written as 2, while 0 and 5 are refused. The limit of
    // 255 keeps the cast to one byte from wrapping, whatever count was set.
    if (portNumber < m_FirstPortNumber || number >= m_PortNumbers || number > 255)
    {
        return false;
    }
    return tsVeknetCodec::WritePortIndex(request, static_cast<std::uint8_t>(number));
}

std::string tsVEKNodeTakeOver::TakeOverAddress() const
{
    // The text is copied while the lock is held, so Sync cannot replace it halfway through.
    std::lock_guard lock(m_AddressMutex);
    return m_Address;
}

void tsVEKNodeTakeOver::SetPortNumbers(int first, int count)
{
    m_FirstPortNumber = first;
    m_PortNumbers = count;
}

void tsVEKNodeTakeOver::Sync()
{
    const bool online = m_Device.GetStatus() == tsNetworkItemStatus::Online;
    // The take-over worker sleeps while no device is online: a device coming online wakes it.
    if (!m_Online.exchange(online) && online && tsVEKNode::NodeServices().takeOverWork)
    {
        // The exchange gives back the previous state, so the worker is woken on the change from
        // offline to online and not on every Sync of a device that stays online.
        tsVEKNode::NodeServices().takeOverWork();
    }
    // Runs after every tick and reply: the text is made again only for a new address.
    const std::uint32_t address = m_Device.GetIpAddress();
    // Nothing is stored before the first Sync, so that call makes the text even for address 0.
    if (m_AddressOf == address)
    {
        return;
    }
    m_AddressOf = address;
    std::lock_guard lock(m_AddressMutex);
    m_Address = FormatIpAddress(address).ToStdString();
}

void tsVEKNodeTakeOver::SetControlValue(int channel, int value, int portIndex)
{
    if (tsBasePortProperty* port = m_Device.Ports().At(portIndex))
    {
        port->TakeOverPort().TakeOverData().SetSourceValue(channel, value, tsTakeOverData::Control);
    }
}
