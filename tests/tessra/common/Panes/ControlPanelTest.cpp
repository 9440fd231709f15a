// The control-panel container: which sub-panel a selection shows, that sub-panels are kept,
// how ticks merge bursts of events, and the control-panel button's look.
#include <memory>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "Theme/tsScaleFactor.h"
#include "Object/kbPool.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanel.h"
#include "Panes/tsControlPanelStandIn.h"
#include "Panes/tsControlPanelUniverse.h"
#include "Panes/tsControlPanelVEKNode.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraMain/tsLayout.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
using Kind = tsControlPanel::Kind;

// Holds one object for each kind of selection, all in one pool that the container listens to. No
// timer is relied on: tests pass time by calling Tick with milliseconds, so refreshes come at
// known points.
class ControlPanelTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "control", wxDefaultPosition, wxSize(400, 400));
        m_Panel = new tsControlPanel(m_Frame, wxID_ANY, &m_Pool);
        m_Frame->Show();
        // A braced list in a range-for needs one element type, hence the casts to the common base.
        // The objects join after the container was made, so it has to learn of them from the pool.
        for (kbObjectWithProperties* object : {static_cast<kbObjectWithProperties*>(&m_Fixture),
                                               static_cast<kbObjectWithProperties*>(&m_Universe),
                                               static_cast<kbObjectWithProperties*>(&m_Group),
                                               static_cast<kbObjectWithProperties*>(&m_Node),
                                               static_cast<kbObjectWithProperties*>(&m_Layout)})
        {
            m_Pool.Add(object);
        }
    }
    void TearDown() override
    {
        // The frame is null when SetUp was skipped.
        if (m_Frame != nullptr)
        {
            // The container lets go of the pool first. Destroying a top-level frame only schedules
            // its deletion, and the pump afterwards gives that deletion time to happen while the
            // pool still exists.
            m_Panel->DetachPool();
            m_Frame->Destroy();
            PumpEvents(20);
        }
    }
    // Makes the object the only selected one and lets the container refresh. The true arguments
    // matter: the container reacts to the selection events.
    void Select(kbObjectWithProperties& object)
    {
        m_Pool.DeselectAll(true);
        object.SetSelected(true, true);
        // Two ticks: the first may fall short of the refresh interval.
        m_Panel->Tick(50);
        m_Panel->Tick(50);
    }

    kbPool m_Pool;
    tsFixture m_Fixture;
    tsUniverse m_Universe;
    tsGroup m_Group;
    tsVEKNodeV2 m_Node;
    tsLayout m_Layout;
    wxFrame* m_Frame = nullptr;
    tsControlPanel* m_Panel = nullptr;
};

TEST_F(ControlPanelTest, SelectionChoosesAndKeepsTheSubPanelOfItsKind)
{
    EXPECT_EQ(m_Panel->GetCurrent(), nullptr);
    Select(m_Fixture);
    // Kept so that a later selection of the fixture can be shown to bring back this same window
    // instead of a new one.
    wxWindow* fixturePanel = m_Panel->GetCurrent();
    ASSERT_NE(fixturePanel, nullptr);
    EXPECT_EQ(fixturePanel, m_Panel->GetSubPanel(Kind::Fixture));
    EXPECT_TRUE(fixturePanel->IsShown());

    Select(m_Universe);
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetSubPanel(Kind::Universe));
    EXPECT_FALSE(fixturePanel->IsShown());
    EXPECT_EQ(static_cast<tsControlPanelUniverse*>(m_Panel->GetCurrent())->GetUniverse(),
              &m_Universe);

    Select(m_Fixture);
    EXPECT_EQ(m_Panel->GetCurrent(), fixturePanel);
    EXPECT_TRUE(fixturePanel->IsShown());

    Select(m_Node);
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetSubPanel(Kind::Node));

    // A group never stays selected itself (it selects its members), so a layout stands
    // for the kinds without a panel of their own.
    Select(m_Layout);
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetPlaceholder());
    EXPECT_TRUE(m_Panel->GetPlaceholder()->IsShown());
    EXPECT_FALSE(m_Panel->GetSubPanel(Kind::Node)->IsShown());

    // Clearing the selection hides what was shown; it stays the current one.
    Select(m_Fixture);
    // An empty selection names no kind, so the container hides the panel but has nothing to
    // replace it with.
    m_Pool.DeselectAll(true);
    m_Panel->Tick(100);
    EXPECT_EQ(m_Panel->GetCurrent(), fixturePanel);
    EXPECT_FALSE(fixturePanel->IsShown());
    testing_support::SaveScreenshot("control-panel", m_Frame);
}

TEST_F(ControlPanelTest, KindsFollowTheClassAndTheSelectionCount)
{
    // The class decides the kind: three selected universes still give the universe panel, and a
    // group gets the placeholder.
    EXPECT_EQ(tsControlPanel::KindFor(m_Fixture, 1), Kind::Fixture);
    EXPECT_EQ(tsControlPanel::KindFor(m_Universe, 3), Kind::Universe);
    EXPECT_EQ(tsControlPanel::KindFor(m_Node, 1), Kind::Node);
    EXPECT_EQ(tsControlPanel::KindFor(m_Group, 1), Kind::Placeholder);
    EXPECT_EQ(tsControlPanel::KindFor(m_Layout, 1), Kind::Placeholder);
}

TEST_F(ControlPanelTest, TicksMergeBurstsIntoOneRefreshPer100Ms)
{
    // Lets more than 100 ms pass before the burst, so the 50 ms tick after it may refresh at once.
    m_Panel->Tick(200);
    // The last round, i = 19, leaves the fixture deselected, which is why it is selected once more
    // below.
    for (int i = 0; i < 20; ++i)
    {
        m_Fixture.SetSelected(i % 2 == 0, true);
    }
    m_Fixture.SetSelected(true, true);
    EXPECT_TRUE(m_Panel->IsRefreshPending());
    m_Panel->Tick(50);
    EXPECT_FALSE(m_Panel->IsRefreshPending());
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetSubPanel(Kind::Fixture));

    // 60 ms after a refresh an event waits until 100 ms of ticks have passed.
    m_Panel->Tick(50);
    // The universe is selected before the fixture is dropped, so the selection is never empty in
    // between. The two events share one refresh.
    m_Universe.SetSelected(true, true);
    m_Fixture.SetSelected(false, true);
    // Brings the time since the refresh to 50 + 10 = 60 ms, still too short. The next 50 make it
    // 110, and the refresh runs.
    m_Panel->Tick(10);
    EXPECT_TRUE(m_Panel->IsRefreshPending());
    m_Panel->Tick(50);
    EXPECT_FALSE(m_Panel->IsRefreshPending());
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetSubPanel(Kind::Universe));
}

TEST_F(ControlPanelTest, HiddenPaneConsumesTheRefreshAndObjectsAddedLaterAreHeard)
{
    // While hidden, the container uses up the pending refresh without creating a sub-panel.
    // Showing it again therefore needs the explicit update below, as no refresh is left waiting.
    m_Panel->Hide();
    Select(m_Fixture);
    EXPECT_FALSE(m_Panel->IsRefreshPending());
    EXPECT_EQ(m_Panel->GetCurrent(), nullptr);
    m_Panel->Show();
    m_Panel->UpdateForSelection();
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetSubPanel(Kind::Fixture));

    // A show load: objects added in a bulk update are listened to once it ends.
    tsUniverse loaded;
    m_Pool.BeginUpdate();
    m_Pool.Add(&loaded);
    m_Pool.EndUpdate();
    // Uses up what the load left pending, so the mark checked below can only come from the new
    // object.
    m_Pool.DeselectAll(true);
    m_Panel->Tick(100);
    loaded.SetSelected(true, true);
    EXPECT_TRUE(m_Panel->IsRefreshPending());
    m_Panel->Tick(100);
    EXPECT_EQ(m_Panel->GetCurrent(), m_Panel->GetSubPanel(Kind::Universe));
    // The object is a local and has to leave the pool before the test returns.
    m_Pool.Remove(&loaded, true);
    loaded.SetSelected(false, true);
    m_Panel->Tick(100);
    EXPECT_FALSE(m_Panel->IsRefreshPending());
}

TEST_F(ControlPanelTest, SubPanelsDropTheirObjectWhenItLeavesThePoolOrIsDestroyed)
{
    Select(m_Universe);
    auto* keypad = dynamic_cast<tsControlPanelUniverse*>(m_Panel->GetSubPanel(Kind::Universe));
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(keypad->GetUniverse(), &m_Universe);
    // The sub-panel is kept while other kinds are shown, so it must drop its universe when the
    // pool announces the removal, or it would hold a stale pointer.
    m_Pool.Remove(&m_Universe, true);
    EXPECT_EQ(keypad->GetUniverse(), nullptr);
    // Release writes nothing now: there is no universe to write to.
    keypad->ReleaseAll();

    Select(m_Node);
    auto* nodes = dynamic_cast<tsControlPanelVEKNode*>(m_Panel->GetSubPanel(Kind::Node));
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->GetNode(), &m_Node);
    {
        // Taken out without a pool event, a device still announces its own destruction.
        auto* flushed = new tsVEKNodeV2;
        m_Pool.Add(flushed);
        Select(*flushed);
        // The kept node panel is the same window as before and only changes its node.
        EXPECT_EQ(nodes->GetNode(), flushed);
        // False keeps the pool silent, so the pointer can only be cleared by the node's own notice
        // during the delete.
        m_Pool.Remove(flushed, false);
        delete flushed;
        EXPECT_EQ(nodes->GetNode(), nullptr);
    }
}

TEST_F(ControlPanelTest, ButtonWearsTheControlPanelColours)
{
    // Fixes the global scale, so the minimum size can be compared with plain pixels.
    gScaleFactor = 1.0f;
    auto* button = new tsCPButton(m_Frame, wxID_ANY, "Go");
    EXPECT_EQ(button->GetFaceColour(0), wxColour(0, 0, 109));
    EXPECT_EQ(button->GetFaceColour(2), wxColour(0, 0, 45));
    EXPECT_EQ(button->GetBorderColour(0), wxColour(112, 112, 112));
    EXPECT_EQ(button->GetBorderColour(1), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetBorderColour(4), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetTextColourAt(0), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetTextColourAt(2), wxColour(112, 112, 112));
    EXPECT_EQ(button->GetCornerColour(), wxColour(70, 70, 70));
    // A lower bound only, because the label may need more room than 25 pixels.
    EXPECT_GE(button->GetMinSize().GetWidth(), 25);
    EXPECT_GE(button->GetMinSize().GetHeight(), 25);
}
} // namespace
