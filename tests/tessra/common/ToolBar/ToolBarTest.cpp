// The tool bar: columns for a width, hidden tools, the context menu, tool-object buttons,
// animation and the icons that ship in the resource folder.
#include <set>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "Dialog/tsBaseDialog.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "Theme/tsButton.h"
#include "Theme/tsScaleFactor.h"
#include "SVG/kbSvgDocument.h"
#include "ToolBar/tsToolBar.h"
#include "TessraObjects/Scenes/tsToolBarTool.h"
#include "platform/ResourceLocator.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
// Stands in for a user-made tool: it counts its runs and has no pool object behind it. Name and
// colour are public so that a test can change them and then call EditTool.
class FakeTool : public tsToolBarTool
{
public:
    explicit FakeTool(const wxString& name) : m_Name(name) {}
    wxString GetToolName() const override { return m_Name; }
    wxString GetSvgImageName() const override { return "./Resources/wrench-line.svg"; }
    wxColour GetButtonColour() const override { return m_Colour; }
    wxColour GetImageColour() const override { return wxColour(1, 2, 3); }
    bool Execute(wxWindow*) override
    {
        ++m_Runs;
        return true;
    }
    kbObjectWithProperties* GetPoolObject() override { return nullptr; }

    wxString m_Name;
    wxColour m_Colour{10, 20, 30};
    int m_Runs = 0;
};

TEST(ToolBarColumns, FitTheWidthWithGaps)
{
    struct Case
    {
        int width;
        float scale;
        int columns;
    };
    // The limits fit buttons 70 pixels wide that start every 87 pixels: two columns need 70 + 87 =
    // 157, four need 70 + 3 * 87 = 331. The scale multiplies both numbers, so at 2.0 one column
    // needs 140 and two need 314.
    const Case cases[] = {{157, 1.0f, 2}, {156, 1.0f, 1}, {70, 1.0f, 1}, {69, 1.0f, 0},
                          {0, 1.0f, 0},   {331, 1.0f, 4}, {330, 1.0f, 3}, {314, 2.0f, 2},
                          {313, 2.0f, 1}, {139, 2.0f, 0}, {140, 2.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale);
        EXPECT_EQ(tsToolBar::ColumnCount(c.width, c.scale), c.columns);
    }
}

TEST(ToolBarIcons, PathsStayInsideTheResourceFolder)
{
    const std::string dir = platform::ResourceDir();
    struct Case
    {
        const char* name;
        std::string resolved;
    };
    // A leading "./Resources/" or "Resources/" is replaced by the resource folder, and other
    // relative names are placed under it. A "." or ".." part further in, a leading "..", an
    // absolute path, a Windows path, an empty name or the bare prefix gives an empty string.
    const Case cases[] = {
        {"./Resources/camera-line.svg", dir + "/camera-line.svg"},
        {"Resources/camera-line.svg", dir + "/camera-line.svg"},
        {"own/star.svg", dir + "/own/star.svg"},
        {"./Resources/../../etc/passwd", ""},
        {"../secret.svg", ""},
        {"/etc/passwd", ""},
        {"sub/./x.svg", ""},
        {"C:\\icons\\x.svg", ""},
        {"..\\x.svg", ""},
        {"", ""},
        {"./Resources/", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsToolBar::ResolveIconPath(c.name), c.resolved);
    }
}

// Puts a tool bar with the eight standard tools into a shown frame. The tests set its width with
// LayOut and read the result through Rows or GetItems.
class ToolBarTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before any window is made. TearDown still runs after a skip, which is why it tests
        // m_Frame for null.
        if (IsSkipped())
        {
            return;
        }
        // The widths used in these tests are pixels at scale 1, whatever the display's own scale
        // is.
        gScaleFactor = 1.0f;
        m_Frame = new wxFrame(nullptr, wxID_ANY, "tools", wxDefaultPosition, wxSize(600, 700));
        // A holder without a sizer: the frame would otherwise size its only child.
        auto* holder = new wxPanel(m_Frame, wxID_ANY);
        m_Bar = new tsToolBar(holder, wxID_ANY);
        AddStandardTools(*m_Bar);
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // Destroy on a frame only schedules the deletion, and pumping events lets it happen
            // before the next test. The holder and the bar go with the frame as its children.
            m_Frame->Destroy();
            PumpEvents(20);
        }
    }
    // Lays the tools out at once instead of waiting for the bar to do it, so a test can look at
    // the buttons right after the call.
    void LayOut(int width)
    {
        m_Bar->SetSize(width, 600);
        m_Bar->LayoutTools();
        PumpEvents(20);
    }
    // Labels of the laid-out buttons, row by row (rows found by the buttons' heights).
    std::vector<std::vector<wxString>> Rows()
    {
        std::vector<std::vector<wxString>> rows;
        int lastY = -1;
        for (const auto& item : m_Bar->GetItems())
        {
            // A tool without a button is hidden, or the bar is too narrow for a single column.
            if (item->button == nullptr)
            {
                continue;
            }
            const int y = item->button->GetPosition().y;
            // Items come in layout order, so a change of y means that a new row has begun.
            if (rows.empty() || y != lastY)
            {
                rows.emplace_back();
                lastY = y;
            }
            rows.back().push_back(item->label);
        }
        return rows;
    }

    // Both windows belong to wxWidgets. They stay null when the test is skipped.
    wxFrame* m_Frame = nullptr;
    tsToolBar* m_Bar = nullptr;
};

TEST_F(ToolBarTest, StandardToolsInTheirOrderWithIconsThatShip)
{
    const auto& items = m_Bar->GetItems();
    ASSERT_EQ(items.size(), 8u);
    // The position in this table is also the tool's key. SetToolShown and GetHiddenTools work with
    // keys, while FindTool, EnableTool and RunMenuCommand take ids: key 6 is id 6055.
    const int ids[] = {6026, 6020, 6028, 6027, 6093, 6094, 6055, 6053};
    for (int key = 0; key < 8; ++key)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(items[key]->id, ids[key]);
        EXPECT_EQ(items[key]->key, key);
        const std::string path = tsToolBar::ResolveIconPath(items[key]->iconPath);
        // Parsing the file proves both that the icon is in the resource folder and that the SVG
        // reader accepts it.
        EXPECT_NE(kbSvgDocument::ParseFile(path), nullptr) << path;
    }
    EXPECT_FALSE(items[0]->enabled);
    EXPECT_EQ(items[0]->faceColour, wxColour(180, 180, 0));
    EXPECT_EQ(items[0]->disabledColour, wxColour(0, 180, 0));
    EXPECT_TRUE(items[1]->toggle);
    EXPECT_EQ(items[1]->activeColour, wxColour(180, 0, 0));
    EXPECT_EQ(items[3]->activeColour, wxColour(255, 128, 0));
    EXPECT_FALSE(items[4]->toggle);
    EXPECT_EQ(items[4]->disabledColour, wxColour(0, 0, 45));
    EXPECT_EQ(items[7]->captionColour, wxColour(150, 150, 150));
    // Adding them asked for a layout, which the shown frame's first size made.
    EXPECT_FALSE(m_Bar->IsLayoutNeeded());
}

TEST_F(ToolBarTest, ButtonsFillTheColumnsThatFitTheWidth)
{
    struct Case
    {
        int width;
        std::vector<std::size_t> rowSizes;
    };
    // Eight tools fill the rows from the left, and the last row takes what remains: 418 is 70 + 4
    // * 87, so five columns fit and the rows hold 5 and 3.
    const Case cases[] = {{157, {2, 2, 2, 2}}, {156, {1, 1, 1, 1, 1, 1, 1, 1}},
                          {331, {4, 4}},       {418, {5, 3}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        LayOut(c.width);
        std::vector<std::size_t> sizes;
        for (const auto& row : Rows())
        {
            sizes.push_back(row.size());
        }
        EXPECT_EQ(sizes, c.rowSizes);
    }
    // One pixel less than a button needs leaves no column, and then no tool has a button.
    LayOut(69);
    EXPECT_TRUE(Rows().empty());
    LayOut(331);
    testing_support::SaveScreenshot("toolbar-4-columns", m_Frame);
}

TEST_F(ToolBarTest, HiddenToolsTakeNoCellAndAreReported)
{
    m_Bar->SetToolShown(0, false);
    // Seven tools remain for four columns, so the rows hold 4 and 3 and the second standard tool
    // moves into the first cell.
    LayOut(331);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].front(), "Detect sACN Universes");
    EXPECT_EQ(rows[1].size(), 3u);
    EXPECT_EQ(m_Bar->GetItems()[0]->button, nullptr);

    m_Bar->SetToolShown(5, false);
    // The hidden list follows SetToolShown at once, without a layout in between.
    EXPECT_EQ(m_Bar->GetHiddenTools(), (std::vector<int>{0, 5}));
    m_Bar->ShowAllTools();
    EXPECT_TRUE(m_Bar->GetHiddenTools().empty());

    // A "Show " entry flips its tool and asks for a layout.
    m_Bar->UpdateLayoutIfNeeded();
    EXPECT_FALSE(m_Bar->IsLayoutNeeded());
    // The id of a standard tool doubles as the command of its "Show " entry. Id 6055 has key 6,
    // which is what the hidden list reports.
    m_Bar->RunMenuCommand(6055);
    EXPECT_TRUE(m_Bar->IsLayoutNeeded());
    EXPECT_EQ(m_Bar->GetHiddenTools(), (std::vector<int>{6}));
    m_Bar->UpdateLayoutIfNeeded();
    // The button goes away only with the layout, not with the command that hid the tool.
    EXPECT_EQ(m_Bar->FindTool(6055)->button, nullptr);
    m_Bar->RunMenuCommand(6055);
    EXPECT_TRUE(m_Bar->GetHiddenTools().empty());
}

TEST_F(ToolBarTest, ContextMenuOffersTheEntriesOfTheButtonUnderIt)
{
    FakeTool tool("Blackout");
    m_Bar->AddToolObjectButton(&tool);
    m_Bar->SetToolShown(3, false);
    LayOut(331);
    // Goes through screen coordinates because the button's own position is relative to its parent,
    // which need not be the bar. 35 is half of the 70 pixel button width at scale 1.
    const auto centre = [this](int index)
    {
        tsButton* button = m_Bar->GetItems()[index]->button;
        return m_Bar->ScreenToClient(button->GetScreenPosition()) + wxPoint(35, 35);
    };

    // Building the menu also records which tool object lies under the point, and later menu
    // commands act on it. A standard tool is no tool object, so the context tool stays null and no
    // delete entry is offered.
    std::unique_ptr<wxMenu> overProgram = m_Bar->BuildContextMenu(centre(0));
    EXPECT_NE(overProgram->FindItem(tsToolBar::AddToolId), nullptr);
    EXPECT_EQ(overProgram->FindItem(tsToolBar::ShowUpdatePropertiesId), nullptr);
    EXPECT_EQ(overProgram->FindItem(tsToolBar::DeleteToolId), nullptr);
    EXPECT_EQ(m_Bar->GetContextTool(), nullptr);
    int shows = 0;
    for (const wxMenuItem* entry : overProgram->GetMenuItems())
    {
        if (entry->GetItemLabelText().StartsWith("Show "))
        {
            ++shows;
            // Key 3 was hidden above and has id 6027, so its entry alone is unchecked.
            EXPECT_EQ(entry->IsChecked(), entry->GetId() != 6027) << entry->GetItemLabelText();
        }
    }
    // One entry for each standard tool; the added tool object, the ninth item, gets none.
    EXPECT_EQ(shows, 8);

    std::unique_ptr<wxMenu> overTool = m_Bar->BuildContextMenu(centre(8));
    EXPECT_NE(overTool->FindItem(tsToolBar::DeleteToolId), nullptr);
    EXPECT_NE(overTool->FindItem(tsToolBar::EditToolId), nullptr);
    EXPECT_EQ(m_Bar->GetContextTool(), &tool);

    // A point outside the buttons must clear the tool remembered from the previous menu, or a
    // delete command could still reach it.
    std::unique_ptr<wxMenu> overNothing = m_Bar->BuildContextMenu(wxPoint(-50, -50));
    EXPECT_EQ(overNothing->FindItem(tsToolBar::DeleteToolId), nullptr);
    EXPECT_EQ(m_Bar->GetContextTool(), nullptr);
}

TEST_F(ToolBarTest, ToolObjectButtonsRunTheirToolAndFollowTheStandardOnes)
{
    FakeTool first("First");
    FakeTool second("Second");
    m_Bar->AddToolObjectButton(&first);
    m_Bar->AddToolObjectButton(&second);
    LayOut(418);
    // A reference to the bar's live list, so the sizes and indexes below follow each removal.
    const auto& items = m_Bar->GetItems();
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[8]->label, "First");
    // Tool objects have neither an id nor a key of their own; the bar tells them apart by their
    // tool pointer.
    EXPECT_EQ(items[8]->id, -1);
    EXPECT_EQ(items[8]->key, -1);
    EXPECT_EQ(items[8]->faceColour, wxColour(10, 20, 30));
    EXPECT_EQ(items[8]->iconColour, wxColour(1, 2, 3));

    // An id of -1 names no particular tool. The event goes through the second button with that
    // button as its event object, and only the second tool may run.
    wxCommandEvent click(wxEVT_BUTTON, -1);
    click.SetEventObject(items[9]->button);
    items[9]->button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(second.m_Runs, 1);
    EXPECT_EQ(first.m_Runs, 0);

    // Editing takes the tool's new look; deleting removes only that button.
    second.m_Name = "Renamed";
    second.m_Colour = wxColour(200, 0, 0);
    // EditTool reads name and colour from the tool again. The label and face colour change, but
    // the disabled colour stays the one from when the button was added.
    m_Bar->EditTool(&second);
    EXPECT_EQ(items[9]->label, "Renamed");
    EXPECT_EQ(items[9]->faceColour, wxColour(200, 0, 0));
    EXPECT_EQ(items[9]->disabledColour, wxColour(10, 20, 30));

    std::vector<tsToolBarTool*> deleted;
    tsToolBar::Hooks hooks;
    // The fake tools live on the stack, so the hook only notes the pointer and frees nothing.
    hooks.deleteTool = [&deleted](tsToolBarTool* tool) { deleted.push_back(tool); };
    m_Bar->SetHooks(hooks);
    // The returned menu is not needed. The call is made to set the context tool to the first one,
    // which DeleteToolId then removes.
    m_Bar->BuildContextMenu(m_Bar->ScreenToClient(items[8]->button->GetScreenPosition()) +
                            wxPoint(5, 5));
    m_Bar->RunMenuCommand(tsToolBar::DeleteToolId);
    ASSERT_EQ(items.size(), 9u);
    // The second tool has moved up from index 9 to 8, and the hook was told only of the first.
    EXPECT_EQ(items[8]->label, "Renamed");
    EXPECT_EQ(deleted, (std::vector<tsToolBarTool*>{&first}));

    m_Bar->RemoveToolObjectButtons();
    EXPECT_EQ(items.size(), 8u);
    // With no tool objects left, a second call must change nothing and keep the standard tools.
    m_Bar->RemoveToolObjectButtons();
    EXPECT_EQ(items.size(), 8u);
}

TEST_F(ToolBarTest, AddedToolsNeedThePoolToTakeThem)
{
    FakeTool made("Made");
    int deletes = 0;
    // Captured by reference, so changing it later also changes the answer of the hook already
    // handed to the bar.
    bool poolTakes = false;
    tsToolBar::Hooks hooks;
    hooks.createTool = [&made](wxWindow*) { return &made; };
    hooks.addToPool = [&poolTakes](tsToolBarTool*) { return poolTakes; };
    hooks.deleteTool = [&deletes](tsToolBarTool*) { ++deletes; };
    m_Bar->SetHooks(hooks);
    m_Bar->RunMenuCommand(tsToolBar::AddToolId);
    // When the pool refuses the tool, the bar adds no button and hands the tool to deleteTool.
    // Once the pool accepts it, the button appears and the delete count stays at 1.
    EXPECT_EQ(m_Bar->GetItems().size(), 8u);
    EXPECT_EQ(deletes, 1);
    poolTakes = true;
    m_Bar->RunMenuCommand(tsToolBar::AddToolId);
    ASSERT_EQ(m_Bar->GetItems().size(), 9u);
    EXPECT_EQ(m_Bar->GetItems()[8]->tool, &made);
    EXPECT_EQ(deletes, 1);

    // In a pane of two rows the new button comes below them: the buttons scroll to show it.
    m_Bar->SetSize(300, 200);
    PumpEvents(20);
    m_Bar->UpdateLayoutIfNeeded();
    PumpEvents(20);
    const wxWindow* button = m_Bar->GetItems()[8]->button;
    ASSERT_NE(button, nullptr);
    // The button's y is relative to its parent and moves with scrolling, so comparing it with the
    // parent's client height tells whether the whole button is visible.
    const int height = button->GetParent()->GetClientSize().GetHeight();
    EXPECT_GE(button->GetPosition().y, 0);
    EXPECT_LE(button->GetPosition().y + button->GetSize().GetHeight(), height)
        << "the new tool's button is in view";
}

TEST_F(ToolBarTest, EnableWaitsForAButtonAndAnimationWraps)
{
    // Too narrow for a button: nothing to enable yet.
    LayOut(69);
    // Without a button the request is dropped, not remembered: after the next layout the tool is
    // still disabled until EnableTool is called again.
    m_Bar->EnableTool(6026, true);
    EXPECT_FALSE(m_Bar->FindTool(6026)->enabled);
    LayOut(331);
    EXPECT_FALSE(m_Bar->FindTool(6026)->button->IsEnabled());
    m_Bar->EnableTool(6026, true);
    EXPECT_TRUE(m_Bar->FindTool(6026)->enabled);
    EXPECT_TRUE(m_Bar->FindTool(6026)->button->IsEnabled());

    tsToolBarItem* radar = m_Bar->FindTool(6020);
    radar->animated = true;
    radar->angle = 350;
    // Each call with 50 adds 5 to the angle: 350 becomes 355, then 360 wraps to 0. The button's
    // icon rotation takes the same value.
    m_Bar->AnimateTools(50);
    EXPECT_EQ(radar->angle, 355);
    EXPECT_EQ(radar->button->m_IconRotation, 355);
    m_Bar->AnimateTools(50);
    EXPECT_EQ(radar->angle, 0);
    // A hidden tool still turns.
    m_Bar->SetToolShown(1, false);
    LayOut(331);
    // After this layout the tool has no button, so the angle has to advance without one to draw
    // on. The tool that is not animated stays at 0.
    m_Bar->AnimateTools(50);
    EXPECT_EQ(radar->angle, 5);
    EXPECT_EQ(m_Bar->FindTool(6028)->angle, 0);
    EXPECT_EQ(m_Bar->FindTool(6099), nullptr);
}
// The list of settings waiting to be written, without a window manager: its Ok button lies
// below the list, and the list gets the window's width for its three columns.
TEST_F(ToolBarTest, UpdatePropertiesListIsLaidOutInItsWindow)
{
    tsVEKNode node;
    node.SetName("Stage");
    node.AddPropertyToUpdateList("GenericName", wxString());
    bool inspected = false;
    // ShowUpdatePropertiesDialog blocks in its own modal loop. The check is queued beforehand so
    // that this loop runs it while the dialog is open.
    wxTheApp->CallAfter(
        [&]
        {
            for (wxWindow* window : wxTopLevelWindows)
            {
                auto* dialog = dynamic_cast<tsBaseDialog*>(window);
                if (dialog == nullptr || !dialog->IsModal())
                {
                    continue;
                }
                inspected = true;
                wxListCtrl* list = nullptr;
                wxRect ok;
                for (wxWindow* child : dialog->m_Panel->GetChildren())
                {
                    if (auto* l = dynamic_cast<wxListCtrl*>(child))
                    {
                        list = l;
                    }
                    if (auto* button = dynamic_cast<wxButton*>(child))
                    {
                        ok = button->GetRect();
                    }
                }
                // EXPECT and not ASSERT: leaving the lambda early would skip EndModal and the test
                // would hang in the modal loop.
                EXPECT_NE(list, nullptr) << "the list is not on the dialog's panel";
                if (list != nullptr)
                {
                    EXPECT_FALSE(ok.Intersects(list->GetRect())) << "Ok covers the list";
                    // The widths of the three columns, 580 pixels together, must fit without
                    // scrolling sideways.
                    EXPECT_GE(list->GetClientSize().x, 60 + 200 + 320);
                    EXPECT_EQ(1, list->GetItemCount());
                }
                dialog->EndModal(wxID_OK);
            }
        });
    ShowUpdatePropertiesDialog();
    // Fails if no modal dialog was found, since the checks inside the lambda would then have been
    // passed over silently.
    EXPECT_TRUE(inspected);
    // The list is global and the node local, so the node's entry is taken out before the node is
    // destroyed.
    gUpdatePropList.RemoveDevice(&node);
}
} // namespace
