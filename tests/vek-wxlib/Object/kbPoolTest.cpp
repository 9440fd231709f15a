/*
 * Checks what an object pool keeps in its list and what it tells its listeners. The tests fill a
 * pool with items, let a Recorder collect the events, and then compare the recorded values and
 * client data with the list. Later tests cover the natural text comparison and the sorted pool,
 * which places objects by their property values. The recorders are locals, so a test that attaches
 * one to a pool calls RemoveAllReferences on that pool before it ends.
 */
#include "Object/kbPool.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Object/kbSortedPool.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Item;
using objtest::Recorder;

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(PoolTest, AddSendsTheObjectAndTheCapacityRefusesSilently)
{
    // With two slots, a and b fill the pool. The refusal of c and the second Add of a leave no
    // event behind, so the recorder still holds two entries after four calls.
    kbPool pool(2);
    Recorder r;
    pool.AddReference(&r);
    Item a;
    Item b;
    Item c;
    EXPECT_TRUE(pool.Add(&a));
    EXPECT_TRUE(pool.Add(&b));
    EXPECT_FALSE(pool.Add(&c));
    EXPECT_FALSE(pool.Add(&a)) << "the full check comes first, also for an object present";
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].value, kbPOOL_OBJECT_ADDED);
    // The client data of an ADDED event is the object itself, while the sender is the pool.
    EXPECT_EQ(r.seen[0].clientData, &a);
    EXPECT_EQ(r.seen[1].clientData, &b);
    EXPECT_EQ(r.seen[0].sender, &pool);
    pool.RemoveAllReferences();
}

TEST_F(PoolTest, AddWithoutDuplicatesMovesTheObjectToTheEnd)
{
    kbPool pool;
    Recorder r;
    Item a;
    Item b;
    pool.Add(&a);
    pool.Add(&b);
    // The recorder joins after a and b are in, so the single ADDED event belongs to the second Add
    // of a. The list goes from a, b to b, a; the count stays 2 and the move sends no REMOVED
    // event.
    pool.AddReference(&r);
    pool.Add(&a);
    ASSERT_EQ(pool.GetCount(), 2u);
    EXPECT_EQ(pool.GetObjects().back(), &a);
    EXPECT_EQ(r.PoolInts(), std::vector<int>{kbPOOL_OBJECT_ADDED});
    pool.RemoveAllReferences();
}

TEST_F(PoolTest, RemoveOfATwiceAddedObjectSendsTwoEventsAndKeepsItAlive)
{
    kbPool pool;
    Recorder r;
    Item a;
    // With true as the third argument the second Add makes a second entry instead of moving the
    // first one.
    pool.Add(&a, false, true);
    pool.Add(&a, false, true);
    pool.AddReference(&r);
    // One call takes out both entries and sends an event for each. The item is a local, so the
    // pool must not delete it; the property read below needs it alive.
    pool.Remove(&a, true, false, false);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(r.PoolInts(), (std::vector<int>{kbPOOL_OBJECT_REMOVED, kbPOOL_OBJECT_REMOVED}));
    EXPECT_EQ(r.seen[0].clientData, &a);
    EXPECT_EQ(a.GetValueString("GenericDescription"), "Fixture");
    pool.RemoveAllReferences();
}

TEST_F(PoolTest, ClearDeselectsDeletesThenSendsOneClearedEvent)
{
    kbPool pool;
    Recorder poolView;
    Recorder objectView;
    // The items come from the heap because Clear deletes them. They are selected silently, so the
    // recorders hold nothing before the call under test.
    for (int i = 0; i < 3; ++i)
    {
        auto* item = new Item;
        item->SetSelected(true, false);
        item->AddReference(&objectView);
        pool.Add(item, false);
    }
    pool.AddReference(&poolView);
    // Each of the three objects reports its own deselection and deletion, but the pool sums up the
    // change in one CLEARED event, without a REMOVED event per object.
    pool.Clear(true, true, true);
    int deselected = 0;
    int deleted = 0;
    for (const auto& s : objectView.seen)
    {
        deselected += s.type == kbEVT_OBJECT_DESELECTED ? 1 : 0;
        deleted += s.type == kbEVT_OBJECT_DELETED ? 1 : 0;
    }
    EXPECT_EQ(deselected, 3);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(poolView.PoolInts(), std::vector<int>{kbPOOL_CLEARED});
    EXPECT_EQ(pool.GetCount(), 0u);
    pool.RemoveAllReferences();
}

// The objects in the pool go in the order given, each once, without a pool change event (one
// notice of the batch first); an object not in the pool stays alive, and the others keep their
// order.
TEST_F(PoolTest, DeleteObjectsDeletesThosePooledInTheirOrderOnce)
{
    kbPool pool;
    Recorder poolView;
    Recorder objectView;
    std::vector<Item*> items;
    for (int i = 0; i < 4; ++i)
    {
        items.push_back(new Item);
        items.back()->AddReference(&objectView);
        pool.Add(items.back(), false);
    }
    Item outside;
    pool.AddReference(&poolView);
    // One notice of the batch, in the order given, before any of it is freed.
    std::vector<kbObjectWithPropertiesPool> notices;
    // The list is copied inside the handler because the comparison runs after the deletions. By
    // then the copied pointers may only be compared, not followed.
    poolView.Bind(kbEVT_POOL_DELETING,
                  [&](wxCommandEvent& e)
                  {
                      notices.push_back(
                          *static_cast<const kbObjectWithPropertiesPool*>(e.GetClientData()));
                      EXPECT_TRUE(objectView.seen.empty()) << "told after a deletion";
                  });
    // Four entries shrink to two: outside is not pooled and the second items[2] is a repeat. What
    // remains is 2, then 0, the order of the argument and not that of the pool.
    pool.DeleteObjects({items[2], items[0], &outside, items[2]});
    EXPECT_EQ(notices, (std::vector<kbObjectWithPropertiesPool>{{items[2], items[0]}}));
    EXPECT_TRUE(poolView.seen.empty());
    ASSERT_EQ(objectView.seen.size(), 2u);
    EXPECT_EQ(objectView.seen[0].type, kbEVT_OBJECT_DELETED);
    EXPECT_EQ(objectView.seen[0].sender, static_cast<wxObject*>(items[2]));
    EXPECT_EQ(objectView.seen[1].sender, static_cast<wxObject*>(items[0]));
    EXPECT_EQ(pool.GetObjects(), (kbObjectWithPropertiesPool{items[1], items[3]}));
    EXPECT_EQ(outside.GetValueString("GenericDescription"), "Fixture");
    pool.RemoveAllReferences();
    // Items 1 and 3 are still on the heap, and a pool does not free its objects when it is
    // destroyed. They are deleted here while the recorder they refer to still exists.
    pool.Clear(false, true, false);
}

TEST_F(PoolTest, BatchBracketsAndPostedEnd)
{
    kbPool pool;
    Recorder r;
    pool.AddReference(&r);
    // EndUpdate(false) reaches the recorder at once. EndUpdate(true) only posts its event, so the
    // recorder has 2 values until ProcessPendingEvents delivers the third.
    pool.BeginUpdate();
    pool.EndUpdate(false);
    pool.EndUpdate(true);
    EXPECT_EQ(r.PoolInts(), (std::vector<int>{kbPOOL_BEGIN_UPDATE, kbPOOL_END_UPDATE}));
    r.ProcessPendingEvents();
    EXPECT_EQ(r.PoolInts().back(), kbPOOL_END_UPDATE);
    EXPECT_EQ(r.PoolInts().size(), 3u);
    pool.RemoveAllReferences();
}

TEST_F(PoolTest, NextAndPreviousWithAndWithoutWrap)
{
    kbPool pool;
    Item a;
    Item b;
    Item outside;
    // In an empty pool even a wrapping search has nothing to return.
    EXPECT_EQ(pool.GetNext(&a, true), nullptr);
    EXPECT_EQ(pool.GetPrevious(&a, true), nullptr);
    pool.Add(&a);
    pool.Add(&b);
    EXPECT_EQ(pool.GetNext(&a, false), &b);
    EXPECT_EQ(pool.GetNext(&b, true), &a);
    EXPECT_EQ(pool.GetNext(&b, false), nullptr);
    EXPECT_EQ(pool.GetPrevious(&a, true), &b);
    EXPECT_EQ(pool.GetPrevious(&a, false), nullptr);
    // The two directions differ for an object that is not in the pool: GetPrevious with wrap gives
    // the last object, GetNext gives null.
    EXPECT_EQ(pool.GetPrevious(&outside, true), &b);
    EXPECT_EQ(pool.GetNext(&outside, true), nullptr);
}

TEST_F(PoolTest, SelectionKindAndFilterQueries)
{
    kbPool pool;
    Item fixture("Fixture", 1);
    Item group("Group", 2);
    Item other("Fixture", 3);
    // The type query goes by element name, not by description, so this object drops out of the
    // Test_Item list and 2 of 3 remain.
    other.SetElementName("Other");
    for (Item* i : {&fixture, &group, &other})
    {
        pool.Add(i);
    }
    group.SetSelected(true, false);
    other.SetSelected(true, false);
    // Pool order decides: group stands before other. With the filter, fixture matches but is not
    // selected and group is selected but does not match, which leaves other.
    EXPECT_EQ(pool.GetFirstSelected(), &group);
    EXPECT_EQ(pool.GetFirstSelected("GenericDescription==Fixture"), &other);
    kbObjectWithPropertiesPool list;
    pool.GetObjectsOfType(&list, "Test_Item");
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    pool.GetFilteredObjects(&list, "GenericDescription==Group");
    EXPECT_EQ(list, kbObjectWithPropertiesPool{&group});
    pool.DeselectSelected(false);
    EXPECT_EQ(pool.GetFirstSelected(), nullptr);
}

// The holding pool is the first pool that took the object in, until that pool takes it out;
// member lists and sorted copies list it without holding it.
TEST_F(PoolTest, AnObjectIsHeldByTheFirstPoolThatTookItInUntilThatPoolTakesItOut)
{
    kbPool show;
    kbPool other;
    kbPool members;
    members.SetMemberList();
    kbSortedPool sorted(kbPool::kUnlimited);
    EXPECT_TRUE(sorted.IsMemberList());
    Item a;
    EXPECT_EQ(a.GetHoldingPool(), nullptr);
    members.Add(&a);
    EXPECT_EQ(a.GetHoldingPool(), nullptr) << "a member list never holds";
    struct Step
    {
        const char* what;
        std::function<void()> run;
        kbPool* held;
    };
    // The rows run in order on one object, so each starts from the state the row before left. The
    // pool show keeps the hold while other comes and goes; other becomes the holder only when a is
    // added to it after show has let go.
    const Step steps[] = {
        {"the first pool", [&] { show.Add(&a); }, &show},
        {"a later pool", [&] { other.Add(&a); }, &show},
        {"a sorted copy", [&] { sorted.Add(&a); }, &show},
        {"out of the sorted copy", [&] { sorted.Remove(&a); }, &show},
        {"out of the later pool", [&] { other.Remove(&a); }, &show},
        {"moved to the end of its pool", [&] { show.Add(&a); }, &show},
        {"out of the member list", [&] { members.Remove(&a); }, &show},
        {"out of its pool", [&] { show.Remove(&a); }, nullptr},
        {"into the other pool", [&] { other.Add(&a); }, &other},
        {"out of it again", [&] { other.Remove(&a); }, nullptr},
    };
    for (const Step& step : steps)
    {
        step.run();
        EXPECT_EQ(a.GetHoldingPool(), step.held) << step.what;
    }
}

TEST_F(PoolTest, DestroyingThePoolLeavesItsObjectsAlone)
{
    // The item and its recorder outlive the inner scope, so an event sent by the pool's destructor
    // would be seen here.
    Item a;
    Recorder r;
    a.AddReference(&r);
    {
        kbPool pool;
        pool.Add(&a);
        a.SetSelected(true, false);
    }
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(r.seen.empty());
    a.RemoveAllReferences();
}

TEST_F(PoolTest, CompareNaturalTable)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // The sign is the reverse of strcmp: 1 means that the first text comes first. Digit runs
    // compare by value, so 9 precedes 10, and digits precede letters. 1.5 comes after 1.25, as
    // decimals do, and not before it as 5 against 25 would.
    const Case cases[] = {
        {"abc", "abc", 0},      {"abc", "abcd", 1},     {"abcd", "abc", -1},
        {"10", "9", -1},        {"9", "10", 1},         {"A", "5", -1},
        {"5", "A", 1},          {"Dim 9", "Dim 10", 1}, {"Dim 100", "Dim 10", -1},
        {"Apple", "Banana", 1}, {"1.5", "1.25", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareNatural(c.a, c.b), c.expected);
    }
}

TEST_F(PoolTest, SortedPoolOrdersNumbersByValueWithinGroups)
{
    // The description decides first and the ID only within equal descriptions. The list of names
    // is taken with a space after the comma, as here, or without one, as in the next test.
    kbSortedPool pool("GenericDescription, GenericID", kbPool::kUnlimited);
    Recorder r;
    pool.AddReference(&r);
    Item f10("Fixture", 10);
    Item g1("Group", 1);
    Item f9("Fixture", 9);
    Item f100("Fixture", 100);
    for (Item* i : {&f10, &g1, &f9, &f100})
    {
        pool.Add(i, true, false, false);
    }
    // By value the fixtures stand as 9, 10, 100; as plain text they would be 10, 100, 9. Group 1
    // has the smallest ID and still comes last.
    EXPECT_EQ(pool.GetObjects(), (kbObjectWithPropertiesPool{&f9, &f10, &f100, &g1}));
    for (int v : r.PoolInts())
    {
        EXPECT_EQ(v, kbPOOL_SORTED_INSERT);
    }
    EXPECT_EQ(r.PoolInts().size(), 4u);
    // A sorted insert carries no client data, so a listener cannot take the object from the event.
    for (const auto& s : r.seen)
    {
        EXPECT_EQ(s.clientData, nullptr);
    }
    pool.RemoveAllReferences();
}

TEST_F(PoolTest, SortedPoolOrdersTextsByTheirTrailingNumbers)
{
    kbSortedPool pool("GenericDescription,GenericName", kbPool::kUnlimited);
    Item a("Fixture", 0, "Spot 10");
    Item b("Fixture", 0, "Spot 9");
    Item c("Fixture", 0, "Spot 100");
    Item d("Fixture", 0, "Spot 9"); // equal objects keep their order of arrival
    for (Item* i : {&a, &b, &c, &d})
    {
        pool.Add(i, false, false, false);
    }
    EXPECT_EQ(pool.GetObjects(), (kbObjectWithPropertiesPool{&b, &d, &a, &c}));
}

TEST_F(PoolTest, SortedPoolRegroupsAndAppendsInOrderWithTheHint)
{
    kbSortedPool pool("GenericID", kbPool::kUnlimited);
    std::vector<std::unique_ptr<Item>> items;
    // The last argument is the append hint. The values 1, 2, 3 and 5 do belong at the end, but 4
    // arrives after 5 and must still land between 3 and 5.
    for (unsigned id : {1u, 2u, 3u, 5u, 4u})
    {
        items.push_back(std::make_unique<Item>("Fixture", id));
        pool.Add(items.back().get(), false, false, true);
    }
    std::vector<unsigned> ids;
    for (kbObjectWithProperties* o : pool.GetObjects())
    {
        ids.push_back(static_cast<Item*>(o)->m_Id.GetValue());
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 4, 5}));
    // The key of the first object goes from 1 to 9, above the 5 of the last one, so Regroup moves
    // it from the front to the back.
    items[0]->m_Id.SetValue(9);
    pool.Regroup();
    EXPECT_EQ(pool.GetObjects().back(), items[0].get());
    Recorder r;
    pool.AddReference(&r);
    pool.Remove(items[0].get());
    EXPECT_EQ(r.PoolInts(), std::vector<int>{kbPOOL_OBJECT_REMOVED});
    pool.RemoveAllReferences();
}

TEST_F(PoolTest, SortedPoolWithoutGroupingIsAPlainPool)
{
    // Given only a capacity, the pool has no key to sort by. It then sends ADDED with the object,
    // where a grouped pool sends SORTED_INSERT with null.
    kbSortedPool pool(2);
    Recorder r;
    pool.AddReference(&r);
    Item a;
    pool.Add(&a, true, false, false);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].value, kbPOOL_OBJECT_ADDED);
    EXPECT_EQ(r.seen[0].clientData, &a);
    pool.RemoveAllReferences();
}
