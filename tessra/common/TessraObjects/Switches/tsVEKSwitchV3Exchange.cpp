// The gigabit switch's conversation with the device: the idle poll, read, verify and write of
// the 1354-byte configuration block with the walk over the slave units' ports, the units'
// detection and loss, the unit information and port status requests and the link report.
#include <algorithm>
#include <array>

#include <wx/intl.h>

#include "Object/kbObject.h"
#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "platform/Cp1252.h"

namespace
{
using namespace tsVEKNodeCodes;
constexpr std::size_t ZelNameAt = 8;
constexpr std::size_t ZelNameBytes = 16;
constexpr std::size_t ZelLockAt = 26;
constexpr std::size_t ZelPortCountAt = 27;
constexpr std::size_t ZelBacklightAt = 28;
constexpr std::size_t ZelControlVlanAt = 30;
constexpr std::size_t ZelVersionAt = 32;
constexpr std::size_t ZelVersionBytes = 32;
constexpr std::size_t ZelBacklightIntensityAt = 64;
constexpr std::size_t ZelLedsIntensityAt = 65;
constexpr std::size_t ZelFillAt = 322;
constexpr std::size_t ZelFillEnd = 1346;
constexpr std::size_t ZelUnitCountsAt = 1346;
constexpr std::size_t ZelReportCountAt = 43;
constexpr std::size_t ZelReportStatesAt = 44;
constexpr std::size_t ZelUnitInfoUnitAt = 18;
constexpr std::size_t ZelUnitInfoAddressAt = 8;
constexpr std::size_t ZelUnitInfoVersionAt = 24;
constexpr std::size_t ZelUnitInfoVersionBytes = 32;
constexpr std::size_t ZelStatusCountAt = 8;
constexpr std::size_t ZelStatusPortAt = 37;
constexpr std::size_t ZelStatusEntrySize = 28;
constexpr int ZelFirstBlock = 11;
constexpr int ZelLastBlock = 14;
constexpr int ZelLastNormalBlock = 2;

/// A text of the device's code page, no longer than its field and the datagram.
wxString ZelTextAt(std::span<const std::uint8_t> p, std::size_t offset, std::size_t width)
{
    if (p.size() <= offset)
    {
        return wxString();
    }
    const auto field = p.subspan(offset, std::min(width, p.size() - offset));
    return wxString::FromUTF8(platform::FixedFieldToUtf8(std::string(field.begin(), field.end())));
}

int ZelU16(std::span<const std::uint8_t> p, std::size_t at)
{
    return p[at] | (p[at + 1] << 8);
}

int ZelOpcode(std::span<const std::uint8_t> p)
{
    return (p[6] << 8) | p[7];
}

/// The four-bit port count of a unit slot.
int UnitCount(std::span<const std::uint8_t> block, int slot)
{
    const std::uint8_t byte = block[ZelUnitCountsAt + static_cast<std::size_t>(slot / 2)];
    return slot % 2 == 0 ? (byte & 0x0F) : (byte >> 4);
}
} // namespace

// ---- the block -------------------------------------------------------------------------------

std::vector<std::uint8_t> tsVEKSwitchV3::BuildGlobalBlock() const
{
    std::vector<std::uint8_t> block(BlockSize, 0);
    tsVeknetCodec::WriteHeader(block, CodeBlockWrite);
    const std::string name = platform::Utf8ToCp1252(GetName().ToStdString(wxConvUTF8));
    std::copy_n(name.begin(), std::min(name.size(), ZelNameBytes),
                block.begin() + static_cast<std::ptrdiff_t>(ZelNameAt));
    block[ZelLockAt] = m_Lock.GetValue() ? 2 : 1;
    block[ZelPortCountAt] = static_cast<std::uint8_t>(m_NetworkPortCount);
    const int backlight = m_Backlight.GetValue();
    block[ZelBacklightAt] = static_cast<std::uint8_t>(backlight & 0xFF);
    block[ZelBacklightAt + 1] = static_cast<std::uint8_t>((backlight >> 8) & 0xFF);
    block[ZelBacklightIntensityAt] = static_cast<std::uint8_t>(GetBacklightIntensity());
    block[ZelLedsIntensityAt] = static_cast<std::uint8_t>(GetLedsIntensity());
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].WriteZelConfigEntry(block, i);
    }
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(ZelFillAt),
              block.begin() + static_cast<std::ptrdiff_t>(ZelFillEnd), std::uint8_t{0xFF});
    return block;
}

void tsVEKSwitchV3::ApplyConfigBlock(std::span<const std::uint8_t> block)
{
    if (block.size() < BlockSize)
    {
        return;
    }
    SetName(ZelTextAt(block, ZelNameAt, ZelNameBytes).Left(MaxNameLength));
    m_ControlVlan.SetValue(static_cast<std::uint32_t>(ZelU16(block, ZelControlVlanAt)));
    m_SoftwareVersion.SetValue(ZelTextAt(block, ZelVersionAt, ZelVersionBytes));
    m_Lock.SetValue(block[ZelLockAt] == 2);
    m_Backlight.SetValue(ZelU16(block, ZelBacklightAt));
    // A device value out of range must not stop the exchange with the property's message box.
    m_BacklightIntensity.SetValue(std::clamp<int>(block[ZelBacklightIntensityAt], 1, 5));
    m_LedsIntensity.SetValue(std::clamp<int>(block[ZelLedsIntensityAt], 1, 5));
    const int n = std::min<int>({block[ZelPortCountAt], m_NetworkPortCount, MaxNetworkPorts});
    for (int i = 0; i < n; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].ReadZelConfigEntry(block, i);
    }
    UpdateSlaveUnits(block);
}

bool tsVEKSwitchV3::CompareConfigBlock(std::span<const std::uint8_t> block)
{
    if (block.size() < BlockSize)
    {
        return false;
    }
    // Differences are queued under the properties' names, which the write resolves.
    bool equal = true;
    if (ZelTextAt(block, ZelNameAt, ZelNameBytes) != GetName().Left(MaxNameLength))
    {
        AddPropertyToUpdateList(m_NameProperty.GetName(), wxString());
        equal = false;
    }
    const auto vlan = static_cast<std::uint32_t>(ZelU16(block, ZelControlVlanAt));
    if (!m_ControlVlan.HasFlag(kbPROP_HIDDEN) && vlan != m_ControlVlan.GetValue())
    {
        m_ControlVlan.SetValue(vlan);
    }
    m_SoftwareVersion.SetValue(ZelTextAt(block, ZelVersionAt, ZelVersionBytes));
    if (block[ZelLockAt] == 0)
    {
        m_Lock.m_Flags = kbPROP_HIDDEN;
    }
    else if ((block[ZelLockAt] - 1 != 0) != m_Lock.GetValue())
    {
        AddPropertyToUpdateList(m_Lock.GetName(), wxString());
        equal = false;
    }
    if (ZelU16(block, ZelBacklightAt) != m_Backlight.GetValue())
    {
        AddPropertyToUpdateList(m_Backlight.GetName(), wxString());
        equal = false;
    }
    const int n = std::min<int>({block[ZelPortCountAt], m_NetworkPortCount, MaxNetworkPorts});
    for (int i = 0; i < n; ++i)
    {
        if (!m_SwitchPorts[static_cast<std::size_t>(i)].VerifyZelConfigEntry(block, i))
        {
            equal = false;
        }
    }
    UpdateSlaveUnits(block);
    return equal;
}

bool tsVEKSwitchV3::SlaveLayoutChanged(std::span<const std::uint8_t> block) const
{
    if (block.size() < BlockSize)
    {
        return false;
    }
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        if (UnitCount(block, u) != m_PortsPerUnit[static_cast<std::size_t>(u)])
        {
            return true;
        }
    }
    return false;
}

void tsVEKSwitchV3::UpdateSlaveUnits(std::span<const std::uint8_t> block)
{
    if (block.size() < BlockSize)
    {
        return;
    }
    bool verify = false;
    bool read = false;
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        const std::size_t s = static_cast<std::size_t>(u);
        const int n = UnitCount(block, u);
        const int old = m_PortsPerUnit[s];
        tsVEKNode* node = m_UnitNodes[s];
        m_PortsPerUnit[s] = n;
        if (n == old)
        {
            if (old != 0 && node != nullptr)
            {
                node->SetStatus(tsNetworkItemStatus::Online);
            }
        }
        else if (old == 0)
        {
            if (node != nullptr)
            {
                node->SetStatus(tsNetworkItemStatus::Online);
                verify = true;
            }
            else
            {
                // The unit lives in the slot it is reported in, with the reported ports.
                auto* unit = new tsVEKNodeAmbryZel();
                if (!PlaceSlaveUnit(u, unit, wxString()))
                {
                    m_PortsPerUnit[s] = 0;
                    continue;
                }
                unit->SetStatus(tsNetworkItemStatus::Online);
                m_PortsPerUnit[s] = std::min(n, unit->GetPortCount());
                read = m_Status == tsNetworkItemStatus::Online;
            }
            Log(wxString::Format("Detected Slave %c", static_cast<char>('A' + u)), false);
        }
        else if (n < old)
        {
            if (node != nullptr)
            {
                node->SetStatus(tsNetworkItemStatus::Lost);
                UpdateSlaveUnitStatus();
                Log(wxString::Format("Lost Slave %c", static_cast<char>('A' + u)), true);
            }
        }
    }
    RebuildSlavePortList();
    // An exchange under way already covers the units; a new one starts only when idle.
    if (GetPendingOperation() == Idle)
    {
        if (read)
        {
            StartReadConfig();
        }
        else if (verify)
        {
            StartVerifyConfig();
        }
    }
}

void tsVEKSwitchV3::UpdateSlaveUnitStatus()
{
    bool changed = false;
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        const std::size_t s = static_cast<std::size_t>(u);
        const tsVEKNode* node = m_UnitNodes[s];
        if (node == nullptr)
        {
            continue;
        }
        wxString wanted;
        if (node->GetStatus() == tsNetworkItemStatus::Lost)
        {
            wanted = m_UnitNames[s] + " - LOST -";
        }
        else if (node->GetStatus() == tsNetworkItemStatus::Online)
        {
            wanted = m_UnitNames[s];
        }
        if (!wanted.empty() && m_UnitCategories[s].GetLabel() != wanted)
        {
            m_UnitCategories[s].SetLabel(wanted);
            changed = true;
        }
    }
    const bool all = AllSlaveUnitsOnline();
    if (all && m_Status == tsNetworkItemStatus::SlaveUnitsMissing)
    {
        m_Status = tsNetworkItemStatus::Online;
        changed = true;
    }
    else if (!all && m_Status == tsNetworkItemStatus::Online)
    {
        m_Status = tsNetworkItemStatus::SlaveUnitsMissing;
        changed = true;
    }
    if (changed)
    {
        DebugPrint(wxString::Format("%s: switch status %d\n", GetName(), m_Status));
        NotifyChanged();
    }
}

void tsVEKSwitchV3::HandleUnitInfoReply(std::span<const std::uint8_t> reply)
{
    if (reply.size() <= ZelUnitInfoUnitAt)
    {
        return;
    }
    const int unit = reply[ZelUnitInfoUnitAt];
    const wxString version = ZelTextAt(reply, ZelUnitInfoVersionAt, ZelUnitInfoVersionBytes);
    if (unit == 0)
    {
        m_SoftwareVersion.SetValue(version);
        m_SoftwareVersion.m_Changed = true;
        return;
    }
    if (unit > MaxSlaveUnits)
    {
        return;
    }
    const std::size_t a = ZelUnitInfoAddressAt;
    m_Slaves[static_cast<std::size_t>(unit - 1)].SetUnitInfo(
        version, wxString::Format("%d.%d.%d.%d", reply[a], reply[a + 1], reply[a + 2], reply[a + 3]));
}

// ---- requests --------------------------------------------------------------------------------

void tsVEKSwitchV3::RequestBlock(Operation operation)
{
    if (!IsReachable(GetIpAddress()))
    {
        (operation == Read ? m_ReadDeferred : m_VerifyDeferred) = true;
        return;
    }
    m_Session.RestartWait(RequestWaitMs);
    m_PendingOperation = operation;
    m_Step = 0;
    m_PortCursor = 0;
    m_Modified = 0;
    m_WalkUnit = 0;
    m_WalkPort = 0;
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeBlock);
    SendRequest(request, RequestWaitMs);
}

void tsVEKSwitchV3::StartReadConfig()
{
    RequestBlock(Read);
}

void tsVEKSwitchV3::StartVerifyConfig()
{
    // A write that ended without completing (a refused password, a lost device) does not
    // keep the switch from being compared for ever.
    if (m_Writing && GetPendingOperation() == Write)
    {
        return;
    }
    RequestBlock(Verify);
}

void tsVEKSwitchV3::OnTick(long elapsedMs)
{
    tsVEKNodeV3::OnTick(elapsedMs);
    DeleteRetiredUnits(false);
    m_PollTimerMs += elapsedMs;
    if (m_PendingOperation == Idle && m_PollTimerMs > PollIntervalMs)
    {
        m_PollTimerMs = 0;
        if (IsReachable(GetIpAddress()))
        {
            std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
            tsVeknetCodec::WriteHeader(request, CodeBlock);
            SendRequest(request, RequestWaitMs);
        }
    }
}

bool tsVEKSwitchV3::ShouldResend() const
{
    const int op = GetPendingOperation();
    return !((op == Read || op == Verify) && m_Step == 1 && m_PortCursor == 0);
}

void tsVEKSwitchV3::SendSlavePortSelect()
{
    SendPortSelect(SlavePortIndex(m_WalkUnit, m_WalkPort));
}

bool tsVEKSwitchV3::NextSlavePort()
{
    ++m_WalkPort;
    while (m_WalkUnit < m_SlaveUnitCount)
    {
        const std::size_t s = static_cast<std::size_t>(m_WalkUnit);
        if (m_UnitNodes[s] != nullptr && m_WalkPort < m_PortsPerUnit[s])
        {
            return true;
        }
        ++m_WalkUnit;
        m_WalkPort = 0;
    }
    return false;
}

void tsVEKSwitchV3::HandleIdleReply(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    const std::uint8_t code = packet[7];
    if (code == CodeBlock)
    {
        if (packet.size() >= BlockSize && SlaveLayoutChanged(packet))
        {
            if (m_Status == tsNetworkItemStatus::Offline)
            {
                StartReadConfig();
            }
            else
            {
                UpdateSlaveUnits(packet);
            }
        }
        return;
    }
    if (code == CodeUnitInfo)
    {
        HandleUnitInfoReply(packet);
        return;
    }
    tsVEKNodeV3::HandleIdleReply(packet, sender);
}

void tsVEKSwitchV3::HandleReadReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 0)
    {
        if (ZelOpcode(packet) != 0x8041 || packet.size() < BlockSize)
        {
            return;
        }
        ApplyConfigBlock(packet);
        m_Step = 1;
        m_WalkUnit = 0;
        m_WalkPort = -1;
        if (NextSlavePort())
        {
            SendSlavePortSelect();
        }
        else
        {
            OnReadComplete();
        }
        return;
    }
    if (m_Step != 1 || packet.size() <= 9)
    {
        return;
    }
    tsBasePortProperty* port = GetPortProperty(packet[8]);
    if (code == CodePortSelect)
    {
        if (port == nullptr)
        {
            return;
        }
        port->ParseConfigReply(packet);
        if (port->UsesSoftpatch())
        {
            RequestSoftpatchBlock(SlavePortIndex(m_WalkUnit, m_WalkPort), ZelFirstBlock);
            return;
        }
    }
    else if (code == CodeSoftpatchBlock)
    {
        const int block = packet[9];
        const bool known = (block >= 0 && block <= ZelLastNormalBlock) ||
                           (block >= ZelFirstBlock && block <= ZelLastBlock);
        if (port != nullptr && known && packet.size() >= SoftpatchPacketSize)
        {
            port->ApplySoftpatchBlock(packet, static_cast<int>(m_NodeGeneration.GetValue()));
        }
        // Only the next block of the generation-3 layout is asked for; anything else ends it.
        if (block >= ZelFirstBlock && block < ZelLastBlock)
        {
            RequestSoftpatchBlock(SlavePortIndex(m_WalkUnit, m_WalkPort), block + 1);
            return;
        }
    }
    else
    {
        return;
    }
    if (NextSlavePort())
    {
        SendSlavePortSelect();
    }
    else
    {
        OnReadComplete();
    }
}

void tsVEKSwitchV3::HandleVerifyReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 0)
    {
        if (ZelOpcode(packet) != 0x8041 || packet.size() < BlockSize)
        {
            return;
        }
        m_Modified = CompareConfigBlock(packet) ? 0 : 1;
        m_Step = 1;
        m_WalkUnit = 0;
        m_WalkPort = -1;
        if (GetPendingOperation() != Verify)
        {
            return; // the block's units started another exchange
        }
        if (NextSlavePort())
        {
            SendSlavePortSelect();
        }
        else
        {
            EndOperation(m_Modified == 0, 0);
        }
        return;
    }
    if (m_Step != 1 || code != CodePortSelect || packet.size() <= 9)
    {
        return;
    }
    tsBasePortProperty* port = GetSlaveUnitPort((packet[8] >> 4) - 1, packet[8] & 0x0F);
    if (port == nullptr)
    {
        DebugPrint("Verify completed, but not all slaves online..\n");
        EndOperation(m_Modified == 0, 0);
        return;
    }
    if (!port->GetConfigDifferences(packet, false))
    {
        AddPropertyToUpdateList(port->GetName(), port->GetLookupName());
        m_Modified = 1;
    }
    if (NextSlavePort())
    {
        SendSlavePortSelect();
    }
    else
    {
        EndOperation(m_Modified == 0, 0);
    }
}

void tsVEKSwitchV3::EndOperation(bool ok, int value)
{
    m_Writing = false;
    tsVEKNodeV3::EndOperation(ok, value);
    UpdateSlaveUnitStatus();
}

void tsVEKSwitchV3::OnReadComplete()
{
    tsVEKNodeV3::OnReadComplete();
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        if (m_UnitNodes[static_cast<std::size_t>(u)] == nullptr)
        {
            continue;
        }
        std::array<std::uint8_t, UnitInfoSize> request{};
        tsVeknetCodec::WriteHeader(request, CodeUnitInfo);
        request[ZelUnitInfoUnitAt] = static_cast<std::uint8_t>(u + 1);
        SendRequest(request, RequestWaitMs);
    }
}

void tsVEKSwitchV3::StartWriteConfig(bool queueAll)
{
    if (IsPasswordCheckBusy())
    {
        return;
    }
    m_Writing = true;
    m_PendingOperation = Write;
    if (queueAll)
    {
        AddAllPropertiesToUpdateList();
    }
    SendPassword(wxString());
}

void tsVEKSwitchV3::ProgramGlobalSettings()
{
    auto block = BuildGlobalBlock();
    SendRequest(block, RequestWaitMs);
}

void tsVEKSwitchV3::SendCurrentSoftpatchBlock()
{
    std::vector<std::uint8_t> block(SoftpatchPacketSize, 0);
    const int length = BuildSoftpatchPacket(m_PortBeingProgrammed, GetPortIndex(m_PortBeingProgrammed),
                                            m_SoftpatchBlock, block);
    if (length <= 0)
    {
        WriteNextChange();
        return;
    }
    SendRequest(std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(length)),
                RequestWaitMs);
}

void tsVEKSwitchV3::SendNextSoftpatchBlock()
{
    if (m_SoftpatchBlock < ZelLastBlock)
    {
        ++m_SoftpatchBlock;
        SendCurrentSoftpatchBlock();
        return;
    }
    WriteNextChange();
}

void tsVEKSwitchV3::HandleWriteReply(std::span<const std::uint8_t> packet)
{
    const std::uint8_t code = packet[7];
    if (m_Step == 11)
    {
        if (code != CodePasswordCheck)
        {
            return;
        }
        if ((ZelOpcode(packet) & 0xF000) != 0x4000)
        {
            AskPassword();
            return;
        }
        m_ComparisonDismissed = false;
        m_Session.RestartWait(RequestWaitMs);
        m_Step = 0;
        m_PortCursor = 0;
        m_WalkUnit = 0;
        WriteNextChange();
        return;
    }
    switch (code)
    {
    case CodePortProgrammed:
        if (m_PortBeingProgrammed != nullptr && m_PortBeingProgrammed->UsesSoftpatch())
        {
            m_SoftpatchBlock = ZelFirstBlock;
            SendCurrentSoftpatchBlock();
        }
        else
        {
            WriteNextChange();
        }
        break;
    case CodeSoftpatchProgrammed:
        SendNextSoftpatchBlock();
        break;
    case CodeBlockWrite:
        WriteNextChange();
        break;
    default:
        break;
    }
}

void tsVEKSwitchV3::OnWriteComplete()
{
    tsVEKNodeV3::OnWriteComplete();
    m_Writing = false;
}

void tsVEKSwitchV3::RequestPortStatus()
{
    if (!HasPortStatusReport() || m_PendingOperation != Idle)
    {
        return;
    }
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        if (m_UnitNodes[static_cast<std::size_t>(u)] == nullptr)
        {
            continue;
        }
        std::array<std::uint8_t, UnitStatusSize> request{};
        tsVeknetCodec::WriteHeader(request, CodePortStatus);
        request[8] = static_cast<std::uint8_t>((u + 1) << 4);
        SendRequest(request, RequestWaitMs);
    }
}

void tsVEKSwitchV3::HandlePortStatusReport(std::span<const std::uint8_t> packet)
{
    if (packet.size() <= ZelStatusCountAt)
    {
        return;
    }
    const std::size_t n = packet[ZelStatusCountAt];
    for (std::size_t i = 0; i < n && ZelStatusPortAt + ZelStatusEntrySize * i < packet.size(); ++i)
    {
        const int index = packet[ZelStatusPortAt + ZelStatusEntrySize * i];
        tsBasePortProperty* port = GetPortProperty(index);
        if (port == nullptr)
        {
            continue;
        }
        const wxString text = port->GetStatusReportText(packet, static_cast<int>(i), GetPortLabel(index));
        if (!text.empty() && (!gSettings.IgnoreFeedbackMessages.Get() || text.Contains("Backup")))
        {
            Log(text, false);
        }
    }
}

void tsVEKSwitchV3::HandlePortOutputData(std::span<const std::uint8_t> packet, std::uint32_t sender)
{
    tsBasePortProperty* port = packet.size() > 8 ? GetPortProperty(packet[8]) : nullptr;
    if (port != nullptr)
    {
        port->ReceiveOutputData(packet, sender);
    }
}

// ---- link report -----------------------------------------------------------------------------

void tsVEKSwitchV3::HandleSwitchPortStatus(std::span<const std::uint8_t> report)
{
    if (m_Status != tsNetworkItemStatus::Online && m_Status != tsNetworkItemStatus::SlaveUnitsMissing)
    {
        if (GetPendingOperation() == Idle)
        {
            StartVerifyConfig();
        }
        return;
    }
    if (report.size() <= ZelReportCountAt)
    {
        return;
    }
    // Only the states the datagram carries, at most one per possible network port.
    const int n = std::min<int>({report[ZelReportCountAt], MaxNetworkPorts,
                                 static_cast<int>(report.size()) - static_cast<int>(ZelReportStatesAt)});
    if (n <= 0)
    {
        return;
    }
    const auto states = report.subspan(ZelReportStatesAt, static_cast<std::size_t>(n));
    if (std::equal(states.begin(), states.end(), m_LinkStates.begin()))
    {
        return;
    }
    const auto nameOf = [this](int i)
    {
        const tsSwitchPimPortProperty* port = GetSwitchPortProperty(i);
        const wxString alias = port != nullptr ? port->GetAlias() : wxString();
        return alias.empty() ? wxString::Format("Port %d", i + 1) : alias;
    };
    for (int i = 0; i < n; ++i)
    {
        const int state = states[static_cast<std::size_t>(i)];
        const tsSwitchPimPortProperty* port = GetSwitchPortProperty(i);
        if (state == m_LinkStates[static_cast<std::size_t>(i)] || port == nullptr)
        {
            continue;
        }
        const int partner = port->GetLoopPartner();
        if (port->GetMode() != tsSwitchPimPortProperty::TrunkLoop || partner < 0)
        {
            static const char* const Texts[] = {" Disconnected", " Connected (10MBit)",
                                                " Connected (100MBit)", " Connected (1GB)"};
            if (state >= 0 && state <= 3)
            {
                Log(nameOf(i) + Texts[state], false);
            }
            continue;
        }
        const wxString pair = nameOf(i) + " & " + nameOf(partner);
        if (state == 0)
        {
            Log("Loop Failed (" + pair + ")", false);
        }
        else if (partner < n && states[static_cast<std::size_t>(partner)] != 0)
        {
            Log("Loop is Back (" + pair + ")", false);
        }
    }
    std::copy(states.begin(), states.end(), m_LinkStates.begin());
}
