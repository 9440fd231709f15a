// The gigabit switch's conversation with the device: the idle poll, read, verify and write of
// the 1354-byte configuration block with the walk over the slave units' ports, the units'
// detection and loss, the unit information and port status requests and the link report.
#include <algorithm>
#include <array>
#include <limits>

#include <wx/intl.h>

#include "Object/kbObject.h"

#include "Devices/tsSoftpatchTables.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetSwitchCodec.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"
#include "platform/Cp1252.h"

namespace
{
using namespace tsVeknetCodes;
// Carries out the exchanges between the switch object and its device, steered by the session's
// current operation. RequestBlock asks for the configuration block; a read applies the reply, a
// verify compares it, and both then walk the slave ports one select at a time until NextSlavePort
// finds no more. Outside an operation, OnTick polls for the same block and HandleIdleReply looks
// in it for changed units or settings. m_WalkUnit and m_WalkPort hold the position of the walk,
// and m_PortsPerUnit holds the port counts last reported, which decide both its length and which
// units have come or gone.
constexpr std::size_t ZelFillAt = 322;
constexpr std::size_t ZelFillEnd = tsVeknetSwitchCodec::UnitCountsAt;
constexpr int ZelFirstBlock = 11;
constexpr int ZelLastBlock = 14;
constexpr int ZelLastNormalBlock = 2;
} // namespace

// ---- the block -------------------------------------------------------------------------------

std::vector<std::uint8_t> tsVEKSwitchV3::BuildGlobalBlock() const
{
    // Zero-filled first, so bytes that no writer below touches go out as 0. The starting values
    // come from WrittenGlobals, and the two intensities are then taken from the switch's own
    // properties.
    std::vector<std::uint8_t> block(BlockSize, 0);
    tsVeknetCodec::WriteHeader(block, CodeBlockWrite);
    tsSwitchGlobals globals = WrittenGlobals(m_NetworkPortCount);
    globals.backlightIntensity = static_cast<std::uint8_t>(GetBacklightIntensity());
    globals.ledsIntensity = static_cast<std::uint8_t>(GetLedsIntensity());
    tsVeknetSwitchCodec::WriteGlobals(block, globals, true);
    for (int i = 0; i < m_NetworkPortCount; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].WriteZelConfigEntry(block, i);
    }
    // The range is half-open: byte 322 is the first one set to 0xFF, and the byte at UnitCountsAt
    // is left as it was. It runs after the port entries, so it would overwrite an entry that
    // reached into the range.
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(ZelFillAt),
              block.begin() + static_cast<std::ptrdiff_t>(ZelFillEnd), std::uint8_t{0xFF});
    return block;
}

void tsVEKSwitchV3::ApplyConfigBlock(std::span<const std::uint8_t> block)
{
    const auto globals =
        TakeGlobals(block, &tsVeknetSwitchCodec::ParseZelBlock, m_ControlVlan, false);
    if (!globals)
    {
        return;
    }
    // A device value out of range must not stop the exchange with the property's message box.
    m_BacklightIntensity.SetValue(std::clamp<int>(globals->backlightIntensity, 1, 5));
    m_LedsIntensity.SetValue(std::clamp<int>(globals->ledsIntensity, 1, 5));
    // The smallest of the three counts bounds the loop: a device that reports 18 ports to an
    // object with 10 gives n = 10, so only ports known to both sides are read.
    const int n = std::min<int>({globals->portCount, m_NetworkPortCount, MaxNetworkPorts});
    for (int i = 0; i < n; ++i)
    {
        m_SwitchPorts[static_cast<std::size_t>(i)].ReadZelConfigEntry(block, i);
    }
    UpdateSlaveUnits(block);
}

// Returns true only when the globals and all compared ports match. An unreadable block counts as
// different, which makes BeginUnitWalk set m_Modified to 1.
bool tsVEKSwitchV3::CompareConfigBlock(std::span<const std::uint8_t> block)
{
    tsSwitchGlobals globals;
    if (tsVeknetSwitchCodec::ParseZelBlock(block, globals) != tsVeknetSwitchError::None)
    {
        return false;
    }
    // Differences are queued under the properties' names, which the write resolves.
    bool equal = CompareGlobals(globals, m_ControlVlan, globals.lock - 1 != 0, true);
    const int n = std::min<int>({globals.portCount, m_NetworkPortCount, MaxNetworkPorts});
    for (int i = 0; i < n; ++i)
    {
        // There is no early exit on the first mismatch: each port has to be verified so that its
        // own differences are queued too.
        if (!m_SwitchPorts[static_cast<std::size_t>(i)].VerifyZelConfigEntry(block, i))
        {
            equal = false;
        }
    }
    UpdateSlaveUnits(block);
    return equal;
}

// Compares the reported port counts with m_PortsPerUnit, which UpdateSlaveUnits writes. An
// unreadable block reports no change, so it can't make units come or go.
bool tsVEKSwitchV3::SlaveLayoutChanged(std::span<const std::uint8_t> block) const
{
    tsSwitchGlobals globals;
    if (tsVeknetSwitchCodec::ParseZelBlock(block, globals) != tsVeknetSwitchError::None)
    {
        return false;
    }
    for (std::size_t u = 0; u < MaxSlaveUnits; ++u)
    {
        if (globals.unitPortCounts[u] != m_PortsPerUnit[u])
        {
            return true;
        }
    }
    return false;
}

// Sets each slot's reported port count against the stored one: 0 to 8 is a unit detected, 8 to 0
// or to any smaller count is a unit lost, an equal nonzero count is a unit still there, and a rise
// from a nonzero count only stores the number.
void tsVEKSwitchV3::UpdateSlaveUnits(std::span<const std::uint8_t> block)
{
    tsSwitchGlobals globals;
    if (tsVeknetSwitchCodec::ParseZelBlock(block, globals) != tsVeknetSwitchError::None)
    {
        return;
    }
    bool verify = false;
    bool read = false;
    for (int u = 0; u < MaxSlaveUnits; ++u)
    {
        const std::size_t s = static_cast<std::size_t>(u);
        const int n = globals.unitPortCounts[s];
        const int old = m_PortsPerUnit[s];
        tsVEKNode* node = m_UnitNodes[s];
        // Stored before the cases below, so that the port list and a later SlaveLayoutChanged see
        // the new count. The case of a new unit corrects it afterwards where needed.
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
                // A returning unit already has settings here, so it is compared; a read would
                // replace them with the device's.
                verify = true;
            }
            else
            {
                // The unit lives in the slot it is reported in, with the reported ports.
                auto* unit = new tsVEKNodeAmbryZel();
                if (!PlaceSlaveUnit(u, unit, wxString()))
                {
                    // Back to 0, so the next block that reports the unit finds old == 0 and tries
                    // to place it again.
                    m_PortsPerUnit[s] = 0;
                    continue;
                }
                unit->SetStatus(tsNetworkItemStatus::Online);
                m_PortsPerUnit[s] = std::min(n, unit->Ports().Count());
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
    if (m_Session.GetOperation() == Idle)
    {
        // A read wins over a verify, because a newly made node has no settings from the device to
        // compare.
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
        // The call stands left of ||, so that every unit is relabelled; the other way round, the
        // first change would short-circuit the rest.
        changed = RelabelUnit(m_UnitCategories[s], *node, m_UnitNames[s], " - LOST -") || changed;
    }
    changed = FollowUnits(AllSlaveUnitsOnline(), true) || changed;
    if (changed)
    {
        DebugPrint(wxString::Format("%s: switch status %d\n", GetName(), m_Status.Get()));
        NotifyChanged();
    }
}

void tsVEKSwitchV3::HandleUnitInfoReply(std::span<const std::uint8_t> reply)
{
    tsSwitchUnitInfo info;
    if (tsVeknetSwitchCodec::ParseUnitInfo(reply, info) != tsVeknetSwitchError::None)
    {
        return;
    }
    // Number 0 is the switch itself, and numbers 1 to MaxSlaveUnits are slots 0 to MaxSlaveUnits -
    // 1; larger numbers are ignored.
    const int unit = info.unit;
    const wxString version = wxString::FromUTF8(info.version);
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
    const auto& a = info.address;
    m_Slaves[static_cast<std::size_t>(unit - 1)].SetUnitInfo(
        version, wxString::Format("%d.%d.%d.%d", a[0], a[1], a[2], a[3]));
}

// ---- requests --------------------------------------------------------------------------------

void tsVEKSwitchV3::RequestBlock(Operation operation)
{
    if (!m_Session.BeginIfReachable(operation))
    {
        return;
    }
    m_Modified = 0;
    m_WalkUnit = 0;
    m_WalkPort = 0;
    // Drops the stored idle block, so that a block from before this exchange isn't the base for
    // the comparisons after it.
    m_Comparison.ForgetConfigBlock();
    std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
    tsVeknetCodec::WriteHeader(request, CodeBlock);
    m_Session.Send(request, RequestWaitMs);
}

void tsVEKSwitchV3::StartReadConfig()
{
    RequestBlock(Read);
}

void tsVEKSwitchV3::StartVerifyConfig()
{
    // A write that ended without completing (a refused password, a lost device) does not
    // keep the switch from being compared for ever.
    if (m_Writing && m_Session.GetOperation() == Write)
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
    if (m_Session.GetOperation() == Idle && m_PollTimerMs > PollIntervalMs)
    {
        // Reset before the reachability test, so an unreachable device is tried again after a full
        // interval and not on each tick.
        m_PollTimerMs = 0;
        if (IsReachable(GetIpAddress()))
        {
            std::array<std::uint8_t, tsVeknetCodec::HeaderSize> request{};
            tsVeknetCodec::WriteHeader(request, CodeBlock);
            m_Session.Send(request, RequestWaitMs);
        }
    }
    EndTickMarks();
}

long tsVEKSwitchV3::ExchangeDueMs() const
{
    if (!m_RetiredUnits.empty())
    {
        return 0; // tried on every tick until the network-item list's lock is had
    }
    // The poll goes out on the first idle tick past its interval; a busy switch is woken by
    // its operation's end (the session's) and finds it due then.
    const long node = tsVEKNodeV3::ExchangeDueMs();
    if (m_Session.GetOperation() != Idle)
    {
        return node;
    }
    // OnTick tests for more than PollIntervalMs, hence the + 1: with the timer 40 ms short of the
    // interval, the poll is due in 41 ms. An overdue poll gives 0 and not a negative time.
    return std::min(node, std::max(0L, PollIntervalMs + 1 - m_PollTimerMs));
}

void tsVEKSwitchV3::CatchUpTicks(long restedMs)
{
    tsVEKNodeV3::CatchUpTicks(restedMs);
    m_PollTimerMs += std::max(0L, restedMs);
}

bool tsVEKSwitchV3::ShouldResend() const
{
    return !m_Session.AwaitsFirstPort();
}

void tsVEKSwitchV3::SendSlavePortSelect()
{
    SendPortSelect(SlavePortIndex(m_WalkUnit, m_WalkPort));
}

// Steps to the next port that exists, skipping empty slots and units without ports. BeginUnitWalk
// sets m_WalkPort to -1, so the first call yields port 0; with 4 ports in slot 0, the fifth call
// goes on to slot 1, port 0, if that unit has ports. False means the walk is over.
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

// Sorts the packets that come while no operation runs: blocks go to unit detection or comparison,
// unit information to its handler, and the rest to the base class. Blocks shorter than BlockSize
// are dropped.
void tsVEKSwitchV3::HandleIdleReply(const tsVeknetReply& reply)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    const std::uint8_t code = reply.code;
    if (code == CodeBlock)
    {
        if (packet.size() >= BlockSize && SlaveLayoutChanged(packet))
        {
            // The units' own exchange follows; the block after it is the new base.
            m_Comparison.ForgetConfigBlock();
            if (m_Status == tsNetworkItemStatus::Offline)
            {
                StartReadConfig();
            }
            else
            {
                UpdateSlaveUnits(packet);
            }
        }
        else if (packet.size() >= BlockSize)
        {
            // Settings changed by another station show in the next idle poll's block.
            m_Comparison.OnConfigBlock(packet.first(BlockSize));
        }
        return;
    }
    if (code == CodeUnitInfo)
    {
        HandleUnitInfoReply(packet);
        return;
    }
    tsVEKNodeV3::HandleIdleReply(reply);
}

// Takes the reply to step 0 and prepares the port walk. False leaves the step at 0, so the
// exchange goes on waiting for a usable block.
bool tsVEKSwitchV3::BeginUnitWalk(const tsVeknetReply& reply, bool verify)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    if (reply.opcode != 0x8041 || packet.size() < BlockSize)
    {
        return false;
    }
    if (verify)
    {
        m_Modified = CompareConfigBlock(packet) ? 0 : 1;
    }
    else
    {
        ApplyConfigBlock(packet);
    }
    m_Session.Walk().step = 1;
    m_WalkUnit = 0;
    m_WalkPort = -1;
    return true;
}

void tsVEKSwitchV3::WalkNextUnitPort(bool verify)
{
    if (NextSlavePort())
    {
        SendSlavePortSelect();
    }
    else if (verify)
    {
        EndOperation(m_Modified == 0, 0);
    }
    else
    {
        OnReadComplete();
    }
}

void tsVEKSwitchV3::HandleReadReply(const tsVeknetReply& reply)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    const std::uint8_t code = reply.code;
    if (m_Session.Walk().step == 0)
    {
        if (BeginUnitWalk(reply, false))
        {
            WalkNextUnitPort(false);
        }
        return;
    }
    // Only the reply to the port (and block) asked moves the walk on: a late duplicate to an
    // earlier port would skip the one that waits.
    if (m_Session.Walk().step != 1 || packet.size() <= 9 ||
        !m_Session.AnswersKept(reply, code == CodeSoftpatchBlock))
    {
        return;
    }
    tsBasePortProperty* port = Ports().At(reply.port.value_or(0));
    if (code == CodePortSelect)
    {
        if (port == nullptr)
        {
            return;
        }
        port->ParseConfigReply(packet);
        // A softpatch port isn't finished with its select reply: blocks 11 to 14 are fetched
        // before the walk moves on.
        if (port->UsesSoftpatch())
        {
            RequestSoftpatchBlock(SlavePortIndex(m_WalkUnit, m_WalkPort), ZelFirstBlock);
            return;
        }
    }
    else if (code == CodeSoftpatchBlock)
    {
        const int block = reply.block.value_or(0);
        const bool known = (block >= 0 && block <= ZelLastNormalBlock) ||
                           (block >= ZelFirstBlock && block <= ZelLastBlock);
        tsSoftpatchTables* tables = port != nullptr ? port->GetSoftpatchTables() : nullptr;
        // A reply whose port has no tables, whose block number is unknown or whose packet is too
        // short is not stored, yet the exchange still goes on from it.
        if (tables != nullptr && known && packet.size() >= SoftpatchPacketSize)
        {
            tables->ApplyPacket(packet, static_cast<int>(m_NodeGeneration.GetValue()));
        }
        // Only the next block of the generation-3 layout is asked for; anything else ends it.
        if (block >= ZelFirstBlock && block < ZelLastBlock)
        {
            // Block 11 leads to 12, then 13 and 14; block 14 fails the test and falls through to
            // the next port.
            RequestSoftpatchBlock(SlavePortIndex(m_WalkUnit, m_WalkPort), block + 1);
            return;
        }
    }
    else
    {
        return;
    }
    WalkNextUnitPort(false);
}

void tsVEKSwitchV3::HandleVerifyReply(const tsVeknetReply& reply)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    const std::uint8_t code = reply.code;
    if (m_Session.Walk().step == 0)
    {
        // The block's units may have started another exchange.
        if (BeginUnitWalk(reply, true) && m_Session.GetOperation() == Verify)
        {
            WalkNextUnitPort(true);
        }
        return;
    }
    if (m_Session.Walk().step != 1 || code != CodePortSelect || packet.size() <= 9 ||
        !m_Session.AnswersKept(reply, false))
    {
        return;
    }
    // The high four bits hold the unit, counted from 1, and the low four bits the port: 0x23 gives
    // slot 1, port 3.
    const int unitPort = reply.port.value_or(0);
    tsBasePortProperty* port = GetSlaveUnitPort((unitPort >> 4) - 1, unitPort & 0x0F);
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
    WalkNextUnitPort(true);
}

void tsVEKSwitchV3::EndOperation(bool ok, int value)
{
    // Cleared before the base class runs, so that a verify started from there is not turned away
    // by StartVerifyConfig.
    m_Writing = false;
    tsVEKNodeV3::EndOperation(ok, value);
    UpdateSlaveUnitStatus();
}

void tsVEKSwitchV3::OnReadComplete()
{
    tsVEKNodeV3::OnReadComplete();
    // Slots can be empty, so each one is tested. Slot 0 asks for unit 1, as number 0 stands for
    // the switch itself in HandleUnitInfoReply.
    for (int u = 0; u < m_SlaveUnitCount; ++u)
    {
        if (m_UnitNodes[static_cast<std::size_t>(u)] == nullptr)
        {
            continue;
        }
        std::array<std::uint8_t, UnitInfoSize> request{};
        tsVeknetCodec::WriteHeader(request, CodeUnitInfo);
        tsVeknetSwitchCodec::WriteUnitInfoUnit(request, static_cast<std::uint8_t>(u + 1));
        m_Session.Send(request, RequestWaitMs);
    }
}

void tsVEKSwitchV3::StartWriteConfig(bool queueAll)
{
    // Nothing is marked or queued while a password check runs, so a repeated call leaves the state
    // as it is.
    if (m_Session.IsPasswordCheckBusy())
    {
        return;
    }
    m_Writing = true;
    m_Session.SetOperation(Write);
    if (queueAll)
    {
        AddAllPropertiesToUpdateList();
    }
    m_Comparison.ClearDismissed();
    m_Session.CheckPassword(std::string());
}

void tsVEKSwitchV3::ProgramGlobalSettings()
{
    auto block = BuildGlobalBlock();
    m_Session.Send(block, RequestWaitMs);
}

void tsVEKSwitchV3::HandleWriteReply(const tsVeknetReply& reply)
{
    m_Session.TakeQueuedWriteReply(reply);
}

void tsVEKSwitchV3::OnWriteComplete()
{
    tsVEKNodeV3::OnWriteComplete();
    m_Writing = false;
}

void tsVEKSwitchV3::RequestPortStatus()
{
    if (!m_Model.HasPortStatusReport() || m_Session.GetOperation() != Idle)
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
        // The unit goes in the high four bits with port 0 below it: slot 0 sends 0x10, slot 2
        // sends 0x30.
        tsVeknetSwitchCodec::WritePort(request, static_cast<std::uint8_t>((u + 1) << 4));
        m_Session.Send(request, RequestWaitMs);
    }
}

void tsVEKSwitchV3::HandlePortStatusReport(std::span<const std::uint8_t> packet)
{
    std::vector<std::uint8_t> ports;
    if (tsVeknetSwitchCodec::ParseStatusPorts(packet, ports) != tsVeknetSwitchError::None)
    {
        return;
    }
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        const int index = ports[i];
        tsBasePortProperty* port = Ports().At(index);
        if (port == nullptr)
        {
            continue;
        }
        const wxString text =
            port->StatusReport().Take(packet, static_cast<int>(i), Ports().Label(index));
        // With IgnoreFeedbackMessages set, only texts containing "Backup" are logged. The port has
        // taken the report by then, so the setting affects the log alone.
        if (!text.empty() && (!gSettings.IgnoreFeedbackMessages.Get() || text.Contains("Backup")))
        {
            Log(text, false);
        }
    }
}

void tsVEKSwitchV3::HandlePortOutputData(const tsVeknetReply& reply)
{
    tsBasePortProperty* port = reply.port ? Ports().At(*reply.port) : nullptr;
    if (port != nullptr)
    {
        port->ReceiveOutputData(reply.bytes, reply.sender);
    }
}

// ---- link report -----------------------------------------------------------------------------

void tsVEKSwitchV3::HandleSwitchPortStatus(std::span<const std::uint8_t> report)
{
    // Unless the switch is online or merely misses units, a link report serves only as a sign of
    // life that starts a verify; its contents aren't used.
    if (m_Status != tsNetworkItemStatus::Online &&
        m_Status != tsNetworkItemStatus::SlaveUnitsMissing)
    {
        if (m_Session.GetOperation() == Idle)
        {
            StartVerifyConfig();
        }
        return;
    }
    tsSwitchLinkReport link;
    if (tsVeknetSwitchCodec::ParseLinkReport(report, link) != tsVeknetSwitchError::None)
    {
        return;
    }
    // Only the states the datagram carries, at most one per possible network port.
    const int n =
        std::min<int>({link.count, MaxNetworkPorts, static_cast<int>(link.states.size())});
    if (n <= 0)
    {
        return;
    }
    const auto states =
        std::span<const std::uint8_t>(link.states).first(static_cast<std::size_t>(n));
    // Only the first n stored states are compared, and n is at most MaxNetworkPorts. An unchanged
    // report stops here and logs nothing.
    if (std::equal(states.begin(), states.end(), m_LinkStates.begin()))
    {
        return;
    }
    LogSwitchLinkChanges([this](const wxString& text) { Log(text, false); }, *this, states,
                         m_LinkStates, n, std::numeric_limits<int>::max());
    // Copied after logging, because LogSwitchLinkChanges needs the old states beside the new ones.
    std::copy(states.begin(), states.end(), m_LinkStates.begin());
}
