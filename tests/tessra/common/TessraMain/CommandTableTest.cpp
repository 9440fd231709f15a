// Every command a user can reach on the real window acts or is greyed, with the reason in the
// table: the menu bar, the object lists' own entries, the resource tree's category entries and
// the tool bar's buttons. "Acts" is something the user can see: a dialog (modal dialogs are
// answered Cancel before they show), a window, a message, a change of the show's objects, a
// request to a device, the title, the panes, the highlight, the window's size, an undone move.
// A handler removed or emptied leaves its row without its effect and fails the test.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/tsCanvas.h"
#include "MainFrameFixture.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "Panes/tsResourceTree.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsCommandTable.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsPaneNames.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "Theme/tsButton.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace command_table_test
{
namespace
{
/// What a command is expected to change; Greyed and Elsewhere rows are not run.
enum class Effect
{
    Modal,     ///< a modal dialog was opened (and answered Cancel)
    Window,    ///< a window was opened or shown
    Message,   ///< a message box through the message sink
    Objects,   ///< the show's objects changed (added, removed, reloaded)
    Request,   ///< a request went to a device of the maker
    Title,     ///< the window title changed
    Panes,     ///< the docking layout changed
    Highlight, ///< the highlight switched
    Size,      ///< the window was maximised
    Undo,      ///< the recorded move was undone or redone
    Log,       ///< a line in the log
    Greyed,    ///< disabled; the row says why
    Elsewhere, ///< leaves this process (another program, the browser, the end of the program)
    Nothing,   ///< acts on something this show does not hold; the row says what
};

const char* Name(Effect e)
{
    static const char* const names[] = {"a modal dialog", "a window",  "a message",
                                        "changed objects", "a request", "the title",
                                        "the panes",      "the highlight", "the size",
                                        "an undo",        "a log line", "greyed",
                                        "elsewhere",      "nothing"};
    return names[static_cast<int>(e)];
}

enum class Source
{
    Menu,
    List, ///< an object list's own entry: id is the offset, filter the list's kind
    Tree, ///< a resource tree category entry (203-210)
    Tool, ///< a tool bar button
};

struct Row
{
    Source source;
    int id;
    Effect effect;
    const char* why; ///< the reason for Greyed and Elsewhere rows, else what the row shows
    const char* filter = nullptr;
};

// In the order they run: each row starts from what the rows before it left.
const std::vector<Row>& Rows()
{
    using E = Effect;
    using S = Source;
    static const std::vector<Row> rows = {
        // Tool bar: before the menus switch RDM and the highlight.
        {S::Tool, 6026, E::Greyed, "nothing waits to be programmed"},
        {S::Tool, 6093, E::Greyed, "RDM is off"},
        {S::Tool, 6094, E::Greyed, "RDM is off"},
        {S::Tool, 6020, E::Window, "the sACN detection"},
        {S::Tool, 6028, E::Window, "the highlight warning"},
        {S::Tool, 6027, E::Title, "RDM on: the title says so"},
        {S::Tool, 6093, E::Request, "discovery on the node"},
        {S::Tool, 6094, E::Request, "additional discovery on the node"},
        // Object lists, while RDM is on: the entries each kind offers (and no other).
        {S::List, tsFilterList::AddNetworkItem, E::Modal, "network item wizard",
         "GenericDescription==Network Item"},
        {S::List, tsFilterList::AddFixture, E::Modal, "fixture wizard",
         "GenericDescription==Fixture"},
        {S::List, tsFilterList::AddUniverse, E::Modal, "universe wizard",
         "GenericDescription==Universe"},
        {S::List, tsFilterList::AddVlan, E::Modal, "VLAN wizard", "GenericDescription==VLAN"},
        {S::List, tsFilterList::CaptureScene, E::Modal, "scene wizard",
         "GenericDescription==Scene"},
        {S::List, tsFilterList::SaveLayout, E::Modal, "layout name", "GenericDescription==Layout"},
        {S::List, tsFilterList::FullDiscovery, E::Request, "discovery on the node",
         "GenericDescription==RDM Device"},
        {S::List, tsFilterList::FullDiscoveryAndFlush, E::Objects, "the RDM devices flushed",
         "GenericDescription==RDM Device"},
        {S::List, tsFilterList::FullDiscoveryAndFlushEnabledPorts, E::Request,
         "discovery on the RDM ports", "GenericDescription==RDM Device"},
        {S::Tool, 6027, E::Title, "RDM off"},
        {S::Tool, 6055, E::Modal, "the scene wizard"},
        {S::Tool, 6053, E::Modal, "the tool wizard"},
        // Resource tree categories; Groups (204) and RDM Devices offer no entry.
        {S::Tree, 203, E::Modal, "fixture wizard"},
        {S::Tree, 205, E::Modal, "universe wizard"},
        {S::Tree, 206, E::Modal, "network item wizard"},
        {S::Tree, 207, E::Modal, "layout name"},
        {S::Tree, 208, E::Modal, "scene wizard"},
        {S::Tree, 209, E::Modal, "VLAN wizard"},
        {S::Tree, 210, E::Modal, "draw-object wizard"},
        // File
        {S::Menu, wxID_OPEN, E::Modal, "file choice"},
        {S::Menu, wxID_SAVE, E::Modal, "no file yet: Save As"},
        {S::Menu, wxID_SAVEAS, E::Modal, "file choice"},
        {S::Menu, wxID_PRINT, E::Window, "print preview"},
        {S::Menu, 6041, E::Message, "no other station answered"},
        {S::Menu, 6042, E::Message, "no other station answered"},
        {S::Menu, 6049, E::Modal, "file choice"},
        {S::Menu, 6044, E::Modal, "patch import wizard"},
        {S::Menu, 6043, E::Modal, "file choice"},
        {S::Menu, 6045, E::Message, "the show was never saved"},
        {S::Menu, 6046, E::Modal, "file choice for the selected node"},
        {S::Menu, 6047, E::Modal, "file choice"},
        // Edit
        {S::Menu, 6052, E::Modal, "universe wizard"},
        {S::Menu, 6050, E::Modal, "fixture wizard"},
        {S::Menu, 6051, E::Modal, "network item wizard"},
        {S::Menu, 6053, E::Modal, "tool wizard"},
        {S::Menu, 6054, E::Modal, "VLAN wizard"},
        {S::Menu, 6055, E::Modal, "scene wizard"},
        {S::Menu, 6057, E::Nothing, "no fixture selected (ObjectCommandsTest)"},
        {S::Menu, 6058, E::Modal, "group wizard"},
        {S::Menu, 6026, E::Nothing, "no device holds changes (node_program_lab)"},
        {S::Menu, 6028, E::Window, "the highlight warning"},
        {S::Menu, wxID_PREFERENCES, E::Window, "settings"},
        {S::Menu, 6088, E::Modal, "the password of the selected node"},
        {S::Menu, 6089, E::Elsewhere, "broadcasts on the update channel (update_channel_lab)"},
        {S::Menu, 6090, E::Undo, "the move undone"},
        {S::Menu, 6091, E::Undo, "the move done again"},
        // View: each pane hidden first
        {S::Menu, 6010, E::Modal, "tab wizard"},
        {S::Menu, 6011, E::Modal, "tab wizard"},
        {S::Menu, 6012, E::Panes, "property grid"},
        {S::Menu, 6013, E::Panes, "control panel"},
        {S::Menu, 6014, E::Panes, "tool bar"},
        {S::Menu, 6064, E::Panes, "log"},
        {S::Menu, 6063, E::Panes, "resource tree"},
        {S::Menu, 6065, E::Panes, "chat"},
        // Layout
        {S::Menu, 6067, E::Modal, "layout name"},
        {S::Menu, 6066, E::Panes, "default layout"},
        {S::Menu, 6078, E::Nothing, "no layout has shortcut 0 (ShowSettingsTest)"},
        {S::Menu, 6068, E::Nothing, "no layout has shortcut 0 (ShowSettingsTest)"},
        // RDM
        {S::Menu, 6093, E::Greyed, "RDM is off"},
        {S::Menu, 6094, E::Greyed, "RDM is off"},
        {S::Menu, 6092, E::Title, "RDM on"},
        {S::Menu, 6093, E::Request, "discovery"},
        {S::Menu, 6094, E::Request, "additional discovery"},
        {S::Menu, 6095, E::Modal, "the match wizard"},
        {S::Menu, 6096, E::Modal, "match wizard"},
        // Utilities
        {S::Menu, 6016, E::Elsewhere, "starts Quillbook (programs_start_programs)"},
        {S::Menu, 6018, E::Window, "the patch check's report"},
        {S::Menu, 6020, E::Window, "the sACN detection"},
        {S::Menu, 6017, E::Window, "the show's summary"},
        {S::Menu, 6021, E::Window, "the library update's answer"},
        {S::Menu, 6022, E::Nothing, "no fixture in the show (ObjectCommandsTest)"},
        {S::Menu, 6023, E::Modal, "file choice"},
        {S::Menu, 6024, E::Elsewhere, "opens the browser (web_remote_markup)"},
        {S::Menu, 6025, E::Elsewhere, "opens the browser (web_remote_tools)"},
        {S::Menu, 6019, E::Message, "no download address is set"},
        // Window, Help
        {S::Menu, wxID_ZOOM_FIT, E::Elsewhere, "maximising is the window manager's; none here"},
        {S::Menu, wxID_ABOUT, E::Elsewhere, "the desktop's own about box, no toolkit window"},
        // Last: they change or clear the show and end the program.
        {S::Menu, 6056, E::Objects, "the selected node and universe removed"},
        {S::Menu, wxID_NEW, E::Objects, "the show cleared (Save Changes? No)"},
        {S::Menu, wxID_EXIT, E::Elsewhere, "closes the window (default_layout_start)"},
    };
    return rows;
}

/// Answers every modal dialog Cancel before it shows, and keeps its title.
class ModalTrap : public wxModalDialogHook
{
public:
    ModalTrap() { Register(); }
    ~ModalTrap() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    std::vector<wxString> titles;
};

/// A node of the maker that answered as RDM capable.
class RdmNode : public tsVEKNode
{
public:
    RdmNode() { m_Rdm.SetCapable(true); }
};

struct Look
{
    std::size_t modal = 0;
    std::size_t messages = 0;
    std::set<wxWindow*> shown;
    std::size_t poolEvents = 0;
    std::size_t sent = 0;
    int logRows = 0;
    wxString title;
    wxString panes;
    bool highlight = false;
    bool maximised = false;
    wxRealPoint box;
};

class CommandTable : public main_frame_test::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_SavedSettings = gSettings;
        m_Frame = tsMainFrame::StartUp(&m_Clock);
        PumpEvents(100);
        Tick(1); // the first tick lays out the panes (no last show here)
        PumpEvents(50);
        // Requests to devices are counted, then go where the window sends them.
        auto send = tsVEKNode::NodeServices().send;
        tsVEKNode::NodeServices().send =
            [this, send](std::span<const std::uint8_t> bytes, std::uint32_t to)
        {
            ++m_Sent;
            return send ? send(bytes, to) : false;
        };
        m_Listener.Bind(kbEVT_POOL_CHANGED, [this](wxCommandEvent&) { ++m_PoolEvents; });
        OpenPool()->AddReference(&m_Listener);
        m_List = std::make_unique<ListEntries>();
        Populate();
    }
    void TearDown() override
    {
        if (OpenPool() != nullptr)
        {
            OpenPool()->RemoveReference(&m_Listener);
        }
        gRdmEnabled = false;
        gHighlightOn = false;
        gSettings = m_SavedSettings;
        MainFrameFixture::TearDown();
    }

    /// An online node with two RDM output ports, one of its RDM devices, a selected universe
    /// and a drawing object whose move is the undo step.
    void Populate()
    {
        auto* node = new RdmNode();
        // On the loopback network, which the test's namespace holds.
        node->SetIpAddress(0x7F000002u);
        node->SetIpAddressText("127.0.0.2");
        for (int i = 0; i < 2; ++i)
        {
            auto port = std::make_unique<tsOutputPortProperty>();
            const wxString n = wxString::Format("%d", i + 1);
            port->Init(node, "Output " + n, "Port" + n, 2, 0, true, i);
            port->Rdm().SetMode(1);
            port->Rdm().SetActiveMode(1);
            node->Ports().Add(std::move(port));
        }
        OpenPool()->Add(node);
        node->SetStatus(tsNetworkItemStatus::Online);
        node->OnReadComplete();
        m_Node = node;
        OpenPool()->Add(new tsRdmDevice());
        auto* universe = new tsUniverse();
        universe->SetUniverseNumber(7);
        OpenPool()->Add(universe);
        m_Universe = universe;

        m_Box = new kbDrawObjectRectangle();
        m_Box->SetPosition(100, 200, false);
        OpenPool()->Add(m_Box);
        tsCanvas* plan = Find<tsCanvas>(m_Frame);
        ASSERT_NE(plan, nullptr);
        const kbObjectWithPropertiesPool only{m_Box};
        m_Box->SetSelected(true, false);
        plan->SetObjects(&only);
        plan->RecordSelectedPositions();
        plan->SetObjects(nullptr);
        m_Box->SetSelected(false, false);
        m_Box->SetPosition(400, 250, false);
        PumpEvents(50);
    }

    template <class T> static T* Find(wxWindow* window) { return FindChild<T>(window); }

    Look Take() const
    {
        Look look;
        look.modal = m_Trap.titles.size();
        look.messages = m_Sink.Shown().size();
        for (wxWindow* top : wxTopLevelWindows)
        {
            if (top->IsShown() && top != m_Frame)
            {
                look.shown.insert(top);
            }
        }
        look.poolEvents = m_PoolEvents;
        look.sent = m_Sent;
        look.logRows = gLog != nullptr ? gLog->RowCount() : 0;
        look.title = m_Frame->GetTitle();
        look.panes = m_Frame->GetDockingManager().SavePerspective();
        look.highlight = gHighlightOn;
        look.maximised = m_Frame->IsMaximized();
        // Found afresh: File > New deletes the rectangle with the show, and undo may bring back
        // another object in its place.
        look.box = wxRealPoint(-1, -1);
        for (kbObjectWithProperties* object : OpenPool()->GetObjects())
        {
            if (const auto* box = dynamic_cast<const kbDrawObjectRectangle*>(object))
            {
                look.box = box->GetPosition();
                break;
            }
        }
        return look;
    }

    static std::map<Effect, bool> Changes(const Look& a, const Look& b)
    {
        bool opened = false;
        for (wxWindow* w : b.shown)
        {
            opened = opened || a.shown.count(w) == 0;
        }
        return {{Effect::Modal, b.modal > a.modal},
                {Effect::Window, opened},
                {Effect::Message, b.messages > a.messages},
                {Effect::Objects, b.poolEvents > a.poolEvents},
                {Effect::Request, b.sent > a.sent},
                {Effect::Title, b.title != a.title},
                {Effect::Panes, b.panes != a.panes},
                {Effect::Highlight, b.highlight != a.highlight},
                {Effect::Size, b.maximised != a.maximised},
                {Effect::Undo, b.box != a.box},
                {Effect::Log, b.logRows > a.logRows}};
    }

    /// Whether the user can reach the row's command now.
    bool Enabled(const Row& row)
    {
        switch (row.source)
        {
        case Source::Menu:
            m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            return m_Frame->GetMenuBar()->IsEnabled(row.id);
        case Source::Tool:
        {
            tsToolBarItem* item = Tools()->FindTool(row.id);
            return item != nullptr && item->enabled && item->button != nullptr;
        }
        default:
            return true;
        }
    }

    void Run(const Row& row)
    {
        switch (row.source)
        {
        case Source::Menu:
        {
            HidePaneOf(row.id);
            if (m_Node != nullptr)
            {
                // Wizards and lists met before may have changed the selection.
                m_Node->SetSelected(true, true);
                m_Universe->SetSelected(true, true);
            }
            if (row.id == 6011)
            {
                // Add Tab adds to the panel that holds the focus.
                tsTabPanel* panel = Find<tsTabPanel>(m_Frame);
                ASSERT_NE(panel, nullptr);
                panel->GetPage(0)->SetFocus();
                PumpEvents(20);
            }
            if (row.id == wxID_NEW)
            {
                m_Sink.Answer(wxNO); // Save Changes?
            }
            wxCommandEvent event(wxEVT_MENU, row.id);
            event.SetEventObject(m_Frame);
            m_Frame->ProcessWindowEvent(event);
            if (row.id == 6056)
            {
                m_Node = nullptr; // removed and deleted
                m_Universe = nullptr;
            }
            break;
        }
        case Source::Tool:
        {
            tsToolBarItem* item = Tools()->FindTool(row.id);
            wxCommandEvent click(wxEVT_BUTTON, row.id);
            click.SetEventObject(item->button);
            item->button->ProcessWindowEvent(click);
            break;
        }
        case Source::List:
            m_List->HandleContextMenuCommand(6400 + row.id, 6400);
            break;
        case Source::Tree:
        {
            tsResourceTree* tree = Find<tsResourceTree>(m_Frame);
            ASSERT_NE(tree, nullptr);
            wxCommandEvent event(wxEVT_MENU, row.id);
            tree->RunMenuCommand(event);
            break;
        }
        }
        PumpEvents(20);
    }

    /// Show commands show a pane that is hidden; the default layout replaces a changed one.
    void HidePaneOf(int id)
    {
        wxAuiManager& aui = m_Frame->GetDockingManager();
        const std::map<int, const char*> panes = {{6066, kLogPane},
            {6012, kPropertyGridPane}, {6013, kControlPanelPane}, {6014, kToolBarPane},
            {6064, kLogPane},          {6063, kResourceTreePane}, {6065, kChatPanelPane}};
        const auto it = panes.find(id);
        if (it == panes.end())
        {
            return;
        }
        aui.GetPane(it->second).Hide();
        aui.Update();
    }

    tsToolBar* Tools() const { return dynamic_cast<tsToolBar*>(m_Frame->FindWindow("ToolBar")); }

    /// Object lists reach their commands through the program's handler, as a page does.
    struct ListEntries : tsFilterList
    {
        using tsFilterList::HandleContextMenuCommand;
    };

    ModalTrap m_Trap;
    std::unique_ptr<ListEntries> m_List;
    wxEvtHandler m_Listener;
    std::size_t m_PoolEvents = 0;
    std::size_t m_Sent = 0;
    kbDrawObjectRectangle* m_Box = nullptr;
    tsVEKNode* m_Node = nullptr;
    tsUniverse* m_Universe = nullptr;
    tsSettings m_SavedSettings;
};

TEST_F(CommandTable, EveryReachableCommandActsOrIsGreyedForItsReason)
{
    // Every menu item and tool of the window has its row; every list offers just its rows'.
    std::set<int> menuRows;
    std::set<int> toolRows;
    std::set<int> treeRows;
    std::map<wxString, std::set<int>> listRows;
    for (const Row& row : Rows())
    {
        (row.source == Source::Menu   ? menuRows
         : row.source == Source::Tool ? toolRows
         : row.source == Source::List ? listRows[row.filter]
                                      : treeRows)
            .insert(row.id);
    }
    for (const tsMenuDefinition& menu : tsCommandTable::Menus())
    {
        for (const tsCommand& command : menu.entries)
        {
            // The layouts' numbered entries act alike: one of each is in the table.
            const bool numbered = command.id > 6068 && command.id <= 6087 && command.id != 6078;
            if (command.kind == tsCommand::Kind::Item && !numbered)
            {
                EXPECT_EQ(1u, menuRows.count(command.id)) << "menu item " << command.id
                                                          << " has no row";
            }
        }
    }
    EXPECT_EQ(toolRows, (std::set<int>{6026, 6020, 6028, 6027, 6093, 6094, 6055, 6053}));
    // The tree's category menus offer just the rows' entries.
    tsResourceTree* tree = Find<tsResourceTree>(m_Frame);
    ASSERT_NE(tree, nullptr);
    std::set<int> offeredInTree;
    for (int category = 0; category < 9; ++category)
    {
        const wxTreeItemId item = tree->GetCategoryItem(category);
        ASSERT_TRUE(item.IsOk());
        tree->UnselectAll();
        tree->SelectItem(item);
        std::unique_ptr<wxMenu> menu = tree->BuildContextMenu(item);
        ASSERT_NE(menu, nullptr);
        for (wxMenuItem* entry : menu->GetMenuItems())
        {
            if (entry->GetId() >= 203 && entry->GetId() <= 210)
            {
                offeredInTree.insert(entry->GetId());
            }
        }
    }
    tree->UnselectAll();
    EXPECT_EQ(treeRows, offeredInTree);
    // The commands on a selection find the node and the universe selected.
    m_Node->SetSelected(true, true);
    m_Universe->SetSelected(true, true);
    for (const auto& [filter, offsets] : listRows)
    {
        std::set<int> offered;
        for (const auto& [label, offset] : tsFilterList::MenuEntriesFor(filter))
        {
            offered.insert(offset);
        }
        EXPECT_EQ(offered, offsets) << filter;
    }
    for (const char* filter : {"GenericDescription==Group", "GenericDescription==Draw Object"})
    {
        EXPECT_TRUE(tsFilterList::MenuEntriesFor(filter).empty()) << filter;
    }

    for (const Row& row : Rows())
    {
        SCOPED_TRACE(::testing::Message() << "row " << row.id << " (" << row.why << ")");
        const bool enabled = Enabled(row);
        if (row.effect == Effect::Greyed)
        {
            EXPECT_FALSE(enabled) << "should be greyed: " << row.why;
            continue;
        }
        if (row.effect == Effect::Elsewhere || row.effect == Effect::Nothing)
        {
            EXPECT_TRUE(enabled);
            continue;
        }
        ASSERT_TRUE(enabled) << "greyed, but it should act";
        const Look before = Take();
        Run(row);
        const std::map<Effect, bool> changes = Changes(before, Take());
        std::string seen;
        for (const auto& [effect, changed] : changes)
        {
            if (changed)
            {
                seen += std::string(seen.empty() ? "" : ", ") + Name(effect);
            }
        }
        EXPECT_TRUE(changes.at(row.effect))
            << "expected " << Name(row.effect) << ", saw " << (seen.empty() ? "nothing" : seen);
        // Windows the command opened are closed again, so the next row starts clean.
        for (wxWindow* top : wxTopLevelWindows)
        {
            if (top != m_Frame && top->IsShown() && before.shown.count(top) == 0)
            {
                top->Hide();
            }
        }
        PumpEvents(10);
    }
}
// The Enable RDM tool's label: orange from the one-second run after a port's RDM request
// until 2000 ms have passed without one, grey otherwise.
TEST_F(CommandTable, RdmToolShowsActivityForTwoSecondsAfterARequest)
{
    tsToolBarItem* tool = Tools()->FindTool(tsMainFrame::RdmEnableToolId);
    ASSERT_NE(tool, nullptr);
    const wxColour orange(243, 125, 33);
    Tick(40);
    EXPECT_NE(tool->captionColour, orange) << "idle";
    // A request every 500 ms keeps it orange.
    for (int i = 0; i < 8; ++i)
    {
        gRdmRequestSent = true;
        Tick(10);
        if (i >= 2)
        {
            EXPECT_EQ(tool->captionColour, orange) << "request " << i;
        }
    }
    EXPECT_FALSE(gRdmRequestSent) << "the flag is taken";
    // Grey again between 2000 and 4000 ms after the last request.
    Tick(20);
    EXPECT_EQ(tool->captionColour, orange);
    Tick(60);
    EXPECT_NE(tool->captionColour, orange);
}
} // namespace
} // namespace command_table_test
