// Piles of objects of one box (a show whose file gives no positions puts them all on one spot):
// the plan view draws only the top of a pile of one look, and its picture is the same, pixel
// for pixel, as when it draws every object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "Canvas/tsCanvas.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Socket/tsDmxUniverseTarget.h"
#include "TessraObjects/Fixtures/tsFixtureContext.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Consoles/tsMANetworkItem.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Tracking/tsPSNTracker.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "tessra/common/Canvas/PlanViewTestKit.h"

namespace
{
// The first property of type T whose label is label (any label when empty).
template <class T> T* PropertyOf(kbObjectWithProperties& object, const wxString& label)
{
    for (kbProperty* p : object.GetProperties())
    {
        // A property of another type gives a null cast and is skipped. Where several of type T
        // fit, the earliest in the object's property list wins, so an empty label means the first
        // T.
        auto* typed = dynamic_cast<T*>(p);
        if (typed != nullptr && (label.empty() || p->GetLabel() == label))
        {
            return typed;
        }
    }
    return nullptr;
}

// How a test object should look. A default colour is not IsOk, and AddFixture then leaves the
// fixture's own colour alone. AddFixture also skips a status of 0, whereas AddItem and AddTracker
// pass it on as it is.
struct Look
{
    wxColour colour;
    bool selected = false;
    int status = 0;
};

// The Add helpers build an object and hand it to Take, which puts it in the pool and in m_Shown,
// the list the view draws. The pool deletes its objects, so m_Shown must be emptied whenever the
// pool is cleared, or it would keep dead pointers.
class PlanViewStack : public planviewtest::PlanViewFrame<tsCanvas>
{
public:
    // The ASSERT macros return from the function they stand in, so a helper that uses them has to
    // return void.
    void AddFixture(unsigned id, const Look& look, double x = 0)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        fixture->SetPosition(static_cast<float>(x), 0.0F, false);
        if (look.colour.IsOk())
        {
            kbColorProperty* colour = PropertyOf<kbColorProperty>(*fixture, wxString());
            ASSERT_NE(nullptr, colour);
            colour->SetValue(look.colour);
        }
        if (look.status != 0)
        {
            kbEnumProperty* status = PropertyOf<kbEnumProperty>(*fixture, "Status");
            ASSERT_NE(nullptr, status);
            status->SetValue(look.status);
        }
        Take(fixture, look.selected);
    }
    void AddUniverse(unsigned id, const Look& look)
    {
        // Of the look, universes take the selection alone; colour and status are not read here.
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(id);
        Take(universe, look.selected);
    }
    void AddItem(tsNetworkItem* item, unsigned id, const Look& look)
    {
        item->SetId(id);
        item->SetStatus(look.status);
        Take(item, look.selected);
    }
    void AddTracker(std::uint32_t id, const Look& look)
    {
        auto* tracker = new tsPSNTracker(id);
        tracker->SetStatus(static_cast<std::uint32_t>(look.status));
        Take(tracker, look.selected);
    }
    void Take(kbCanvasObjectWithProperties* object, bool selected)
    {
        m_Pool.Add(object);
        object->SetSelected(selected, false);
        // List order is pile order: the first object taken lies at the bottom and later ones cover
        // it.
        m_Shown.push_back(object);
    }
    // The view's picture as it stands, nothing invalidated.
    wxImage PaintAsItStands()
    {
        wxBitmap bitmap(400, 300, 24);
        {
            // This block ends the graphics context and the DC before the bitmap is read; a bitmap
            // should not be converted while a memory DC still holds it.
            wxMemoryDC dc(bitmap);
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            m_View->PaintView(gc.get(), m_View->GetZoom());
            dc.SelectObject(wxNullBitmap);
        }
        return bitmap.ConvertToImage();
    }
    // The view's picture (cache and live layer) at that zoom, every object drawn or not.
    wxImage Paint(bool collapse, float zoom, std::size_t* drawn = nullptr)
    {
        m_View->SetObjects(&m_Shown);
        m_View->GetZoomValue().Set(zoom);
        // The collapse switch is changed between two paints of the same objects, so the cache has
        // to be invalidated too; otherwise the second paint could show the first one's picture and
        // the comparison would prove nothing.
        m_View->m_CollapseStacks = collapse;
        m_View->m_ViewChanged = true;
        m_View->InvalidateCache();
        // The view's draw count runs on from paint to paint, so one paint's share is the
        // difference between after and before.
        const std::size_t before = m_View->GetLayerDrawCount();
        wxImage image = PaintAsItStands();
        if (drawn != nullptr)
        {
            *drawn = m_View->GetLayerDrawCount() - before;
        }
        return image;
    }
};

// Counts pixels, not channels: a pixel that differs in red and blue adds 1. Pictures of unequal
// size give -1, which fails both kinds of check made on the result, equal to 0 and greater than 0.
int DifferentPixels(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize())
    {
        return -1;
    }
    // wxImage keeps three bytes per pixel, red, green and blue, so a 400 by 300 picture is 360,000
    // bytes and k steps from pixel to pixel by 3.
    const std::size_t n = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight() * 3;
    int different = 0;
    for (std::size_t k = 0; k < n; k += 3)
    {
        different += a.GetData()[k] != b.GetData()[k] || a.GetData()[k + 1] != b.GetData()[k + 1] ||
                     a.GetData()[k + 2] != b.GetData()[k + 2];
    }
    return different;
}

// One arrangement of objects: fill adds them to an emptied fixture, and drawnAtMost bounds the
// draws of a collapsed paint.
struct PileCase
{
    const char* name;
    std::function<void(PlanViewStack&)> fill;
    // The most objects the symbol and detail passes may draw at zoom 1 (drawing all draws
    // each object once in each).
    std::size_t drawnAtMost;
};

const wxColour kRed(200, 30, 30);
const wxColour kBlue(30, 30, 200);

TEST_F(PlanViewStack, APileShowsTheSamePixelsDrawnWholeOrAsItsTop)
{
    // Returns a closure that holds copies of first, count and look, because the case table calls
    // it long after these arguments are gone.
    const auto fixtures = [](unsigned first, unsigned count, Look look)
    {
        return [=](PlanViewStack& t)
        {
            for (unsigned k = 0; k < count; ++k)
            {
                // IDs rise towards the top of the pile. From 99401, the 600th fixture gets 99401 +
                // 599 = 100000, so the topmost ID is one digit longer than those beneath it.
                t.AddFixture(first + k, look);
            }
        };
    };
    const auto both = [](auto a, auto b)
    {
        return [=](PlanViewStack& t)
        {
            // The order matters: what b adds lies on top of what a added.
            a(t);
            b(t);
        };
    };
    // The bounds allow 256 draws for a pile of one look in one pass. 600 red fixtures may thus
    // cost 2 * 256 = 512 draws instead of 1,200. For selected fixtures with a status one pass
    // still draws all 400, giving 656 instead of 800. Cases marked as no pile have a bound equal
    // to drawing everything, 2 * 300 = 600, so there the pixel comparison is what counts.
    const std::vector<PileCase> cases = {
        {"fixtures of one colour", fixtures(1, 600, {kRed}), 2 * 256},
        {"six-digit IDs", fixtures(99401, 600, {kBlue}), 2 * 256},
        {"selected fixtures", fixtures(1, 600, {kRed, true}), 2 * 256},
        {"fixtures with a status", fixtures(1, 600, {kRed, false, 1}), 2 * 256},
        {"selected fixtures with a status (their IDs in the details)",
         fixtures(1, 400, {kRed, true, 1}), 256 + 400},
        {"a pile on a pile of another colour",
         both(fixtures(1, 400, {kBlue}), fixtures(401, 400, {kRed})), 4 * 256},
        {"selected on unselected", both(fixtures(1, 400, {kRed}), fixtures(401, 400, {kRed, true})),
         4 * 256},
        {"colours taking turns (no pile)",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 300; ++k)
             {
                 // Neighbours in the list differ in colour, so no run of one look forms although
                 // all 300 lie on one spot.
                 t.AddFixture(k + 1, {k % 2 == 0 ? kRed : kBlue});
             }
         },
         2 * 300},
        {"universes",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 600; ++k)
             {
                 // The lower 300 are unselected and the upper 300 selected, which makes two looks:
                 // 2 * 256 draws in one pass and all 600 in the other, 1,112 instead of 1,200.
                 t.AddUniverse(k + 1, {wxColour(), k >= 300});
             }
         },
         2 * 256 + 600},
        {"universes over fixtures",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 400; ++k)
             {
                 t.AddFixture(k + 1, {kRed});
             }
             for (unsigned k = 0; k < 300; ++k)
             {
                 // Added after the fixtures, so the universes cover them. Universe numbers start
                 // at 1 again, as the fixture IDs did.
                 t.AddUniverse(k + 1, {});
             }
         },
         2 * 256 + 256 + 300},
        {"network items, online and offline",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 600; ++k)
             {
                 // The status alternates between 1 and 3 from item to item while the selection
                 // changes once, at the middle. The bound is the same as for the universes, so the
                 // alternating status must not break up the piles.
                 t.AddItem(new tsNetworkItem(), k + 1, {wxColour(), k >= 300, k % 2 == 0 ? 1 : 3});
             }
         },
         2 * 256 + 600},
        {"consoles (a symbol of their own: no pile)",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 300; ++k)
             {
                 t.AddItem(new tsMANetworkItem(), k + 1, {});
             }
         },
         2 * 300},
        {"trackers (no pile)",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 300; ++k)
             {
                 // Selection repeats every three trackers and status every two, so the mix of both
                 // repeats every six.
                 t.AddTracker(k + 1, {wxColour(), k % 3 == 0, static_cast<int>(k % 2)});
             }
         },
         2 * 300},
        {"fixtures side by side (no pile)",
         [](PlanViewStack& t)
         {
             for (unsigned k = 0; k < 300; ++k)
             {
                 // Consecutive fixtures stand at x 0 and x 20 in turn: one look, but two spots.
                 t.AddFixture(k + 1, {kRed}, k % 2 == 0 ? 0.0 : 20.0);
             }
         },
         2 * 300},
    };
    for (const PileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Pool and list are emptied together. The view still points at m_Shown from the last
        // Paint, and the list is filled again before the next one.
        m_Pool.Clear(false, true, false);
        m_Shown.clear();
        c.fill(*this);
        for (float zoom : {1.0F, 0.2F, 0.4F, 3.0F})
        {
            SCOPED_TRACE(zoom);
            std::size_t whole = 0;
            std::size_t top = 0;
            // The picture with every object drawn is the reference; the collapsed one follows at
            // the same zoom with a fresh cache.
            const wxImage expected = Paint(false, zoom, &whole);
            const wxImage seen = Paint(true, zoom, &top);
            EXPECT_EQ(0, DifferentPixels(expected, seen));
            // Guards the reference itself: with collapsing off, each object is drawn once in each
            // of the two passes, so 600 objects make 1,200 draws.
            EXPECT_EQ(2 * m_Shown.size(), whole);
            // The pictures must match at all four zooms, but the bounds in the table are stated
            // for zoom 1.
            if (zoom == 1.0F)
            {
                EXPECT_LE(top, c.drawnAtMost);
            }
        }
    }
}
// The bottom of a pile changes its status (a live value, no property event): the tick after
// sees its stamp, and the live layer, which keeps its piles' tops between paints, shows its
// frame as drawing every object does.
TEST_F(PlanViewStack, AHiddenMembersNewStatusShowsAfterTheTick)
{
    for (unsigned k = 0; k < 600; ++k)
    {
        AddFixture(k + 1, {kRed});
    }
    const wxImage before = Paint(true, 1.0F);
    // Run once before the change, so that the later call has the new status to find.
    m_View->RefreshChangedObjects(true);
    const long builds = m_View->GetCacheBuildCount();
    // A second paint without invalidation must repeat the first, so a difference seen later comes
    // from the status.
    EXPECT_EQ(0, DifferentPixels(before, PaintAsItStands()));

    auto* bottom = dynamic_cast<tsFixture*>(m_Shown.front());
    ASSERT_NE(nullptr, bottom);
    // Set directly on the fixture, unlike AddFixture, which goes through the Status property.
    bottom->SetStatus(1);
    EXPECT_TRUE(m_View->RefreshChangedObjects(false));
    const wxImage seen = PaintAsItStands();
    // An unchanged build count shows that the cached picture was reused, so the new frame must
    // come from the live layer. The check has to come before Paint(false), which invalidates the
    // cache.
    ASSERT_EQ(builds, m_View->GetCacheBuildCount()) << "the picture was rendered again";
    EXPECT_GT(DifferentPixels(before, seen), 0) << "no frame";
    // Both checks are needed: the one above shows that something changed, this one that it is the
    // right picture.
    EXPECT_EQ(0, DifferentPixels(Paint(false, 1.0F), seen));
}

// The context a patch asks: sACN universe 1 is the test's own universe.
class OneUniverse : public tsFixtureContext
{
public:
    // Installs itself as the fixture context for as long as it lives. The destructor does not
    // touch m_Universe, so it may run after the pool has deleted the universe.
    explicit OneUniverse(tsUniverse& universe) : m_Universe(universe) { Install(this); }
    ~OneUniverse() override { Install(nullptr); }
    tsDmxOverrideTarget* FindUniverse(int type, int number) override
    {
        return type == 0 && number == 1 ? &m_Universe : nullptr;
    }
    tsDmxOverrideTarget* FindOrCreateUniverse(int type, int number) override
    {
        // Creates nothing: any universe but the test's own gives null here too.
        return FindUniverse(type, number);
    }
    bool ParseUniverseText(const wxString& text, int& type, int& number) override
    {
        // The text must be exactly s1; for other text type and number stay as they were.
        if (text != "s1")
        {
            return false;
        }
        type = 0;
        number = 1;
        return true;
    }

private:
    tsUniverse& m_Universe;
};

// Each kind of live change shows on the plan view's next tick, in a small view and in one of
// more objects than a tick once asked in turn (the changed ones last in its list): the tick
// asks for a repaint, and the picture then is the one drawing every object anew makes.
TEST_F(PlanViewStack, EachLiveChangeShowsOnTheNextTick)
{
    tsFixtureLibrary library;
    library.SetLibraryPath(testing_support::DataDir("FixtureViews") + "/fixture.txt");
    library.SetCustomLibraryPath(wxString());
    // The global points at a local object, so it is reset at the end of the test, before the
    // library goes.
    gFixtureLibrary = &library;
    struct Size
    {
        const char* name;
        unsigned others;
    };
    for (const Size& size : {Size{"small view", 0}, Size{"view of 6,000", 6000}})
    {
        SCOPED_TRACE(size.name);
        m_Pool.Clear(false, true, false);
        m_Shown.clear();
        for (unsigned k = 0; k < size.others; ++k)
        {
            // The others lie in one blue pile at x 0, while the objects that change get spots of
            // their own, where the pile does not hide them.
            AddFixture(k + 1, {kBlue}, 0.0);
        }
        auto* universe = new tsUniverse();
        // Type 0 and number 1 are the pair that OneUniverse answers for.
        universe->SetUniverseType(0);
        universe->SetUniverseNumber(1);
        universe->ApplyType();
        universe->FindProperty("Muliple_SendersExpected Senders")->SetValueFromVariant(long(1));
        universe->SetPosition(-120.0F, 60.0F, false);
        // Has to be in place before the wash is patched, since the patch looks up its universe
        // through the installed context.
        OneUniverse context(*universe);
        auto* wash = new tsFixture(); // intensity, red, green, blue and white at 11 to 15
        wash->SetId(size.others + 1);
        wash->SetLibraryFixture(library.FindFixture("Shop", "Wash", wxString()));
        ASSERT_NE(nullptr, wash->GetLibraryFixture());
        ASSERT_TRUE(wash->GetPatch().SetPatchTexts("s1.11", nullptr));
        wash->UpdatePatch();
        wash->SetPosition(60.0F, 60.0F, false);
        Take(wash, false); // before its universe: the pool deletes the fixture first
        Take(universe, false);
        auto* item = new tsNetworkItem();
        AddItem(item, 1, {wxColour(), false, tsNetworkItemStatus::Offline});
        item->SetPosition(-60.0F, -60.0F, false);

        tsReceiverCacheEntry entry;
        std::vector<std::uint8_t> values(512, 0);
        const auto receive = [&]
        {
            // The sender is selected on the first call alone. The entry is made anew for each view
            // size, so the new universe gets its sender selected as well.
            if (entry.lastSender == 0)
            {
                universe->SelectSender(1, entry);
                entry.lastSender = 1;
            }
            universe->ReceiveSacn(1, 100, values, 0);
        };
        // The changes run in this order and add up: none is undone, so each is compared with the
        // picture just before it. Universe status comes before received values and sends all
        // zeros, so the later step is the one that brings new levels.
        struct Change
        {
            const char* name;
            std::function<void()> apply;
        } changes[] = {
            {"fixture status", [&] { wash->SetStatus(1); }},
            {"universe status",
             [&]
             {
                 receive();
                 // 20 steps of 50 ms make 1,000 ms.
                 for (int t = 0; t < 20; ++t)
                 {
                     universe->OnTick(50); // a second of the main timer: data arrive
                 }
                 universe->ShowNewValues();
             }},
            {"received values",
             [&]
             {
                 // Index 0 is channel 1, so 10 to 14 are channels 11 to 15, the ones the wash is
                 // patched to.
                 for (std::size_t channel = 10; channel < 15; ++channel)
                 {
                     values[channel] = 200;
                 }
                 receive();
                 universe->ShowNewValues(); // the main timer's step
             }},
            {"network item status", [&] { item->SetStatus(tsNetworkItemStatus::Online); }},
            {"selection", [&] { wash->SetSelected(true, true); }},
            {"colour",
             [&]
             {
                 PropertyOf<kbColorProperty>(*item, wxString())->SetValue(kRed);
                 item->SendEvent(kbEVT_PROPERTY_CHANGED); // as the property grid does
             }},
        };
        Paint(true, 1.0F);
        m_View->RefreshChangedObjects(true);
        // Not started; it merely serves to build the event, and OnTimer is called directly, so the
        // test waits for no real time.
        wxTimer timer;
        for (const Change& change : changes)
        {
            SCOPED_TRACE(change.name);
            const wxImage before = PaintAsItStands();
            // Full and partial refreshes are added up, because either kind counts as a repaint.
            const long refreshes = m_View->GetFullRefreshCount() + m_View->GetPartialRefreshCount();
            change.apply();
            wxTimerEvent tick(timer);
            m_View->OnTimer(tick);
            EXPECT_GT(m_View->GetFullRefreshCount() + m_View->GetPartialRefreshCount(), refreshes)
                << "the tick asked for no repaint";
            const wxImage seen = PaintAsItStands();
            EXPECT_GT(DifferentPixels(before, seen), 0) << "nothing changed on the plan";
            EXPECT_EQ(0, DifferentPixels(Paint(false, 1.0F), seen));
            // The comparison above left collapsing off, so the collapsed picture is made again and
            // the refresh run once more before the next change.
            Paint(true, 1.0F);
            m_View->RefreshChangedObjects(true);
        }
        // Cleared while the context and the library are still in place, as both are set up outside
        // the pool.
        m_Pool.Clear(false, true, false);
        m_Shown.clear();
    }
    gFixtureLibrary = nullptr;
}
} // namespace
