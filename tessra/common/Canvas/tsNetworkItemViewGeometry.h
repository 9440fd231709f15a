#pragma once
// The arithmetic of the device view, apart from any window: how wide a device picture is drawn
// in a view of a given width, where a click region lands in view pixels, how high the page of
// a device and its slave units is, and how the pointer box splits a port's value text. s is the
// display scale; "trunc" drops the fraction.
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

namespace tsNetworkItemViewGeometry
{
/// The view's margin left and right of the pictures, and above and below them, at s = 1.
inline constexpr int Margin = 40;
/// Pictures grow with the view up to this width (s = 1); wider views centre them.
inline constexpr int MaxPictureWidth = 1750;
/// A picture is this many picture units wide, whatever its pixel size.
inline constexpr double PictureUnits = 1000.0;

struct Fit
{
    int width = 0;      ///< pixels
    int height = 0;     ///< pixels
    int shift = 0;      ///< pixels to the right of the left margin
    double scale = 0.0; ///< pixels per picture unit
};

/// The drawn size of a bitmapWidth x bitmapHeight picture in a view clientWidth wide; all zero
/// for an empty bitmap or a view too narrow to show anything.
Fit FitPicture(int clientWidth, double s, int bitmapWidth, int bitmapHeight);

/// A region's rectangle (picture units) in view pixels for a picture drawn at origin (bx, by),
/// shifted right by shift, at scale pixels per unit.
wxRect RegionToPixels(const wxRect& units, double scale, int bx, int by, int shift);

/// One shown device's pictures, for the page height.
struct Sides
{
    bool front = false;
    bool back = false;
};

/// The page height for the devices in list order; aspect is the width / height of the first
/// device's front picture. 0 for no device or no usable aspect.
int PageHeight(int clientWidth, double s, double aspect, const std::vector<Sides>& devices);

/// The lines of a port's value text in the pointer box: split at every "|", each trimmed.
std::vector<wxString> ValueTextLines(const wxString& valueText);

/// The top of value line i (from 0) relative to the region's top: the lines start lower inside
/// regions that are not higher than 100 pixels.
int ValueLineTop(int regionTop, int regionHeight, int line, double scale);

/// The picture's cache key: the device's item type with "_front", "_back" or "_extra<n>"
/// (picture 0 front, 1 back, 2 + j extra j, counted from 1 in the key).
wxString PictureKey(const wxString& itemType, int picture);

/// Whether the pointer, each coordinate rounded, lies in the rectangle.
bool Contains(const wxRect& rect, double x, double y);
} // namespace tsNetworkItemViewGeometry
