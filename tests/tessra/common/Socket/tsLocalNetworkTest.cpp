/*
 * Checks the network helpers: writing an address as text, listing the host's addresses and
 * adapters, and the shared list of broadcast addresses. The listing functions fill arrays of the
 * caller, whose size is the capacity, and are tried both on a loopback-only host and inside a Lab
 * host whose addresses the test sets up. They deliver addresses in network byte order while
 * IpToString() takes the most significant byte first, hence the ntohl() between them. The Lab
 * tests are skipped where no lab can be built.
 */
#include "Socket/tsLocalNetwork.h"

#include <array>
#include <atomic>
#include <thread>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "support/Lab.h"

namespace
{
using testing_support::Lab;

// Takes the bytes out lowest first. On a little-endian host the network-order value 0x010012C6
// gives 198, 18, 0, 1, which is the order in which the address is written.
std::array<std::uint8_t, 4> BytesFromLeastSignificant(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

TEST(LocalNetwork, IpToStringWritesMostSignificantFirst)
{
    const struct
    {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0u, "0.0.0.0"},
        {0xFFFFFFFFu, "255.255.255.255"},
        {0x0A000001u, "10.0.0.1"},
        {0xC0A80114u, "192.168.1.20"},
        {0x7F000001u, "127.0.0.1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IpToString(c.value), c.text);
    }
}

// Every test binary runs in a namespace of its own that holds loopback only.
TEST(LocalNetwork, LoopbackOnlyHostHasNoAddressesAndNoAdapters)
{
    std::array<std::uint32_t, 4> addresses;
    // Filled with a non-zero pattern so that zeros afterwards prove the function cleared the
    // entries it had no address for.
    addresses.fill(0xDEADBEEFu);
    EXPECT_EQ(GetLocalIpAddresses(addresses), 0u);
    EXPECT_EQ(addresses, (std::array<std::uint32_t, 4>{}));

    std::array<std::uint32_t, 4> masks;
    addresses.fill(0xDEADBEEFu);
    masks.fill(0xDEADBEEFu);
    EXPECT_TRUE(GetAdapterAddresses(addresses, masks).empty());
    EXPECT_EQ(addresses, (std::array<std::uint32_t, 4>{}));
    EXPECT_EQ(masks, (std::array<std::uint32_t, 4>{}));
}

TEST(LocalNetwork, ZeroCapacityWritesNothing)
{
    // An empty span means a capacity of zero: the call must return without touching memory.
    EXPECT_EQ(GetLocalIpAddresses({}), 0u);
    EXPECT_TRUE(GetAdapterAddresses({}, {}).empty());
}

class LocalNetworkLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_Lab.Available())
        {
            // Skipping in SetUp() keeps the test body from running, so the bodies may rely on a
            // working lab.
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
    }
    Lab m_Lab{2};
};

TEST_F(LocalNetworkLab, AdapterGivesItsFirstAddressAndMaskInTableOrder)
{
    std::vector<std::string> names;
    std::array<std::uint32_t, 3> addresses;
    std::array<std::uint32_t, 3> masks;
    addresses.fill(0xDEADBEEFu);
    masks.fill(0xDEADBEEFu);
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { names = GetAdapterAddresses(addresses, masks); }));
    ASSERT_EQ(names, std::vector<std::string>{"eth0"}) << "loopback is no adapter";
    EXPECT_EQ(BytesFromLeastSignificant(addresses[0]),
              (std::array<std::uint8_t, 4>{198, 18, 0, 1}));
    EXPECT_EQ(BytesFromLeastSignificant(masks[0]), (std::array<std::uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(IpToString(ntohl(addresses[0] | ~masks[0])), "198.18.0.255");
    // Entries behind the last adapter are zeroed, not left with the fill pattern.
    EXPECT_EQ(addresses[1], 0u);
    EXPECT_EQ(addresses[2], 0u);
    EXPECT_EQ(masks[1], 0u);

    std::array<std::uint32_t, 3> local;
    local.fill(0xDEADBEEFu);
    std::size_t count = 0;
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { count = GetLocalIpAddresses(local); }));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(local[0], addresses[0]);
    EXPECT_EQ(local[1], 0u);
}

TEST_F(LocalNetworkLab, CapacityBoundsAddressesAndAdapters)
{
    // eth0 gets two more addresses and a second adapter appears after it.
    ASSERT_EQ(m_Lab.Exec(1, "ip addr add 198.18.1.1/16 dev eth0 && "
                            "ip addr add 198.18.2.1/24 dev eth0 && "
                            "ip link add tva type veth peer name tvb && "
                            "ip addr add 10.9.8.7/8 dev tva && ip link set tva up"),
              0);

    std::size_t count = 0;
    std::array<std::uint32_t, 3> three{};
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { count = GetLocalIpAddresses(three); }));
    // Rows are lo, then eth0's three addresses: loopback takes one of the three rows.
    EXPECT_EQ(count, 2u);

    std::array<std::uint32_t, 8> eight{};
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { count = GetLocalIpAddresses(eight); }));
    // Three addresses of eth0 and one of tva. With eight rows there is room for loopback too,
    // which is left out of the result.
    EXPECT_EQ(count, 4u);
    for (std::size_t i = 0; i < count; ++i)
    {
        EXPECT_NE(ntohl(eight[i]) >> 24, 127u) << i;
    }

    std::vector<std::string> names;
    std::array<std::uint32_t, 4> addresses{};
    std::array<std::uint32_t, 4> masks{};
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { names = GetAdapterAddresses(addresses, masks); }));
    // An adapter is listed once however many addresses it has. The peer tvb got no address and
    // does not appear.
    ASSERT_EQ(names, (std::vector<std::string>{"eth0", "tva"}));
    EXPECT_EQ(IpToString(ntohl(addresses[0])), "198.18.0.1") << "only the first address";
    EXPECT_EQ(IpToString(ntohl(masks[0])), "255.255.255.0");
    EXPECT_EQ(IpToString(ntohl(addresses[1])), "10.9.8.7");
    EXPECT_EQ(IpToString(ntohl(masks[1])), "255.0.0.0");

    std::array<std::uint32_t, 1> one{};
    // With room for one adapter the list ends after eth0. The masks are optional and left out
    // here.
    ASSERT_TRUE(m_Lab.RunInHost(1, [&] { names = GetAdapterAddresses(one); }));
    EXPECT_EQ(names, std::vector<std::string>{"eth0"});
}

TEST(BroadcastAddressList, PublishReportsChangesAndLooksUp)
{
    tsBroadcastAddressList list;
    EXPECT_TRUE(list.Snapshot()->empty());
    // The list starts out empty, so publishing an empty list is no change.
    EXPECT_FALSE(list.Publish({}));
    EXPECT_TRUE(list.Publish({"10.255.255.255", "255.255.255.255"}));
    EXPECT_FALSE(list.Publish({"10.255.255.255", "255.255.255.255"}));
    EXPECT_TRUE(list.Publish({"255.255.255.255", "10.255.255.255"})) << "order matters";
    EXPECT_TRUE(list.Contains("10.255.255.255"));
    // A listed address that merely begins with the text asked for is no match.
    EXPECT_FALSE(list.Contains("10.255.255.25"));
    // The numbers keep the order of the last published list.
    EXPECT_EQ(list.Numbers(), (std::vector<std::uint32_t>{0xFFFFFFFFu, 0x0AFFFFFFu}));

    const auto held = list.Snapshot();
    EXPECT_TRUE(list.Publish({"2.255.255.255"}));
    EXPECT_EQ(held->size(), 2u) << "a snapshot stays whole while it is held";
    EXPECT_EQ(*list.Snapshot(), std::vector<std::string>{"2.255.255.255"});
}

TEST(BroadcastAddressList, ReadersNeverSeeAPartList)
{
    const std::vector<std::string> a{"192.168.1.255", "10.255.255.255", "2.255.255.255",
                                     "255.255.255.255"};
    const std::vector<std::string> b{"172.16.255.255"};
    tsBroadcastAddressList list;
    // Published before the readers start, as the empty list from before would be counted as a bad
    // one.
    list.Publish(a);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    const auto seen = list.Snapshot();
                    // The two lists differ in length and content, so a mixture of both would equal
                    // neither.
                    if (*seen != a && *seen != b)
                    {
                        ++bad;
                    }
                    // The result does not matter; the call puts lookups in the way of the
                    // publishing thread as well.
                    list.Contains("10.255.255.255");
                }
            });
    }
    for (int i = 0; i < 5000; ++i)
    {
        // Starts with b because a is already in place, so each of the 5000 rounds really replaces
        // the list.
        list.Publish(i % 2 == 0 ? b : a);
    }
    stop = true;
    for (auto& t : readers)
    {
        // The readers have to end before the list and the counters they refer to go out of scope,
        // and before the count of bad reads is final.
        t.join();
    }
    EXPECT_EQ(bad.load(), 0);
}
} // namespace
