// The program's engine against the simulated device (tools/nodesim) on another host of a lab
// network: the device is found by its Art-Net poll reply, verified, its difference listed,
// programmed with a changed name, port mode and universe, verified clean, and it keeps the new
// values.
#include <chrono>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/tsNetworkItemLookup.h"
#include "TessraObjects/tsUpdatePropList.h"
#include "TessraObjects/tsVEKNodeDispatcher.h"
#include "VEKNodeProgramTestKit.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

using namespace node_program_test;
using testing_support::Lab;

namespace
{
// Poll replies from the Art-Net receive thread, taken on the test thread as the main window's
// event queue would.
class PollReplies : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t, tsUniverseType) override {}
    void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) override
    {
        std::lock_guard lock(m_mutex);
        m_replies.push_back(
            {std::vector<std::uint8_t>(reply.bytes.begin(),
                                       reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.length)),
             sender});
    }
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
    void Drain()
    {
        std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> replies;
        {
            std::lock_guard lock(m_mutex);
            replies.swap(m_replies);
        }
        for (const auto& [bytes, sender] : replies)
        {
            tsNetworkItemLookup::ProcessArtPollReply(sender, bytes);
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> m_replies;
};

struct NoUniverses : tsUniverseDirectory
{
    tsDmxUniverseTarget* Find(std::uint32_t, tsUniverseType) override { return nullptr; }
};

class NodeSimLab : public NodeProgramTestBase
{
protected:
    void SetUp() override
    {
        if (!m_lab.Available())
        {
            GTEST_SKIP() << m_lab.WhyUnavailable();
        }
        NodeProgramTestBase::SetUp();
        ::chmod(m_dir.Path().c_str(), 0777);
        localAddresses = {Lab::Address(2)};
        localMasks = {0xFFFFFF00u};
        m_password = gSettings.Password;
        gSettings.Password = "pw";
    }
    void TearDown() override
    {
        if (m_lab.Available())
        {
            gSettings.Password = m_password;
            NodeProgramTestBase::TearDown();
        }
    }
    /// One key=value of the simulator's state file.
    std::string State(const std::string& key) const
    {
        const std::string text = testing_support::ReadFileText(m_dir.File("state.txt"));
        const auto at = text.find(key + "=");
        if (at == std::string::npos)
        {
            return {};
        }
        const auto begin = at + key.size() + 1;
        return text.substr(begin, text.find('\n', begin) - begin);
    }
    Lab m_lab{2};
    testing_support::TempDir m_dir;
    wxString m_password;
};

TEST_F(NodeSimLab, SimulatedNodeIsFoundVerifiedProgrammedAndKeepsTheNewValues)
{
    tsVeknetSocket maker;
    tsArtNetSocket art;
    ASSERT_TRUE(m_lab.RunInHost(2, [&] {
        ASSERT_TRUE(maker.Open());
        ASSERT_TRUE(art.Open());
    }));
    tsVEKNode::NodeServices().send = [&](std::span<const std::uint8_t> bytes,
                                         const std::string& address)
    { return maker.SendToDevice(bytes, address); };
    NoUniverses universes;
    PollReplies replies;
    tsArtNetReceiveThread thread(art, universes, replies);
    ASSERT_TRUE(thread.Start());

    // The show's copy of the device: same ID and OEM code, another name and port setting.
    auto* node = new NodeV2(2);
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
    m_lab.Spawn(1, sim + " --model tolva --id 4711 --name 'Sim Tolva' --password pw --address " +
                       Lab::AddressText(1) + " --state " + m_dir.File("state.txt") + " 2>" +
                       m_dir.File("sim.log"));
    // The station's main loop: a poll a second, replies and 50 ms ticks in between.
    int tick = 0;
    auto runUntil = [&](const std::function<bool()>& done, int seconds)
    {
        for (int i = 0; i < seconds * 20; ++i)
        {
            if (tick++ % 20 == 0)
            {
                art.SendArtPoll({"198.18.0.255"});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            replies.Drain();
            maker.ReadPackets();
            for (kbObjectWithProperties* object : pool.GetObjects())
            {
                object->OnTick(50);
            }
            if (done())
            {
                return true;
            }
        }
        return false;
    };

    ASSERT_TRUE(runUntil([&] { return !dialogs.shown.empty(); }, 15))
        << "status " << node->GetStatus() << "\n"
        << testing_support::ReadFileText(m_dir.File("sim.log"));
    EXPECT_EQ(Lab::Address(1), node->GetIpAddress());
    ASSERT_EQ(tsVEKNodeDialogs::Programming, dialogs.shown[0].window);
    EXPECT_EQ("Inequalities Detected for 'Show Name' (ID: 4711)", dialogs.shown[0].title);
    const wxArrayString& differences = dialogs.shown[0].differences;
    EXPECT_NE(wxNOT_FOUND, differences.Index("GenericName"));
    EXPECT_EQ(2u, differences.size()) << wxJoin(differences, ',');

    node->AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerProgram);
    ASSERT_TRUE(runUntil([&] { return node->GetPendingOperation() == tsVEKNode::Idle &&
                                      !node->IsDeviceModified(); },
                         10));
    ASSERT_TRUE(runUntil([&] { return State("name") == "Show Name"; }, 5));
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
    ASSERT_TRUE(runUntil([&] { return node->GetPendingOperation() == tsVEKNode::Idle; }, 10));
    EXPECT_EQ("Second Name", State("name"));
    EXPECT_EQ("060209", State("port1").substr(4, 6)); // Priority, Art-Net 9
    EXPECT_EQ("020A", State("port1").substr(22, 4));  // secondary Art-Net 10 at bytes 20-21

    const std::size_t questions = dialogs.shown.size();
    node->StartVerifyConfig();
    ASSERT_TRUE(runUntil([&] { return node->GetPendingOperation() == tsVEKNode::Idle; }, 10));
    runUntil([] { return false; }, 1);
    EXPECT_EQ(questions, dialogs.shown.size());
    EXPECT_FALSE(node->IsDeviceModified());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(node));

    // A template of the programmed device carries its ports but not who it is.
    ASSERT_TRUE(node->SaveTemplate(m_dir.File("lab")));
    NodeV2 other(2);
    other.SetName("Other");
    ASSERT_TRUE(other.LoadTemplate(m_dir.File("lab.ntx")));
    EXPECT_EQ("Other", other.GetName());
    EXPECT_EQ(0u, other.GetId());
    EXPECT_EQ(tsOutputPortProperty::Priority, other.Port(1).Settings().mode);
    const std::string text = testing_support::ReadFileText(m_dir.File("lab.ntx"));
    EXPECT_EQ(std::string::npos, text.find("Second Name"));
    EXPECT_EQ(std::string::npos, text.find("4711"));
    EXPECT_EQ(std::string::npos, text.find("198.18.0.1"));

    maker.SetRouter(nullptr);
    dispatcher.Detach();
    thread.Stop();
}
} // namespace
