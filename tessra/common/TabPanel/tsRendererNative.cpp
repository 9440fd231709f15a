/*
 * Paints flat list headers and selection rectangles straight onto the device context it is given.
 * For a header that has a label, the generic renderer then draws the header's contents on top of
 * the fill.
 */
#include "TabPanel/tsRendererNative.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/log.h>
#include <wx/pen.h>

#include "Theme/tsDrawingResources.h"

tsRendererNative::tsRendererNative()
{
    wxLogDebug("Renderer Native!");
}

int tsRendererNative::DrawHeaderButton(wxWindow* win, wxDC& dc, const wxRect& rect, int flags,
                                       wxHeaderSortIconType sortArrow, wxHeaderButtonParams* params)
{
    dc.SetBrush(wxBrush(wxColour(80, 80, 80)));
    dc.SetPen(wxPen(*wxBLACK, 0));
    dc.DrawRectangle(rect);
    // The list headers on this platform are drawn here, not natively: keep their labels.
    if (params != nullptr && !params->m_labelText.empty())
    {
        // Works on a copy, so the caller's own label colour is not changed.
        wxHeaderButtonParams grey = *params;
        grey.m_labelColour = GetTextColour();
        wxRendererNative::GetGeneric().DrawHeaderButtonContents(win, dc, rect, flags, sortArrow,
                                                                &grey);
    }
    return rect.width;
}

void tsRendererNative::DrawItemSelectionRect(wxWindow*, wxDC& dc, const wxRect& rect, int flags)
{
    // A selection without the keyboard focus is filled with the text colour instead.
    const bool focused = (flags & wxCONTROL_FOCUSED) != 0;
    dc.SetBrush(wxBrush(focused ? GetDefaultItemColour() : GetTextColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}
