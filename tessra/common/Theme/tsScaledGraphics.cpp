/*
 * Forwards drawing calls to a graphics context, with positions and sizes multiplied by one scale
 * that is fixed at construction. The context is used without a null check, so it must be valid and
 * outlive the wrapper.
 */
#include "Theme/tsScaledGraphics.h"

#include <wx/graphics.h>
#include <wx/pen.h>

#include "Theme/tsScaleFactor.h"

// A positive argument wins, then a positive gScaleFactor, then 1.0, so m_Scale is above zero.
tsScaledGraphics::tsScaledGraphics(wxGraphicsContext* gc, double scale)
    : m_Gc(gc),
      m_Scale(scale > 0.0 ? scale : (gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0))
{
}

void tsScaledGraphics::DrawRectangle(double x, double y, double width, double height)
{
    m_Gc->DrawRectangle(x * m_Scale, y * m_Scale, width * m_Scale, height * m_Scale);
}

void tsScaledGraphics::DrawRoundedRectangle(double x, double y, double width, double height,
                                            double radius)
{
    m_Gc->DrawRoundedRectangle(x * m_Scale, y * m_Scale, width * m_Scale, height * m_Scale,
                               radius * m_Scale);
}

void tsScaledGraphics::DrawText(const wxString& text, double x, double y)
{
    m_Gc->DrawText(text, x * m_Scale, y * m_Scale);
}

void tsScaledGraphics::SetPen(const wxPen& pen)
{
    // Works on a copy, since the caller's pen is const. Width 3 at scale 1.5 gives 4.5 and is set
    // as 4.
    wxPen scaled(pen);
    scaled.SetWidth(static_cast<int>(pen.GetWidth() * m_Scale));
    m_Gc->SetPen(scaled);
}

void tsScaledGraphics::StrokeLine(double x1, double y1, double x2, double y2)
{
    m_Gc->StrokeLine(x1 * m_Scale, y1 * m_Scale, x2 * m_Scale, y2 * m_Scale);
}

void tsScaledGraphics::Translate(double dx, double dy)
{
    m_Gc->Translate(dx * m_Scale, dy * m_Scale);
}
