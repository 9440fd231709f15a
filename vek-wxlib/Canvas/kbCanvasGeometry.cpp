/*
 * Works out zoom limits, grid snapping, conversion between pixels and canvas, the view that fits a
 * set of objects and the grid lines to draw. Zoom is canvas units per pixel throughout, so a
 * larger value shows more of the canvas. Pixel positions are measured from the window's top left
 * corner, while the view is given by the canvas point at the window's centre.
 */
#include "Canvas/kbCanvasGeometry.h"

#include <algorithm>
#include <cmath>

#include "Canvas/kbCanvasObjectWithProperties.h"

float kbCanvasGeometry::ClampZoom(float zoom, float scale)
{
    // Zero becomes 1 before the limits apply. At scale 2 the range is 0.025 to 50, and a negative
    // zoom ends at the lower limit.
    if (zoom == 0.0F)
    {
        zoom = 1.0F;
    }
    const float s = scale > 0.0F ? scale : 1.0F;
    if (zoom > 100.0F / s)
    {
        zoom = 100.0F / s;
    }
    if (zoom < 0.05F / s)
    {
        zoom = 0.05F / s;
    }
    return zoom;
}

double kbCanvasGeometry::SnapToGrid(double v, double grid)
{
    if (grid == 0.0)
    {
        return v;
    }
    // Truncation goes toward zero, so the magnitudes decide whether to move one step further out:
    // with grid 5, 8 gives 10, -8 gives -10, and the exact half 7.5 stays at 5.
    double n = std::trunc(v / grid);
    if (std::fabs(v) > std::fabs(n) * grid + grid / 2)
    {
        n += v < 0 ? -1.0 : 1.0;
    }
    return n * grid;
}

double kbCanvasGeometry::SnapToGridNear(double v, double grid)
{
    const double snapped = SnapToGrid(v, grid);
    // Snaps only within a quarter step: with grid 10, 12 becomes 10 but 13 stays. A zero grid
    // fails the strict comparison and returns v.
    return std::fabs(snapped - v) < grid * 0.25 ? snapped : v;
}

double kbCanvasGeometry::SnapQuarter(double v, double grid)
{
    if (grid == 0.0)
    {
        return v;
    }
    const double q = v / grid;
    const double n = std::trunc(q);
    // The fraction keeps the sign of v, so both sides of zero behave alike: with grid 10, 18 goes
    // to 20, -18 to -20, and 15 stays where it is.
    const double f = q - n;
    if (std::fabs(f) > 0.75)
    {
        return (f < 0 ? n - 1 : n + 1) * grid;
    }
    if (std::fabs(f) < 0.25)
    {
        return n * grid;
    }
    return v;
}

wxRealPoint kbCanvasGeometry::PixelToCanvas(double px, double py, double w, double h, double cx,
                                            double cy, double zoom)
{
    // In a window 800 wide with zoom 2 and centre 10, pixel 500 is canvas 210; CanvasToPixel takes
    // 210 back to 500.
    return wxRealPoint((px - w / 2) * zoom + cx, (py - h / 2) * zoom + cy);
}

wxRealPoint kbCanvasGeometry::CanvasToPixel(double x, double y, double w, double h, double cx,
                                            double cy, double zoom)
{
    return wxRealPoint((x - cx) / zoom + w / 2, (y - cy) / zoom + h / 2);
}

kbCanvasGeometry::Fit kbCanvasGeometry::FitObjects(const kbObjectWithPropertiesPool& objects,
                                                   bool all, double clientW, double clientH,
                                                   float currentZoom, float scale)
{
    Fit fit;
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    int taken = 0;
    for (kbObjectWithProperties* o : objects)
    {
        auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o);
        if (c == nullptr || !c->IsPickable() || (!all && !c->IsSelected()))
        {
            continue;
        }
        const double l = c->GetX() - c->GetWidth() / 2;
        const double r = c->GetX() + c->GetWidth() / 2;
        const double t = c->GetY() - c->GetHeight() / 2;
        const double b = c->GetY() + c->GetHeight() / 2;
        // The first object sets the box, since growing it from zeros would always pull in the
        // canvas origin.
        if (!any)
        {
            left = l, right = r, top = t, bottom = b;
            any = true;
        }
        else
        {
            left = std::min(left, l), right = std::max(right, r);
            top = std::min(top, t), bottom = std::max(bottom, b);
        }
        if (!(taken == 0 && c->IsDrawObject()))
        {
            ++fit.counted;
        }
        ++taken;
    }
    fit.centreX = (left + right) / 2;
    fit.centreY = (top + bottom) / 2;
    float wanted = 0.0F;
    if (clientW > 0 && clientH > 0)
    {
        // The larger ratio wins so that both directions fit: a 400 by 300 box in an 800 by 300
        // window needs 1, not 0.5.
        wanted = static_cast<float>(std::max((right - left) / clientW, (bottom - top) / clientH));
    }
    const float s = scale > 0.0F ? scale : 1.0F;
    // A single object is shown at the closest zoom.
    if (wanted < currentZoom && fit.counted == 1 && wanted > 0.05F / s)
    {
        wanted = 0.05F / s;
    }
    // Not limited here: with no objects or an empty client area it is 0, which ClampZoom treats as
    // 1.
    fit.zoom = wanted;
    return fit;
}

kbCanvasGeometry::GridLines kbCanvasGeometry::ComputeGrid(float grid, float zoom, double width,
                                                          double height, double viewX, double viewY)
{
    GridLines lines;
    const double s = static_cast<double>(grid) / zoom;
    // Pixel position of canvas point 0, the same sum as in CanvasToPixel.
    lines.originX = width / 2 - viewX / zoom;
    lines.originY = height / 2 - viewY / zoom;
    const double qx = lines.originX / s;
    const double qy = lines.originY / s;
    // Part of a step by which the lines are shifted: step 20 and origin 55 give 0.75, so lines
    // fall at 15, 35 and 55 and one passes through the origin.
    const double fx = qx - std::trunc(qx);
    const double fy = qy - std::trunc(qy);
    // A zero grid or zoom ends here, because it makes the step zero or not finite.
    if (std::isnan(fx) || std::isnan(fy) || !std::isfinite(s) || s <= 0)
    {
        return lines;
    }
    // Lines closer than a pixel would only paint the window grey; a cap keeps a tiny grid at
    // a far zoom from drawing tens of thousands of lines.
    const long rows = static_cast<long>(height / s) + 1;
    // The extra line covers the far edge when a negative origin makes the fraction negative and
    // shifts the lines back.
    const long columns = static_cast<long>(width / s) + 1;
    if (rows > 20000 || columns > 20000)
    {
        return lines;
    }
    for (long i = 0; i <= rows; ++i)
    {
        lines.rows.push_back((static_cast<double>(i) + fy) * s);
    }
    for (long i = 0; i <= columns; ++i)
    {
        lines.columns.push_back((static_cast<double>(i) + fx) * s);
    }
    lines.valid = true;
    return lines;
}
