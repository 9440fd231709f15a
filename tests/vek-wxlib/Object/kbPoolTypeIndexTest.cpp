#include "Object/kbPoolTypeIndex.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbSortedPool.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

namespace
{
using objtest::Item;

class Node final : public Item
{
public:
    explicit Node(unsigned id) : Item("Network Item", id) {}
};

class PoolTypeIndexTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

// Every way the pool's list changes, silent or not, shows in the index at the next look, in
// the pool's order; looks without a change do not walk the pool again.
TEST_F(PoolTypeIndexTest, FollowsAddRemoveMoveAndClearWithoutEvents)
{
    kbPool pool;
    kbPoolTypeIndex<Node> index(&pool);
    Node n1(1), n2(2);
    Item fixture;
    EXPECT_TRUE(index.Get().empty());

    pool.Add(&fixture);
    pool.Add(&n1, false); // as a show load adds, without notification
    pool.Add(&n2);
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n1, &n2}));
    const std::uint64_t walks = index.Rebuilds();
    for (int i = 0; i < 3; ++i)
    {
        index.Get();
    }
    EXPECT_EQ(index.Rebuilds(), walks) << "an unchanged pool is not walked";

    Node n3(3);
    Item other;
    pool.Add(&other, false);
    pool.Add(&n3, false);
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n1, &n2, &n3}));
    EXPECT_EQ(index.Rebuilds(), walks) << "objects added at the end are looked at alone";
    pool.Remove(&n3, false);
    pool.Remove(&other, false);
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n1, &n2}));

    pool.Add(&n1); // moves to the end
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n2, &n1}));
    pool.Remove(&n2, false);
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n1}));
    pool.Remove(&fixture);
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n1}));
    pool.Clear(false, false, false);
    EXPECT_TRUE(index.Get().empty());

    // Deleting a removed object and adding it back (as undoing a deletion does).
    pool.Add(&n2);
    EXPECT_EQ(index.Get(), (std::vector<Node*>{&n2}));
    index.SetPool(nullptr);
    EXPECT_TRUE(index.Get().empty());
}

// A sorted pool inserts in the middle of its list; a new pool at the old one's address is
// not mistaken for it.
TEST_F(PoolTypeIndexTest, SortedInsertsAndANewPoolAreSeen)
{
    kbSortedPool sorted;
    kbPoolTypeIndex<Node> index(&sorted);
    Node n1(1), n2(2);
    sorted.Add(&n2);
    EXPECT_EQ(index.Get().size(), 1u);
    sorted.Add(&n1);
    EXPECT_EQ(index.Get().size(), 2u);
    sorted.Clear(false, false, false);
    EXPECT_TRUE(index.Get().empty());

    auto* first = new kbPool;
    kbPoolTypeIndex<Node> other(first);
    first->Add(&n1, false);
    EXPECT_EQ(other.Get().size(), 1u);
    first->Clear(false, false, false);
    delete first;
    auto* second = new kbPool; // may well reuse the address
    other.SetPool(second);
    second->Add(&n2, false);
    EXPECT_EQ(other.Get(), (std::vector<Node*>{&n2}));
    second->Clear(false, false, false);
    delete second;
}

// The program-wide look by class gives what a cast of every object gives, in the pool's
// order, as looks go from pool to pool and the pools change between them.
TEST_F(PoolTypeIndexTest, ObjectsOfAClassFollowEachPoolLookedAt)
{
    const auto cast = [](const kbPool& pool)
    {
        std::vector<Node*> nodes;
        for (kbObjectWithProperties* object : pool.GetObjects())
        {
            if (auto* node = dynamic_cast<Node*>(object))
            {
                nodes.push_back(node);
            }
        }
        return nodes;
    };
    kbPool first;
    kbPool second;
    Node n1(1), n2(2), n3(3);
    Item i1, i2;
    first.Add(&n2, false);
    first.Add(&i1, false);
    first.Add(&n1, false);
    second.Add(&i2, false);
    second.Add(&n3, false);
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] { first.Add(&n3, false); },
        [&] { second.Remove(&n3, false); },
        [&] { first.Add(&n2, false); }, // moved to the end
        [&] { first.Clear(false, false, false); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        changes[i]();
        EXPECT_EQ(kbPoolObjectsOf<Node>(&first), cast(first)) << "change " << i;
        EXPECT_EQ(kbPoolObjectsOf<Node>(&second), cast(second)) << "change " << i;
    }
    EXPECT_TRUE(kbPoolObjectsOf<Node>(nullptr).empty());
    second.Clear(false, false, false);
}
} // namespace
