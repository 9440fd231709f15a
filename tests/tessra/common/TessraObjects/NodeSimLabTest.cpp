// The program's engine against the simulated device (tools/nodesim) on another host of a lab
// network: the device is found by its Art-Net poll reply, verified, its difference listed,
// programmed with a changed name, port mode and universe, verified clean, and it keeps the new
// values.
#include <gtest/gtest.h>

#include "LabStation.h"
#include "Settings/tsSettings.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Nodes/tsVEKNodeTemplate.h"
#include "VEKNodeProgramTestKit.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_sim_lab_test
{

using namespace node_program_test;
using testing_support::Lab;

namespace
{
class NodeSimLab : public lab_station::LabFixture<NodeProgramTestBase>
{
protected:
    void SetUp() override
    {
        LabFixture::SetUp();
        m_Password = gSettings.Password;
        gSettings.Password = "pw";
    }
    void TearDown() override
    {
        gSettings.Password = m_Password;
        LabFixture::TearDown();
    }
    /// One key=value of the simulator's state file.
    std::string State(const std::string& key) const
    {
        const std::string text = testing_support::ReadFileText(m_Dir.File("state.txt"));
        const auto at = text.find(key + "=");
        if (at == std::string::npos)
        {
            return {};
        }
        const auto begin = at + key.size() + 1;
        return text.substr(begin, text.find('\n', begin) - begin);
    }
    wxString m_Password;
};

TEST_F(NodeSimLab, SimulatedNodeIsFoundVerifiedProgrammedAndKeepsTheNewValues)
{
    lab_station::MakerStation sockets;
    ASSERT_TRUE(sockets.Open(m_Lab));
    auto& maker = sockets.maker;
    auto& art = sockets.art;
    auto& replies = sockets.replies;
    auto& thread = *sockets.thread;

    // The show's copy of the device: same ID and OEM code, another name and port setting.
    auto* node = new NodeV2(3);
    node->SetId(4711);
    node->SetOemCode(149);
    node->SetName("Show Name");
    node->SetStatus(tsNetworkItemStatus::LoadedFromFile);
    auto& port0 = node->Port(0).EditSettings();
    port0.mode = tsOutputPortProperty::Single;
    port0.number[0] = 3;
    port0.type[0] = 1;
    pool.Add(node, false);
    tsVEKNodeDispatcher dispatcher;
    dispatcher.Attach(&pool);
    maker.SetRouter(&dispatcher);

    const std::string sim = testing_support::BinaryDir() + "/bin/tessra-nodesim";
    m_Lab.Spawn(1, sim + " --model tolva --id 4711 --name 'Sim Tolva' --password pw --address " +
                       Lab::AddressText(1) + " --state " + m_Dir.File("state.txt") + " 2>" +
                       m_Dir.File("sim.log"));
    lab_station::StationLoop station(art, replies, pool, &maker);

    ASSERT_TRUE(station.RunUntil([&] { return !dialogs.shown.empty(); }, 15))
        << "status " << node->GetStatus() << "\n"
        << testing_support::ReadFileText(m_Dir.File("sim.log"));
    EXPECT_EQ(Lab::Address(1), node->GetIpAddress());
    ASSERT_EQ(tsVEKNodeDialogs::Programming, dialogs.shown[0].window);
    EXPECT_EQ("Inequalities Detected for 'Show Name' (ID: 4711)", dialogs.shown[0].title);
    const wxArrayString& differences = dialogs.shown[0].differences;
    EXPECT_NE(wxNOT_FOUND, differences.Index("GenericName"));
    EXPECT_EQ(2u, differences.size()) << wxJoin(differences, ',');

    node->Comparison().AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerProgram);
    ASSERT_TRUE(station.RunUntil(
        [&]
        { return node->Session().GetOperation() == tsVEKNode::Idle && !node->IsDeviceModified(); },
        10));
    // The simulator writes its state file after its reply to each write, on its own time: the
    // station can be idle before the last port is in the file.
    station.RunUntil(
        [&] { return State("name") == "Show Name" && State("port0").substr(4, 6) == "020203"; },
        10);
    EXPECT_EQ("Show Name", State("name"));
    EXPECT_EQ("020203", State("port0").substr(4, 6)); // Single, Art-Net 3 (0x0203), bytes 11-13

    // A second change through the property path, then a verify that finds nothing.
    node->SetName("Second Name");
    node->OnPropertyChanged("GenericName");
    auto& port1 = node->Port(1).EditSettings();
    port1.mode = tsOutputPortProperty::Priority;
    port1.number = {9, 10, -1};
    port1.type = {1, 1, -1};
    node->OnPropertyChanged(node->Port(1).GetName());
    node->StartWriteConfig(false);
    ASSERT_TRUE(
        station.RunUntil([&] { return node->Session().GetOperation() == tsVEKNode::Idle; }, 10));
    station.RunUntil(
        [&] { return State("name") == "Second Name" && State("port1").substr(4, 6) == "060209"; },
        10);
    EXPECT_EQ("Second Name", State("name"));
    EXPECT_EQ("060209", State("port1").substr(4, 6)); // Priority, Art-Net 9
    EXPECT_EQ("020A", State("port1").substr(22, 4));  // secondary Art-Net 10 at bytes 20-21

    const std::size_t questions = dialogs.shown.size();
    node->StartVerifyConfig();
    ASSERT_TRUE(
        station.RunUntil([&] { return node->Session().GetOperation() == tsVEKNode::Idle; }, 10));
    station.RunUntil([] { return false; }, 1);
    EXPECT_EQ(questions, dialogs.shown.size());
    EXPECT_FALSE(node->IsDeviceModified());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(node));

    // A template of the programmed device carries its ports but not who it is.
    ASSERT_TRUE(tsVEKNodeTemplate(*node).Save(m_Dir.File("lab")));
    NodeV2 other(2);
    other.SetName("Other");
    ASSERT_TRUE(tsVEKNodeTemplate(other).Load(m_Dir.File("lab.ntx")));
    EXPECT_EQ("Other", other.GetName());
    EXPECT_EQ(0u, other.GetId());
    EXPECT_EQ(tsOutputPortProperty::Priority, other.Port(1).Settings().mode);
    const std::string text = testing_support::ReadFileText(m_Dir.File("lab.ntx"));
    EXPECT_EQ(std::string::npos, text.find("Second Name"));
    EXPECT_EQ(std::string::npos, text.find("4711"));
    EXPECT_EQ(std::string::npos, text.find("198.18.0.1"));

    maker.SetRouter(nullptr);
    dispatcher.Detach();
    thread.Stop();
}
} // namespace

} // namespace objects_node_sim_lab_test
