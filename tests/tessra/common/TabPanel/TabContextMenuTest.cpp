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
constexpr const char* kPlainKind = "TabMenuTestPage";

// A page of the test's own kind: a transfer recreates it only when it names its kind.
class PlainPage : public wxPanel, public tsTabPage
{
public:
    PlainPage(wxWindow* parent, const wxString& name)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name)
    {
    }
    void FillTabInfo(tsTabInfo& info) override { info.m_PageKind = kPlainKind; }
};

tsTabInfo Plain(const wxString& name)
{
    tsTabInfo info;
    info.m_PageKind = kPlainKind;
    info.m_Name = name;
    return info;
}

tsTabInfo List(const wxString& name, const wxString& filter)
{
    tsTabInfo info;
    info.m_PageKind = tsPageKind::FilterList;
    info.m_Name = name;
    info.m_Filter = filter;
    return info;
}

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
        if (IsSkipped())
        {
            return;
        }
        m_savedScale = gScaleFactor;
        gScaleFactor = 1.0f;
        tsTabPanel::RegisterPageKind(kPlainKind, [](tsTabPanel& panel, const tsTabInfo& info)
                                     { return new PlainPage(&panel, info.m_Name); });
        tsTabPanel::SetDocument(&m_pool, nullptr);
        tsTabPanel::SetTextPrompt(
            [this](wxWindow*, const wxString& title, const wxString& label, wxString& value)
            {
                m_asked.push_back(title + "|" + label + "|" + value);
                if (!m_answer)
                {
                    return false;
                }
                value = m_answerText;
                return true;
            });
        MakeFrame("tabs", wxSize(1000, 700));
        m_main = new tsTabPanel(m_frame, wxID_ANY, "0");
        m_aui->AddPane(m_main, wxAuiPaneInfo().Name("0").CenterPane().CloseButton(false));
        ShowFrame();
    }
    void TearDown() override
    {
        DestroyFrame();
        tsTabPanel::SetTextPrompt(nullptr);
        tsTabPanel::SetDocument(nullptr, nullptr);
        gScaleFactor = m_savedScale;
    }
    // A second panel docked at the right, as a user's extra panel (with a close button).
    tsTabPanel* AddSidePanel(const wxString& name, bool floating)
    {
        auto* panel = new tsTabPanel(m_frame, wxID_ANY, name);
        wxAuiPaneInfo info = wxAuiPaneInfo().Name(name).Caption(name).BestSize(300, 400);
        if (floating)
        {
            info.Float().FloatingPosition(wxPoint(400, 300)).FloatingSize(400, 300);
        }
        else
        {
            info.Right();
        }
        m_aui->AddPane(panel, info);
        m_aui->Update();
        PumpEvents(30);
        return panel;
    }
    tsTabPanel* PaneWindow(const wxString& name)
    {
        const wxAuiPaneInfo& pane = m_aui->GetPane(name);
        return pane.IsOk() ? dynamic_cast<tsTabPanel*>(pane.window) : nullptr;
    }
    static std::vector<wxString> PageNames(const tsTabPanel& panel)
    {
        std::vector<wxString> names;
        for (size_t i = 0; i + 1 < panel.GetPageCount(); ++i)
        {
            names.push_back(panel.GetPage(i)->GetName());
        }
        return names;
    }
    // A screen point over the panel's first tab.
    static wxPoint OverFirstTab(tsTabPanel& panel)
    {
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
        ADD_FAILURE() << "no tab found in " << panel.GetName();
        return wxPoint(0, 0);
    }

    kbPool m_pool;
    float m_savedScale = 1.0f;
    tsTabPanel* m_main = nullptr;
    std::vector<wxString> m_asked;
    bool m_answer = true;
    wxString m_answerText;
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
        auto* panel = new tsTabPanel(m_frame, wxID_ANY, "9");
        for (std::size_t p = 0; p < cases[i].pages.size(); ++p)
        {
            const bool flex = cases[i].flexAt == static_cast<int>(p);
            ASSERT_TRUE(panel->CreatePage(cases[i].pages[p], flex ? -2 : -1));
        }
        panel->SetSelection(static_cast<size_t>(cases[i].select));
        EXPECT_EQ(Labels(*panel->BuildTabMenu()), cases[i].expected);
        panel->Destroy();
    }
}

TEST_F(TabContextMenuTest, CommandsActOnTheSelectedTabAndOthersStopAtThePanel)
{
    ASSERT_TRUE(m_main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_main->CreatePage(List("Fixtures", "GenericDescription==Fixture"), -1));
    ASSERT_TRUE(m_main->CreatePage(Plain("Truss"), -2));
    ASSERT_EQ(m_main->GetFlexTab(), 2);

    int reachedFrame = 0;
    m_frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrame; });
    wxCommandEvent stray(wxEVT_MENU, 5123);
    m_main->GetEventHandler()->ProcessEvent(stray);
    EXPECT_EQ(reachedFrame, 0);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Fixtures", "Truss"}));

    // Change filter on the list, then its name.
    m_main->SetSelection(1);
    m_answerText = "GenericDescription==Fixture,GenericType==Dimmer";
    m_main->RunTabCommand(tsTabPanel::ChangeFilterId);
    auto* list = dynamic_cast<tsFilterList*>(m_main->GetPage(1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFixedFilterText(), m_answerText);
    m_answerText = "Dimmers";
    m_main->RunTabCommand(tsTabPanel::ChangeNameId);
    EXPECT_EQ(m_main->GetPage(1)->GetName(), "Dimmers");
    EXPECT_EQ(m_main->GetPageText(1), "Dimmers");
    EXPECT_EQ(m_asked,
              (std::vector<wxString>{"Change the default filter|Filter|GenericDescription==Fixture",
                                     "Change the name|Name|Fixtures"}));
    // Cancel changes nothing.
    m_answer = false;
    m_main->RunTabCommand(tsTabPanel::ChangeNameId);
    EXPECT_EQ(m_main->GetPage(1)->GetName(), "Dimmers");

    // Closing a tab before the flex tab keeps the flex tab; the page stays a hidden child.
    wxWindow* closed = m_main->GetPage(1);
    m_main->RunTabCommand(tsTabPanel::CloseTabId);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Truss"}));
    EXPECT_EQ(m_main->GetFlexTab(), 1);
    EXPECT_EQ(m_main->GetFlexPage()->GetName(), "Truss");
    EXPECT_EQ(closed->GetParent(), m_main);
    EXPECT_FALSE(closed->IsShown());

    m_main->SetSelection(1);
    m_main->RunTabCommand(tsTabPanel::PinFlexTabId);
    EXPECT_EQ(m_main->GetFlexTab(), -1);
    EXPECT_EQ(m_main->GetFlexPage(), nullptr);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Truss"}));
}

TEST_F(TabContextMenuTest, ChangeFilterReachesThePlanViewAndTheFixturePaneToo)
{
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
        m_asked.clear();
        auto* panel = new tsTabPanel(m_frame, wxID_ANY, "9");
        ASSERT_TRUE(panel->CreatePage(cases[i].page, -1));
        const bool offered = cases[i].asked != "";
        EXPECT_EQ(Labels(*panel->BuildTabMenu())[0] == "Change filter", offered);
        m_answerText = cases[i].answer;
        panel->RunTabCommand(tsTabPanel::ChangeFilterId);
        EXPECT_EQ(m_asked, offered ? std::vector<wxString>{cases[i].asked}
                                   : std::vector<wxString>{});
        tsTabInfo after;
        panel->FillPageInfo(0, after);
        EXPECT_EQ(after.m_Filter, cases[i].filter);
        panel->Destroy();
    }
}

TEST_F(TabContextMenuTest, MoveAndCopyPlaceTheTabElsewhereAndNeverLoseIt)
{
    ASSERT_TRUE(m_main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_main->CreatePage(Plain("Truss"), -1));
    tsTabPanel* side = AddSidePanel("1", false);

    m_main->SetSelection(1);
    m_main->RunTabCommand(tsTabPanel::CreateCopyId);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Truss"}));
    EXPECT_EQ(PageNames(*side), (std::vector<wxString>{"Truss"}));

    m_main->SetSelection(0);
    wxWindow* moved = m_main->GetPage(0);
    m_main->RunTabCommand(tsTabPanel::MoveToOtherPanelId);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Truss"}));
    EXPECT_EQ(PageNames(*side), (std::vector<wxString>{"Truss", "Stage"}));
    EXPECT_EQ(moved->GetParent(), m_main);

    // A page whose kind makes no page elsewhere stays where it is.
    ASSERT_TRUE(m_main->CreatePage(Plain("Floor"), -1));
    tsTabPanel::RegisterPageKind(kPlainKind, nullptr);
    m_main->SetSelection(1);
    m_main->RunTabCommand(tsTabPanel::MoveToOtherPanelId);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Truss", "Floor"}));
    EXPECT_EQ(PageNames(*side), (std::vector<wxString>{"Truss", "Stage"}));
}

TEST_F(TabContextMenuTest, MoveWithoutAnotherPanelFloatsANewOne)
{
    ASSERT_TRUE(m_main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_main->CreatePage(Plain("Truss"), -1));
    m_main->SetSelection(1);
    m_main->RunTabCommand(tsTabPanel::MoveToOtherPanelId);
    PumpEvents(30);
    tsTabPanel* floating = PaneWindow("1");
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(m_aui->GetPane("1").IsFloating());
    EXPECT_EQ(PageNames(*floating), (std::vector<wxString>{"Truss"}));
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage"}));
}

TEST_F(TabContextMenuTest, DragsMoveOrCopyTheTabOntoAnotherPanelOrAFloatingOne)
{
    ASSERT_TRUE(m_main->CreatePage(Plain("Stage"), -1));
    tsTabPanel* floating = AddSidePanel("1", true);
    ASSERT_TRUE(floating->CreatePage(Plain("Floor"), -1));
    PumpEvents(50);
    const wxPoint start = floating->ClientToScreen(wxPoint(10, 10));

    // With Ctrl: the floating panel keeps its tab and panel "0" gets a copy.
    floating->StartTabDrag(0, false, start);
    floating->EndTabDrag(0, OverFirstTab(*m_main), true);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Floor"}));
    EXPECT_EQ(PageNames(*floating), (std::vector<wxString>{"Floor"}));

    // A release within 30 pixels of the start changes nothing.
    floating->StartTabDrag(0, false, start);
    floating->EndTabDrag(0, start + wxPoint(0, 20), false);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Floor"}));

    // Moving its only tab takes the floating panel down, later.
    const wxWeakRef<tsTabPanel> gone(floating);
    floating->StartTabDrag(0, false, start);
    floating->EndTabDrag(0, OverFirstTab(*m_main), false);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage", "Floor", "Floor"}));
    EXPECT_FALSE(m_aui->GetPane("1").IsOk());
    EXPECT_TRUE(PumpUntil([&] { return !gone; }, 5000));

    // The only tab of panel "0" never moves; copied over no panel, a copy floats.
    m_main->RemoveTabPage(1);
    m_main->RemoveTabPage(1);
    m_main->StartTabDrag(0, false, wxPoint(100, 100));
    m_main->FinishTabDrag(false, wxPoint(5000, 5000));
    EXPECT_FALSE(m_aui->GetPane("1").IsOk());
    m_main->StartTabDrag(0, false, wxPoint(100, 100));
    m_main->FinishTabDrag(true, wxPoint(5000, 5000));
    PumpEvents(30);
    tsTabPanel* made = PaneWindow("1");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(m_aui->GetPane("1").IsFloating());
    EXPECT_EQ(PageNames(*made), (std::vector<wxString>{"Stage"}));
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Stage"}));
}

TEST_F(TabContextMenuTest, DragBehindThePlusTabPutsItBackInFront)
{
    ASSERT_TRUE(m_main->CreatePage(Plain("Stage"), -1));
    ASSERT_TRUE(m_main->CreatePage(Plain("Truss"), -1));
    wxWindow* stage = m_main->GetPage(0);
    // As the strip leaves it: the plus tab moved in front of the dragged one.
    m_main->RemovePage(0);
    m_main->InsertPage(2, stage, "Stage", false);
    m_main->StartTabDrag(2, false, wxPoint(0, 0));
    m_main->EndTabDrag(2, wxPoint(0, 0), false);
    EXPECT_EQ(PageNames(*m_main), (std::vector<wxString>{"Truss", "Stage"}));
    EXPECT_EQ(m_main->GetCurrentPage(), stage);
    EXPECT_EQ(m_main->GetPage(2), m_main->GetPlusPage());
}

TEST_F(TabContextMenuTest, ShiftEnterInAFilterBoxOpensANarrowedTab)
{
    ASSERT_TRUE(m_main->CreatePage(List("Fixtures", "GenericDescription==Fixture"), -1));
    auto* list = dynamic_cast<tsFilterList*>(m_main->GetPage(0));
    ASSERT_NE(list, nullptr);
    m_answer = false;
    wxCommandEvent cancelled(kbEVT_FILTER_ENTER, wxID_ANY);
    cancelled.SetString("GenericType==Dimmer");
    list->GetEventHandler()->ProcessEvent(cancelled);
    EXPECT_EQ(m_main->GetPageCount(), 2u);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0], "New Tab Name|Name|GenericType==Dimmer Fixtures");

    m_answer = true;
    m_answerText = "Dimmers";
    wxCommandEvent enter(kbEVT_FILTER_ENTER, wxID_ANY);
    enter.SetString("GenericType==Dimmer");
    list->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(m_main->GetPageCount(), 3u);
    auto* made = dynamic_cast<tsFilterList*>(m_main->GetCurrentPage());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "Dimmers");
    EXPECT_EQ(made->GetFixedFilterText(), "GenericDescription==Fixture,GenericType==Dimmer");

    // An event without a description changes nothing.
    wxCommandEvent bare(kbEVT_FILTER_ENTER, wxID_ANY);
    m_main->GetEventHandler()->ProcessEvent(bare);
    EXPECT_EQ(m_main->GetPageCount(), 3u);
}
} // namespace
