// The connector glyph and link-speed label that the node pictures draw for each port, and
// the settings summary of a zoomed device.
#include "TessraObjects/Nodes/tsVEKNodePortDrawing.h"

#include <algorithm>
#include <cmath>

#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "TessraObjects/Nodes/tsVEKNode.h"

// Every glyph starts from the top left corner (x, y) and spans 4 * scale each way, so scale 2
// gives an 8 by 8 box. The pen is set per state, as the colour is part of the meaning.
void tsVEKNodePortDrawing::DrawConnector(wxGraphicsContext* gc, const tsNetworkItem& device,
                                         int state, double x, double y, double scale)
{
    // Offline the states are stale: show nothing rather than an old answer.
    if (gc == nullptr || device.GetStatus() != tsNetworkItemStatus::Online)
    {
        return;
    }
    const double s = scale;
    switch (state)
    {
    case 0: // cross
        gc->SetPen(wxPen(wxColour(200, 0, 0), 1));
        gc->StrokeLine(x, y, x + 4 * s, y + 4 * s);
        gc->StrokeLine(x, y + 4 * s, x + 4 * s, y);
        break;
    case 1: // tick
    {
        gc->SetPen(wxPen(wxColour(0, 200, 0), 1));
        // y grows downwards, so the stroke falls to the bottom middle and rises to the top right:
        // at (10, 10) with scale 1 it runs (10, 12), (12, 14), (14, 10).
        const wxPoint2DDouble tick[] = {{x, y + 2 * s}, {x + 2 * s, y + 4 * s}, {x + 4 * s, y}};
        gc->StrokeLines(3, tick);
        break;
    }
    case 2: // open to the right
        gc->SetPen(wxPen(wxColour(0, 0, 200), 1));
        gc->StrokeLine(x, y, x + 4 * s, y);
        gc->StrokeLine(x, y, x, y + 4 * s);
        gc->StrokeLine(x, y + 4 * s, x + 4 * s, y + 4 * s);
        break;
    case 3: // S
        gc->SetPen(wxPen(wxColour(200, 0, 0), 1));
        gc->StrokeLine(x, y, x + 4 * s, y);
        gc->StrokeLine(x, y, x, y + 2 * s);
        gc->StrokeLine(x, y + 2 * s, x + 4 * s, y + 2 * s);
        gc->StrokeLine(x + 4 * s, y + 2 * s, x + 4 * s, y + 4 * s);
        gc->StrokeLine(x, y + 4 * s, x + 4 * s, y + 4 * s);
        break;
    case 4: // circle
        gc->SetPen(wxPen(wxColour(0, 200, 0), 1));
        // DrawEllipse also fills with the current brush; the transparent one keeps the picture
        // visible inside the ring.
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->DrawEllipse(x, y, 4 * s, 4 * s);
        break;
    case 6: // B for backup
    {
        gc->SetPen(wxPen(wxColour(255, 128, 0), 2));
        // Two half circles bulging to the right form the bowls, the upper reaching x + 3s and the
        // lower x + 4s; three bars and the upright complete the letter. Each MoveToPoint begins a
        // separate stroke.
        wxGraphicsPath path = gc->CreatePath();
        path.MoveToPoint(x, y);
        path.AddLineToPoint(x + 2 * s, y);
        path.AddArc(x + 2 * s, y + s, s, -M_PI / 2, M_PI / 2, true);
        path.MoveToPoint(x + 3 * s, y + 2 * s);
        path.AddArc(x + 3 * s, y + 3 * s, s, -M_PI / 2, M_PI / 2, true);
        path.MoveToPoint(x, y + 2 * s);
        path.AddLineToPoint(x + 3 * s, y + 2 * s);
        path.MoveToPoint(x, y + 4 * s);
        path.AddLineToPoint(x + 3 * s, y + 4 * s);
        path.MoveToPoint(x, y);
        path.AddLineToPoint(x, y + 4 * s);
        gc->StrokePath(path);
        break;
    }
    default:
        break;
    }
}

wxString tsVEKNodePortDrawing::SpeedLabel(int speed)
{
    switch (speed)
    {
    case 10:
        return "10";
    case 100:
        return "100";
    case 1000:
        return "1G";
    case 2500:
        return "2G5";
    default:
        return wxString();
    }
}

void tsVEKNodePortDrawing::DrawSpeedLabel(wxGraphicsContext* gc, int speed, double x, double y,
                                          double size, const wxFont& font)
{
    const wxString text = SpeedLabel(speed);
    if (gc == nullptr || text.empty() || !font.IsOk())
    {
        return;
    }
    // A copy, as the caller's font must keep its size.
    wxFont scaled(font);
    gc->SetFont(scaled, *wxWHITE);
    double width = 0.0;
    double height = 0.0;
    gc->GetTextExtent(text, &width, &height);
    // The first measurement gives the height at the font's own size; a height of 0 would divide by
    // zero. A 12 point font measuring 20 high with size 1 becomes 12 * 10 / 20 = 6 points, and the
    // result is kept at 1 point or more.
    if (height > 0.0)
    {
        const double points = scaled.GetFractionalPointSize() * size * 10.0 / height;
        scaled.SetFractionalPointSize(std::max(points, 1.0));
        gc->SetFont(scaled, *wxWHITE);
        // Measured again, because centring needs the extent at the new size.
        gc->GetTextExtent(text, &width, &height);
    }
    gc->DrawText(text, x - width / 2, y - height / 2);
}

void tsVEKNode::DrawInformation(wxGraphicsContext* gc, double)
{
    // A device with a partner draws no summary.
    if (gc == nullptr || GetPartner() != nullptr)
    {
        return;
    }
    wxArrayString lines;
    m_Model.SettingsSummary(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        DrawScaledText(gc, lines[i], 1.0, 4.0 * static_cast<double>(i));
    }
}
