#pragma once
// A push button painted on a canvas (not a child window): a label in a frame with curved
// corners (kind -1) or a black square with a line pictogram (kinds 0 to 7). Owned by the
// canvas's kbCanvasButtonHandler. User-interface thread only.
#include <wx/colour.h>
#include <wx/object.h>
#include <wx/string.h>

class wxGraphicsContext;

class kbCanvasButton : public wxObject
{
public:
    static constexpr int kLabel = -1;
    enum Symbol : int
    {
        Magnifier = 0,
        Plus = 1,
        Minus = 2,
        List = 3,
        DoubleArrow = 4,
        PointerArrow = 5,
        Shapes = 6,
        CrossHair = 7,
    };

    kbCanvasButton(int size, const wxString& label, bool visible);
    /// A height of -1 becomes 16.
    kbCanvasButton(int width, int height, const wxString& label, bool visible);

    /// Edges included; tested at the place where the button was last drawn.
    bool Contains(int px, int py) const;
    /// Draws at (x, y) in pixels and returns the advance (0 for a hidden button).
    double Draw(double x, double y, wxGraphicsContext* gc, const wxColour& colour);

    int m_Width;
    int m_Height;
    wxString m_Label;
    bool m_Visible;
    int m_Kind = kLabel;
    int m_LastX = 0;
    int m_LastY = 0;
    bool m_Drawn = false; ///< drawn at least once since it was last shown
    float m_Scale = 1.0F;
};
