/*
 * Tests the ACN transport by comparing the bytes it sends with expected packets at fixed offsets.
 * Most cases share a fixture in which a local component owns an outbound channel over a fake
 * socket; blocks gather in the channel's current buffer until a purge, a tick or a change of
 * wrapper kind sends them, and the fake socket records the result. Separate cases cover the root
 * layer check, the tunnel header and the handing of received packets to several components. The
 * last case writes recorded datagrams to a capture file and lets tshark decode them, which checks
 * the layout independently of the offsets used here.
 */
#include "Library/acn/kbAcn.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Library/Network/kbTunnelSocket.h"
#include "Library/acn/kbAcnLocalComponent.h"
#include "Library/acn/kbAcnRemoteComponentSdt.h"
#include "Library/acn/kbAcnSdtOutboundChannel.h"
#include "support/FakeDatagramSocket.h"
#include "support/Lab.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

const kbAcnCid kLocalCid{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                         0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
// Shares no byte with kLocalCid, so an expected packet shows whether it carries the member's CID
// or the sender's.
const kbAcnCid kMemberCid{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                          0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
// Addresses are integers with the first octet in the top byte; 0xEF there makes this a multicast
// destination, while the member below has a unicast one. The different addresses let a test tell
// channel traffic from a message sent to one member.
constexpr platform::Endpoint kDestination{0xEFFF0001u, 5568};
constexpr platform::Endpoint kMemberAddress{0xC6120009u, 5568};

// Reads four bytes in network order: 00 01 FF F0 gives 0x0001FFF0. Nothing checks the range, so at
// + 4 must not exceed the size; tests assert the datagram's size or the number sent before relying
// on it.
std::uint32_t Be32(const Bytes& d, std::size_t at)
{
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) |
           (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}
unsigned Be16(const Bytes& d, std::size_t at)
{
    return (unsigned{d[at]} << 8) | d[at + 1];
}

/// A member whose Left answer the test chooses.
class Member : public kbAcnRemoteComponentSdt
{
public:
    Member() : kbAcnRemoteComponentSdt(kMemberCid, kMemberAddress) {}
    // Records each reason and answers with m_Again. A non-zero answer is how a test asks the
    // channel to take the member back, as the value 4 does in MembersJoinLeaveAndComeBack.
    int Left(int reason) override
    {
        m_LeftReasons.push_back(reason);
        return m_Again;
    }
    // Keeps the protocol it was given, because the channel clears m_ConnectedProtocol during the
    // removal and the field can no longer show it.
    void Disconnected(std::uint32_t protocol, int) override { m_Disconnected = protocol; }
    int m_Again = 0;
    std::vector<int> m_LeftReasons;
    std::uint32_t m_Disconnected = 0;
};

// The components tick on a toolkit timer, so these tests start the toolkit.
class kbAcnTest : public testing_support::WxGuiTest
{
protected:
    // The base set-up may skip the test, for example by GTEST_SKIP, and then nothing is built:
    // m_Component and m_Channel stay null, and gtest does not run the test body.
    void SetUp() override
    {
        testing_support::WxGuiTest::SetUp();
        if (IsSkipped())
            return;
        m_Component = std::make_unique<kbAcnLocalComponent>(&m_Socket, kLocalCid);
        // Channel number 0x1234 and a ring of four buffers; the expected headers and the resend
        // test depend on both values.
        auto channel = std::make_unique<kbAcnSdtOutboundChannel>(*m_Component, kDestination,
                                                                 0x1234, 4);
        // Replaces the wait between resent packets with a sum, so tests do not sleep and can check
        // the requested time.
        channel->SetPause([this](int ms) { m_Paused += ms; });
        m_Channel = channel.get();
        m_Component->SetChannel(std::move(channel));
    }
    // Returns a copy, so a result taken earlier does not grow with later sends; call it again
    // after each step.
    std::vector<testing_support::SentDatagram> Sent() { return m_Socket.Sent(); }

    // Declared before m_Component, so it is destroyed after it: the component holds a plain
    // pointer to this socket.
    testing_support::FakeDatagramSocket m_Socket;
    std::unique_ptr<kbAcnLocalComponent> m_Component;
    // Not owned; the component holds the channel, so this pointer is good for as long as
    // m_Component keeps it.
    kbAcnSdtOutboundChannel* m_Channel = nullptr;
    int m_Paused = 0;
};

// Builds a valid root packet with vector 1 and zeroed data. The header takes 38 bytes: 16 of
// preamble, post-amble and identifier, 2 of flags and length, 4 of vector and 16 of CID. The
// length counts from byte 16, so Packet(4) has 42 bytes and a root length of 26. The length is
// completed last because it depends on the final size.
Bytes Packet(std::size_t dataLength)
{
    Bytes d(38 + dataLength, 0);
    kbAcn::WriteRootLayer(d.data(), 1, kLocalCid);
    kbAcn::CompleteRootLayer(d.data(), d.size());
    return d;
}

TEST(kbAcn, ReceiveCheck)
{
    struct Case
    {
        const char* what;
        Bytes datagram;
        bool accepted;
    };
    Bytes good = Packet(4);
    Bytes postamble = good;
    postamble[3] = 1;
    Bytes preamble = good;
    preamble[1] = 17;
    Bytes identifier = good;
    identifier[7] = 'F';
    Bytes extended = good;
    // Turns the flags nibble from 7 into F and keeps the length bits, so the flag alone must cause
    // the refusal.
    extended[16] = static_cast<std::uint8_t>(0xF0 | (extended[16] & 0x0F));
    Bytes longer = good;
    longer[17] = static_cast<std::uint8_t>(longer[17] + 1); // one byte more than received
    Bytes tiny = good;
    // The smallest root length is 22: 2 bytes of flags and length, 4 of vector and 16 of CID.
    // 0x7015 claims 21, one too few, while Packet(0) below sits exactly on the limit.
    tiny[16] = 0x70, tiny[17] = 21; // below the root header
    Bytes exact = Packet(0);
    const Case cases[] = {
        {"good", good, true},
        {"no data", exact, true},
        {"post-amble", postamble, false},
        {"preamble", preamble, false},
        {"identifier", identifier, false},
        {"extended length flag", extended, false},
        {"root longer than datagram", longer, false},
        {"root length under 22", tiny, false},
        {"cut", Bytes(good.begin(), good.begin() + 30), false},
        {"empty", Bytes{}, false},
    };
    for (const Case& c : cases)
    {
        // Adds the case's name to a failure message, since all cases run through the same
        // expectations.
        SCOPED_TRACE(c.what);
        const auto pdu = kbAcn::ParseRootPdu(c.datagram);
        EXPECT_EQ(pdu.has_value(), c.accepted);
        if (pdu)
        {
            EXPECT_EQ(pdu->vector, 1u);
            EXPECT_EQ(pdu->cid, kLocalCid);
            EXPECT_EQ(pdu->data.size(), c.datagram.size() - 38);
        }
    }
}

// Two reliable blocks share one reliable wrapper, sent before the unreliable one starts.
TEST_F(kbAcnTest, ReliableThenUnreliableWrappers)
{
    const std::uint8_t a[] = {1, 2, 3};
    const std::uint8_t b[] = {4, 5};
    ASSERT_TRUE(m_Channel->SendWrappedData(100, 1, 7, a, sizeof a, true));
    ASSERT_TRUE(m_Channel->SendWrappedData(100, 2, 7, b, sizeof b, true));
    // Reliable blocks only wait in the buffer so far; nothing leaves until the buffer is purged or
    // another wrapper must start.
    EXPECT_TRUE(Sent().empty());
    // A wrapper is either reliable or unreliable as a whole, so this block forces the waiting
    // reliable wrapper out and then waits in a new one until the purge.
    ASSERT_TRUE(m_Channel->SendWrappedData(100, 1, 7, a, sizeof a, false));
    ASSERT_EQ(Sent().size(), 1u);
    m_Channel->PurgeCurrentBuffer();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(m_Channel->TotalSequence(), 2u);
    EXPECT_EQ(m_Channel->ReliableSequence(), 1u);

    const Bytes& reliable = sent[0].data;
    EXPECT_EQ(sent[0].to, kDestination);
    // 38 bytes of root layer, 23 of wrapper header and two blocks, each with a 10-byte header
    // before its 3 or 2 data bytes: 86 in all. The two lengths checked next count from their own
    // layer's start, giving 0x7046 at byte 16 and 0x7030 at byte 38.
    ASSERT_EQ(reliable.size(), 38u + 23 + 13 + 12);
    EXPECT_EQ(Be16(reliable, 16), 0x7000u | (reliable.size() - 16));
    EXPECT_EQ(Be16(reliable, 38), 0x7000u | (reliable.size() - 38));
    EXPECT_EQ(reliable[40], 1); // reliable wrapper
    EXPECT_EQ(Be16(reliable, 41), 0x1234u);
    EXPECT_EQ(Be32(reliable, 43), 1u);  // total
    EXPECT_EQ(Be32(reliable, 47), 1u);  // reliable
    EXPECT_EQ(Be32(reliable, 51), 1u);  // oldest available
    // Two 16-bit member ids, first 1 and last 0xFFF0: the channel's first wrapper asks these
    // members for an ACK without waiting for a tick.
    EXPECT_EQ(Be32(reliable, 55), 0x0001FFF0u);
    EXPECT_EQ(Be16(reliable, 59), 0u);
    // Each block holds flags and length, member id, protocol, association and then data. Member 1,
    // protocol 100 and association 7 are the arguments given above, and the length 13 includes the
    // 10-byte block header.
    EXPECT_EQ(Bytes(reliable.begin() + 61, reliable.begin() + 74),
              (Bytes{0x70, 13, 0, 1, 0, 0, 0, 100, 0, 7, 1, 2, 3}));
    EXPECT_EQ(Bytes(reliable.begin() + 74, reliable.end()),
              (Bytes{0x70, 12, 0, 2, 0, 0, 0, 100, 0, 7, 4, 5}));
    const Bytes& unreliable = sent[1].data;
    EXPECT_EQ(unreliable[40], 2);
    EXPECT_EQ(Be32(unreliable, 43), 2u);
    // An unreliable wrapper advances the total sequence to 2 but repeats the last reliable number.
    EXPECT_EQ(Be32(unreliable, 47), 1u);
    EXPECT_EQ(Be32(unreliable, 55), 0xFFFFFFFFu); // no ACK asked within 2000 ms
    EXPECT_TRUE(kbAcn::ParseRootPdu(unreliable));
}

TEST_F(kbAcnTest, ClientDataLimit)
{
    // One byte over the limit. The limit follows from the 1400-byte packet: 1400 - 38 - 23 - 10 =
    // 1329.
    const Bytes big(kbAcnSdtOutboundChannel::MaxClientData + 1, 9);
    EXPECT_EQ(kbAcnSdtOutboundChannel::MaxClientData, 1329u);
    EXPECT_FALSE(m_Channel->SendWrappedData(100, 1, 0, big.data(), big.size(), true));
    // A null pointer with a non-zero length is refused too, even though the length is well within
    // the limit.
    EXPECT_FALSE(m_Channel->SendWrappedData(100, 1, 0, nullptr, 5, true));
    EXPECT_TRUE(m_Channel->SendWrappedData(100, 1, 0, big.data(), big.size() - 1, true));
    m_Channel->PurgeCurrentBuffer();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].data.size(), 1400u);
    // A block that does not fit behind another starts a wrapper of its own.
    const Bytes half(700, 1);
    // One half makes 38 + 23 + 10 + 700 = 771 bytes; the second would need 710 more, 1481 in total
    // and over 1400. So the first half goes out, making two datagrams with the big one, and the
    // second still waits in the buffer.
    m_Channel->SendWrappedData(100, 1, 0, half.data(), half.size(), true);
    m_Channel->SendWrappedData(100, 1, 0, half.data(), half.size(), true);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(kbAcnTest, TickAsksForAcksOnceInTwoSeconds)
{
    m_Channel->Tick(100);
    EXPECT_TRUE(Sent().empty()); // no members: nothing
    Member member;
    EXPECT_EQ(m_Channel->AddToChannel(&member, 5), 1);
    EXPECT_EQ(member.m_Status, kbAcnRemoteComponentSdt::Joining);
    EXPECT_EQ(member.m_Counter, 3);
    // Goes through the component instead of the channel, which shows that the component passes its
    // tick on.
    m_Component->RunTick(100);
    ASSERT_EQ(Sent().size(), 1u);
    const Bytes ack = Sent()[0].data;
    ASSERT_EQ(ack.size(), 61u); // an empty unreliable wrapper
    EXPECT_EQ(ack[40], 2);
    EXPECT_EQ(Be32(ack, 55), 0x0001FFF0u);
    // Nineteen ticks of 100 ms make 1900 ms since the ACK request, so no second request may go out
    // yet.
    for (int t = 0; t < 19; ++t)
        m_Component->RunTick(100);
    EXPECT_EQ(Sent().size(), 1u);
    const std::uint8_t data[] = {1};
    // Data sent inside the two seconds carries the empty range 0xFFFFFFFF and does not restart the
    // wait; the next tick still completes 2000 ms and asks again.
    m_Channel->SendWrappedData(100, 1, 0, data, 1, false);
    m_Channel->PurgeCurrentBuffer();
    EXPECT_EQ(Be32(Sent().back().data, 55), 0xFFFFFFFFu);
    m_Component->RunTick(100); // 2000 ms are over
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Be32(Sent().back().data, 55), 0x0001FFF0u);
}

TEST_F(kbAcnTest, MembersJoinLeaveAndComeBack)
{
    Member first;
    Member second;
    EXPECT_EQ(m_Channel->AddToChannel(&first, 1), 1);
    EXPECT_EQ(m_Channel->AddToChannel(&first, 1), 1); // twice: not added again
    EXPECT_EQ(m_Channel->Members().size(), 1u);
    EXPECT_FALSE(first.Join(m_Channel, 9, 0)); // not IDLE

    // Below state 5: out of the list, nothing sent, state kept, not added again.
    EXPECT_TRUE(m_Channel->RemoveFromChannel(&first, 3));
    EXPECT_TRUE(m_Channel->Members().empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(first.m_Status, kbAcnRemoteComponentSdt::Joining);
    EXPECT_FALSE(m_Channel->RemoveFromChannel(&second, 3)); // not a member

    // Connected: DISCONNECT, LEAVE and LEAVING, then back at once when Left asks for it.
    EXPECT_EQ(m_Channel->AddToChannel(&second, 1), 2);
    // No real peer answers here, so the test sets by hand the state that a completed join would
    // have left. The differing values make each field recognisable in the packets below.
    second.m_Status = kbAcnRemoteComponentSdt::Remove;
    second.m_ConnectedProtocol = 0x00000100u;
    second.m_ChannelNumber = 0x0777;
    second.m_LeavingMemberId = 3;
    second.m_ReliableSequence = 0x01020304u;
    second.m_Again = 4;
    // One tick sends four datagrams in this order: the ACK request, DISCONNECT, LEAVE and,
    // directly to the member, LEAVING.
    m_Channel->Tick(100); // the ACK wrapper, then the removal
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    const Bytes& disconnect = sent[1].data;
    EXPECT_EQ(disconnect[40], 2);
    // The outer block of 17 bytes is addressed to member 2 under protocol 1, with the member's own
    // channel 0x0777 as association. Inside is a 7-byte message, code 12, naming the disconnected
    // protocol 0x100. LEAVE further down uses association 0 instead and holds just its code, 7.
    EXPECT_EQ(Bytes(disconnect.begin() + 61, disconnect.end()),
              (Bytes{0x70, 17, 0, 2, 0, 0, 0, 1, 0x07, 0x77, 0x70, 0x07, 12, 0, 0, 1, 0}));
    const Bytes& leave = sent[2].data;
    EXPECT_EQ(leave[40], 1);
    EXPECT_EQ(Bytes(leave.begin() + 61, leave.end()),
              (Bytes{0x70, 13, 0, 2, 0, 0, 0, 1, 0, 0, 0x70, 0x03, 7}));
    const Bytes& leaving = sent[3].data;
    EXPECT_EQ(sent[3].to, kMemberAddress);
    ASSERT_EQ(leaving.size(), 38u + 28);
    // LEAVING sits directly on the root layer, without a wrapper: 2 + 1 + 16 + 2 + 2 + 4 + 1 = 28
    // bytes, hence 0x1C. It names the member by CID, channel 0x0777, leaving id 3 and reliable
    // sequence 0x01020304, and ends with reason 6.
    Bytes expected{0x70, 0x1C, 8};
    expected.insert(expected.end(), kMemberCid.begin(), kMemberCid.end());
    const std::uint8_t tail[] = {0x07, 0x77, 0, 3, 1, 2, 3, 4, 6};
    expected.insert(expected.end(), std::begin(tail), std::end(tail));
    EXPECT_EQ(Bytes(leaving.begin() + 38, leaving.end()), expected);
    EXPECT_EQ(second.m_LeftReasons, std::vector<int>{-1});
    // The callback saw the protocol while the field is already zero afterwards, so the value must
    // reach Disconnected before it is lost.
    EXPECT_EQ(second.m_Disconnected, 0x100u);
    EXPECT_EQ(second.m_ConnectedProtocol, 0u);
    EXPECT_EQ(second.m_ChannelNumber, 0u);
    ASSERT_EQ(m_Channel->Members().size(), 1u); // added again with Left's argument
    EXPECT_EQ(m_Channel->Members()[0], &second);
}

TEST_F(kbAcnTest, ResendKeepsToReliableWrappersOfTheRing)
{
    m_Channel->Resend(0, 0); // a fresh ring holds nothing to repair
    EXPECT_TRUE(Sent().empty());
    const std::uint8_t data[] = {1, 2};
    // The purge in each round gives every block a wrapper of its own, numbered 1 to 5; without it
    // the blocks would share one.
    for (int i = 0; i < 5; ++i)
    {
        m_Channel->SendWrappedData(100, 1, 0, data, 2, true);
        m_Channel->PurgeCurrentBuffer();
    }
    m_Socket.ClearSent();
    // Four buffers keep the last three reliable wrappers: 3, 4 and 5.
    m_Channel->Resend(2, 2);
    EXPECT_TRUE(Sent().empty());
    m_Channel->Resend(3, 4);
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Be32(sent[0].data, 47), 3u);
    EXPECT_EQ(Be32(sent[1].data, 47), 4u);
    // Two resent packets add up to 20 ms of pause, so the pacing is 10 ms for each.
    EXPECT_EQ(m_Paused, 20);
    m_Socket.ClearSent();
    m_Channel->Resend(4, 3); // backwards: nothing
    // The huge upper end must not turn into a loop over billions of numbers: wrappers 3, 4 and 5
    // go out and nothing else.
    m_Channel->Resend(3, 0xFFFFFFF0u); // no more than the ring holds
    EXPECT_EQ(Sent().size(), 3u);
    m_Socket.ClearSent();
    // The channel has no members, so the tick adds no ACK request and the repaired wrapper 5 is
    // the single datagram expected.
    m_Channel->RequestRepair(5, 5);
    m_Channel->Tick(100);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Be32(Sent()[0].data, 47), 5u);
}

class kbAcnComponentTest : public testing_support::WxGuiTest
{
};

TEST_F(kbAcnComponentTest, TunnelHeaderAndLimit)
{
    testing_support::FakeDatagramSocket transport;
    const platform::Endpoint endpoint{0xC6120001u, 7000};
    kbTunnelSocket shortId(transport, endpoint, "abc");
    const std::uint8_t packet[] = {9, 8, 7};
    // The returned count includes the 16-byte tunnel header: 16 + 3 = 19.
    EXPECT_EQ(shortId.SendTo(0xC0A80105u, packet, 3, 0x1111, 0x2222), 19u);
    kbTunnelSocket longId(transport, endpoint, "0123456789");
    const Bytes big(1284, 1);
    EXPECT_EQ(longId.SendTo(0x0A000001u, big.data(), big.size(), 0, 0), 1300u);
    // 16 + 1285 = 1301 exceeds the 1300-byte limit. The length is also one more than the vector
    // holds, so the refusal has to come before the data is read.
    EXPECT_EQ(longId.SendTo(0x0A000001u, big.data(), 1285, 0, 0), 0u); // not sent at all
    const auto sent = transport.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].to, endpoint);
    // The header is the target address, the last argument 0x2222, then 0x1111, and the id padded
    // with zeros to eight bytes. The longer id below is cut to its first eight characters.
    EXPECT_EQ(sent[0].data, (Bytes{192, 168, 1, 5, 0x22, 0x22, 0x11, 0x11, 'a', 'b', 'c', 0, 0, 0,
                                   0, 0, 9, 8, 7}));
    EXPECT_EQ(Bytes(sent[1].data.begin() + 8, sent[1].data.begin() + 16),
              (Bytes{'0', '1', '2', '3', '4', '5', '6', '7'}));

    // A component with a tunnel sends its root layer through it.
    testing_support::FakeDatagramSocket direct;
    kbTunnelSocket tunnel(transport, endpoint, "t");
    kbAcnLocalComponent component(&direct, kLocalCid, &tunnel);
    Bytes root(40, 0);
    // Fills in the root header in place; the buffer must already have room for its 38 bytes.
    component.BuildRootLayer(1, root.data());
    EXPECT_TRUE(component.SendRootLayer(root.data(), root.size(), kDestination));
    EXPECT_TRUE(direct.Sent().empty());
    const auto tunnelled = transport.Sent();
    ASSERT_EQ(tunnelled.size(), 3u);
    // The first four tunnel bytes are the multicast destination itself, while the datagram travels
    // to the tunnel's endpoint.
    EXPECT_EQ(Bytes(tunnelled[2].data.begin(), tunnelled[2].data.begin() + 4),
              (Bytes{239, 255, 0, 1}));
    EXPECT_EQ(tunnelled[2].data.size(), 16u + 40);
}

TEST_F(kbAcnComponentTest, EndpointHandsPacketsToEveryComponent)
{
    struct Recorder : kbAcnLocalComponent
    {
        Recorder() : kbAcnLocalComponent(nullptr, kLocalCid) {}
        // Overrides the component's handler to note what arrives: the length is that of the data
        // after the root header, so Packet(6) must show 6.
        void ProcessRootPdu(std::uint32_t vector, const std::uint8_t*, std::size_t length,
                            const kbAcnCid& cid, platform::Endpoint from) override
        {
            seen.push_back({vector, length, cid == kLocalCid, from.address});
        }
        struct Seen
        {
            std::uint32_t vector;
            std::size_t length;
            bool cid;
            std::uint32_t from;
        };
        std::vector<Seen> seen;
    };
    auto socket = std::make_unique<testing_support::FakeDatagramSocket>();
    // Taken before the move, because the endpoint owns the socket afterwards and the test still
    // has to inject datagrams.
    auto* fake = socket.get();
    kbAcn endpoint(std::move(socket));
    Recorder a, b;
    endpoint.Components() = {&a, &b};
    fake->Inject({0xC6120002u, 5568}, Packet(6));
    Bytes bad = Packet(6);
    bad[3] = 1;
    fake->Inject({0xC6120002u, 5568}, bad);
    // Three events for two queued datagrams: the damaged one must reach no component, and an event
    // with nothing left to read must do no harm.
    endpoint.OnSocketEvent();
    endpoint.OnSocketEvent();
    endpoint.OnSocketEvent();
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(a.seen[0].length, 6u);
    EXPECT_TRUE(a.seen[0].cid);
    EXPECT_EQ(a.seen[0].from, 0xC6120002u);
    // The updater's endpoint: no socket, nothing happens.
    kbAcn dormant;
    EXPECT_FALSE(dormant.HasSocket());
    dormant.OnSocketEvent();
}

/// Writes the datagrams as UDP from 198.18.0.1 to their destination port 5568 in a pcap file.
void WritePcap(const std::string& path, const std::vector<testing_support::SentDatagram>& sent)
{
    std::ofstream out(path, std::ios::binary);
    // Writes in the machine's byte order. That is allowed in a pcap file, because readers detect
    // the order from how the magic number 0xA1B2C3D4 appears.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    u32(0xA1B2C3D4u);
    u16(2);
    u16(4);
    u32(0);
    u32(0);
    u32(65535);
    u32(101); // raw IPv4
    // Record times are one second apart, so the capture shows the packets in the order they were
    // sent.
    std::uint32_t second = 1;
    for (const auto& s : sent)
    {
        // 20 bytes of IPv4 header and 8 of UDP before the payload. Fields not set below stay zero,
        // among them the UDP checksum, where zero means none was computed under IPv4.
        Bytes ip(28 + s.data.size(), 0);
        const std::size_t total = ip.size();
        ip[0] = 0x45;
        ip[2] = static_cast<std::uint8_t>(total >> 8), ip[3] = static_cast<std::uint8_t>(total);
        ip[8] = 64, ip[9] = 17;
        const std::uint32_t src = 0xC6120001u, dst = s.to.address;
        for (int i = 0; i < 4; ++i)
        {
            ip[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(src >> (24 - 8 * i));
            ip[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dst >> (24 - 8 * i));
        }
        // Header checksum: add the ten 16-bit words while the checksum field is still zero, fold
        // the carries back in and store the complement. For a 61-byte datagram to kDestination the
        // sum is 0x23B7D, folded 0x3B7F, stored 0xC480.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            sum += (unsigned{ip[i]} << 8) | ip[i + 1];
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        ip[10] = static_cast<std::uint8_t>(~sum >> 8), ip[11] = static_cast<std::uint8_t>(~sum);
        const std::size_t udp = 8 + s.data.size();
        ip[20] = 0x15, ip[21] = 0xC0; // source port 5568
        ip[22] = static_cast<std::uint8_t>(s.to.port >> 8), ip[23] = static_cast<std::uint8_t>(s.to.port);
        ip[24] = static_cast<std::uint8_t>(udp >> 8), ip[25] = static_cast<std::uint8_t>(udp);
        std::copy(s.data.begin(), s.data.end(), ip.begin() + 28);
        u32(second++);
        u32(0);
        u32(static_cast<std::uint32_t>(ip.size()));
        u32(static_cast<std::uint32_t>(ip.size()));
        out.write(reinterpret_cast<const char*>(ip.data()), static_cast<std::streamsize>(ip.size()));
    }
}

// Returns what the command prints to standard output. A failed start gives an empty string and the
// exit status is dropped, so callers judge by the text.
std::string RunCommand(const std::string& command)
{
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            text.append(buffer, n);
        ::pclose(p);
    }
    return text;
}

// The library's packets as a decoder of the standard reads them.
TEST_F(kbAcnTest, WiresharkDecodesWrappersAndLeaving)
{
    if (!testing_support::Lab::HasProgram("tshark"))
        GTEST_SKIP() << "no tshark";
    Member member;
    m_Channel->AddToChannel(&member, 1);
    m_Channel->Tick(100); // the ACK wrapper: total 1
    const std::uint8_t a[] = {1, 2, 3};
    m_Channel->SendWrappedData(100, 1, 7, a, sizeof a, true);
    m_Channel->SendWrappedData(100, 1, 7, a, sizeof a, true);
    m_Channel->SendWrappedData(100, 1, 7, a, sizeof a, false);
    m_Channel->PurgeCurrentBuffer();
    member.m_Status = kbAcnRemoteComponentSdt::Connected;
    member.m_ChannelNumber = 0x0777;
    member.m_LeavingMemberId = 1;
    member.m_ReliableSequence = 1;
    ASSERT_TRUE(m_Channel->SendLeaving(&member, kbAcnRemoteComponentSdt::LeavingReason));
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    for (auto& s : sent)
        s.to.port = 5568;

    testing_support::TempDir dir;
    const std::string pcap = dir.File("acn.pcap");
    WritePcap(pcap, sent);
    std::ifstream(pcap, std::ios::binary).close();
    // Prints eight comma-separated fields per packet, taking the first occurrence of each.
    // Standard error is merged in so that a failure message shows up in the assertions; the loop
    // below drops lines that do not begin with a digit.
    const std::string fields =
        RunCommand("tshark -n -r " + pcap +
            " --enable-heuristic acn -T fields -E separator=, -E occurrence=f"
            " -e acn.channel_number -e acn.total_sequence_number -e acn.reliable_sequence_number"
            " -e acn.first_member_to_ack -e acn.last_member_to_ack -e acn.reason_code"
            " -e _ws.malformed -e _ws.expert.severity 2>&1");
    const std::string artifact = testing_support::ArtifactDir() + "/flashwick_acn.pcap";
    RunCommand("cp " + pcap + " " + artifact + " 2>/dev/null");
    std::istringstream lines(fields);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            rows.push_back(line); // not tshark's remarks
    }
    ASSERT_EQ(rows.size(), 4u) << fields;
    // Channel, total and reliable sequence, ACK range, reason; nothing malformed, no expert
    // remark.
    EXPECT_EQ(rows[0], "4660,1,0,1,65520,,,") << fields;    // ACK asked of members 1 to 0xFFF0
    EXPECT_EQ(rows[1], "4660,2,1,65535,65535,,,") << fields; // two reliable blocks
    EXPECT_EQ(rows[2], "4660,3,1,65535,65535,,,") << fields; // then the unreliable one
    // 1911 is the member's channel 0x0777. LEAVING has no total sequence and no ACK range, so
    // those columns are empty.
    EXPECT_EQ(rows[3], "1911,,1,,,6,,") << fields;           // LEAVING, reason 6
}
} // namespace
