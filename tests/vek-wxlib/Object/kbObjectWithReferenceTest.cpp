#include "Object/kbObjectWithReference.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Recorder;

class ObjectEventsTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(ObjectEventsTest, SentEventCarriesSenderValueDataAndText)
{
    kbObjectWithReference object;
    Recorder a;
    Recorder b;
    object.AddReference(&a);
    object.AddReference(&b);
    object.AddReference(&a); // a second registration is ignored
    object.AddReference(nullptr);
    int payload = 0;
    wxString text;
    a.onEvent = [&](wxCommandEvent& e) { text = e.GetString(); }; // handles, does not skip
    object.SendEvent(kbEVT_OBJECT_REFRESH, &payload, 42, "hello");
    ASSERT_EQ(a.seen.size(), 1u);
    ASSERT_EQ(b.seen.size(), 1u) << "the second listener gets it although the first handled it";
    EXPECT_EQ(b.seen[0].type, kbEVT_OBJECT_REFRESH);
    EXPECT_EQ(b.seen[0].value, 42);
    EXPECT_EQ(b.seen[0].clientData, &payload);
    EXPECT_EQ(b.seen[0].sender, &object);
    EXPECT_EQ(text, "hello");
    object.RemoveAllReferences();
}

TEST_F(ObjectEventsTest, ListenerMayUnregisterItselfWhileHandling)
{
    kbObjectWithReference object;
    Recorder first;
    Recorder second;
    Recorder late;
    object.AddReference(&first);
    object.AddReference(&second);
    first.onEvent = [&](wxCommandEvent&)
    {
        EXPECT_TRUE(object.RemoveReference(&first));
        EXPECT_TRUE(object.RemoveReference(&second)); // still gets this event: the walk uses a copy
        object.AddReference(&late);                   // added during the walk: not this event
    };
    object.SendEvent(kbEVT_PROPERTY_CHANGED);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    EXPECT_TRUE(late.seen.empty());
    first.onEvent = nullptr;
    object.SendEvent(kbEVT_PROPERTY_CHANGED);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    EXPECT_EQ(late.seen.size(), 1u);
    EXPECT_FALSE(object.RemoveReference(&first));
    EXPECT_FALSE(object.RemoveReference(nullptr));
    object.RemoveAllReferences();
}

TEST_F(ObjectEventsTest, DeletionIsTheLastEventToEveryListener)
{
    Recorder grid;
    Recorder list;
    auto* object = new objtest::Item;
    object->AddReference(&grid);
    object->AddReference(&list);
    object->SendEvent(kbEVT_OBJECT_REFRESH);
    delete object;
    for (Recorder* r : {&grid, &list})
    {
        ASSERT_FALSE(r->seen.empty());
        const objtest::Seen& last = r->seen.back();
        EXPECT_EQ(last.type, kbEVT_OBJECT_DELETED);
        EXPECT_EQ(last.value, -1);
        EXPECT_EQ(last.clientData, nullptr);
        EXPECT_EQ(last.sender, static_cast<wxObject*>(object));
    }
}

TEST_F(ObjectEventsTest, DeletedEventComesAfterTheDerivedPartsAreGone)
{
    Recorder r;
    bool stillAnItem = true;
    r.onEvent = [&](wxCommandEvent& e)
    {
        if (e.GetEventType() == kbEVT_OBJECT_DELETED)
        {
            // The object is only its base part now.
            stillAnItem = dynamic_cast<kbObjectWithProperties*>(e.GetEventObject()) != nullptr;
        }
    };
    auto* item = new kbObjectWithProperties;
    item->AddReference(&r);
    delete item;
    ASSERT_FALSE(r.seen.empty());
    EXPECT_FALSE(stillAnItem);
}

TEST_F(ObjectEventsTest, PostedEventArrivesFromTheListenersQueue)
{
    kbObjectWithReference object;
    Recorder r;
    object.AddReference(&r);
    object.PostEvent(kbEVT_POOL_CHANGED, nullptr, 6007);
    EXPECT_TRUE(r.seen.empty());
    r.ProcessPendingEvents();
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].value, 6007);
    object.RemoveAllReferences();
}

// A view's queue may still hold an object's posted events when the object is deleted (a show
// cleared, a device gone): they are dropped, never handed over with a freed sender, while
// the events of objects still alive arrive in their order.
TEST_F(ObjectEventsTest, PostedEventsOfADeletedObjectAreDropped)
{
    for (wxEventType type : {kbEVT_PROPERTY_CHANGED, kbEVT_OBJECT_REFRESH, kbEVT_POOL_CHANGED})
    {
        Recorder a;
        Recorder b;
        auto* gone = new kbObjectWithReference;
        kbObjectWithReference kept;
        for (kbObjectWithReference* o : {gone, &kept})
        {
            o->AddReference(&a);
            o->AddReference(&b);
        }
        kept.PostEvent(type, nullptr, 1);
        gone->PostEvent(type, nullptr, 2);
        kept.PostEvent(type, nullptr, 3);
        delete gone;
        a.seen.clear();
        b.seen.clear(); // the deletion's own event, sent at once
        for (Recorder* r : {&a, &b})
        {
            // one event a call, and never on an empty queue (the toolkit then keeps its lock):
            // three were queued, the deleted object's one among them
            for (int i = 0; i < 3; ++i)
            {
                r->ProcessPendingEvents();
            }
        }
        kept.RemoveAllReferences();
        for (const Recorder* r : {&a, &b})
        {
            ASSERT_EQ(r->seen.size(), 2u) << "type " << type;
            EXPECT_EQ(r->seen[0].value, 1);
            EXPECT_EQ(r->seen[1].value, 3);
            EXPECT_EQ(r->seen[0].sender, &kept);
        }
    }
}

TEST_F(ObjectEventsTest, NoListenersNoEvents)
{
    auto* object = new kbObjectWithReference;
    object->SendEvent(kbEVT_OBJECT_REFRESH);
    object->PostEvent(kbEVT_OBJECT_REFRESH);
    delete object; // nothing to reach, nothing breaks
    SUCCEED();
}

// A listener that shows no list texts (a tree, a canvas) is left out of a text-only refresh,
// sent or posted, and of nothing else; the mark stays with its listener as others come and go.
TEST_F(ObjectEventsTest, TextOnlyRefreshSkipsTheListenersThatShowNoTexts)
{
    struct Case
    {
        const char* name;
        wxEventType type;
        int value;
        bool deafGetsIt;
    };
    const Case cases[] = {
        {"text-only refresh", kbEVT_OBJECT_REFRESH, kbREFRESH_TEXTS_ONLY, false},
        {"full refresh", kbEVT_OBJECT_REFRESH, -1, true},
        {"other refresh value", kbEVT_OBJECT_REFRESH, 2, true},
        {"property change with the same value", kbEVT_PROPERTY_CHANGED, kbREFRESH_TEXTS_ONLY, true},
    };
    for (const Case& c : cases)
    {
        // Behind nine others too: each listener keeps its own mark, wherever it stands.
        for (const auto& [posted, ahead] :
             {std::pair{false, 0}, std::pair{true, 0}, std::pair{false, 9}, std::pair{true, 9}})
        {
            SCOPED_TRACE(std::string(c.name) + (posted ? ", posted" : ", sent") + ", " +
                         std::to_string(ahead) + " ahead");
            kbObjectWithReference object;
            std::vector<std::unique_ptr<Recorder>> others;
            for (int i = 0; i < ahead; ++i)
            {
                others.push_back(std::make_unique<Recorder>());
                object.AddReference(others.back().get());
            }
            Recorder gone;
            Recorder tree;
            Recorder list;
            Recorder canvas;
            object.AddReference(&gone);
            object.AddReference(&tree, false);
            object.AddReference(&list);
            object.AddReference(&canvas, false);
            // The first one leaves: the marks of those behind it move with them.
            ASSERT_TRUE(object.RemoveReference(&gone));
            object.AddReference(&tree); // already there: keeps its mark
            if (posted)
            {
                object.PostEvent(c.type, nullptr, c.value);
                for (Recorder* r : {&tree, &list, &canvas})
                {
                    r->ProcessPendingEvents();
                }
                for (const auto& other : others)
                {
                    other->ProcessPendingEvents();
                }
            }
            else
            {
                object.SendEvent(c.type, nullptr, c.value);
            }
            const std::size_t deaf = c.deafGetsIt ? 1u : 0u;
            EXPECT_EQ(tree.seen.size(), deaf);
            EXPECT_EQ(canvas.seen.size(), deaf);
            EXPECT_EQ(list.seen.size(), 1u);
            EXPECT_TRUE(gone.seen.empty());
            for (const auto& other : others)
            {
                EXPECT_EQ(other->seen.size(), 1u);
            }
            object.RemoveAllReferences();
        }
    }
}

TEST_F(ObjectEventsTest, TextOnlyRefreshThatNoListenerShowsReachesNobody)
{
    kbObjectWithReference object;
    std::vector<std::unique_ptr<Recorder>> deaf;
    for (int i = 0; i < 3; ++i)
    {
        deaf.push_back(std::make_unique<Recorder>());
        object.AddReference(deaf.back().get(), false);
    }
    object.SendEvent(kbEVT_OBJECT_REFRESH, nullptr, kbREFRESH_TEXTS_ONLY);
    for (const auto& r : deaf)
    {
        EXPECT_TRUE(r->seen.empty());
    }
    // Beyond the first eight too: each keeps what it asked for.
    std::vector<std::unique_ptr<Recorder>> more;
    for (int i = 0; i < 6; ++i)
    {
        more.push_back(std::make_unique<Recorder>());
        object.AddReference(more.back().get(), false);
    }
    object.SendEvent(kbEVT_OBJECT_REFRESH, nullptr, kbREFRESH_TEXTS_ONLY);
    for (std::size_t i = 0; i < more.size(); ++i)
    {
        EXPECT_TRUE(more[i]->seen.empty()) << "listener " << i + 3;
    }
    object.RemoveAllReferences();
}
