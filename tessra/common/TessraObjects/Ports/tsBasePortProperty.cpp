#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <algorithm>
#include <cstdio>

#include <wx/variant.h>
#include <wx/xml/xml.h>

#include "Devices/tsSoftpatchTables.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithPropertiesPool.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "Protocol/tsByteReader.h"
#include "Protocol/tsVeknetPortBlock.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmPacketFiFo.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{

// Fields of the RDM requests and discovery replies, big-endian; 0 beyond the end.
std::uint16_t PortReadU16(std::span<const std::uint8_t> block, std::size_t offset)
{
    tsByteReader r(block);
    r.Seek(offset);
    return r.U16BE();
}

std::int32_t PortReadS32(std::span<const std::uint8_t> block, std::size_t offset)
{
    tsByteReader r(block);
    r.Seek(offset);
    const std::uint32_t value = r.U32BE();
    // A field that does not fit reads as 0, not as its first half.
    return r.Ok() ? static_cast<std::int32_t>(value) : 0;
}

} // namespace

tsBasePortProperty::tsBasePortProperty()
    : m_RdmMode(gSettings.RdmMode2), m_RdmQueue(std::make_unique<tsRdmPacketFiFo>())
{
}

tsBasePortProperty::~tsBasePortProperty()
{
    // The devices belong to the pool and may outlive the port and its node.
    for (tsRdmDevice* device : m_RdmDevices)
    {
        device->SetOwners(nullptr, nullptr);
    }
}

void tsBasePortProperty::CopyInputRecord(std::span<std::uint8_t, InputValueRecordBytes> record)
{
    const std::lock_guard<std::mutex> lock(m_PortLock);
    std::copy(m_InputValues.begin(), m_InputValues.end(), record.begin());
    std::copy(m_InputMask.begin(), m_InputMask.end(), record.begin() + 512);
    m_PreviousInputValues = m_InputValues;
    m_PreviousInputMask = m_InputMask;
}

std::array<std::uint8_t, 512> tsBasePortProperty::GetPreviousInputValues() const
{
    const std::lock_guard<std::mutex> lock(m_PortLock);
    return m_PreviousInputValues;
}

std::array<std::uint8_t, 64> tsBasePortProperty::GetPreviousInputMask() const
{
    const std::lock_guard<std::mutex> lock(m_PortLock);
    return m_PreviousInputMask;
}

tsUniverse& tsBasePortProperty::GetViewUniverse()
{
    if (!m_ViewUniverse)
    {
        m_ViewUniverse = std::make_unique<tsUniverse>(tsUniverse::ViewUniverse{});
    }
    return *m_ViewUniverse;
}

bool tsBasePortProperty::ReceiveOutputData(std::span<const std::uint8_t> report,
                                           std::uint32_t sender)
{
    tsVeknetOutputData data;
    if (!IsOutput() || tsVeknetPortBlock::ParseOutputData(report, data) != tsVeknetPortError::None)
    {
        return false;
    }
    tsUniverse& view = GetViewUniverse();
    view.m_PortReport = data.sources;
    view.ReceiveMaskedData(sender, data.values.first<512>(), data.mask.first<64>());
    return true;
}

bool tsBasePortProperty::GetConfigDifferences(std::span<const std::uint8_t>, bool)
{
    return true;
}

void tsBasePortProperty::ParseConfigReply(std::span<const std::uint8_t>) {}

int tsBasePortProperty::BuildProgramPacket(int, std::span<std::uint8_t>)
{
    return 0;
}

int tsBasePortProperty::GetUniverseRole(int, int) const
{
    return 0;
}

tsUniverse* tsBasePortProperty::GetUniverse(int) const
{
    return nullptr;
}

int tsBasePortProperty::BuildSoftpatchBlock(int blockIndex, std::span<std::uint8_t> packet,
                                            int generation)
{
    tsSoftpatchTables* tables = GetSoftpatchTables();
    const std::span<std::uint8_t> data = tsVeknetPortBlock::SoftpatchData(packet);
    if (tables == nullptr || data.empty() || !tables->BuildBlock(blockIndex, generation, data))
    {
        return 0;
    }
    return static_cast<int>(tsVeknetPortBlock::WriteSoftpatchHeader(packet, blockIndex));
}

bool tsBasePortProperty::ApplySoftpatchBlock(std::span<const std::uint8_t> reply, int generation)
{
    tsSoftpatchTables* tables = GetSoftpatchTables();
    tsVeknetSoftpatchBlock block;
    if (tables == nullptr ||
        tsVeknetPortBlock::ParseSoftpatchBlock(reply, block) != tsVeknetPortError::None)
    {
        return false;
    }
    return tables->ApplyBlock(block.index, generation, block.data);
}

bool tsBasePortProperty::VerifySoftpatchBlock(std::span<const std::uint8_t> reply, int generation)
{
    tsSoftpatchTables* tables = GetSoftpatchTables();
    tsVeknetSoftpatchBlock block;
    if (tables == nullptr ||
        tsVeknetPortBlock::ParseSoftpatchBlock(reply, block) != tsVeknetPortError::None)
    {
        return false;
    }
    return tables->VerifyBlock(block.index, generation, block.data);
}

void tsBasePortProperty::SetUniverseFromText(const wxString& text, int& number, int& type)
{
    LeaveUniverse(number, type);
    int newType = -1;
    int newNumber = -1;
    if (!ParseUniverseText(text.Strip(wxString::both), newType, newNumber))
    {
        return;
    }
    number = newNumber;
    type = newType;
    JoinUniverse(number, type);
}

void tsBasePortProperty::JoinUniverse(int number, int type)
{
    if (m_Owner == nullptr || number == -1 || type == -1)
    {
        return;
    }
    if (tsUniverse* universe = tsUniverse::FindOrCreate(number, type))
    {
        universe->AddFixture(m_Owner, true);
    }
}

void tsBasePortProperty::LeaveUniverse(int number, int type)
{
    if (m_Owner == nullptr || number == -1 || type == -1)
    {
        return;
    }
    if (tsUniverse* universe = tsUniverse::Find(number, type))
    {
        universe->RemoveFixture(m_Owner, true);
    }
}

void tsBasePortProperty::SetSourceValue(int channel, int value, int source)
{
    const std::lock_guard<std::mutex> lock(m_PortLock);
    StoreSourceValue(channel, value, source);
}

void tsBasePortProperty::StoreSourceValue(int channel, int value, int source)
{
    if (channel < 0 || channel >= 512 || source < -1 || source >= Sources || value < -1 ||
        value > 255)
    {
        return;
    }
    if (source >= 0)
    {
        m_TakeOver.m_Data.SetSourceValue(channel, value, source);
    }
    auto& mask = source == -1 ? m_InputMask : m_SourceMasks[static_cast<size_t>(source)];
    auto& values = source == -1 ? m_InputValues : m_SourceValues[static_cast<size_t>(source)];
    const auto c = static_cast<size_t>(channel);
    const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
    if (value == -1)
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] & ~bit);
        values[c] = 0;
    }
    else
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] | bit);
        values[c] = static_cast<std::uint8_t>(value);
    }
}

bool tsBasePortProperty::HasSourceValue(int channel, int source) const
{
    return GetSourceValue(channel, source) >= 0;
}

int tsBasePortProperty::GetSourceValue(int channel, int source) const
{
    if (channel < 0 || channel >= 512 || source < -1 || source >= Sources)
    {
        return -1;
    }
    const std::lock_guard<std::mutex> lock(m_PortLock);
    const auto& mask = source == -1 ? m_InputMask : m_SourceMasks[static_cast<size_t>(source)];
    const auto& values = source == -1 ? m_InputValues : m_SourceValues[static_cast<size_t>(source)];
    const auto c = static_cast<size_t>(channel);
    return (mask[c / 8] & (1u << (c % 8))) != 0 ? values[c] : -1;
}

void tsBasePortProperty::CopySourceValues(int source, std::array<std::uint8_t, 512>& values,
                                          std::array<std::uint8_t, 64>& mask) const
{
    if (source < -1 || source >= Sources)
    {
        values.fill(0);
        mask.fill(0);
        return;
    }
    const std::lock_guard<std::mutex> lock(m_PortLock);
    values = source == -1 ? m_InputValues : m_SourceValues[static_cast<size_t>(source)];
    mask = source == -1 ? m_InputMask : m_SourceMasks[static_cast<size_t>(source)];
}

void tsBasePortProperty::RouteUniverseFrame(const UniverseFrame& frame,
                                            const OutputRouting& routing)
{
    // Modes: 2 Single, 3 Priority, 4 HTP, 5 LTP, 6 Dual Custom, 7 Softpatch.
    if (!IsOutputActive() || routing.mode < 2 || frame.values.size() < 512 ||
        frame.presence.size() < 512 || (routing.mode == 7 && routing.tables == nullptr))
    {
        return;
    }
    int source = -1;
    for (int s = 0; s < 3 && source < 0; ++s)
    {
        const auto i = static_cast<size_t>(s);
        if (routing.number[i] != -1 && frame.number == routing.number[i] &&
            frame.type == routing.type[i])
        {
            source = s;
        }
    }
    if (source < 0)
    {
        return;
    }
    const std::lock_guard<std::mutex> lock(m_PortLock);
    for (int channel = 0; channel < 512; ++channel)
    {
        const auto ch = static_cast<size_t>(channel);
        int from = -1;
        bool taken = false;
        switch (routing.mode)
        {
        case 2:
            taken = source == 0;
            from = channel;
            break;
        case 3:
        case 4:
        case 5:
            taken = true;
            from = channel;
            break;
        case 6:
            // Each source moves by its own offset, as the Dual Custom editor shows the rows.
            taken = source < 2;
            from =
                source == 0 ? channel - routing.primaryOffset : channel - routing.secondaryOffset;
            break;
        case 7:
        {
            const tsSoftpatchTables& t = *routing.tables;
            if (source == 2)
            {
                taken = routing.generation3 && (t.modes[ch] == 2 || t.modes[ch] == 3);
                from = t.tertiary[ch];
            }
            else if (source == 0)
            {
                taken = routing.generation3 || t.modes[ch] != 1;
                from = t.primary[ch];
            }
            else
            {
                taken = routing.generation3 || t.modes[ch] != 0;
                from = t.secondary[ch];
            }
            break;
        }
        default:
            break;
        }
        // Fixed levels (0x200 and up) and shifts off the universe carry nothing.
        if (!taken || from < 0 || from > 511)
        {
            continue;
        }
        const auto f = static_cast<size_t>(from);
        StoreSourceValue(channel, frame.presence[f] != 0 ? frame.values[f] : -1, source);
    }
}

wxString tsBasePortProperty::GetStatusReportText(std::span<const std::uint8_t> report, int entry,
                                                 const wxString& label)
{
    tsVeknetPortStatus status;
    if (tsVeknetPortBlock::ParsePortStatus(report, entry, status) != tsVeknetPortError::None)
    {
        return {};
    }
    const int line = status.line;
    const int backup = status.backup;
    const int previousLine = m_LineStatus;
    const int previousBackup = m_BackupStatus;
    m_LineStatus = line;
    m_BackupStatus = backup;
    wxString text;
    if (previousLine != 0 && line != previousLine)
    {
        switch (line)
        {
        case 1:
            text = "Port " + label + " Line changed (Open)";
            break;
        case 2:
            text = "Port " + label + " Terminated";
            break;
        case 3:
            text = "Short Circuit on port " + label;
            break;
        case 4:
            text = "Pin 1 & 3 Short Circuit on port " + label;
            break;
        case 5:
            text = "Pin 2 & 3 Short Circuit on port " + label;
            break;
        case 6:
            text = "Low Voltage on port " + label;
            break;
        case 7:
            text = "High Voltage on port " + label;
            break;
        case 8:
            text = "Voltage Changed on port " + label;
            break;
        case 9:
            text = "Error on port " + label;
            break;
        default:
            break;
        }
    }
    if (!text.empty())
    {
        text += "\n";
    }
    if (backup != previousBackup)
    {
        if (backup == 1)
        {
            text += "Port " + label + " Backup OK";
        }
        else if (backup == 2)
        {
            text += "Port " + label + " Backup Failed";
        }
    }
    return text;
}

void tsBasePortProperty::Tick(long elapsedMs)
{
    m_RdmTurn.Tick(elapsedMs, gRdmEnabled && m_RdmActive);
}

bool tsBasePortProperty::QueueRdmDevice(tsRdmDevice* device)
{
    if (device == nullptr)
    {
        return false;
    }
    const std::unique_lock<std::timed_mutex> lock = m_RdmTurn.LockWithin();
    return lock.owns_lock() && m_RdmQueue->Push(device);
}

bool tsBasePortProperty::IsValidUid(std::span<const std::uint8_t> uid)
{
    return uid.size() >= 6 &&
           std::any_of(uid.begin(), uid.begin() + 6, [](std::uint8_t b) { return b != 0; });
}

int tsBasePortProperty::FindRdmDevice(std::span<const std::uint8_t> uid) const
{
    if (uid.size() < 6)
    {
        return -1;
    }
    const tsRdmDevice* device = m_RdmUidIndex.Find(tsRdmUidIndex::Key(uid)).device;
    if (device == nullptr)
    {
        return -1;
    }
    const auto it = std::find(m_RdmDevices.begin(), m_RdmDevices.end(), device);
    return it == m_RdmDevices.end() ? -1 : static_cast<int>(it - m_RdmDevices.begin());
}

void tsBasePortProperty::HandleRdmDiscoveryReply(std::span<const std::uint8_t> reply)
{
    constexpr std::size_t EntriesOffset = 10;
    constexpr std::size_t EntryBytes = 8;
    if (reply.size() < EntriesOffset)
    {
        return;
    }
    const int portNumber = reply[8];
    // The count byte may promise more entries than the reply carries.
    const std::size_t entries =
        std::min<std::size_t>(reply[9], (reply.size() - EntriesOffset) / EntryBytes);
    auto* item = dynamic_cast<tsNetworkItem*>(m_Owner);
    bool created = false;
    for (std::size_t e = 0; e < entries; ++e)
    {
        const auto entry = reply.subspan(EntriesOffset + e * EntryBytes, EntryBytes);
        const int count = entry[6];
        const int countdown = count * RdmLostStepMs;
        const int index = FindRdmDevice(entry);
        if (index >= 0)
        {
            tsRdmDevice* known = m_RdmDevices[static_cast<std::size_t>(index)];
            known->SetLostCountdown(countdown);
            for (tsRdmDevice* sub : known->GetSubDevices())
            {
                sub->SetLostCountdown(countdown);
            }
            if (!known->IsAnswering())
            {
                known->SetFoundAgain(true);
                known->SetRefresh(true);
            }
            continue;
        }
        kbPool* pool = tsNetworkItem::GetPool();
        // A node that keeps reporting new UIDs cannot fill the pool without end.
        if (!IsValidUid(entry) || count == 0 || pool == nullptr ||
            m_RdmDevices.size() >= MaxRdmDevices)
        {
            continue;
        }
        tsRdmDevice::Uid uid{};
        std::copy(entry.begin(), entry.begin() + 6, uid.begin());
        auto* device = new tsRdmDevice();
        device->SetUid(uid);
        const auto* node = dynamic_cast<const tsVEKNode*>(m_Owner);
        device->SetPortLabel(node != nullptr ? node->Ports().Label(portNumber)
                                             : wxString::Format("Port %d", portNumber + 1));
        device->SetPortNumber(portNumber);
        device->SetNodeName(item != nullptr ? item->GetName() : wxString());
        device->SetLostCountdown(countdown);
        device->SetDiscovery(count, entry[7]);
        if (!pool->Add(device, false))
        {
            delete device;
            continue;
        }
        device->SetOwners(m_Owner, this);
        m_RdmTurn.HoldOff(RdmHoldOffMs);
        m_RdmManufacturerIds.push_back(PortReadU16(entry, 0));
        m_RdmDeviceIds.push_back(static_cast<std::uint32_t>(PortReadS32(entry, 2)));
        m_RdmDevices.push_back(device);
        m_RdmUidIndex.Add(tsRdmUidIndex::Key(entry), device, device);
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

void tsBasePortProperty::HandleRdmResponse(std::span<const std::uint8_t> reply)
{
    constexpr std::size_t MessageOffset = 10;
    // Source UID at message bytes 8-13, sub-device at 17-18.
    if (reply.size() < MessageOffset + 19)
    {
        return;
    }
    const auto message = reply.subspan(MessageOffset);
    const auto uid = message.subspan(8, 6);
    // Read in place: the size is checked above, and this runs for every answer.
    const int subDevice = (message[17] << 8) | message[18];
    // Answers arrive on the user-interface thread, which alone changes the device list; the
    // turn fields the take-over thread shares are atomic, so no lock is taken per answer.
    // Whatever a turn does between these steps, the outcome is one that taking the lock
    // first or last would give: a device that answered is found in the list either way.
    m_RdmTurn.SettleSubDevice();
    const auto matches = [&](const tsRdmDevice* device)
    {
        return std::equal(uid.begin(), uid.end(), device->GetUid().begin()) &&
               device->GetExpectedSubDevice() == subDevice;
    };
    // Every device of the port's turn is one of its RDM devices.
    tsRdmDevice* target = static_cast<tsRdmDevice*>(m_RdmTurn.Current());
    if (target == nullptr || !matches(target))
    {
        // Discovery lists each UID once, so the device the index names is the only one
        // that can match.
        target = m_RdmUidIndex.Find(tsRdmUidIndex::Key(uid)).device;
        if (target != nullptr && target->GetExpectedSubDevice() != subDevice)
        {
            target = nullptr;
        }
    }
    if (target == nullptr)
    {
        return;
    }
    m_RdmTurn.EndTurn();
    target->HandleResponse(message);
}

void tsBasePortProperty::RunRdmTurn()
{
    // The turn reaches the port's queue under its lock.
    class Queue final : public tsPortRdmTurn::Queue
    {
    public:
        explicit Queue(tsRdmPacketFiFo& fifo) : m_Fifo(fifo) {}
        tsPortRdmTurn::Device* PopTurnDevice() override { return m_Fifo.PopDevice(); }
        void StrikeTurnDevice(tsPortRdmTurn::Device* device) override
        {
            m_Fifo.StrikeDevice(static_cast<tsRdmDevice*>(device));
        }

    private:
        tsRdmPacketFiFo& m_Fifo;
    };
    Queue queue(*m_RdmQueue);
    if (m_RdmTurn.Run(queue, gSettings.RdmMode2 != 0))
    {
        gRdmRequestSent = true;
    }
}

void tsBasePortProperty::ForgetRdmDevice(tsRdmDevice* device)
{
    const auto it = std::find(m_RdmDevices.begin(), m_RdmDevices.end(), device);
    if (it != m_RdmDevices.end())
    {
        const auto i = static_cast<std::size_t>(it - m_RdmDevices.begin());
        const auto keyAt = [this](std::size_t n)
        { return (std::uint64_t{m_RdmManufacturerIds[n]} << 32) | m_RdmDeviceIds[n]; };
        const std::uint64_t key = keyAt(i);
        m_RdmDevices.erase(it);
        m_RdmManufacturerIds.erase(m_RdmManufacturerIds.begin() + static_cast<long>(i));
        m_RdmDeviceIds.erase(m_RdmDeviceIds.begin() + static_cast<long>(i));
        m_RdmUidIndex.Remove(key, device);
        for (std::size_t n = i; n < m_RdmDevices.size(); ++n)
        {
            if (keyAt(n) == key)
            {
                m_RdmUidIndex.Add(key, m_RdmDevices[n], m_RdmDevices[n]);
                break;
            }
        }
    }
    m_RdmQueue->Remove(device, true);
    m_RdmTurn.Forget(device);
}

void tsBasePortProperty::ClearRdmDevices()
{
    const std::lock_guard<std::timed_mutex> lock(m_RdmTurn.Lock());
    for (tsRdmDevice* device : m_RdmDevices)
    {
        device->DetachPort();
    }
    m_RdmDevices.clear();
    m_RdmManufacturerIds.clear();
    m_RdmDeviceIds.clear();
    m_RdmUidIndex.Clear();
    m_RdmQueue->Clear();
    m_RdmTurn.Reset();
}

void tsBasePortProperty::RemoveLostRdmDevices()
{
    const std::lock_guard<std::timed_mutex> lock(m_RdmTurn.Lock());
    for (std::size_t i = m_RdmDevices.size(); i-- > 0;)
    {
        tsRdmDevice* device = m_RdmDevices[i];
        if (device->IsLost())
        {
            ForgetRdmDevice(device);
            device->DetachPort();
        }
    }
}

void tsBasePortProperty::RemoveRdmDevice(tsRdmDevice* device)
{
    const std::lock_guard<std::timed_mutex> lock(m_RdmTurn.Lock());
    ForgetRdmDevice(device);
}

bool tsBasePortProperty::SetValueFromVariant(const wxVariant&)
{
    return false;
}

int tsBasePortProperty::CompareValue(const kbProperty* other) const
{
    const int c = GetValueText(0).Cmp(other->GetValueText(0));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

wxVariant tsBasePortProperty::GetVariant() const
{
    return wxVariant(GetValueText(0));
}
