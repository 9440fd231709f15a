// The docking manager paints the main window's own surface (captions, borders, sashes) only
// when a repaint reaches it, not when the panes over it repaint themselves.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/region.h>

#include "TessraMain/tsDockingManager.h"
#include "support/WxTest.h"

namespace
{
class tsDockingManagerTest : public testing_support::WxFrameTest
{
};

TEST_F(tsDockingManagerTest, ARepaintReachesTheSurfaceOnlyWhereNoShownPaneCoversIt)
{
    // Two panes with a sash of 7 pixels between them, as the docking manager lays them out.
    auto* left = new wxPanel(m_Frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 200));
    auto* right = new wxPanel(m_Frame, wxID_ANY, wxPoint(107, 0), wxSize(100, 200));
    ASSERT_EQ(left->GetRect(), wxRect(0, 0, 100, 200));
    ASSERT_EQ(right->GetRect(), wxRect(107, 0, 100, 200));

    struct Case
    {
        const char* what;
        wxRegion region;
        bool reaches;
    };
    wxRegion bothPanes(wxRect(0, 0, 100, 200));
    bothPanes.Union(wxRect(107, 0, 100, 200));
    const Case cases[] = {
        {"inside one pane", wxRegion(wxRect(10, 10, 50, 50)), false},
        {"both panes whole", bothPanes, false},
        {"one pixel of the sash", wxRegion(wxRect(100, 50, 1, 1)), true},
        {"across both panes and the sash", wxRegion(wxRect(50, 10, 100, 10)), true},
        {"below the panes", wxRegion(wxRect(10, 195, 10, 10)), true},
        {"nothing", wxRegion(), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(tsDockingManager::ReachesOwnSurface(*m_Frame, c.region), c.reaches) << c.what;
    }

    // A hidden pane covers nothing; a window of its own (a floating pane, a dialog) neither.
    right->Hide();
    EXPECT_TRUE(tsDockingManager::ReachesOwnSurface(*m_Frame, wxRegion(wxRect(120, 10, 5, 5))));
    right->Show();
    auto* dialog = new wxDialog(m_Frame, wxID_ANY, "floating");
    dialog->SetSize(wxRect(0, 0, 300, 300));
    dialog->Show();
    EXPECT_TRUE(tsDockingManager::ReachesOwnSurface(*m_Frame, wxRegion(wxRect(100, 50, 1, 1))));
    EXPECT_FALSE(tsDockingManager::ReachesOwnSurface(*m_Frame, wxRegion(wxRect(10, 10, 5, 5))));
    dialog->Destroy();
}
} // namespace
