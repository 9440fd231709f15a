// What the main window does so that an idle program stays quiet, and what the user must still
// see while it does.
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/floatpane.h>
#include <wx/combo.h>
#include <wx/menu.h>

#include "MainFrameFixture.h"
#include "List/kbFilterComboCtrl.h"
#include "List/wxListViewComboPopup.h"
#include "Object/kbBeatTimer.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "TessraMain/tsDockingManager.h"
#include "TessraMain/tsDisplayOfWindow.h"
#include "Theme/tsButton.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"

using namespace testing_support;

namespace
{
class tsMainFrameIdleTest : public main_frame_test::MainFrameFixture
{
protected:
    const tsToolBarItem* Tool(int id) const
    {
        for (wxWindow* child : m_Frame->GetChildren())
        {
            if (auto* bar = dynamic_cast<tsToolBar*>(child))
            {
                for (const auto& item : bar->GetItems())
                {
                    if (item->id == id)
                    {
                        return item.get();
                    }
                }
            }
        }
        return nullptr;
    }
};

// "Program Network Items" shares its id with the menu item "Update Network Items", whose rule
// enables it whenever the show can be changed; the tool is enabled only while changes wait.
TEST_F(tsMainFrameIdleTest, ToolsKeepTheirOwnStateThroughTheUpdateUiPass)
{
    BuildFrame();
    m_Frame->Show();
    PumpEvents(200);
    const tsToolBarItem* tool = Tool(tsMainFrame::ProgramNetworkItemsId);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->button, nullptr);
    Tick(20);
    ASSERT_FALSE(tool->button->IsEnabled()) << "nothing waits to be programmed";

    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(tool->button->IsEnabled());
    PumpEvents(400); // the toolkit's own passes, every 100 ms
    EXPECT_FALSE(tool->button->IsEnabled());

    // The menu item keeps following its own rule (menus are brought up to date as they open).
    wxMenuItem* item = m_Frame->GetMenuBar()->FindItem(tsMainFrame::ProgramNetworkItemsId);
    ASSERT_NE(item, nullptr);
    item->Enable(false);
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, item->GetMenu());
    m_Frame->ProcessWindowEvent(open);
    EXPECT_TRUE(item->IsEnabled());
}

// While the program runs, idle events go only to the windows that work in them: each kind of
// those still gets them, any other window none; afterwards every window gets them again.
TEST_F(tsMainFrameIdleTest, IdleEventsReachOnlyTheWindowsThatWorkInThem)
{
    BuildFrame();
    m_Frame->Show();
    PumpEvents(200);
    // Floating panes are frames of their own, made by a docking manager.
    auto* host = new wxFrame(m_Frame, wxID_ANY, "host", wxDefaultPosition, wxSize(400, 300));
    tsDockingManager docking(host);
    struct Case
    {
        const char* name;
        std::function<wxWindow*()> make;
        bool idles;
    };
    const Case cases[] = {
        {"property grid", [&]() -> wxWindow* { return new kbPropertyGrid(m_Frame); }, true},
        {"filter box's combo",
         [&]() -> wxWindow*
         {
             auto* box = new kbFilterComboCtrl(m_Frame, wxID_ANY, nullptr);
             return box->GetPopup()->GetComboCtrl();
         },
         true},
        {"floating pane",
         [&]() -> wxWindow*
         {
             auto* pane = new wxPanel(host, wxID_ANY, wxDefaultPosition, wxSize(100, 80));
             docking.AddPane(pane, wxAuiPaneInfo().Name("floating").Float());
             docking.Update();
             return docking.GetPane(pane).frame;
         },
         true},
        {"panel", [&]() -> wxWindow* { return new wxPanel(m_Frame); }, false},
    };
    // One count per case: the handlers bound for the cases before stay bound.
    std::vector<int> idles(std::size(cases), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        wxWindow* window = c.make();
        ASSERT_NE(window, nullptr);
        window->Bind(wxEVT_IDLE,
                     [&idles, i](wxIdleEvent& e)
                     {
                         ++idles[i];
                         e.Skip();
                     });
        wxTheApp->ProcessIdle();
        EXPECT_EQ(c.idles, idles[i] > 0);
    }
    docking.UnInit();
    host->Destroy();
    DestroyFrame();
    EXPECT_EQ(wxIDLE_PROCESS_ALL, wxIdleEvent::GetMode());
}

// The views' periodic timers fire on the main timer's tick while it runs, and on their own
// once it stops.
TEST_F(tsMainFrameIdleTest, TheMainTimerLeadsTheViewsTimers)
{
    BuildFrame();
    ASSERT_TRUE(m_Frame->IsMainTimerRunning());
    wxEvtHandler owner;
    int fired = 0;
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++fired; });
    kbBeatTimer view(&owner);
    view.Start(100);
    ASSERT_TRUE(PumpUntil([&] { return view.IsFollowingBeat(); }, 2000));
    EXPECT_TRUE(PumpUntil([&] { return fired >= 3; }, 2000));
    EXPECT_FALSE(static_cast<wxTimer&>(view).IsRunning()) << "its own timer rests";

    ASSERT_TRUE(m_Frame->PauseMainTimer());
    EXPECT_TRUE(PumpUntil([&] { return !view.IsFollowingBeat(); }, 2000));
    const int paused = fired;
    EXPECT_TRUE(PumpUntil([&] { return fired >= paused + 2; }, 2000)) << "it fires on its own";
    m_Frame->ResumeMainTimer(true);
    EXPECT_TRUE(PumpUntil([&] { return view.IsFollowingBeat(); }, 2000));
    DestroyFrame();
    EXPECT_TRUE(PumpUntil([&] { return !kbBeat::IsLeading(); }, 2000));
}

// Finding the display asks the display server; it is done again only when it may differ.
TEST_F(tsMainFrameIdleTest, TheDisplayIsLookedUpAgainOnlyAfterAMoveOrADisplayChange)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "display");
    int lookups = 0;
    {
        tsDisplayOfWindow display(*frame,
                                  [&](const wxWindow&)
                                  {
                                      ++lookups;
                                      return 1;
                                  });
        EXPECT_EQ(display.Get(), 1);
        EXPECT_EQ(display.Get(), 1);
        EXPECT_EQ(lookups, 1);
        wxMoveEvent move(wxPoint(10, 10));
        wxSizeEvent size(wxSize(200, 100));
        wxDisplayChangedEvent changed;
        std::vector<wxEvent*> events = {&move, &size, &changed};
        for (wxEvent* event : events)
        {
            const int before = lookups;
            frame->ProcessWindowEvent(*event);
            EXPECT_EQ(lookups, before) << "looked up when next wanted, not at the event";
            display.Get();
            display.Get();
            EXPECT_EQ(lookups, before + 1);
        }
    }
    // Gone before the window: the window's events reach nothing of it.
    wxMoveEvent move(wxPoint(20, 20));
    frame->ProcessWindowEvent(move);
    EXPECT_EQ(lookups, 4);
    frame->Destroy();
    PumpEvents(20);
}
} // namespace
