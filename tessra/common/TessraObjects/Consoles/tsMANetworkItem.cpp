/*
 * Holds what both console generations share: their properties, list and tree presentation, and
 * plan-view drawing. The mode given to the constructor is fixed there and decides which columns
 * are visible. Packet handlers in the derived classes change the properties and m_Status, then
 * post events; the drawing and list methods read those values afresh on each call. GetDetailLines
 * is the point where a derived class changes the text of the close view without touching the
 * drawing.
 */
#include "TessraObjects/Consoles/tsMANetworkItem.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/pen.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Object/kbObjectEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsMANetworkItem, tsNetworkItem);

namespace
{
constexpr std::uint32_t Shown = 0x41;       // read-only list column
constexpr std::uint32_t ColumnOnly = 0x52;  // hidden, unsaved list column
constexpr std::uint32_t HiddenOnly = 0x12;  // hidden, unsaved, no column
} // namespace

// Older mode is the default, which tsMA2NetworkItem relies on by having no mode of its own to
// pass.
tsMANetworkItem::tsMANetworkItem() : tsMANetworkItem(OlderMode) {}

tsMANetworkItem::tsMANetworkItem(unsigned mode)
{
    // The two generations show opposite columns: older items show the session number and hide show
    // and location names, newer items the reverse.
    const bool older = mode == OlderMode;
    m_DescriptionProperty.SetValue(Description);
    m_Ethercon2Ip.Init(this, _("Ethercon 2 IP"), wxString(), Shown, wxString());
    InsertPropertyInCategory(&m_Ethercon2Ip, _("Generic"));
    m_SessionInfoCategory.Init(this, _("Session Info"));
    AddProperty(&m_SessionInfoCategory);
    m_GrandMaMode.Init(this, _("GrandMA Mode"), wxString(), Shown, mode);
    AddProperty(&m_GrandMaMode);
    m_SessionName.Init(this, _("Session Name"), wxString(), Shown, wxString());
    AddProperty(&m_SessionName);
    m_SessionNumber.Init(this, _("Session Number"), wxString(), older ? Shown : HiddenOnly, 0);
    AddProperty(&m_SessionNumber);
    m_ShowName.Init(this, _("Show Name"), wxString(), older ? ColumnOnly : Shown, wxString());
    AddProperty(&m_ShowName);
    m_LocationName.Init(this, _("Location Name"), wxString(), older ? ColumnOnly : Shown,
                        wxString());
    AddProperty(&m_LocationName);
}

void tsMANetworkItem::PostPropertyChanged()
{
    PostEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

void tsMANetworkItem::PostRefresh()
{
    PostEvent(kbEVT_OBJECT_REFRESH, nullptr, -1, wxString());
}

void tsMANetworkItem::FillListItem(const wxString& columnName, wxListItem& item)
{
    // A stored 0 means no session, so the column shows a dash instead of a number.
    if (columnName == SessionNumberColumn && m_SessionNumber.GetValue() == 0)
    {
        item.SetText("-");
        // The text bit is added to the mask, not assigned, so that other fields already marked in
        // the list item stay valid.
        item.SetMask(item.GetMask() | wxLIST_MASK_TEXT);
        return;
    }
    tsNetworkItem::FillListItem(columnName, item);
}

int tsMANetworkItem::GetTreeImage(int kind)
{
    // Only kind 0 has an image; -1 stands for none here and for an unknown status below.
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
        return 1;
    case tsNetworkItemStatus::MultipleSenders:
        return 2;
    case tsNetworkItemStatus::FoundByUpdateChannel:
        return 4;
    case tsNetworkItemStatus::ConsoleState:
        return 5;
    default:
        return -1;
    }
}

wxString tsMANetworkItem::GetConsoleStatusText(int status)
{
    switch (status)
    {
    case tsNetworkItemStatus::ConsoleState:
        return _("Not in session");
    case tsNetworkItemStatus::MultipleSenders:
        return wxString(); // not a console state
    default:
        return tsNetworkItem::GetStatusText(status);
    }
}

wxString tsMANetworkItem::FitName(const wxString& name, double nameWidth, double objectWidth)
{
    // The zero-width test protects the division below: for an object narrower than 4 the limit is
    // negative, and an empty name of width 0 would pass it.
    if (!(nameWidth > objectWidth * 0.5 - 2.0) || nameWidth <= 0.0)
    {
        return name;
    }
    const double keep =
        std::floor((objectWidth * 0.5 - 5.0) / nameWidth * static_cast<double>(name.length()) -
                   1.0) +
        1.0;
    // A name too wide for even one character keeps none, never a negative count.
    return name.Left(keep > 0.0 ? static_cast<std::size_t>(keep) : 0) + "..";
}

std::vector<wxString> tsMANetworkItem::GetDetailLines() const
{
    return {"Session: " + m_SessionName.GetDisplayText(),
            "Session nr: " + m_SessionNumber.GetDisplayText(),
            "EtherCon 2 IP: " + m_Ethercon2Ip.GetDisplayText(),
            "GrandMA Mode: " + m_GrandMaMode.GetDisplayText(),
            "Status: " + GetConsoleStatusText(m_Status)};
}

void tsMANetworkItem::DrawObject(wxGraphicsContext* gc, float)
{
    if (gc == nullptr)
    {
        return;
    }
    const wxColour colour = m_ColourProperty.GetValue();
    gc->SetBrush(wxBrush(colour));
    // An unselected item gets an outline in its fill colour, so the border shows only as light
    // grey on selection.
    gc->SetPen(wxPen(IsSelected() ? wxColour(200, 200, 200) : colour, 2));
    const wxRealPoint inner = GetInnerSize();
    gc->DrawRoundedRectangle(0.0, 0.0, inner.x, inner.y, 2.0);
}

void tsMANetworkItem::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool)
{
    if (gc == nullptr)
    {
        return;
    }
    const double s = zoom;
    // Falls back to 1 when the scale factor is not positive, since the limits below divide by it.
    const double g = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    // Smaller zoom values mean a closer view. With a scale factor of 1, up to 0.052 shows the text
    // lines alone, below 0.3 the caption and the dot, below 5 just the dot, and from 5 on nothing.
    // A factor of 2 moves the first two limits to 0.027 and 0.15.
    if (s <= 0.05 / g + 0.002)
    {
        gc->SetFont(GetAppFont(3), *wxWHITE);
        double width = 0.0;
        GetScaledTextExtent(gc, GetName(), &width, nullptr, nullptr, nullptr);
        // Measured with the font set just above; the width is only valid for that font, so the
        // order matters.
        DrawScaledText(gc, FitName(GetName(), width, GetWidth()), 2.0, 4.0);
        gc->SetFont(GetAppFont(1), *wxWHITE);
        double y = 7.0;
        for (const wxString& line : GetDetailLines())
        {
            DrawScaledText(gc, line, 2.0, y);
            // One unit per line: the five lines of this class end at 11, the seven of
            // tsMA3NetworkItem at 13.
            y += 1.0;
        }
        return;
    }
    if (s < 0.3 / g)
    {
        DrawCaption(gc, GetName());
    }
    if (s < 5.0)
    {
        wxColour dot;
        switch (m_Status)
        {
        case tsNetworkItemStatus::LoadedFromFile:
        case tsNetworkItemStatus::Offline:
            dot = GetStatusColour(3);
            break;
        case tsNetworkItemStatus::Lost:
            dot = GetStatusColour(0);
            break;
        case tsNetworkItemStatus::Online:
            dot = GetStatusColour(2);
            break;
        case tsNetworkItemStatus::ConsoleState:
            dot = GetStatusColour(4);
            break;
        default:
            // MultipleSenders and FoundByUpdateChannel also end here in dark red, although
            // GetTreeImage gives each its own image.
            dot = wxColour(106, 0, 0);
            break;
        }
        gc->SetBrush(wxBrush(dot));
        gc->SetPen(wxPen(GetTextColour(), 1));
        // A corner radius of half the side turns the 20 by 20 square into a circle centred on 22,
        // 22.
        gc->DrawRoundedRectangle(12.0, 12.0, 20.0, 20.0, 10.0);
    }
}
