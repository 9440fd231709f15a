// The node hands universe frames and the device's output data reports to its ports.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeEngineTestSupport.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsNodeModelKit.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseOverrideFrame.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_v_e_k_node_port_data_test
{

using namespace node_engine_test;

namespace
{
// Builds nodes by class name through the factory, so one table can mix node kinds with different
// port counts.
class VEKNodePortDataTest : public NodeEngineTestBase
{
protected:
    std::unique_ptr<tsVEKNode> Make(const char* className)
    {
        // The caller owns the node. The tests check it for null before use, so a class name the
        // factory cannot serve ends the test there.
        return std::unique_ptr<tsVEKNode>(tsNetworkItemFactory::CreateByClassName(className));
    }
};

// Builds a frame that overrides 511 of the 512 channels with falling values, so that a shifted or
// truncated copy shows up in the checks.
tsUniverseOverrideFrame Frame(int number, int type)
{
    tsUniverseOverrideFrame frame;
    frame.number = number;
    frame.type = type;
    for (std::size_t i = 0; i < 512; ++i)
    {
        frame.flags[i] = 1;
        // The values run from 255 down to 0 and start again at channel 256: channel 7 holds 248,
        // channel 255 holds 0 and channel 256 holds 255.
        frame.values[i] = static_cast<std::uint8_t>(255 - i % 256);
    }
    // Channel 3 keeps its value of 252 but loses its flag, so a port that ignored the flags would
    // show 252 instead of -1.
    frame.flags[3] = 0;
    return frame;
}

// Applies a preset, sends one frame to the node and looks at each port in turn. A port has to
// match the frame in both number and type, and it has to be an output.
TEST_F(VEKNodePortDataTest, EachPortTakesOnlyTheFramesOfTheUniverseItOutputs)
{
    struct Case
    {
        const char* name;
        const char* className;
        int preset; ///< first universe sACN 10
        int number;
        int type;
        const char* taken; ///< per port: 'v' the frame's values, '-' nothing
    };
    // The length of the last column doubles as the expected port count: two for the first node
    // class, four for the second.
    const Case cases[] = {
        {"outputs on 10 and 11, frame 10", "tsVEKNodeVeshel", 2, 10, 0, "v-"},
        {"outputs on 10 and 11, frame 11", "tsVEKNodeVeshel", 2, 11, 0, "-v"},
        {"both outputs on 10", "tsVEKNodeVeshel", 4, 10, 0, "vv"},
        {"Art-Net 10 is not sACN 10", "tsVEKNodeVeshel", 2, 10, 1, "--"},
        {"a universe no port outputs", "tsVEKNodeVeshel", 2, 12, 0, "--"},
        {"ports as inputs take nothing", "tsVEKNodeVeshel", 1, 10, 0, "--"},
        {"inputs on 10 and 11, outputs on 10 and 11", "tsVEKPlayVaultOrla", 3, 10, 0, "--v-"},
        {"only the inputs set", "tsVEKPlayVaultOrla", 1, 10, 0, "----"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tsVEKNode> node = Make(c.className);
        ASSERT_NE(nullptr, node);
        node->Ports().ApplyPreset(c.preset, 10, 0);
        // Guards the loop below, which indexes the expectation string by port.
        ASSERT_EQ(std::string(c.taken).size(), static_cast<std::size_t>(node->Ports().Count()));

        node->Ports().UpdateOutputs(Frame(c.number, c.type));
        for (int i = 0; i < node->Ports().Count(); ++i)
        {
            SCOPED_TRACE("port " + std::to_string(i + 1));
            const tsBasePortProperty* port = tsNodeModelKit::PortAt(*node, i);
            if (c.taken[i] == 'v')
            {
                // 255 - 7 = 248.
                EXPECT_EQ(248, port->SourceValues().Get(7, 0));
                // An override to 0 must stay distinct from -1, which stands for no value.
                EXPECT_EQ(0, port->SourceValues().Get(255, 0));
                // Lies past the first 256 channels, where the pattern has wrapped to 255 again.
                EXPECT_EQ(255, port->SourceValues().Get(256, 0));
                EXPECT_EQ(-1, port->SourceValues().Get(3, 0)) << "a channel without override";
            }
            else
            {
                EXPECT_EQ(-1, port->SourceValues().Get(7, 0));
                EXPECT_EQ(-1, port->SourceValues().Get(256, 0));
            }
        }
        pool.Clear(false, true); // the universes the ports joined go before the node
    }
}
/// An output data report of the device for the port at an index: every channel masked, channel
/// c at value (c + index) % 256, sources 10.0.0.1 to 10.0.0.4.
std::vector<std::uint8_t> OutputReport(std::uint8_t portIndex,
                                       std::size_t size = tsBasePortProperty::OutputReportBytes)
{
    // The size may be cut short on purpose, so every write below checks its index against it.
    std::vector<std::uint8_t> report = NodeEngineTestBase::Reply(0x0080, size);
    // With 8 bytes the last index is 7, so such a report carries no port index at all.
    if (size > 8)
    {
        report[8] = portIndex;
    }
    // The bound tests the last byte an entry writes, which covers its first byte too. For i = 2,
    // bytes 18 and 21 become 10 and 3, the source 10.0.0.3.
    for (std::size_t i = 0; i < 4 && 13 + 4 * i < size; ++i)
    {
        report[10 + 4 * i] = 10;
        report[13 + 4 * i] = static_cast<std::uint8_t>(i + 1);
    }
    for (std::size_t c = 0; c < 512 && 26 + c < size; ++c)
    {
        // The port index shifts the values, so a report that lands on the wrong port is
        // recognisable: channel 5 reads 5 for port 0 and 6 for port 1.
        report[26 + c] = static_cast<std::uint8_t>(c + portIndex);
    }
    // The mask starts right behind the 512 channel values, at 26 + 512 = 538. A shorter report
    // never enters this loop.
    for (std::size_t b = 538; b < size; ++b)
    {
        report[b] = 0xFF;
    }
    return report;
}

// Feeds one report to an idle node and inspects the view universe of every port, so a report that
// reaches an additional port fails as well as one that gets lost.
TEST_F(VEKNodePortDataTest, OutputReportsReachThePortAtTheirIndexAndOthersAreDropped)
{
    struct Case
    {
        const char* name;
        const char* className;
        std::uint8_t index;
        std::size_t size;
        int viewed; ///< the port whose view takes the report; -1 none
    };
    // The 300-byte case has a valid port index and some channel values, so only its length can be
    // the reason to drop it. The 8-byte case ends before the index.
    const Case cases[] = {
        {"first port", "tsVEKNodeVeshel", 0, tsBasePortProperty::OutputReportBytes, 0},
        {"second port", "tsVEKNodeVeshel", 1, tsBasePortProperty::OutputReportBytes, 1},
        {"a port the node does not have", "tsVEKNodeVeshel", 2,
         tsBasePortProperty::OutputReportBytes, -1},
        {"port index 255", "tsVEKNodeVeshel", 255, tsBasePortProperty::OutputReportBytes, -1},
        {"a short report", "tsVEKNodeVeshel", 1, 300, -1},
        {"no port index", "tsVEKNodeVeshel", 0, 8, -1},
        {"an output behind the inputs", "tsVEKPlayVaultOrla", 3,
         tsBasePortProperty::OutputReportBytes, 3},
        {"an input port has no output", "tsVEKPlayVaultOrla", 0,
         tsBasePortProperty::OutputReportBytes, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tsVEKNode> node = Make(c.className);
        ASSERT_NE(nullptr, node);
        node->Ports().ApplyPreset(2, 10, 0);
        // No operation may be running, so that the result shows how a report is handled when it
        // arrives unasked.
        ASSERT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
        node->HandleReply(OutputReport(c.index, c.size), network_item_test::Ip(10, 0, 0, 9));
        for (int i = 0; i < node->Ports().Count(); ++i)
        {
            SCOPED_TRACE("port " + std::to_string(i + 1));
            tsUniverse& view = tsNodeModelKit::PortAt(*node, i)->GetViewUniverse();
            if (i == c.viewed)
            {
                // Follows the pattern of OutputReport: index 1 gives 6 on channel 5, index 3 gives
                // 8.
                EXPECT_EQ(c.index + 5, view.GetChannelOverride(5));
                EXPECT_EQ(0x0A000003, view.m_PortReport[2]);
            }
            else
            {
                // Untouched views keep -1 for the channel and 0 for the source, which also proves
                // that a dropped report left nothing half stored.
                EXPECT_EQ(-1, view.GetChannelOverride(5));
                EXPECT_EQ(0, view.m_PortReport[2]);
            }
        }
        // Has to happen in every pass, because the node is destroyed at the end of the loop body.
        pool.Clear(false, true);
    }
}
} // namespace

} // namespace objects_v_e_k_node_port_data_test
