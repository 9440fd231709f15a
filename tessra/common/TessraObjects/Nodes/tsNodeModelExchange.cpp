#include "TessraObjects/Nodes/tsNodeModelExchange.h"

#include <array>
#include <vector>

#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Protocol/tsVeknetCodec.h"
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
void SendSelect(tsVEKNode& node, Layout layout, int index)
{
    if (const auto select = SelectOf(layout, index))
    {
        SendPortConfigRequest(node, select->portNumber, select->side);
    }
}

bool PassesFilter(Layout layout, std::span<const std::uint8_t> packet, bool verify)
{
    tsVeknetDeviceReply reply;
    tsVeknetCodec::ParseDeviceReply(packet, reply);
    const int side = reply.block.value_or(0);
    if (layout == Layout::TwoPort)
    {
        return side != 0;
    }
    // A read skips replies flagged as errors; the verify compares them all the same.
    const bool error = (reply.flags & 0x4000) != 0;
    return side >= 1 && side <= 3 && (verify || !error);
}

void Finish(tsVEKNode& node, Walk walk, bool verify)
{
    if (verify)
    {
        node.EndOperation(walk.modified == 0, 0);
    }
    else
    {
        node.OnReadComplete();
    }
}
} // namespace

void HandleReply(tsVEKNode& node, Walk walk, Layout layout, std::span<const std::uint8_t> packet,
                 bool verify)
{
    if (walk.step == 0)
    {
        // A reply too short for the global fields is dropped; the engine asks again.
        if (packet.size() < tsVeknetCodec::NodeConfigMinSize ||
            tsVeknetCodec::ReplyCode(packet) != CodeConfig)
        {
            return;
        }
        if (verify)
        {
            if (!node.VerifyConfigReply(packet))
            {
                walk.modified = 1;
            }
        }
        else
        {
            node.ParseConfigReply(packet);
        }
        walk.step = 1;
        walk.cursor = 0;
        SendSelect(node, layout, 0);
        return;
    }
    if (walk.step != 1 || packet.size() <= tsVeknetCodec::DeviceBlockOffset)
    {
        return;
    }
    if (PassesFilter(layout, packet, verify))
    {
        // The device numbers its ports from 1, the port block from 0.
        std::vector<std::uint8_t> reply(packet.begin(), packet.end());
        tsVeknetDeviceReply fields;
        tsVeknetCodec::ParseDeviceReply(packet, fields);
        tsVeknetCodec::WritePortIndex(reply,
                                      static_cast<std::uint8_t>(fields.port.value_or(0) - 1));
        const auto ports = node.GetConfigPorts();
        const auto at = static_cast<std::size_t>(PortOfSelect(layout, walk.cursor));
        if (at < ports.size())
        {
            tsBasePortProperty* port = ports[at];
            if (!verify)
            {
                port->ParseConfigReply(reply);
            }
            else if (!port->GetConfigDifferences(reply, false))
            {
                node.AddPropertyToUpdateList(port->GetName(), port->GetLookupName());
                walk.modified = 1;
            }
            tsVEKNodeSessionLink::TakePortGeneration(node, *port);
        }
    }
    ++walk.cursor;
    if (walk.cursor < SelectCount(layout))
    {
        SendSelect(node, layout, walk.cursor);
    }
    else
    {
        Finish(node, walk, verify);
    }
}
} // namespace tsNodeModelExchange
