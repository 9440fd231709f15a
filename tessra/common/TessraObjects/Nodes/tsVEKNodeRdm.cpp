// RDM over the maker's protocol: the mode and discovery walk over the ports, the 5 s cycle,
// the 30 s discovery timer and the ports' RDM requests.
#include <algorithm>

#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeCodes.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"

namespace
{
using namespace tsVEKNodeCodes;
constexpr std::uint8_t CodeRdmMode = 0xB0;
constexpr std::uint8_t CodeRdmDiscovery = 0xB1;
constexpr std::uint8_t CodeRdmRequest = 0xB2;
constexpr std::uint16_t FlagRefused = 0x4000;
constexpr std::uint16_t FlagAccepted = 0x8000;
} // namespace

std::vector<std::uint8_t> tsVEKNode::BuildRdmModeRequest(int portIndex, int mode)
{
    return tsVeknetCodec::BuildRdmMode(static_cast<std::uint8_t>(portIndex),
                                       static_cast<std::uint8_t>(mode));
}

std::vector<std::uint8_t> tsVEKNode::BuildRdmDiscoveryRequest(int portIndex, std::uint8_t sequence)
{
    return tsVeknetCodec::BuildRdmDiscovery(static_cast<std::uint8_t>(portIndex), sequence);
}

// Sends one port its mode, or keeps the request for TickRdm while an operation is pending. The
// walks send only their first request themselves; HandleRdmReply calls this again for the ports
// after it.
void tsVEKNode::SendPortRdmMode(int mode, int portIndex)
{
    // Mode 0 passes even with the global switch off, so that RDM can still be turned off on the
    // ports.
    if (!gRdmEnabled && mode != 0)
    {
        return;
    }
    tsBasePortProperty* port = Ports().At(portIndex);
    if (port == nullptr)
    {
        return;
    }
    // Both are recorded before the pending check, so a deferred request already counts as the
    // port's active mode, and HandleRdmReply repeats m_LastRdmMode on the next port.
    port->SetActiveRdmMode(mode);
    m_LastRdmMode = mode;
    if (IsOperationPending())
    {
        // Sending now would replace the operation's kept request and lose its reply.
        m_DeferredRdmMode = mode;
        // There is a single slot: a second request made during the same operation replaces the
        // first.
        m_DeferredRdmPort = portIndex;
        return;
    }
    // A direct send drops a request still deferred, which would otherwise go out later and
    // override this newer mode.
    m_DeferredRdmPort = -1;
    std::vector<std::uint8_t> request = BuildRdmModeRequest(portIndex, mode);
    SendRequest(request, RequestWaitMs);
    m_RdmAwaitMs = RequestWaitMs;
    m_RdmAwaitCode = CodeRdmMode;
}

void tsVEKNode::SetSinglePortRdmMode(int mode, int portIndex)
{
    m_RdmCursor = -2;
    SendPortRdmMode(mode, portIndex);
}

// Sends mode 0 to the first RDM output only. m_RdmContinue lets each mode reply carry it on to the
// next output, so a port's active mode turns 0 when the walk reaches it.
void tsVEKNode::DisableRdmOnAllPorts()
{
    if (!IsReachable(GetIpAddress()))
    {
        return;
    }
    const int first = Ports().NextRdmOutput(-1);
    m_RdmCursor = first;
    m_RdmContinue = true;
    SendPortRdmMode(0, first);
}

// Unlike the disabling walk, this marks every port active up front, before any reply has come in.
void tsVEKNode::EnableRdmOnAllPorts()
{
    if (!IsReachable(GetIpAddress()))
    {
        return;
    }
    for (tsBasePortProperty* port : m_NodePorts.List())
    {
        port->SetActiveRdmMode(1);
    }
    m_RdmContinue = true;
    const int first = Ports().NextRdmOutput(-1);
    m_RdmCursor = first;
    SendPortRdmMode(1, first);
}

void tsVEKNode::StartRdmDiscovery(bool full, bool onlyEnabledPorts)
{
    if (!m_RdmCapable || m_Status != tsNetworkItemStatus::Online)
    {
        return;
    }
    const int first = Ports().NextRdmOutput(-1);
    m_RdmCursor = first;
    if (first == -1)
    {
        return;
    }
    if (onlyEnabledPorts)
    {
        const tsBasePortProperty* port = Ports().At(first);
        if (port == nullptr || port->GetRdmMode() == 0 || port->GetActiveRdmMode() == 0)
        {
            return;
        }
    }
    else
    {
        m_RdmContinue = true;
    }
    // Modes 3 and 4 are stored as the port's active mode too, so the cycle, which tests for
    // nonzero, counts the port as enabled.
    SendPortRdmMode(full ? 3 : 4, first);
}

// Asks the first enabled output for discovery; HandleRdmReply takes it from there. The countdown
// is reloaded first, so a skipped turn waits a full period instead of retrying on every tick.
void tsVEKNode::StartRdmCycle()
{
    m_RdmCycleMs = RdmCyclePeriodMs;
    if (!gRdmEnabled || m_Status != tsNetworkItemStatus::Online || gSettings.RdmMode2.Get() == 0 ||
        IsOperationPending())
    {
        // A pending read, verify, write or test skips this turn: its reply must find its
        // own request kept.
        return;
    }
    if (m_RdmAwaitMs > 0)
    {
        // One RDM request at a time: the cycle comes back once the answer is in.
        m_RdmCycleMs = RdmCycleAfterModeMs;
        return;
    }
    for (int i = Ports().NextRdmOutput(-1); i >= 0; i = Ports().NextRdmOutput(i))
    {
        const tsBasePortProperty* port = Ports().At(i);
        if (port != nullptr && port->GetActiveRdmMode() != 0)
        {
            m_RdmCursor = i;
            SendRdmDiscoveryRequest(i);
            return;
        }
    }
    ResetRdmWalk();
}

// A request that meets a pending operation is dropped, not deferred as a mode request is, because
// the cycle asks again by itself.
void tsVEKNode::SendRdmDiscoveryRequest(int portIndex)
{
    if (IsOperationPending())
    {
        return;
    }
    m_RdmDiscoverySequence = 0;
    std::vector<std::uint8_t> request = BuildRdmDiscoveryRequest(portIndex, m_RdmDiscoverySequence);
    SendRequest(request, RequestWaitMs);
    m_RdmAwaitMs = RequestWaitMs;
    m_RdmAwaitCode = CodeRdmDiscovery;
}

// Passes on a port's ready-made request unchanged. When it is rejected, m_RdmAwaitMs stays as it
// was, so the loop in TickRdm goes on to the next port.
void tsVEKNode::SendRdmPacket(std::span<const std::uint8_t> packet)
{
    if (IsOperationPending() || packet.size() != tsBasePortProperty::RdmPacketBytes)
    {
        return;
    }
    std::vector<std::uint8_t> request(packet.begin(), packet.end());
    SendRequest(request, RequestWaitMs);
    // The port resends after its own 200 ms; the node holds its turns no longer than that.
    m_RdmAwaitMs = tsBasePortProperty::RdmTurnWaitMs;
    m_RdmAwaitCode = CodeRdmRequest;
}

void tsVEKNode::ResetRdmWalk()
{
    m_RdmCursor = -1;
    m_RdmContinue = false;
}

// Moves the walk on: a mode reply sends the same mode to the next output, a discovery reply asks
// the next output for discovery, and a request reply goes to its port alone.
void tsVEKNode::HandleRdmReply(std::span<const std::uint8_t> packet)
{
    tsVeknetDeviceReply reply;
    if (tsVeknetCodec::ParseDeviceReply(packet, reply) != tsVeknetError::None || !reply.port)
    {
        return;
    }
    // Cleared before the switch, because the sends below start a new wait that a later reset would
    // wipe out.
    m_RdmAwaitMs = 0;
    tsBasePortProperty* port = Ports().At(*reply.port);
    if (port == nullptr)
    {
        return;
    }
    const std::uint16_t flags = reply.flags;
    switch (reply.code)
    {
    case CodeRdmMode:
        m_RdmCycleMs = RdmCycleAfterModeMs;
        // Refusal is tested first, so flags of 0xC000, with both bits set, count as refused.
        if ((flags & FlagRefused) != 0)
        {
            port->SetRdmActive(false);
        }
        else if ((flags & FlagAccepted) != 0)
        {
            port->SetRdmActive(true);
        }
        // An accepted mode 0 has just set the port active, as 0x8000 only says that the request
        // was taken; this turns it inactive again.
        if (m_LastRdmMode == 0)
        {
            port->SetRdmActive(false);
        }
        m_RdmCursor = Ports().NextRdmOutput(m_RdmCursor);
        if (m_RdmCursor >= 0 && m_RdmContinue)
        {
            SendPortRdmMode(m_LastRdmMode, m_RdmCursor);
        }
        else
        {
            ResetRdmWalk();
        }
        break;
    case CodeRdmDiscovery:
    {
        // A refusal leaves the cursor where it is and asks no further port; the next cycle starts
        // again from the first enabled output.
        if ((flags & FlagRefused) != 0)
        {
            port->SetRdmWait(RdmRefusedWaitMs);
            return;
        }
        port->HandleRdmDiscoveryReply(packet);
        m_RdmCursor = Ports().NextRdmOutput(m_RdmCursor);
        if (m_RdmCursor < 0)
        {
            ResetRdmWalk();
            return;
        }
        const tsBasePortProperty* next = Ports().At(m_RdmCursor);
        if (next != nullptr && next->GetActiveRdmMode() != 0)
        {
            SendRdmDiscoveryRequest(m_RdmCursor);
        }
        break;
    }
    case CodeRdmRequest:
        if ((flags & FlagRefused) != 0)
        {
            port->SetRdmWait(RdmRefusedWaitMs);
            return;
        }
        port->HandleRdmResponse(packet);
        break;
    default:
        break;
    }
}

void tsVEKNode::RestartRdm(bool checkSetting)
{
    if (!m_RdmCapable || (checkSetting && gSettings.RdmMode2.Get() == 0))
    {
        return;
    }
    m_PortCursor = 0;
    m_RdmCursor = Ports().NextRdmOutput(-1);
    if (m_RdmCursor >= 0)
    {
        SendPortRdmMode(1, m_RdmCursor);
    }
}

// The order matters: timers and cycle first, then a deferred mode request, then the ports' turns.
// A request sent by an earlier step sets m_RdmAwaitMs and so holds back the turns.
void tsVEKNode::TickRdm(long elapsedMs)
{
    // A negative time counts as 0 and a long pause as one discovery period at most, 45000 ms as
    // 30000, which also keeps the narrowing to int in range.
    const int elapsed = static_cast<int>(std::clamp<long>(elapsedMs, 0, RdmDiscoveryPeriodMs));
    // Tested before adding, so the discovery runs one tick after the period is reached: 29900 plus
    // 100 gives 30000 now, and the next tick fires and restarts from 0.
    if (m_RdmDiscoveryTimerMs >= RdmDiscoveryPeriodMs)
    {
        m_RdmDiscoveryTimerMs = 0;
        if (gSettings.UseQRRDMAddress.Get())
        {
            StartRdmDiscovery(false, false);
        }
    }
    else
    {
        m_RdmDiscoveryTimerMs += elapsed;
    }
    if (m_RdmAwaitMs > 0)
    {
        m_RdmAwaitMs -= elapsed;
    }
    // Counted down and run in the same tick, so that the cycle keeps its 5000 ms.
    if (m_RdmCycleMs > 0)
    {
        m_RdmCycleMs -= elapsed;
    }
    if (m_RdmCycleMs <= 0)
    {
        StartRdmCycle();
    }
    if (IsOperationPending() || m_Status != tsNetworkItemStatus::Online)
    {
        return;
    }
    if (m_DeferredRdmPort >= 0)
    {
        const int mode = m_DeferredRdmMode;
        const int port = m_DeferredRdmPort;
        // Emptied before the call, since SendPortRdmMode can return early, for instance with RDM
        // switched off meanwhile, and the request would then come back on every tick.
        m_DeferredRdmPort = -1;
        SendPortRdmMode(mode, port);
        return;
    }
    if (!gRdmEnabled || m_RdmAwaitMs > 0 || m_NodePorts.List().empty())
    {
        return;
    }
    // One RDM request in flight per node: the ports take turns, the first that sends ends it.
    for (std::size_t n = 0; n < m_NodePorts.List().size() && m_RdmAwaitMs <= 0; ++n)
    {
        // Advancing before the turn puts the port that sent last at the end of the next round:
        // with four ports and m_RdmTurnPort at 1, the order is 2, 3, 0, 1.
        m_RdmTurnPort = (m_RdmTurnPort + 1) % m_NodePorts.List().size();
        m_NodePorts.List()[m_RdmTurnPort]->RunRdmTurn();
    }
}
