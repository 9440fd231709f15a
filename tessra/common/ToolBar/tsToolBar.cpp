/*
 * Runs a panel of square tool buttons with captions, wrapped into as many columns as the width
 * allows. m_Items is the lasting model: methods change the items and usually set m_LayoutNeeded,
 * and LayoutTools later destroys the child windows and builds new ones from the items. That
 * happens on UpdateLayoutIfNeeded or when the bar's size changes. Standard items have no tool
 * object and are addressed by id or key, while tool items carry a tool that a click executes. The
 * context menu hides and shows standard items, and adds, edits or deletes tools through m_Hooks.
 */
#include "ToolBar/tsToolBar.h"

#include "TessraObjects/Scenes/tsToolBarTool.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/tsBaseDialog.h"
#include "Theme/tsButton.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "platform/ResourceLocator.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsToolBar, wxPanel);

// Command events climb from the buttons on the scrolled panel up to the bar, and a popup menu
// reports to the window that opened it, so the two wxID_ANY entries receive both whatever their
// id.
wxBEGIN_EVENT_TABLE(tsToolBar, wxPanel)
    EVT_SIZE(tsToolBar::OnSize)
    EVT_BUTTON(wxID_ANY, tsToolBar::OnButton)
    EVT_CONTEXT_MENU(tsToolBar::OnContextMenu)
    EVT_MENU(wxID_ANY, tsToolBar::OnMenu)
wxEND_EVENT_TABLE()

tsToolBar::tsToolBar() = default;

tsToolBar::tsToolBar(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel")
{
    SetDarkBackground(this);
    SetTextForeground(this);
}

tsToolBar::~tsToolBar() = default;

// Counts the 70-unit buttons that fit side by side with 17 units between neighbours. A width below
// one button gives 0, which LayoutTools takes as nothing to lay out.
int tsToolBar::ColumnCount(int width, float scale)
{
    const double button = 70.0 * scale;
    const double gap = 17.0 * scale;
    // A scale of zero or less would otherwise lead to a division by zero or a negative count.
    if (button + gap <= 0.0)
    {
        return 0;
    }
    // The division charges a gap to every button, though the last one needs none, so the test
    // below may add one more. At scale 1 and width 244, 244 / 87 gives 2, but 3 * 70 + 2 * 17 =
    // 244 fits, so the result is 3.
    int n = static_cast<int>(width / (button + gap));
    if (width >= button * (n + 1) + gap * n)
    {
        ++n;
    }
    return n;
}

// Maps an icon name to a path below the resource folder, or to an empty string when the name is
// refused. Both "./Resources/radar-line.svg" and "radar-line.svg" end as the resource folder plus
// "/radar-line.svg". Whether the file exists is not checked here.
std::string tsToolBar::ResolveIconPath(const wxString& name)
{
    wxString rest = name;
    // Backslashes go first, so that the prefix and component tests have one separator to deal
    // with.
    rest.Replace("\\", "/");
    for (const char* prefix : {"./Resources/", "Resources/"})
    {
        if (rest.StartsWith(prefix))
        {
            rest = rest.Mid(wxStrlen(prefix));
            break;
        }
    }
    // A leading slash or a colon could make the rest an absolute path or name a drive.
    if (rest.empty() || rest.StartsWith("/") || rest.Contains(":"))
    {
        return {};
    }
    // Every component must stay below the resource folder.
    for (const wxString& part : wxSplit(rest, '/', '\0'))
    {
        // An empty part comes from a doubled or trailing slash, so "a//b.svg" is refused as well.
        if (part.empty() || part == "." || part == "..")
        {
            return {};
        }
    }
    return platform::ResourceDir() + "/" + rest.utf8_string();
}

// Appends a standard item; its windows come with the next layout. The returned pointer stays valid
// while the item is in m_Items, because the list holds pointers and growing it does not move the
// items themselves.
tsToolBarItem* tsToolBar::AddTool(const tsToolInfo& info)
{
    auto item = std::make_unique<tsToolBarItem>();
    item->id = info.id;
    item->label = info.label;
    item->iconPath = "./Resources/" + info.image;
    item->enabled = info.enabled;
    item->faceColour = info.colour;
    // The active colour starts equal to the face; AddStandardTools then changes it for its
    // toggles.
    item->activeColour = info.colour;
    item->disabledColour = info.disabledColour;
    item->key = info.key;
    item->iconColour = *wxWHITE;
    item->captionColour = ::GetTextColour();
    m_Items.push_back(std::move(item));
    m_LayoutNeeded = true;
    return m_Items.back().get();
}

// Shared by AddToolObjectButton and EditTool, so a new tool and an edited one are read the same
// way.
void tsToolBar::TakeToolLook(tsToolBarItem& item, tsToolBarTool& tool) const
{
    item.label = tool.GetToolName();
    item.iconPath = tool.GetSvgImageName();
    item.faceColour = tool.GetButtonColour();
    item.iconColour = tool.GetImageColour();
}

// Appends an item that draws its look from the tool and refers to it by pointer. The tool must
// outlive the item, since a click calls it through that pointer.
void tsToolBar::AddToolObjectButton(tsToolBarTool* tool)
{
    if (tool == nullptr)
    {
        return;
    }
    auto item = std::make_unique<tsToolBarItem>();
    TakeToolLook(*item, *tool);
    item->disabledColour = item->faceColour;
    item->activeColour = item->faceColour;
    item->captionColour = ::GetTextColour();
    item->tool = tool;
    // Stored now so that RemoveToolObjectButton can match by address without calling into the
    // tool.
    item->poolObject = tool->GetPoolObject();
    m_Items.push_back(std::move(item));
    m_LayoutNeeded = true;
}

void tsToolBar::RemoveToolObjectButton(const kbObjectWithProperties* object)
{
    const auto found = std::find_if(
        m_Items.begin(), m_Items.end(),
        [object](const auto& item) { return item->tool != nullptr && item->poolObject == object; });
    if (found == m_Items.end())
    {
        return;
    }
    // The last context menu may have picked this tool; clearing it keeps the delete and edit
    // commands from using a tool that is gone.
    if (m_ContextTool == (*found)->tool)
    {
        m_ContextTool = nullptr;
    }
    // The button window stays until the next layout destroys it. Until then OnButton finds no item
    // for it, so a click runs no tool.
    m_Items.erase(found);
    m_LayoutNeeded = true;
}

// Relies on tool items standing behind the standard ones: it removes from the end and stops at the
// first item without a tool.
void tsToolBar::RemoveToolObjectButtons()
{
    while (!m_Items.empty() && m_Items.back()->tool != nullptr)
    {
        if (m_ContextTool == m_Items.back()->tool)
        {
            m_ContextTool = nullptr;
        }
        m_Items.pop_back();
    }
}

tsToolBarItem* tsToolBar::FindTool(int id)
{
    for (const auto& item : m_Items)
    {
        if (item->id == id)
        {
            return item.get();
        }
    }
    return nullptr;
}

void tsToolBar::EnableTool(int id, bool enable)
{
    for (const auto& item : m_Items)
    {
        if (item->id != id)
        {
            continue;
        }
        if (item->button == nullptr || item->caption == nullptr)
        {
            return;
        }
        if (item->button->IsEnabled() != enable)
        {
            // The item records the state too, because the next layout makes a new button from it.
            item->enabled = enable;
            item->button->Enable(enable);
            item->button->Redraw();
        }
    }
}

// Sets only the item's flag; the buttons follow at the next layout. Tool items are left alone,
// whatever their key.
void tsToolBar::SetToolShown(int key, bool shown)
{
    for (const auto& item : m_Items)
    {
        if (item->tool == nullptr && item->key == key)
        {
            item->shown = shown;
        }
    }
}

std::vector<int> tsToolBar::GetHiddenTools() const
{
    std::vector<int> keys;
    for (const auto& item : m_Items)
    {
        // Items with key -1 are passed over, so ShowAllTools does not bring them back either.
        if (item->tool == nullptr && item->key != -1 && !item->shown)
        {
            keys.push_back(item->key);
        }
    }
    return keys;
}

void tsToolBar::ShowAllTools()
{
    for (int key : GetHiddenTools())
    {
        SetToolShown(key, true);
    }
}

// Lets any number of changes in a row share one rebuild.
void tsToolBar::UpdateLayoutIfNeeded()
{
    if (m_LayoutNeeded)
    {
        LayoutTools();
        m_LayoutNeeded = false;
    }
}

// Rebuilds every window of the bar from m_Items: a scrolled panel with rows of cells, each a
// button above its caption. Whatever was set on a button but not on its item is lost. The old
// buttons are deleted at once, so a call from inside a button's own event would destroy the window
// that is still handling it.
void tsToolBar::LayoutTools()
{
    const float s = gScaleFactor;
    const wxSize size = GetClientSize();
    m_LaidOutSize = size;
    // Any layout shows the tools as they are: a waiting request is met by it.
    m_LayoutNeeded = false;
    m_InLayout = true;
    Freeze();
    // SetSizer deletes the old sizer, so it does not outlast the windows it arranges.
    SetSizer(nullptr);
    DestroyChildren();
    m_ButtonPanel = nullptr;
    // The old pointers dangle after DestroyChildren. Null marks an item without windows, which the
    // other methods test for, and hidden items stay that way.
    for (const auto& item : m_Items)
    {
        item->button = nullptr;
        item->caption = nullptr;
    }

    m_ButtonPanel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxVSCROLL, "panel");
    m_ButtonPanel->SetBackgroundColour(GetBackgroundColour());
    m_ButtonPanel->SetForegroundColour(GetForegroundColour());

    const int columns = ColumnCount(size.GetWidth(), s);
    // The early way out must thaw the bar and clear m_InLayout as well, or it would stay frozen
    // and OnSize would ignore later sizes.
    if (columns == 0)
    {
        Thaw();
        m_InLayout = false;
        return;
    }
    const int count = static_cast<int>(m_Items.size());
    // Rounds up: 8 items in 3 columns give 2 full rows and 1 more, so 3.
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    const int side = static_cast<int>(70 * s);
    // Each cell carries half the gap on every side, so two neighbours make up the whole. At scale
    // 1, 8.5 is cut to 8 and buttons stand 16 pixels apart.
    const int border = static_cast<int>(17 * s * 0.5);

    auto* vertical = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    int cells = 0;
    const wxFont captionFont = GetAppFontForPixels(-1);
    for (const auto& item : m_Items)
    {
        if (!item->shown)
        {
            continue;
        }
        // A full row is handed over only when another cell follows, so the last row, full or not,
        // is still open after the loop and is added there.
        if (cells == columns)
        {
            vertical->Add(row, 0, wxEXPAND, 0);
            row = new wxBoxSizer(wxHORIZONTAL);
            cells = 0;
        }
        auto* cell = new wxBoxSizer(wxVERTICAL);
        auto* button = new tsButton(m_ButtonPanel, item->id, wxString(), side, side);
        button->SetLabel(wxString());
        button->SetRadius(7.0 * s);
        button->LoadSvgIcon(ResolveIconPath(item->iconPath));
        // The tsButton constructor has already applied the standard look, so the item's own
        // colours must be set after it to take effect.
        button->SetTextColours(::GetTextColour(), kbButton::MaskStates);
        button->SetFaceColours(item->faceColour, kbButton::MaskStates);
        button->SetBorderColours(item->faceColour, kbButton::MaskStates);
        button->SetFaceColours(item->disabledColour, kbButton::MaskDisabled);
        button->SetBorderColours(item->disabledColour, kbButton::MaskDisabled);
        button->SetBorderColours(*wxWHITE, kbButton::MaskHover);
        if (item->animated)
        {
            // Taking up the stored angle lets a turning icon carry on from where it was before the
            // rebuild.
            button->m_IconRotation = item->angle;
        }
        if (item->toggle && item->active)
        {
            button->SetFaceColours(item->activeColour, kbButton::MaskSelected);
            button->SetBorderColours(item->activeColour, kbButton::MaskSelected);
            button->m_Selected = true;
        }
        button->SetBackgroundColour(*wxBLACK);
        button->Enable(item->enabled);
        button->SetFaceColours(item->iconColour, kbButton::MaskIcon);
        button->SetMinSize(wxSize(side, side));
        button->Redraw();
        cell->Add(button, 0, wxALIGN_CENTER_HORIZONTAL, 0);

        // The fixed size and wxST_NO_AUTORESIZE stop the label from resizing itself to its text,
        // so short and long captions ask for the same space.
        auto* caption = new wxStaticText(m_ButtonPanel, wxID_ANY, item->label, wxDefaultPosition,
                                         wxSize(side, static_cast<int>(60 * s)),
                                         wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE,
                                         "staticText");
        caption->Wrap(static_cast<int>(66 * s));
        if (captionFont.IsOk())
        {
            caption->SetFont(captionFont);
        }
        caption->SetForegroundColour(item->captionColour);
        cell->Add(caption, 1, wxEXPAND, 0);
        row->Add(cell, 0, wxEXPAND | wxALL, border);
        item->button = button;
        item->caption = caption;
        ++cells;
    }
    vertical->Add(row, 0, wxEXPAND, 0);
    m_ButtonPanel->SetSizer(vertical);
    const wxSize minimum = vertical->GetMinSize();
    // Scrolling is set up with 40 units per row to spare. At scale 1, 2 rows with a minimum height
    // of 300 in a bar of 350 give 80 + 300 = 380, so the pane scrolls.
    if (rows * 40 * s + minimum.GetHeight() > size.GetHeight())
    {
        m_ButtonPanel->SetVirtualSize(minimum);
        m_ButtonPanel->SetScrollbars(5, 5, -1, minimum.GetHeight(), 0, 0);
    }

    FitInside();
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_ButtonPanel, 1, wxEXPAND, 0);
    SetSizer(outer);
    SetAutoLayout(true);
    Layout();
    Thaw();
    m_InLayout = false;
    // Button positions are known only after Layout. The request is cleared first, so it is served
    // once.
    if (const tsToolBarTool* added = m_ShowAfterLayout)
    {
        m_ShowAfterLayout = nullptr;
        ShowToolButton(added);
    }
}

// Scrolls the pane so that the tool's button comes into view. Nothing happens when the tool has no
// item or no button, or when the button is already fully visible.
void tsToolBar::ShowToolButton(const tsToolBarTool* tool)
{
    const auto found = std::find_if(m_Items.begin(), m_Items.end(),
                                    [tool](const auto& item) { return item->tool == tool; });
    if (found == m_Items.end() || (*found)->button == nullptr || m_ButtonPanel == nullptr)
    {
        return;
    }
    const wxWindow* button = (*found)->button;
    // Below the rows the pane shows, a new tool's button would be there unseen.
    const wxPoint shown = button->GetPosition();
    const int height = m_ButtonPanel->GetClientSize().GetHeight();
    if (shown.y >= 0 && shown.y + button->GetSize().GetHeight() <= height)
    {
        return;
    }
    int unitX = 0;
    int unitY = 0;
    m_ButtonPanel->GetScrollPixelsPerUnit(&unitX, &unitY);
    // Zero units mean that the pane was not set up for scrolling, and would also be a division by
    // zero below.
    if (unitY > 0)
    {
        // The button's position counts from the visible top, while Scroll wants units from the top
        // of the content. With the pane scrolled down 100 pixels, a button at 400 lies at 500,
        // which is unit 100 at 5 pixels each. The -1 leaves the horizontal position as it is.
        const wxPoint at = m_ButtonPanel->CalcUnscrolledPosition(shown);
        m_ButtonPanel->Scroll(-1, at.y / unitY);
    }
}

// Turns each animated icon by 5 degrees per call, so 72 calls make a full turn and 355 is followed
// by 0. The angle is kept in the item and advances even while there is no button.
void tsToolBar::AnimateTools(int)
{
    for (const auto& item : m_Items)
    {
        if (!item->animated)
        {
            continue;
        }
        item->angle += 5;
        if (item->angle >= 360)
        {
            item->angle -= 360;
        }
        if (item->button != nullptr)
        {
            item->button->m_IconRotation = item->angle;
            item->button->Redraw();
        }
    }
}

void tsToolBar::OnSize(wxSizeEvent& event)
{
    // Rebuilding the buttons sizes the children, which must not start another rebuild.
    if (!m_InLayout && GetClientSize() != m_LaidOutSize)
    {
        LayoutTools();
    }
    // Skipping lets the default size handling go on.
    event.Skip();
}

// Executes the tool whose button was clicked. Clicks on standard buttons match nothing here and
// travel on to the parent windows with the item's id.
void tsToolBar::OnButton(wxCommandEvent& event)
{
    for (const auto& item : m_Items)
    {
        if (item->tool != nullptr && item->button != nullptr &&
            event.GetEventObject() == item->button)
        {
            item->tool->Execute(this);
            // Leaving the loop right after Execute means that a tool which changes m_Items does
            // not disturb the iteration.
            break;
        }
    }
    event.Skip();
}

// Builds the menu for a point in bar coordinates and, on the way, sets m_ContextTool to the tool
// under that point. RunMenuCommand depends on this, so the menu must be built anew for each click.
std::unique_ptr<wxMenu> tsToolBar::BuildContextMenu(const wxPoint& barPosition)
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(AddToolId, _("Add Tool"));
    // Greyed until the program gives the bar its tool wizard.
    menu->Enable(AddToolId, static_cast<bool>(m_Hooks.createTool));
    // Without the reset, a click on empty space would leave the tool of an earlier menu selected.
    m_ContextTool = nullptr;
    for (const auto& item : m_Items)
    {
        if (!item->shown || item->button == nullptr)
        {
            continue;
        }
        // The button sits on the scrolled panel: compare in bar coordinates.
        const wxRect rect(ScreenToClient(item->button->GetScreenPosition()),
                          item->button->GetSize());
        if (!rect.Contains(barPosition))
        {
            continue;
        }
        // AddStandardTools gives key 0 to "Program Network Items"; its button offers the list only
        // while properties are queued.
        if (item->key == 0 && !gUpdatePropList.Entries().empty())
        {
            menu->AppendSeparator();
            menu->Append(ShowUpdatePropertiesId, _("Show Properties to Update"));
        }
        if (item->tool != nullptr)
        {
            m_ContextTool = item->tool;
            menu->Append(DeleteToolId, _("Delete Tool"));
            menu->Append(EditToolId, _("Edit Tool"));
            menu->Enable(EditToolId, static_cast<bool>(m_Hooks.editTool));
            break;
        }
    }
    menu->AppendSeparator();
    for (const auto& item : m_Items)
    {
        if (item->tool != nullptr)
        {
            continue;
        }
        // The item's id doubles as the menu id, which is how RunMenuCommand finds the item to
        // toggle.
        wxMenuItem* entry = menu->AppendCheckItem(item->id, "Show " + item->label);
        entry->Check(item->shown);
    }
    return menu;
}

void tsToolBar::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint position = event.GetPosition();
    // A menu opened from the keyboard has no position, so the mouse position stands in.
    if (position == wxDefaultPosition)
    {
        position = wxGetMousePosition();
    }
    // Both positions are in screen coordinates, so their difference is relative to the bar.
    std::unique_ptr<wxMenu> menu = BuildContextMenu(position - GetScreenPosition());
    // PopupMenu returns only after the menu has closed, so the local pointer keeps it alive long
    // enough.
    PopupMenu(menu.get());
}

void tsToolBar::OnMenu(wxCommandEvent& event)
{
    RunMenuCommand(event.GetId());
}

// The four fixed commands return at once and leave any layout request to their own methods. Any
// other id is taken as an item id and flips that item's visibility.
void tsToolBar::RunMenuCommand(int id)
{
    switch (id)
    {
    case DeleteToolId:
        DeleteContextTool();
        return;
    case EditToolId:
        EditTool();
        return;
    case AddToolId:
        AddToolWithWizard();
        return;
    case ShowUpdatePropertiesId:
        ShowUpdatePropertiesDialog();
        return;
    default:
        break;
    }
    for (const auto& item : m_Items)
    {
        if (item->id == id)
        {
            item->shown = !item->shown;
        }
    }
    m_LayoutNeeded = true;
}

void tsToolBar::DeleteContextTool()
{
    tsToolBarTool* tool = m_ContextTool;
    if (tool == nullptr)
    {
        return;
    }
    // The item and m_ContextTool are dropped before the hook gets the tool, so the bar no longer
    // refers to it if the hook destroys it.
    const auto found = std::find_if(m_Items.begin(), m_Items.end(),
                                    [tool](const auto& item) { return item->tool == tool; });
    if (found != m_Items.end())
    {
        m_Items.erase(found);
    }
    m_ContextTool = nullptr;
    if (m_Hooks.deleteTool)
    {
        m_Hooks.deleteTool(tool);
    }
    m_LayoutNeeded = true;
}

// Null means the tool picked by the last context menu; if there is none either, nothing happens.
void tsToolBar::EditTool(tsToolBarTool* tool)
{
    if (tool == nullptr)
    {
        tool = m_ContextTool;
    }
    if (tool == nullptr)
    {
        return;
    }
    if (m_Hooks.editTool)
    {
        m_Hooks.editTool(tool, GetParent());
    }
    // The edit may have changed name, icon or colours, so the item reads them again for the next
    // layout.
    for (const auto& item : m_Items)
    {
        if (item->tool == tool)
        {
            TakeToolLook(*item, *tool);
        }
    }
    m_LayoutNeeded = true;
}

// Creates a tool, puts it into the pool and only then gives it a button. A null tool from the hook
// ends the process with nothing changed.
void tsToolBar::AddToolWithWizard()
{
    if (!m_Hooks.createTool)
    {
        return;
    }
    tsToolBarTool* tool = m_Hooks.createTool(GetParent());
    if (tool == nullptr)
    {
        return;
    }
    // A tool that the pool refuses goes to the delete hook and gets no button. With no pool hook
    // set, this step is passed over.
    if (m_Hooks.addToPool && !m_Hooks.addToPool(tool))
    {
        if (m_Hooks.deleteTool)
        {
            m_Hooks.deleteTool(tool);
        }
        return;
    }
    AddToolObjectButton(tool);
    // The button does not exist yet, so LayoutTools is left to scroll to it.
    m_ShowAfterLayout = tool;
}

// Makes one row of ID, name and property for each queued entry, in list order. Entries without a
// device are left out, and so are unselected devices when selectedOnly is set.
std::vector<tsUpdatePropertyRow> UpdatePropertyRows(const tsUpdatePropList& list,
                                                    bool selectedOnly)
{
    std::vector<tsUpdatePropertyRow> rows;
    for (const tsUpdateProp& entry : list.Entries())
    {
        if (entry.device == nullptr || (selectedOnly && !entry.device->IsSelected()))
        {
            continue;
        }
        wxString id = entry.device->GetValueText("ID");
        // A device whose ID is empty or 0 is shown with a dash.
        if (id.empty() || id == "0")
        {
            id = "-";
        }
        rows.push_back({id, entry.device->GetValueText("Name"), entry.lookupName});
    }
    return rows;
}

// Shows the queued properties in a modal dialog. The rows are taken once, before it opens.
void ShowUpdatePropertiesDialog(bool selectedOnly)
{
    tsBaseDialog dialog(nullptr, wxID_ANY, "Update Properies", wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE, "dialogBox");
    // Children of the panel, laid out by its sizer: on the dialog itself the panel covered
    // them and the dialog's sizer never placed them.
    wxPanel* panel = dialog.m_Panel;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("The following properties will be updated:")),
               0, wxALL, 5);
    auto* list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    SetDarkBackground(list);
    list->AppendColumn(_("ID"), wxLIST_FORMAT_LEFT, 60);
    list->AppendColumn(_("Name"), wxLIST_FORMAT_LEFT, 200);
    list->AppendColumn(_("Property"), wxLIST_FORMAT_LEFT, 320);
    long index = 0;
    for (const tsUpdatePropertyRow& row : UpdatePropertyRows(gUpdatePropList, selectedOnly))
    {
        // InsertItem returns the row's actual index, which the other two columns and the colour
        // must use.
        const long at = list->InsertItem(index++, row[0]);
        list->SetItem(at, 1, row[1]);
        list->SetItem(at, 2, row[2]);
        list->SetItemTextColour(at, ::GetTextColour());
    }
    sizer->Add(list, 1, wxEXPAND | wxTOP | wxBOTTOM, 10);
    sizer->Add(new wxButton(panel, wxID_OK, _("Ok"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALL | wxALIGN_RIGHT, 10);
    panel->SetSizer(sizer);
    dialog.FitDialog();
    // Comes after FitDialog so that the fixed size has the last word.
    dialog.SetSize(600, 600);
    // Without a window manager no size event may follow: the sizers take the size now.
    dialog.Layout();
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}

// Fills the bar with its eight standard tools, whose keys 0 to 7 follow the table order. It must
// run before tool objects are added, because RemoveToolObjectButtons expects those at the end.
void AddStandardTools(tsToolBar& bar)
{
    const wxColour grey = ::GetTextColour();
    const wxColour blue = GetDefaultItemColour();
    const wxColour darkBlue = GetColourDarkBlue45();
    const tsToolInfo tools[] = {
        {6026, "Program Network Items", "update-line.svg", false, GetStatusColour(5),
         GetStatusColour(2), 0},
        {6020, "Detect sACN Universes", "radar-line.svg", true, wxColour(0, 180, 0),
         wxColour(0, 180, 0), 1},
        {6028, "Highlight", "lightbulb-solid.svg", true, grey, grey, 2},
        {6027, "Enable RDM", "rdm-enable.svg", true, grey, grey, 3},
        {6093, "RDM Discovery", "search-line.svg", false, blue, darkBlue, 4},
        {6094, "RDM Additional Discovery", "zoom-in-line.svg", false, blue, darkBlue, 5},
        {6055, "Capture Scene", "camera-line.svg", true, blue, blue, 6},
        {6053, "Add Tool", "wrench-line.svg", true, blue, blue, 7},
    };
    // Each entry is copied so that its label can be replaced by the translation, which is looked
    // up now; the language must be set before this call.
    for (tsToolInfo info : tools)
    {
        info.label = wxGetTranslation(info.label);
        tsToolBarItem* item = bar.AddTool(info);
        // Keys 1 to 3 become toggles: 1 turns red while active, 2 and 3 turn orange.
        switch (info.key)
        {
        case 1:
            item->toggle = true;
            item->activeColour = GetStatusColour(0);
            break;
        case 2:
        case 3:
            item->toggle = true;
            item->activeColour = GetHighlightColour();
            break;
        default:
            break;
        }
    }
}
