#include "Object/kbPoolKindIndex.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "Object/kbPoolFilter.h"
#include "Object/kbPoolTypeIndex.h"
#include "Object/kbSortedPool.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Item;

namespace
{
/// No "GenericDescription" at all: read as the empty kind, as the filter reads it.
class Bare final : public kbObjectWithProperties
{
};

class PoolKindIndexTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }

    Item* Make(const wxString& kind, unsigned id = 0, const wxString& name = wxString())
    {
        m_Items.push_back(std::make_unique<Item>(kind, id, name));
        return m_Items.back().get();
    }
    /// What the pool's filter itself gives, without the index.
    static kbObjectWithPropertiesPool Filtered(kbPool& pool, const wxString& filter)
    {
        kbObjectWithPropertiesPool list;
        pool.GetFilter().FilterInto(list, filter);
        return list;
    }

    std::vector<std::unique_ptr<Item>> m_Items;
};

// The index gives what the filter "GenericDescription==X" gives, object for object and in
// order, duplicates included, kinds told apart by case and spaces; an object whose kind was
// changed in place is no longer listed under its old one.
TEST_F(PoolKindIndexTest, GivesWhatTheFilterGives)
{
    kbPool pool;
    Bare bare;
    Item* fixture = Make("Fixture", 1, "Spot");
    pool.Add(Make("Universe", 2));
    pool.Add(fixture);
    pool.Add(Make("fixture", 3));
    pool.Add(Make("Fixture ", 4));
    pool.Add(Make("", 5));
    pool.Add(&bare);
    pool.Add(Make("Fixture", 6, "Wash"));
    pool.Add(fixture, true, true); // listed twice
    pool.Add(Make("Group", 7));

    kbPoolKindIndex index(&pool);
    // (A trailing space is no part of a filter's value: "Fixture " is looked up alone.)
    for (const char* kind : {"Fixture", "Universe", "fixture", "", "Group", "Scene"})
    {
        EXPECT_EQ(index.Get(kind), Filtered(pool, wxString("GenericDescription==") + kind)) << kind;
    }
    EXPECT_EQ(index.Get("Fixture"),
              (kbObjectWithPropertiesPool{fixture, m_Items[5].get(), fixture}));
    EXPECT_EQ(index.Get(""), (kbObjectWithPropertiesPool{m_Items[4].get(), &bare}));
    EXPECT_EQ(index.Get("Fixture "), (kbObjectWithPropertiesPool{m_Items[3].get()}));

    m_Items[0]->m_Description.SetValue("Something else");
    EXPECT_EQ(index.Get("Fixture"), (kbObjectWithPropertiesPool{m_Items[5].get()}));
    EXPECT_EQ(index.Get("Something else"), Filtered(pool, "GenericDescription==Something else"));
    pool.Clear(false, false, false);
}

// Every way the pool's list changes shows at the next look, in the pool's order; looks without
// a change read nothing, objects appended are read alone, and the pool's own index reads them
// as they come, so a bulk change's end reads nothing.
TEST_F(PoolKindIndexTest, StaysInStepWithThePool)
{
    kbPool pool;
    kbPoolKindIndex index(&pool);
    Item* u1 = Make("Universe", 1);
    Item* u2 = Make("Universe", 2);
    Item* f1 = Make("Fixture", 3);
    Item* f2 = Make("Fixture", 4);
    EXPECT_TRUE(index.Get("Universe").empty());
    pool.Add(u1);
    pool.Add(f1, false);
    pool.Add(u2);
    EXPECT_EQ(index.Get("Universe"), (kbObjectWithPropertiesPool{u1, u2}));
    const std::uint64_t rebuilds = index.Rebuilds();
    const std::uint64_t read = index.ObjectsRead();
    index.Get("Fixture");
    index.Get("Universe");
    EXPECT_EQ(index.ObjectsRead(), read) << "an unchanged pool is not read again";

    pool.BeginUpdate();
    pool.Add(f2);
    pool.EndUpdate();
    EXPECT_EQ(index.Get("Fixture"), (kbObjectWithPropertiesPool{f1, f2}));
    EXPECT_EQ(index.ObjectsRead(), read + 1) << "an appended object is read alone";
    EXPECT_EQ(index.Rebuilds(), rebuilds);

    pool.Remove(u1);
    EXPECT_EQ(index.Get("Universe"), (kbObjectWithPropertiesPool{u2}));
    pool.Add(u1); // the deletion undone: back at the end
    EXPECT_EQ(index.Get("Universe"), (kbObjectWithPropertiesPool{u2, u1}));
    pool.Add(u2); // already listed: moves to the end
    EXPECT_EQ(index.Get("Universe"), (kbObjectWithPropertiesPool{u1, u2}));
    kbObjectWithPropertiesPool doomed{Make("Fixture", 5)};
    pool.Add(doomed[0]);
    static_cast<void>(m_Items.back().release()); // DeleteObjects deletes it
    pool.DeleteObjects(doomed);
    EXPECT_EQ(index.Get("Fixture"), (kbObjectWithPropertiesPool{f1, f2}));
    pool.Clear(false, false, false);
    EXPECT_TRUE(index.Get("Universe").empty());
    EXPECT_TRUE(index.Get("Fixture").empty());
    pool.Add(f2);
    EXPECT_EQ(index.Get("Fixture"), (kbObjectWithPropertiesPool{f2}));

    // The pool's own index: made at the first look, then told of each append.
    EXPECT_EQ(pool.GetKindIndex(), nullptr);
    EXPECT_EQ(pool.GetObjectsOfKind("Fixture"), (kbObjectWithPropertiesPool{f2}));
    const kbPoolKindIndex* own = pool.GetKindIndex();
    ASSERT_NE(own, nullptr);
    const std::uint64_t ownRead = own->ObjectsRead();
    pool.BeginUpdate();
    for (Item* each : {f1, u1, u2})
    {
        pool.Add(each, false);
    }
    EXPECT_EQ(own->ObjectsRead(), ownRead + 3) << "read as appended";
    pool.EndUpdate();
    EXPECT_EQ(pool.GetObjectsOfKind("Universe"), (kbObjectWithPropertiesPool{u1, u2}));
    EXPECT_EQ(own->ObjectsRead(), ownRead + 3) << "nothing left to read at the end";
    // After a removal it waits for the next look, then reads the pool once.
    pool.Remove(f1);
    pool.Add(f1);
    pool.Add(Make("Group"));
    EXPECT_EQ(own->ObjectsRead(), ownRead + 3);
    EXPECT_EQ(pool.GetObjectsOfKind("Fixture"), (kbObjectWithPropertiesPool{f2, f1}));
    EXPECT_EQ(own->ObjectsRead(), ownRead + 3 + 5);

    index.SetPool(nullptr);
    EXPECT_TRUE(index.Get("Fixture").empty());
    pool.Clear(false, false, false);
}

// A sorted pool inserts in the middle of its list; a new pool at the old one's address is not
// mistaken for it.
TEST_F(PoolKindIndexTest, SortedInsertsAndANewPoolAreSeen)
{
    kbSortedPool sorted;
    sorted.AddSortProperty("GenericID");
    kbPoolKindIndex index(&sorted);
    Item* a = Make("Fixture", 2);
    Item* b = Make("Fixture", 1);
    sorted.Add(a);
    EXPECT_EQ(index.Get("Fixture").size(), 1u);
    sorted.Add(b);
    EXPECT_EQ(index.Get("Fixture"), Filtered(sorted, "GenericDescription==Fixture"));
    EXPECT_EQ(index.Get("Fixture").size(), 2u);
    sorted.Clear(false, false, false);

    auto* first = new kbPool;
    kbPoolKindIndex other(first);
    first->Add(a, false);
    EXPECT_EQ(other.Get("Fixture").size(), 1u);
    first->Clear(false, false, false);
    delete first;
    auto* second = new kbPool; // may well reuse the address
    other.SetPool(second);
    second->Add(b, false);
    EXPECT_EQ(other.Get("Fixture"), (kbObjectWithPropertiesPool{b}));
    second->Clear(false, false, false);
    delete second;
}

/// A class that holds the base twice: the pool may list it from either side.
class Left : public Item
{
public:
    Left() : Item("Left") {}
};
class Right : public Item
{
public:
    Right() : Item("Right") {}
};
class Both final : public Left, public Right
{
};

// The type index casts once per class; the pointer it gives is still the one dynamic_cast
// gives, also for an object listed through another copy of its base.
TEST_F(PoolKindIndexTest, TypeIndexCastsOncePerClassAsDynamicCastDoes)
{
    kbPool pool;
    Both both;
    Left left;
    auto* viaLeft = static_cast<kbObjectWithProperties*>(static_cast<Left*>(&both));
    auto* viaRight = static_cast<kbObjectWithProperties*>(static_cast<Right*>(&both));
    ASSERT_NE(viaLeft, viaRight);
    pool.Add(viaLeft);
    pool.Add(Make("Fixture"));
    pool.Add(viaRight, true, true);
    pool.Add(&left);
    kbPoolTypeIndex<Left> lefts(&pool);
    kbPoolTypeIndex<Right> rights(&pool);
    std::vector<Left*> expectLeft;
    std::vector<Right*> expectRight;
    for (kbObjectWithProperties* o : pool.GetObjects())
    {
        if (auto* l = dynamic_cast<Left*>(o))
        {
            expectLeft.push_back(l);
        }
        if (auto* r = dynamic_cast<Right*>(o))
        {
            expectRight.push_back(r);
        }
    }
    EXPECT_EQ(lefts.Get(), expectLeft);
    EXPECT_EQ(rights.Get(), expectRight);
    EXPECT_EQ(lefts.Get(), (std::vector<Left*>{&both, &both, &left}));
    pool.Clear(false, false, false);
}

/// Counts the reads of its values: a look that reads one of these looked past its kind.
class Counted final : public Item
{
public:
    explicit Counted(const wxString& kind) : Item(kind) {}
    wxString GetValueString(const wxString& name) override
    {
        ++reads;
        return Item::GetValueString(name);
    }
    static inline std::uint64_t reads = 0;
};

// The pool's own filtered lists give what its filter gives, for the filters that take the
// kind index (one kind first) and those that do not, with what the list held before kept or
// dropped as the filter would.
TEST_F(PoolKindIndexTest, PoolFilterOfOneKindGivesWhatTheFilterGives)
{
    kbPool pool;
    Bare bare;
    Item* wash = Make("Fixture", 4, "Wash");
    pool.Add(Make("Universe", 1));
    pool.Add(Make("Fixture", 2, "Spot"));
    pool.Add(Make("fixture", 3));
    pool.Add(wash);
    pool.Add(Make("Fix,ture", 5));
    pool.Add(&bare);
    pool.Add(Make("Group", 6, "Wash"));
    pool.Add(Make("Fixture", 7, "Wash"));
    pool.Add(wash, true, true); // listed twice
    Item held("Fixture", 9, "Held");
    Item heldOther("Group", 10, "Held");

    for (const char* filter :
         {"GenericDescription==Fixture", "GenericDescription==Fixture,GenericName==Wash",
          "GenericDescription==Fixture, GenericID>3", "GenericDescription==Fixture,",
          "GenericDescription==Fixture,,GenericID>0", "GenericDescription==fixture",
          "GenericDescription==Fixture ", "GenericDescription== Fixture",
          "GenericDescription==Fixture+GenericDescription==Group", "GenericDescription==Fix\\,ture",
          "GenericDescription==Fix,ture", "GenericDescription==", "GenericDescription!=Fixture",
          "Description==Fixture", "GenericDescription==Scene",
          "GenericDescription==Fixture ,GenericID<5",
          "GenericDescription==Group,GenericName==Wash+GenericName==Held", "", "Wash"})
    {
        kbObjectWithPropertiesPool expected{&held, &heldOther};
        pool.GetFilter().FilterInto(expected, filter);
        kbObjectWithPropertiesPool got{&held, &heldOther};
        pool.GetFilteredObjects(&got, filter);
        EXPECT_EQ(got, expected) << filter;
    }
    pool.Clear(false, false, false);
}

// A look for one kind reads the objects of that kind alone, however many of others the pool
// holds: its cost does not grow with the pool. The filter itself reads every object.
TEST_F(PoolKindIndexTest, LookForOneKindReadsNoObjectOfAnother)
{
    for (const std::size_t others : {std::size_t{1'000}, std::size_t{20'000}})
    {
        kbPool pool;
        std::vector<std::unique_ptr<Counted>> many;
        for (std::size_t i = 0; i < others; ++i)
        {
            many.push_back(std::make_unique<Counted>("RDM Device"));
            pool.Add(many.back().get(), false);
        }
        for (unsigned id = 1; id <= 3; ++id)
        {
            pool.Add(Make("Fixture", id), false);
        }
        kbObjectWithPropertiesPool list;
        pool.GetFilteredObjects(&list, "GenericDescription==Fixture"); // the index is built
        Counted::reads = 0;
        const struct
        {
            const char* filter;
            std::size_t passed;
        } looks[] = {{"GenericDescription==Fixture", 3},
                     {"GenericDescription==Fixture,GenericID>1", 2}};
        for (const auto& [filter, passed] : looks)
        {
            list.clear();
            pool.GetFilteredObjects(&list, filter);
            EXPECT_EQ(list.size(), passed) << filter;
            list.clear();
            pool.GetSelectedObjects(&list, filter);
            EXPECT_TRUE(list.empty());
        }
        EXPECT_EQ(Counted::reads, 0u) << others << " objects of another kind";
        pool.Add(many.front().get(), false); // moved to the end: the index reads afresh once
        pool.GetFilteredObjects(&list, "GenericDescription==Fixture");
        Counted::reads = 0;
        pool.GetFilteredObjects(&list, "GenericDescription==Fixture");
        EXPECT_EQ(Counted::reads, 0u) << others;

        pool.GetFilter().FilterInto(list, "GenericDescription==Fixture");
        EXPECT_GE(Counted::reads, others) << "the filter's own walk reads every object";
        pool.Clear(false, false, false);
    }
}
} // namespace
