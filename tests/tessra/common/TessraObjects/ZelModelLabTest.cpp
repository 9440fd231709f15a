// The 24-port node on another host of a lab network (tools/nodesim as "kipvarro"): found by
// its poll reply as its own model with its temperature; a read takes its modules.
#include <gtest/gtest.h>

#include "LabStation.h"
#include "Settings/tsSettings.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"
#include "VEKNodeProgramTestKit.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_zel_model_lab_test
{

using namespace node_program_test;
using testing_support::Lab;

namespace
{
class ZelModelLab : public lab_station::LabFixture<NodeProgramTestBase>
{
};

TEST_F(ZelModelLab, TheTwentyFourPortNodeIsFoundWithItsTemperatureAndReadsItsModules)
{
    lab_station::MakerStation sockets;
    ASSERT_TRUE(sockets.Open(m_Lab));
    auto& maker = sockets.maker;
    auto& art = sockets.art;
    auto& replies = sockets.replies;
    auto& thread = *sockets.thread;
    tsVEKNodeDispatcher dispatcher;
    dispatcher.Attach(&pool);
    maker.SetRouter(&dispatcher);

    const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
    m_Lab.Spawn(1, sim + " --model kipvarro --id 812 --name 'Rack 3' --address " +
                       Lab::AddressText(1) + " 2>" + m_Dir.File("sim.log"));
    lab_station::StationLoop station(art, replies, pool, &maker);

    tsVEKNodeKipVarro* node = nullptr;
    ASSERT_TRUE(station.RunUntil(
        [&]
        {
            for (kbObjectWithProperties* object : pool.GetObjects())
            {
                node = node != nullptr ? node : dynamic_cast<tsVEKNodeKipVarro*>(object);
            }
            return node != nullptr;
        },
        15))
        << testing_support::ReadFileText(m_Dir.File("sim.log"));
    EXPECT_EQ(Lab::Address(1), node->GetIpAddress());
    EXPECT_EQ("41.5 C", node->GetTemperature());

    node->StartReadConfig();
    ASSERT_TRUE(station.RunUntil(
        [&]
        {
            return node->GetPendingOperation() == tsVEKNode::Idle &&
                   node->GetModule(tsVEKNodeKipVarro::BayB).GetValue() ==
                       tsVEKNodeKipVarro::EtherCon;
        },
        15));
    EXPECT_EQ(tsVEKNodeKipVarro::Rj45, node->GetModule(tsVEKNodeKipVarro::BayA).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::Rj45, node->GetModule(tsVEKNodeKipVarro::BayC).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::Empty, node->GetModule(tsVEKNodeKipVarro::BayD).GetValue());
    EXPECT_EQ("Rack 3", node->GetName());

    maker.SetRouter(nullptr);
    dispatcher.Detach();
    thread.Stop();
}
} // namespace

} // namespace objects_zel_model_lab_test
