#pragma once
// The program's renderer for the control parts the toolkit draws itself: flat grey list
// headers and selection rectangles in the application's colours; everything else as the
// class library's renderer. Whoever installs it keeps it alive while it is current.
// User-interface thread only.
#include "Controls/kbRendererNative.h"

class tsRendererNative : public kbRendererNative
{
public:
    tsRendererNative();

    int DrawHeaderButton(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0,
                         wxHeaderSortIconType sortArrow = wxHDR_SORT_ICON_NONE,
                         wxHeaderButtonParams* params = nullptr) override;
    void DrawItemSelectionRect(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0) override;
};
