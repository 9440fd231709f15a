// RDM over the maker's protocol: the mode and discovery walk over the ports, the 5 s cycle,
// the 30 s discovery timer and the ports' RDM requests.
#include "TessraObjects/Nodes/tsVEKNodeRdmWalk.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

namespace
{
using namespace tsVeknetCodes;
// The yes-or-no flag of a reply, set: refused.
constexpr std::uint16_t RdmWalkFlagRefused = AcceptedFlag;
constexpr std::uint16_t RdmWalkFlagAccepted = ReplyFlag;
} // namespace

bool tsVEKNodeRdmWalk::IsDeviceBusy() const
{
    return m_Device.Session().IsBusy();
}

bool tsVEKNodeRdmWalk::IsDeviceOnline() const
{
    return m_Device.GetStatus() == tsNetworkItemStatus::Online;
}

void tsVEKNodeRdmWalk::SendPortMode(int mode, int portIndex)
{
    if (!gRdmEnabled && mode != 0)
    {
        return;
    }
    tsBasePortProperty* port = m_Device.Ports().At(portIndex);
    if (port == nullptr)
    {
        return;
    }
    port->Rdm().SetActiveMode(mode);
    m_LastMode = mode;
    if (IsDeviceBusy())
    {
        // Sending now would replace the operation's kept request and lose its reply.
        m_DeferredMode = mode;
        m_DeferredPort = portIndex;
        m_Device.WantTicks();
        return;
    }
    m_DeferredPort = -1;
    std::vector<std::uint8_t> request = tsVeknetCodec::BuildRdmMode(
        static_cast<std::uint8_t>(portIndex), static_cast<std::uint8_t>(mode));
    m_Device.Session().Send(request, tsVEKNode::RequestWaitMs);
    SetAwait(tsVEKNode::RequestWaitMs);
    m_AwaitCode = CodeRdmMode;
}

void tsVEKNodeRdmWalk::SetSinglePortMode(int mode, int portIndex)
{
    m_Cursor = -2;
    SendPortMode(mode, portIndex);
}

void tsVEKNodeRdmWalk::DisableOnAllPorts()
{
    if (!tsNetworkItem::IsReachable(m_Device.GetIpAddress()))
    {
        return;
    }
    const int first = m_Device.Ports().NextRdmOutput(-1);
    m_Cursor = first;
    m_Continue = true;
    SendPortMode(0, first);
}

void tsVEKNodeRdmWalk::EnableOnAllPorts()
{
    if (!tsNetworkItem::IsReachable(m_Device.GetIpAddress()))
    {
        return;
    }
    for (tsBasePortProperty* port : m_Device.Ports().List())
    {
        port->Rdm().SetActiveMode(1);
    }
    m_Continue = true;
    const int first = m_Device.Ports().NextRdmOutput(-1);
    m_Cursor = first;
    SendPortMode(1, first);
}

void tsVEKNodeRdmWalk::StartDiscovery(bool full, bool onlyEnabledPorts)
{
    if (!m_Capable || !IsDeviceOnline())
    {
        return;
    }
    const int first = m_Device.Ports().NextRdmOutput(-1);
    m_Cursor = first;
    if (first == -1)
    {
        return;
    }
    if (onlyEnabledPorts)
    {
        const tsBasePortProperty* port = m_Device.Ports().At(first);
        if (port == nullptr || port->Rdm().GetMode() == 0 || port->Rdm().GetActiveMode() == 0)
        {
            return;
        }
    }
    else
    {
        m_Continue = true;
    }
    SendPortMode(full ? 3 : 4, first);
}

void tsVEKNodeRdmWalk::StartCycle()
{
    SetCycle(CyclePeriodMs);
    if (!gRdmEnabled || !IsDeviceOnline() || gSettings.RdmMode2.Get() == 0 || IsDeviceBusy())
    {
        // A pending read, verify, write or test skips this turn: its reply must find its
        // own request kept.
        return;
    }
    if (m_AwaitMs > 0)
    {
        // One RDM request at a time: the cycle comes back once the answer is in.
        SetCycle(CycleAfterModeMs);
        return;
    }
    for (int i = m_Device.Ports().NextRdmOutput(-1); i >= 0; i = m_Device.Ports().NextRdmOutput(i))
    {
        const tsBasePortProperty* port = m_Device.Ports().At(i);
        if (port != nullptr && port->Rdm().GetActiveMode() != 0)
        {
            m_Cursor = i;
            SendDiscoveryRequest(i);
            return;
        }
    }
    Reset();
}

void tsVEKNodeRdmWalk::SendDiscoveryRequest(int portIndex)
{
    if (IsDeviceBusy())
    {
        return;
    }
    m_DiscoverySequence = 0;
    std::vector<std::uint8_t> request =
        tsVeknetCodec::BuildRdmDiscovery(static_cast<std::uint8_t>(portIndex), m_DiscoverySequence);
    m_Device.Session().Send(request, tsVEKNode::RequestWaitMs);
    SetAwait(tsVEKNode::RequestWaitMs);
    m_AwaitCode = CodeRdmDiscovery;
}

void tsVEKNodeRdmWalk::SendPacket(std::span<const std::uint8_t> packet)
{
    if (IsDeviceBusy() || packet.size() != tsBasePortProperty::RdmPacketBytes)
    {
        return;
    }
    std::vector<std::uint8_t> request(packet.begin(), packet.end());
    m_Device.Session().Send(request, tsVEKNode::RequestWaitMs);
    // The port resends after its own 200 ms; the node holds its turns no longer than that.
    SetAwait(tsBasePortProperty::RdmTurnWaitMs);
    m_AwaitCode = CodeRdmRequest;
}

void tsVEKNodeRdmWalk::Reset()
{
    m_Cursor = -1;
    m_Continue = false;
}

void tsVEKNodeRdmWalk::TakeReply(const tsVeknetReply& reply)
{
    m_AwaitCode = 0;
    HandleReply(reply);
}

void tsVEKNodeRdmWalk::HandleReply(const tsVeknetReply& reply)
{
    const std::span<const std::uint8_t> packet = reply.bytes;
    if (!reply.port)
    {
        return;
    }
    SetAwait(0);
    tsBasePortProperty* port = m_Device.Ports().At(*reply.port);
    if (port == nullptr)
    {
        return;
    }
    const std::uint16_t flags = reply.flags;
    switch (reply.code)
    {
    case CodeRdmMode:
        SetCycle(CycleAfterModeMs);
        if ((flags & RdmWalkFlagRefused) != 0)
        {
            port->Rdm().SetActive(false);
        }
        else if ((flags & RdmWalkFlagAccepted) != 0)
        {
            port->Rdm().SetActive(true);
        }
        if (m_LastMode == 0)
        {
            port->Rdm().SetActive(false);
        }
        m_Cursor = m_Device.Ports().NextRdmOutput(m_Cursor);
        if (m_Cursor >= 0 && m_Continue)
        {
            SendPortMode(m_LastMode, m_Cursor);
        }
        else
        {
            Reset();
        }
        break;
    case CodeRdmDiscovery:
    {
        if ((flags & RdmWalkFlagRefused) != 0)
        {
            port->Rdm().Turn().HoldOff(RefusedWaitMs);
            return;
        }
        port->Rdm().HandleDiscoveryReply(packet);
        m_Cursor = m_Device.Ports().NextRdmOutput(m_Cursor);
        if (m_Cursor < 0)
        {
            Reset();
            return;
        }
        const tsBasePortProperty* next = m_Device.Ports().At(m_Cursor);
        if (next != nullptr && next->Rdm().GetActiveMode() != 0)
        {
            SendDiscoveryRequest(m_Cursor);
        }
        break;
    }
    case CodeRdmRequest:
        if ((flags & RdmWalkFlagRefused) != 0)
        {
            port->Rdm().Turn().HoldOff(RefusedWaitMs);
            return;
        }
        port->Rdm().HandleResponse(packet);
        break;
    default:
        break;
    }
}

bool tsVEKNodeRdmWalk::Restart(bool checkSetting)
{
    if (!m_Capable || (checkSetting && gSettings.RdmMode2.Get() == 0))
    {
        return false;
    }
    m_Cursor = m_Device.Ports().NextRdmOutput(-1);
    if (m_Cursor >= 0)
    {
        SendPortMode(1, m_Cursor);
    }
    return true;
}

void tsVEKNodeRdmWalk::Tick(long elapsedMs)
{
    const int elapsed = static_cast<int>(std::clamp<long>(elapsedMs, 0, DiscoveryPeriodMs));
    if (m_DiscoveryTimerMs >= DiscoveryPeriodMs)
    {
        m_DiscoveryTimerMs = 0;
        if (gSettings.UseQRRDMAddress.Get())
        {
            StartDiscovery(false, false);
        }
    }
    else
    {
        m_DiscoveryTimerMs += elapsed;
    }
    if (m_AwaitMs > 0)
    {
        m_AwaitMs -= elapsed;
    }
    // Counted down and run in the same tick, so that the cycle keeps its 5000 ms.
    if (m_CycleMs > 0)
    {
        m_CycleMs -= elapsed;
    }
    if (m_CycleMs <= 0)
    {
        StartCycle();
    }
    if (IsDeviceBusy() || !IsDeviceOnline())
    {
        return;
    }
    if (m_DeferredPort >= 0)
    {
        const int mode = m_DeferredMode;
        const int port = m_DeferredPort;
        m_DeferredPort = -1;
        SendPortMode(mode, port);
        return;
    }
    const std::vector<tsBasePortProperty*>& ports = m_Device.Ports().List();
    if (!gRdmEnabled || m_AwaitMs > 0 || ports.empty())
    {
        return;
    }
    // One RDM request in flight per node: the ports take turns, the first that sends ends it.
    for (std::size_t n = 0; n < ports.size() && m_AwaitMs <= 0; ++n)
    {
        m_TurnPort = (m_TurnPort + 1) % ports.size();
        ports[m_TurnPort]->Rdm().RunTurn();
    }
}

long tsVEKNodeRdmWalk::DueMs() const
{
    if (m_DeferredPort >= 0)
    {
        return 0; // sent on the first tick the device is idle and online
    }
    long due = m_DiscoveryTimerMs >= DiscoveryPeriodMs ? 0 : DiscoveryPeriodMs - m_DiscoveryTimerMs;
    due = std::min<long>(due, std::max(0, m_CycleMs));
    // A busy or offline device runs no turns: it wakes when that changes (its session's
    // requests and ends, a status change).
    if (!IsDeviceOnline() || IsDeviceBusy())
    {
        return due;
    }
    std::optional<long> turns;
    for (const tsBasePortProperty* port : m_Device.Ports().List())
    {
        if (const std::optional<long> at = port->Rdm().TurnDueMs())
        {
            turns = std::min(turns.value_or(*at), *at);
        }
    }
    if (!turns)
    {
        return due;
    }
    // With RDM switched off the turns wait on every tick for it, as they did.
    const long turn = gRdmEnabled ? std::max<long>(*turns, m_AwaitMs) : 0;
    return std::min(due, turn);
}

void tsVEKNodeRdmWalk::CatchUp(long restedMs)
{
    const int elapsed = static_cast<int>(std::clamp<long>(restedMs, 0, DiscoveryPeriodMs));
    // The rest ends before the discovery's and the cycle's times (DueMs): the tick after it
    // finds where they stand.
    if (m_DiscoveryTimerMs < DiscoveryPeriodMs)
    {
        m_DiscoveryTimerMs += elapsed;
    }
    // A wait or cycle set after the last tick began after the rest.
    if (m_AwaitMs > 0 && !m_AwaitSet)
    {
        m_AwaitMs -= elapsed;
    }
    if (m_CycleMs > 0 && !m_CycleSet)
    {
        m_CycleMs -= elapsed;
    }
}
