/*
 * Drives a device's request engine and the packet dispatcher without a network. Requests land in
 * the fixture's list with their simulated time, replies are byte vectors handed straight to the
 * node or the dispatcher, and the simulated clock moves only in Tick's 50 ms steps. The recording
 * node notes which handler a reply reached and, for idle, read and verify replies, lets the base
 * class act on it, so a test can check both the routing and the operation that follows. The
 * dispatcher tests share the same pool and must attach to it before routing and detach before the
 * base tear-down.
 */
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <memory>

#include <gtest/gtest.h>

#include "NodeEngineTestSupport.h"
#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverPort.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Nodes/tsVEKNodeTakeOverList.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_engine_test
{

using namespace node_engine_test;
using network_item_test::Ip;

namespace
{
constexpr std::uint32_t Device = 0x0A000014u; // 10.0.0.20, on the local network

// Records which handler a reply reached.
class RecordingNode : public tsVEKNode
{
public:
    // Handler names in the order they were reached. It grows until a test clears it.
    std::vector<std::string> calls;

protected:
    void HandleIdleReply(const tsVeknetReply& r) override
    {
        // Noted before the base handler runs, so the list keeps the order of arrival even if that
        // handler starts something new.
        calls.push_back("idle");
        tsVEKNode::HandleIdleReply(r);
    }
    void HandleReadReply(const tsVeknetReply& r) override
    {
        calls.push_back("read");
        tsVEKNode::HandleReadReply(r);
    }
    void HandleVerifyReply(const tsVeknetReply& r) override
    {
        calls.push_back("verify");
        // The base handler has to run: it is what ends the verify and returns the session to Idle.
        tsVEKNode::HandleVerifyReply(r);
    }
    void HandlePortStatusReport(std::span<const std::uint8_t>) override
    {
        // The report goes no further than this, so a bare 16-byte reply without port data is
        // enough to test the routing.
        calls.push_back("port status");
    }
};

class NodeEngineTest : public NodeEngineTestBase
{
protected:
    // Adds the node without notifying the pool's listeners. A dispatcher that is already attached
    // therefore does not have it in its known list until it is attached again.
    RecordingNode* AddNode()
    {
        auto* node = new RecordingNode();
        node->SetIpAddress(Device);
        node->SetIpAddressText("10.0.0.20");
        pool.Add(node, false);
        return node;
    }
    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& row : log)
        {
            texts.push_back(row.text);
        }
        return texts;
    }
};

// Follows one unanswered request on the simulated clock, from the first send to giving up and
// coming back.
TEST_F(NodeEngineTest, UnansweredReadIsResentFiveTimesThenTheDeviceIsLost)
{
    RecordingNode* node = AddNode();
    // The node must have been heard before the clock runs; the liveness step at 1000 ms then finds
    // a sender and counts the device as detected.
    node->RefreshSender(Device, "n", 0, 0);
    Tick(*node, 1000); // detected: the read starts
    ASSERT_EQ(tsNetworkItemStatus::Online, node->GetStatus());
    ASSERT_EQ(tsVEKNode::Read, node->Session().GetOperation());
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("10.0.0.20", sent[0].address);
    EXPECT_EQ(8u, sent[0].bytes.size());
    // Bytes 6 and 7 hold the opcode, high byte first. The configuration replies in the tests
    // below, 0x8021, carry the same low byte.
    EXPECT_EQ(0x21, sent[0].bytes[7]);
    // Takes the clock to 2950 ms. The first repeat comes 450 ms after the request and the others
    // 300 ms apart, so the sixth send is at 2650 and this leaves it another 300 ms without an
    // answer.
    Tick(*node, 1950);
    std::vector<long> times;
    for (const auto& s : sent)
    {
        times.push_back(s.atMs);
        // A repeat is the kept request again, byte for byte, not a newly built one.
        EXPECT_EQ(sent[0].bytes, s.bytes);
    }
    // The tick that sends also counts the first 50 ms of the wait.
    EXPECT_EQ((std::vector<long>{1000, 1450, 1750, 2050, 2350, 2650}), times);
    EXPECT_EQ(tsNetworkItemStatus::Lost, node->GetStatus());
    // Giving up also drops the kept request, so nothing is left to be repeated when the device
    // returns.
    EXPECT_EQ(0u, node->Session().KeptLength());
    EXPECT_EQ((std::vector<std::string>{"Detected", "Lost"}), LogTexts());
    EXPECT_TRUE(log.back().alert);
    // Still heard: the next liveness step brings it back and verifies it.
    Tick(*node, 50);
    EXPECT_EQ(tsNetworkItemStatus::Online, node->GetStatus());
    EXPECT_EQ(tsVEKNode::Verify, node->Session().GetOperation());
    EXPECT_EQ("Back", log.back().text);
}

// Replies are filtered by sender and by the pending operation before a handler sees them. The same
// node is then tried again when idle, where other opcodes are let through.
TEST_F(NodeEngineTest, RepliesGoToThePendingOperationOrAreDropped)
{
    RecordingNode* node = AddNode();
    node->StartVerifyConfig();
    ASSERT_EQ(tsVEKNode::Verify, node->Session().GetOperation());
    node->HandleReply(Reply(0x8031), Device);      // not what the verify waits for
    node->HandleReply(Reply(0x0021), 0x7F000001u); // local host
    EXPECT_TRUE(node->calls.empty());
    node->HandleReply(Reply(0x801F), Device);
    EXPECT_TRUE(node->calls.empty()); // a port status report is a foreign reply while verifying
    node->HandleReply(Reply(0x8021, 96), Device); // a whole configuration reply
    EXPECT_EQ((std::vector<std::string>{"verify"}), node->calls);
    // The complete reply has ended the verify, so what follows is judged by the rules for an idle
    // node.
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());

    node->calls.clear();
    node->HandleReply(Reply(0x001F), Device);
    node->HandleReply(Reply(0x4050), Device); // take-over failure, then the idle handler
    EXPECT_EQ((std::vector<std::string>{"port status", "idle"}), node->calls);
}

// An RDM reply is told apart by the last request sent, not by the pending operation, so it can
// arrive in the middle of a read without ending it.
TEST_F(NodeEngineTest, RdmReplyDuringAReadGoesToTheRdmHandler)
{
    RecordingNode* node = AddNode();
    node->Ports().Add(std::make_unique<tsNodePortShell>(0));
    node->StartReadConfig();
    std::vector<std::uint8_t> rdmMode = Reply(0x00B0, 12);
    // Sent after the read has started, so that this request and not the read's own is the last one
    // when the reply comes.
    node->Session().Send(rdmMode); // the last request was an RDM mode request
    node->HandleReply(Reply(0x80B0), Device);
    // The walk took it (a mode reply brings its cycle forward), no operation's handler did.
    EXPECT_EQ(tsVEKNodeRdmWalk::CycleAfterModeMs, node->Rdm().GetCycleCountdown());
    EXPECT_TRUE(node->calls.empty());
    // The read is still waiting for its own reply.
    EXPECT_EQ(tsVEKNode::Read, node->Session().GetOperation());
}

// Two short codes a device may send unasked: 0x0002 makes an idle node verify its configuration,
// 0x0003 selects it and clears the selection of the other items in its pool.
TEST_F(NodeEngineTest, IdleCodesVerifyAndSelect)
{
    RecordingNode* node = AddNode();
    node->HandleReply(Reply(0x0002), Device);
    EXPECT_EQ(tsVEKNode::Verify, node->Session().GetOperation());
    // Ends the verify, so that the select code below meets an idle node.
    node->HandleReply(Reply(0x8021, 96), Device);
    auto* other = new tsNetworkItem();
    pool.Add(other, false);
    other->SetSelected(true, false);
    // Another show's selection is not the node's to clear.
    kbPool elsewhere;
    tsNetworkItem stranger;
    elsewhere.Add(&stranger, false);
    stranger.SetSelected(true, false);
    node->HandleReply(Reply(0x0003), Device);
    EXPECT_TRUE(node->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    EXPECT_TRUE(stranger.IsSelected());
    // The item is a local declared after its pool and so destroyed before it; it is taken out
    // first, so the pool is not left with a pointer to it.
    elsewhere.Remove(&stranger, false);
}

// Switch reports as the socket hands them on.
std::vector<std::uint8_t> SwitchReport(const std::string& tag, std::uint8_t idLow,
                                       std::uint8_t idHigh, std::uint8_t ports,
                                       const std::string& name = "Rack A")
{
    // Fixed offsets: name from byte 8, tag from 26, ID at 41 and 42 with the low byte first, port
    // count at 43. The copies check no length, so a name may have up to 18 characters before it
    // runs into the tag, and a tag up to 15 before it reaches the ID.
    auto p = NodeEngineTestBase::Reply(0x0011, 64);
    std::copy(name.begin(), name.end(), p.begin() + 8);
    std::copy(tag.begin(), tag.end(), p.begin() + 26);
    p[41] = idLow;
    p[42] = idHigh;
    p[43] = ports;
    return p;
}

// Adds a dispatcher that listens to the fixture's pool, so items added with a notice enter its
// known list by themselves.
class DispatcherTest : public NodeEngineTest
{
protected:
    void SetUp() override
    {
        NodeEngineTest::SetUp();
        dispatcher.Attach(&pool);
    }
    void TearDown() override
    {
        // Let go of the pool first, while the base fixture has not yet taken its set-up down.
        dispatcher.Detach();
        NodeEngineTest::TearDown();
    }
    void Route(const std::vector<std::uint8_t>& p, std::uint32_t sender)
    {
        // The dispatcher takes the opcode as a separate argument, so it is put together here from
        // bytes 6 and 7: 0x00 and 0x11 give 0x0011. The packet must have at least 8 bytes.
        dispatcher.RoutePacket(p, static_cast<std::uint16_t>(p[6] << 8 | p[7]), sender);
    }
    tsVEKNodeDispatcher dispatcher;
};

// Tag and port count together choose the model. The ID is read digit by digit from its hex form:
// low byte 0x34 and high byte 0x12 give 1234, and 0xAB, which holds no decimal digits, makes the
// whole ID 0.
TEST_F(DispatcherTest, SwitchReportsCreateTheirModels)
{
    struct Case
    {
        const char* tag;
        std::uint8_t idLow, idHigh, ports;
        const char* model; // empty: nothing is created
        unsigned id;
    };
    // A port count of 0 is accepted for SwitchZelV2, as a Bryn, but not for SwitchZel. A count of
    // 12 fits no V2 model, and an unknown tag creates nothing whatever its count.
    const Case cases[] = {
        {"SwitchDov", 0x34, 0x12, 8, "tsVEKSwitchDov", 0},
        {"SwitchPim", 0x34, 0x12, 8, "tsVEKSwitchPim", 1234},
        {"SwitchPim", 0xAB, 0x12, 8, "tsVEKSwitchPim", 0},
        {"SwitchTamo", 0x01, 0x00, 8, "tsVEKSwitchTamo", 1},
        {"SwitchZelV2", 0x10, 0x00, 10, "tsVEKSwitchAsterZelV2", 10},
        {"SwitchZelV2", 0x11, 0x00, 0, "tsVEKSwitchBrynZelV2", 11},
        {"SwitchZelV2", 0x12, 0x00, 18, "tsVEKSwitchBrynZelV2", 12},
        {"SwitchZel", 0x20, 0x00, 8, "tsVEKSwitchZelCove", 20},
        {"SwitchZel", 0x21, 0x00, 10, "tsVEKSwitchAsterZel", 21},
        {"SwitchZel", 0x22, 0x00, 18, "tsVEKSwitchBrynZel", 22},
        {"SwitchZel", 0x23, 0x00, 0, "", 0},
        {"SwitchZelV2", 0x24, 0x00, 12, "", 0},
        {"SwitchOther", 0x25, 0x00, 8, "", 0},
    };
    // Raised for each case, so every report comes from a new address and cannot be taken for a
    // switch made by an earlier case.
    std::uint32_t sender = Ip(10, 0, 1, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.ports));
        const std::size_t before = pool.GetCount();
        Route(SwitchReport(c.tag, c.idLow, c.idHigh, c.ports), ++sender);
        if (c.model[0] == 0)
        {
            EXPECT_EQ(before, pool.GetCount());
            continue;
        }
        ASSERT_EQ(before + 1, pool.GetCount());
        auto* made = dynamic_cast<tsVEKNode*>(pool.GetObjects().back());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(c.model, made->GetModelClassName());
        EXPECT_EQ(c.id, made->GetId());
        EXPECT_EQ("Rack A", made->GetName());
        EXPECT_EQ(sender, made->GetIpAddress());
        EXPECT_EQ(FormatIpAddress(sender), made->GetIpAddressText());
        EXPECT_EQ(tsNetworkItemStatus::Offline, made->GetStatus());
        ASSERT_NE(made->GetFirstSender(), nullptr);
        EXPECT_EQ(sender, made->GetFirstSender()->address);
        EXPECT_EQ(made, dispatcher.GetKnownItems().back()); // through the pool event
    }
}

// A known device is looked up by address first and then by what its report says of it. Only a
// report that fits neither way makes a new item.
TEST_F(DispatcherTest, LaterReportsAndRepliesFindTheirDevice)
{
    const std::uint32_t sender = Ip(10, 0, 1, 9);
    Route(SwitchReport("SwitchZel", 0x42, 0x00, 10), sender);
    ASSERT_EQ(1u, pool.GetCount());
    auto* sw = dynamic_cast<tsVEKNode*>(pool.GetObjects()[0]);
    Route(SwitchReport("SwitchZel", 0x42, 0x00, 10), sender);
    EXPECT_EQ(1u, pool.GetCount());
    EXPECT_EQ(tsNetworkItemStatus::Online, sw->GetStatus()); // the report refreshed and updated
    // Moved to a new address: found by ID, tag and port count.
    Route(SwitchReport("SwitchZel", 0x42, 0x00, 10), Ip(10, 0, 1, 10));
    EXPECT_EQ(1u, pool.GetCount());
    // Another port count is another switch.
    Route(SwitchReport("SwitchZel", 0x42, 0x00, 18), Ip(10, 0, 1, 11));
    // Same tag and ID as the first switch, yet a second item: the port count is part of the
    // identity.
    EXPECT_EQ(2u, pool.GetCount());

    // A reply of a known node reaches that node's engine.
    RecordingNode* node = AddNode();
    dispatcher.Attach(&pool); // loaded without notification: refill
    Route(Reply(0x8044), Device);
    EXPECT_EQ((std::vector<std::string>{"idle"}), node->calls);
    // Nobody's address, no switch report: nothing is created.
    Route(Reply(0x8021), Ip(10, 9, 9, 9));
    EXPECT_EQ(3u, pool.GetCount());
    // A report too short for its fields creates nothing.
    auto shortReport = SwitchReport("SwitchPim", 1, 0, 8);
    // Leaves bytes 0 to 42, so the ID is complete but the port count at byte 43 is gone.
    shortReport.resize(43);
    Route(shortReport, Ip(10, 0, 1, 50));
    EXPECT_EQ(3u, pool.GetCount());
}

// A switch the pool holds but the known list missed (added without a notice) is found by
// its address; once it leaves the pool it is not, and its next report makes a new one.
TEST_F(DispatcherTest, ASwitchThePoolHoldsUnannouncedIsFoundUntilItLeaves)
{
    Route(Reply(0x8021), Ip(10, 9, 9, 9)); // the pool's nodes are looked at once already
    tsVEKNode* dov = tsNetworkItemFactory::CreateByClassName("tsVEKSwitchDov");
    ASSERT_NE(nullptr, dov);
    dov->SetIpAddress(Ip(10, 0, 1, 30));
    pool.Add(dov, false);
    // Checks the starting point: without it the test could pass through the known list and prove
    // nothing about the search of the pool.
    ASSERT_TRUE(std::find(dispatcher.GetKnownItems().begin(), dispatcher.GetKnownItems().end(),
                          dov) == dispatcher.GetKnownItems().end());
    Route(SwitchReport("SwitchDov", 0, 0, 8), Ip(10, 0, 1, 30));
    EXPECT_EQ(1u, pool.GetCount());
    // Finding the switch in the pool also puts it into the known list.
    EXPECT_TRUE(std::find(dispatcher.GetKnownItems().begin(), dispatcher.GetKnownItems().end(),
                          dov) != dispatcher.GetKnownItems().end());

    pool.Remove(dov, true, true, true);
    Route(SwitchReport("SwitchDov", 0, 0, 8), Ip(10, 0, 1, 30));
    // The count is 1 again because the old switch has left: this one was made from the report just
    // routed.
    EXPECT_EQ(1u, pool.GetCount());
    EXPECT_NE(nullptr, dynamic_cast<tsVEKNode*>(pool.GetObjects().front()));
}

TEST_F(DispatcherTest, PlainItemsGetNothingAndTheKnownListFollowsThePool)
{
    auto* plain = new tsNetworkItem();
    plain->SetIpAddress(Device);
    pool.Add(plain, true);
    // Any network item enters the known list, not only the maker's devices; the dispatcher sorts
    // them out when a packet arrives.
    ASSERT_EQ(1u, dispatcher.GetKnownItems().size());
    Route(Reply(0x8021), Device); // found, but no device of the maker: dropped
    pool.Remove(plain, true, true, true);
    EXPECT_TRUE(dispatcher.GetKnownItems().empty());
    std::unique_ptr<tsVEKNode> pim(tsNetworkItemFactory::CreateByClassName("tsVEKSwitchPim"));
    std::unique_ptr<tsVEKNode> zel(tsNetworkItemFactory::CreateByClassName("tsVEKSwitchAsterZel"));
    EXPECT_TRUE(tsVEKNodeDispatcher::MatchesSwitchTag("SwitchPim", pim.get()));
    EXPECT_FALSE(tsVEKNodeDispatcher::MatchesSwitchTag("SwitchZel", pim.get()));
    EXPECT_TRUE(tsVEKNodeDispatcher::MatchesSwitchTag("SwitchZel", zel.get()));
    // The tag is compared whole. SwitchZelV2 begins with SwitchZel, so comparing beginnings would
    // mix the two families.
    EXPECT_FALSE(tsVEKNodeDispatcher::MatchesSwitchTag("SwitchZelV2", zel.get()));
}

// The take-over list works on a type list that follows the pool, and hands only the maker's
// devices to its callback.
TEST_F(NodeEngineTest, TakeOverListOffersTheMakersDevicesOfTheList)
{
    tsSingleTypeList list(nullptr, "Network Item", &pool);
    // From here on the list is told of what the pool gains, so it must be registered before the
    // items are added.
    pool.AddReference(&list);
    auto* node = new tsVEKNode();
    node->Ports().Add(std::make_unique<tsNodePortShell>(0));
    node->SetIpAddress(Device);
    pool.Add(node, true);
    pool.Add(new tsNetworkItem(), true);
    node->RefreshSender(Device, "n", 0, 0);
    // Heard and ticked for a second, the node is online, which the callback below expects.
    Tick(*node, 1000);
    // Both items are in the list, so the single visit counted below shows that the plain one was
    // passed over.
    ASSERT_EQ(2u, list.GetCount());
    tsVEKNodeTakeOverList takeOver(list);
    int visited = 0;
    EXPECT_TRUE(takeOver.ForEachTakeOverDevice(
        [&](tsTakeOverDevice& d)
        {
            ++visited;
            EXPECT_TRUE(d.IsTakeOverOnline());
            EXPECT_EQ("10.0.0.20", d.TakeOverAddress());
            ASSERT_EQ(1u, d.TakeOverPortCount());
            EXPECT_TRUE(d.TakeOverPortAt(0)->IsOutputActive());
        }));
    EXPECT_EQ(1, visited);
    // Set on the node and read back from its port: a control value reaches the merged data of the
    // port's take-over.
    node->TakeOver().SetControlValue(3, 200, 0);
    tsTakeOverData::Values v;
    tsTakeOverData::Mask m;
    node->Ports().At(0)->TakeOverPort().TakeOverData().Merged(v, m);
    EXPECT_EQ(200, v[3]);
    list.Lock();
    // While the list is locked the walk refuses with false, so a caller can tell this from a list
    // without devices.
    EXPECT_FALSE(takeOver.ForEachTakeOverDevice([](tsTakeOverDevice&) {}));
    list.Unlock();
    // The list is a local and the pool outlives it, so its registration is taken back before it
    // goes.
    pool.RemoveReference(&list);
}
} // namespace

} // namespace objects_node_engine_test
