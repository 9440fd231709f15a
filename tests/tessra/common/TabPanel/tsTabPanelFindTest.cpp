// Finding the main window's tab panels, docked and in floating frames: the first one gets a
// new page, and any of them may hold the RDM device list. Under Xvfb.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Object/kbPool.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPanel.h"
#include "AuiFrameTest.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
constexpr const char* kRdmFilter = "GenericDescription==RDM Device";
constexpr const char* kFixtureFilter = "GenericDescription==Fixture";
constexpr const char* kUniverseFilter = "GenericDescription==Universe";

tsTabInfo ListTab(const wxString& name, const wxString& filter)
{
    tsTabInfo info;
    info.m_PageKind = tsPageKind::FilterList;
    info.m_Name = name;
    info.m_Filter = filter;
    info.m_ViewOptions = 1;
    return info;
}

// The device list as the main window opens it; made directly, since a description's list
// needs the class of its objects in the program.
void AddDeviceList(tsTabPanel& panel, kbPool& pool, const wxString& filter)
{
    panel.AddPage(new tsFilterList(&panel, wxID_ANY, &pool, nullptr, "Devices", filter, 0),
                  wxString(), -1);
}

std::vector<wxString> PageNames(const tsTabPanel& panel)
{
    std::vector<wxString> names;
    for (size_t i = 0; i + 1 < panel.GetPageCount(); ++i)
    {
        names.push_back(panel.GetPage(i)->GetName());
    }
    return names;
}

class TabPanelFindTest : public AuiFrameTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        tsTabPanel::SetDocument(&m_Pool, nullptr);
        MakeFrame("panels", wxSize(900, 600));
        // A docked pane that is no tab panel: the walk passes over it.
        m_Aui->AddPane(new wxPanel(m_Frame, wxID_ANY), wxAuiPaneInfo().Name("grid").Left());
        ShowFrame();
    }
    void TearDown() override
    {
        DestroyFrame();
        tsTabPanel::SetDocument(nullptr, nullptr);
    }
    tsTabPanel* AddPanel(const wxString& name, bool floating)
    {
        auto* panel = new tsTabPanel(m_Frame, wxID_ANY, name);
        wxAuiPaneInfo info = wxAuiPaneInfo().Name(name).Caption(name);
        if (floating)
        {
            info.Float().FloatingPosition(wxPoint(300, 300)).FloatingSize(400, 300);
        }
        else
        {
            info.CenterPane();
        }
        m_Aui->AddPane(panel, info);
        m_Aui->Update();
        PumpEvents(30);
        return panel;
    }

    kbPool m_Pool;
};

TEST_F(TabPanelFindTest, WithoutATabPanelNothingHappens)
{
    EXPECT_TRUE(FindTabPanels(m_Frame).empty());
    EXPECT_FALSE(OpenPageInFirstTabPanel(*m_Aui, ListTab("Fixtures", kFixtureFilter)));
    EXPECT_FALSE(HasRdmDeviceListPage(*m_Aui));
    EXPECT_TRUE(FindTabPanels(nullptr).empty());
}

TEST_F(TabPanelFindTest, TheFirstPanelInChildOrderGetsThePageFloatingFramesIncluded)
{
    // The floating frame is made first, so it comes before the docked panel added later.
    tsTabPanel* floating = AddPanel("1", true);
    ASSERT_TRUE(m_Aui->GetPane("1").IsFloating());
    ASSERT_NE(floating->GetParent(), m_Frame);
    EXPECT_EQ(floating->GetParent()->GetName(), "frame");
    tsTabPanel* docked = AddPanel("0", false);
    EXPECT_EQ(FindTabPanels(m_Frame), (std::vector<tsTabPanel*>{floating, docked}));

    ASSERT_TRUE(OpenPageInFirstTabPanel(*m_Aui, ListTab("Fixtures", kFixtureFilter)));
    EXPECT_EQ(PageNames(*floating), (std::vector<wxString>{"Fixtures"}));
    EXPECT_TRUE(PageNames(*docked).empty());
    auto* list = dynamic_cast<tsFilterList*>(floating->GetCurrentPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFixedFilterText(), kFixtureFilter);

    // A kind that makes no page adds nothing anywhere.
    tsTabInfo unknown = ListTab("Odd", "");
    unknown.m_PageKind = "NoSuchPage";
    EXPECT_FALSE(OpenPageInFirstTabPanel(*m_Aui, unknown));
    EXPECT_EQ(PageNames(*floating), (std::vector<wxString>{"Fixtures"}));
    EXPECT_TRUE(PageNames(*docked).empty());

    // A panel that an applied layout is replacing is about to go: the page goes further on.
    AddDeviceList(*floating, m_Pool, kRdmFilter);
    EXPECT_TRUE(HasRdmDeviceListPage(*m_Aui));
    floating->SetName("~delete~");
    EXPECT_FALSE(HasRdmDeviceListPage(*m_Aui));
    ASSERT_TRUE(OpenPageInFirstTabPanel(*m_Aui, ListTab("Universes", kUniverseFilter)));
    EXPECT_EQ(PageNames(*docked), (std::vector<wxString>{"Universes"}));
}

TEST_F(TabPanelFindTest, TheRdmListCountsInADockedOrFloatingPanelEvenWhenClosed)
{
    struct Case
    {
        bool floating;
        wxString filter;
        bool closeIt; // taken out of the notebook: still a child of its panel
        bool expected;
    };
    const std::vector<Case> cases = {
        {false, kRdmFilter, false, true},
        {true, kRdmFilter, false, true},
        {false, kRdmFilter, true, true},
        {true, kRdmFilter, true, true},
        // Only exactly that filter text counts.
        {false, "GenericDescription==RDM Device,GenericType==Dimmer", false, false},
        {true, "GenericDescription==RDM", false, false},
        {false, "genericdescription==rdm device", false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        const wxString name = wxString::Format("%zu", i + 1);
        tsTabPanel* panel = AddPanel(name, cases[i].floating);
        ASSERT_TRUE(panel->CreatePage(ListTab("Fixtures", kFixtureFilter), -1));
        EXPECT_FALSE(HasRdmDeviceListPage(*m_Aui));
        AddDeviceList(*panel, m_Pool, cases[i].filter);
        if (cases[i].closeIt)
        {
            panel->RemoveTabPage(1);
            ASSERT_EQ(PageNames(*panel), (std::vector<wxString>{"Fixtures"}));
        }
        EXPECT_EQ(HasRdmDeviceListPage(*m_Aui), cases[i].expected);
        m_Aui->DetachPane(panel);
        m_Aui->Update();
        panel->Destroy();
        PumpEvents(30);
        EXPECT_FALSE(HasRdmDeviceListPage(*m_Aui));
    }
}
} // namespace
