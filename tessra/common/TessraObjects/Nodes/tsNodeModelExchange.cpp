/*
 * Translates between the selects that a read or verify walks, each one side of a port, and the
 * node's own port list. While reading or verifying, the walk counts selects and takes one reply
 * for each; in any other operation it counts ports as the base class does. A select's index, not
 * the port number in the reply, decides which port takes the settings.
 */
#include "TessraObjects/Nodes/tsNodeModelExchange.h"

#include <algorithm>
#include <array>
#include <vector>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Protocol/tsVeknetCodec.h"
#include "Protocol/tsVeknetCodes.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

namespace tsNodeModelExchange
{
std::optional<Select> SelectOf(Layout layout, int index)
{
    if (index < 0 || index >= SelectCount(layout))
    {
        return std::nullopt;
    }
    if (layout == Layout::OnePort)
    {
        return Select{1, index + 1};
    }
    // Two ports: indexes 0 to 3 give port 1 input, port 2 input, port 1 output, port 2 output.
    return index < 2 ? Select{index + 1, 1} : Select{index - 1, 2};
}

int SelectCount(Layout layout)
{
    return layout == Layout::OnePort ? 2 : 4;
}

int PortOfSelect(Layout layout, int index)
{
    if (layout == Layout::OnePort)
    {
        return 0;
    }
    // Indexes 2 and 3 are the output sides of ports 0 and 1, so select 3 goes to port 1 of the
    // list.
    return index <= 1 ? index : index - 2;
}

void SendPortConfigRequest(tsVEKNode& node, int portNumber, int side)
{
    auto request = tsVeknetCodec::BuildPortRequest(CodePortConfig, tsVEKNode::PortSelectSize,
                                                   static_cast<std::uint8_t>(portNumber),
                                                   static_cast<std::uint8_t>(side));
    node.Session().Send(request, tsVEKNode::RequestWaitMs);
}

namespace
{
bool PassesFilter(Layout layout, const tsVeknetReply& reply, bool verify)
{
    const int side = reply.block.value_or(0);
    if (layout == Layout::TwoPort)
    {
        // With two ports any side but 0 passes, flagged or not; the checks below apply to the
        // one-port layout only.
        return side != 0;
    }
    // A read skips replies flagged as errors; the verify compares them all the same.
    const bool error = (reply.flags & tsVeknetCodes::AcceptedFlag) != 0;
    return side >= 1 && side <= 3 && (verify || !error);
}

} // namespace

} // namespace tsNodeModelExchange

tsNodeModelWalk::tsNodeModelWalk(tsVEKNode& node, tsNodeModelExchange::Layout layout, bool allPorts)
    : tsVEKNodeSessionLink(node), m_Node(node), m_Layout(layout), m_AllPorts(allPorts)
{
    node.Session().UseSettings(*this);
}

bool tsNodeModelWalk::WalksSelects() const
{
    const auto operation = m_Node.Session().GetOperation();
    return operation == tsVeknetSession::Read || operation == tsVeknetSession::Verify;
}

bool tsNodeModelWalk::TakeTlvSettings(bool)
{
    return false;
}

int tsNodeModelWalk::WalkPortCount() const
{
    return WalksSelects() ? tsNodeModelExchange::SelectCount(m_Layout)
                          : tsVEKNodeSessionLink::WalkPortCount();
}

bool tsNodeModelWalk::PortUsesSoftpatch(int port) const
{
    // Softpatch is ruled out while selects are walked, because the index is then not a port
    // number.
    return !WalksSelects() && !m_AllPorts && tsVEKNodeSessionLink::PortUsesSoftpatch(port);
}

void tsNodeModelWalk::WriteNextChange()
{
    if (!m_AllPorts)
    {
        tsVEKNodeSessionLink::WriteNextChange();
        return;
    }
    tsVeknetSession& session = m_Node.Session();
    // Steps on from the port the session wrote last; past the last port the write is complete. The
    // count is in ports here, since a write does not walk selects.
    const int next = session.Walk().port + 1;
    if (next >= WalkPortCount())
    {
        m_Node.OnWriteComplete();
        return;
    }
    std::array<std::uint8_t, tsVeknetSession::PortProgramSize> block{};
    const int length = BuildPortProgram(next, block);
    // A negative length from the builder becomes an empty span instead of a huge size.
    session.ProgramPort(
        next, std::span<std::uint8_t>(block.data(), static_cast<std::size_t>(std::max(length, 0))));
}

bool tsNodeModelWalk::TakePortReply(int select, const tsVeknetReply& fields, bool verify)
{
    using namespace tsNodeModelExchange;
    const std::span<const std::uint8_t> packet = fields.bytes;
    if (packet.size() <= tsVeknetCodec::DeviceBlockOffset)
    {
        return false;
    }
    if (!PassesFilter(m_Layout, fields, verify))
    {
        return true;
    }
    // The device numbers its ports from 1, the port block from 0.
    std::vector<std::uint8_t> reply(packet.begin(), packet.end());
    // Port 1 becomes 0; a reply without a port number gets 255, which does no harm to the choice
    // of port below.
    tsVeknetCodec::WritePortIndex(reply, static_cast<std::uint8_t>(fields.port.value_or(0) - 1));
    const auto ports = m_Node.GetConfigPorts();
    const auto at = static_cast<std::size_t>(PortOfSelect(m_Layout, select));
    if (at < ports.size())
    {
        TakeOrComparePort(*ports[at], reply, verify);
    }
    return true;
}
