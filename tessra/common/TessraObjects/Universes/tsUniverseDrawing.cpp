// tsUniverse on the plan view: its symbol, override frame, status dot, caption and the detail
// panel with the channel bars of the active sender.
#include "TessraObjects/Universes/tsUniverse.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Settings/tsSettings.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

namespace
{
// A status without a colour gets an invalid wxColour, which DrawObjectDetails checks with IsOk to
// leave out the dot.
wxColour StatusColour(int status)
{
    switch (status)
    {
    case tsUniverse::StatusLost:
        return wxColour(177, 0, 0);
    case tsUniverse::StatusNormal:
        return wxColour(55, 177, 0);
    case tsUniverse::StatusMultiple:
    case tsUniverse::StatusSacnCount:
        return wxColour(228, 133, 16);
    default:
        return wxColour();
    }
}
} // namespace

wxString tsUniverse::GetShortCaption() const
{
    const unsigned id = GetId();
    switch (GetUniverseType())
    {
    case 0:
        return wxString::Format("S %u", id);
    case 1:
        // Follows the same rule as the longer names: decimal Art-Net counts from 1, hex shows the
        // value as held. An id of 26 gives "A 27" or "A 1A".
        return gSettings.ArtNetHex ? wxString::Format("A %02X", id)
                                   : wxString::Format("A %u", id + 1);
    case 2:
        return wxString::Format("N %u", id);
    default:
        return wxString::Format("%u", id);
    }
}

void tsUniverse::DrawObject(wxGraphicsContext* gc, float)
{
    if (gc == nullptr)
    {
        return;
    }
    const wxColour fill = m_PlanColour.GetValue();
    gc->SetBrush(wxBrush(fill));
    // An unselected symbol has its border in the fill colour, so only the selection makes the
    // border stand out.
    gc->SetPen(wxPen(IsSelected() ? wxColour(200, 200, 200) : fill, 2));
    const wxRealPoint inner = GetInnerSize();
    gc->DrawRoundedRectangle(0.0, 0.0, inner.x, inner.y, 2.0);
    gc->SetFont(GetAppFont(-1), *wxWHITE);
    DrawScaledText(gc, GetShortCaption(), 2.0, -1.0);
    const wxColour tag = m_UniverseColour.GetValue();
    gc->SetPen(wxPen(tag, 1));
    gc->SetBrush(wxBrush(tag));
    // The tag of the detail panel, 23 to 42 across and 3 to 10 down, encloses this smaller one.
    gc->DrawRoundedRectangle(32.0, 4.0, 9.0, 5.0, 1.0);
}

// Follows the branches of DrawObjectDetails: what is drawn there at that zoom goes in.
std::uint64_t tsUniverse::GetLiveStamp(float zoom, bool)
{
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    // Status and overrides count at every zoom, because the dot and the red frame are also drawn
    // outside the detail panel.
    std::uint64_t stamp = MixStamp(static_cast<std::uint64_t>(GetStatus()), m_OverrideEdits);
    // Must stay the same limit as in DrawObjectDetails; otherwise the panel could be on view
    // without its changes reaching the stamp. Farther out, the generation and the refresh count
    // leave the stamp as it is.
    if (zoom <= 0.05 / f + 0.002)
    {
        stamp = MixStamp(stamp, GetGeneration());
        stamp = MixStamp(stamp, m_RefreshesSent);
    }
    return stamp;
}

std::uint64_t tsUniverse::GetStackLook(float, bool details, bool)
{
    constexpr std::uint64_t kSymbol = 0x554E4956; // the kind, apart from other kinds' looks
    const wxColour fill = m_PlanColour.GetValue();
    // Only a plain symbol with a valid, opaque fill gets a look value; anything else returns
    // NoLook.
    if (details || !fill.IsOk() || fill.Alpha() != wxALPHA_OPAQUE)
    {
        return NoLook;
    }
    // Caption and universe colour are not mixed in, so two universes with the same fill and
    // selection state share one value.
    return MixStamp(MixStamp(kSymbol, fill.GetRGBA()), IsSelected() ? 2 : 1);
}

void tsUniverse::DrawObjectDetails(wxGraphicsContext* gc, float zoom, bool)
{
    if (gc == nullptr)
    {
        return;
    }
    const double s = zoom;
    const double w = GetWidth();
    const double h = GetHeight();
    // A scale factor of zero or less counts as 1, which keeps the divisions below valid.
    const double f = gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
    const int status = GetStatus();
    if (HasOverrides())
    {
        const wxRealPoint inner = GetInnerSize();
        gc->SetPen(wxPen(*wxRED, 2));
        // The transparent brush leaves the symbol under the frame visible.
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->DrawRoundedRectangle(0.0, 0.0, inner.x, inner.y, 2.0);
    }
    if (s <= 0.05 / f + 0.002 && status >= StatusNormal)
    {
        const wxColour tag = m_UniverseColour.GetValue();
        gc->SetPen(wxPen(tag, 1));
        gc->SetBrush(wxBrush(tag));
        gc->DrawRoundedRectangle(23.0, 3.0, 19.0, 7.0, 1.0);
        // Light tags, within a distance of 250 from white, get black text and darker ones white.
        const wxColour text = ColourDistance(*wxWHITE, tag) <= 250 ? *wxBLACK : *wxWHITE;
        gc->SetFont(GetAppFont(3), text);
        const wxString name = GetName();
        double width = 0.0;
        GetScaledTextExtent(gc, name, &width, nullptr, nullptr, nullptr);
        wxString shown = name;
        if (width > w / 2 - 2 && width > 0.0)
        {
            // Estimates from the average character width how many characters fit. With w 44, a
            // name of 20 characters and a width of 40, 17 / 40 * 20 - 1 is 7.5, k is 7 and 8
            // characters stay before the dots. The test on k + 1 keeps a negative count from being
            // cast to an unsigned size.
            const double k = std::trunc((w / 2 - 5) / width * static_cast<double>(name.length()) - 1);
            shown = name.Left(k + 1 > 0 ? static_cast<std::size_t>(k + 1) : 0) + "..";
        }
        DrawScaledText(gc, shown, w / 2 - 1, 3.0);
        gc->SetFont(GetAppFont(1), text);
        DrawScaledText(gc, "Sender: " + GetSenderText(), w / 2 - 1, 7.0);
        DrawScaledText(gc, "Info: " + m_Info.Text(), w / 2 - 1, 8.0);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(150, 150, 150)));
        gc->DrawRoundedRectangle(2.0, 11.0, w - 9, h - 18, 1.0);
        // One copy under the lock, so the bars show one frame and its overrides together.
        const tsUniverseSnapshot snapshot = TakeSnapshot();
        if (snapshot.hasActiveSender)
        {
            gc->PushState();
            // From here to PopState 64 units make one plan unit, so x 160 lies at 2.5. PopState
            // has to follow, or later drawing would keep this scale.
            gc->Scale(1.0 / 64, 1.0 / 64);
            gc->SetFont(GetAppFont(60), *wxWHITE);
            // Four rows of 128 bars cover the 512 channels; the labels run from 1 and 128 in the
            // first row to 385 and 512 in the last.
            for (int row = 0; row < 4; ++row)
            {
                const double base = 1080.0 + 500.0 * row;
                gc->DrawText(wxString::Format("%d", 128 * row + 1), 160.0, base + 10);
                double x = 160.0;
                for (int c = 0; c < 128; ++c)
                {
                    const int index = 128 * row + c;
                    const auto k = static_cast<std::size_t>(index);
                    // An overridden channel shows the override value in red in place of the
                    // sender's value.
                    const bool over = snapshot.overrideFlags[k] == 1;
                    const int value = over ? snapshot.overrideValues[k] : snapshot.activeData[k];
                    // The minimum of 2 keeps a channel at zero visible as a thin line.
                    const double bar = std::max(value, 2);
                    gc->SetBrush(over ? *wxRED_BRUSH : *wxWHITE_BRUSH);
                    gc->DrawRectangle(x, base - bar, 15.0, bar);
                    x += 20.0;
                }
                // x is now 2720, just past the last bar, so the label starts at 2580 and sits
                // under the end of the row.
                gc->DrawText(wxString::Format("%d", 128 * row + 128), x - 140, base + 10);
            }
            gc->PopState();
        }
        // Returning here keeps the dot and the caption off the panel.
        return;
    }
    const wxColour dot = StatusColour(status);
    if (s < 5.0 && dot.IsOk())
    {
        gc->SetBrush(wxBrush(dot));
        gc->SetPen(wxPen(wxColour(150, 150, 150), 1));
        // A corner radius of 10 on a 20 by 20 square makes a circle.
        gc->DrawRoundedRectangle(12.0, 12.0, 20.0, 20.0, 10.0);
    }
    if (s < 0.3 / f)
    {
        DrawCaption(gc, GetName());
    }
}
