// kbBaseCanvas: placing the objects of an arrangement (array, line, circle, by location).
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbObject.h"

namespace
{
// Moves a set of canvas objects into a circle, a line, rows grouped by location or an array, and
// redraws the canvas after that or after a scaling. The arrangement reads up to three points, the
// options and the object list from the canvas state, so these must be set before the call. Circle
// and line win over the location option, which in turn wins over the array. Positions are in
// canvas units, and the angle work is done in float.
constexpr float kPi = 3.14159265358979323846F;
constexpr float kTwoPi = 2.0F * kPi;

// The two-argument arc tangent of the arrangement, with -pi on the negative x axis.
float Bearing(float ex, float ey, float centreY, float pointY)
{
    // Taken apart because the quotient below would divide by zero; the sign then comes from the
    // two y values, and equal ones give +pi/2.
    if (ex == 0.0F)
    {
        return centreY > pointY ? -kPi / 2 : kPi / 2;
    }
    const float v = std::atan(ey / std::fabs(ex));
    if (ex < 0.0F)
    {
        // The arc tangent of ey / |ex| covers only the right half, so the left half is mirrored:
        // (-1, 1) gives v = pi/4 and returns 3pi/4, while (-1, 0) returns -pi.
        return (v > 0.0F ? kPi : -kPi) - v;
    }
    return v;
}
} // namespace

void kbBaseCanvas::ApplyArrangement()
{
    m_ArrangeActive = false;
    // Must run before the first placement, so that the undo step holds the positions from before
    // the move.
    RecordSelectedPositions();

    std::vector<kbCanvasObjectWithProperties*> objects;
    for (kbObjectWithProperties* o : m_ObjectsToArrange)
    {
        // Entries that are not canvas objects drop out here, so count and all spacing below cover
        // only what can be placed.
        if (auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o))
        {
            objects.push_back(c);
        }
    }
    const int count = static_cast<int>(objects.size());
    const bool snapPoints = (m_ArrangeOptions & kbARRANGE_SNAP_POINTS) != 0;
    const bool snapObjects = (m_ArrangeOptions & kbARRANGE_SNAP_OBJECTS) != 0;
    auto place = [&](kbCanvasObjectWithProperties* c, double x, double y, bool snap)
    {
        if (snap)
        {
            const wxRealPoint p = SnapToGrid(x, y);
            x = p.x;
            y = p.y;
        }
        c->GetPositionProperty().SetValue(static_cast<float>(x), 0);
        c->GetPositionProperty().SetValue(static_cast<float>(y), 1);
    };

    if (count > 0 && m_ArrangeType == kbARRANGE_CIRCLE)
    {
        const float dx = static_cast<float>(m_P2X - m_P1X);
        const float dy = static_cast<float>(m_P2Y - m_P1Y);
        const float r = std::sqrt(dx * dx + dy * dy);
        // P1 is the centre and P2 sets both radius and start angle. Of P3 only the bearing matters
        // for the placement, so snapping it may turn the end angle but never changes r.
        wxRealPoint end = PointOnCircle(m_P1X, m_P1Y, m_P3X, m_P3Y, r);
        if (snapPoints)
        {
            end = SnapToGrid(end.x, end.y);
        }
        m_P3X = end.x;
        m_P3Y = end.y;
        const float a0 = Bearing(dx, dy, static_cast<float>(m_P1Y), static_cast<float>(m_P2Y));
        const float a1 =
            Bearing(static_cast<float>(m_P3X - m_P1X), static_cast<float>(m_P3Y - m_P1Y),
                    static_cast<float>(m_P1Y), static_cast<float>(m_P3Y));
        float sweep = a1 - a0;
        if (sweep < 0.0F)
        {
            // Brings the difference into one positive turn: from 3pi/4 to -3pi/4 is -3pi/2, which
            // becomes pi/2.
            sweep += kTwoPi;
        }
        if (m_Direction == 1)
        {
            // The other way round covers the rest of the turn. With a0 = 0, a1 = pi/2 and four
            // objects, sweep is 3pi/2 and the negated step -pi/2, so the last stands at -3pi/2,
            // the same place as a1.
            sweep = kTwoPi - sweep;
        }
        float step = 0.0F;
        if (sweep == 0.0F)
        {
            // A zero sweep stands for the full circle. Dividing by count rather than count - 1
            // keeps the last object off the first: four objects stand pi/2 apart.
            step = kTwoPi / static_cast<float>(count);
        }
        else if (count > 1)
        {
            // Both ends are occupied, hence one gap fewer than objects; a single object keeps step
            // 0 and stands at the start angle.
            step = sweep / static_cast<float>(count - 1);
        }
        if (m_Direction == 1)
        {
            step = -step;
        }
        for (int i = 0; i < count; ++i)
        {
            const float angle = a0 + static_cast<float>(i) * step;
            place(objects[static_cast<size_t>(i)], m_P1X + std::cos(angle) * r,
                  m_P1Y + std::sin(angle) * r, snapObjects);
        }
    }
    else if (count > 0 && m_ArrangeType == kbARRANGE_LINE)
    {
        const float dx = static_cast<float>(m_P2X - m_P1X);
        const float dy = static_cast<float>(m_P2Y - m_P1Y);
        const float length = std::sqrt(dx * dx + dy * dy);
        float ux = 0.0F;
        float uy = 0.0F;
        float theta = 0.0F;
        if (dx == 0.0F)
        {
            // Also taken when P1 and P2 coincide, which keeps the zero length out of the divisions
            // below.
            uy = m_P1Y > m_P2Y ? -1.0F : 1.0F;
            theta = uy < 0 ? -kPi / 2 : kPi / 2;
        }
        else
        {
            ux = dx / length;
            uy = dy / length;
            // Gives only the slope, between -pi/2 and pi/2; which way the line runs is carried by
            // ux and uy.
            theta = std::atan(dy / dx);
        }
        if (!m_Align)
        {
            const float step = count > 1 ? length / static_cast<float>(count - 1) : 0.0F;
            for (int i = 0; i < count; ++i)
            {
                place(objects[static_cast<size_t>(i)], m_P1X + ux * step * static_cast<float>(i),
                      m_P1Y + uy * step * static_cast<float>(i), snapObjects);
            }
        }
        else
        {
            place(objects[0], m_P1X, m_P1Y, snapObjects);
            for (int i = 1; i < count; ++i)
            {
                kbCanvasObjectWithProperties* previous = objects[static_cast<size_t>(i - 1)];
                kbCanvasObjectWithProperties* c = objects[static_cast<size_t>(i)];
                // Adds the reach of both neighbours along the line, so the spacing follows their
                // sizes and P2 gives only the direction. Each object builds on the one before, so
                // they must be placed in list order.
                const double d =
                    previous->GetExtentInDirection(theta) + c->GetExtentInDirection(theta);
                place(c, previous->GetX() + ux * d, previous->GetY() + uy * d, snapObjects);
            }
        }
    }
    else if (count > 0 && (m_ArrangeOptions & kbARRANGE_GROUP_BY_LOCATION) != 0)
    {
        DebugPrint(wxString::Format("Arranging %d objects\n", count));
        std::fflush(stdout);
        const int columns = m_Columns > 0 ? m_Columns : 1;
        // Keeps the locations in order of first appearance, since the map would sort them by text.
        std::vector<wxString> order;
        std::map<wxString, std::vector<kbCanvasObjectWithProperties*>> groups;
        for (kbCanvasObjectWithProperties* c : objects)
        {
            const wxString location = c->GetValueTextByLabel("Location");
            if (location.empty())
            {
                // Objects without a location stay where they are.
                continue;
            }
            if (groups.find(location) == groups.end())
            {
                order.push_back(location);
            }
            groups[location].push_back(c);
        }
        float x = static_cast<float>(m_P1X);
        float y = static_cast<float>(m_P1Y);
        for (const wxString& location : order)
        {
            int column = 0;
            bool placed = false;
            for (kbCanvasObjectWithProperties* c : groups[location])
            {
                // Wrapping before a placement, not after it, means a group that exactly fills its
                // row adds no empty one: with 10 columns, the 11th object starts the second row.
                if (placed && column >= columns)
                {
                    y += 50;
                    x = static_cast<float>(m_P1X);
                    column = 0;
                }
                place(c, x, y, false);
                placed = true;
                x += 50;
                ++column;
            }
            // Counts from the group's last row, so groups stay 100 units apart however many rows
            // they take.
            y += 100;
            x = static_cast<float>(m_P1X);
        }
    }
    else if (count > 0 && m_ArrangeType == kbARRANGE_ARRAY)
    {
        const int columns = m_Columns > 0 ? m_Columns : 1;
        // Rounds up for a partly filled last row: 23 objects in 10 columns give 2 + 1 = 3 rows.
        const int rows = count / columns + (count % columns != 0 ? 1 : 0);
        if (!m_Align)
        {
            // P2 gives only the x of the last column and P3 only the y of the last row. A single
            // column or row gets step 0 instead of a division by zero.
            const double columnStep = columns > 1 ? (m_P2X - m_P1X) / (columns - 1) : 0.0;
            const double rowStep = rows > 1 ? (m_P3Y - m_P1Y) / (rows - 1) : 0.0;
            for (int k = 0; k < count; ++k)
            {
                place(objects[static_cast<size_t>(k)], m_P1X + (k % columns) * columnStep,
                      m_P1Y + (k / columns) * rowStep, snapObjects);
            }
        }
        else
        {
            double xOffset = 0.0;
            double yOffset = 0.0;
            for (int k = 0; k < count; ++k)
            {
                kbCanvasObjectWithProperties* c = objects[static_cast<size_t>(k)];
                place(c, m_P1X + xOffset, m_P1Y + yOffset, snapObjects);
                // Columns follow the widths of the objects already placed in the row, so P2 and P3
                // play no part here.
                xOffset += c->GetWidth();
                if ((k + 1) % columns == 0)
                {
                    xOffset = 0.0;
                    yOffset += c->GetHeight();
                }
            }
        }
    }
    NoteSceneChange();
    // Renders the picture at once, after all objects have moved, so the repaint asked for next
    // shows the new places.
    RebuildCache();
    Refresh(false);
}

void kbBaseCanvas::ApplyScale(const kbObjectWithPropertiesPool& objects, double ratio)
{
    ScaleObjects(objects, ratio);
    m_ViewChanged = true;
    // Marks the scene as changed, not just the view, so the next cache update renders the picture
    // in full instead of shifting the old one.
    NoteSceneChange();
    Refresh(true);
}
