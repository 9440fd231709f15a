// Every holder of pool objects that lets go of one on its removal notice, against a batch that
// the pool deletes inside a bulk update (no per-object notice, freed before the update's end):
// none keeps a row or pointer of the batch, and each keeps the rest.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Canvas/tsFilterFixtureCanvas.h"
#include "Dialog/tsRDMManualMatch.h"
#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterList.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbSortedPool.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Consoles/tsMA2NetworkItem.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "TessraObjects/Consoles/tsMA3NetworkItem.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

namespace
{
using Held = std::vector<const void*>;

/// A holder made over a pool that holds its objects already; Held reads what it keeps now.
class Probe
{
public:
    // Probes are destroyed through unique_ptr<Probe>, so the derived destructor that frees the
    // holder must be reached from here.
    virtual ~Probe() = default;
    virtual Held Get() const = 0;
};

// For holders that are not windows: the probe is their sole owner, and resetting it destroys the
// holder while the pool still exists.
template <class T> class ProbeOf final : public Probe
{
public:
    ProbeOf(std::unique_ptr<T> holder, std::function<Held(const T&)> read)
        : m_Holder(std::move(holder)), m_Read(std::move(read))
    {
    }
    Held Get() const override { return m_Read(*m_Holder); }

private:
    std::unique_ptr<T> m_Holder;
    std::function<Held(const T&)> m_Read;
};

/// A window holder: destroyed with the frame or here, whichever comes first.
template <class T> class WindowProbe final : public Probe
{
public:
    WindowProbe(T* window, std::function<Held(const T&)> read)
        : m_Window(window), m_Read(std::move(read))
    {
    }
    // Deleting a child window takes it off its parent's list, so the frame will not delete it
    // again. The raw pointer is not cleared when the frame goes, so a probe has to be destroyed
    // before its frame.
    ~WindowProbe() override { delete m_Window; }
    Held Get() const override { return m_Read(*m_Window); }

private:
    T* m_Window;
    std::function<Held(const T&)> m_Read;
};

/// Each as the pool holds it: a tracker's or item's address as an object of the pool.
template <class List> void Append(Held& held, const List& list)
{
    for (const auto* object : list)
    {
        held.push_back(static_cast<const kbObjectWithProperties*>(object));
    }
}

// Collects from the five places where the list can name an object: shown, pending, hidden
// additions, stale rows and the row control itself. One object may turn up several times; the test
// compares sets, so repeats do no harm.
Held HeldByList(const kbFilterList& list)
{
    Held held;
    Append(held, list.GetShownObjects());
    Append(held, list.GetPendingObjects());
    Append(held, list.GetHiddenAdditions());
    for (const wxObject* stale : list.GetStaleRows())
    {
        // Stale rows are typed wxObject, so they are cast down to the base that the pool uses. The
        // cast works on the address without reading the object, so a leftover pointer to a freed
        // one is still reported.
        held.push_back(static_cast<const kbObjectWithProperties*>(stale));
    }
    for (long row = 0; row < list.m_List->GetItemCount(); ++row)
    {
        held.push_back(list.m_List->GetRowObject(row));
    }
    return held;
}

// One case of the test: the name shown in a failure trace, a maker of objects that this holder
// keeps, and a function that builds the holder over the filled pool and returns its probe.
struct Holder
{
    const char* what;
    std::function<kbObjectWithProperties*()> make;
    std::function<std::unique_ptr<Probe>(kbPool&, wxFrame&)> attach;
};

class PoolBatchDelete : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so the override has to
        // check for itself before going on.
        if (IsSkipped())
        {
            return;
        }
        // The services are one shared set reached through a static function. A default-constructed
        // set stands in during the test, and TearDown puts the saved one back.
        m_Saved = tsNetworkItem::Services();
        tsNetworkItem::Services() = tsNetworkItemServices();
    }
    void TearDown() override
    {
        // The pool is emptied while the test's own services are still in place and before the base
        // class tears down.
        m_Pool.Clear(false, true, false);
        tsNetworkItem::Services() = m_Saved;
        WxFrameTest::TearDown();
    }

    kbPool m_Pool;
    tsNetworkItemServices m_Saved;
};

// A new holder is covered by adding an entry here. Its attach must leave the holder with all four
// pool objects, and its probe must read each place where a pointer could remain, since a place
// left unread cannot fail the test.
const Holder Holders[] = {
    {"object list: rows, shown and pending objects", [] { return new tsUniverse(); },
     [](kbPool& pool, wxFrame& frame) -> std::unique_ptr<Probe>
     {
         auto* list = new kbFilterList(&frame, wxID_ANY, &pool);
         list->SetSize(frame.GetClientSize());
         // Takes the columns from the first object, so the pool must not be empty when attach
         // runs.
         list->SetColumnsFromObject(pool.GetObjects().front());
         list->RefreshList();
         // Changes waiting for the next tick name each object too.
         for (kbObjectWithProperties* object : pool.GetObjects())
         {
             pool.SendEvent(kbEVT_POOL_CHANGED, object, kbPOOL_OBJECT_PENDING);
         }
         return std::make_unique<WindowProbe<kbFilterList>>(list, HeldByList);
     }},
    {"object list: refreshed rows off screen", [] { return new tsUniverse(); },
     [](kbPool& pool, wxFrame& frame) -> std::unique_ptr<Probe>
     {
         auto* list = new kbFilterList(&frame, wxID_ANY, &pool);
         list->SetSize(frame.GetClientSize());
         list->SetColumnsFromObject(pool.GetObjects().front());
         list->RefreshList();
         testing_support::PumpEvents(0);
         // One row tall: the others' refreshes wait for them to be scrolled to.
         for (int height = frame.GetClientSize().y;
              height > 0 && list->m_List->GetCountPerPage() != 1; height -= 4)
         {
             // Shrinks the list by 4 pixels a step until one row fits on a page: a client height
             // of 200 is tried as 200, 196, 192 and so on. The height limit ends the loop if that
             // never happens.
             list->SetSize(wxSize(frame.GetClientSize().x, height));
             list->Layout();
         }
         testing_support::PumpEvents(0);
         for (kbObjectWithProperties* object : pool.GetObjects())
         {
             object->SendEvent(kbEVT_OBJECT_REFRESH);
         }
         // Guards the setup: without a waiting row this case would pass without testing stale rows
         // at all.
         EXPECT_FALSE(list->GetStaleRows().empty()) << "no row was off screen";
         return std::make_unique<WindowProbe<kbFilterList>>(list, HeldByList);
     }},
    {"hidden object list: additions not yet rows", [] { return new tsUniverse(); },
     [](kbPool& pool, wxFrame& frame) -> std::unique_ptr<Probe>
     {
         auto* list = new kbFilterList(&frame, wxID_ANY, &pool);
         list->SetColumnsFromObject(pool.GetObjects().front());
         list->m_UpdateOnlyWhenShown = true;
         list->Hide();
         // The objects join again while it is hidden: they wait for it to be shown.
         const kbObjectWithPropertiesPool objects = pool.GetObjects();
         // Walks a copy, because Remove and Add change the pool's own container during the loop.
         for (kbObjectWithProperties* object : objects)
         {
             // The object must outlive its removal, as the next line adds the same pointer again.
             pool.Remove(object, false);
             pool.Add(object);
         }
         return std::make_unique<WindowProbe<kbFilterList>>(list, HeldByList);
     }},
    {"list of one kind", [] { return new tsUniverse(); },
     [](kbPool& pool, wxFrame&) -> std::unique_ptr<Probe>
     {
         auto list = std::make_unique<tsSingleTypeList>(nullptr, "Universe", &pool);
         pool.AddReference(list.get());
         // The objects were in the pool before this list existed, so it is filled explicitly.
         list->Rebuild();
         return std::make_unique<ProbeOf<tsSingleTypeList>>(
             std::move(list), [](const tsSingleTypeList& l)
             { return Held(l.GetObjects().begin(), l.GetObjects().end()); });
     }},
    {"older consoles' socket", [] { return new tsMA2NetworkItem(); },
     [](kbPool& pool, wxFrame&) -> std::unique_ptr<Probe>
     {
         auto socket = std::make_unique<tsMA2Socket>();
         socket->AttachPool(&pool);
         // The consoles are copied without the cast that Append makes, so their pointers must
         // already compare equal to the pool's.
         return std::make_unique<ProbeOf<tsMA2Socket>>(
             std::move(socket), [](const tsMA2Socket& s)
             { return Held(s.GetConsoles().begin(), s.GetConsoles().end()); });
     }},
    {"newer consoles' socket", [] { return new tsMA3NetworkItem(); },
     [](kbPool& pool, wxFrame&) -> std::unique_ptr<Probe>
     {
         auto socket = std::make_unique<tsMA3Socket>();
         socket->AttachPool(&pool);
         return std::make_unique<ProbeOf<tsMA3Socket>>(std::move(socket),
                                                       [](const tsMA3Socket& s)
                                                       {
                                                           // The socket keeps two lists, and a deleted console
                                                           // could linger in either, so both are read.
                                                           Held held;
                                                           Append(held, s.GetNewerConsoles());
                                                           Append(held, s.GetOlderConsoles());
                                                           return held;
                                                       });
     }},
    {"device replies' dispatcher", [] { return new tsNetworkItem(); },
     [](kbPool& pool, wxFrame&) -> std::unique_ptr<Probe>
     {
         auto dispatcher = std::make_unique<tsVEKNodeDispatcher>();
         dispatcher->Attach(&pool);
         return std::make_unique<ProbeOf<tsVEKNodeDispatcher>>(std::move(dispatcher),
                                                               [](const tsVEKNodeDispatcher& d)
                                                               {
                                                                   Held held;
                                                                   Append(held, d.GetKnownItems());
                                                                   return held;
                                                               });
     }},
    {"tracking controller", [] { return new tsPSNTracker(); },
     [](kbPool& pool, wxFrame&) -> std::unique_ptr<Probe>
     {
         return std::make_unique<ProbeOf<tsPSNController>>(std::make_unique<tsPSNController>(&pool),
                                                           [](const tsPSNController& c)
                                                           {
                                                               Held held;
                                                               Append(held, c.Trackers());
                                                               return held;
                                                           });
     }},
    {"fixture view: drawn list and own pool", [] { return new tsFixture(); },
     [](kbPool& pool, wxFrame& frame) -> std::unique_ptr<Probe>
     {
         auto* page = new tsFilterFixtureCanvas(&frame, wxID_ANY, &pool, "Fixtures", "");
         page->SetSize(frame.GetClientSize());
         return std::make_unique<WindowProbe<tsFilterFixtureCanvas>>(
             page,
             [](const tsFilterFixtureCanvas& p)
             {
                 Held held;
                 Append(held, p.GetFilteredFixtures());
                 // The view's own pool can be null and is then left out. A fixture found both
                 // there and in the drawn list counts once in the set.
                 if (p.GetFixturePool() != nullptr)
                 {
                     Append(held, p.GetFixturePool()->GetObjects());
                 }
                 return held;
             });
     }},
    {"manual match dialog", [] { return new tsFixture(); },
     [](kbPool& pool, wxFrame& frame) -> std::unique_ptr<Probe>
     {
         return std::make_unique<WindowProbe<tsRDMManualMatch>>(
             new tsRDMManualMatch(&frame, "Match", &pool),
             [](const tsRDMManualMatch& d)
             {
                 Held held;
                 // The dialog sorts its objects into two pools; reading both finds a fixture
                 // whichever one it landed in.
                 Append(held, d.GetDevicePool().GetObjects());
                 Append(held, d.GetFixturePool().GetObjects());
                 return held;
             });
     }},
};

// Runs the same steps for each holder: four fresh objects, the holder attached, the first and
// third deleted inside an update, then checks before and after the update ends.
TEST_F(PoolBatchDelete, NoHolderKeepsAnObjectOfABatchDeletedInsideABulkUpdate)
{
    for (const Holder& holder : Holders)
    {
        SCOPED_TRACE(holder.what);
        std::vector<kbObjectWithProperties*> objects;
        for (int i = 0; i < 4; ++i)
        {
            objects.push_back(holder.make());
            m_Pool.Add(objects.back());
        }
        std::unique_ptr<Probe> probe = holder.attach(m_Pool, *m_Frame);
        testing_support::PumpEvents(0);
        // Drops order and repeats: four objects listed both as shown and as rows give eight
        // entries but a set of four.
        const auto set = [](const Held& held)
        { return std::set<const void*>(held.begin(), held.end()); };
        // Without this, a holder that never took the objects would pass the checks for deleted
        // ones. A failure here ends the whole test, so later holders are not run.
        ASSERT_EQ(set(probe->Get()), std::set<const void*>(objects.begin(), objects.end()))
            << "the holder does not hold the pool's objects to begin with";
        // Plain addresses are noted before the deletion, so later checks compare them without
        // touching freed objects. Taking the first and third leaves a kept object after each
        // deleted one.
        const std::set<const void*> deleted{objects[0], objects[2]};
        const std::set<const void*> kept{objects[1], objects[3]};

        m_Pool.BeginUpdate();
        m_Pool.DeleteObjects({objects[0], objects[2]});
        const auto expectOnlyKept = [&](const char* when)
        {
            for (const void* held : probe->Get())
            {
                EXPECT_EQ(deleted.count(held), 0u) << when << ": a deleted object is held";
            }
        };
        // No events are pumped since the deletion, so a holder that relies on a later event to
        // forget the batch fails here.
        expectOnlyKept("inside the update");
        // What is kept needs no rebuild to stay (a list that only forgets the batch).
        const std::set<const void*> inside = set(probe->Get());
        // std::includes needs sorted ranges, which std::set provides. It asks just that objects 1
        // and 3 are present; deleted ones were checked above.
        EXPECT_TRUE(std::includes(inside.begin(), inside.end(), kept.begin(), kept.end()))
            << "kept objects were dropped";
        m_Pool.EndUpdate();
        testing_support::PumpEvents(0);
        expectOnlyKept("after the update");
        // After the update and its queued events the match must be exact: nothing missing and
        // nothing extra.
        EXPECT_EQ(set(probe->Get()), kept);

        // The holder goes first, while the pool still has its objects, and pending events run
        // before the pool is emptied. The next holder must start with its own four objects alone,
        // or the opening assertion would fail.
        probe.reset();
        testing_support::PumpEvents(0);
        m_Pool.Clear(false, true, false);
    }
}
} // namespace
