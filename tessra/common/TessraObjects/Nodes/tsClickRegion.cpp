/*
 * Maps device-picture regions from picture units to pixels and finds the one under a pixel. Each
 * hit test converts afresh for the size it is given, so no result depends on an earlier drawing
 * size.
 */
#include "TessraObjects/Nodes/tsClickRegion.h"

#include <cmath>

#include "TessraObjects/Ports/tsBasePortProperty.h"

tsClickRegion::tsClickRegion(tsNetworkItem* device, const wxRect& rect, int number,
                             tsBasePortProperty* port, int kind, int side)
    : m_Rect(rect), m_Port(port), m_Device(device), m_Side(side), m_Number(number), m_Kind(kind)
{
    if (port != nullptr)
    {
        m_Text = port->GetAlias().empty() ? port->GetLabel() : port->GetAlias();
    }
}

wxRect tsClickRegion::ToPixels(int pictureWidth, int pictureHeight) const
{
    const double unit = pictureWidth / 1000.0;
    // Both edges are rounded, not the width, so touching regions neither overlap nor leave a gap:
    // at 500 pixels, units 101 to 202 become pixels 51 to 100.
    const int left = static_cast<int>(std::lround(m_Rect.x * unit));
    const int top = static_cast<int>(std::lround(m_Rect.y * unit));
    const int right = static_cast<int>(std::lround((m_Rect.x + m_Rect.width) * unit));
    const int bottom = static_cast<int>(std::lround((m_Rect.y + m_Rect.height) * unit));
    // This constructor takes the bottom right corner as inside the rectangle, hence the - 1.
    wxRect pixels(wxPoint(left, top), wxPoint(right - 1, bottom - 1));
    return pixels.Intersect(wxRect(0, 0, pictureWidth, pictureHeight));
}

const tsClickRegion* tsClickRegionList::HitTest(int side, const wxPoint& pixel, int pictureWidth,
                                                int pictureHeight) const
{
    const tsClickRegion* device = nullptr;
    for (const auto& region : m_Regions)
    {
        if (region->m_Side != side ||
            !region->ToPixels(pictureWidth, pictureHeight).Contains(pixel))
        {
            continue;
        }
        if (region->m_Kind != tsClickRegion::WholeDevice)
        {
            return region.get();
        }
        // A device region only waits as the fallback, because a port region later in the list
        // still wins.
        device = device != nullptr ? device : region.get();
    }
    return device;
}
