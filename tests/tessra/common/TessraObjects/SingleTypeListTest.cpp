/*
 * Checks that a list following a pool holds just the pool's objects of one kind, once each and in
 * pool order. Two such lists watch the same pool, so an object landing in the wrong one shows.
 * Notices from the pool change a list at once, except that additions wait for the end of a bulk
 * update and a change waits while a walk holds the list's lock. PoolOf works out the expected
 * content from the pool itself. The lists own nothing: an object belongs either to the pool or to
 * the loose vector, and TearDown empties both.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_single_type_list_test
{

namespace
{
// An object of any kind: only its "GenericDescription" matters to the lists.
class KindObject : public kbObjectWithProperties
{
public:
    explicit KindObject(const wxString& kind)
    {
        m_Category.Init(this, "Generic");
        AddProperty(&m_Category);
        m_Description.Init(this, "Description", wxString(), 0, kind);
        AddProperty(&m_Description);
    }
    // The hook runs while the object is being destroyed but its memory is still there, which lets
    // a test see what a list holds at that very moment.
    ~KindObject() override
    {
        ++destroyed;
        if (onDelete)
        {
            onDelete();
        }
    }
    // Counts on across the tests of a process, so a test compares it with a value read beforehand.
    static int destroyed;
    std::function<void()> onDelete;

private:
    kbCategoryProperty m_Category;
    kbStringProperty m_Description;
};
int KindObject::destroyed = 0;

class SingleTypeListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        universes = std::make_unique<tsSingleTypeList>(nullptr, "Universe", &pool);
        // Without this reference the list would get no notices and change only on a Rebuild.
        pool.AddReference(universes.get());
        items = std::make_unique<tsSingleTypeList>(nullptr, "Network Item", &pool);
        pool.AddReference(items.get());
    }
    void TearDown() override
    {
        // The lists go first, since they point at objects that the next steps delete.
        universes.reset();
        items.reset();
        pool.Clear(false, true);
        for (auto* object : loose)
        {
            delete object;
        }
    }

    // A new object belongs to loose until Add hands it to the pool. A test that takes it out of
    // the pool undeleted has to put it back there, or it leaks.
    KindObject* Make(const wxString& kind)
    {
        auto* object = new KindObject(kind);
        loose.push_back(object);
        return object;
    }
    /// The pool's objects of a kind, in pool order.
    kbObjectWithPropertiesPool PoolOf(const wxString& kind)
    {
        kbObjectWithPropertiesPool out;
        for (auto* object : pool.GetObjects())
        {
            if (object->GetValueText("GenericDescription") == kind)
            {
                out.push_back(object);
            }
        }
        return out;
    }
    void Add(kbObjectWithProperties* object, bool duplicates = false)
    {
        // Out of loose first, or TearDown would delete the object a second time. An object that is
        // not in loose, as on a second Add, is no error.
        std::erase(loose, object);
        pool.Add(object, true, duplicates);
    }

    kbPool pool;
    std::unique_ptr<tsSingleTypeList> universes;
    std::unique_ptr<tsSingleTypeList> items;
    std::vector<kbObjectWithProperties*> loose;
};

TEST_F(SingleTypeListTest, OtherKindsStayOutOfBothLists)
{
    // The last three differ from a listed kind only by case or a trailing space: the match is
    // exact.
    for (const char* kind :
         {"Fixture", "VLAN", "GrandMA Item", "RDM Device", "universe", "Universe ", "network item"})
    {
        SCOPED_TRACE(kind);
        Add(Make(kind));
        EXPECT_EQ(universes->GetCount(), 0U);
        EXPECT_EQ(items->GetCount(), 0U);
    }
    // The rebuild keeps them out as well.
    universes->Rebuild();
    items->Rebuild();
    EXPECT_EQ(universes->GetCount(), 0U);
    EXPECT_EQ(items->GetCount(), 0U);
}

TEST_F(SingleTypeListTest, NetworkItemsAndUniversesGoToTheirOwnList)
{
    // A real item instead of a KindObject: its own description has to match the kind the list was
    // made with.
    auto* item = new tsNetworkItem();
    Add(item);
    KindObject* universe = Make("Universe");
    Add(universe);
    EXPECT_EQ(items->GetObjects(), kbObjectWithPropertiesPool{item});
    EXPECT_EQ(universes->GetObjects(), kbObjectWithPropertiesPool{universe});
}

TEST_F(SingleTypeListTest, SameUniverseAddedTwiceIsListedOnce)
{
    KindObject* universe = Make("Universe");
    // The pool takes the same pointer twice, as its count of 2 shows; the list has to drop the
    // second itself.
    Add(universe, true);
    Add(universe, true);
    ASSERT_EQ(pool.GetCount(), 2U);
    EXPECT_EQ(universes->GetCount(), 1U);
    universes->AppendUnlessListed(universe);
    EXPECT_EQ(universes->GetCount(), 1U);
}

TEST_F(SingleTypeListTest, BracketedChangesApplyAtEndUpdateInPoolOrder)
{
    KindObject* a = Make("Universe");
    KindObject* b = Make("Universe");
    KindObject* c = Make("Universe");
    Add(a);
    Add(b);
    pool.BeginUpdate();
    EXPECT_TRUE(universes->IsFrozen());
    Add(c);
    // The last argument keeps the object alive, so it goes back to loose.
    pool.Remove(a, true, true, false);
    loose.push_back(a);
    // A foreign kind inside the bracket, since the rebuild at its end has to filter as well.
    Add(Make("Fixture"));
    // The addition waits for the end; the removal does not (a may be deleted before it).
    EXPECT_EQ(universes->GetObjects(), (kbObjectWithPropertiesPool{b}));
    EXPECT_FALSE(universes->Contains(a));
    pool.EndUpdate();
    EXPECT_FALSE(universes->IsFrozen());
    EXPECT_EQ(universes->GetObjects(), PoolOf("Universe"));
    EXPECT_EQ(universes->GetObjects(), (kbObjectWithPropertiesPool{b, c}));

    // Objects added without notification join with the next rebuild.
    KindObject* quiet = Make("Universe");
    std::erase(loose, quiet);
    pool.Add(quiet, false);
    EXPECT_FALSE(universes->Contains(quiet));
    // An empty bracket is enough: its end rebuilds the list from the pool, whatever was announced
    // before.
    pool.BeginUpdate();
    pool.EndUpdate();
    EXPECT_EQ(universes->GetObjects(), PoolOf("Universe"));
}

// The take-over stream walks the network item list on its own thread. An object deleted
// inside a bulk update (a partial load; each of File > New's three passes, whose end rebuilds
// the lists from objects the next pass deletes without a notice each) must leave its list
// before it is freed: for both lists, one by one or as a batch, in an update or not.
TEST_F(SingleTypeListTest, AnObjectDeletedLeavesItsListBeforeItIsFreed)
{
    // Eight rounds: two ways to delete, inside or outside an update, for each of the two lists.
    // Each round has to leave the pool empty for the next.
    for (const bool batch : {false, true})
    {
        for (const bool bulk : {false, true})
        {
            for (const char* kind : {"Universe", "Network Item"})
            {
                SCOPED_TRACE(std::string(kind) + (batch ? ", deleted as a batch" : "") +
                             (bulk ? ", in a bulk update" : ""));
                tsSingleTypeList& list = std::string(kind) == "Universe" ? *universes : *items;
                KindObject* kept = Make(kind);
                KindObject* gone = Make(kind);
                Add(kept);
                Add(gone);
                ASSERT_EQ(list.GetCount(), 2U);
                if (bulk)
                {
                    pool.BeginUpdate();
                }
                // Read before the deletion, so that the check below sees the count rise through
                // the deletion itself.
                const std::uint64_t changes = list.GetChangeCount();
                const kbObjectWithProperties* address = gone;
                // What the list holds at the moment the object is freed.
                std::optional<kbObjectWithPropertiesPool> heldAtDelete;
                // The hook copies the list from within the destructor. The optional tells a hook
                // that never ran from a list that was empty.
                gone->onDelete = [&] { heldAtDelete = list.GetObjects(); };
                if (batch)
                {
                    pool.DeleteObjects({gone});
                }
                else
                {
                    pool.Remove(gone, true, true, true);
                }
                ASSERT_TRUE(heldAtDelete.has_value());
                EXPECT_EQ(*heldAtDelete, kbObjectWithPropertiesPool{kept});
                EXPECT_FALSE(list.Contains(address));
                EXPECT_GT(list.GetChangeCount(), changes) << "a reader's cache must see it";
                if (bulk)
                {
                    pool.EndUpdate(true); // posted to both lists, as a partial load does
                    // No event loop runs here, so the posted notices have to be delivered by hand.
                    universes->ProcessPendingEvents();
                    items->ProcessPendingEvents();
                }
                EXPECT_EQ(list.GetObjects(), kbObjectWithPropertiesPool{kept});
                pool.Remove(kept, true, true, true);
                ASSERT_EQ(list.GetCount(), 0U);
            }
        }
    }
}

TEST_F(SingleTypeListTest, PostedEndUpdateRebuildsWhenItArrives)
{
    KindObject* a = Make("Universe");
    pool.BeginUpdate();
    Add(a);
    pool.EndUpdate(true);
    // The pool's update is over, but the list stays frozen until the posted event is handled.
    EXPECT_TRUE(universes->IsFrozen());
    universes->ProcessPendingEvents();
    EXPECT_EQ(universes->GetObjects(), PoolOf("Universe"));
}

TEST_F(SingleTypeListTest, ClearingEmptiesAtOnceEvenWhileFrozen)
{
    Add(Make("Universe"));
    pool.BeginUpdate();
    // A clear cannot wait for EndUpdate as an addition does: until then the list would point at
    // objects the pool no longer has.
    pool.Clear(true, true);
    EXPECT_EQ(universes->GetCount(), 0U);
    pool.EndUpdate();
    EXPECT_EQ(universes->GetCount(), 0U);
}

TEST_F(SingleTypeListTest, RemovingAnUnlistedObjectChangesNothing)
{
    KindObject* a = Make("Universe");
    KindObject* other = Make("Universe");
    Add(a);
    // This object was never added and stays in loose; asking for its removal must not cost the
    // list the one it holds.
    pool.Remove(other, true, true, false);
    EXPECT_EQ(universes->GetObjects(), kbObjectWithPropertiesPool{a});
    pool.Remove(a, true, true, false);
    loose.push_back(a);
    EXPECT_EQ(universes->GetCount(), 0U);
}

TEST_F(SingleTypeListTest, DeletingAListKeepsItsObjects)
{
    KindObject* a = Make("Universe");
    Add(a);
    const int before = KindObject::destroyed;
    universes.reset();
    EXPECT_EQ(KindObject::destroyed, before);
    EXPECT_TRUE(pool.Contains(a));
    // The pool no longer sends to the deleted list.
    Add(Make("Universe"));
}

TEST_F(SingleTypeListTest, ListOutlivingItsPoolStaysSafe)
{
    auto shortPool = std::make_unique<kbPool>();
    tsSingleTypeList list(nullptr, "Universe", shortPool.get());
    shortPool->AddReference(&list);
    shortPool.reset();
    // The list was given a pointer to the pool when it was made; a rebuild has to know that the
    // pool is gone instead of walking it.
    list.Rebuild();
    EXPECT_EQ(list.GetCount(), 0U);
}

TEST_F(SingleTypeListTest, ChangeDuringOwnLockedWalkIsDeferredToTheUnlock)
{
    KindObject* a = Make("Universe");
    KindObject* b = Make("Universe");
    Add(a);
    testing::internal::CaptureStdout();
    {
        // The thread that walks also makes the changes, so waiting for the lock would never end.
        // The list puts them off instead, reports it on stdout, and applies both when the Locker
        // goes out of scope: {a} becomes {b}.
        tsSingleTypeList::Locker lock(*universes);
        Add(b);
        // Removed but not deleted, because the locked list still points at it.
        pool.Remove(a, true, true, false);
        loose.push_back(a);
        // Unchanged while the walk holds the lock.
        EXPECT_EQ(universes->GetObjects(), kbObjectWithPropertiesPool{a});
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Lock Error..\n"), std::string::npos);
    EXPECT_EQ(universes->GetObjects(), kbObjectWithPropertiesPool{b});
}

TEST_F(SingleTypeListTest, ChangeWaitsForAWalkOnAnotherThread)
{
    KindObject* a = Make("Universe");
    std::atomic<bool> locked{false};
    std::atomic<bool> tried{false};
    // 99 cannot be a true reading, so the 0 expected below proves that the walker wrote it. It
    // needs no atomic, being read only after the join.
    std::size_t countSeenByWalker = 99;
    std::thread walker(
        [&]
        {
            universes->Lock();
            locked = true;
            while (!tried)
            {
                std::this_thread::yield();
            }
            // Give the user-interface thread's change time to run into the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The addition may already be waiting by now, yet the list must not grow before
            // Unlock.
            countSeenByWalker = universes->GetObjects().size();
            universes->Unlock();
        });
    while (!locked)
    {
        std::this_thread::yield();
    }
    // Has to come before tried is set: until then the walker is sure to hold the lock.
    EXPECT_FALSE(universes->TryLock());
    tried = true;
    Add(a); // blocks until the walker unlocks
    walker.join();
    EXPECT_EQ(countSeenByWalker, 0U);
    EXPECT_EQ(universes->GetObjects(), kbObjectWithPropertiesPool{a});
    ASSERT_TRUE(universes->TryLock());
    universes->Unlock();
}

TEST_F(SingleTypeListTest, ListEqualsThePoolAfterEverySequence)
{
    struct Step
    {
        enum Kind
        {
            AddUniverse,
            AddFixture,
            RemoveFirst,
            Begin,
            End,
            Clear,
        } kind;
    };
    // Each Begin needs its End in the same sequence, or the lists would stay frozen into the next.
    // In the second one two universes are added and the first is removed, so End must leave just
    // the other.
    const std::vector<std::vector<Step::Kind>> sequences = {
        {Step::AddUniverse, Step::AddFixture, Step::AddUniverse, Step::RemoveFirst},
        {Step::Begin, Step::AddUniverse, Step::AddUniverse, Step::RemoveFirst, Step::End},
        {Step::AddUniverse, Step::Begin, Step::Clear, Step::AddUniverse, Step::End},
        {Step::Begin, Step::RemoveFirst, Step::AddFixture, Step::AddUniverse, Step::End,
         Step::AddUniverse},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i)
    {
        SCOPED_TRACE(i);
        pool.Clear(true, true);
        for (auto step : sequences[i])
        {
            switch (step)
            {
            case Step::AddUniverse:
                Add(Make("Universe"));
                break;
            case Step::AddFixture:
                Add(Make("Fixture"));
                break;
            case Step::RemoveFirst:
                // The fourth sequence removes from an empty pool, where front() would be
                // undefined.
                if (pool.GetCount() > 0)
                {
                    auto* first = pool.GetObjects().front();
                    pool.Remove(first, true, true, false);
                    loose.push_back(first);
                }
                break;
            case Step::Begin:
                pool.BeginUpdate();
                break;
            case Step::End:
                pool.EndUpdate();
                break;
            case Step::Clear:
                pool.Clear(true, true);
                break;
            }
        }
        // Compares order as well as content, after the last step only; the other list must have
        // taken nothing.
        EXPECT_EQ(universes->GetObjects(), PoolOf("Universe"));
        EXPECT_TRUE(items->GetObjects().empty());
    }
}
} // namespace

} // namespace objects_single_type_list_test
