/*
 * Drives a device session against a recording socket and a clock set by hand, and checks its
 * request resending, reply filtering, fragment joining and connection test. Time reaches the
 * session in two ways: the milliseconds passed to the tick methods run down its waits, while the
 * clock supplies the stamps of the test packets and the time an echo arrives. The fixture is also
 * the listener, so what the session sends, loses or measures ends up in its members, where the
 * tests compare it.
 */
#include "Devices/tsVeknetSession.h"
#include "tessra/common/Devices/VeknetReplyBytes.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
constexpr std::uint32_t Device = 0x0A000014u; // 10.0.0.20

// Time stands still until a test changes `now`, so a round trip is exactly what the test added
// between sending and echoing.
class HandClock : public platform::Clock
{
public:
    std::uint64_t now = 0;
    std::uint64_t NowMs() const override { return now; }
};

// The fake socket and the owner: what was sent to where, and what the owner heard.
class SessionTest : public ::testing::Test, public tsVeknetSessionListener
{
protected:
    struct Sent
    {
        // A copy, because the callback gets only a span of the session's bytes.
        std::vector<std::uint8_t> bytes;
        std::uint32_t address;
    };
    std::uint32_t SessionAddress() const override { return Device; }
    void OnSessionLost() override { ++lost; }
    void OnConnectionTestDone(const tsVeknetTestResult& r) override { results.push_back(r); }

    static std::vector<std::uint8_t> Reply(std::uint16_t opcode, std::size_t size = 16)
    {
        return VeknetReplyBytes(opcode, size);
    }

    std::vector<Sent> sent;
    int lost = 0;
    std::vector<tsVeknetTestResult> results;
    HandClock clock;
    // Declared last: the session is built with the clock, and its callback writes to `sent`, so
    // both must exist before it and outlive it. The callback returns true, so no send fails here.
    tsVeknetSession session{[this](std::span<const std::uint8_t> b, std::uint32_t a)
                            {
                                sent.push_back({{b.begin(), b.end()}, a});
                                return true;
                            },
                            clock, *this};
};

TEST_F(SessionTest, KeptRequestIsResentFiveTimesThenTheDeviceIsLost)
{
    std::vector<std::uint8_t> request(8, 0);
    // The low byte of the opcode; Send fills in the rest of the header in the caller's own buffer.
    request[7] = 0x21;
    ASSERT_TRUE(session.Send(request));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Device, sent[0].address);
    EXPECT_EQ(Reply(0x0021, 8), sent[0].bytes) << "magic and version written";
    EXPECT_EQ(0x21, session.KeptCode());
    std::vector<int> waits;
    for (int i = 0; i < 6; ++i)
    {
        // One millisecond short of the wait must not expire it; the last one must. Five of the six
        // expiries send again, which with the first send makes 6 datagrams. The sixth sends
        // nothing, reports the loss and drops the request.
        EXPECT_FALSE(session.TickWait(session.ReplyWait() - 1));
        EXPECT_TRUE(session.TickWait(1));
        session.Resend();
        waits.push_back(session.ReplyWait());
    }
    EXPECT_EQ(6u, sent.size());
    EXPECT_EQ(1, lost);
    EXPECT_EQ(0u, session.KeptLength());
    EXPECT_FALSE(session.KeptCode());
    EXPECT_FALSE(session.TickWait(1000)) << "nothing kept, nothing waited for";
}

TEST_F(SessionTest, RequestsOutsideTheDatagramBoundsAreNotSent)
{
    // One byte short of a header, whose opcode ends at byte 7. The other two sit on the upper
    // bound: MaxRequest still goes out, one more does not.
    std::vector<std::uint8_t> shortOne(7, 0);
    std::vector<std::uint8_t> longOne(tsVeknetSession::MaxRequest + 1, 0);
    std::vector<std::uint8_t> longest(tsVeknetSession::MaxRequest, 0);
    EXPECT_FALSE(session.Send(shortOne));
    EXPECT_FALSE(session.Send(longOne));
    EXPECT_TRUE(session.Send(longest));
    EXPECT_EQ(1u, sent.size());
}

TEST_F(SessionTest, AcceptDropsTheLocalHostAndForeignHeaders)
{
    EXPECT_FALSE(session.Accept(Reply(0x8021), tsVeknetSession::LocalHost));
    auto bad = Reply(0x8021);
    bad[3] = 0x17;
    EXPECT_FALSE(session.Accept(bad, Device));
    EXPECT_FALSE(session.Accept(std::vector<std::uint8_t>(7, 0), Device));
    // The opcode's high byte carries the outcome and its low byte the code: 0x4090 is an accepted
    // 0x90. 0x8090 below is a valid reply too, but not an accepted one.
    const auto reply = session.Accept(Reply(0x4090), Device);
    ASSERT_TRUE(reply);
    EXPECT_EQ(0x90, reply->code);
    EXPECT_TRUE(reply->accepted);
    EXPECT_FALSE(session.Accept(Reply(0x8090), Device)->accepted);
}

// Builds a fragment with the sequence at 8 and the payload length at 22, both high byte first, and
// the payload from 24. A payload of 1000 gives 0x03 0xE8 at 22 and a datagram of 1024 bytes.
// `extraDatagram` adds bytes that the length does not count.
std::vector<std::uint8_t> Fragment(std::uint16_t sequence, std::size_t payload, std::uint8_t fill,
                                   std::size_t extraDatagram = 0)
{
    std::vector<std::uint8_t> p = VeknetReplyBytes(0x80C0, 24 + payload + extraDatagram);
    p[8] = static_cast<std::uint8_t>(sequence >> 8);
    p[9] = static_cast<std::uint8_t>(sequence & 0xFF);
    p[22] = static_cast<std::uint8_t>(payload >> 8);
    p[23] = static_cast<std::uint8_t>(payload & 0xFF);
    std::fill(p.begin() + 24, p.begin() + 24 + static_cast<std::ptrdiff_t>(payload), fill);
    return p;
}

TEST_F(SessionTest, TlvFragmentsJoinUntilTheSequenceChangesAndStayBounded)
{
    ASSERT_TRUE(session.AppendTlvFragment(Fragment(7, 1000, 0x11)));
    ASSERT_TRUE(session.AppendTlvFragment(Fragment(7, 500, 0x22)));
    const auto& buffer = session.TlvBuffer();
    // The size is the room, not the bytes joined: 1000 + 500 fill 0 to 1499, and byte 1500 is
    // still zero.
    ASSERT_EQ(2400u, buffer.size());
    EXPECT_EQ(0x11, buffer[999]);
    EXPECT_EQ(0x22, buffer[1000]);
    EXPECT_EQ(0x22, buffer[1499]);
    EXPECT_EQ(0x00, buffer[1500]);
    // A new sequence starts again at the front and clears what was there: byte 10 held 0x11 from
    // sequence 7.
    ASSERT_TRUE(session.AppendTlvFragment(Fragment(8, 10, 0x33)));
    EXPECT_EQ(0x33, session.TlvBuffer()[9]);
    EXPECT_EQ(0x00, session.TlvBuffer()[10]);

    EXPECT_FALSE(session.AppendTlvFragment(Fragment(8, 1201, 0x44)));
    auto lying = Fragment(8, 100, 0x55);
    lying.resize(24 + 50); // says 100 bytes, carries 50
    EXPECT_FALSE(session.AppendTlvFragment(lying));
    // One byte short of the 24 that precede the payload, so its length field is incomplete.
    EXPECT_FALSE(session.AppendTlvFragment(std::vector<std::uint8_t>(23, 0)));
    // A device that keeps sending one sequence cannot grow the buffer without end.
    int accepted = 0;
    for (int i = 0; i < 200; ++i)
    {
        accepted += session.AppendTlvFragment(Fragment(9, 1200, 0x66)) ? 1 : 0;
    }
    EXPECT_LE(session.TlvBuffer().size(), tsVeknetSession::TlvCapacityMax);
    EXPECT_LT(accepted, 200);
    // A refused fragment is no reply.
    EXPECT_FALSE(session.Accept(Fragment(9, 1201, 0x77), Device));
}

TEST_F(SessionTest, ConnectionTestStampsItsPacketsAndAveragesTheEchoes)
{
    // The stamp goes out low byte first from byte 28, so 0x05 lands there and the fifth byte,
    // 0x01, at 32.
    clock.now = 0x0102030405ull;
    session.StartConnectionTest();
    ASSERT_EQ(1u, sent.size());
    ASSERT_EQ(tsVeknetSession::ConnectionTestSize, sent[0].bytes.size());
    EXPECT_EQ(0x01, sent[0].bytes[7]);
    EXPECT_EQ(1, sent[0].bytes[27]);
    EXPECT_EQ(0x05, sent[0].bytes[28]);
    EXPECT_EQ(0x01, sent[0].bytes[32]);
    for (int i = 0; i < 3; ++i)
    {
        auto echo = sent.back().bytes;
        session.HandleTestReply(echo); // no reply flag: not an echo
        echo[6] = 0x80;
        // Each packet was stamped before this step, so its echo takes 4 ms: three of them average
        // 12 / 3 = 4.
        clock.now += 4;
        session.HandleTestReply(echo);
        session.TickConnectionTest(50);
    }
    EXPECT_EQ(4u, sent.size());
    // The echoes stop: the last packet was sent by the 499th tick, then a second's wait.
    while (sent.size() < 500)
    {
        // Each tick of 50 sends one packet; 3 ticks above and 496 here bring the count from 4 to
        // 500.
        session.TickConnectionTest(50);
    }
    EXPECT_TRUE(session.IsConnectionTestRunning());
    // 950 leaves the final wait 50 ms short of its second; the next tick completes it and delivers
    // the result.
    session.TickConnectionTest(950);
    EXPECT_TRUE(session.IsConnectionTestRunning());
    session.TickConnectionTest(50);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(500, results[0].sent);
    EXPECT_EQ(3, results[0].received);
    EXPECT_EQ(4, results[0].averageRttMs);
    EXPECT_FALSE(session.IsConnectionTestRunning());
    session.FinishConnectionTest();
    EXPECT_EQ(1u, results.size()) << "told once";
}

// Any host can answer the test: an echo stamped before the test began or in the future, or
// an echo repeated, is not one of this test's round trips.
TEST_F(SessionTest, ConnectionTestCountsOnlyEchoesOfItsOwnPackets)
{
    clock.now = 1000;
    session.StartConnectionTest();
    ASSERT_EQ(1u, sent.size());
    auto echo = sent.back().bytes;
    echo[6] = 0x80;
    // Copies the echo with another stamp in bytes 28 to 35, low byte first as the session writes
    // it.
    auto stamped = [&](std::uint64_t ms)
    {
        auto e = echo;
        for (std::size_t i = 0; i < 8; ++i)
        {
            e[28 + i] = static_cast<std::uint8_t>(ms >> (8 * i));
        }
        return e;
    };
    clock.now = 1010;
    session.HandleTestReply(stamped(0x7FFFFFFFFFFFFFF0ull)); // from the future
    session.HandleTestReply(stamped(10));                    // from before the test
    session.HandleTestReply(echo);                           // the real echo
    session.HandleTestReply(echo);                           // and once more
    // Ends the test early, so the result covers the one packet sent. Its echo took 1010 - 1000 =
    // 10 ms; had a false stamp counted, both the count and the average would be off.
    session.FinishConnectionTest();
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(1, results[0].sent);
    EXPECT_EQ(1, results[0].received);
    EXPECT_EQ(10, results[0].averageRttMs);
}

// An echo that reaches the test through the session's replies has its header read once, and
// not at all when the socket read it.
TEST_F(SessionTest, AnEchoHasItsHeaderReadOncePerDatagram)
{
    clock.now = 1000;
    session.StartConnectionTest();
    auto echo = sent.back().bytes;
    echo[6] = 0x80;
    clock.now = 1004;
    // The counter is shared by all codec use and keeps running, so only the difference around a
    // call means anything.
    std::uint64_t before = tsVeknetCodec::HeaderReads();
    EXPECT_TRUE(session.HandleReply(echo, Device));
    EXPECT_EQ(1u, tsVeknetCodec::HeaderReads() - before);
    before = tsVeknetCodec::HeaderReads();
    // The opcode is passed in as already read: 0x80 from byte 6 and 0x01 from byte 7.
    EXPECT_TRUE(session.HandleReply(tsVeknetSession::ReplyOf(echo, 0x8001, Device)));
    EXPECT_EQ(0u, tsVeknetCodec::HeaderReads() - before);
    session.FinishConnectionTest();
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(1, results[0].received) << "the second echo repeats the first";
}
} // namespace
