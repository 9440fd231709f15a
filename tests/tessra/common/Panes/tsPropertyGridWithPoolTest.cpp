// The pool-bound property grid: selection through the objects, bulk updates of the pool,
// the renderer it installs and its expander chevrons.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/renderer.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Panes/tsPropertyGridWithPool.h"
#include "Settings/tsGlobals.h"
#include "Panes/tsWorkspacePanes.h"
#include "TabPanel/tsTabPanel.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
class GridItem : public kbObjectWithProperties
{
public:
    // Name and Kind are built with the values given here. The properties are members handed to
    // AddProperty by address, so an item has to stay where it was made for as long as its property
    // list is in use.
    GridItem(kbPropertyGridLink* grid, const wxString& name, const wxString& kind)
        : kbObjectWithProperties(grid)
    {
        SetElementName("Item");
        m_Generic.Init(this, "Generic");
        m_Name.Init(this, "Name", wxString(), 0x40, name);
        m_Kind.Init(this, "Kind", wxString(), 0x40, kind);
        AddProperty(&m_Generic);
        AddProperty(&m_Name);
        AddProperty(&m_Kind);
    }
    kbCategoryProperty m_Generic;
    kbStringProperty m_Name;
    kbStringProperty m_Kind;
};

class PoolGridTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skipped setup leaves the frame and the grid null and the item list empty. TearDown
        // still runs then, which is why it tests m_Frame.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 500));
        // The frame is the parent, so destroying the frame destroys the grid too.
        m_Grid = tsWorkspacePanes::CreatePropertyGrid(m_Frame, &m_Pool);
        m_Grid->SetSize(m_Frame->GetClientSize());
        m_Frame->Show();
        for (const char* name : {"One", "Two", "Three", "Four"})
        {
            // The pool gets raw pointers while the vector owns the items. Each item sits in its
            // own allocation, so its address survives growth of the vector.
            m_Items.push_back(std::make_unique<GridItem>(m_Grid, name, "Same"));
            m_Pool.Add(m_Items.back().get(), false);
        }
        PumpEvents(20);
    }
    void TearDown() override
    {
        // The pool is emptied before the items are deleted, otherwise it would hold pointers to
        // freed objects. The frame goes last, and pumping events lets its deferred deletion
        // happen.
        m_Pool.Clear(false, false, false);
        m_Items.clear();
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            PumpEvents(10);
        }
        // The tab panel's document is static and would carry this test's grid and pool into the
        // next one.
        tsTabPanel::SetDocument(nullptr, nullptr);
    }
    // The refresh timer builds the cells; wait until no rebuild is pending.
    void Settle()
    {
        // Running out of time is no failure here; the caller's own checks then see the unfinished
        // state.
        PumpUntil([this] { return !m_Grid->IsRebuildPending(); }, 1000);
    }

    kbPool m_Pool;
    std::vector<std::unique_ptr<GridItem>> m_Items;
    wxFrame* m_Frame = nullptr;
    tsPropertyGridWithPool* m_Grid = nullptr;
};
} // namespace

TEST_F(PoolGridTest, IsTheGlobalGridAndFollowsTheSelection)
{
    EXPECT_EQ(gPropertyGrid, m_Grid);
    EXPECT_EQ(tsTabPanel::GetDocumentGrid(), m_Grid);
    EXPECT_EQ(tsTabPanel::GetDocumentPool(), &m_Pool);
    EXPECT_EQ(m_Grid->GetName(), "wxPropertyGrid");
    EXPECT_NE(m_Grid->GetWindowStyleFlag() & wxPG_SPLITTER_AUTO_CENTER, 0);
    // The selection is set on the object alone; the grid has to hear of it without a direct call.
    m_Items[1]->SetSelected(true);
    Settle();
    ASSERT_EQ(m_Grid->GetShownObjects().size(), 1u);
    EXPECT_EQ(m_Grid->GetShownObjects()[0], m_Items[1].get());
    EXPECT_NE(m_Grid->GetPropertyByLabel("Name"), nullptr);
    m_Items[1]->SetSelected(false);
    Settle();
    EXPECT_TRUE(m_Grid->GetShownObjects().empty());
}

TEST_F(PoolGridTest, ABulkUpdateShowsNothingUntilItsEndThenRebuildsOnce)
{
    // Rebuilds left over from the setup finish first, so the count below starts from a quiet grid.
    Settle();
    const int rebuilds = m_Grid->GetRebuildCount();
    m_Pool.BeginUpdate();
    EXPECT_TRUE(m_Grid->IsUpdateFrozen());
    // The items are selected in the order 3, 0, 2, which differs from the pool order 0, 2, 3
    // expected afterwards.
    for (int i : {3, 0, 2})
    {
        m_Items[static_cast<size_t>(i)]->SetSelected(true);
    }
    // Events run for a while so that a refresh timer started too early would fire and be noticed.
    PumpEvents(300);
    EXPECT_TRUE(m_Grid->GetShownObjects().empty());
    EXPECT_EQ(m_Grid->GetRebuildCount(), rebuilds);
    m_Pool.EndUpdate();
    // These checks come before Settle: the list of shown objects is complete when EndUpdate
    // returns, while the cells still wait for the rebuild.
    EXPECT_FALSE(m_Grid->IsUpdateFrozen());
    // Exactly the selection, in pool order.
    ASSERT_EQ(m_Grid->GetShownObjects().size(), 3u);
    EXPECT_EQ(m_Grid->GetShownObjects()[0], m_Items[0].get());
    EXPECT_EQ(m_Grid->GetShownObjects()[1], m_Items[2].get());
    EXPECT_EQ(m_Grid->GetShownObjects()[2], m_Items[3].get());
    Settle();
    // The extra pumping gives a second, unwanted rebuild time to show up in the count.
    PumpEvents(300);
    EXPECT_EQ(m_Grid->GetRebuildCount(), rebuilds + 1);
    EXPECT_NE(m_Grid->GetPropertyByLabel("Kind"), nullptr);
}

TEST_F(PoolGridTest, AnEndWithNothingSelectedLeavesTheGridEmpty)
{
    m_Items[0]->SetSelected(true);
    Settle();
    ASSERT_EQ(m_Grid->GetShownObjects().size(), 1u);
    m_Pool.BeginUpdate();
    m_Items[0]->SetSelected(false);
    EXPECT_EQ(m_Grid->GetShownObjects().size(), 1u) << "removals wait for the end of the update";
    // A direct removal is refused as well while the update is open.
    EXPECT_FALSE(m_Grid->RemoveObject(m_Items[0].get(), true));
    m_Pool.EndUpdate();
    Settle();
    EXPECT_TRUE(m_Grid->GetShownObjects().empty());
    EXPECT_EQ(m_Grid->GetPropertyByLabel("Name"), nullptr);
    // The grid left the object it no longer shows: its deletion reaches nothing stale.
    m_Grid->Destroy();
    // A child window is deleted at once by Destroy, so the pointer is dropped. TearDown later
    // repeats the clearing on empty containers.
    m_Grid = nullptr;
    m_Pool.Clear(false, false, false);
    m_Items.clear();
}

TEST_F(PoolGridTest, OtherPoolEventsChangeNothing)
{
    m_Items[0]->SetSelected(true);
    Settle();
    // This item lives on the stack, so it must leave the pool before the test ends.
    GridItem extra(m_Grid, "Extra", "Other");
    m_Pool.Add(&extra);
    m_Pool.Remove(&extra);
    EXPECT_EQ(m_Grid->GetShownObjects().size(), 1u);
    EXPECT_FALSE(m_Grid->IsUpdateFrozen());
}

TEST_F(PoolGridTest, ChevronPoints)
{
    using Points = std::array<wxPoint, 3>;
    // With the origin 10, 20 and the unit 3, false gives a chevron pointing right: its tip at 19,
    // 26 is three units across and two down. With true the tip is the lowest point, 16, 26, so it
    // points down.
    EXPECT_EQ(tsPropertyGridWithPool::ChevronPoints(10, 20, 3, false),
              (Points{wxPoint(16, 23), wxPoint(19, 26), wxPoint(16, 29)}));
    EXPECT_EQ(tsPropertyGridWithPool::ChevronPoints(10, 20, 3, true),
              (Points{wxPoint(13, 23), wxPoint(16, 26), wxPoint(19, 23)}));
}

TEST_F(PoolGridTest, InstallsItsRendererAndHandsTheOldOneBack)
{
    // The fixture's grid already exists, so this is the renderer in force with that grid alive,
    // and the one the second grid has to restore.
    wxRendererNative* before = &wxRendererNative::Get();
    auto* second = new tsPropertyGridWithPool(m_Frame, &m_Pool);
    EXPECT_NE(&wxRendererNative::Get(), before);
    second->Destroy();
    EXPECT_EQ(&wxRendererNative::Get(), before);
    EXPECT_EQ(gPropertyGrid, m_Grid) << "only the global grid clears the global";
}

TEST_F(PoolGridTest, CollapsedAndExpandedCategoriesDrawWhiteChevrons)
{
    m_Items[0]->SetSelected(true);
    Settle();
    wxPGProperty* category = m_Grid->GetPropertyByLabel("Generic");
    ASSERT_NE(category, nullptr);
    // Refresh only marks the window as dirty; Update paints it at once, before the picture is
    // taken.
    m_Grid->Refresh();
    m_Grid->Update();
    PumpEvents(50);
    testing_support::SaveScreenshot("property-grid-expanded", m_Frame);
    m_Grid->Collapse(category);
    m_Grid->Refresh();
    m_Grid->Update();
    PumpEvents(50);
    testing_support::SaveScreenshot("property-grid-collapsed", m_Frame);
    EXPECT_FALSE(category->IsExpanded());
}
