// The simulated node's RDM responders, read with the program's own RDM codec: what E1.20's
// tables ask of GET and SET, NACK reasons, checksum, and requests that get no answer.
#include <gtest/gtest.h>

#include "NodeSimDevice.h"
#include "NodeSimRdm.h"
#include "Protocol/tsRdmMessage.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_sim_rdm_test
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
// The address of the responder in the first three tests. Ask sends to it unless told otherwise,
// and it must come back as the source of each answer.
const tsRdmUid Uid{0x7F, 0xF0, 0x01, 0x02, 0x00, 0x01};

// Sends one request through the program's own builder to the responder and hands back its raw
// message. An empty optional means the responder kept silent, which differs from a NACK: that is a
// message and has to be parsed.
std::optional<Bytes> Ask(NodeSimRdmResponder& r, std::uint8_t cc, std::uint16_t pid,
                         const Bytes& data = {}, const tsRdmUid& to = Uid, std::uint16_t sub = 0)
{
    tsRdmRequest request{};
    EXPECT_TRUE(BuildRdmRequest(request, to, sub, cc, pid, data));
    // The buffer starts after the START code. With it in front the transaction number would be
    // slot 15, without it index 14.
    request[14] = 0x5A; // transaction number, echoed
    return r.Answer(request);
}

// The cases share one responder and run in order, so a SET shows its effect in a later GET: the
// label reads "Sim 1.1.1", is set to "New", then reads "New". Moving a case can change what the
// ones after it should expect.
TEST(NodeSimRdm, AnswersFollowE120sTables)
{
    NodeSimRdmResponder r(Uid, "Sim 1.1.1");
    struct Case
    {
        const char* what;
        std::uint8_t cc;
        std::uint16_t pid;
        Bytes data;
        std::uint8_t type;
        Bytes answer; ///< the parameter data, or the NACK reason
    };
    // The start address cases sit on both sides of the limit. With a footprint of 4, address
    // 0x01FD (509) uses slots 509 to 512 and fits; 0x01FE (510) would need slot 513 and is refused
    // with reason 0x0006.
    const Case cases[] = {
        {"label", tsRdm::GetCommand, 0x0082, {}, tsRdm::Ack, {'S', 'i', 'm', ' ', '1', '.', '1', '.', '1'}},
        {"set label", tsRdm::SetCommand, 0x0082, {'N', 'e', 'w'}, tsRdm::Ack, {}},
        {"label set", tsRdm::GetCommand, 0x0082, {}, tsRdm::Ack, {'N', 'e', 'w'}},
        {"identify", tsRdm::GetCommand, 0x1000, {}, tsRdm::Ack, {0}},
        {"identify on", tsRdm::SetCommand, 0x1000, {1}, tsRdm::Ack, {}},
        {"identify 2", tsRdm::SetCommand, 0x1000, {2}, tsRdm::NackReason, {0x00, 0x06}},
        {"identify long", tsRdm::SetCommand, 0x1000, {1, 1}, tsRdm::NackReason, {0x00, 0x01}},
        {"parameters", tsRdm::GetCommand, 0x0050, {}, tsRdm::Ack, {0x00, 0x82}},
        {"start address", tsRdm::SetCommand, 0x00F0, {0x01, 0xFD}, tsRdm::Ack, {}},
        {"start past end", tsRdm::SetCommand, 0x00F0, {0x01, 0xFE}, tsRdm::NackReason, {0x00, 0x06}},
        {"set info", tsRdm::SetCommand, 0x0060, {}, tsRdm::NackReason, {0x00, 0x05}},
        {"unknown", tsRdm::GetCommand, 0x8001, {}, tsRdm::NackReason, {0x00, 0x00}},
        {"get with data", tsRdm::GetCommand, 0x0082, {1}, tsRdm::NackReason, {0x00, 0x01}},
    };
    for (const Case& c : cases)
    {
        const auto message = Ask(r, c.cc, c.pid, c.data);
        ASSERT_TRUE(message) << c.what;
        tsRdmAnswer answer;
        ASSERT_EQ(tsRdmAnswerError::None, ParseRdmAnswer(*message, answer)) << c.what;
        EXPECT_EQ(Uid, answer.source) << c.what;
        // A response carries the command class one above its request, so a GET of 0x20 is answered
        // with 0x21 and a SET of 0x30 with 0x31.
        EXPECT_EQ(c.cc + 1, answer.commandClass) << c.what;
        EXPECT_EQ(c.pid, answer.pid) << c.what;
        EXPECT_EQ(c.type, answer.responseType) << c.what;
        EXPECT_EQ(c.answer, Bytes(answer.data.begin(), answer.data.end())) << c.what;
        EXPECT_EQ(0x5A, (*message)[14]) << c.what;
        // The checksum: the 16-bit sum from the START code on.
        Bytes frame{tsRdm::StartCode};
        // The sum covers the START code, which the message itself lacks, and leaves out the last
        // two bytes, since they are the checksum.
        frame.insert(frame.end(), message->begin(), message->end() - 2);
        const std::uint16_t sum = RdmChecksum(frame);
        // The checksum goes out high byte first.
        EXPECT_EQ(sum >> 8, (*message)[message->size() - 2]) << c.what;
        EXPECT_EQ(sum & 0xFF, message->back()) << c.what;
    }
    // The refused writes must have left the state alone: identify is still on after the value 2,
    // and the address is still 0x01FD after 0x01FE.
    EXPECT_EQ("New", r.Label());
    EXPECT_TRUE(r.Identifying());
    EXPECT_EQ(0x01FD, r.StartAddress());
}

TEST(NodeSimRdm, DeviceInfoCarriesItsFixedFields)
{
    NodeSimRdmResponder r(Uid, "x");
    const auto message = Ask(r, tsRdm::GetCommand, 0x0060);
    ASSERT_TRUE(message);
    tsRdmAnswer answer;
    ASSERT_EQ(tsRdmAnswerError::None, ParseRdmAnswer(*message, answer));
    // The offsets below count from the start of the parameter data. Protocol, model and category
    // take two bytes each and the software version four, which puts the footprint at 10; the
    // personality pair follows at 12 and the start address at 14.
    ASSERT_EQ(19u, answer.data.size());
    EXPECT_EQ(0x0100, RdmU16(answer.data, 0)); // protocol 1.0
    EXPECT_EQ(4, RdmU16(answer.data, 10));     // footprint
    EXPECT_EQ(1, RdmU16(answer.data, 14));     // start address
}

TEST(NodeSimRdm, OtherUidsBroadcastsAndBadRequestsGetNoAnswer)
{
    NodeSimRdmResponder r(Uid, "x");
    // Differs from the responder's UID in the last byte only, so a compare that stops early would
    // answer here.
    EXPECT_FALSE(Ask(r, tsRdm::GetCommand, 0x0082, {}, {0x7F, 0xF0, 0x01, 0x02, 0x00, 0x02}));
    EXPECT_FALSE(Ask(r, tsRdm::GetCommand, 0x0082, {}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(Ask(r, 0x10, 0x0001)); // discovery is the node's own business
    tsRdmRequest request{};
    BuildRdmRequest(request, Uid, 0, tsRdm::GetCommand, 0x0082, {});
    // Changed after the build, because Ask has no way to make a request whose lengths disagree.
    // The GET was built without data, so a count of 5 contradicts the message length.
    request[tsRdm::OffsetDataLength] = 5; // data the length byte does not count
    EXPECT_FALSE(r.Answer(request));
    // Ten bytes end inside the source UID, before the command class and PID, so there is no whole
    // header to answer.
    EXPECT_FALSE(r.Answer(std::span<const std::uint8_t>(request.data(), 10)));
    // A sub-device the responder lacks is not met with silence: the request is addressed to it and
    // well formed, so it gets a NACK with reason 0x0009.
    const auto sub = Ask(r, tsRdm::GetCommand, 0x0082, {}, Uid, 1);
    ASSERT_TRUE(sub);
    tsRdmAnswer answer;
    ASSERT_EQ(tsRdmAnswerError::None, ParseRdmAnswer(*sub, answer));
    EXPECT_EQ(tsRdm::NackReason, answer.responseType);
    EXPECT_EQ(0x0009, RdmU16(answer.data, 0));
}

TEST(NodeSimRdm, NodeRepliesOnlyForItsPortsAndRefusesWhenAsked)
{
    NodeSimDevice node(*NodeSimModel::Find("tolva"), 5, "Sim");
    node.AddRdmResponders(1, 2);
    // The reply has this same size. All bytes after the head stay zero, among them byte 9, where
    // the reply carries the number of responders found.
    Bytes discovery(1454, 0);
    const Bytes head{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xB1, 1, 0};
    std::copy(head.begin(), head.end(), discovery.begin());
    auto replies = node.Handle(discovery);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(0u, replies[0][9]) << "RDM is off on the port: nothing found";
    // Code 0xB0 for port index 1, with a 1 in byte 9. After it the unchanged discovery request
    // finds both responders that were added to that port.
    Bytes mode{0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0xB0, 1, 1, 0, 0, 0, 0};
    ASSERT_EQ(1u, node.Handle(mode).size());
    replies = node.Handle(discovery);
    ASSERT_EQ(1u, replies.size());
    ASSERT_EQ(1454u, replies[0].size());
    EXPECT_EQ(0x80, replies[0][6]);
    EXPECT_EQ(2u, replies[0][9]);
    // The end iterator is exclusive, so this compares the eight bytes 18 to 25.
    EXPECT_EQ((Bytes{0x7F, 0xF0, 0x05, 0x01, 0x00, 0x02, 7, 0}),
              Bytes(replies[0].begin() + 18, replies[0].begin() + 26));
    // Ports count from 0, so 3 is the first index past the last port.
    discovery[8] = 3; // the device has three ports
    EXPECT_TRUE(node.Handle(discovery).empty());
    node.SetRdmRefused(true);
    // Back to the port that has just reported two responders, so a count of 0 can only come from
    // the refusal.
    discovery[8] = 1;
    replies = node.Handle(discovery);
    ASSERT_EQ(1u, replies.size());
    EXPECT_EQ(0x40, replies[0][6]);
    EXPECT_EQ(0u, replies[0][9]);
}
} // namespace
} // namespace objects_node_sim_rdm_test
