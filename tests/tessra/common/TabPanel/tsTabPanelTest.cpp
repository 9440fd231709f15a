// The tab panel, its notebook art and object list pages under Xvfb.
#include <cstdlib>

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbPool.h"
#include "Panes/tsWorkspacePanes.h"
#include "TabPanel/tsAuiTabArt.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPage.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
// A view page that remembers what it was asked.
class FakeView : public wxPanel, public tsTabPage
{
public:
    // The name matters more than it looks: the panel takes a tab's caption from its page's name,
    // so this string is what Captions() later returns.
    FakeView(wxWindow* parent, const wxString& name) : wxPanel(parent, wxID_ANY) { SetName(name); }
    // The "filled:" prefix shows up in a saved description only if the panel really asked the page
    // to complete it; a view named "Web" gives "filled:Web".
    void FillTabInfo(tsTabInfo& info) override { info.m_Url = "filled:" + GetName(); }
    void DetachDocument() override { detached = true; }
    bool detached = false;
};

// Uses the prototype classes, so that the test program links them as the main program does.
void LinkPrototypes()
{
    // Without a reference like this a linker may leave a class's object file out of a static
    // library, and with it the wxWidgets class info that a lookup by class name depends on.
    delete new tsUniverse();
    delete new tsNetworkItem();
}

// Each test gets a shown frame, an empty pool and scale 1. The document, the tab wizard and
// gScaleFactor are shared by the whole process, so whatever SetUp or a test changes there has to
// be put back in TearDown.
class TabPanelTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be checked here
        // before any window is made.
        if (IsSkipped())
        {
            return;
        }
        LinkPrototypes();
        // Saved before it is overwritten; some tests set other scales, and TearDown puts this
        // value back.
        m_SavedScale = gScaleFactor;
        gScaleFactor = 1.0f;
        m_Frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(900, 500));
        // The document is static and read by the panels' list pages, so it is set before a test
        // makes its first panel.
        tsTabPanel::SetDocument(&m_Pool, nullptr);
        tsTabPanel::SetTabWizard(nullptr);
        m_Frame->Show();
        PumpEvents(20);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a skipped SetUp, and then no frame was ever made.
        if (m_Frame != nullptr)
        {
            // Destroying a top-level window is only scheduled; pumping events lets the frame and
            // its panels go while m_Pool, which the list pages point to, still exists.
            m_Frame->Destroy();
            PumpEvents(10);
        }
        // Tests install lambdas that capture their local variables by reference. Those locals are
        // gone by now, so the static handler must not outlive the test.
        tsTabPanel::SetTabWizard(nullptr);
        tsTabPanel::SetDocument(nullptr, nullptr);
        gScaleFactor = m_SavedScale;
    }
    // With a description in first, the constructor itself makes that page; without one the panel
    // starts with the plus tab alone. The frame owns the panel, as wxWidgets parents own their
    // children.
    tsTabPanel* MakePanel(const wxString& name = "1", const tsTabInfo* first = nullptr)
    {
        auto* panel = new tsTabPanel(m_Frame, wxID_ANY, name, first);
        m_Frame->SetClientSize(900, 500);
        // The width must be known and ample: captions are cut to the panel's width, and most tests
        // compare them uncut.
        panel->SetSize(m_Frame->GetClientSize());
        return panel;
    }
    // Writes the tabs as one string, each caption followed by "|" and the flex tab marked with
    // "*". Pages "A" and "Fixture 1" with the flex index at 1 give "A|*Fixture 1|+|". It reads the
    // shown captions, not the page names, so shortened ones appear shortened.
    static wxString Captions(const tsTabPanel& panel)
    {
        wxString text;
        for (size_t i = 0; i < panel.GetPageCount(); ++i)
        {
            text +=
                (static_cast<int>(i) == panel.GetFlexTab() ? "*" : "") + panel.GetPageText(i) + "|";
        }
        return text;
    }
    static tsTabInfo ListInfo(const wxString& name, const wxString& filter)
    {
        tsTabInfo info;
        info.m_Name = name;
        info.m_PageKind = "tsFilterList";
        info.m_Filter = filter;
        return info;
    }

    kbPool m_Pool;
    wxFrame* m_Frame = nullptr;
    float m_SavedScale = 1.0f;
};
} // namespace

TEST_F(TabPanelTest, NewPanelHasOnlyThePlusTabAndSelectingItDoesNothing)
{
    int wizardRuns = 0;
    // Counts its runs and returns no page, so a wizard started by mistake is noticed even though
    // it would add no tab.
    tsTabPanel::SetTabWizard(
        [&](tsTabPanel&, wxWindow*) -> wxWindow*
        {
            ++wizardRuns;
            return nullptr;
        });
    tsTabPanel* panel = MakePanel();
    EXPECT_EQ(panel->GetId(), 6000);
    EXPECT_EQ(panel->GetName(), "1");
    EXPECT_EQ(wxString(panel->GetClassInfo()->GetClassName()), "tsTabPanel");
    EXPECT_EQ(Captions(*panel), "+|");
    EXPECT_EQ(panel->GetPlusPage()->GetName(), "panel");
    panel->SetSelection(0);
    // The wizard runs from a later event, as the plus tab test below shows, so a count taken
    // before pumping would prove nothing.
    PumpEvents(20);
    EXPECT_EQ(wizardRuns, 0);
    tsTabInfoList infos;
    // The plus tab is left out of the saved descriptions, which makes the list empty here.
    panel->SavePageInfos(infos);
    EXPECT_TRUE(infos.empty());
}

TEST_F(TabPanelTest, ADescriptionGivesItsPageSelectedInFrontOfPlus)
{
    const tsTabInfo info = ListInfo("Universes", "GenericDescription==Universe");
    tsTabPanel* panel = MakePanel("1", &info);
    ASSERT_EQ(panel->GetPageCount(), 2u);
    EXPECT_EQ(Captions(*panel), "Universes|+|");
    EXPECT_EQ(panel->GetSelection(), 0);
    auto* list = dynamic_cast<tsFilterList*>(panel->GetCurrentPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), "Universes");
    EXPECT_EQ(list->GetFixedFilterText(), "GenericDescription==Universe");
    // Universes: columns of a universe, status dots, updates only while shown.
    EXPECT_TRUE(list->m_UpdateOnlyWhenShown);
    // Unlike the RDM Device list, whose kind asks for deferred updates, a universe list does not
    // defer them.
    EXPECT_FALSE(list->m_DeferUpdates);
    EXPECT_NE(list->GetShownLabels().Index("Name"), wxNOT_FOUND);
    EXPECT_NE(list->GetShownLabels().Index("Universe Type"), wxNOT_FOUND);
}

TEST_F(TabPanelTest, ListKindsFollowTheFilterAndUnknownKindsMakeNoPage)
{
    tsTabPanel* panel = MakePanel();
    struct Case
    {
        const char* filter;
        bool page;
    };
    const Case cases[] = {
        {"GenericDescription==Universe", true},
        {"GenericType==Dimmer,GenericDescription==Network Item", true},
        {"GenericDescription==Nothing", false},
        {"", false},
        // RDM devices cannot be made by class name, yet their list has its columns.
        {"GenericDescription==RDM Device", true},
        {"GenericDescription==Scene", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        // Pages made by earlier cases stay in the panel, so the count is taken afresh for each
        // case.
        const size_t before = panel->GetPageCount();
        EXPECT_EQ(panel->CreatePage(ListInfo("List", c.filter), -1), c.page);
        EXPECT_EQ(panel->GetPageCount(), before + (c.page ? 1 : 0));
    }
    // The filter names two kinds, and Fixture is found although Universe stands first in the text:
    // the order of the kinds decides, not the order of the filter.
    const tsFilterList::ListKind* kind =
        tsFilterList::FindListKind("GenericDescription==Universe,GenericDescription==Fixture");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(wxString(kind->m_PrototypeClass), "tsFixture");
    kind = tsFilterList::FindListKind("GenericDescription==RDM Device");
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->m_DeferredUpdates && kind->m_ShownOnlyUpdates);
    tsTabInfo other;
    other.m_PageKind = "tsSomethingElse";
    EXPECT_FALSE(panel->CreatePage(other, -1));
}

TEST_F(TabPanelTest, FlexTabIsReplacedAndTheOldPageDestroyedLater)
{
    tsTabPanel* panel = MakePanel();
    panel->AddPage(new FakeView(panel, "A"), "", -1);
    auto* first = new FakeView(panel, "Fixture 1");
    // A wxWeakRef becomes null when its window is destroyed, so the page's end can be checked
    // without touching a deleted object.
    wxWeakRef<wxWindow> firstRef(first);
    // Index -2 asks for the flex tab, the single replaceable one, while -1 adds a normal page.
    panel->AddPage(first, "", -2);
    EXPECT_EQ(Captions(*panel), "A|*Fixture 1|+|");
    EXPECT_EQ(panel->GetFlexPage(), first);
    auto* second = new FakeView(panel, "Fixture 2");
    panel->AddPage(second, "", -2);
    EXPECT_EQ(Captions(*panel), "A|*Fixture 2|+|");
    EXPECT_EQ(panel->GetCurrentPage(), second);
    EXPECT_EQ(panel->GetFlexPage(), second);
    EXPECT_TRUE(firstRef) << "the replaced page goes only after the current handler";
    // Handles the pending destruction of the replaced page; the weak reference turns null only
    // after this.
    PumpEvents(20);
    EXPECT_FALSE(firstRef);

    // A normal page goes in front of the flex tab.
    // Captions are the page names, whatever caption was given.
    panel->AddPage(new FakeView(panel, "B"), "Bee", -1);
    EXPECT_EQ(Captions(*panel), "A|B|*Fixture 2|+|");
    // "B" went in at position 1, where the flex tab was, so the flex index moved from 1 to 2.
    EXPECT_EQ(panel->GetFlexTab(), 2);

    // Removing a page before it moves it down; removing it ends it; the page stays a child.
    auto* removed = panel->GetPage(0);
    panel->RemoveTabPage(0);
    EXPECT_EQ(panel->GetFlexTab(), 1);
    EXPECT_EQ(removed->GetParent(), panel);
    EXPECT_FALSE(removed->IsShown());
    // After the first removal, index 1 is the flex tab itself, so the panel is left with no flex
    // tab at all.
    panel->RemoveTabPage(1);
    EXPECT_EQ(panel->GetFlexTab(), -1);
    EXPECT_EQ(panel->GetFlexPage(), nullptr);
    EXPECT_EQ(Captions(*panel), "B|+|");
    // The plus tab is never taken out.
    panel->RemoveTabPage(1);
    EXPECT_EQ(Captions(*panel), "B|+|");

    panel->SetFlexTab(0);
    EXPECT_EQ(panel->GetFlexTab(), 0);
    // Only "B" and the plus tab remain, so 2 is past the end and the setter stores -1, meaning no
    // flex tab.
    panel->SetFlexTab(2);
    EXPECT_EQ(panel->GetFlexTab(), -1);
}

// Guards the boundary between index 0, a real flex position, and -1, which means none. Taking 0
// for "none" would leave both "One" and "Two" in the panel.
TEST_F(TabPanelTest, AFlexTabAtTheFirstPositionIsReplaced)
{
    tsTabPanel* panel = MakePanel();
    panel->AddPage(new FakeView(panel, "One"), "", -2);
    panel->AddPage(new FakeView(panel, "Two"), "", -2);
    EXPECT_EQ(Captions(*panel), "*Two|+|");
}

TEST_F(TabPanelTest, ThePlusTabRunsTheWizardAndAddsItsPage)
{
    tsTabPanel* panel = MakePanel();
    panel->AddPage(new FakeView(panel, "A"), "", -1);
    wxWindow* given = nullptr;
    // The wizard makes the page as a child of the panel but does not add it; the panel adds
    // whatever it returns. The pointer is kept to check that this very page ends up selected.
    tsTabPanel::SetTabWizard([&](tsTabPanel& owner, wxWindow*) -> wxWindow*
                             { return given = new FakeView(&owner, "From Wizard"); });
    // With one page in the panel, index 1 is the plus tab. The selection stays on page 0 at once,
    // and the wizard's page appears only after events are pumped.
    panel->SetSelection(1);
    EXPECT_EQ(panel->GetSelection(), 0) << "the plus tab is never shown";
    PumpEvents(30);
    EXPECT_EQ(Captions(*panel), "A|From Wizard|+|");
    EXPECT_EQ(panel->GetCurrentPage(), given);

    tsTabPanel::SetTabWizard([](tsTabPanel&, wxWindow*) -> wxWindow* { return nullptr; });
    // The wizard's page has pushed the plus tab from index 1 to 2.
    panel->SetSelection(2);
    PumpEvents(30);
    EXPECT_EQ(panel->GetSelection(), 1) << "a cancelled wizard keeps the tab selected before";
}

TEST_F(TabPanelTest, PageDescriptionsAndDetach)
{
    // Set before the panel and its list are made, so that all column widths in this test are
    // handled at scale 1.5.
    gScaleFactor = 1.5f;
    tsTabPanel* panel = MakePanel();
    const tsTabInfo info = ListInfo("Network Items", "GenericDescription==Network Item");
    ASSERT_TRUE(panel->CreatePage(info, -1));
    auto* list = dynamic_cast<tsFilterList*>(panel->GetPage(0));
    ASSERT_NE(list, nullptr);
    const int columns = list->m_List->GetColumnCount();
    ASSERT_GT(columns, 0);
    list->m_List->SetColumnWidth(0, 150);
    auto* view = new FakeView(panel, "Web");
    panel->AddPage(view, "", -1);

    tsTabInfoList infos;
    panel->SavePageInfos(infos);
    // Two descriptions for three tabs: the plus tab is not saved.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].m_PageKind, "tsFilterList");
    EXPECT_EQ(infos[0].m_Name, "Network Items");
    EXPECT_EQ(infos[0].m_Filter, "GenericDescription==Network Item");
    ASSERT_EQ(infos[0].m_ColumnNames.size(), static_cast<size_t>(columns));
    ASSERT_EQ(infos[0].m_ColumnWidths.size(), static_cast<size_t>(columns));
    EXPECT_EQ(infos[0].m_ColumnWidths[0], 100) << "150 pixels at scale 1.5 are stored as 100";
    // FakeView declares no wxWidgets class info of its own, so the class name it reports is that
    // of its base class.
    EXPECT_EQ(infos[1].m_PageKind, "wxPanel");
    EXPECT_EQ(infos[1].m_Url, "filled:Web");

    // A page made from the saved description has the same columns, widths scaled back.
    tsTabInfo narrowed = infos[0];
    narrowed.m_ColumnNames = wxArrayString();
    narrowed.m_ColumnNames.Add(infos[0].m_ColumnNames[1]);
    narrowed.m_ColumnNames.Add(infos[0].m_ColumnNames[0]);
    narrowed.m_ColumnWidths = {40, 100};
    ASSERT_TRUE(panel->CreatePage(narrowed, -1));
    // The list is at 0, the view at 1, and the new page at 2, in front of the plus tab.
    auto* copy = dynamic_cast<tsFilterList*>(panel->GetPage(2));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetShownNames().size(), 2u);
    EXPECT_EQ(copy->GetShownNames()[0], infos[0].m_ColumnNames[1]);
    EXPECT_EQ(copy->m_List->GetColumnWidth(1), 150);

    EXPECT_TRUE(panel->HasListPageWithFilter("GenericDescription==Network Item"));
    // The filter text has to match as a whole; a leading part of it does not count.
    EXPECT_FALSE(panel->HasListPageWithFilter("GenericDescription==Network"));
    panel->RemoveTabPage(0);
    // Removing page 0 moved the view to 0 and the copy from 2 to 1, so this takes out the copy.
    // Both lists are then out of the notebook, and the view is still in it.
    panel->RemoveTabPage(1);
    EXPECT_TRUE(panel->HasListPageWithFilter("GenericDescription==Network Item"))
        << "pages taken out still count";

    // Detaching has to reach the pages that were taken out as well, since they are still children
    // of the panel and would keep their pointer to the pool. The view covers a page in the
    // notebook, the two lists cover removed ones.
    panel->DetachPages();
    EXPECT_TRUE(view->detached);
    EXPECT_EQ(list->m_ObjectPool, nullptr);
    EXPECT_EQ(copy->m_ObjectPool, nullptr);
}

// Saved and reopened again and again, a list keeps its column widths at every scale.
TEST_F(TabPanelTest, ColumnWidthsHoldThroughEverySaveAndReopen)
{
    for (const float scale : {0.96f, 1.0f, 1.25f, 1.5f, 2.0f})
    {
        SCOPED_TRACE(scale);
        gScaleFactor = scale;
        // Every scale gets a panel of its own; the earlier ones stay children of the frame until
        // TearDown.
        tsTabPanel* panel = MakePanel();
        tsTabInfo info = ListInfo("Network Items", "GenericDescription==Network Item");
        ASSERT_TRUE(panel->CreatePage(info, -1));
        auto* list = dynamic_cast<tsFilterList*>(panel->GetPage(0));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->m_List->GetColumnCount(), 3);
        const int shown[] = {100, 57, 213};
        for (int c = 0; c < 3; ++c)
        {
            list->m_List->SetColumnWidth(c, shown[c]);
        }
        // Above scale 1 not every pixel width has a stored width of its own: the first save
        // may move one by a pixel, and from then on nothing moves.
        const int slack = scale > 1.0f ? 1 : 0;
        int first[3] = {0, 0, 0};
        for (int round = 0; round < 5; ++round)
        {
            SCOPED_TRACE(round);
            tsTabInfoList infos;
            panel->SavePageInfos(infos);
            ASSERT_FALSE(infos.empty());
            // Only one list is in the panel at the start of a round, so back() describes the list
            // made in the round before.
            ASSERT_TRUE(panel->CreatePage(infos.back(), -1));
            // The tabs are now the old list, the new one and plus; the page count less 2 is the
            // tab just before plus.
            list = dynamic_cast<tsFilterList*>(panel->GetPage(panel->GetPageCount() - 2));
            ASSERT_NE(list, nullptr);
            // Taking the old list out leaves one page, so the next round saves the copy and not
            // the original.
            panel->RemoveTabPage(0);
            for (int c = 0; c < 3; ++c)
            {
                const int width = list->m_List->GetColumnWidth(c);
                // The first round sets the baseline, within the slack. Later rounds must equal it
                // exactly, so a loss of one pixel per save cannot hide in the tolerance.
                if (round == 0)
                {
                    first[c] = width;
                    EXPECT_LE(std::abs(width - shown[c]), slack) << "column " << c;
                }
                EXPECT_EQ(width, first[c]) << "column " << c;
            }
        }
    }
}

TEST_F(TabPanelTest, CaptionsAreFittedToTheWidthAndNamesStay)
{
    tsTabPanel* panel = MakePanel();
    for (const char* name : {"Universe 1", "Universe 10", "Network Items"})
    {
        panel->AddPage(new FakeView(panel, name), "", -1);
    }
    EXPECT_EQ(Captions(*panel), "Universe 1|Universe 10|Network Items|+|");
    // At 20 pixels there is no room for text, so every caption shrinks to its dots. The page names
    // are untouched, and that is what lets the full captions return at 900.
    panel->SetSize(20, 300);
    panel->FitTabCaptions();
    EXPECT_EQ(Captions(*panel), "..|..|..|+|");
    EXPECT_EQ(panel->GetPage(2)->GetName(), "Network Items");
    panel->SetSize(900, 300);
    panel->FitTabCaptions();
    EXPECT_EQ(Captions(*panel), "Universe 1|Universe 10|Network Items|+|");
}

TEST_F(TabPanelTest, FreePanelNameLooksIntoFloatingFrames)
{
    MakePanel("0");
    MakePanel("abc");
    auto* floating = new wxFrame(m_Frame, wxID_ANY, "float", wxDefaultPosition, wxDefaultSize,
                                 wxDEFAULT_FRAME_STYLE, "frame");
    new tsTabPanel(floating, wxID_ANY, "1");
    // This is a copy of the child list, so adding the floating frame to it leaves the main frame's
    // own list alone.
    wxWindowList windows = m_Frame->GetChildren();
    windows.push_back(floating);
    // "0" is taken in the frame, "abc" is no number, and "1" is taken by the panel inside the
    // floating frame, which is found only by looking into that frame's children.
    EXPECT_EQ(GetFreeTabPanelName(windows), "2");
    new tsTabPanel(m_Frame, wxID_ANY, "2");
    // The earlier copy does not know the panel just added, so the list is fetched again.
    windows = m_Frame->GetChildren();
    windows.push_back(floating);
    EXPECT_EQ(GetFreeTabPanelName(windows), "3");
    floating->Destroy();
}

TEST_F(TabPanelTest, ShiftEnterHandsTheParentADescription)
{
    tsTabPanel* panel = MakePanel();
    ASSERT_TRUE(panel->CreatePage(ListInfo("Universes", "GenericDescription==Universe"), -1));
    auto* list = dynamic_cast<tsFilterList*>(panel->GetPage(0));
    ASSERT_NE(list, nullptr);
    tsTabInfo received;
    bool kept = false;
    // The list answers the event by attaching a tsTabInfo as client data, and the panel, as its
    // parent, then sees it. The handler may leave the description alone or take it over.
    panel->Bind(kbEVT_FILTER_ENTER,
                [&](wxCommandEvent& event)
                {
                    auto* info = static_cast<tsTabInfo*>(event.GetClientData());
                    ASSERT_NE(info, nullptr);
                    // Copied by value, because the description need not live beyond the handler.
                    received = *info;
                    if (kept)
                    {
                        delete info;
                        // A handler that deletes the description must also clear the pointer, or
                        // the list would be left with a deleted object. In the first run the
                        // handler does neither, and the pointer is still null once the event
                        // returns.
                        event.SetClientData(nullptr);
                    }
                });
    wxCommandEvent enter(kbEVT_FILTER_ENTER, wxID_ANY);
    // This text does not turn up in the description's m_Filter, which holds the list's fixed
    // filter only.
    enter.SetString("GenericType==Dimmer");
    list->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(received.m_PageKind, "tsFilterList");
    EXPECT_EQ(received.m_Name, "Universes");
    EXPECT_EQ(received.m_Filter, "GenericDescription==Universe");
    EXPECT_EQ(enter.GetClientData(), nullptr);
    kept = true;
    wxCommandEvent again(kbEVT_FILTER_ENTER, wxID_ANY);
    list->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(received.m_Name, "Universes");
}

TEST_F(TabPanelTest, ListMenuEntriesFollowTheKindsInTableOrder)
{
    using Entries = std::vector<std::pair<wxString, int>>;
    // The filter names Universe, Fixture, Network Item, yet the entries come out as Network Item,
    // Fixture, Universe. The number in each entry is the command's, and it does not follow the
    // display order.
    EXPECT_EQ(
        tsFilterList::MenuEntriesFor("GenericDescription==Universe,GenericDescription==Fixture,"
                                     "GenericDescription==Network Item"),
        (Entries{{"Add Network Item", 0}, {"Add Fixture", 2}, {"Add Universe", 1}}));
    EXPECT_EQ(tsFilterList::MenuEntriesFor("GenericDescription==RDM Device"),
              (Entries{{"Full Discovery", 6},
                       {"Full Discovery and Flush", 7},
                       {"Full Discovery and Flush enabled ports", 8}}));
    EXPECT_EQ(tsFilterList::MenuEntriesFor("GenericDescription==Layout,GenericDescription==Scene,"
                                           "GenericDescription==VLAN"),
              (Entries{{"Add VLAN", 3}, {"Capture Scene", 5}, {"Save Layout", 4}}));
    EXPECT_TRUE(tsFilterList::MenuEntriesFor("GenericDescription==Group").empty());
    EXPECT_TRUE(tsFilterList::MenuEntriesFor("GenericDescription==Draw Object").empty());

    tsTabPanel* panel = MakePanel();
    ASSERT_TRUE(panel->CreatePage(ListInfo("Universes", "GenericDescription==Universe"), -1));
    auto* list = dynamic_cast<tsFilterList*>(panel->GetPage(0));
    std::vector<tsFilterList::Command> commands;
    // The handler is static and captures the local vector, so it is reset below before the vector
    // goes out of scope.
    tsFilterList::SetCommandHandler([&](tsFilterList::Command c) { commands.push_back(c); });
    std::unique_ptr<wxMenu> menu = list->BuildContextMenu();
    // Menu ids are 6400 plus the command number: "Add Universe" is 1 and so 6401, while 6400 would
    // be "Add Network Item", which this list does not offer.
    ASSERT_NE(menu->FindItem(6401), nullptr);
    EXPECT_EQ(menu->FindItem(6401)->GetItemLabelText(), "Add Universe");
    EXPECT_EQ(menu->FindItem(6400), nullptr);
    list->RunMenuCommand(6401);
    tsFilterList::SetCommandHandler(nullptr);
    EXPECT_EQ(commands, std::vector<tsFilterList::Command>{tsFilterList::AddUniverse});
}

TEST_F(TabPanelTest, MainPanelHasItsDefaultPages)
{
    tsTabPanel* panel = tsWorkspacePanes::CreateMainTabPanel(m_Frame);
    panel->SetSize(m_Frame->GetClientSize());
    EXPECT_EQ(panel->GetName(), "0");
    // Fixture lists need the fixture class, which this test program does not link.
    wxString expected = "Universes|Network Items|+|";
    // The expected text is built from back to front, each optional page being put before the rest.
    // With both present it reads "Plan View|Fixtures|Universes|Network Items|+|".
    if (wxClassInfo::FindClass("tsFixture") != nullptr)
    {
        expected = "Fixtures|" + expected;
    }
    if (tsTabPanel::IsPageKindRegistered("tsFilterCanvas"))
    {
        expected = "Plan View|" + expected;
    }
    EXPECT_EQ(Captions(*panel), expected);
    EXPECT_EQ(panel->GetSelection(), 0);
    PumpEvents(50);
    testing_support::SaveScreenshot("tab-panel-0", m_Frame);
}

// The art: sizes, the panel-selected rule and caption cutting.
TEST_F(TabPanelTest, TabArtSizesAndSelection)
{
    tsAuiTabArt art;
    // The font set here has no effect: the art goes on using the application font at 16 pixels for
    // selected tabs and for measuring.
    art.SetSelectedFont(*wxITALIC_FONT);
    EXPECT_EQ(art.GetSelectedFont(), GetAppFontForPixels(16));
    EXPECT_EQ(art.GetMeasuringFont(), GetAppFontForPixels(16));
    wxClientDC dc(m_Frame);
    int extent = 0;
    const wxSize hidden = art.GetTabSize(dc, m_Frame, "Fixtures", wxBitmapBundle(), true,
                                         wxAUI_BUTTON_STATE_HIDDEN, &extent);
    dc.SetFont(art.GetSelectedFont());
    const wxSize text = dc.GetTextExtent("Fixtures");
    EXPECT_EQ(hidden.y, text.y + m_Frame->FromDIP(4));
    EXPECT_EQ(hidden.x, text.x + m_Frame->FromDIP(5) + 20);
    // The extent is smaller than the tab by half its height and one pixel, so neighbouring tabs
    // overlap. A tab 100 wide and 20 high would advance by 89.
    EXPECT_EQ(extent, hidden.x - hidden.y / 2 - 1);
    const wxSize withClose = art.GetTabSize(dc, m_Frame, "Fixtures", wxBitmapBundle(), true,
                                            wxAUI_BUTTON_STATE_NORMAL, &extent);
    EXPECT_EQ(withClose.x, hidden.x + m_Frame->FromDIP(3) + 16);
    art.SetFlags(wxAUI_NB_TAB_FIXED_WIDTH);
    art.SetSizingInfo(wxSize(1000, 30), 4, nullptr);
    // The space left after a margin is shared among four tabs and kept between 100 and 220. At
    // standard DPI that is (1000 - 4) / 4 = 249, cut to 220.
    EXPECT_EQ(art.GetFixedTabWidth(), std::min(wxWindow::FromDIP(220, nullptr),
                                               std::max((1000 - wxWindow::FromDIP(4, nullptr)) / 4,
                                                        wxWindow::FromDIP(100, nullptr))));
    // A one-letter caption gets the full fixed width, so the text no longer decides the size.
    EXPECT_EQ(
        art.GetTabSize(dc, m_Frame, "x", wxBitmapBundle(), true, wxAUI_BUTTON_STATE_HIDDEN, &extent)
            .x,
        art.GetFixedTabWidth());

    // Ten pixels a character make "Network Items" exactly 130 wide. At 129 the longest cut that
    // fits is "Network I..." with 120; at 5 not even the dots fit, but they are kept as the
    // shortest result.
    const auto width = [](const wxString& t) { return static_cast<int>(t.length()) * 10; };
    EXPECT_EQ(tsAuiTabArt::CutCaption("Network Items", 130, width), "Network Items");
    EXPECT_EQ(tsAuiTabArt::CutCaption("Network Items", 129, width), "Network I...");
    EXPECT_EQ(tsAuiTabArt::CutCaption("Network Items", 5, width), "...");

    // Only a tab panel's current page is panel-selected.
    tsTabPanel* panel = MakePanel();
    panel->AddPage(new FakeView(panel, "A"), "", -1);
    panel->AddPage(new FakeView(panel, "B"), "", -1);
    wxAuiTabCtrl* strip = panel->GetActiveTabCtrl();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(art.IsPanelSelected(strip, panel->GetPage(1)));
    EXPECT_FALSE(art.IsPanelSelected(strip, panel->GetPage(0)));
    // The current page of a plain tsAuiNotebook is not panel-selected, so being current is not
    // enough; the strip has to belong to a tab panel.
    tsAuiNotebook plain(m_Frame, wxID_ANY);
    plain.AddPage(new wxPanel(&plain), "P", true);
    EXPECT_FALSE(art.IsPanelSelected(plain.GetActiveTabCtrl(), plain.GetPage(0)));
    // Compared with the whole mask, because a mere non-zero test would pass with only one of the
    // two bits set.
    EXPECT_EQ(plain.GetWindowStyleFlag() & 0x200001, 0x200001);
    EXPECT_EQ(plain.GetWindowStyleFlag() & wxAUI_NB_TAB_MOVE, 0);
    // Movable tabs are something the tab panel adds; the plain notebook above lacks that style.
    EXPECT_NE(panel->GetWindowStyleFlag() & wxAUI_NB_TAB_MOVE, 0);
}
