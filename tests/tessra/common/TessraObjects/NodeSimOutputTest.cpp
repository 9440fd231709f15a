// The simulated node's port output report, taken by the program's own node: the values the
// port sends reach the port's view universe; ports that send nothing and short requests get
// no report.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NodeSimDevice.h"
#include "NodeSimOutput.h"
#include "NetworkItemTestSupport.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_sim_output_test
{
namespace
{
std::vector<std::uint8_t> Request(int port, std::size_t size = NodeSimOutput::RequestSize)
{
    std::vector<std::uint8_t> r{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, NodeSimOutput::Code};
    r.resize(size, 0);
    if (size > 8)
    {
        r[8] = static_cast<std::uint8_t>(port);
    }
    return r;
}

class NodeSimOutputTest : public network_item_test::NetworkItemTestBase
{
};

TEST_F(NodeSimOutputTest, ReportReachesThePortsViewUniverse)
{
    NodeSimDevice device(*NodeSimModel::Find("tolva"), 4711, "Sim");
    const auto replies = device.Handle(Request(1));
    ASSERT_EQ(1u, replies.size());
    ASSERT_EQ(NodeSimOutput::ReportSize, replies[0].size());

    std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateByClassName("tsVEKNodeTolva"));
    ASSERT_NE(nullptr, node);
    const std::uint32_t address = network_item_test::Ip(10, 0, 0, 2);
    node->SetIpAddress(address);
    node->Ports().At(1)->SetFromShortcut("o,a5"); // its ports work as outputs when told
    node->HandleReply(replies[0], address);
    const tsUniverseSnapshot shown = node->Ports().At(1)->GetViewUniverse().TakeSnapshot();
    for (int c : {0, 1, 200, 511})
    {
        EXPECT_EQ(NodeSimOutput::Value(1, c), shown.data[static_cast<std::size_t>(c)]) << c;
    }
    EXPECT_NE(NodeSimOutput::Value(0, 0), NodeSimOutput::Value(1, 0)); // ports differ
    // The other ports saw nothing.
    EXPECT_EQ(0, node->Ports().At(0)->GetViewUniverse().TakeSnapshot().data[0]);
}

TEST_F(NodeSimOutputTest, NoReportWithoutAnOutputToReport)
{
    NodeSimDevice device(*NodeSimModel::Find("tolva"), 4711, "Sim");
    device.SetPortType(0, 1); // an input
    EXPECT_TRUE(device.Handle(Request(0)).empty());
    EXPECT_TRUE(device.Handle(Request(device.Ports())).empty());
    EXPECT_TRUE(device.Handle(Request(1, 8)).empty()); // no port byte
    EXPECT_NE(std::string::npos, device.StateText().find("outputRequests=0\n"));
    EXPECT_EQ(1u, device.Handle(Request(2)).size());
    EXPECT_NE(std::string::npos, device.StateText().find("outputRequests=1\n"));
}
} // namespace
} // namespace objects_node_sim_output_test
