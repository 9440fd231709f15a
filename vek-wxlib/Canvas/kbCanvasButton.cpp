/*
 * Paints one button through a wxGraphicsContext and answers hit tests against the place where it
 * was painted. Draw stores the position cut to whole pixels, and Contains reads it later, so a hit
 * test means something only after a Draw. Pictograms are laid out in units of a 16 by 16 cell that
 * the scale stretches. The returned advance lets the caller place the next button.
 */
#include "Canvas/kbCanvasButton.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>

kbCanvasButton::kbCanvasButton(int size, const wxString& label, bool visible)
    : m_Width(size), m_Height(size), m_Label(label), m_Visible(visible)
{
}

kbCanvasButton::kbCanvasButton(int width, int height, const wxString& label, bool visible)
    : m_Width(width), m_Height(height == -1 ? 16 : height), m_Label(label), m_Visible(visible)
{
}

bool kbCanvasButton::Contains(int px, int py) const
{
    return m_LastX <= px && px <= m_LastX + m_Width && m_LastY <= py && py <= m_LastY + m_Height;
}

namespace
{
// Takes both end points in cell units from the button's corner: with x = 10 and s = 2, unit 4
// lands at pixel 18. Strokes with the pen already set on gc.
void Line(wxGraphicsContext* gc, double x, double y, double s, double x0, double y0, double x1,
          double y1)
{
    gc->StrokeLine(x + x0 * s, y + y0 * s, x + x1 * s, y + y1 * s);
}
} // namespace

double kbCanvasButton::Draw(double x, double y, wxGraphicsContext* gc, const wxColour& colour)
{
    // Leaves before the position is stored, so a hidden button keeps its last one.
    if (!m_Visible)
    {
        return 0.0;
    }
    // Stored before gc is tested: without a context nothing is painted, but the position and the
    // advance are still worked out.
    m_LastX = static_cast<int>(x);
    m_LastY = static_cast<int>(y);
    m_Drawn = true;
    const double s = m_Scale;
    // A label uses the pen, brush and font already on the context; colour has no effect here.
    if (m_Kind == kLabel)
    {
        if (gc != nullptr)
        {
            gc->DrawRoundedRectangle(m_LastX, m_LastY, m_Width, m_Height, 2.0 * s);
            gc->DrawText(m_Label, x + 3.0 * s, y);
        }
        return m_Width;
    }
    if (gc == nullptr)
    {
        return 16.0 * s;
    }
    const wxPen pen(colour, 2, wxPENSTYLE_SOLID);
    gc->SetPen(pen);
    gc->SetBrush(*wxBLACK_BRUSH);
    gc->DrawRoundedRectangle(x, y, m_Width, m_Height, 2.0);
    switch (m_Kind)
    {
    case Magnifier:
        gc->DrawRoundedRectangle(x + 3 * s, y + 3 * s, 7 * s, 7 * s, 3 * s);
        Line(gc, x, y, s, 9, 9, 13, 13);
        break;
    case Plus:
        Line(gc, x, y, s, 4, 8, 12, 8);
        Line(gc, x, y, s, 8, 4, 8, 12);
        break;
    case Minus:
        Line(gc, x, y, s, 4, 8, 12, 8);
        break;
    case List:
        for (double row : {4.0, 8.0, 12.0})
        {
            Line(gc, x, y, s, 3, row, 4, row);
            Line(gc, x, y, s, 7, row, 13, row);
        }
        break;
    case DoubleArrow:
        Line(gc, x, y, s, 4, 8, 12, 8);
        Line(gc, x, y, s, 3, 8, 6, 6);
        Line(gc, x, y, s, 3, 8, 6, 10);
        Line(gc, x, y, s, 13, 8, 10, 6);
        Line(gc, x, y, s, 13, 8, 10, 10);
        break;
    case PointerArrow:
        Line(gc, x, y, s, 6, 3, 6, 9.6);
        Line(gc, x, y, s, 6, 3, 11, 8);
        Line(gc, x, y, s, 6, 9.6, 11, 8);
        Line(gc, x, y, s, 6, 3, 10, 13);
        break;
    case Shapes:
        // No fill, so that the rectangle drawn next does not cover the ellipse.
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->DrawEllipse(x + 2 * s, y + 6 * s, 8 * s, 8 * s);
        gc->DrawRectangle(x + 7 * s, y + 3 * s, 7 * s, 7 * s);
        break;
    case CrossHair:
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->DrawEllipse(x + 4.5 * s, y + 4.5 * s, 7 * s, 7 * s);
        Line(gc, x, y, s, 3, 8, 13, 8);
        Line(gc, x, y, s, 8, 3, 8, 13);
        break;
    default:
        break;
    }
    return 16.0 * s;
}
