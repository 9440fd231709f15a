#include "TessraObjects/Ports/tsPortRdmDevices.h"

#include <algorithm>

#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetPortBlock.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"

tsPortRdmDevices::tsPortRdmDevices(tsBasePortProperty& port)
    : m_Port(port), m_Mode(gSettings.RdmMode2), m_Queue(std::make_unique<tsRdmPacketFiFo>())
{
}

tsPortRdmDevices::~tsPortRdmDevices()
{
    // The devices belong to the pool and may outlive the port and its node.
    for (tsRdmDevice* device : m_Devices)
    {
        device->SetOwners(nullptr, nullptr);
    }
}

void tsPortRdmDevices::Tick(long elapsedMs)
{
    m_Turn.Tick(elapsedMs, gRdmEnabled && m_Active);
}

void tsPortRdmDevices::CatchUp(long restedMs)
{
    m_Turn.CatchUp(restedMs, gRdmEnabled && m_Active);
}

bool tsPortRdmDevices::QueueDevice(tsRdmDevice* device)
{
    if (device == nullptr)
    {
        return false;
    }
    {
        const std::unique_lock<std::timed_mutex> lock = m_Turn.LockWithin();
        if (!lock.owns_lock() || !m_Queue->Push(device))
        {
            return false;
        }
    }
    // The device's tick runs the port's turns.
    if (auto* node = dynamic_cast<tsVEKNode*>(m_Port.GetOwner()))
    {
        node->WantTicks();
    }
    return true;
}

std::optional<long> tsPortRdmDevices::TurnDueMs() const
{
    return m_Turn.DueMs(m_Queue->GetCount() != 0, gRdmEnabled && m_Active);
}

bool tsPortRdmDevices::IsValidUid(std::span<const std::uint8_t> uid)
{
    return uid.size() >= tsRdm::UidBytes && std::any_of(uid.begin(), uid.begin() + tsRdm::UidBytes,
                                                        [](std::uint8_t b) { return b != 0; });
}

int tsPortRdmDevices::Find(std::span<const std::uint8_t> uid) const
{
    if (uid.size() < tsRdm::UidBytes)
    {
        return -1;
    }
    const tsRdmDevice* device = m_UidIndex.Find(tsRdmUidIndex::Key(uid)).device;
    if (device == nullptr)
    {
        return -1;
    }
    const auto it = std::find(m_Devices.begin(), m_Devices.end(), device);
    return it == m_Devices.end() ? -1 : static_cast<int>(it - m_Devices.begin());
}

void tsPortRdmDevices::HandleDiscoveryReply(std::span<const std::uint8_t> reply)
{
    tsVeknetRdmDiscovery discovery;
    if (tsVeknetPortBlock::ParseRdmDiscovery(reply, discovery) != tsVeknetPortError::None)
    {
        return;
    }
    const int portNumber = discovery.port;
    kbObjectWithProperties* owner = m_Port.GetOwner();
    auto* item = dynamic_cast<tsNetworkItem*>(owner);
    bool created = false;
    for (const tsVeknetRdmDiscoveryEntry& entry : discovery.entries)
    {
        const int countdown = entry.count * LostStepMs;
        const int index = Find(entry.uid);
        if (index >= 0)
        {
            tsRdmDevice* known = m_Devices[static_cast<std::size_t>(index)];
            known->Engine().SetLostCountdown(countdown);
            for (tsRdmDevice* sub : known->GetSubDevices())
            {
                sub->Engine().SetLostCountdown(countdown);
            }
            if (!known->Engine().IsAnswering())
            {
                known->Engine().SetFoundAgain(true);
                known->Engine().SetRefresh(true);
            }
            continue;
        }
        // The devices join the pool of the node whose port found them.
        kbPool* pool = item != nullptr ? item->GetPool() : nullptr;
        // A node that keeps reporting new UIDs cannot fill the pool without end.
        if (!IsValidUid(entry.uid) || entry.count == 0 || pool == nullptr ||
            m_Devices.size() >= MaxDevices)
        {
            continue;
        }
        auto* device = new tsRdmDevice();
        device->SetUid(entry.uid);
        const auto* node = dynamic_cast<const tsVEKNode*>(owner);
        device->SetPortLabel(node != nullptr ? node->Ports().Label(portNumber)
                                             : wxString::Format("Port %d", portNumber + 1));
        device->SetPortNumber(portNumber);
        device->SetNodeName(item != nullptr ? item->GetName() : wxString());
        device->Engine().SetLostCountdown(countdown);
        device->Engine().SetDiscovery(entry.count, entry.extra);
        // Made just now, so not listed yet: the pool need not look for it first.
        if (!pool->Add(device, false, true))
        {
            delete device;
            continue;
        }
        device->SetOwners(owner, &m_Port);
        m_Turn.HoldOff(tsPortRdmTurn::HoldOffMs);
        m_ManufacturerIds.push_back(entry.manufacturer);
        m_DeviceIds.push_back(entry.deviceId);
        m_Devices.push_back(device);
        m_UidIndex.Add(tsRdmUidIndex::Key(entry.uid), device, device);
        if (item != nullptr)
        {
            item->AddRdmDevice(device);
        }
        pool->SendEvent(kbEVT_POOL_CHANGED, device, kbPOOL_OBJECT_PENDING);
        created = true;
    }
    if (created)
    {
        gRdmDevicesDiscovered = true;
    }
}

void tsPortRdmDevices::HandleResponse(std::span<const std::uint8_t> reply)
{
    // The answer holds its message as the turn's request does; the source UID and the
    // sub-device are read in place (the size is checked here, and this runs for every answer).
    if (reply.size() < tsPortRdmTurn::MessageAt + tsRdm::OffsetSubDevice + 2)
    {
        return;
    }
    const auto message = reply.subspan(tsPortRdmTurn::MessageAt);
    const auto uid = message.subspan(tsRdm::OffsetSource, tsRdm::UidBytes);
    const int subDevice = RdmU16(message, tsRdm::OffsetSubDevice);
    // Answers arrive on the user-interface thread, which alone changes the device list; the
    // turn fields the take-over thread shares are atomic, so no lock is taken per answer.
    // Whatever a turn does between these steps, the outcome is one that taking the lock
    // first or last would give: a device that answered is found in the list either way.
    m_Turn.SettleSubDevice();
    const auto matches = [&](const tsRdmDevice* device)
    {
        return std::equal(uid.begin(), uid.end(), device->GetUid().begin()) &&
               device->Engine().GetExpectedSubDevice() == subDevice;
    };
    // Every device of the port's turn is one of its RDM devices.
    tsRdmDevice* target = static_cast<tsRdmDevice*>(m_Turn.Current());
    if (target == nullptr || !matches(target))
    {
        // Discovery lists each UID once, so the device the index names is the only one
        // that can match.
        target = m_UidIndex.Find(tsRdmUidIndex::Key(uid)).device;
        if (target != nullptr && target->Engine().GetExpectedSubDevice() != subDevice)
        {
            target = nullptr;
        }
    }
    if (target == nullptr)
    {
        return;
    }
    m_Turn.EndTurn();
    target->Engine().HandleResponse(message);
}

void tsPortRdmDevices::RunTurn()
{
    // The turn reaches the port's queue under its lock.
    class TurnQueue final : public tsPortRdmTurn::Queue
    {
    public:
        explicit TurnQueue(tsRdmPacketFiFo& fifo) : m_Fifo(fifo) {}
        tsPortRdmTurn::Device* PopTurnDevice() override { return m_Fifo.PopDevice(); }
        void StrikeTurnDevice(tsPortRdmTurn::Device* device) override
        {
            m_Fifo.StrikeDevice(static_cast<tsRdmDevice*>(device));
        }

    private:
        tsRdmPacketFiFo& m_Fifo;
    };
    TurnQueue queue(*m_Queue);
    if (m_Turn.Run(queue, gSettings.RdmMode2 != 0))
    {
        gRdmRequestSent = true;
    }
}

void tsPortRdmDevices::Forget(tsRdmDevice* device)
{
    const auto it = std::find(m_Devices.begin(), m_Devices.end(), device);
    if (it != m_Devices.end())
    {
        const auto i = static_cast<std::size_t>(it - m_Devices.begin());
        const auto keyAt = [this](std::size_t n)
        { return (std::uint64_t{m_ManufacturerIds[n]} << 32) | m_DeviceIds[n]; };
        const std::uint64_t key = keyAt(i);
        m_Devices.erase(it);
        m_ManufacturerIds.erase(m_ManufacturerIds.begin() + static_cast<long>(i));
        m_DeviceIds.erase(m_DeviceIds.begin() + static_cast<long>(i));
        m_UidIndex.Remove(key, device);
        for (std::size_t n = i; n < m_Devices.size(); ++n)
        {
            if (keyAt(n) == key)
            {
                m_UidIndex.Add(key, m_Devices[n], m_Devices[n]);
                break;
            }
        }
    }
    m_Queue->Remove(device, true);
    m_Turn.Forget(device);
}

void tsPortRdmDevices::Clear()
{
    const std::lock_guard<std::timed_mutex> lock(m_Turn.Lock());
    for (tsRdmDevice* device : m_Devices)
    {
        device->DetachPort();
    }
    m_Devices.clear();
    m_ManufacturerIds.clear();
    m_DeviceIds.clear();
    m_UidIndex.Clear();
    m_Queue->Clear();
    m_Turn.Reset();
}

void tsPortRdmDevices::RemoveLost()
{
    const std::lock_guard<std::timed_mutex> lock(m_Turn.Lock());
    for (std::size_t i = m_Devices.size(); i-- > 0;)
    {
        tsRdmDevice* device = m_Devices[i];
        if (device->Engine().IsLost())
        {
            Forget(device);
            device->DetachPort();
        }
    }
}

void tsPortRdmDevices::Remove(tsRdmDevice* device)
{
    const std::lock_guard<std::timed_mutex> lock(m_Turn.Lock());
    Forget(device);
}
