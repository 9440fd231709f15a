// The flows against the simulated device of tools/nodesim, in process: read, program a name,
// a port mode and a universe, verify clean, see a difference listed, change the password and
// read port status. The same device answers over the network in NodeSimLabTest.
#include <deque>

#include <gtest/gtest.h>

#include "NodeSimDevice.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "VEKNodeProgramTestKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_v_e_k_node_program_sim_test
{

using namespace node_program_test;

namespace
{
// Connects a node to a simulated device without a network. What the node sends goes straight to
// the device, but the answers wait in a queue until Pump delivers them, so the node never receives
// a reply while it is still inside its own send call.
class VEKNodeProgramSim : public NodeProgramTestBase
{
protected:
    void SetUp() override
    {
        NodeProgramTestBase::SetUp();
        // The flows change the global password, so it is kept here and put back in TearDown.
        m_SavedPassword = gSettings.Password;
        gSettings.Password = "pw";
        tsVEKNode::NodeServices().send =
            [this](std::span<const std::uint8_t> bytes, std::uint32_t address)
        {
            // Each packet is recorded with its time, whether or not a device is attached.
            sent.push_back({std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                            FormatIpAddress(address).ToStdString(), nowMs});
            // Without a device the packet counts as sent and simply gets no answer.
            if (m_Device != nullptr)
            {
                for (auto& reply : m_Device->Handle(bytes))
                {
                    m_Replies.push_back(std::move(reply));
                }
            }
            return true;
        };
    }
    void TearDown() override
    {
        gSettings.Password = m_SavedPassword;
        NodeProgramTestBase::TearDown();
    }
    /// Hands the device's answers to the node until the node asks nothing more.
    void Pump(tsVEKNode& node)
    {
        // Handling a reply may queue further ones, so the loop runs until the queue is dry. The
        // limit of 5000 turns an endless exchange into a failed check instead of a hanging test.
        for (int i = 0; i < 5000 && !m_Replies.empty(); ++i)
        {
            // The reply is taken out of the queue first, because HandleReply can send and so
            // append to the same queue.
            const auto reply = std::move(m_Replies.front());
            m_Replies.pop_front();
            node.HandleReply(reply, network_item_test::Ip(10, 0, 0, 9));
        }
        // A failure here leaves only Pump; the calling test carries on with its next line.
        ASSERT_TRUE(m_Replies.empty());
    }
    // Not owned. It points at a device local to the test's loop, so it is set anew in each pass
    // and cleared at the end.
    NodeSimDevice* m_Device = nullptr;
    std::deque<std::vector<std::uint8_t>> m_Replies;
    wxString m_SavedPassword;
};


// Runs the whole chain on one node and one device per model. The steps build on each other:
// verification needs the name written before it, and the password steps need the password left by
// the previous one.
TEST_F(VEKNodeProgramSim, SecondAndThirdGenerationDevicesAreReadProgrammedAndVerified)
{
    struct Case
    {
        const char* model;
        int ports;
    } cases[] = {{"tolva", 3}, {"ambry", 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        const NodeSimModel* model = NodeSimModel::Find(c.model);
        ASSERT_NE(nullptr, model);
        // Declared ahead of the node's owner, so the node is destroyed first and the device
        // outlives it.
        NodeSimDevice device(*model, 4711, "Sim Device");
        device.SetPassword("pw");
        m_Device = &device;
        std::unique_ptr<tsVEKNode> owner;
        tsVEKNode* node = nullptr;
        // Hides which node class was built, so the steps below read the same for both generations.
        // The stored pointer stays valid as long as owner holds the node.
        std::function<tsOutputPortProperty&(int)> port;
        if (model->generation == 3)
        {
            auto* n = new NodeV3(c.ports);
            owner.reset(n);
            port = [n](int i) -> tsOutputPortProperty& { return n->Port(i); };
        }
        else
        {
            auto* n = new NodeV2(c.ports);
            owner.reset(n);
            port = [n](int i) -> tsOutputPortProperty& { return n->Port(i); };
        }
        node = owner.get();
        Online(*node);
        // Drops whatever going online may have shown, so that later checks count only the dialogs
        // of the verify runs.
        dialogs.shown.clear();

        node->StartReadConfig();
        Pump(*node);
        EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
        EXPECT_EQ("Sim Device", node->GetName());
        // Only the third generation is expected to show a version here; for the other the text
        // stays empty.
        EXPECT_EQ(model->generation == 3 ? "3.04" : "",
                  node->GetValueText("Node_InformationSoftware Version"));

        node->SetName("Renamed");
        node->OnPropertyChanged("GenericName");
        // These are the port's own settings, edited in place, so the node learns of the change
        // through the OnPropertyChanged call that follows.
        auto& settings = port(1).EditSettings();
        settings.mode = tsOutputPortProperty::Single;
        settings.number[0] = 7;
        settings.type[0] = 1; // Art-Net
        node->OnPropertyChanged(port(1).GetName());
        node->StartWriteConfig(false);
        Pump(*node);
        EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
        EXPECT_FALSE(node->IsDeviceModified());
        EXPECT_EQ("Renamed", device.Name());
        // Index 1 is the second port, the same one that was edited above.
        const auto& block = device.PortBlock(1);
        EXPECT_EQ(2, block[11]);    // Single
        EXPECT_EQ(0x02, block[12]); // Art-Net universe 7
        EXPECT_EQ(0x07, block[13]);

        node->StartVerifyConfig();
        Pump(*node);
        Tick(*node, 50);
        EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
        // The text behind the check is evaluated only on failure, when the list has an entry, so
        // reading its first element is valid.
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.shown[0].differences.size();
        EXPECT_EQ(0u, gUpdatePropList.CountFor(node));

        // Changes the device behind the node's back: the node still holds "Renamed", so the next
        // verify must list exactly this property.
        device.SetName("Changed On Site");
        node->StartVerifyConfig();
        Pump(*node);
        Tick(*node, 50);
        ASSERT_EQ(1u, dialogs.shown.size());
        EXPECT_EQ(tsVEKNodeDialogs::Programming, dialogs.shown[0].window);
        EXPECT_NE(wxNOT_FOUND, dialogs.shown[0].differences.Index("GenericName"));
        node->Comparison().AnswerDialog(tsVEKNodeDialogs::Programming,
                                        tsVEKNodeDialogs::AnswerProgram);
        // The tick precedes Pump this time. Pump returns at once on an empty queue, so the answer
        // must first have led to a packet.
        Tick(*node, 50);
        Pump(*node);
        // Choosing to program makes the node's value win over the one changed on the device.
        EXPECT_EQ("Renamed", device.Name());

        node->StartPasswordProgramming("pw", "fresh");
        Pump(*node);
        EXPECT_TRUE(device.PasswordIs("fresh"));
        EXPECT_EQ("fresh", gSettings.Password);
        // The current password is now "fresh", so "wrong" must be refused, and neither the device
        // nor the settings may move to "other".
        node->StartPasswordProgramming("wrong", "other");
        Pump(*node);
        EXPECT_TRUE(device.PasswordIs("fresh"));
        EXPECT_EQ("fresh", gSettings.Password);
        // The next model's device starts with "pw" again, and the settings have to match it.
        gSettings.Password = "pw";

        if (node->Model().HasPortStatusReport())
        {
            node->RequestPortStatus();
            Pump(*node);
            device.SetLineStatus(0, 3);
            node->RequestPortStatus();
            Pump(*node);
            ASSERT_FALSE(log.empty());
            EXPECT_NE(std::string::npos, log.back().text.find("Short Circuit on port Port 1"));
        }
        // The device goes out of scope with this pass, so the send callback must not reach it any
        // more.
        m_Device = nullptr;
        gUpdatePropList.Clear();
    }
}
} // namespace

} // namespace objects_v_e_k_node_program_sim_test
