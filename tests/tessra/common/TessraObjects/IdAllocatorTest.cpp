#include "TessraObjects/Fixtures/tsIdAllocator.h"

#include <vector>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_id_allocator_test
{
namespace
{
struct Case
{
    const char* name;
    std::vector<unsigned> show;  ///< IDs the show holds
    std::vector<long> incoming;  ///< IDs the file asks for, in file order
    std::vector<unsigned> given; ///< IDs the incoming objects get
    int renumbered;
};

TEST(IdAllocatorTest, IncomingObjectsKeepFreeIdsAndTakenOnesGoAboveEverything)
{
    const Case cases[] = {
        // The run that two fixtures with IDs 1-5 came from: the file's free 5 stays.
        {"show 1-4, file 1-5", {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 5}, 4},
        {"no clash", {1, 2}, {10, 11}, {10, 11}, 0},
        {"twice in the file", {}, {3, 3, 3}, {3, 4, 5}, 2},
        // No number (0 or out of range): the next free one, not counted as renumbered.
        {"numberless", {1, 7}, {0, -4, 100001}, {8, 9, 10}, 0},
        {"empty show", {}, {1, 2}, {1, 2}, 0},
        {"a later row's ID is not taken by a renumbered one", {1}, {1, 2}, {3, 2}, 1},
        // The top of the range is held: the lowest gap.
        {"full at the top", {2, 100000}, {2, 100000}, {1, 3}, 2},
        {"full at the top, the gaps in turn", {2, 100000}, {100000, 100000, 100000}, {1, 3, 4}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsIdAllocator ids(tsFixture::kMaxId);
        for (unsigned id : c.show)
        {
            ids.Take(id);
        }
        for (long wanted : c.incoming)
        {
            ids.Reserve(wanted);
        }
        std::vector<unsigned> given;
        for (long wanted : c.incoming)
        {
            given.push_back(ids.Assign(wanted));
        }
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(ids.Renumbered(), c.renumbered);
    }
}

TEST(IdAllocatorTest, AnObjectTakenOverMovesToItsFileIdOnlyWhenNoOtherHoldsIt)
{
    tsIdAllocator ids(tsFixture::kMaxId);
    for (unsigned id : {1u, 2u, 6u})
    {
        ids.Take(id);
    }
    EXPECT_EQ(ids.Keep(6, 1), 6u); // 1 belongs to another fixture
    EXPECT_EQ(ids.Keep(6, 6), 6u);
    EXPECT_EQ(ids.Keep(6, 0), 6u); // no number in the file
    EXPECT_EQ(ids.Keep(6, 9), 9u); // free: it moves, and 6 is free again
    EXPECT_EQ(ids.Assign(6), 6u);
    EXPECT_FALSE(ids.LastRenumbered());
    EXPECT_EQ(ids.Assign(9), 10u);
    EXPECT_TRUE(ids.LastRenumbered());
}

// Once the top is full, the lowest gap is searched on from the last one found; an ID that a
// taken-over object gives up below it is found again.
TEST(IdAllocatorTest, AGapGivenUpBelowTheLastOneFoundIsTheNextGiven)
{
    tsIdAllocator ids(tsFixture::kMaxId);
    for (unsigned id : {1u, 2u, 3u, 100000u})
    {
        ids.Take(id);
    }
    EXPECT_EQ(ids.Assign(1), 4u);
    EXPECT_EQ(ids.Keep(2, 50), 50u);
    EXPECT_EQ(ids.Assign(1), 2u);
    EXPECT_EQ(ids.Assign(1), 5u);
}

TEST(IdAllocatorTest, DuplicateFixtureIdsOfAPoolAreListedOnce)
{
    testing_support::EnsureWxBase();
    kbPool pool;
    for (unsigned id : {4u, 1u, 4u, 2u, 1u, 4u})
    {
        auto* fixture = new tsFixture;
        fixture->SetId(id);
        ASSERT_TRUE(pool.Add(fixture, false, false));
    }
    EXPECT_EQ(tsIdAllocator::DuplicateFixtureIds(&pool), (std::vector<unsigned>{1, 4}));
    EXPECT_TRUE(tsIdAllocator::DuplicateFixtureIds(nullptr).empty());
    tsIdAllocator ids = tsIdAllocator::ForFixtures(&pool);
    EXPECT_EQ(ids.Assign(2), 5u);
    pool.Clear(false, true);
}
} // namespace
} // namespace objects_id_allocator_test
