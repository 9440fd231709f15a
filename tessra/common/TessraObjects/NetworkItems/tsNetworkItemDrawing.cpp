// tsNetworkItem on the plan view: its symbol, status dot, caption and detail card.
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

namespace
{
// The first characters of text that fit room when its width passes limit, then "..".
wxString CutToWidth(const wxString& text, double width, double limit, double room)
{
    // A NaN width leaves the text whole too, since it fails the comparison, and the zero check
    // keeps the division below defined.
    if (!(width > limit) || width <= 0.0)
    {
        return text;
    }
    // Takes the characters as equally wide: 20 characters 100 wide in a room of 45 give 9 - 1 = 8,
    // and the added 1 keeps 9. A quotient between 0 and 1 still keeps one character. Negative room
    // yields zero or less, which must not reach the unsigned cast.
    const double keep = std::trunc(static_cast<double>(text.length()) * room / width - 1.0) + 1.0;
    return text.Left(keep > 0.0 ? static_cast<std::size_t>(keep) : 0) + "..";
}
} // namespace

// A status without a case gives an empty text, so the card's line then ends after its label.
wxString tsNetworkItem::GetStatusText(int status)
{
    switch (status)
    {
    case tsNetworkItemStatus::LoadedFromFile:
        return _("Loaded form File");
    case tsNetworkItemStatus::Offline:
        return _("Offline");
    case tsNetworkItemStatus::Lost:
        return _("Lost");
    case tsNetworkItemStatus::Online:
        return _("Online");
    case tsNetworkItemStatus::MultipleSenders:
        return _("Multiple senders");
    default:
        return wxString();
    }
}

void tsNetworkItem::DrawObject(wxGraphicsContext* gc, float)
{
    // A linked fixture stands for the item.
    if (gc == nullptr || m_Partner != nullptr)
    {
        return;
    }
    const wxColour colour = m_ColourProperty.GetValue();
    gc->SetBrush(wxBrush(colour));
    gc->SetPen(wxPen(IsSelected() ? wxColour(200, 200, 200) : colour, 2));
    gc->DrawRoundedRectangle(0.0, 0.0, GetWidth(), GetHeight(), 2.0);
    gc->SetFont(GetAppFont(-1), *wxWHITE);
    const wxString id =
        GetId() != 0 ? wxString::Format("%i", static_cast<int>(GetId())) : wxString("-");
    DrawScaledText(gc, id, 2.0, -1.0);
}

// Folds the fill colour and the selection into one number, mirroring the partner test of
// DrawObject. Detail drawing and an invalid or translucent colour return NoLook instead of a
// number.
std::uint64_t tsNetworkItem::GetStackLook(float, bool details, bool)
{
    constexpr std::uint64_t kSymbol = 0x4E455449; // the kind, apart from other kinds' looks
    if (details)
    {
        return NoLook;
    }
    if (m_Partner != nullptr)
    {
        return MixStamp(kSymbol, 0); // draws nothing
    }
    const wxColour colour = m_ColourProperty.GetValue();
    if (!colour.IsOk() || colour.Alpha() != wxALPHA_OPAQUE)
    {
        return NoLook;
    }
    return MixStamp(MixStamp(kSymbol, colour.GetRGBA()), IsSelected() ? 2 : 1);
}

// Follows the branches of DrawObjectDetails: what is drawn there at that zoom goes in.
std::uint64_t tsNetworkItem::GetLiveStamp(float zoom, bool)
{
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    // Keep this threshold equal to the card's in DrawObjectDetails: the card shows the address and
    // DrawInformation's output, which the stamp below does not carry.
    if (static_cast<double>(zoom) <= 0.05 / f + 0.002)
    {
        return AlwaysLive;
    }
    return MixStamp(static_cast<std::uint64_t>(m_Status), m_Partner != nullptr ? 1 : 0);
}

// A smaller zoom value shows more. With a scale factor of 1 the dot appears below 5, the caption
// below 0.3, and at 0.052 or less the card replaces the caption; a factor of 2 moves the last two
// limits to 0.15 and 0.027.
void tsNetworkItem::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool)
{
    if (gc == nullptr || m_Partner != nullptr)
    {
        return;
    }
    const double s = zoom;
    const double w = GetWidth();
    const double h = GetHeight();
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    const wxColour dot = GetStatusDotColour(m_Status);
    if (s < 5.0 && dot.IsOk())
    {
        gc->SetBrush(wxBrush(dot));
        gc->SetPen(wxPen(wxColour(150, 150, 150), 1));
        gc->DrawRoundedRectangle(12.0, 12.0, 20.0, 20.0, 10.0);
    }
    if (s <= 0.05 / f + 0.002)
    {
        // Set before measuring, as the extent depends on the current font.
        gc->SetFont(GetAppFont(3), *wxWHITE);
        double width = 0.0;
        GetScaledTextExtent(gc, GetName(), &width, nullptr, nullptr, nullptr);
        DrawScaledText(gc, CutToWidth(GetName(), width, w / 2 - 2, w / 2 - 5), w / 2 - 1, 4.0);
        gc->SetFont(GetAppFont(1), *wxWHITE);
        DrawScaledText(gc, "IP Address: " + GetIpAddressText(), w / 2 - 1, 7.0);
        DrawScaledText(gc, "Status: " + GetStatusText(m_Status), w / 2 - 1, 8.0);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(150, 150, 150)));
        gc->DrawRoundedRectangle(2.0, 11.0, w - 9, h - 18, 1.0);
        // The saved state confines the shift to DrawInformation, whose origin becomes a point one
        // unit inside the grey panel.
        gc->PushState();
        gc->Translate(3.0, 12.0);
        DrawInformation(gc, s);
        gc->PopState();
    }
    else if (s < 0.3 / f)
    {
        DrawCaption(gc, GetName());
    }
}
