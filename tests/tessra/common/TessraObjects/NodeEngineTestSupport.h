#pragma once
// Set-up shared by the node engine tests: the network items' services of the network item
// tests, plus a recording send function for the maker's devices.
#include <cstdint>
#include <string>
#include <vector>

#include "NetworkItemTestSupport.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "tessra/common/Devices/VeknetReplyBytes.h"

namespace node_engine_test
{
struct SentRequest
{
    std::vector<std::uint8_t> bytes;
    std::string address;
    long atMs;
};

class NodeEngineTestBase : public network_item_test::NetworkItemTestBase
{
protected:
    void SetUp() override
    {
        NetworkItemTestBase::SetUp();
        gUpdatePropList.Clear();
        auto& services = tsVEKNode::NodeServices();
        services = tsVEKNodeServices();
        tsVEKNode::NodeServices().send =
            [this](std::span<const std::uint8_t> bytes, std::uint32_t address)
        {
            sent.push_back({std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                            FormatIpAddress(address).ToStdString(), nowMs});
            return true;
        };
    }
    void TearDown() override
    {
        NetworkItemTestBase::TearDown();
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        gUpdatePropList.Clear();
    }
    /// Main-timer ticks of 50 ms on one object.
    void Tick(kbObjectWithProperties& object, long ms)
    {
        for (long t = 0; t < ms; t += 50)
        {
            nowMs += 50;
            object.OnTick(50);
        }
    }

public:
    static std::vector<std::uint8_t> Reply(std::uint16_t opcode, std::size_t size = 16)
    {
        return VeknetReplyBytes(opcode, size);
    }
    /// A device's answer to a request: it names the request's port (8) and block (9).
    static std::vector<std::uint8_t> AnswerTo(const std::vector<std::uint8_t>& request,
                                              std::uint16_t opcode, std::size_t size = 16)
    {
        auto p = Reply(opcode, size);
        if (request.size() > 9 && p.size() > 9)
        {
            p[8] = request[8];
            p[9] = request[9];
        }
        return p;
    }

protected:
    std::vector<SentRequest> sent;
    long nowMs = 0;
};
} // namespace node_engine_test
