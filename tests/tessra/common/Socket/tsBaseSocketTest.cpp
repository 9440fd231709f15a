/*
 * Checks the base socket over a fake transport: an arriving datagram raises the notifier with the
 * socket's id and waits for ReceiveFrom(), and a send to a list carries on past an address that
 * fails.
 */
#include "Socket/tsBaseSocket.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/FakeDatagramSocket.h"

namespace
{
using testing_support::FakeDatagramSocket;

TEST(tsBaseSocket, NotifiesOnceAndHandsOutQueuedDatagrams)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    std::atomic<int> notified{0};
    // A wrong id adds 100, so the check for exactly 1 catches both a wrong id and a second
    // notification.
    tsBaseSocket s(std::move(f), [&](int id) { notified += id == 6000 ? 1 : 100; }, 6000);
    ASSERT_TRUE(s.Init(6517, 0, true));
    fake->Inject({0x0A000001, 6517}, {1, 2, 3, 4});
    for (int i = 0; i < 500 && notified == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(1, notified.load());
    std::uint8_t buf[2];
    std::uint32_t from = 0;
    EXPECT_EQ(2u, s.ReceiveFrom(buf, sizeof buf, from)); // cut to the buffer
    EXPECT_EQ(0x0A000001u, from);
    // The two bytes that did not fit are gone with their datagram: the queue is empty, not holding
    // a rest.
    EXPECT_EQ(0u, s.ReceiveFrom(buf, sizeof buf, from));
    s.Close();
}

TEST(tsBaseSocket, SendToListTriesEveryAddressAndReportsFailure)
{
    auto f = std::make_unique<FakeDatagramSocket>();
    FakeDatagramSocket* fake = f.get();
    tsBaseSocket s(std::move(f), nullptr, 6000);
    ASSERT_TRUE(s.Init(6517, 0, true));
    fake->FailSendsTo(0x02FFFFFF);
    const std::uint8_t d[] = {9};
    EXPECT_FALSE(s.SendToList(d, {"2.255.255.255", "10.255.255.255"}));
    ASSERT_EQ(1u, fake->Sent().size());
    EXPECT_EQ(6517, fake->Sent()[0].to.port);
    EXPECT_TRUE(s.SendToList(d, {"10.255.255.255"}));
    EXPECT_FALSE(s.SendTo(d, "not an address"));
}
} // namespace
