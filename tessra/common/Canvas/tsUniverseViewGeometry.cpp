/*
 * Converts pixels, channel numbers and log time into grid cells, texts and zoom steps, keeping no
 * state between calls. History windows are in milliseconds but log time is in seconds, so the
 * products are formed in 64 bits before being narrowed to int.
 */
#include "Canvas/tsUniverseViewGeometry.h"

#include <algorithm>

namespace
{
int Scaled(double units, double scale)
{
    return static_cast<int>(units * scale);
}
} // namespace

int tsUniverseViewGeometry::Columns(int width, double scale)
{
    // The cell is cut to whole pixels before dividing: at scale 1.5 it is 49, so 490 pixels hold
    // 10 columns, not 9.
    const int cell = Scaled(CellWidth, scale);
    return cell > 0 ? std::max(0, width) / cell : 0;
}

int tsUniverseViewGeometry::ChannelRows(int height, double scale)
{
    const double cell = CellHeight * scale;
    if (cell <= 0.0)
    {
        return 0;
    }
    // Only whole rows count: height 300 at scale 1 leaves 280, and 280 / 59 gives 4.
    return static_cast<int>((height - ButtonBand * scale) / cell);
}

int tsUniverseViewGeometry::FixtureRows(int height, double scale)
{
    const double row = FixtureRowHeight * scale;
    if (row <= 0.0)
    {
        return 0;
    }
    return static_cast<int>((height - ButtonBand * scale) / row);
}

void tsUniverseViewGeometry::CellOfChannel(int channel, int first, int columns, int& row,
                                           int& column)
{
    // Channels count from 1 but first from 0: channel 35 with first 20 and 10 columns has offset
    // 14, so row 1, column 4.
    const int offset = channel - 1 - first;
    if (columns <= 0)
    {
        row = 0;
        column = -1;
        return;
    }
    // Caught before dividing, since -3 / 10 truncates to 0 and would pass for the first row.
    if (offset < 0)
    {
        row = -1;
        column = 0;
        return;
    }
    row = offset / columns;
    column = offset % columns;
}

bool tsUniverseViewGeometry::IsChannelVisible(int channel, int first, int columns, int rows)
{
    int row = 0;
    int column = 0;
    CellOfChannel(channel, first, columns, row, column);
    return channel >= 1 && channel <= 512 && row >= 0 && column >= 0 && row < rows;
}

wxString tsUniverseViewGeometry::ValueText(int value, int format, bool force)
{
    if (value == 0 && !force)
    {
        return {};
    }
    switch (format)
    {
    case 1:
        return wxString::Format("%X", value);
    case 2:
        // Rounds down: 128 gives 50.
        return wxString::Format("%d", value * 100 / 255);
    default:
        return wxString::Format("%d", value);
    }
}

int tsUniverseViewGeometry::BarHeight(int level)
{
    return std::clamp(level, 0, 255) * 50 / 255;
}

int tsUniverseViewGeometry::ZoomOut(int window, std::uint32_t logSeconds)
{
    const long long whole = std::max<long long>(1, static_cast<long long>(logSeconds) * 1000);
    // The cap also shrinks a window already longer than the log.
    return static_cast<int>(std::min<long long>(static_cast<long long>(window) * 2, whole));
}

int tsUniverseViewGeometry::ZoomIn(int window)
{
    // 1500 would halve to 750, so it becomes 1000.
    return std::max(window / 2, MinHistoryWindow);
}

int tsUniverseViewGeometry::ClampHistoryWindow(long long window, std::uint32_t logSeconds)
{
    const long long whole = std::max<long long>(1, static_cast<long long>(logSeconds) * 1000);
    return static_cast<int>(std::clamp<long long>(window, 1, std::min<long long>(whole, 2147483647)));
}

int tsUniverseViewGeometry::HistoryZoom(std::uint32_t logSeconds, int window)
{
    const long long whole = static_cast<long long>(logSeconds) * 1000;
    const long long z = whole / std::max(1, window);
    return static_cast<int>(std::clamp<long long>(z, 1, 1 << 20));
}

int tsUniverseViewGeometry::HistoryTick(int zoom)
{
    // Zoom 4 gives 7; above 30 the quotient is 0 and is raised to 1.
    return std::max(1, 30 / std::max(1, zoom));
}
