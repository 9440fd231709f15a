// The tab context menu, tab transfers between panels (move, copy, float, drags) and new tabs
// from a filter box, in a docked main window under Xvfb.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "Canvas/tsFilterCanvas.h"
#include "Theme/tsScaleFactor.h"
#include "List/kbFilterEvents.h"
#include "Object/kbPool.h"
#include "Canvas/tsFilterFixtureCanvas.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPage.h"
#include "TabPanel/tsTabPanel.h"
#include "AuiFrameTest.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
// Runs tab panels in a shown, docked frame and checks what the tab menu, its commands, simulated
// drags and filter-box events do to the pages. SetUp registers a page kind, hands the panels the
// fixture's pool and replaces the text prompt with a recorder, so these are in place before the
// first panel is made. m_Answer and m_AnswerText decide what the prompt returns, and m_Asked keeps
// what it was asked. Tests create tabs from the descriptions that Plain and List build, act on the
// selected tab, then compare PageNames and the docking manager's panes. TearDown destroys the
// windows before it clears the shared hooks.
constexpr const char* kPlainKind = "TabMenuTestPage";

// A page of the test's own kind: a transfer recreates it only when it names its kind.
class PlainPage : public wxPanel, public tsTabPage
{
public:
    // The name becomes the window name, which PageNames and the GetName checks read back.
    PlainPage(wxWindow* parent, const wxString& name)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name)
    {
    }
    // Writes the kind and nothing else, yet the move and copy tests expect the old name on the new
    // page, so the name must reach it without help from this override.
    void FillTabInfo(tsTabInfo& info) override { info.m_PageKind = kPlainKind; }
};

// Has no filter, so a tab made from it gets no "Change filter" entry in the menu.
tsTabInfo Plain(const wxString& name)
{
    tsTabInfo info;
    info.m_PageKind = kPlainKind;
    info.m_Name = name;
    return info;
}

// The filter given here becomes the page's fixed filter, the text that GetFixedFilterText returns
// and the "Change filter" prompt starts with.
tsTabInfo List(const wxString& name, const wxString& filter)
{
    tsTabInfo info;
    info.m_PageKind = tsPageKind::FilterList;
    info.m_Name = name;
    info.m_Filter = filter;
    return info;
}

// GetItemLabelText drops mnemonic and accelerator marks, so the expected lists can hold plain
// words. Menu order is kept, which makes the comparisons check the order as well.
std::vector<wxString> Labels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        labels.push_back(item->GetItemLabelText());
    }
    return labels;
}

class TabContextMenuTest : public AuiFrameTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip raised in the base SetUp returns from that function only. Without this check the
        // rest of this method would still run and build windows.
        if (IsSkipped())
        {
            return;
        }
        // Saved before the overwrite so that TearDown can put the global back for later tests.
        m_SavedScale = gScaleFactor;
        gScaleFactor = 1.0f;
        // Repeated for every test because MoveAndCopyPlaceTheTabElsewhereAndNeverLoseIt swaps this
        // creator for nullptr, and TearDown doesn't restore it. The panel is the page's parent, so
        // wxWidgets deletes the page together with its panel.
        tsTabPanel::RegisterPageKind(kPlainKind, [](tsTabPanel& panel, const tsTabInfo& info)
                                     { return new PlainPage(&panel, info.m_Name); });
        tsTabPanel::SetDocument(&m_Pool, nullptr);
        // The lambda captures this fixture, so the prompt must be cleared before the fixture goes
        // away. Returning false stands for Cancel and leaves value untouched.
        tsTabPanel::SetTextPrompt(
            [this](wxWindow*, const wxString& title, const wxString& label, wxString& value)
            {
                // Recorded before value is overwritten, so the entry ends with the text the panel
                // proposed, as in "Change the name|Name|Fixtures".
                m_Asked.push_back(title + "|" + label + "|" + value);
                if (!m_Answer)
                {
                    return false;
                }
                value = m_AnswerText;
                return true;
            });
        MakeFrame("tabs", wxSize(1000, 700));
        m_Main = new tsTabPanel(m_Frame, wxID_ANY, "0");
        // The pane carries the same name as its window. The pane is added before ShowFrame because
        // the manager lays out added panes only in Update, which ShowFrame calls.
        m_Aui->AddPane(m_Main, wxAuiPaneInfo().Name("0").CenterPane().CloseButton(false));
        ShowFrame();
    }
    // Googletest calls this even after a skipped SetUp. DestroyFrame then finds no frame, and the
    // scale is set to the initial value of m_SavedScale.
    void TearDown() override
    {
        // The panels go first, while the document and the prompt they were given are still set.
        DestroyFrame();
        tsTabPanel::SetTextPrompt(nullptr);
        tsTabPanel::SetDocument(nullptr, nullptr);
        gScaleFactor = m_SavedScale;
    }
    // A second panel docked at the right, as a user's extra panel (with a close button).
    tsTabPanel* AddSidePanel(const wxString& name, bool floating)
    {
        auto* panel = new tsTabPanel(m_Frame, wxID_ANY, name);
        wxAuiPaneInfo info = wxAuiPaneInfo().Name(name).Caption(name).BestSize(300, 400);
        if (floating)
        {
            info.Float().FloatingPosition(wxPoint(400, 300)).FloatingSize(400, 300);
        }
        else
        {
            info.Right();
        }
        m_Aui->AddPane(panel, info);
        // AddPane only registers the pane; Update applies the layout. The pumped events let sizes
        // settle before a test asks for screen positions or hit tests.
        m_Aui->Update();
        PumpEvents(30);
        return panel;
    }
    tsTabPanel* PaneWindow(const wxString& name)
    {
        // For an unknown name the manager returns a placeholder pane whose IsOk is false, so a
        // missing pane gives nullptr here, as does a pane that holds some other window.
        const wxAuiPaneInfo& pane = m_Aui->GetPane(name);
        return pane.IsOk() ? dynamic_cast<tsTabPanel*>(pane.window) : nullptr;
    }
    static std::vector<wxString> PageNames(const tsTabPanel& panel)
    {
        std::vector<wxString> names;
        // The last page is the plus tab and is left out: with Stage, Truss and the plus tab the
        // count is 3 and i takes 0 and 1. Adding on the left side keeps a count of 0 from wrapping
        // round, which GetPageCount() - 1 would do.
        for (size_t i = 0; i + 1 < panel.GetPageCount(); ++i)
        {
            names.push_back(panel.GetPage(i)->GetName());
        }
        return names;
    }
    // A screen point over the panel's first tab.
    static wxPoint OverFirstTab(tsTabPanel& panel)
    {
        // Searches a grid of points instead of assuming where the tab strip lies: y from 2 to 58
        // in steps of 2, x from 4 to 196 in steps of 4, until the hit is page 0.
        for (int y = 2; y < 60; y += 2)
        {
            for (int x = 4; x < 200; x += 4)
            {
                if (panel.HitTest(wxPoint(x, y)) == 0)
                {
                    return panel.ClientToScreen(wxPoint(x, y));
                }
            }
        }
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded and the test carries on with a dummy point.
        ADD_FAILURE() << "no tab found in " << panel.GetName();
        return wxPoint(0, 0);
    }

    // The panels are given its address, so it must outlive them; TearDown removes them before the
    // fixture's members are destroyed.
    kbPool m_Pool;
    float m_SavedScale = 1.0f;
    // Owned by the frame as its child window, so the fixture never deletes it.
    tsTabPanel* m_Main = nullptr;
    std::vector<wxString> m_Asked;
    // Starts as accepting while m_AnswerText is empty, so a test that expects a prompt sets the
    // text or turns this off first.
    bool m_Answer = true;
    wxString m_AnswerText;
};

TEST_F(TabContextMenuTest, MenuEntriesFollowTheTabsAndTheSelectedPage)
{
    struct Case
    {
        std::vector<tsTabInfo> pages;
        int flexAt; // -1: no flex tab; else the last page goes into the flex tab
        int select;
        std::vector<wxString> expected;
    };
    // A lone page can be neither closed nor moved; a second page adds both entries. "Change
    // filter" depends on the selected page having a filter, and "Pin Flex Tab" on the flex tab
    // being selected.
    const std::vector<Case> cases = {
        {{Plain("A")}, -1, 0, {"Change name", "Create copy"}},
        {{Plain("A"), Plain("B")},
         -1,
         0,
         {"Close active tab", "Change name", "Create copy", "Move to other panel"}},
        {{Plain("A"), List("Fixtures", "GenericDescription==Fixture")},
         1,
         1,
         {"Close active tab", "Change filter", "Change name", "Create copy", "Move to other panel",
          "Pin Flex Tab"}},
        // The flex tab's entry only when it is the selected one.
        {{Plain("A"), List("Fixtures", "GenericDescription==Fixture")},
         1,
         0,
         {"Close active tab", "Change name", "Create copy", "Move to other panel"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        auto* panel = new tsTabPanel(m_Frame, wxID_ANY, "9");
        for (std::size_t p = 0; p < cases[i].pages.size(); ++p)
        {
            const bool flex = cases[i].flexAt == static_cast<int>(p);
            // Position -2 puts the page into the flex tab and -1 adds an ordinary tab. With flexAt
            // 1, page 0 is ordinary and page 1 is the flex page; with flexAt -1 no p matches.
            ASSERT_TRUE(panel->CreatePage(cases[i].pages[p], flex ? -2 : -1));
        }
        // Set once all pages exist, so the menu doesn't depend on which tab creation left
        // selected.
        panel->SetSelection(static_cast<size_t>(cases[i].select));
        EXPECT_EQ(Labels(*panel->BuildTabMenu()), cases[i].expected);
        panel->Destroy();
    }
}

TEST_F(TabContextMenuTest, CommandsActOnTheSelectedTabAndOthersStopAtThePanel)
{
    ASSERT_TRUE(m_Main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_Main->CreatePage(List("Fixtures", "GenericDescription==Fixture"), -1));
    ASSERT_TRUE(m_Main->CreatePage(Plain("Truss"), -2));
    ASSERT_EQ(m_Main->GetFlexTab(), 2);

    int reachedFrame = 0;
    // Command events climb to the parent windows unless a handler consumes them, so the counter
    // stays at 0 only if the panel ends the event itself.
    m_Frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrame; });
    wxCommandEvent stray(wxEVT_MENU, 5123);
    m_Main->GetEventHandler()->ProcessEvent(stray);
    EXPECT_EQ(reachedFrame, 0);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Fixtures", "Truss"}));

    // Change filter on the list, then its name.
    m_Main->SetSelection(1);
    m_AnswerText = "GenericDescription==Fixture,GenericType==Dimmer";
    // Commands take no tab index and work on the selected tab, which is why a SetSelection comes
    // before them.
    m_Main->RunTabCommand(tsTabPanel::ChangeFilterId);
    auto* list = dynamic_cast<tsFilterList*>(m_Main->GetPage(1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFixedFilterText(), m_AnswerText);
    m_AnswerText = "Dimmers";
    m_Main->RunTabCommand(tsTabPanel::ChangeNameId);
    EXPECT_EQ(m_Main->GetPage(1)->GetName(), "Dimmers");
    EXPECT_EQ(m_Main->GetPageText(1), "Dimmers");
    // Both prompts proposed the old values. The second one shows "Fixtures", so changing the
    // filter left the name alone.
    EXPECT_EQ(m_Asked,
              (std::vector<wxString>{"Change the default filter|Filter|GenericDescription==Fixture",
                                     "Change the name|Name|Fixtures"}));
    // Cancel changes nothing.
    m_Answer = false;
    m_Main->RunTabCommand(tsTabPanel::ChangeNameId);
    EXPECT_EQ(m_Main->GetPage(1)->GetName(), "Dimmers");

    // Closing a tab before the flex tab keeps the flex tab; the page stays a hidden child.
    wxWindow* closed = m_Main->GetPage(1);
    m_Main->RunTabCommand(tsTabPanel::CloseTabId);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Truss"}));
    // Truss was at index 2; with the tab at index 1 gone, the flex index has to follow it down to
    // 1.
    EXPECT_EQ(m_Main->GetFlexTab(), 1);
    EXPECT_EQ(m_Main->GetFlexPage()->GetName(), "Truss");
    EXPECT_EQ(closed->GetParent(), m_Main);
    EXPECT_FALSE(closed->IsShown());

    m_Main->SetSelection(1);
    m_Main->RunTabCommand(tsTabPanel::PinFlexTabId);
    // Pinning turns the flex tab into an ordinary one in the same place: the index and page are
    // cleared while the names stay as they were.
    EXPECT_EQ(m_Main->GetFlexTab(), -1);
    EXPECT_EQ(m_Main->GetFlexPage(), nullptr);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Truss"}));
}

TEST_F(TabContextMenuTest, ChangeFilterReachesThePlanViewAndTheFixturePaneToo)
{
    // SetUp registers only the plain kind, so the two canvas kinds used below are registered here,
    // before any CreatePage names them.
    tsFilterCanvas::RegisterPageKind();
    tsFilterFixtureCanvas::RegisterPageKind();
    struct Case
    {
        tsTabInfo page;
        wxString answer;
        wxString asked;  // "" when no dialog may come
        wxString filter; // the page's fixed filter afterwards
    };
    auto page = [](const char* kind, const wxString& name, const wxString& filter)
    {
        tsTabInfo info = List(name, filter);
        info.m_PageKind = kind;
        return info;
    };
    // The fixture pane is created with GenericType==Dimmer alone, yet its prompt already shows the
    // fixture clause behind it. Typing GenericType==Moving Head gives GenericType==Moving
    // Head,GenericDescription==Fixture.
    const std::vector<Case> cases = {
        {page(tsPageKind::FilterCanvas, "Plan View", "GenericDescription==Universe"),
         "GenericDescription==Network Item",
         "Change the default filter|Filter|GenericDescription==Universe",
         "GenericDescription==Network Item"},
        // The fixture pane keeps its fixture clause whatever is typed.
        {page(tsPageKind::FilterFixtureCanvas, "Fixtures", "GenericType==Dimmer"),
         "GenericType==Moving Head",
         "Change the default filter|Filter|GenericType==Dimmer,GenericDescription==Fixture",
         "GenericType==Moving Head,GenericDescription==Fixture"},
        {Plain("Stage"), "GenericDescription==Fixture", "", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        m_Asked.clear();
        auto* panel = new tsTabPanel(m_Frame, wxID_ANY, "9");
        ASSERT_TRUE(panel->CreatePage(cases[i].page, -1));
        const bool offered = cases[i].asked != "";
        // Index 0 is enough because a panel with a single page has no "Close active tab" entry in
        // front.
        EXPECT_EQ(Labels(*panel->BuildTabMenu())[0] == "Change filter", offered);
        m_AnswerText = cases[i].answer;
        // Run even when the menu doesn't offer it: for the plain page the command must neither ask
        // nor set a filter.
        panel->RunTabCommand(tsTabPanel::ChangeFilterId);
        EXPECT_EQ(m_Asked, offered ? std::vector<wxString>{cases[i].asked}
                                   : std::vector<wxString>{});
        tsTabInfo after;
        panel->FillPageInfo(0, after);
        EXPECT_EQ(after.m_Filter, cases[i].filter);
        panel->Destroy();
    }
}

TEST_F(TabContextMenuTest, MoveAndCopyPlaceTheTabElsewhereAndNeverLoseIt)
{
    ASSERT_TRUE(m_Main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_Main->CreatePage(Plain("Truss"), -1));
    tsTabPanel* side = AddSidePanel("1", false);

    m_Main->SetSelection(1);
    // The side panel is the only other panel, so it receives the copy.
    m_Main->RunTabCommand(tsTabPanel::CreateCopyId);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Truss"}));
    EXPECT_EQ(PageNames(*side), (std::vector<wxString>{"Truss"}));

    m_Main->SetSelection(0);
    wxWindow* moved = m_Main->GetPage(0);
    m_Main->RunTabCommand(tsTabPanel::MoveToOtherPanelId);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Truss"}));
    EXPECT_EQ(PageNames(*side), (std::vector<wxString>{"Truss", "Stage"}));
    // A move makes a new page on the target panel; the old window isn't reparented and stays a
    // child of the source.
    EXPECT_EQ(moved->GetParent(), m_Main);

    // A page whose kind makes no page elsewhere stays where it is.
    ASSERT_TRUE(m_Main->CreatePage(Plain("Floor"), -1));
    // Done after Floor is created, since creating it needs the working creator. From here on the
    // target panel can't make the page, so the source must not give up its own.
    tsTabPanel::RegisterPageKind(kPlainKind, nullptr);
    m_Main->SetSelection(1);
    m_Main->RunTabCommand(tsTabPanel::MoveToOtherPanelId);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Truss", "Floor"}));
    EXPECT_EQ(PageNames(*side), (std::vector<wxString>{"Truss", "Stage"}));
}

TEST_F(TabContextMenuTest, MoveWithoutAnotherPanelFloatsANewOne)
{
    ASSERT_TRUE(m_Main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_Main->CreatePage(Plain("Truss"), -1));
    m_Main->SetSelection(1);
    // Needs two pages, as a panel's only tab can't be moved away. The new panel gets the name "1"
    // next to the existing "0".
    m_Main->RunTabCommand(tsTabPanel::MoveToOtherPanelId);
    PumpEvents(30);
    tsTabPanel* floating = PaneWindow("1");
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(m_Aui->GetPane("1").IsFloating());
    EXPECT_EQ(PageNames(*floating), (std::vector<wxString>{"Truss"}));
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage"}));
}

TEST_F(TabContextMenuTest, DragsMoveOrCopyTheTabOntoAnotherPanelOrAFloatingOne)
{
    ASSERT_TRUE(m_Main->CreatePage(Plain("Stage"), -1));
    tsTabPanel* floating = AddSidePanel("1", true);
    ASSERT_TRUE(floating->CreatePage(Plain("Floor"), -1));
    PumpEvents(50);
    // EndTabDrag measures the release point against this one to tell a real drag from a click.
    const wxPoint start = floating->ClientToScreen(wxPoint(10, 10));

    // With Ctrl: the floating panel keeps its tab and panel "0" gets a copy.
    floating->StartTabDrag(0, false, start);
    // The last argument asks for a copy. Although the release is over the first tab, the new page
    // is added behind Stage.
    floating->EndTabDrag(0, OverFirstTab(*m_Main), true);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Floor"}));
    EXPECT_EQ(PageNames(*floating), (std::vector<wxString>{"Floor"}));

    // A release within 30 pixels of the start changes nothing.
    floating->StartTabDrag(0, false, start);
    floating->EndTabDrag(0, start + wxPoint(0, 20), false);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Floor"}));

    // Moving its only tab takes the floating panel down, later.
    const wxWeakRef<tsTabPanel> gone(floating);
    floating->StartTabDrag(0, false, start);
    floating->EndTabDrag(0, OverFirstTab(*m_Main), false);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage", "Floor", "Floor"}));
    EXPECT_FALSE(m_Aui->GetPane("1").IsOk());
    EXPECT_TRUE(PumpUntil([&] { return !gone; }, 5000));

    // The only tab of panel "0" never moves; copied over no panel, a copy floats.
    m_Main->RemoveTabPage(1);
    // The same index again: after the first removal the second Floor has moved down to 1, which
    // leaves just Stage.
    m_Main->RemoveTabPage(1);
    m_Main->StartTabDrag(0, false, wxPoint(100, 100));
    // The point lies far outside the 1000 by 700 frame, so no panel is under it. The first
    // argument chooses copy or move.
    m_Main->FinishTabDrag(false, wxPoint(5000, 5000));
    EXPECT_FALSE(m_Aui->GetPane("1").IsOk());
    m_Main->StartTabDrag(0, false, wxPoint(100, 100));
    m_Main->FinishTabDrag(true, wxPoint(5000, 5000));
    PumpEvents(30);
    tsTabPanel* made = PaneWindow("1");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(m_Aui->GetPane("1").IsFloating());
    EXPECT_EQ(PageNames(*made), (std::vector<wxString>{"Stage"}));
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Stage"}));
}

TEST_F(TabContextMenuTest, DragBehindThePlusTabPutsItBackInFront)
{
    ASSERT_TRUE(m_Main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_Main->CreatePage(Plain("Truss"), -1));
    wxWindow* stage = m_Main->GetPage(0);
    // As the strip leaves it: the plus tab moved in front of the dragged one.
    m_Main->RemovePage(0);
    // The order was Stage, Truss, plus. Taking out Stage gives Truss, plus, and inserting at 2
    // gives Truss, plus, Stage. RemovePage doesn't delete the window, so the pointer remains
    // valid.
    m_Main->InsertPage(2, stage, "Stage", false);
    m_Main->StartTabDrag(2, false, wxPoint(0, 0));
    // Start and release are the same point, so no transfer happens, but the order must still be
    // put right and the dragged page selected.
    m_Main->EndTabDrag(2, wxPoint(0, 0), false);
    EXPECT_EQ(PageNames(*m_Main), (std::vector<wxString>{"Truss", "Stage"}));
    EXPECT_EQ(m_Main->GetCurrentPage(), stage);
    EXPECT_EQ(m_Main->GetPage(2), m_Main->GetPlusPage());
}

TEST_F(TabContextMenuTest, ShiftEnterInAFilterBoxOpensANarrowedTab)
{
    ASSERT_TRUE(m_Main->CreatePage(List("Fixtures", "GenericDescription==Fixture"), -1));
    auto* list = dynamic_cast<tsFilterList*>(m_Main->GetPage(0));
    ASSERT_NE(list, nullptr);
    m_Answer = false;
    wxCommandEvent cancelled(kbEVT_FILTER_ENTER, wxID_ANY);
    cancelled.SetString("GenericType==Dimmer");
    list->GetEventHandler()->ProcessEvent(cancelled);
    // Two pages are the list and the plus tab, so the cancelled prompt added nothing.
    EXPECT_EQ(m_Main->GetPageCount(), 2u);
    ASSERT_EQ(m_Asked.size(), 1u);
    // The proposed name is the typed text followed by the name of the list it came from.
    EXPECT_EQ(m_Asked[0], "New Tab Name|Name|GenericType==Dimmer Fixtures");

    m_Answer = true;
    m_AnswerText = "Dimmers";
    wxCommandEvent enter(kbEVT_FILTER_ENTER, wxID_ANY);
    enter.SetString("GenericType==Dimmer");
    list->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(m_Main->GetPageCount(), 3u);
    auto* made = dynamic_cast<tsFilterList*>(m_Main->GetCurrentPage());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "Dimmers");
    // The new tab's filter is the old fixed filter with the typed text added after a comma, so it
    // narrows the list it came from.
    EXPECT_EQ(made->GetFixedFilterText(), "GenericDescription==Fixture,GenericType==Dimmer");

    // An event without a description changes nothing.
    wxCommandEvent bare(kbEVT_FILTER_ENTER, wxID_ANY);
    // The prompt would still be accepted here, so the unchanged count shows that no tab was made.
    m_Main->GetEventHandler()->ProcessEvent(bare);
    EXPECT_EQ(m_Main->GetPageCount(), 3u);
}
} // namespace
