#pragma once
// A thin wrapper over a graphics context for drawing in units: every coordinate, size and pen
// width is multiplied by the display scale, so a table laid out at scale 1 keeps its shape on
// a high-density screen. Fonts, brushes and colours are set on the context itself. Built on
// the stack for one paint; the context is not owned. GUI thread only.
#include <wx/string.h>

class wxGraphicsContext;
class wxPen;

class tsScaledGraphics
{
public:
    /// scale 0 or less takes the program's display scale (gScaleFactor).
    explicit tsScaledGraphics(wxGraphicsContext* gc, double scale = 0.0);

    void DrawRectangle(double x, double y, double width, double height);
    void DrawRoundedRectangle(double x, double y, double width, double height, double radius);
    /// The font is not scaled.
    void DrawText(const wxString& text, double x, double y);
    /// The pen's width times the scale, truncated.
    void SetPen(const wxPen& pen);
    void StrokeLine(double x1, double y1, double x2, double y2);
    void Translate(double dx, double dy);

    wxGraphicsContext* GetContext() const { return m_Gc; }
    double GetScale() const { return m_Scale; }

private:
    wxGraphicsContext* m_Gc;
    double m_Scale;
};
