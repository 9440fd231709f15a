#pragma once
// The toolkit's default renderer with one change: tree expand/collapse buttons are small grey
// triangles, visible on the application's black backgrounds. Everything else is forwarded.
// The installer keeps it alive while it is the toolkit's renderer. GUI thread only.
#include <array>

#include <wx/gdicmn.h>
#include <wx/renderer.h>

class kbRendererNative : public wxDelegateRendererNative
{
public:
    kbRendererNative();

    void DrawTreeItemButton(wxWindow* window, wxDC& dc, const wxRect& rect,
                            int flags = 0) override;

    /// The triangle for a button rectangle of w x h (closed: last point = first) and the
    /// offset from the rectangle's corner at which it is drawn.
    static std::array<wxPoint, 4> TreeButtonPoints(int w, int h, int flags);
    static int TreeButtonOffset(int w);
};
