// RDM through the maker's nodes: the mode walk, the discovery cycle and the ports' requests,
// against the simulated node of tools/nodesim and its E1.20 responders.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NodeEngineTestSupport.h"
#include "NodeSimDevice.h"
#include "Rdm/ArtRdmCapture.h"
#include "Protocol/tsRdmMessage.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_vek_node_rdm_test
{
using namespace node_engine_test;
using Bytes = std::vector<std::uint8_t>;

namespace
{
constexpr std::uint32_t Device = 0x0A000014u; // 10.0.0.20, on the local network

class RdmNode : public tsVEKNode
{
public:
    RdmNode() { m_Rdm.SetCapable(true); }
};

Bytes Header(std::uint16_t opcode, std::size_t size)
{
    return NodeEngineTestBase::Reply(opcode, size);
}

// Each test drives a node in one of two ways. Serve lets time pass and has the simulated node
// answer whatever was sent, while Reply feeds in a single hand-made answer. In both cases the
// outgoing requests collect in the sent list, which the tests then read back through Sent or
// directly.
class VEKNodeRdm : public NodeEngineTestBase
{
protected:
    void SetUp() override
    {
        NodeEngineTestBase::SetUp();
        // The settings and the switch are globals shared with other tests, so both are saved
        // before they are changed and come back in TearDown.
        m_SavedSettings = gSettings;
        m_SavedEnabled = gRdmEnabled;
        gSettings.RdmMode2 = 1;
        gSettings.UseQRRDMAddress = false;
    }
    void TearDown() override
    {
        // The nodes are deleted first, while the settings they ran with still hold.
        pool.Clear(false, true);
        gRdmEnabled = m_SavedEnabled;
        gSettings = m_SavedSettings;
        NodeEngineTestBase::TearDown();
    }

    /// An online node with one output port per entry, each with that RDM mode; nothing sent.
    RdmNode* MakeNode(const std::vector<int>& rdmModes)
    {
        // With the switch off during the first read, no RDM traffic mixes with bringing the node
        // online. It goes on only at the end, just before the test gets the node.
        gRdmEnabled = false;
        auto* node = new RdmNode();
        node->SetIpAddress(Device);
        node->SetIpAddressText("10.0.0.20");
        for (std::size_t i = 0; i < rdmModes.size(); ++i)
        {
            auto port = std::make_unique<tsOutputPortProperty>();
            const wxString n = wxString::Format("%d", static_cast<int>(i + 1));
            port->Init(node, "Output " + n, "Port" + n, 2, 0, true, static_cast<int>(i));
            port->Rdm().SetMode(rdmModes[i]);
            node->Ports().Add(std::move(port));
        }
        pool.Add(node, false);
        node->RefreshSender(Device, "n", 0, 0);
        Tick(*node, 1000);
        node->OnReadComplete();
        EXPECT_EQ(tsNetworkItemStatus::Online, node->GetStatus());
        // The requests of the first read are dropped, so that indices in the tests count from the
        // first request they cause. The answering index m_Answered is not reset here, so a test
        // that makes a second node after serving the first has to reset it.
        sent.clear();
        gRdmEnabled = true;
        return node;
    }

    /// Ticks the node (and the pool's RDM devices) in 50 ms steps; the simulated node answers
    /// every request at once unless held.
    void Serve(tsVEKNode& node, NodeSimDevice& sim, long ms)
    {
        // Time moves in whole steps of 50 ms: 1500 ms make 30 rounds, and a remainder is rounded
        // up to a full step.
        for (long t = 0; t < ms; t += 50)
        {
            nowMs += 50;
            node.RefreshSender(Device, "n", 0, 0); // its poll replies keep coming
            const kbObjectWithPropertiesPool& objects = pool.GetObjects();
            // The list is walked by index with its size read each time, because discovery adds
            // devices to the pool while the test runs.
            for (std::size_t i = 0; i < objects.size(); ++i)
            {
                objects[i]->OnTick(50);
            }
            Answer(node, sim);
        }
    }
    void Answer(tsVEKNode& node, NodeSimDevice& sim)
    {
        // An answer may make the node send at once, as the mode walk does, so the size is checked
        // again after each request and the loop runs until nothing new was sent. The request is
        // copied because the list may grow, and move its entries, while the replies are handled.
        while (m_Answered < sent.size())
        {
            const Bytes request = sent[m_Answered++].bytes;
            for (const Bytes& reply : sim.Handle(request))
            {
                node.HandleReply(reply, Device);
            }
        }
    }
    /// Code (byte 7), port (byte 8) and byte 9 of what was sent from index on.
    std::vector<std::array<int, 3>> Sent(std::size_t from = 0) const
    {
        std::vector<std::array<int, 3>> out;
        for (std::size_t i = from; i < sent.size(); ++i)
        {
            const Bytes& b = sent[i].bytes;
            // A byte beyond the end of a short request is given as -1, which cannot be mistaken
            // for a real byte value.
            out.push_back({b[7], b.size() > 8 ? b[8] : -1, b.size() > 9 ? b[9] : -1});
        }
        return out;
    }
    void Reply(tsVEKNode& node, std::uint16_t opcode, int port, std::size_t size = 14)
    {
        // The default of 14 bytes is the length of the mode request itself. Discovery and RDM
        // answers need their own size.
        Bytes reply = Header(opcode, size);
        reply[8] = static_cast<std::uint8_t>(port);
        node.HandleReply(reply, Device);
    }

    std::size_t m_Answered = 0;
    tsSettings m_SavedSettings;
    bool m_SavedEnabled = false;
};

// The middle port has RDM mode 0 and must be passed over, so the walk goes from port 0 straight to
// port 2. It advances only on a reply: one request is out at a time, and each Reply call releases
// the next.
TEST_F(VEKNodeRdm, EnablingWalksModeOneOverTheRdmOutputPortsInTurn)
{
    RdmNode* node = MakeNode({1, 0, 2});
    node->Rdm().EnableOnAllPorts();
    ASSERT_EQ(1u, sent.size());
    // Bytes 6 and 7 hold the opcode 0x00B0, byte 8 the port and byte 9 the mode. The port with
    // mode 2 is sent mode 1 as well, as the next request shows.
    EXPECT_EQ((Bytes{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xB0, 0, 1, 0, 0, 0, 0}),
              sent[0].bytes);
    EXPECT_EQ("10.0.0.20", sent[0].address);
    Reply(*node, 0x80B0, 0);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ((std::array<int, 3>{0xB0, 2, 1}), Sent(1).at(0));
    Reply(*node, 0x80B0, 2);
    EXPECT_EQ(2u, sent.size()) << "the walk ends at the last RDM port";
    EXPECT_EQ(-1, node->Rdm().GetCursor());
    EXPECT_FALSE(node->Rdm().IsContinuing());
    EXPECT_TRUE(node->Ports().At(0)->Rdm().IsActive());
    EXPECT_FALSE(node->Ports().At(1)->Rdm().IsActive());
    EXPECT_TRUE(node->Ports().At(2)->Rdm().IsActive());
    // The end of the walk also starts the countdown to the first discovery, so no separate call is
    // needed to get the cycle going.
    EXPECT_EQ(tsVEKNodeRdmWalk::CycleAfterModeMs, node->Rdm().GetCycleCountdown());
}

// Switching off has to reach the nodes even when the global switch is already off. Port 2 has mode
// 0 and is left out, and the other three are sent mode 0 in turn.
TEST_F(VEKNodeRdm, WithTheSwitchOffDisableStillWalksAndEnableSendsNothing)
{
    RdmNode* node = MakeNode({1, 1, 0, 1});
    gRdmEnabled = false;
    node->Rdm().EnableOnAllPorts();
    EXPECT_TRUE(sent.empty());
    node->Rdm().DisableOnAllPorts();
    for (int port : {1, 3})
    {
        // The answer names whichever port was asked last, so the loop follows the walk without
        // knowing its order. Two rounds answer ports 0 and 1, and the reply after the loop answers
        // port 3.
        Reply(*node, 0x80B0, sent.back().bytes[8]);
        (void)port;
    }
    EXPECT_EQ((std::vector<std::array<int, 3>>{{0xB0, 0, 0}, {0xB0, 1, 0}, {0xB0, 3, 0}}), Sent());
    Reply(*node, 0x80B0, 3);
    EXPECT_EQ(3u, sent.size());
    for (int i : {0, 1, 3})
    {
        EXPECT_FALSE(node->Ports().At(i)->Rdm().IsActive()) << i;
        EXPECT_EQ(0, node->Ports().At(i)->Rdm().GetActiveMode()) << i;
    }
}

TEST_F(VEKNodeRdm, ModeReplyFlagsGiveThePortsReportedState)
{
    // Each case sets the port's state before the request, so that a reply which leaves it alone
    // can be told from one which sets it to the same value.
    struct Case
    {
        int mode;
        std::uint16_t opcode;
        bool before;
        bool active;
    };
    // The top bit of the opcode, 0x8000, reports the port on and 0x4000 reports it off. With
    // neither, the state from before must survive, which is why that case is tried from both
    // sides.
    const Case cases[] = {
        {1, 0x80B0, false, true},  {1, 0x40B0, true, false}, {3, 0x80B0, false, true},
        {0, 0x80B0, true, false},  // mode 0 leaves the port off whatever the flag
        {1, 0x00B0, true, true},   // no flag: unchanged
        {1, 0x00B0, false, false},
    };
    for (const Case& c : cases)
    {
        RdmNode* node = MakeNode({1, 1});
        node->Ports().At(1)->Rdm().SetActive(c.before);
        node->Rdm().SetSinglePortMode(c.mode, 1);
        ASSERT_EQ(1u, sent.size());
        Reply(*node, c.opcode, 1);
        EXPECT_EQ(c.active, node->Ports().At(1)->Rdm().IsActive())
            << c.mode << " " << std::hex << c.opcode;
        // The node of this case is deleted before the next is made, as all of them use the same
        // address.
        pool.Clear(false, true);
    }
}

// The Identify request, code 0x04, is the latest one sent when the mode reply arrives. The walk
// must still take that reply as its own and go on to port 1, instead of waiting for an answer to
// the latest request only.
TEST_F(VEKNodeRdm, ARequestSentBetweenAWalkStepAndItsReplyDoesNotStallTheWalk)
{
    RdmNode* node = MakeNode({1, 1});
    node->Rdm().EnableOnAllPorts();
    node->Identify(); // the main timer's requests go out whenever they are due
    Reply(*node, 0x80B0, 0);
    EXPECT_EQ((std::vector<std::array<int, 3>>{{0xB0, 0, 1}, {0x04, 0, 0}, {0xB0, 1, 1}}), Sent());
}

TEST_F(VEKNodeRdm, WithQrAddressesTheThirtySecondTimerStartsAnAdditionalDiscovery)
{
    for (const bool qr : {false, true})
    {
        NodeSimDevice sim(*NodeSimModel::Find("tolva"), 1, "Sim");
        gSettings.UseQRRDMAddress = qr;
        RdmNode* node = MakeNode({0, 1, 1});
        // The time served is 620 steps, just past 30 seconds, so that the timer comes due at least
        // once.
        Serve(*node, sim, 31000);
        std::vector<std::array<int, 3>> modes;
        for (const auto& s : Sent())
        {
            if (s[0] == 0xB0)
            {
                modes.push_back(s);
            }
        }
        if (qr)
        {
            // Mode 4 walks the RDM ports in turn, as often as the timer comes round.
            ASSERT_GE(modes.size(), 2u);
            EXPECT_EQ((std::array<int, 3>{0xB0, 1, 4}), modes[0]);
            EXPECT_EQ((std::array<int, 3>{0xB0, 2, 4}), modes[1]);
        }
        else
        {
            EXPECT_TRUE(modes.empty());
        }
        pool.Clear(false, true);
        // The list and the answering index must be reset together. With an index left over from
        // the first round, the first requests of the second would be skipped and get no answer.
        sent.clear();
        m_Answered = 0;
    }
}

TEST_F(VEKNodeRdm, SinglePortRequestEndsTheWalkAtItsReply)
{
    // Ports 0 and 2 are also RDM ports, so a walk that was not cut short would have somewhere to
    // go after the reply from port 1.
    RdmNode* node = MakeNode({1, 1, 1});
    node->Rdm().EnableOnAllPorts(); // a walk under way
    sent.clear();
    node->Rdm().SetSinglePortMode(3, 1);
    EXPECT_EQ((std::vector<std::array<int, 3>>{{0xB0, 1, 3}}), Sent());
    Reply(*node, 0x80B0, 1);
    EXPECT_EQ(1u, sent.size());
    EXPECT_EQ(-1, node->Rdm().GetCursor());
    EXPECT_FALSE(node->Rdm().IsContinuing());
}

// Ports without RDM must not cost the cycle a turn, so the gap between two requests for the only
// RDM port is one full period and not one per port.
TEST_F(VEKNodeRdm, OnlyThirdPortGetsOneDiscoveryRequestEveryFiveSeconds)
{
    NodeSimDevice sim(*NodeSimModel::Find("tolva"), 1, "Sim");
    RdmNode* node = MakeNode({0, 0, 1});
    node->Rdm().EnableOnAllPorts();
    Serve(*node, sim, 16000);
    std::vector<long> times;
    for (const SentRequest& s : sent)
    {
        if (s.bytes[7] == 0xB1)
        {
            EXPECT_EQ(tsVeknetCodec::RdmDiscoverySize, s.bytes.size());
            EXPECT_EQ(2, s.bytes[8]);
            EXPECT_EQ(0, s.bytes[9]);
            // The rest of a discovery request is empty space of the size of the reply's table, and
            // it has to go out as zeros.
            EXPECT_TRUE(std::all_of(s.bytes.begin() + 10, s.bytes.end(),
                                    [](std::uint8_t b) { return b == 0; }));
            times.push_back(s.atMs);
        }
    }
    // Four requests five seconds apart span 15 seconds, so the first must come within the first
    // second of the 16 that are served.
    ASSERT_EQ(4u, times.size());
    for (std::size_t i = 1; i < times.size(); ++i)
    {
        EXPECT_EQ(tsVEKNodeRdmWalk::CyclePeriodMs, times[i] - times[i - 1]);
    }
    // The simulated node's own record is checked too: it took the mode for port 2 and was never
    // switched on for port 0.
    EXPECT_EQ(1, sim.RdmMode(2));
    EXPECT_EQ(0, sim.RdmMode(0));
}

TEST_F(VEKNodeRdm, DiscoveryMakesTheRespondersDevicesUnderTheirPortsOnce)
{
    NodeSimDevice sim(*NodeSimModel::Find("tolva"), 7, "Sim");
    sim.AddRdmResponders(0, 2);
    sim.AddRdmResponders(2, 3);
    RdmNode* node = MakeNode({1, 1, 1});
    node->Rdm().EnableOnAllPorts();
    Serve(*node, sim, 1500);
    const auto uids = [&](int port)
    {
        std::vector<std::string> out;
        for (tsRdmDevice* d : node->Ports().At(port)->Rdm().Devices())
        {
            out.push_back(d->GetUidText().ToStdString());
            EXPECT_EQ(port, d->GetPortNumber());
            EXPECT_EQ(node, d->GetNode());
        }
        return out;
    };
    // The simulated UIDs tell where a device was made: in 7FF0-07020003 the 07 is the number given
    // to the simulated node, 02 the port and 0003 the third responder on it.
    EXPECT_EQ((std::vector<std::string>{"7FF0-07000001", "7FF0-07000002"}), uids(0));
    EXPECT_TRUE(uids(1).empty());
    EXPECT_EQ((std::vector<std::string>{"7FF0-07020001", "7FF0-07020002", "7FF0-07020003"}),
              uids(2));
    EXPECT_EQ(5u, node->GetRdmDevices().size());
    // Later cycles find them again and make nothing new; the found devices read themselves
    // through the ports' requests, and each answer lands in its own device.
    Serve(*node, sim, 12000);
    EXPECT_EQ(5u, node->GetRdmDevices().size());
    // The pool holds the node itself and its five devices. A device made twice would show here
    // even if the node's own list had left it out.
    EXPECT_EQ(6u, pool.GetObjects().size());
    for (int port : {0, 2})
    {
        const auto& devices = node->Ports().At(port)->Rdm().Devices();
        for (std::size_t k = 0; k < devices.size(); ++k)
        {
            // Both ends are checked: the responder counts the GETs that reached it, and the
            // device's engine the responses that came back.
            EXPECT_GT(sim.RdmResponders(port)[k].Gets(), 0) << port << " " << k;
            EXPECT_GT(devices[k]->Engine().GetResponseCount(), 0u) << port << " " << k;
        }
    }
}

TEST_F(VEKNodeRdm, GetAnswerLandsInItsDeviceAndAReadMeanwhileEndsUndisturbed)
{
    NodeSimDevice sim(*NodeSimModel::Find("tolva"), 3, "Sim Node");
    sim.AddRdmResponders(1, 2);
    RdmNode* node = MakeNode({0, 1, 0});
    node->Rdm().EnableOnAllPorts();
    Serve(*node, sim, 1500);
    ASSERT_EQ(2u, node->GetRdmDevices().size());
    Serve(*node, sim, 2000);
    tsRdmDevice* second = node->Ports().At(1)->Rdm().Devices().at(1);
    ASSERT_EQ(tsRdmDevice::Online, second->Engine().GetState());
    // The responder is replaced by one with the same UID and a known label, so that the device
    // still finds its partner and the later check can tell this answer from another.
    sim.RdmResponders(1)[1] = NodeSimRdmResponder(second->GetUid(), "Second label");
    second->Engine().SendGetCommand(0x0082);

    // The GET goes out; before its answer comes in, a read starts.
    const std::size_t before = sent.size();
    // Nothing calls Answer in this loop, so the GET stays unanswered. Twenty steps allow it one
    // second, and the assertion after the loop fails if it never went out.
    for (int i = 0; i < 20 && sent.size() == before; ++i)
    {
        nowMs += 50;
        node->OnTick(50);
        second->OnTick(50);
    }
    ASSERT_GT(sent.size(), before);
    const Bytes get = sent.back().bytes;
    ASSERT_EQ(0xB2, get[7]);
    ASSERT_EQ(tsBasePortProperty::RdmPacketBytes, get.size());
    node->StartReadConfig();
    ASSERT_EQ(tsVEKNode::Read, node->Session().GetOperation());
    // The last request sent is the first of the read. Everything from this index on must belong to
    // the read.
    const std::size_t readStart = sent.size() - 1;
    for (const Bytes& late : sim.Handle(get))
    {
        node->HandleReply(late, Device); // the GET's answer, now a foreign reply
    }
    EXPECT_EQ(tsVEKNode::Read, node->Session().GetOperation());
    // The node is slow to answer the read: the port's resend of the GET comes due meanwhile
    // and must wait, so that only the read's request is resent.
    for (int i = 0; i < 24; ++i)
    {
        nowMs += 50;
        node->RefreshSender(Device, "n", 0, 0);
        node->OnTick(50);
        second->OnTick(50);
    }
    // All but the newest request are marked as answered, so the simulated node replies once to the
    // read and not to its earlier tries or to the GET.
    m_Answered = sent.size() - 1;
    for (const auto& s : Sent(readStart))
    {
        EXPECT_EQ(0x21, s[0]);
    }
    Serve(*node, sim, 100);
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation()) << "the read ended";
    EXPECT_EQ("Sim Node", node->GetName());
    // Once it ended the GET is asked again and its answer lands in that device only.
    Serve(*node, sim, 1000);
    EXPECT_EQ("Second label", second->GetValueText("GenericLabel"));
    EXPECT_NE("Second label",
              node->Ports().At(1)->Rdm().Devices().at(0)->GetValueText("GenericLabel"));
}

// While an operation waits for its reply, no RDM request may take the place of the one it has
// kept. The two kinds are put off differently: a mode request is remembered and sent later, while
// a discovery is dropped and its countdown starts again with a full period.
TEST_F(VEKNodeRdm, ACycleDueDuringAnOperationSkipsItsTurnAndAModeRequestWaits)
{
    NodeSimDevice sim(*NodeSimModel::Find("tolva"), 1, "Sim");
    RdmNode* node = MakeNode({1, 1, 0});
    // The active mode is set by hand, as no mode walk has run yet.
    node->Ports().At(0)->Rdm().SetActiveMode(1);
    node->StartVerifyConfig();
    const std::size_t start = sent.size();
    ASSERT_EQ(start, 1u);
    node->Rdm().EnableOnAllPorts();
    node->Rdm().StartCycle();
    EXPECT_EQ(start, sent.size()) << "the verify's request stays the kept one";
    EXPECT_TRUE(node->Rdm().HasDeferredMode());
    EXPECT_EQ(tsVEKNodeRdmWalk::CyclePeriodMs, node->Rdm().GetCycleCountdown());
    Serve(*node, sim, 1000);
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation()) << "the verify got its reply";
    const auto all = Sent();
    // The first RDM request splits the list. It must be the remembered mode request for port 0,
    // and everything before it must belong to the verify.
    const auto firstRdm = std::find_if(all.begin(), all.end(),
                                       [](const std::array<int, 3>& s) { return s[0] >= 0xB0; });
    ASSERT_NE(all.end(), firstRdm);
    EXPECT_EQ((std::array<int, 3>{0xB0, 0, 1}), *firstRdm);
    EXPECT_TRUE(std::all_of(all.begin(), firstRdm,
                            [](const std::array<int, 3>& s) { return s[0] < 0xB0; }));
}

TEST_F(VEKNodeRdm, RefusedDiscoveryAndRequestsHoldThePortBack)
{
    NodeSimDevice sim(*NodeSimModel::Find("tolva"), 1, "Sim");
    sim.AddRdmResponders(0, 1);
    sim.SetRdmRefused(true);
    RdmNode* node = MakeNode({1});
    // No mode walk has run in this test, so the port is given its active mode directly before the
    // cycle starts.
    node->Ports().At(0)->Rdm().SetActiveMode(1);
    node->Rdm().StartCycle();
    ASSERT_EQ(1u, sent.size());
    Answer(*node, sim);
    EXPECT_EQ(tsVEKNodeRdmWalk::RefusedWaitMs, node->Ports().At(0)->Rdm().Turn().GetHoldOff());
    EXPECT_TRUE(node->GetRdmDevices().empty());

    // The packet goes out as a request so that the node has one of code 0xB2 to set the refusal
    // against.
    Bytes refused = Header(0x40B2, tsBasePortProperty::RdmPacketBytes);
    node->Rdm().SendPacket(refused);
    // The wait left by the refused discovery is cleared, so that the next check can only pass
    // through the refusal of the RDM request.
    node->Ports().At(0)->Rdm().Turn().HoldOff(0);
    Reply(*node, 0x40B2, 0, tsBasePortProperty::RdmPacketBytes);
    EXPECT_EQ(tsVEKNodeRdmWalk::RefusedWaitMs, node->Ports().At(0)->Rdm().Turn().GetHoldOff());
}

TEST_F(VEKNodeRdm, RepliesForPortsTheNodeLacksOrShortRepliesChangeNothing)
{
    RdmNode* node = MakeNode({1, 1});
    node->Rdm().SendDiscoveryRequest(0);
    // The first reply ends before the port byte, the second before the count, and the third names
    // port 9 of a node that has two.
    for (const Bytes& reply : {Header(0x80B1, 8), Header(0x80B1, 9), [] {
             Bytes r = Header(0x80B1, 1454);
             r[8] = 9;
             r[9] = 200;
             return r;
         }()})
    {
        node->HandleReply(reply, Device);
    }
    EXPECT_TRUE(node->GetRdmDevices().empty());
    // A discovery reply whose count promises more entries than it carries.
    Bytes shortReply = Header(0x80B1, 10 + 8 + 3);
    shortReply[9] = 50;
    const std::uint8_t uid[6] = {0x7F, 0xF0, 0, 0, 0, 9};
    std::copy(uid, uid + 6, shortReply.begin() + 10);
    shortReply[16] = 7;
    node->HandleReply(shortReply, Device);
    EXPECT_EQ(1u, node->GetRdmDevices().size());
}

TEST_F(VEKNodeRdm, DevicesMadeFromDiscoveryRepliesAreBoundedPerPort)
{
    RdmNode* node = MakeNode({1});
    unsigned next = 1;
    for (int reply = 0; reply < 3; ++reply)
    {
        node->Rdm().SendDiscoveryRequest(0);
        Bytes table = Header(0x80B1, tsVeknetCodec::RdmDiscoverySize);
        table[9] = 180;
        // The counter runs on across the three replies, giving 540 different UIDs. None is a
        // repeat that would be passed over anyway, so only the limit can stop the list. The values
        // go past 255 and are spread over two bytes.
        for (std::size_t i = 0; i < 180; ++i, ++next)
        {
            const Bytes entry{0x7F, 0xF0, 0, 0, static_cast<std::uint8_t>(next >> 8),
                              static_cast<std::uint8_t>(next), 7, 0};
            std::copy(entry.begin(), entry.end(), table.begin() + 10 + 8 * static_cast<long>(i));
        }
        node->HandleReply(table, Device);
    }
    EXPECT_EQ(tsPortRdmDevices::MaxDevices, node->Ports().At(0)->Rdm().Devices().size());
    // The extra object is the node. Entries beyond the limit must not leave devices in the pool
    // that no port lists.
    EXPECT_EQ(tsPortRdmDevices::MaxDevices + 1, pool.GetObjects().size());
}

// ---- golden bytes and tshark ----------------------------------------------------------------

TEST_F(VEKNodeRdm, GoldenBytesOfTheModeDiscoveryAndRdmRequests)
{
    EXPECT_EQ((Bytes{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xB0, 5, 4, 0, 0, 0, 0}),
              tsVeknetCodec::BuildRdmMode(5, 4));
    // Apart from the ten bytes at its head, the expected request is all zeros up to its full
    // length of 1454.
    Bytes discovery(1454, 0);
    const Bytes head{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xB1, 7, 0};
    std::copy(head.begin(), head.end(), discovery.begin());
    EXPECT_EQ(discovery, tsVeknetCodec::BuildRdmDiscovery(7, 0));

    // The first request of a device found behind the second port (it reads its DEVICE_INFO),
    // as the port's turn sends it.
    NodeSimDevice sim(*NodeSimModel::Find("tolva"), 0x12, "Sim");
    sim.AddRdmResponders(1, 1);
    RdmNode* node = MakeNode({0, 1});
    node->Rdm().EnableOnAllPorts();
    Serve(*node, sim, 1500);
    ASSERT_EQ(1u, node->GetRdmDevices().size());
    tsRdmDevice* device = node->Ports().At(1)->Rdm().Devices().at(0);
    // Only the device is ticked here, not the node, so the port gets no turn to send until the
    // device is ready. The request to compare is then the first one sent after the count is taken.
    for (int i = 0; i < 40 && device->Engine().GetState() != tsRdmDevice::Online; ++i)
    {
        device->OnTick(50);
    }
    const std::size_t before = sent.size();
    for (int i = 0; i < 20 && sent.size() == before; ++i)
    {
        node->OnTick(50);
        device->OnTick(50);
    }
    ASSERT_EQ(before + 1, sent.size());
    Bytes golden(270, 0);
    // The RDM area starts at byte 10 with the sub-START code. It lists 23 bytes, yet its length
    // field says 24, because the RDM length also counts the START code, which is not in the
    // packet. The rest of the 270 bytes stays zero.
    const Bytes b2{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xB2, 1, 1,
                   // sub-START, length 24, destination 7FF0:12010001, source 0 (the node's)
                   0x01, 24, 0x7F, 0xF0, 0x12, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0,
                   // transaction, port, message count, sub-device 0, GET, 0x0060, no data
                   0, 0, 0, 0, 0, 0x20, 0x00, 0x60, 0x00};
    std::copy(b2.begin(), b2.end(), golden.begin());
    EXPECT_EQ(golden, sent.back().bytes);

    // The RDM area, framed as on the line (START code, checksum), is a request the rdm
    // dissector reads with a good checksum.
    if (!testing_support::Lab::HasProgram("tshark"))
    {
        GTEST_SKIP() << "tshark is not installed";
    }
    tsRdmRequest area{};
    std::copy_n(sent.back().bytes.begin() + 10, area.size(), area.begin());
    const Bytes file = artrdm_capture::Pcap(
        {artrdm_capture::EthernetUdp(artrdm_capture::ArtRdm(FrameRdmRequest(area)))});
    testing_support::TempDir dir;
    const std::string path = dir.Path() + "/b2.pcap";
    // The stream is a temporary and closes at the end of this statement, so the file is completely
    // written before tshark opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // The fields come in the order of the -e options, separated by tabs: command class, parameter,
    // data length, destination, message length and checksum status, where 1 means good. Error
    // output is discarded so that messages from tshark do not get in the way of the comparison.
    EXPECT_EQ("0x20\t0x0060\t0\t7ff012010001\t24\t1\n",
              artrdm_capture::RunCommand("tshark -r " + path +
                  " -T fields -e rdm.cc -e rdm.pid -e rdm.pdl -e rdm.dst -e rdm.len"
                  " -e rdm.checksum.status 2>/dev/null"));
}
} // namespace
} // namespace objects_vek_node_rdm_test
