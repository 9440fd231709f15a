/*
 * Exercises a cache that sits between receivers and a UniverseTable. A miss falls through to the
 * table and, if that has nothing, posts a request event; a hit returns without a lookup. Each test
 * gets a fresh fixture covering numbers 1 to 128.
 */
#include "Socket/tsReceiverUniverseCache.h"

#include <gtest/gtest.h>

#include "RecordingUniverse.h"

namespace
{
class ReceiverUniverseCache : public ::testing::Test
{
protected:
    UniverseTable table;
    RecordingEvents events;
    RecordingUniverse first;
    RecordingUniverse last;
    // Declared last because it is built from table and events, so both exist before it and outlive
    // it.
    tsReceiverUniverseCache cache{tsUniverseType::Veldcast, 1, 128, table, events};
};

TEST_F(ReceiverUniverseCache, MissAsksTheUserInterfaceAndHitsNeedNoLookup)
{
    EXPECT_EQ(cache.Resolve(1, 10), nullptr);
    ASSERT_EQ(events.requests.size(), 1u);
    EXPECT_EQ(events.requests[0].first, 1u);
    EXPECT_EQ(events.requests[0].second, tsUniverseType::Veldcast);

    table.Put(1, tsUniverseType::Veldcast, &first);
    table.Put(128, tsUniverseType::Veldcast, &last);
    // The earlier miss on 1 must not have been remembered, or the universe added since would stay
    // hidden.
    EXPECT_EQ(cache.Resolve(1, 10), &first);
    EXPECT_EQ(cache.Resolve(128, 10), &last);
    const int lookups = table.lookups;
    EXPECT_EQ(cache.Resolve(1, 10), &first);
    EXPECT_EQ(table.lookups, lookups) << "a cached universe is not looked up again";
}

TEST_F(ReceiverUniverseCache, SenderIsSelectedOnlyWhenItChanges)
{
    table.Put(5, tsUniverseType::Veldcast, &first);
    for (const std::uint32_t sender : {10u, 10u, 11u, 11u, 10u})
    {
        cache.Resolve(5, sender);
    }
    // Going back to 10 counts as a change, so five calls give three selections.
    EXPECT_EQ(first.Selected(), (std::vector<std::uint32_t>{10, 11, 10}));
}

TEST_F(ReceiverUniverseCache, ForgetAndClearDropTheEntries)
{
    table.Put(7, tsUniverseType::Veldcast, &first);
    ASSERT_EQ(cache.Resolve(7, 10), &first);
    cache.Forget(7);
    table.Put(7, tsUniverseType::Veldcast, &last);
    EXPECT_EQ(cache.Resolve(7, 10), &last) << "a forgotten universe is looked up afresh";
    cache.Clear();
    table.Put(7, tsUniverseType::Veldcast, &first);
    EXPECT_EQ(cache.Resolve(7, 10), &first);
    cache.Forget(0);
    cache.Forget(129); // outside: nothing to do, nothing touched
}

TEST_F(ReceiverUniverseCache, NumbersOutsideTheRangeAreRefusedWithoutRequest)
{
    // 0 and 129 lie just outside the range; the largest value would expose index arithmetic that
    // wraps.
    for (const std::uint32_t number : {0u, 129u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(number);
        EXPECT_EQ(cache.Resolve(number, 10), nullptr);
    }
    EXPECT_TRUE(events.requests.empty());
    EXPECT_EQ(cache.Size(), 128u);
}
} // namespace
