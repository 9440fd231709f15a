/*
 * Exercises the UDP socket over loopback for batching, truncation, shutdown and bind errors, then
 * between two lab hosts for broadcast and multicast. Receivers bind to a port the system picks and
 * senders ask for it through LocalPort, so parallel runs do not collide; the lab case alone uses a
 * fixed port. Receive returns the number of datagrams, 0 on time-out and -1 once shut down.
 */
#include "platform/DatagramSocket.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/Lab.h"

namespace
{
constexpr std::uint32_t Loopback = 0x7F000001u;

TEST(UdpSocket, SendsAndReceivesInBatches)
{
    platform::UdpSocket rx;
    ASSERT_TRUE(rx.Open({.bindAddress = Loopback, .port = 0})) << rx.LastError();
    platform::UdpSocket tx;
    ASSERT_TRUE(tx.Open({.bindAddress = Loopback, .port = 0})) << tx.LastError();
    const std::uint16_t port = rx.LocalPort();
    ASSERT_NE(port, 0);
    for (std::uint8_t i = 0; i < 10; ++i)
    {
        // The cast is needed because i * 2 is an int, which braces refuse to narrow.
        const std::uint8_t payload[] = {i, static_cast<std::uint8_t>(i * 2)};
        ASSERT_TRUE(tx.SendTo({Loopback, port}, payload));
    }
    // Room for 4 datagrams of up to 64 bytes, so the ten sent above take at least three calls to
    // Receive.
    platform::DatagramBatch batch(4, 64);
    std::vector<std::uint8_t> firsts;
    while (firsts.size() < 10)
    {
        const int n = rx.Receive(batch, 1000);
        // Must be an ASSERT: on a time-out or error nothing is added to firsts, and the loop would
        // go on.
        ASSERT_GT(n, 0);
        ASSERT_LE(n, 4) << "never more than the batch holds";
        for (std::size_t i = 0; i < batch.Count(); ++i)
        {
            ASSERT_EQ(batch.Data(i).size(), 2u);
            EXPECT_EQ(batch.From(i).address, Loopback);
            EXPECT_EQ(batch.From(i).port, tx.LocalPort());
            firsts.push_back(batch.Data(i)[0]);
        }
    }
    EXPECT_EQ(firsts, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rx.Receive(batch, 10), 0) << "time-out with nothing pending";
}

TEST(UdpSocket, OversizedDatagramIsMarkedTruncated)
{
    platform::UdpSocket rx;
    ASSERT_TRUE(rx.Open({.bindAddress = Loopback}));
    platform::UdpSocket tx;
    ASSERT_TRUE(tx.Open({.bindAddress = Loopback}));
    const std::vector<std::uint8_t> big(100, 0xAB);
    ASSERT_TRUE(tx.SendTo({Loopback, rx.LocalPort()}, big));
    // Slots of 32 bytes against a datagram of 100: the first 32 are kept and the rest is reported
    // as cut off.
    platform::DatagramBatch batch(2, 32);
    ASSERT_EQ(rx.Receive(batch, 1000), 1);
    EXPECT_TRUE(batch.Truncated(0));
    EXPECT_EQ(batch.Data(0).size(), 32u);
}

TEST(UdpSocket, ShutdownWakesABlockedReceive)
{
    platform::UdpSocket rx;
    ASSERT_TRUE(rx.Open({.bindAddress = Loopback}));
    platform::DatagramBatch batch;
    int result = 0;
    // The -1 sets no time limit, so only Shutdown lets this thread end. result is read after join,
    // which makes the access free of a race.
    std::thread t([&] { result = rx.Receive(batch, -1); });
    // Gives the thread time to be waiting inside Receive before the shutdown comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rx.Shutdown();
    t.join();
    EXPECT_EQ(result, -1);
}

TEST(UdpSocket, BindConflictWithoutReuseIsReported)
{
    platform::UdpSocket a;
    ASSERT_TRUE(a.Open({.bindAddress = Loopback, .reuseAddress = false}));
    platform::UdpSocket b;
    // Asks for the very port that a holds; with reuse off on both sides the bind has to fail and
    // leave b closed.
    EXPECT_FALSE(b.Open({.bindAddress = Loopback, .port = a.LocalPort(), .reuseAddress = false}));
    EXPECT_NE(b.LastError().find("bind"), std::string::npos);
    EXPECT_FALSE(b.IsOpen());
    EXPECT_FALSE(b.SendTo({Loopback, 9}, std::vector<std::uint8_t>{1}));
}

TEST(UdpSocket, BroadcastAndMulticastCrossTheLab)
{
    testing_support::Lab lab(2);
    if (!lab.Available())
    {
        GTEST_SKIP() << lab.WhyUnavailable();
    }
    using testing_support::Lab;
    platform::UdpSocket rx;
    platform::UdpSocket tx;
    constexpr std::uint32_t Group = 0xEFFF0001u; // 239.255.0.1
    // The sockets are opened inside their hosts but used from outside afterwards. An ASSERT in the
    // lambda leaves only the lambda, not the test.
    ASSERT_TRUE(lab.RunInHost(2, [&] {
        ASSERT_TRUE(rx.Open({.port = 45454}));
        ASSERT_TRUE(rx.JoinGroup(Group, Lab::Address(2))) << rx.LastError();
    }));
    ASSERT_TRUE(lab.RunInHost(1, [&] {
        ASSERT_TRUE(tx.Open({.bindAddress = Lab::Address(1)}));
        ASSERT_TRUE(tx.SetMulticastInterface(Lab::Address(1)));
    }));
    const std::vector<std::uint8_t> hello = {'h', 'i'};
    platform::DatagramBatch batch;
    // The lab's broadcast address, the joined group and 255.255.255.255. Each datagram is received
    // before the next is sent, so a count of exactly 1 can be expected.
    for (const std::uint32_t to : {Lab::Broadcast(), Group, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(to);
        ASSERT_TRUE(tx.SendTo({to, 45454}, hello));
        ASSERT_EQ(rx.Receive(batch, 2000), 1);
        EXPECT_EQ(batch.From(0).address, Lab::Address(1));
    }
}
} // namespace
