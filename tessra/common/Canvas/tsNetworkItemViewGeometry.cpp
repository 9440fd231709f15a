/*
 * Works out where device pictures, their click regions and port value lines fall in view pixels.
 * FitPicture yields the scale and shift that RegionToPixels takes to lay regions over the drawn
 * picture. PageHeight adds up picture heights separately, from an aspect ratio. Nothing is stored
 * between calls, and positions and sizes drop their fraction.
 */
#include "Canvas/tsNetworkItemViewGeometry.h"

#include <cmath>

namespace tsNetworkItemViewGeometry
{
namespace
{
int TruncPixels(double value)
{
    return static_cast<int>(value);
}
} // namespace

Fit FitPicture(int clientWidth, double s, int bitmapWidth, int bitmapHeight)
{
    Fit fit;
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
    {
        return fit;
    }
    // At s = 1 a 2000 pixel view leaves 1920, which is over the 1750 limit, so width becomes 1750
    // and shift (2000 - 1750) / 2 = 125.
    int width = TruncPixels(clientWidth - 2 * Margin * s);
    if (width > MaxPictureWidth * s)
    {
        width = TruncPixels(MaxPictureWidth * s);
        fit.shift = TruncPixels((clientWidth - MaxPictureWidth * s) / 2);
    }
    if (width <= 0)
    {
        return Fit{};
    }
    fit.width = width;
    // The cast keeps the ratio fractional: 1000 x 500 gives 2.0, so a width of 1750 is 875 high.
    fit.height = TruncPixels(width / (static_cast<double>(bitmapWidth) / bitmapHeight));
    fit.scale = width / PictureUnits;
    return fit;
}

wxRect RegionToPixels(const wxRect& units, double scale, int bx, int by, int shift)
{
    return wxRect(TruncPixels(units.x * scale + bx + shift), TruncPixels(units.y * scale + by),
                  TruncPixels(units.width * scale), TruncPixels(units.height * scale));
}

int PageHeight(int clientWidth, double s, double aspect, const std::vector<Sides>& devices)
{
    // Written as a negated comparison so that a NaN aspect is refused as well.
    if (devices.empty() || !(aspect > 0.0))
    {
        return 0;
    }
    const int ph = TruncPixels((clientWidth - 2 * Margin * s) / aspect);
    int h = TruncPixels(Margin * s);
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        if (i > 0)
        {
            h = TruncPixels(h + 10 * s);
        }
        if (devices[i].front)
        {
            h += ph;
        }
        if (devices[i].back)
        {
            // With ph 500 and s = 1, one device with both sides gives 40 + 500 + 10 + 500, plus 40
            // below: 1090.
            h = TruncPixels(10 * s + h) + ph;
        }
    }
    return TruncPixels(Margin * s + h);
}

std::vector<wxString> ValueTextLines(const wxString& valueText)
{
    std::vector<wxString> lines;
    wxString rest = valueText;
    // Runs at least once, so an empty text gives one empty line, and "a||b" gives "a", "" and "b".
    while (true)
    {
        const int bar = rest.Find('|');
        wxString part = bar == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(bar));
        part.Trim(true).Trim(false);
        lines.push_back(part);
        if (bar == wxNOT_FOUND)
        {
            break;
        }
        rest = rest.Mid(static_cast<size_t>(bar) + 1);
    }
    return lines;
}

int ValueLineTop(int regionTop, int regionHeight, int line, double scale)
{
    const int lift = regionHeight > 100 ? 0 : 10;
    return TruncPixels(regionTop - lift + 10.0 * (line + 1) * scale);
}

wxString PictureKey(const wxString& itemType, int picture)
{
    if (picture == 0)
    {
        return itemType + "_front";
    }
    if (picture == 1)
    {
        return itemType + "_back";
    }
    return itemType + wxString::Format("_extra%d", picture - 1);
}

bool Contains(const wxRect& rect, double x, double y)
{
    // wxRect leaves out its right and bottom edge: with x 0 and width 10, 9.4 is inside, while 9.5
    // rounds to 10 and is outside.
    return rect.Contains(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}
} // namespace tsNetworkItemViewGeometry
