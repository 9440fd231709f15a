/*
 * Replaces one drawing operation of the toolkit's renderer. DrawTreeItemButton gets a triangle
 * from TreeButtonPoints, shifts it by TreeButtonOffset and fills it.
 */
#include "Controls/kbRendererNative.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

// Delegates to the built-in renderer, not to the currently installed one, which could later be
// this object itself.
kbRendererNative::kbRendererNative() : wxDelegateRendererNative(wxRendererNative::GetDefault())
{
}

// The triangle points down when expanded and right when collapsed. For 10 x 10, collapsed gives
// (0,0), (0,6), (4,3), and 4.8 is truncated to 4.
std::array<wxPoint, 4> kbRendererNative::TreeButtonPoints(int w, int h, int flags)
{
    const double dw = w;
    const double dh = h;
    if ((flags & wxCONTROL_EXPANDED) != 0)
    {
        return {wxPoint(0, 0), wxPoint(static_cast<int>(0.6 * dw), 0),
                wxPoint(static_cast<int>(0.6 * (w / 2)), static_cast<int>(dh * 0.8 * 0.6)),
                wxPoint(0, 0)};
    }
    return {wxPoint(0, 0), wxPoint(0, static_cast<int>(0.6 * dh)),
            wxPoint(static_cast<int>(dw * 0.8 * 0.6), static_cast<int>(0.6 * (h / 2))),
            wxPoint(0, 0)};
}

int kbRendererNative::TreeButtonOffset(int w)
{
    const double dw = w;
    return static_cast<int>((dw - 0.6 * dw) * 0.5);
}

void kbRendererNative::DrawTreeItemButton(wxWindow*, wxDC& dc, const wxRect& rect, int flags)
{
    const wxColour grey(150, 150, 150);
    dc.SetBrush(wxBrush(grey, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(grey, 1, wxPENSTYLE_SOLID));
    std::array<wxPoint, 4> points = TreeButtonPoints(rect.width, rect.height, flags);
    const int d = TreeButtonOffset(rect.width); // both coordinates use the width
    dc.DrawPolygon(static_cast<int>(points.size()), points.data(), rect.x + d, rect.y + d,
                   wxODDEVEN_RULE);
}
