// The plan-view page: what passes its fixed filter reaches the plan view, pool changes refresh
// it (once per bulk update), filter columns grow by the list properties of new kinds, Shift+Enter
// hands the parent a filled tab description, and a detached page ignores the pool.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Canvas/tsCanvas.h"
#include "Canvas/tsFilterCanvas.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbPool.h"
#include "TabPanel/tsTabInfo.h"
#include "support/WxTest.h"
#include "tessra/common/Canvas/PlanViewTestKit.h"

namespace
{
using planviewtest::PlainThing;
using planviewtest::PlanThing;

// Puts a real page into a visible frame over a pool the test fills itself, then reads back what
// the page's view shows. Objects, pool and windows have separate owners: m_Things owns the
// objects, m_Pool only points at them, and the frame takes the page with it. TearDown therefore
// removes the windows first and empties the pool next; the objects go last, with the members.
class FilterView : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base class only leaves that SetUp, so it has to be asked for again here.
        // m_Frame then stays null, which TearDown checks.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "plan", wxDefaultPosition, wxSize(600, 400));
        m_Owner = new wxPanel(m_Frame);
        m_Owner->Bind(kbEVT_FILTER_ENTER,
                      [this](wxCommandEvent& e)
                      {
                          // The event carries the description as a raw pointer. The test becomes
                          // its owner here, and the event is left without a second pointer to it.
                          m_Handed.reset(static_cast<tsTabInfo*>(e.GetClientData()));
                          e.SetClientData(nullptr);
                      });
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // Destroy only queues a top-level window for deletion. Pumping the events makes the
            // frame and its page really go while the pool still exists.
            m_Frame->Destroy();
            testing_support::PumpEvents(0);
        }
        // Being declared later, m_Things is destroyed before m_Pool, so the pool has to forget the
        // objects now or it would hold dead pointers.
        m_Pool.Clear(false, false, false);
    }
    tsFilterCanvas* MakePage(const wxString& filter)
    {
        auto* page = new tsFilterCanvas(m_Owner, wxID_ANY, &m_Pool, "Stage", filter);
        page->SetSize(500, 350);
        return page;
    }
    PlanThing* Add(const wxString& kind)
    {
        // The size is read before the push, so successive objects get 0, 10, 20 and so on, and the
        // index in m_Things is the order of creation.
        m_Things.push_back(std::make_unique<PlanThing>(kind, 10.0 * m_Things.size(), 0));
        m_Pool.Add(m_Things.back().get());
        return m_Things.back().get();
    }
    static bool Shows(tsFilterCanvas& page, kbObjectWithProperties* object)
    {
        const kbObjectWithPropertiesPool& shown = page.GetView()->GetObjects();
        return std::find(shown.begin(), shown.end(), object) != shown.end();
    }

    kbPool m_Pool;
    std::vector<std::unique_ptr<PlanThing>> m_Things;
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Owner = nullptr;
    std::unique_ptr<tsTabInfo> m_Handed;
};

TEST_F(FilterView, ShowsOnlyWhatPassesTheFixedFilterAndFollowsThePool)
{
    PlanThing* first = Add("Universe");
    Add("Fixture");
    PlainThing group("Group");
    m_Pool.Add(&group);
    tsFilterCanvas* page = MakePage("GenericDescription==Universe");
    EXPECT_EQ(1u, page->GetView()->GetObjects().size());
    EXPECT_TRUE(Shows(*page, first));

    Add("Fixture");
    EXPECT_EQ(1u, page->GetView()->GetObjects().size());
    PlanThing* second = Add("Universe");
    EXPECT_TRUE(Shows(*page, second)); // at once, no timer
    EXPECT_EQ(2u, page->GetView()->GetObjects().size());
    // The view listens to exactly what it shows.
    EXPECT_EQ(1u, second->GetReferences().size());
    // Index 1 is the first Fixture, which the filter kept out.
    EXPECT_TRUE(m_Things[1]->GetReferences().empty());

    m_Pool.Remove(first);
    EXPECT_FALSE(Shows(*page, first));
    EXPECT_TRUE(first->GetReferences().empty());

    // A new filter is applied to what the pool already holds: both Fixtures come in and the
    // remaining Universe goes out.
    page->SetFilter("GenericDescription==Fixture");
    EXPECT_EQ(2u, page->GetView()->GetObjects().size());
    EXPECT_FALSE(Shows(*page, second));
    // The group is a local that dies with the test body, before TearDown clears the pool.
    m_Pool.Remove(&group);
}

TEST_F(FilterView, AnEmptyFilterShowsEveryCanvasObjectButNoOthers)
{
    Add("Fixture");
    Add("Network Item");
    PlainThing group("Group");
    m_Pool.Add(&group);
    tsFilterCanvas* page = MakePage("");
    EXPECT_EQ(2u, page->GetView()->GetObjects().size());
    EXPECT_FALSE(Shows(*page, &group));
    m_Pool.Remove(&group);
}

TEST_F(FilterView, OneRefreshForABulkUpdateAtItsEnd)
{
    tsFilterCanvas* page = MakePage("GenericDescription==Fixture");
    // Only the difference counts, since opening the page may already have refreshed it.
    const long before = page->GetPoolRefreshCount();
    m_Pool.BeginUpdate();
    for (int i = 0; i < 200; ++i)
    {
        Add("Fixture");
    }
    EXPECT_EQ(before, page->GetPoolRefreshCount());
    EXPECT_TRUE(page->GetView()->GetObjects().empty());
    m_Pool.EndUpdate();
    EXPECT_EQ(before + 1, page->GetPoolRefreshCount());
    EXPECT_EQ(200u, page->GetView()->GetObjects().size());
}

TEST_F(FilterView, FilterColumnsGrowByNewKindsAndNeverShrink)
{
    Add("Fixture");
    tsFilterCanvas* page = MakePage("");
    // Asks the box anew on each call, so later checks see columns added in the meantime.
    const auto labels = [&] { return page->GetFilterBox()->GetCompletions(); };
    EXPECT_EQ(wxArrayString(1, "Fixture"), page->GetSeenTypes());
    EXPECT_NE(wxNOT_FOUND, labels().Index("Fixture Note"));
    EXPECT_EQ(wxNOT_FOUND, labels().Index("Hidden")); // not a list property
    EXPECT_EQ(wxNOT_FOUND, labels().Index("Universe Note"));

    PlanThing* universe = Add("Universe");
    EXPECT_NE(wxNOT_FOUND, labels().Index("Universe Note"));
    // The only Universe leaves the pool, yet its column and its kind are kept.
    m_Pool.Remove(universe);
    EXPECT_NE(wxNOT_FOUND, labels().Index("Universe Note"));
    EXPECT_EQ(2u, page->GetSeenTypes().size());
}

TEST_F(FilterView, ShiftEnterHandsTheParentAFilledDescription)
{
    tsFilterCanvas* page = MakePage("GenericDescription==Fixture");
    page->GetView()->GetState().SavePreset(4, "Front", "x");
    wxCommandEvent enter(kbEVT_FILTER_ENTER, wxID_ANY);
    // ProcessEvent returns after the handlers have run, so m_Handed can be checked on the next
    // line without pumping events.
    page->GetFilterBox()->GetEventHandler()->ProcessEvent(enter);
    ASSERT_NE(nullptr, m_Handed);
    EXPECT_EQ("tsFilterCanvas", m_Handed->m_PageKind);
    EXPECT_EQ("Stage", m_Handed->m_Name);
    EXPECT_EQ("GenericDescription==Fixture", m_Handed->m_Filter);
    EXPECT_EQ(0x17D, m_Handed->m_ViewOptions);
    EXPECT_EQ("Front", m_Handed->m_Presets[4].m_Name);
    EXPECT_FLOAT_EQ(1.0F, m_Handed->m_Zoom);
}

TEST_F(FilterView, ADetachedPageIgnoresThePoolAndLetsGoOfIt)
{
    Add("Fixture");
    tsFilterCanvas* page = MakePage("");
    EXPECT_EQ(1u, m_Pool.GetReferences().size());
    page->DetachDocument();
    EXPECT_TRUE(m_Pool.GetReferences().empty());
    EXPECT_TRUE(page->GetView()->GetObjects().empty());
    EXPECT_TRUE(m_Things[0]->GetReferences().empty());
    Add("Fixture");
    EXPECT_TRUE(page->GetView()->GetObjects().empty());
    page->GetView()->DeleteSelectedObjects(); // no pool: nothing to act on
    // Both objects are still in the pool, so the deletion above took nothing.
    EXPECT_EQ(2u, m_Pool.GetCount());
}

TEST_F(FilterView, APoolDeletedBeforeThePageLeavesNothingDangling)
{
    auto pool = std::make_unique<kbPool>();
    PlanThing thing("Fixture");
    pool->Add(&thing);
    auto* page = new tsFilterCanvas(m_Owner, wxID_ANY, pool.get(), "Stage", "");
    EXPECT_EQ(1u, page->GetView()->GetObjects().size());
    // The pool does not own the local object, so it is emptied before it is deleted.
    pool->Clear(false, false, false);
    pool.reset();
    EXPECT_EQ(nullptr, page->GetPool());
    EXPECT_EQ(nullptr, page->GetView()->GetPool());
    // The page goes after its pool here, the reverse of what TearDown does, so its own clean-up
    // must manage without one.
    page->Destroy();
    testing_support::PumpEvents(0);
}
} // namespace
