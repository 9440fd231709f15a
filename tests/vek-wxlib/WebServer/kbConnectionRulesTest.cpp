/*
 * Checks the rules for admitting and expiring connections on hand-made entries, with no sockets or
 * real clock. Admit looks at the open entries and the newcomer's peer and answers whether to
 * accept and which index to evict; Expired judges one entry at a given time. The limits are small
 * enough that two or four entries reach a bound.
 */
#include "WebServer/kbConnectionRules.h"

#include <gtest/gtest.h>

namespace
{
using kbConnectionRules::Admit;
using kbConnectionRules::Entry;
using kbConnectionRules::Expired;
using kbConnectionRules::Limits;

constexpr std::uint32_t kPeerA = 0xC6120002;
constexpr std::uint32_t kPeerB = 0xC6120003;

Limits SmallLimits()
{
    Limits limits;
    limits.maxConnections = 4;
    limits.maxPerPeer = 2;
    limits.requestTimeoutMs = 5000;
    limits.idleTimeoutMs = 10000;
    return limits;
}

TEST(kbConnectionRules, APeerAtItsCapIsRefusedWhileOthersAreServed)
{
    const Limits limits = SmallLimits();
    // Two entries reach the cap of 2 for this peer although two of the four places are free; the
    // one being replied to counts too.
    const std::vector<Entry> open = {{kPeerA, 100, 100, false}, {kPeerA, 200, 200, true}};
    EXPECT_FALSE(Admit(open, kPeerA, limits).accept);
    const auto b = Admit(open, kPeerB, limits);
    EXPECT_TRUE(b.accept);
    EXPECT_FALSE(b.evict);
}

TEST(kbConnectionRules, WhenFullTheLongestWaitingRequestGivesWay)
{
    const Limits limits = SmallLimits();
    // Four peers fill every place; the one at index 2 has waited longest for its request.
    std::vector<Entry> open = {{1, 300, 300, false},
                               {2, 150, 150, true},
                               {3, 100, 4000, false},
                               {4, 200, 200, false}};
    // The accept time decides, not the last activity: index 2 came at 100 but was active at 4000.
    // Index 1 is replying and is passed over.
    const auto admission = Admit(open, kPeerB, limits);
    EXPECT_TRUE(admission.accept);
    ASSERT_TRUE(admission.evict);
    EXPECT_EQ(*admission.evict, 2u);
    // Replies under way are never cut off to make room.
    for (Entry& e : open)
    {
        e.replying = true;
    }
    EXPECT_FALSE(Admit(open, kPeerB, limits).accept);
}

TEST(kbConnectionRules, DeadlinesForTheWholeRequestAndForSilence)
{
    const Limits limits = SmallLimits();
    struct Case
    {
        const char* what;
        Entry entry;
        std::uint64_t now;
        bool expired;
    };
    // The limit itself still passes: 1000 + 5000 gives 6000, and 6001 is late. For replies silence
    // counts, 2000 + 10000. In the last row an unsigned 4000 - 5000 would wrap to a huge age.
    const Case cases[] = {
        {"a fresh request", {kPeerA, 1000, 1000, false}, 5999, false},
        {"request at its deadline", {kPeerA, 1000, 1000, false}, 6000, false},
        {"request past its deadline although a byte just came", {kPeerA, 1000, 6000, false},
         6001, true},
        {"a reply in progress outlives the request deadline", {kPeerA, 1000, 9000, true}, 12000,
         false},
        {"a reply the peer stopped reading", {kPeerA, 1000, 2000, true}, 12001, true},
        {"clock behind the accept time", {kPeerA, 5000, 5000, false}, 4000, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Expired(c.entry, c.now, limits), c.expired);
    }
}
} // namespace
