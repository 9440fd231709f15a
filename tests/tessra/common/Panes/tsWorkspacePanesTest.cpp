// The workspace as the main window builds it: the grid and the tab panel "0" docked in a
// frame, with the grid following a selection made in a list page.
#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include "List/kbBaseListPropertyGrid.h"
#include "Object/kbPool.h"
#include "Panes/tsPropertyGridWithPool.h"
#include "Panes/tsWorkspacePanes.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;
using testing_support::PumpUntil;

TEST(WorkspacePanes, MainWindowShowsPanelZeroAndTheGridFollowsTheSelection)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    kbPool pool;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "workspace", wxDefaultPosition, wxSize(1200, 700));
    wxAuiManager manager(frame);
    tsPropertyGridWithPool* grid = tsWorkspacePanes::CreatePropertyGrid(frame, &pool);
    // Objects made after the grid take it as their owner grid.
    std::vector<std::unique_ptr<tsUniverse>> universes;
    pool.BeginUpdate();
    for (int i = 1; i <= 3; ++i)
    {
        universes.push_back(std::make_unique<tsUniverse>());
        universes.back()->SetOwnerGrid(grid);
        universes.back()->SetName(wxString::Format("Universe %d", i));
        pool.Add(universes.back().get());
    }
    pool.EndUpdate();
    delete new tsNetworkItem();
    tsTabPanel* panel = tsWorkspacePanes::CreateMainTabPanel(frame);
    tsWorkspacePanes::AddToDockingManager(manager, grid, panel);
    manager.Update();
    frame->Show();
    PumpEvents(100);

    EXPECT_EQ(panel->GetName(), "0");
    EXPECT_TRUE(manager.GetPane("0").IsOk());
    EXPECT_FALSE(manager.GetPane("0").HasCloseButton());
    EXPECT_TRUE(manager.GetPane("PropertyGrid").IsOk());
    const size_t count = panel->GetPageCount();
    ASSERT_GE(count, 3u);
    EXPECT_EQ(panel->GetPageText(count - 1), "+");
    EXPECT_EQ(panel->GetPageText(count - 2), "Network Items");
    EXPECT_EQ(panel->GetPageText(count - 3), "Universes");

    auto* universeList = dynamic_cast<tsFilterList*>(panel->GetPage(count - 3));
    ASSERT_NE(universeList, nullptr);
    panel->SetSelection(count - 3);
    PumpUntil([&] { return universeList->m_List->GetItemCount() == 3; }, 2000);
    EXPECT_EQ(universeList->m_List->GetItemCount(), 3);

    universes[1]->SetSelected(true);
    PumpUntil([&] { return !grid->IsRebuildPending(); }, 1000);
    ASSERT_EQ(grid->GetShownObjects().size(), 1u);
    EXPECT_EQ(grid->GetShownObjects()[0], universes[1].get());

    // A bulk change of the selection reaches the grid once, at its end.
    const int rebuilds = grid->GetRebuildCount();
    pool.BeginUpdate();
    pool.DeselectSelected();
    universes[0]->SetSelected(true);
    universes[2]->SetSelected(true);
    pool.EndUpdate();
    PumpUntil([&] { return !grid->IsRebuildPending(); }, 1000);
    PumpEvents(250);
    // The grid shows the pool's selection, whatever the list made of it on the way.
    kbObjectWithPropertiesPool selected;
    pool.GetSelectedObjects(&selected);
    EXPECT_FALSE(selected.empty());
    EXPECT_EQ(grid->GetShownObjects(), selected);
    EXPECT_EQ(grid->GetRebuildCount(), rebuilds + 1);
    testing_support::SaveScreenshot("workspace-panel-0", frame);

    panel->DetachPages();
    EXPECT_EQ(universeList->m_ObjectPool, nullptr);
    manager.UnInit();
    frame->Destroy();
    PumpEvents(20);
    pool.Clear(false, false, false);
    tsTabPanel::SetDocument(nullptr, nullptr);
}
