// The first-generation settings exchange and its one-port form: the requests a scripted read,
// verify and write send, byte for byte, and the port index mappings.
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/ByteAssert.h"
#include "NodeEngineTestSupport.h"
#include "NodeModelTestSupport.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_model_exchange_test
{

using namespace node_engine_test;
using namespace node_model_test;
using network_item_test::Ip;
using testing_support::Hex;

namespace
{
// Plays the device's side of a node's settings exchange: a test starts a read, verify or write,
// hands in replies one at a time and checks what the node sends next. Requests collect in the
// fixture's sent list, which keeps growing across operations, so a test clears it or remembers its
// size to look at one step alone. The node sends a request and waits for its answer, so replies
// have to follow the order of the requests.
constexpr std::uint32_t Device = Ip(10, 0, 0, 20);

class NodeModelExchangeTest : public NodeEngineTestBase
{
protected:
    // The node gets one address in two forms: the number that Answer passes along with a reply,
    // and the text that requests are sent to. The name supplies the ten characters expected from
    // byte 8 of the global block.
    std::unique_ptr<tsVEKNode> Make(const char* className)
    {
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateByClassName(className));
        node->SetIpAddress(Device);
        node->SetIpAddressText("10.0.0.20");
        node->SetName("Stage Left");
        return node;
    }
    // Carries the node's own name, so that a verify has no difference to find in it.
    static std::vector<std::uint8_t> ConfigReply()
    {
        std::vector<std::uint8_t> reply = Reply(0x21, 120);
        const char name[] = "Stage Left";
        // Ten characters go to bytes 8 to 17; the literal's terminating zero is left out.
        std::copy(name, name + 10, reply.begin() + 8);
        return reply;
    }
    /// A port configuration reply of device port `number`, side `side`.
    static std::vector<std::uint8_t> PortReply(int number, int side, std::uint16_t code = 0x31)
    {
        std::vector<std::uint8_t> reply = Reply(code, 180);
        reply[8] = static_cast<std::uint8_t>(number);
        reply[9] = static_cast<std::uint8_t>(side);
        return reply;
    }
    // The next step of the exchange runs inside this call, so a follow-up request is already in
    // sent on return. Growing the list can invalidate references into it, which is why callers
    // take a fresh one each round.
    void Answer(tsVEKNode& node, const std::vector<std::uint8_t>& reply)
    {
        node.HandleReply(reply, Device);
    }
    /// Bytes 8 and 9 of every code-49 request sent from `from` on.
    std::vector<std::pair<int, int>> Selects(std::size_t from = 0) const
    {
        std::vector<std::pair<int, int>> selects;
        for (std::size_t i = from; i < sent.size(); ++i)
        {
            // The length keeps out the eight-byte settings request and the long programming
            // blocks, and guarantees that bytes 7 to 9 exist.
            if (sent[i].bytes.size() == 10 && sent[i].bytes[7] == 0x31)
            {
                selects.emplace_back(sent[i].bytes[8], sent[i].bytes[9]);
            }
        }
        return selects;
    }
    // Called while the node still exists, since universes have to go before the devices that
    // joined them.
    void ClearUniverses() { pool.Clear(false, true); }
};

TEST_F(NodeModelExchangeTest, OnePortReadAsksForBothSidesOfPortOne)
{
    for (const char* model : {"tsVEKNodePell", "tsVEKNodeCorrin", "tsNRKNodeVireo"})
    {
        SCOPED_TRACE(model);
        // The list is shared by the three rounds; the counts below hold only from an empty start.
        sent.clear();
        auto node = Make(model);
        node->StartReadConfig();
        ASSERT_EQ(1u, sent.size());
        EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 21"), sent[0].bytes);
        Answer(*node, ConfigReply());
        ASSERT_EQ(2u, sent.size());
        EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 31 01 01"), sent[1].bytes);
        EXPECT_EQ("10.0.0.20", sent[1].address);
        Answer(*node, PortReply(1, 1));
        ASSERT_EQ(3u, sent.size());
        EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 31 01 02"), sent[2].bytes);
        Answer(*node, PortReply(1, 2));
        // No fourth request: side 2 of the only port ends the read.
        EXPECT_EQ(3u, sent.size());
        EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
        ClearUniverses();
    }
}

// The port changes fastest and the side slowest. The four-by-four node has eight ports, but its
// selects name device ports 1 to 4, once for each side.
TEST_F(NodeModelExchangeTest, SelectSequencesOfTheTwoPortAndFourByFourNodes)
{
    const std::pair<const char*, std::vector<std::pair<int, int>>> cases[] = {
        {"tsVEKNodeAmsel", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"tsVEKNodeBrisco", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    };
    for (const auto& [model, expected] : cases)
    {
        SCOPED_TRACE(model);
        sent.clear();
        auto node = Make(model);
        node->StartReadConfig();
        Answer(*node, ConfigReply());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            // Before answer i, one settings request and i + 1 selects are out: 2 requests at the
            // first answer, 5 at the fourth.
            ASSERT_EQ(i + 2, sent.size());
            const auto& last = sent.back().bytes;
            Answer(*node, PortReply(last[8], last[9]));
        }
        EXPECT_EQ(expected, Selects());
        EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
        ClearUniverses();
    }
}

// An unusable reply still counts as the answer to its select: the node goes on to side 2 instead
// of waiting for a better one.
TEST_F(NodeModelExchangeTest, AReplyThatFailsTheFilterIsSkippedAndTheWalkGoesOn)
{
    auto node = Make("tsVEKNodePell");
    node->StartReadConfig();
    Answer(*node, ConfigReply());
    Answer(*node, PortReply(1, 0)); // side 0: not a port reply of this exchange
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}), Selects());
    Answer(*node, PortReply(1, 2, 0x4031)); // the error flag: not applied, walk ends
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
    ClearUniverses();
}

// The read brings node and scripted device into agreement and records the replies; two verifies
// then replay them. That works because a verify sends its selects in the order of the read.
TEST_F(NodeModelExchangeTest, VerifyFindsAChangedPortAndAgreesOtherwise)
{
    auto node = Make("tsVEKNodeAmsel");
    node->Ports().ApplyPreset(3, 1, 1); // inputs and outputs on Art-Net universe 1
    // A read takes the device's ports as they are...
    node->StartReadConfig();
    Answer(*node, ConfigReply());
    // (byte 9 of a reply is the port's type, the same for both sides: port 1 an input, port
    // 2 an output)
    std::vector<std::vector<std::uint8_t>> replies;
    while (node->Session().GetOperation() == tsVEKNode::Read)
    {
        const auto& last = sent.back().bytes;
        replies.push_back(PortReply(last[8], last[8] == 1 ? 1 : 2));
        Answer(*node, replies.back());
    }
    ASSERT_EQ(4u, replies.size());
    // Kept to show further down that the shortcut really changes a port; otherwise the last verify
    // would prove nothing.
    const std::string read = PortStates(*node);
    EXPECT_FALSE(node->IsDeviceModified());

    // ...a verify with the same replies walks the same selects and finds no difference,
    node->StartVerifyConfig();
    Answer(*node, ConfigReply());
    for (const auto& reply : replies)
    {
        Answer(*node, reply);
    }
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
    EXPECT_FALSE(node->IsDeviceModified());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(node.get()));

    // and after a change of port 2 it does not.
    node->FindPortProperty("PortPort 2")->SetFromShortcut("o,s9");
    ASSERT_NE(read, PortStates(*node));
    // Limits Selects to the second verify, as the read and the first verify have left eight
    // selects in the list.
    const std::size_t before = sent.size();
    node->StartVerifyConfig();
    Answer(*node, ConfigReply());
    for (const auto& reply : replies)
    {
        Answer(*node, reply);
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}), Selects(before));
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
    EXPECT_TRUE(node->IsDeviceModified());
    // Port 2 is answered twice, once for each side, yet it is queued once.
    EXPECT_EQ(1u, gUpdatePropList.CountFor(node.get())) << "port 2 is queued";
    ClearUniverses();
}

// The write moves on only when the matching programming answer arrives. Port bytes count from 0 in
// these blocks, whereas this node's selects count from 1.
TEST_F(NodeModelExchangeTest, AmselWriteSendsTheGlobalBlockThenBothPorts)
{
    auto node = Make("tsVEKNodeAmsel");
    node->StartWriteConfig(false);
    ASSERT_EQ(1u, sent.size());
    // Bytes 18 to 89, past the name, are expected to be zero.
    std::vector<std::uint8_t> global(90, 0);
    const auto head = Hex("00 36 93 16 00 01 00 20 53 74 61 67 65 20 4C 65 66 74");
    std::copy(head.begin(), head.end(), global.begin()); // "Stage Left"; lock and backlight 0
    EXPECT_BYTES_EQ(global, sent[0].bytes);

    Answer(*node, Reply(0x20, 90));
    ASSERT_EQ(2u, sent.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 30 00"),
                    std::span<const std::uint8_t>(sent[1].bytes).first(9));
    Answer(*node, Reply(0x31, 16)); // not a programming reply: ignored
    EXPECT_EQ(2u, sent.size());
    Answer(*node, AnswerTo(sent.back().bytes, 0x30));
    ASSERT_EQ(3u, sent.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 30 01"),
                    std::span<const std::uint8_t>(sent[2].bytes).first(9));
    EXPECT_EQ(sent[1].bytes.size(), sent[2].bytes.size());
    Answer(*node, AnswerTo(sent.back().bytes, 0x30));
    EXPECT_EQ(3u, sent.size());
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
}

/// Length, code and byte 8 of each request sent from `from` on: "90:20", "10:31:01".
std::vector<std::string> Heads(const std::vector<SentRequest>& sent, std::size_t from = 0)
{
    std::vector<std::string> heads;
    for (std::size_t i = from; i < sent.size(); ++i)
    {
        const auto& b = sent[i].bytes;
        char text[32];
        // A request of eight bytes has no byte 8, so the shorter format is chosen and the last
        // argument goes unused. The longest text, a 20-digit length and two bytes, takes 27 of the
        // 32 characters with its terminator.
        std::snprintf(text, sizeof text, b.size() > 8 ? "%zu:%02X:%02X" : "%zu:%02X", b.size(),
                      b.size() > 7 ? b[7] : 0, b.size() > 8 ? b[8] : 0);
        heads.emplace_back(b.size() > 8 ? text : std::string(text));
    }
    return heads;
}

// The block that the write sends becomes the device's answer in the verify, so the writing and the
// comparing of a port are tested against each other.
TEST_F(NodeModelExchangeTest, ScriptedWriteThenVerifyOfTheOnePortNode)
{
    auto node = Make("tsVEKNodePell");
    node->Ports().ApplyPreset(2, 4, 1); // an output on Art-Net 4
    node->StartWriteConfig(true);
    // Echoing the request's own code acknowledges whichever step is pending. The guard ends the
    // loop after 20 rounds if the node stays in Write, and the Idle check then fails.
    for (int guard = 0; guard < 20 && node->Session().GetOperation() == tsVEKNode::Write; ++guard)
    {
        Answer(*node, AnswerTo(sent.back().bytes, sent.back().bytes[7]));
    }
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
    // The global block at once (no password step), then device port 1's block.
    ASSERT_EQ((std::vector<std::string>{"90:20:53", "164:30:01"}), Heads(sent));
    std::vector<std::uint8_t> global(90, 0);
    const auto name = Hex("00 36 93 16 00 01 00 20 53 74 61 67 65 20 4C 65 66 74");
    std::copy(name.begin(), name.end(), global.begin());
    EXPECT_BYTES_EQ(global, sent[0].bytes);
    // Byte 8 is the device port, byte 9 the type (2, an output) and byte 13 the universe, 4.
    std::vector<std::uint8_t> block(164, 0);
    const auto head = Hex("00 36 93 16 00 01 00 30 01 02 01 02 02 04");
    std::copy(head.begin(), head.end(), block.begin());
    block[160] = 0x03;
    EXPECT_BYTES_EQ(block, sent[1].bytes);

    // The device answers both selects with the block it was given: no difference...
    std::vector<std::uint8_t> reply = sent[1].bytes;
    // Changing the code is enough to turn the programming block into an answer to a select.
    reply[7] = 0x31;
    const std::size_t before = sent.size();
    node->StartVerifyConfig();
    Answer(*node, ConfigReply());
    Answer(*node, reply);
    Answer(*node, reply);
    EXPECT_EQ((std::vector<std::string>{"8:21", "10:31:01", "10:31:01"}), Heads(sent, before));
    // Heads leaves out the side, so the last select is compared in full to prove that side 2 was
    // asked for.
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 31 01 02"), sent.back().bytes);
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
    EXPECT_FALSE(node->IsDeviceModified());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(node.get()));

    // ...and a device on another universe is found out and its port queued.
    reply[13] = 0x05;
    node->StartVerifyConfig();
    Answer(*node, ConfigReply());
    Answer(*node, reply);
    Answer(*node, reply);
    EXPECT_EQ(tsVEKNode::Idle, node->Session().GetOperation());
    EXPECT_TRUE(node->IsDeviceModified());
    EXPECT_EQ(1u, gUpdatePropList.CountFor(node.get()));
    ClearUniverses();
}

// Follows port indices into the packets: the one-port node programs its port as number 1, while
// the four-by-four node counts device ports from 0 and maps its eight ports onto 0 to 3.
TEST_F(NodeModelExchangeTest, PortIndexMappings)
{
    auto pell = Make("tsVEKNodePell");
    std::array<std::uint8_t, tsVEKNode::MaxRequest> packet{};
    tsBasePortProperty* port = tsNodeModelKit::PortAt(*pell, 0);
    ASSERT_GT(pell->BuildPortProgramPacket(port, 0, packet), 0);
    EXPECT_EQ(1, packet[8]); // programmed as device port 1
    // Index 1 is past the only port; a length of 0 means that no packet was built.
    EXPECT_EQ(0, pell->BuildPortProgramPacket(port, 1, packet));
    EXPECT_EQ(0, pell->BuildSoftpatchPacket(port, 1, 0, packet));
    sent.clear();
    pell->RequestSoftpatchBlock(0, 0);
    EXPECT_TRUE(sent.empty());
    // Selects count from 1, so 2 names a port this node does not have.
    pell->SendPortSelect(2);
    EXPECT_TRUE(sent.empty());

    auto brisco = Make("tsVEKNodeBrisco");
    // Index 8 is one past the last port and has to be refused by each call.
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        std::array<std::uint8_t, 600> request{};
        const bool accepted = brisco->TakeOver().PreparePortRequest(i, request);
        EXPECT_EQ(i >= 4 && i < 8, accepted); // inputs are never taken over
        if (accepted)
        {
            EXPECT_EQ(i - 4, request[8]);
        }
        tsBasePortProperty* p = tsNodeModelKit::PortAt(*brisco, i);
        // The packet is reused, so byte 8 of the round before must not be taken for this one's.
        packet.fill(0);
        const int length = brisco->BuildPortProgramPacket(p, i, packet);
        EXPECT_EQ(i < 8 && p != nullptr, length > 0);
        if (length > 0)
        {
            // Indices 1 and 5, the second input and the second output, both give device port 1.
            EXPECT_EQ(i % 4, packet[8]);
        }
        sent.clear();
        brisco->RequestSoftpatchBlock(i, 0);
        // Only the outputs, indices 4 to 7, have a softpatch block to ask for.
        ASSERT_EQ(i >= 4 && i < 8 ? 1u : 0u, sent.size());
        if (!sent.empty())
        {
            EXPECT_EQ(522u, sent[0].bytes.size());
            EXPECT_EQ(i - 4, sent[0].bytes[8]);
        }
    }
    ClearUniverses();
}
} // namespace

} // namespace objects_node_model_exchange_test
