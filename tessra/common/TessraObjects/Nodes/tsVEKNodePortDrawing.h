#pragma once
// The connector glyph and link-speed label that the pictures of the maker's devices draw for
// each port. User-interface thread only.
#include <wx/string.h>

class tsNetworkItem;
class wxFont;
class wxGraphicsContext;

namespace tsVEKNodePortDrawing
{
/// One port's connector glyph for its indicator state, in a 4 by 4 scale box at (x, y);
/// nothing unless the device is online, nor for states 5, above 6 or below 0.
void DrawConnector(wxGraphicsContext* gc, const tsNetworkItem& device, int state, double x,
                   double y, double scale);
/// A port's link speed in white, centred on (x, y), the font scaled to size x 10 units of
/// height; nothing for a speed without a label.
void DrawSpeedLabel(wxGraphicsContext* gc, int speed, double x, double y, double size,
                    const wxFont& font);
/// "10", "100", "1G", "2G5" for those speeds in Mbit/s; empty for any other.
wxString SpeedLabel(int speed);
} // namespace tsVEKNodePortDrawing
