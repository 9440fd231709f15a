// The plan view finds its objects through an index kept as they move and keeps what a repaint
// derives from them (the visible lists, the piles' tops) between repaints: after every way
// these can go stale its picture, its visible list and the object it hits at each point are
// those of a view that walks every object anew.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/tsCanvas.h"
#include "Object/kbColorProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbUndoController.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"
#include "tessra/common/Canvas/PlanViewTestKit.h"

namespace
{
const wxColour kIndexRed(200, 30, 30);
const wxColour kIndexBlue(30, 30, 200);

// Returns the first colour property in the object's list, or nullptr if it has none. Callers use
// the result directly, so it is for objects known to have one.
kbColorProperty* FixtureColourOf(kbObjectWithProperties& object)
{
    for (kbProperty* p : object.GetProperties())
    {
        if (auto* colour = dynamic_cast<kbColorProperty*>(p))
        {
            return colour;
        }
    }
    return nullptr;
}

class PlanViewIndex : public planviewtest::PlanViewFrame<tsCanvas>
{
protected:
    void SetUp() override
    {
        PlanViewFrame::SetUp();
        // The base set-up can skip the test, and then there is no view to build the second one
        // beside.
        if (IsSkipped())
        {
            return;
        }
        // The view that walks every object anew, beside the one that keeps its index.
        m_Fresh = new tsCanvas(m_View->GetParent(), 6001, "Plan View", &m_Pool);
        m_Fresh->SetSize(400, 300);
        m_Fresh->m_IndexObjects = false;
    }

    // Adds to the pool and to m_Shown but does not tell the view. Fill can thus hand over the
    // finished list once, and a test step can choose AddShownObject instead.
    tsFixture* AddFixture(unsigned id, double x, double y, const wxColour& colour)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        fixture->SetPosition(static_cast<float>(x), static_cast<float>(y), false);
        FixtureColourOf(*fixture)->SetValue(colour);
        m_Pool.Add(fixture);
        m_Shown.push_back(fixture);
        return fixture;
    }

    // A pile of 600 on the origin (400 red under 200 blue: more of one look than a pile's
    // top), a grid of 40 by 20 a spacing of 60 apart (most beyond the
    // view), universes beside the pile and a drawing object.
    void Fill()
    {
        // Ids run from 1 to 1400 over the pile and the grid, so the later fixture with id 5000
        // does not collide.
        unsigned id = 1;
        for (unsigned k = 0; k < 600; ++k)
        {
            m_Pile.push_back(AddFixture(id++, 0, 0, k < 400 ? kIndexRed : kIndexBlue));
        }
        for (unsigned k = 0; k < 800; ++k)
        {
            // For k = 421 the column is 21 and the row 10, giving (90,30), inside the view; the
            // last one, k = 799, lands at (1170,570), far outside. The casts come before the
            // subtraction because k is unsigned and 0 - 20 would wrap around.
            m_Spread.push_back(AddFixture(id++, (static_cast<double>(k % 40) - 20) * 60 + 30,
                                          (static_cast<double>(k / 40) - 10) * 60 + 30, kIndexRed));
        }
        for (unsigned k = 0; k < 20; ++k)
        {
            auto* universe = new tsUniverse();
            universe->SetUniverseNumber(k + 1);
            // All twenty share one point, which makes a second pile of another kind of object.
            universe->SetPosition(-150.0F, 90.0F, false);
            m_Pool.Add(universe);
            m_Shown.push_back(universe);
        }
        auto* box = new kbDrawObjectRectangle();
        box->SetSize(120, 40, false);
        box->SetPosition(60.0F, -100.0F, false);
        // The shape is updated after the size and position have been set, so that it follows both.
        box->UpdateShape();
        m_Pool.Add(box);
        m_Shown.push_back(box);
        m_View->SetObjects(&m_Shown);
    }

    // Marks the view as changed and drops its drawn layer, so the picture is made anew from what
    // the view currently knows about its objects and not copied from an earlier paint.
    static wxImage Picture(tsCanvas& view)
    {
        view.m_ViewChanged = true;
        view.InvalidateCache();
        wxBitmap bitmap(400, 300, 24);
        {
            wxMemoryDC dc(bitmap);
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            view.PaintView(gc.get(), view.GetZoom());
            dc.SelectObject(wxNullBitmap);
        }
        // The drawing objects are gone at the end of the block above, so the bitmap is free to be
        // converted.
        return bitmap.ConvertToImage();
    }

    // The fresh view shows the list anew, at the kept view's zoom and centre.
    void RenewFresh()
    {
        m_Fresh->SetObjects(&m_Shown);
        m_Fresh->GetZoomValue().Set(m_View->GetZoom());
        m_Fresh->GetViewXValue().Set(m_View->GetViewX());
        m_Fresh->GetViewYValue().Set(m_View->GetViewY());
    }

    // Compares the two views in three ways: pixel by pixel, by their visible lists and by the
    // object found at many points. The fresh view is renewed first, so a difference points to
    // something stale in the kept one.
    void ExpectSameAsFresh()
    {
        RenewFresh();
        const wxImage kept = Picture(*m_View);
        const wxImage fresh = Picture(*m_Fresh);
        // The loop below walks both buffers with one length, so unequal sizes must stop here. At
        // 400 by 300 that length is 360000 channel values.
        ASSERT_EQ(kept.GetSize(), fresh.GetSize());
        const std::size_t n = static_cast<std::size_t>(kept.GetWidth()) * kept.GetHeight() * 3;
        int different = 0;
        for (std::size_t k = 0; k < n; ++k)
        {
            different += kept.GetData()[k] != fresh.GetData()[k];
        }
        EXPECT_EQ(0, different) << "pixel channels differ";
        EXPECT_TRUE(m_Fresh->GetVisibleObjects() == m_View->GetVisibleObjects())
            << m_Fresh->GetVisibleObjects().size() << " visible, kept "
            << m_View->GetVisibleObjects().size();
        EXPECT_TRUE(m_Fresh->GetVisibleDrawObjects() == m_View->GetVisibleDrawObjects());
        // The view's area and a margin, every 7 units, and the objects' own centres.
        int misses = 0;
        const auto hit = [&](double x, double y)
        {
            // Finding nothing counts as agreement when both views find nothing.
            if (m_View->GetObjectAt(x, y) != m_Fresh->GetObjectAt(x, y))
            {
                ++misses;
            }
        };
        const double zoom = m_View->GetZoom();
        const double cx = m_View->GetViewX();
        const double cy = m_View->GetViewY();
        // At zoom 1 the points reach 260 by 200 units from the centre, past the view's half size
        // of 200 by 150. Range and step both scale with the zoom, so the number of points stays
        // about the same: at zoom 6 they reach 1560 units, in steps of 42.
        for (double x = cx - 260 * zoom; x <= cx + 260 * zoom; x += 7 * zoom)
        {
            for (double y = cy - 200 * zoom; y <= cy + 200 * zoom; y += 7 * zoom)
            {
                hit(x, y);
            }
        }
        for (kbObjectWithProperties* o : m_Shown)
        {
            const auto* c = static_cast<kbCanvasObjectWithProperties*>(o);
            hit(c->GetX(), c->GetY());
            // A second point half a size away from the position, less 3 units, tests the object's
            // extent as well as its centre.
            hit(c->GetX() + c->GetWidth() / 2 - 3, c->GetY() - c->GetHeight() / 2 + 3);
        }
        EXPECT_EQ(0, misses) << "points hit another object";
    }

    // Records the object's position as one undo step.
    void RecordPosition(kbCanvasObjectWithProperties& object)
    {
        // To be called before the move, since the step stores a copy of the position as it is now,
        // and that copy is what an undo puts back.
        m_Undo.BeginUndoStep();
        m_Undo.AddUndoValue(&object.GetPositionProperty(),
                            object.GetPositionProperty().GetValueCopy());
    }

    void TearDown() override
    {
        // The undo entries point at properties of objects in the pool, so they are dropped before
        // the base class tears down the rest.
        m_Undo.Clear();
        m_Pile.clear();
        m_Spread.clear();
        PlanViewFrame::TearDown();
    }

    tsCanvas* m_Fresh = nullptr;
    kbUndoController m_Undo;
    std::vector<tsFixture*> m_Pile;
    std::vector<tsFixture*> m_Spread;
};

// One step of the test: the name appears in a failure's trace and apply makes the change.
struct IndexChange
{
    const char* name;
    std::function<void()> apply;
};

TEST_F(PlanViewIndex, EveryWayTheKeptViewCanGoStaleShowsWhatAFreshWalkShows)
{
    Fill();
    // This first comparison makes the kept view build its index and lists, so that the changes
    // below have something to make stale.
    ASSERT_NO_FATAL_FAILURE(ExpectSameAsFresh());
    // These three carry a value from one step to a later one that reverses it.
    tsFixture* added = nullptr;
    wxRealPoint size;
    bool centred = false;
    // The helpers look the fixture up when called, not when the table is built. That matters for
    // middle, which names another fixture once an earlier pile member has been erased.
    const auto bottom = [&] { return m_Pile.front(); };
    const auto middle = [&] { return m_Pile[300]; };
    const auto far = [&] { return m_Spread.back(); }; // beyond the view
    // Row 10, column 21 of the grid, which starts at (90,30) inside the view.
    const auto near = [&] { return m_Spread[10 * 40 + 21]; };
    const IndexChange changes[] = {
        {"a fixture from beyond the view into it",
         [&]
         {
             RecordPosition(*far());
             far()->SetPosition(100.0F, 40.0F, false);
         }},
        {"undo of that move", [&] { m_Undo.Undo(); }},
        {"the pile's bottom onto a spread fixture",
         [&]
         {
             RecordPosition(*bottom());
             bottom()->SetPosition(static_cast<float>(near()->GetX()),
                                   static_cast<float>(near()->GetY()), false);
         }},
        {"undo of that move", [&] { m_Undo.Undo(); }},
        {"a pile member out of the view by the grid's cell", [&] { middle()->MoveBy(1000, 0); }},
        {"back by moving it", [&] { middle()->MoveBy(-1000, 0); }},
        {"a pile member's position typed",
         [&] { middle()->GetPositionProperty().SetValueFromVariant(wxVariant("x=30, y=-30")); }},
        {"back typed",
         [&] { middle()->GetPositionProperty().SetValueFromVariant(wxVariant("x=0, y=0")); }},
        {"a spread fixture resized over many cells",
         [&]
         {
             // Size and centring are saved by hand because this step records no undo; the next one
             // sets them back. At 900 by 700 the fixture is larger than the whole view at zoom 1.
             size = {near()->GetWidth(), near()->GetHeight()};
             centred = near()->GetOffsetX() != 0.0;
             near()->SetSize(900, 700, true);
         }},
        {"undo of the size",
         [&] { near()->SetSize(static_cast<float>(size.x), static_cast<float>(size.y), centred); }},
        {"a border made wider", [&] { near()->SetBorderWidth(12.0F); }},
        {"the border back", [&] { near()->SetBorderWidth(2.5F); }},
        {"all turned a quarter",
         [&]
         {
             // The positions of all shown objects go into a single undo step, so one Undo reverses
             // the whole turn. They have to be recorded before RotateAll changes them.
             m_Undo.BeginUndoStep();
             for (kbObjectWithProperties* o : m_Shown)
             {
                 auto& position =
                     static_cast<kbCanvasObjectWithProperties*>(o)->GetPositionProperty();
                 m_Undo.AddUndoValue(&position, position.GetValueCopy());
             }
             m_View->RotateAll();
         }},
        {"undo of the turn", [&] { m_Undo.Undo(); }},
        {"a fixture added on the pile",
         [&]
         {
             // AddFixture has already put it into m_Shown; AddShownObject then tells the kept view
             // about this one object without handing over the list again.
             added = AddFixture(5000, 0, 0, kIndexBlue);
             m_View->AddShownObject(added);
         }},
        {"the added one taken out (its undo)",
         [&]
         {
             // The fixture leaves the view but stays in the pool. It is taken out of m_Shown as
             // well, because the fresh view is filled from that list.
             m_View->RemoveObject(added);
             std::erase(m_Shown, added);
         }},
        {"the pile's bottom taken out",
         [&]
         {
             m_View->RemoveObject(bottom());
             std::erase(m_Shown, bottom());
         }},
        {"put back (on top of the list)",
         [&]
         {
             // The fixture is still in m_Pile and in the pool, so bottom() finds the same one; it
             // now stands last in the list instead of first.
             m_View->AddShownObject(bottom());
             m_Shown.push_back(bottom());
         }},
        {"a pile member deleted",
         [&]
         {
             // The pointer is taken first, then every list of the test and the undo entries forget
             // the fixture before the pool deletes it.
             tsFixture* gone = m_Pile[200];
             m_Pile.erase(m_Pile.begin() + 200); // the blue ones now from 399
             std::erase(m_Shown, gone);
             m_Undo.RemoveObjectEntries(gone);
             m_Pool.Remove(gone, true, true, true);
         }},
        {"the pile reordered (a new list)",
         [&]
         {
             // The objects are the same and only their order differs, so the pile's red members
             // now lie over the blue ones.
             std::reverse(m_Shown.begin(), m_Shown.end());
             m_View->SetObjects(&m_Shown);
         }},
        {"the list's order back",
         [&]
         {
             std::reverse(m_Shown.begin(), m_Shown.end());
             m_View->SetObjects(&m_Shown);
         }},
        {"a pile member's colour (its pile split)",
         [&]
         {
             // The old colour is recorded before the new one is set, and the event afterwards
             // announces the change to whoever listens to the object.
             m_Undo.BeginUndoStep();
             m_Undo.AddUndoValue(FixtureColourOf(*middle()),
                                 FixtureColourOf(*middle())->GetValueCopy());
             FixtureColourOf(*middle())->SetValue(wxColour(30, 200, 30));
             middle()->SendEvent(kbEVT_PROPERTY_CHANGED);
         }},
        {"undo of the colour", [&] { m_Undo.Undo(); }},
        {"the pile's blue top made see-through (the red beneath shows)",
         [&]
         {
             m_Undo.BeginUndoStep();
             // From 399 to the end are the 200 blue members, as one red member has been deleted.
             // They share one undo step, so the following Undo makes the whole top opaque again.
             for (std::size_t k = 399; k < m_Pile.size(); ++k)
             {
                 kbColorProperty* colour = FixtureColourOf(*m_Pile[k]);
                 m_Undo.AddUndoValue(colour, colour->GetValueCopy());
                 colour->SetValue(wxColour(30, 30, 200, 100));
                 m_Pile[k]->SendEvent(kbEVT_PROPERTY_CHANGED);
             }
         }},
        {"undo of the see-through", [&] { m_Undo.Undo(); }},
        {"a pile member selected", [&] { m_Pile[100]->SetSelected(true, true); }},
        {"deselected", [&] { m_Pile[100]->SetSelected(false, true); }},
        {"zoomed out", [&] { m_View->GetZoomValue().Set(6.0F); }},
        {"zoomed in", [&] { m_View->GetZoomValue().Set(0.4F); }},
        {"scrolled", [&] { m_View->ScrollBy(700.0F, -300.0F, 0); }},
        {"a fixture moved into the scrolled view",
         [&] { near()->SetPosition(700.0F, -300.0F, false); }},
        {"scrolled back and zoom 1",
         [&]
         {
             // The opposite of the earlier scroll, so the view is centred where it began.
             m_View->ScrollBy(-700.0F, 300.0F, 0);
             m_View->GetZoomValue().Set(1.0F);
         }},
    };
    // The steps run in order on the same two views and build on each other; many undo the one
    // before, so moving or dropping one changes what the later ones start from.
    for (const IndexChange& change : changes)
    {
        SCOPED_TRACE(change.name);
        change.apply();
        // A fatal failure ends the run here, while an ordinary difference is reported under the
        // step's name and the remaining steps still run.
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsFresh());
    }
}
} // namespace
