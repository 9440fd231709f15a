// tsNetworkItem as lists, trees, the report, the context menu and its own view show it.
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

#include <wx/app.h>
#include <wx/graphics.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include "Theme/tsDrawingResources.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPrintPoolTable.h"

namespace
{
// Besides choosing the list column, this name is how Compare reads the ID of an object that is not
// a tsNetworkItem.
constexpr const char* IdColumn = "GenericID";

// The ID cell: empty while the ID is hidden, "-" for 0.
bool IdCellOverride(const kbUIntProperty& id, wxString& text)
{
    // Tested before the value, so a hidden ID of 0 shows an empty cell and not "-". A false result
    // tells the caller to use the normal text.
    if (id.HasFlag(tsNetworkItemPropertyFlags::Hidden))
    {
        text.clear();
        return true;
    }
    if (id.GetValue() == 0)
    {
        text = "-";
        return true;
    }
    return false;
}
} // namespace

// An ID of 7 and the name "Node" give "7 - Node"; with ID 0 the name stands alone. The name is
// appended after formatting, so a percent sign in it is plain text.
wxString tsNetworkItem::GetTreeLabel()
{
    if (GetId() != 0)
    {
        return wxString::Format("%d - ", static_cast<int>(GetId())) + GetName();
    }
    return GetName();
}

// The result is an index into the image lists built by FillStatusImageList and FillTreeImageList,
// so a change of their order must be matched here. It is -1, no image, for any kind but 0 and for
// a status without a case.
int tsNetworkItem::GetTreeImage(int kind)
{
    if (kind != 0)
    {
        return -1;
    }
    switch (m_Status)
    {
    case tsNetworkItemStatus::LoadedFromFile:
    case tsNetworkItemStatus::Offline:
        return 0;
    case tsNetworkItemStatus::Lost:
        return 3;
    case tsNetworkItemStatus::Online:
        // Comes before the reachability test, so a modified device shows image 6 even when its
        // address cannot be reached. Otherwise an unreachable online item gets the warning image,
        // index 4.
        if (IsVEKNode() && IsDeviceModified())
        {
            return 6;
        }
        return IsReachable(m_IpAddress) ? 1 : 4;
    case tsNetworkItemStatus::FoundByUpdateChannel:
        return 4;
    case tsNetworkItemStatus::MultipleSenders:
        return 2;
    default:
        return -1;
    }
}

wxTreeItemId tsNetworkItem::AddTreeItem(wxTreeCtrl* tree, const wxTreeItemId& parent,
                                        const wxTreeItemId& item)
{
    return AddTreeItemWithStatus(tree, parent, item);
}

wxString tsNetworkItem::GetColumnValue(int index)
{
    wxString text;
    if (index == 0 && IdCellOverride(m_IdProperty, text))
    {
        return text;
    }
    return tsObjectWithPropertiesDV::GetColumnValue(index);
}

// The ID cell also carries the status image, so it is filled here; all other columns go to the
// base class.
void tsNetworkItem::FillListItem(const wxString& columnName, wxListItem& item)
{
    if (columnName != IdColumn)
    {
        tsObjectWithPropertiesDV::FillListItem(columnName, item);
        return;
    }
    item.SetImage(GetTreeImage(0));
    wxString text;
    if (!IdCellOverride(m_IdProperty, text))
    {
        text = GetValueString(columnName);
    }
    item.SetText(text);
    // The mask tells the list control which fields of the item are valid. The bits are added to
    // those already set, so what the caller asked for stays.
    item.SetMask(item.GetMask() | wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
}

wxArrayString tsNetworkItem::GetColumnNames()
{
    wxArrayString names;
    names.Add("GenericDescription");
    names.Add("GenericID");
    names.Add("GenericItem_Type");
    return names;
}

// Opens the table that GetHtmlRow fills and GetHtmlFooter closes. The five headings must stay in
// the order of the cells in GetHtmlRow.
wxString tsNetworkItem::GetHtmlHeader()
{
    return "<b>Network Items</b>\n"
           "<p align=\"center\">\n"
           "<table width=\"100%\">\n"
           "<tr><td><b>ID</b></td><td><b>Name</b></td><td><b>IP Address</b></td>"
           "<td><b>Type</b></td><td><b>Note</b></td></tr>\n";
}

wxString tsNetworkItem::GetHtmlRow()
{
    wxString row = GetId() != 0 ? wxString::Format("<tr><td>%d</td><td>", static_cast<int>(GetId()))
                                : wxString("<tr><td>-</td><td>");
    // Names and notes come from devices and users: they are text, never markup.
    row << kbHtmlEscape(GetName()) << "</td><td>" << kbHtmlEscape(GetIpAddressText()) << "</td><td>"
        << kbHtmlEscape(GetItemType()) << "</td><td>" << kbHtmlEscape(GetNote()) << "</td></tr>\n";
    return row;
}

wxString tsNetworkItem::GetHtmlFooter()
{
    return "</table></p>\n"
           "\n<hr/>\n";
}

// Orders by ID, and returns 0 for null or for an object with another element name. The IDs are
// compared, not subtracted, because they are unsigned: 3 against 5 gives -1, while 3 - 5 would
// wrap to a huge number.
int tsNetworkItem::Compare(kbObjectWithProperties* other)
{
    if (other == nullptr || other->GetElementName() != GetElementName())
    {
        return 0;
    }
    unsigned otherId = 0;
    if (auto* item = dynamic_cast<tsNetworkItem*>(other))
    {
        otherId = item->GetId();
    }
    else
    {
        // Stays 0 when the text is not a number, so such an object sorts like one without an ID.
        unsigned long value = 0;
        other->GetValueText(IdColumn).ToULong(&value);
        otherId = static_cast<unsigned>(value);
    }
    if (GetId() > otherId)
    {
        return 1;
    }
    return GetId() < otherId ? -1 : 0;
}

void tsNetworkItem::AddMenuItems(wxMenu* menu)
{
    if (menu != nullptr)
    {
        menu->Append(RemoveLostCommandId, _("Remove Lost"), _("Remove Lost Network Items"));
    }
}

void tsNetworkItem::OnMenuCommand(wxCommandEvent& event, void*)
{
    if (event.GetId() == RemoveLostCommandId)
    {
        RemoveLostNetworkItems(GetPool());
    }
}

// Works in two stages: lost items are deselected and taken out of the pool at once, then deleted
// together. Other statuses are left alone.
void tsNetworkItem::RemoveLostNetworkItems(kbPool* pool)
{
    if (pool == nullptr)
    {
        return;
    }
    // The loop runs over this separate list, so removing items from the pool does not disturb the
    // iteration.
    kbObjectWithPropertiesPool candidates;
    pool->GetFilteredObjects(&candidates, "GenericDescription==Network Item");
    std::vector<tsNetworkItem*> removed;
    for (kbObjectWithProperties* object : candidates)
    {
        auto* item = dynamic_cast<tsNetworkItem*>(object);
        // The filter goes by description text, so the cast also drops a match that is not a
        // tsNetworkItem.
        if (item == nullptr || item->GetStatus() != tsNetworkItemStatus::Lost)
        {
            continue;
        }
        item->SetSelected(false, true);
        pool->Remove(item, true, true, false);
        removed.push_back(item);
    }
    if (removed.empty())
    {
        return;
    }
    // Deleted, so their senders and universe sender records go too; later, because the
    // command runs inside one of these items' own menu handler.
    auto destroy = [removed]()
    {
        // The lambda holds its own copy of the list, because the deferred call runs after this
        // function has returned.
        for (tsNetworkItem* item : removed)
        {
            delete item;
        }
    };
    // CallAfter needs an application object to queue the call; without one the items are deleted
    // right here.
    if (wxAppConsole* app = wxAppConsole::GetInstance())
    {
        app->CallAfter(destroy);
    }
    else
    {
        destroy();
    }
}

// Does nothing unless the item is online and the program has supplied an openWebView service.
void tsNetworkItem::OpenView()
{
    if (m_Status != tsNetworkItemStatus::Online || !Services().openWebView)
    {
        return;
    }
    Services().openWebView("http://" + GetIpAddressText(), GetNameAndAddress());
}

void tsNetworkItem::FillStatusImageList(std::vector<wxBitmapBundle>& images)
{
    // The order fixes the indexes GetTreeImage returns: colours 3, 2, 1, 0 take 0 to 3, the
    // warning icon takes 4, and colours 4 and 5 take 5 and 6.
    for (unsigned colour : {3U, 2U, 1U, 0U})
    {
        AddStatusDotIcon(GetStatusColour(colour), images);
    }
    AddWarningIcon(images);
    AddStatusDotIcon(GetStatusColour(4), images);
    AddStatusDotIcon(GetStatusColour(5), images);
}

// Builds the same sequence as FillStatusImageList, scaled to size. The old images are dropped
// first, so a size without area leaves the list empty.
void tsNetworkItem::FillTreeImageList(std::vector<wxBitmapBundle>& images, const wxSize& size)
{
    images.clear();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0)
    {
        return;
    }
    for (int type : {3, 2, 1, 0, StatusImageWarning, 4, 5})
    {
        const wxImage* image = gDrawingResources.GetStatusImage(type);
        wxImage scaled;
        if (image != nullptr && image->IsOk())
        {
            scaled = image->Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
        }
        else
        {
            // Keeps the indexes of the later images right.
            scaled.Create(size.GetWidth(), size.GetHeight());
            // A newly created image has no alpha channel. Adding one and setting it to 0 makes the
            // placeholder fully transparent instead of a black square.
            scaled.InitAlpha();
            std::fill_n(scaled.GetAlpha(), size.GetWidth() * size.GetHeight(), 0);
        }
        images.push_back(wxBitmapBundle::FromBitmap(wxBitmap(scaled)));
    }
}

// A status without a case gives wxNullColour, which is not a valid colour, so callers must check
// IsOk() before drawing with it.
wxColour tsNetworkItem::GetStatusDotColour(int status)
{
    switch (status)
    {
    case tsNetworkItemStatus::Lost:
        return wxColour(177, 0, 0);
    case tsNetworkItemStatus::Online:
        return wxColour(55, 177, 0);
    case tsNetworkItemStatus::MultipleSenders:
    case tsNetworkItemStatus::SlaveUnitsMissing:
        return wxColour(228, 133, 16);
    case tsNetworkItemStatus::FoundByUpdateChannel:
        return wxColour(180, 180, 0);
    case tsNetworkItemStatus::ConsoleState:
        return wxColour(0, 0, 180);
    default:
        return wxNullColour;
    }
}

void tsNetworkItem::DrawInformation(wxGraphicsContext* gc, double)
{
    DrawScaledText(gc, _("No extra information available"), 0.0, 0.0);
}

// Activity is tested first, so an inactive port is grey whatever its direction. An active output
// is green while its output is active and amber otherwise; any other active port is blue.
wxColour tsNetworkItem::GetPortStateColour(const tsBasePortProperty& port)
{
    if (!port.IsActive())
    {
        return wxColour(110, 110, 110);
    }
    if (port.IsOutput())
    {
        return port.IsOutputActive() ? wxColour(0, 200, 0) : wxColour(230, 160, 0);
    }
    return wxColour(0, 140, 255);
}

void tsNetworkItem::DrawPorts(wxGraphicsContext* gc, const wxFont&, const tsClickRegion& region,
                              double scale, bool after)
{
    // Models without drawings of their own show each port's state as a bar over its top.
    if (!after || region.m_Port == nullptr || gc == nullptr)
    {
        return;
    }
    // Without a pen the rectangle has no outline, so the bar covers just the scaled area.
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(GetPortStateColour(*region.m_Port)));
    // Position, width and bar height all grow with scale: at scale 2, a region 10 units wide gets
    // a bar 20 wide.
    gc->DrawRectangle(region.m_Rect.x * scale, region.m_Rect.y * scale, region.m_Rect.width * scale,
                      PortStateBarUnits * scale);
}
