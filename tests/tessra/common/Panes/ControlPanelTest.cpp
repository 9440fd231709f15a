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
        m_frame = new wxFrame(nullptr, wxID_ANY, "control", wxDefaultPosition, wxSize(400, 400));
        m_panel = new tsControlPanel(m_frame, wxID_ANY, &m_pool);
        m_frame->Show();
        for (kbObjectWithProperties* object : {static_cast<kbObjectWithProperties*>(&m_fixture),
                                               static_cast<kbObjectWithProperties*>(&m_universe),
                                               static_cast<kbObjectWithProperties*>(&m_group),
                                               static_cast<kbObjectWithProperties*>(&m_node),
                                               static_cast<kbObjectWithProperties*>(&m_layout)})
        {
            m_pool.Add(object);
        }
    }
    void TearDown() override
    {
        if (m_frame != nullptr)
        {
            m_panel->DetachPool();
            m_frame->Destroy();
            PumpEvents(20);
        }
    }
    void Select(kbObjectWithProperties& object)
    {
        m_pool.DeselectAll(true);
        object.SetSelected(true, true);
        // Two ticks: the first may fall short of the refresh interval.
        m_panel->Tick(50);
        m_panel->Tick(50);
    }

    kbPool m_pool;
    tsFixture m_fixture;
    tsUniverse m_universe;
    tsGroup m_group;
    tsVEKNodeV2 m_node;
    tsLayout m_layout;
    wxFrame* m_frame = nullptr;
    tsControlPanel* m_panel = nullptr;
};

TEST_F(ControlPanelTest, SelectionChoosesAndKeepsTheSubPanelOfItsKind)
{
    EXPECT_EQ(m_panel->GetCurrent(), nullptr);
    Select(m_fixture);
    wxWindow* fixturePanel = m_panel->GetCurrent();
    ASSERT_NE(fixturePanel, nullptr);
    EXPECT_EQ(fixturePanel, m_panel->GetSubPanel(Kind::Fixture));
    EXPECT_TRUE(fixturePanel->IsShown());

    Select(m_universe);
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetSubPanel(Kind::Universe));
    EXPECT_FALSE(fixturePanel->IsShown());
    EXPECT_EQ(static_cast<tsControlPanelStandIn*>(m_panel->GetCurrent())->GetObject(), &m_universe);

    Select(m_fixture);
    EXPECT_EQ(m_panel->GetCurrent(), fixturePanel);
    EXPECT_TRUE(fixturePanel->IsShown());

    Select(m_node);
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetSubPanel(Kind::Node));

    // A group never stays selected itself (it selects its members), so a layout stands
    // for the kinds without a panel of their own.
    Select(m_layout);
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetPlaceholder());
    EXPECT_TRUE(m_panel->GetPlaceholder()->IsShown());
    EXPECT_FALSE(m_panel->GetSubPanel(Kind::Node)->IsShown());

    // Clearing the selection hides what was shown; it stays the current one.
    Select(m_fixture);
    m_pool.DeselectAll(true);
    m_panel->Tick(100);
    EXPECT_EQ(m_panel->GetCurrent(), fixturePanel);
    EXPECT_FALSE(fixturePanel->IsShown());
    testing_support::SaveScreenshot("control-panel", m_frame);
}

TEST_F(ControlPanelTest, KindsFollowTheClassAndTheSelectionCount)
{
    EXPECT_EQ(tsControlPanel::KindFor(m_fixture, 1), Kind::Fixture);
    EXPECT_EQ(tsControlPanel::KindFor(m_universe, 3), Kind::Universe);
    EXPECT_EQ(tsControlPanel::KindFor(m_node, 1), Kind::Node);
    EXPECT_EQ(tsControlPanel::KindFor(m_group, 1), Kind::Placeholder);
    EXPECT_EQ(tsControlPanel::KindFor(m_layout, 1), Kind::Placeholder);
}

TEST_F(ControlPanelTest, TicksMergeBurstsIntoOneRefreshPer100Ms)
{
    m_panel->Tick(200);
    for (int i = 0; i < 20; ++i)
    {
        m_fixture.SetSelected(i % 2 == 0, true);
    }
    m_fixture.SetSelected(true, true);
    EXPECT_TRUE(m_panel->IsRefreshPending());
    m_panel->Tick(50);
    EXPECT_FALSE(m_panel->IsRefreshPending());
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetSubPanel(Kind::Fixture));

    // 60 ms after a refresh an event waits until 100 ms of ticks have passed.
    m_panel->Tick(50);
    m_universe.SetSelected(true, true);
    m_fixture.SetSelected(false, true);
    m_panel->Tick(10);
    EXPECT_TRUE(m_panel->IsRefreshPending());
    m_panel->Tick(50);
    EXPECT_FALSE(m_panel->IsRefreshPending());
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetSubPanel(Kind::Universe));
}

TEST_F(ControlPanelTest, HiddenPaneConsumesTheRefreshAndObjectsAddedLaterAreHeard)
{
    m_panel->Hide();
    Select(m_fixture);
    EXPECT_FALSE(m_panel->IsRefreshPending());
    EXPECT_EQ(m_panel->GetCurrent(), nullptr);
    m_panel->Show();
    m_panel->UpdateForSelection();
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetSubPanel(Kind::Fixture));

    // A show load: objects added in a bulk update are listened to once it ends.
    tsUniverse loaded;
    m_pool.BeginUpdate();
    m_pool.Add(&loaded);
    m_pool.EndUpdate();
    m_pool.DeselectAll(true);
    m_panel->Tick(100);
    loaded.SetSelected(true, true);
    EXPECT_TRUE(m_panel->IsRefreshPending());
    m_panel->Tick(100);
    EXPECT_EQ(m_panel->GetCurrent(), m_panel->GetSubPanel(Kind::Universe));
    m_pool.Remove(&loaded, true);
    loaded.SetSelected(false, true);
    m_panel->Tick(100);
    EXPECT_FALSE(m_panel->IsRefreshPending());
}

TEST_F(ControlPanelTest, ButtonWearsTheControlPanelColours)
{
    gScaleFactor = 1.0f;
    auto* button = new tsCPButton(m_frame, wxID_ANY, "Go");
    EXPECT_EQ(button->GetFaceColour(0), wxColour(0, 0, 109));
    EXPECT_EQ(button->GetFaceColour(2), wxColour(0, 0, 45));
    EXPECT_EQ(button->GetBorderColour(0), wxColour(112, 112, 112));
    EXPECT_EQ(button->GetBorderColour(1), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetBorderColour(4), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetTextColourAt(0), wxColour(255, 255, 255));
    EXPECT_EQ(button->GetTextColourAt(2), wxColour(112, 112, 112));
    EXPECT_EQ(button->GetCornerColour(), wxColour(70, 70, 70));
    EXPECT_GE(button->GetMinSize().GetWidth(), 25);
    EXPECT_GE(button->GetMinSize().GetHeight(), 25);
}
} // namespace
