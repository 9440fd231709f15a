// tsUniverse as the resource tree, the object lists, the HTML report and its context menu show
// it, and the universe view it opens on the workspace.
#include <wx/intl.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/treectrl.h>
#include <wx/window.h>

#include "PropertyGridBaseClasses/kbPrintPoolTable.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsTreeItemData.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/HookSlot.h"

namespace
{
// Built on the first call, so static initialisers may ask for it in whatever order they run.
tsUniverse::Presentation& InstalledUniversePresentation()
{
    static tsUniverse::Presentation presentation;
    return presentation;
}

// The lambda looks at the installed hooks each time it is called, so a later SetPresentation is
// seen.
const platform::HookSlot
    kUniverseTabPanelSlot("tsUniverse::Presentation.tabPanel",
                          [] { return bool(InstalledUniversePresentation().tabPanel); });
const platform::HookSlot
    kUniverseViewSlot("tsUniverse::Presentation.openUniverseView",
                      [] { return bool(InstalledUniversePresentation().openUniverseView); });

constexpr const char* kIdColumn = "GenericUniverseID";
} // namespace

tsUniverse::Presentation& tsUniverse::GetPresentation()
{
    return InstalledUniversePresentation();
}

// Replaces both hooks together: one left empty in the argument is empty afterwards, even if it was
// set before.
void tsUniverse::SetPresentation(Presentation presentation)
{
    InstalledUniversePresentation() = std::move(presentation);
}

// The base class fills the item first; for the ID column the image is then added, and for type 1
// the text is replaced. Other types keep the base's text.
void tsUniverse::FillListItem(const wxString& columnName, wxListItem& item)
{
    tsObjectWithPropertiesDV::FillListItem(columnName, item);
    if (columnName != kIdColumn)
    {
        return;
    }
    item.SetImage(GetTreeImage(0));
    // ORed in, so the flags the base class set stay.
    item.SetMask(item.GetMask() | wxLIST_MASK_IMAGE);
    if (GetUniverseType() == 1)
    {
        // The decimal form counts from one: id 16 shows as 17 here, while the HTML report prints
        // the same id as hexadecimal 10.
        item.SetText(gSettings.ArtNetHex ? m_Id.FormatAsNibblePair()
                                         : wxString::Format("%u", GetId() + 1));
    }
}

// Refreshes the given item, or appends a new one under parent when item is not valid. The caller
// must keep the returned id; a null tree gives item back unchanged.
wxTreeItemId tsUniverse::AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                     const wxTreeItemId& item)
{
    if (tree == nullptr)
    {
        return item;
    }
    const int image = GetTreeImage(0);
    if (item.IsOk())
    {
        // Refreshed once a second: only what changed is set.
        if (tree->GetItemText(item) != GetName())
        {
            tree->SetItemText(item, GetName());
        }
        if (tree->GetItemImage(item, wxTreeItemIcon_Normal) != image)
        {
            // Both icon states are set together because the check above looks at the normal one
            // only.
            tree->SetItemImage(item, image, wxTreeItemIcon_Normal);
            tree->SetItemImage(item, image, wxTreeItemIcon_Selected);
        }
        return item;
    }
    // The tree control owns the item data and deletes it with the item.
    return tree->AppendItem(parent, GetName(), image, image, new tsTreeItemData(0, this));
}

wxString tsUniverse::GetHtmlHeader()
{
    // Opens the table that GetHtmlFooter closes, so the rows must come between the two and keep
    // these three columns.
    return "<b>Universes</b>\n"
           "<p align=\"center\">\n"
           "<table width=\"100%\">\n"
           "<tr><td><b>Name</b></td><td><b>Type</b></td><td><b>ID</b></td></tr>\n";
}

wxString tsUniverse::GetHtmlRow()
{
    // A name is the user's text, not markup of the report.
    wxString row = "<tr><td>" + kbHtmlEscape(GetName());
    // The name cell is still open here, so each case starts by closing it. Types other than 1 and
    // 2 are reported as sACN.
    switch (GetUniverseType())
    {
    case 1:
        row += wxString::Format("</td><td>Art-Net</td><td>%02X</td></tr>\n", GetId());
        break;
    case 2:
        row += wxString::Format("</td><td>Veldcast</td><td>%u</td></tr>\n", GetId());
        break;
    default:
        row += wxString::Format("</td><td>sACN</td><td>%u</td></tr>\n", GetId());
        break;
    }
    return row;
}

wxString tsUniverse::GetHtmlFooter()
{
    return "</table></p>\n"
           "\n<hr/>\n";
}

void tsUniverse::AddMenuItems(wxMenu* menu)
{
    if (menu != nullptr)
    {
        menu->Append(ViewUniverseCommandId, _("View Universe"),
                     _("View the values of this univesere)"));
    }
}

// A missing hook gives a null panel, which OpenUniverseView ignores.
void tsUniverse::OnMenuCommand(wxCommandEvent& event, void*)
{
    if (event.GetId() == ViewUniverseCommandId)
    {
        const auto& tabPanel = GetPresentation().tabPanel;
        OpenUniverseView(tabPanel ? tabPanel() : nullptr, false);
    }
}

void tsUniverse::OpenView()
{
    const auto& tabPanel = GetPresentation().tabPanel;
    wxWindow* panel = tabPanel ? tabPanel() : nullptr;
    // Checked here as well, because Freeze below needs a real window.
    if (panel == nullptr)
    {
        return;
    }
    // Holds back repainting while the view is added; each Freeze needs its Thaw, so no return may
    // come between them.
    panel->Freeze();
    OpenUniverseView(panel, true);
    panel->Thaw();
}

void tsUniverse::OpenUniverseView(wxWindow* tabPanel, bool afterCurrent)
{
    const auto& open = GetPresentation().openUniverseView;
    if (tabPanel == nullptr || !open)
    {
        return;
    }
    // OpenView passes true and so hands the hook -2; the context menu passes false and hands it
    // -1.
    open(tabPanel, *this, "View " + GetName(), afterCurrent ? -2 : -1);
}
