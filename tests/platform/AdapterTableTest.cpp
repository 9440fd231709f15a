/*
 * Checks what the adapter table reports in two network set-ups, and the conversion between dotted
 * text and 32-bit IPv4 values. The first case reads the table where the test itself runs, the
 * second from inside a lab host, and skips itself if the lab cannot be had. The conversion cases
 * need no network.
 */
#include "platform/AdapterTable.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/Lab.h"

namespace
{
TEST(AdapterTable, TestNamespaceHasOnlyLoopback)
{
    // scripts/test runs every binary in a namespace of its own with loopback only.
    const auto table = platform::GetAdapterTable();
    for (const auto& a : table)
    {
        EXPECT_TRUE(a.loopback) << a.name << " " << platform::Ipv4ToString(a.address);
    }
}

TEST(AdapterTable, LabHostSeesItsAddressAndBroadcast)
{
    testing_support::Lab lab(2);
    if (!lab.Available())
    {
        GTEST_SKIP() << lab.WhyUnavailable();
    }
    std::vector<platform::AdapterAddress> table;
    // The table is read inside host 2 and handed out by reference, so the checks below run outside
    // it.
    ASSERT_TRUE(lab.RunInHost(2, [&] { table = platform::GetAdapterTable(); }));
    const auto eth = std::find_if(table.begin(), table.end(),
                                  [](const auto& a) { return a.name == "eth0"; });
    ASSERT_NE(eth, table.end());
    EXPECT_EQ(platform::Ipv4ToString(eth->address), "198.18.0.2");
    EXPECT_EQ(platform::Ipv4ToString(eth->mask), "255.255.255.0");
    EXPECT_EQ(platform::Ipv4ToString(eth->broadcast), "198.18.0.255");
    EXPECT_TRUE(eth->up);
    EXPECT_FALSE(eth->loopback);
    // Six pairs of hex digits and five separators: 6 * 2 + 5 = 17.
    EXPECT_EQ(eth->mac.size(), 17u);
    // Loopback comes first: the order is by interface index.
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(table.front().loopback);
}

TEST(AdapterTable, ParsesAndFormatsDottedAddresses)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"198.18.0.1", true, 0xC6120001u}, {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu}, {"256.1.1.1", false, 0},
        {"1.2.3", false, 0}, {"1.2.3.4.5", false, 0},
        {"1.2.3.4 ", false, 0}, {"", false, 0},
        {"01.2.3.4", true, 0x01020304u}, {"1..3.4", false, 0},
        {"1234.1.1.1", false, 0}, {"a.b.c.d", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No accepted case yields 7, so a refused text that wrote even a zero would show.
        std::uint32_t v = 7;
        EXPECT_EQ(platform::ParseIpv4(c.text, v), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(v, c.value);
        }
        else
        {
            EXPECT_EQ(v, 7u) << "a refused text leaves the output alone";
        }
    }
    EXPECT_EQ(platform::Ipv4ToString(0xC6120001u), "198.18.0.1");
}
} // namespace
