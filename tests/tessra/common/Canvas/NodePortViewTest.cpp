// The view of what leaves a node's port: opened from the node's menu into the tab panel above
// the menu's window, the port fetched while it is open and let go when it closes, and a node
// that goes away first.
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "Canvas/kbCanvasButton.h"
#include "Canvas/tsUniverseCanvas.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeMenu.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

namespace canvas_node_port_view_test
{
namespace
{
class NodePortView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        tsUniverseCanvas::SetScaleOverride(1.0F);
        tsVEKNode::NodeServices().openPortView = &tsUniverseCanvas::OpenNodePortView;
        m_Frame = new wxFrame(nullptr, wxID_ANY, "port view");
        m_Panel = new tsTabPanel(m_Frame, wxID_ANY, "0");
        m_Page = new wxPanel(m_Panel);
        m_Panel->AddPage(m_Page, "Plan", -1);
        m_Node.reset(tsNetworkItemFactory::CreateByClassName("tsVEKNodeTolva"));
        ASSERT_NE(nullptr, m_Node);
        m_Node->SetName("Stage Left");
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            testing_support::PumpEvents();
        }
        m_Node.reset();
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        tsUniverseCanvas::SetScaleOverride(0.0F);
    }
    void Choose(int id, wxWindow* window)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_Node->OnMenuCommand(event, window);
    }
    /// The panel's one universe view and its page index, or null.
    tsUniverseCanvas* LastView(std::size_t* index = nullptr) const
    {
        for (std::size_t i = 0; i < m_Panel->GetPageCount(); ++i)
        {
            if (auto* view = dynamic_cast<tsUniverseCanvas*>(m_Panel->GetPage(i)))
            {
                if (index != nullptr)
                {
                    *index = i;
                }
                return view;
            }
        }
        return nullptr;
    }
    void CloseView()
    {
        std::size_t index = 0;
        ASSERT_NE(nullptr, LastView(&index));
        m_Panel->DeletePage(index);
    }

    wxFrame* m_Frame = nullptr;
    tsTabPanel* m_Panel = nullptr;
    wxPanel* m_Page = nullptr;
    std::unique_ptr<tsVEKNode> m_Node;
};

TEST_F(NodePortView, OpensInTheTabPanelAboveTheMenuAndLetsGoWhenClosed)
{
    tsBasePortProperty* port = m_Node->Ports().At(1);
    ASSERT_NE(nullptr, port);
    const std::size_t pages = m_Panel->GetPageCount();

    // A menu window with no tab panel above it opens nothing.
    auto* outside = new wxPanel(m_Frame);
    Choose(tsVEKNodeMenu::FirstViewPortCommandId + 1, outside);
    EXPECT_EQ(pages, m_Panel->GetPageCount());
    EXPECT_FALSE(port->TakeOverPort().IsOutputViewed());

    Choose(tsVEKNodeMenu::FirstViewPortCommandId + 1, m_Page);
    ASSERT_EQ(pages + 1, m_Panel->GetPageCount());
    tsUniverseCanvas* view = LastView();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ("View Stage Left, Port 2", view->GetName());
    EXPECT_EQ(&port->GetViewUniverse(), view->GetUniverse());
    EXPECT_EQ(m_Node.get(), view->GetShownNode());
    EXPECT_EQ(1, view->GetShownNodePort());
    EXPECT_TRUE(port->TakeOverPort().IsOutputViewed());
    EXPECT_FALSE(m_Node->Ports().At(0)->TakeOverPort().IsOutputViewed());

    // A layout keeps the page but no universe: the port's is none of the show's.
    tsTabInfo info;
    info.m_UniverseNumber = -1;
    view->FillTabInfo(info);
    EXPECT_EQ(-1, info.m_UniverseNumber);

    // An index beyond the node's ports opens nothing.
    Choose(tsVEKNodeMenu::FirstViewPortCommandId + m_Node->Ports().Count(), m_Page);
    EXPECT_EQ(pages + 1, m_Panel->GetPageCount());

    CloseView();
    EXPECT_FALSE(port->TakeOverPort().IsOutputViewed());
}

// Port mode's menus: no History, the four source lines with the addresses the port reports
// (disabled), one "View Port" entry per port; choosing one moves the view and the view flag.
TEST_F(NodePortView, PortModeMenusListTheSourcesAndThePorts)
{
    Choose(tsVEKNodeMenu::FirstViewPortCommandId, m_Page);
    tsUniverseCanvas* view = LastView();
    ASSERT_NE(nullptr, view);
    view->SetMenusForTest(true);
    EXPECT_EQ("Source: Stage Left, Port 1", view->GetButtons().GetButton(2)->m_Label);
    tsUniverse& first = m_Node->Ports().At(0)->GetViewUniverse();
    first.m_PortReport = {static_cast<std::int32_t>(0xC6120002u), 0, 0x0A000001, 0};

    auto labels = [](wxMenu* menu)
    {
        std::vector<std::tuple<int, wxString, bool, bool>> items;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            items.emplace_back(item->GetId(), item->IsSeparator() ? "-" : item->GetItemLabelText(),
                               item->IsEnabled(), item->IsCheckable() && item->IsChecked());
        }
        delete menu;
        return items;
    };
    const auto mode = labels(view->BuildMenu(tsUniverseCanvas::ButtonMode));
    ASSERT_EQ(2u, mode.size());
    EXPECT_EQ("Fixture", std::get<1>(mode[1]));

    auto source = labels(view->BuildMenu(tsUniverseCanvas::ButtonSource));
    const int ports = m_Node->Ports().Count();
    ASSERT_GE(ports, 2);
    ASSERT_EQ(static_cast<std::size_t>(4 + 1 + ports), source.size());
    const char* lines[] = {"Primary: 198.18.0.2", "Secondary: -", "Tertiary: 10.0.0.1",
                           "Control: -"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(6008 + i, std::get<0>(source[static_cast<std::size_t>(i)]));
        EXPECT_EQ(lines[i], std::get<1>(source[static_cast<std::size_t>(i)]));
        EXPECT_FALSE(std::get<2>(source[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ("-", std::get<1>(source[4]));
    for (int i = 0; i < ports; ++i)
    {
        const auto& item = source[static_cast<std::size_t>(5 + i)];
        EXPECT_EQ(6012 + i, std::get<0>(item));
        EXPECT_EQ(wxString::Format("View Port %d", i + 1), std::get<1>(item));
        EXPECT_EQ(i == 0, std::get<3>(item));
    }

    // The main window enables its own commands of the same ids on update: the open menu's
    // source lines stay disabled all the same.
    m_Frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, 6001,
                  6100);
    wxMenu* open = view->BuildMenu(tsUniverseCanvas::ButtonSource);
    open->UpdateUI(view);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(open->IsEnabled(6008 + i)) << lines[i];
    }
    EXPECT_TRUE(open->IsEnabled(6012));
    delete open;

    // A disabled source line does nothing; a port entry moves the view to that port.
    view->RunMenuCommand(6009);
    EXPECT_EQ(&first, view->GetUniverse());
    view->RunMenuCommand(6012 + 1);
    tsBasePortProperty* second = m_Node->Ports().At(1);
    EXPECT_EQ(&second->GetViewUniverse(), view->GetUniverse());
    EXPECT_EQ(1, view->GetShownNodePort());
    EXPECT_TRUE(second->TakeOverPort().IsOutputViewed());
    EXPECT_FALSE(m_Node->Ports().At(0)->TakeOverPort().IsOutputViewed());
    EXPECT_EQ("Source: Stage Left, Port 2", view->GetButtons().GetButton(2)->m_Label);
    source = labels(view->BuildMenu(tsUniverseCanvas::ButtonSource));
    EXPECT_TRUE(std::get<3>(source[6]));
    // An index beyond the node's ports changes nothing.
    view->RunMenuCommand(6012 + ports);
    EXPECT_EQ(1, view->GetShownNodePort());
    CloseView();
    EXPECT_FALSE(second->TakeOverPort().IsOutputViewed());
}

TEST_F(NodePortView, OfflineNoticeFollowsTheNode)
{
    // Nobody ages a port's view universe: whether the view is live is the node's status.
    Choose(tsVEKNodeMenu::FirstViewPortCommandId, m_Page);
    tsUniverseCanvas* view = LastView();
    ASSERT_NE(nullptr, view);
    auto drawsOffline = [view]
    {
        wxBitmap bitmap(1000, 600, 24);
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        view->UpdateFromUniverse();
        view->Render(gc.get(), wxSize(1000, 600));
        return view->WasOfflineShown();
    };
    m_Node->SetStatus(tsNetworkItemStatus::Online);
    EXPECT_FALSE(drawsOffline());
    m_Node->SetStatus(tsNetworkItemStatus::Lost);
    EXPECT_TRUE(drawsOffline());
}

TEST_F(NodePortView, ANodeThatGoesFirstIsForgotten)
{
    Choose(tsVEKNodeMenu::FirstViewPortCommandId, m_Page);
    tsUniverseCanvas* view = LastView();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(m_Node.get(), view->GetShownNode());
    m_Node.reset(); // its ports and their view universes go with it
    EXPECT_EQ(nullptr, view->GetShownNode());
    EXPECT_EQ(nullptr, view->GetUniverse());
    EXPECT_FALSE(view->UpdateFromUniverse());
    CloseView(); // tells nobody
}
} // namespace
} // namespace canvas_node_port_view_test
