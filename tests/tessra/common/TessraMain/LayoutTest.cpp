// Layout objects: a captured arrangement (docking, tab panels and their pages, a floating
// panel's place, hidden tools) survives saving and loading and is applied again.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/xml/xml.h>

#include "Object/kbPool.h"
#include "TabPanel/tsTabPage.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsLayout.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
constexpr const char* kPageKind = "LayoutTestPage";

// A page of the test's own kind, which it names in its description so layouts recreate it.
class TestPage : public wxPanel, public tsTabPage
{
public:
    TestPage(wxWindow* parent, const wxString& name)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name)
    {
    }
    void FillTabInfo(tsTabInfo& info) override { info.m_PageKind = kPageKind; }
};

// Gives each test a frame under a wxAuiManager with two tab panels: "0" in the centre with pages
// Stage and Truss, and "1" floating with page Floor. No real tool bar exists; m_Hidden and
// m_LayoutRequests stand in for it through the callbacks given to tsLayout.
class LayoutTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here as well. Leaving early keeps m_Frame null, which TearDown allows for.
        if (IsSkipped())
        {
            return;
        }
        // Has to come before the MakePanel calls below, since their pages are created by this
        // kind. Apply needs it too when it builds the panels anew.
        tsTabPanel::RegisterPageKind(kPageKind, [](tsTabPanel& panel, const tsTabInfo& info)
                                     { return new TestPage(&panel, info.m_Name); });
        tsLayout::ToolBarAccess access;
        access.hiddenTools = [this] { return m_Hidden; };
        access.setToolShown = [this](int key, bool shown)
        {
            // Erasing first keeps each key in the list at most once, even when the same tool is
            // hidden twice in a row.
            std::erase(m_Hidden, key);
            if (!shown)
            {
                m_Hidden.push_back(key);
            }
        };
        access.requestLayout = [this] { ++m_LayoutRequests; };
        tsLayout::SetToolBarAccess(access);

        m_Frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(20, 30), wxSize(900, 600));
        m_AuiOwner = std::make_unique<wxAuiManager>();
        m_Aui = m_AuiOwner.get();
        m_Aui->SetManagedWindow(m_Frame);
        auto* main = MakePanel("0", {"Stage", "Truss"});
        m_Aui->AddPane(main, wxAuiPaneInfo().Name("0").CenterPane());
        auto* side = MakePanel("1", {"Floor"});
        m_Aui->AddPane(side, wxAuiPaneInfo()
                                 .Name("1")
                                 .Caption("Side")
                                 .Float()
                                 .FloatingPosition(wxPoint(300, 200))
                                 .FloatingSize(300, 250));
        m_Frame->Show();
        m_Aui->Update();
        PumpEvents(50);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // The manager lets go of the frame while both still exist. The frame is then deleted
            // by the pumped events, and only after that is the manager itself freed.
            m_Aui->UnInit();
            m_Frame->Destroy();
            PumpEvents(50);
        }
        m_AuiOwner.reset();
        // The callbacks hold this fixture's address, and tsLayout keeps them beyond a single test,
        // so they are replaced by empty ones before the fixture goes away.
        tsLayout::SetToolBarAccess({});
    }
    tsTabPanel* MakePanel(const wxString& name, const std::vector<wxString>& pages)
    {
        auto* panel = new tsTabPanel(m_Frame, wxID_ANY, name);
        for (const wxString& page : pages)
        {
            tsTabInfo info;
            info.m_Name = page;
            info.m_PageKind = kPageKind;
            panel->CreatePage(info, -1);
        }
        return panel;
    }
    // Looks the pane up afresh on each call, because Apply puts new panels in place of the old
    // ones. An unknown name yields wxAUI's null pane, whose window is null, so the result is null
    // too.
    tsTabPanel* Panel(const wxString& name)
    {
        return dynamic_cast<tsTabPanel*>(m_Aui->GetPane(name).window);
    }

    wxFrame* m_Frame = nullptr;
    // Made in SetUp: the manager's timer needs the toolkit running.
    std::unique_ptr<wxAuiManager> m_AuiOwner;
    wxAuiManager* m_Aui = nullptr;
    std::vector<int> m_Hidden;
    int m_LayoutRequests = 0;
};

TEST_F(LayoutTest, CaptureSaveLoadAndApplyKeepTheArrangement)
{
    ASSERT_TRUE(m_Aui->GetPane("1").IsFloating());
    m_Hidden = {5, 2};
    tsLayout captured(m_Aui, "Show time");
    ASSERT_EQ(captured.GetPanels().size(), 2u);
    EXPECT_FALSE(captured.GetPerspective().empty());

    // Saved as a show would, then read back into a new object.
    wxXmlNode section(wxXML_ELEMENT_NODE, "Layouts");
    captured.SaveToXml(&section);
    const wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "Layout");
    // Emptied so that the keys found further down can only come from the file. They are checked
    // before Apply is called: reading the layouts already hides the tools and asks for one new
    // tool bar layout.
    m_Hidden.clear();
    kbPool pool;
    LoadLayoutsFromXml(&section, m_Aui, pool);
    ASSERT_EQ(pool.GetCount(), 1u);
    auto* loaded = dynamic_cast<tsLayout*>(pool.GetObjects()[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetLayoutName(), "Show time");
    // No shortcut was set on the captured layout, and it comes back as 0. That is a real shortcut,
    // listed as Ctrl + 0 by FreeLayoutShortcuts, whereas "No shortcut" is -1.
    EXPECT_EQ(loaded->GetShortcut(), 0);
    EXPECT_EQ(loaded->GetPerspective(), captured.GetPerspective());
    // The file lists hidden tools last first; which ones are hidden is what counts.
    std::sort(m_Hidden.begin(), m_Hidden.end());
    EXPECT_EQ(m_Hidden, (std::vector<int>{2, 5}));
    EXPECT_EQ(m_LayoutRequests, 1);
    ASSERT_EQ(loaded->GetPanels().size(), 2u);
    const tsTabPanelInfo* floating = nullptr;
    const tsTabPanelInfo* main = nullptr;
    // Sorted by name, so the test does not depend on the order in which panels are captured. If
    // either were absent, its pointer would stay null and the asserts below would stop the test.
    for (const tsTabPanelInfo& info : loaded->GetPanels())
    {
        (info.m_Name == "1" ? floating : main) = &info;
    }
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_Name, "0");
    EXPECT_FALSE(main->m_Floating);
    ASSERT_EQ(main->m_Tabs.size(), 2u);
    EXPECT_EQ(main->m_Tabs[1].m_Name, "Truss");
    EXPECT_TRUE(floating->m_Floating);
    // The place to compare with later is the captured one, not the 300, 200 asked for in SetUp, so
    // it does not matter if the window system put the frame elsewhere.
    const wxPoint floatingAt(floating->m_PositionX, floating->m_PositionY);

    // Rearranged: the side panel docked, the main panel down to one page.
    m_Aui->GetPane("1").Dock().Left();
    m_Aui->Update();
    PumpEvents(50);
    ASSERT_FALSE(m_Aui->GetPane("1").IsFloating());
    // Kept for comparing addresses only. Apply replaces this panel and the event loop deletes it,
    // so the pointer must not be followed afterwards.
    tsTabPanel* oldMain = Panel("0");

    loaded->Apply(*m_Aui);
    PumpEvents(100);
    EXPECT_TRUE(m_Aui->GetPane("1").IsFloating());
    ASSERT_NE(Panel("0"), nullptr);
    EXPECT_NE(Panel("0"), oldMain);
    tsTabInfoList pages;
    Panel("0")->SavePageInfos(pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].m_Name, "Stage");
    // A floating pane is reparented into a small frame of its own, so it is that frame's position,
    // not the panel's, which tells where the pane sits on the screen.
    wxWindow* floatingFrame = Panel("1")->GetParent();
    ASSERT_NE(floatingFrame, m_Frame);
    EXPECT_EQ(floatingFrame->GetPosition(), floatingAt);
    // The replaced panels are gone once the event loop has run.
    int panels = 0;
    // Only the centre panel is still a direct child of the main frame, as "1" sits in its floating
    // frame. A count of 1 therefore shows that no replaced panel was left behind.
    for (wxWindow* child : m_Frame->GetChildren())
    {
        panels += dynamic_cast<tsTabPanel*>(child) != nullptr ? 1 : 0;
        EXPECT_NE(child->GetName(), "~delete~");
    }
    EXPECT_EQ(panels, 1);
    testing_support::SaveScreenshot("layout-applied", m_Frame);
}

TEST_F(LayoutTest, ShortcutsPickTheLayoutsToApply)
{
    kbPool pool;
    auto* one = new tsLayout(m_Aui, "One");
    one->SetShortcut(1);
    auto* two = new tsLayout(m_Aui, "Two");
    two->SetShortcut(2);
    pool.Add(one);
    pool.Add(two);
    // The result is the number of layouts applied: one carries shortcut 1, and none carries 7.
    EXPECT_EQ(ApplyLayoutsWithShortcut(pool, 1, *m_Aui), 1);
    EXPECT_EQ(ApplyLayoutsWithShortcut(pool, 7, *m_Aui), 0);
    PumpEvents(50);
    EXPECT_NE(Panel("0"), nullptr);
    pool.Clear(false, true);
}

TEST_F(LayoutTest, AddDialogOffersOnlyFreeShortcutsAndAddsACapturedLayout)
{
    kbPool pool;
    auto* taken = new tsLayout(m_Aui, "Taken");
    taken->SetShortcut(3);
    pool.Add(taken);
    auto* none = new tsLayout(m_Aui, "None");
    none->SetShortcut(tsLayout::NoShortcut);
    pool.Add(none);
    const auto entries = FreeLayoutShortcuts(pool);
    // One entry for "No shortcut" plus Ctrl + 0 to Ctrl + 9 without the taken 3 makes 1 + 10 - 1 =
    // 10. The layout with NoShortcut uses up nothing. Up to the gap an entry's index is its number
    // plus one; after it the two agree, as for Ctrl + 4 at index 4.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0], (std::pair<wxString, int>{"No shortcut", -1}));
    EXPECT_EQ(entries[1], (std::pair<wxString, int>{"Ctrl + 0", 0}));
    EXPECT_EQ(entries[4], (std::pair<wxString, int>{"Ctrl + 4", 4}));

    struct Answer
    {
        bool ok;
        int chosen;
        int expectedShortcut; // -2: nothing added
    };
    // The first answer is a cancelled dialog: its choice of 2 must be ignored and the pool left as
    // it was. The other two are accepted, one with a shortcut and one without.
    for (const Answer answer : {Answer{false, 2, -2}, Answer{true, 4, 4}, Answer{true, -1, -1}})
    {
        SCOPED_TRACE(answer.chosen);
        wxArrayString offered;
        // Answers in place of the real dialog, so the test never waits for a user. It is set anew
        // on each pass because it refers to that pass's locals.
        tsLayout::SetLayoutPrompt(
            [&](wxWindow*, const wxArrayString& texts, wxString& name, int& chosen)
            {
                offered = texts;
                name = "Focus";
                chosen = answer.chosen;
                return answer.ok;
            });
        const std::size_t before = pool.GetCount();
        tsLayout* added = AddLayoutDialog(*m_Aui, pool);
        EXPECT_FALSE(offered.empty());
        if (answer.expectedShortcut == -2)
        {
            EXPECT_EQ(added, nullptr);
            EXPECT_EQ(pool.GetCount(), before);
            continue;
        }
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(pool.GetCount(), before + 1);
        EXPECT_EQ(added->GetLayoutName(), "Focus");
        EXPECT_EQ(added->GetShortcut(), answer.expectedShortcut);
        EXPECT_EQ(added->GetPanels().size(), 2u);
    }
    // The last prompt still refers to locals of the finished loop, so it is taken out before
    // anything else could call it.
    tsLayout::SetLayoutPrompt(nullptr);
    pool.Clear(false, true);
}

TEST_F(LayoutTest, ReadersTakeDefaultsAndLayoutsWithoutPanelsChangeNothing)
{
    wxXmlNode section(wxXML_ELEMENT_NODE, "Layouts");
    auto* element = new wxXmlNode(&section, wxXML_ELEMENT_NODE, "Layout");
    // A wxXmlNode made with a parent hooks itself into that parent, which then owns and deletes
    // it, so the pointer need not be kept. This one has no text, which is read as the default
    // "None..".
    new wxXmlNode(element, wxXML_ELEMENT_NODE, "Perspective");
    auto* toolbar = new wxXmlNode(element, wxXML_ELEMENT_NODE, "Toolbar");
    auto* bad = new wxXmlNode(toolbar, wxXML_ELEMENT_NODE, "HiddenTool");
    bad->AddAttribute("ToolNr", "x");
    new wxXmlNode(toolbar, wxXML_ELEMENT_NODE, "HiddenTool");
    new wxXmlNode(element, wxXML_ELEMENT_NODE, "Unknown");
    kbPool pool;
    LoadLayoutsFromXml(&section, m_Aui, pool);
    ASSERT_EQ(pool.GetCount(), 1u);
    auto* layout = dynamic_cast<tsLayout*>(pool.GetObjects()[0]);
    EXPECT_EQ(layout->GetPerspective(), "None..");
    // The number "x" and the missing ToolNr are both read as 0. The two entries name the same
    // tool, so the list holds it once.
    EXPECT_EQ(m_Hidden, (std::vector<int>{0}));
    tsTabPanel* before = Panel("0");
    layout->Apply(*m_Aui);
    // The same address means the panel was not rebuilt: a layout that lists no panels leaves the
    // window's own in place.
    EXPECT_EQ(Panel("0"), before);
    pool.Clear(false, true);

    // Without hidden tools no "Toolbar" element is written.
    m_Hidden.clear();
    tsLayout empty;
    wxXmlNode out(wxXML_ELEMENT_NODE, "Layouts");
    empty.SaveToXml(&out);
    for (const wxXmlNode* child = out.GetChildren()->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        EXPECT_NE(child->GetName(), "Toolbar");
    }
}
} // namespace
