#pragma once
// The numbers of the universe view that do not need a window: grid geometry at a display
// scale, value texts by number format, the history window's zoom steps and its range.
#include <cstdint>

#include <wx/string.h>

class tsUniverseViewGeometry
{
public:
    static constexpr int CellWidth = 33;
    static constexpr int CellHeight = 59;
    static constexpr int ButtonBand = 20;
    static constexpr int FixtureRowHeight = 72;
    static constexpr int HistoryRowHeight = 118;
    static constexpr int HistoryVirtualHeight = 20 + 512 * 118;
    static constexpr int MinHistoryWindow = 1000;

    /// Channel cells per row in a client area w pixels wide.
    static int Columns(int width, double scale);
    /// Channel rows that fit below the button band.
    static int ChannelRows(int height, double scale);
    static int FixtureRows(int height, double scale);
    /// Grid row and column (0-based) of channel n (1-512) with the grid scrolled to channel
    /// first (0-based); row -1 before the first shown channel, column -1 with no columns.
    static void CellOfChannel(int channel, int first, int columns, int& row, int& column);
    /// Whether channel n is one of the cells shown at that scroll position.
    static bool IsChannelVisible(int channel, int first, int columns, int rows);

    /// "%d", "%X" or the percentage "%d" of value * 100 / 255; empty for 0 unless forced.
    static wxString ValueText(int value, int format, bool force = false);
    /// Bar height (0-50) of a level 0-255.
    static int BarHeight(int level);

    /// Twice the window, at most the whole log time.
    static int ZoomOut(int window, std::uint32_t logSeconds);
    /// Half the window, at least one second.
    static int ZoomIn(int window);
    /// A window brought into 1 .. log time x 1000 (a stored zoom, a shortened log time);
    /// at least 1 when the log time is 0.
    static int ClampHistoryWindow(long long window, std::uint32_t logSeconds);
    /// How many windows the whole log time holds (at least 1).
    static int HistoryZoom(std::uint32_t logSeconds, int window);
    /// Seconds between time-axis ticks (at least 1).
    static int HistoryTick(int zoom);
};
