// The generic device picture of network items whose model brings no picture of its own.
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

#include <cstdio>
#include <memory>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "SVG/kbSvgDocument.h"
#include "SVG/kbSvgRaster.h"

namespace
{
// A one-unit 19-inch panel: dark blue body with round corners between the rack ears, a display
// window, three status lights, vent slots and a network socket, all in white.
constexpr const char* GenericPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="2104.72" height="194.8" )"
    R"(viewBox="0 0 2104.72 194.8">)"
    R"(<rect x="52" y="6" width="2000.72" height="182.8" rx="18" ry="18" fill="#00004d"/>)"
    R"(<rect x="130" y="50" width="380" height="95" rx="8" ry="8" fill="none" )"
    R"(stroke="#ffffff" stroke-width="6"/>)"
    R"(<rect x="160" y="80" width="150" height="12" fill="#ffffff"/>)"
    R"(<rect x="160" y="104" width="240" height="12" fill="#ffffff"/>)"
    R"(<circle cx="590" cy="97.4" r="13" fill="#ffffff"/>)"
    R"(<circle cx="640" cy="97.4" r="13" fill="#ffffff"/>)"
    R"(<circle cx="690" cy="97.4" r="13" fill="#ffffff"/>)"
    R"(<path d="M1100 55h24v85h-24zM1160 55h24v85h-24zM1220 55h24v85h-24zM1280 55h24v85h-24z)"
    R"(M1340 55h24v85h-24zM1400 55h24v85h-24zM1460 55h24v85h-24zM1520 55h24v85h-24z" )"
    R"(fill="#ffffff"/>)"
    R"(<path d="M1840 52h150v90h-150zM1862 72v50h106v-50h-22v-12h-62v12z" )"
    R"(fill="#ffffff" fill-rule="evenodd"/>)"
    R"(</svg>)";

// Larger pictures than this are refused rather than allocated.
constexpr int MaxPictureSide = 8192;

} // namespace

// Gives an invalid bitmap for empty or undecodable data, so callers test IsOk() before they draw
// or measure it.
wxBitmap BitmapFromPng(const std::string& png)
{
    if (png.empty())
    {
        return wxBitmap();
    }
    // wxImage needs a registered handler to decode PNG. The check keeps repeated calls from adding
    // another one; wxImage owns the handler after AddHandler.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
    {
        wxImage::AddHandler(new wxPNGHandler);
    }
    // Silences wx logging until the function returns, so a damaged buffer shows only as an invalid
    // bitmap and raises no message.
    wxLogNull quiet;
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG) || !image.IsOk())
    {
        return wxBitmap();
    }
    return wxBitmap(image);
}

// The result is true only when png holds data. The buffer is cleared first, so a failure at any
// step leaves it empty instead of keeping an earlier picture.
bool RasteriseSvgToPng(const wxString& text, std::string& png)
{
    png.clear();
    if (text.empty())
    {
        return false;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const std::unique_ptr<kbSvgDocument> document =
        kbSvgDocument::Parse(std::string(utf8.data(), utf8.length()));
    if (document == nullptr)
    {
        std::fputs("Could not open SVG image.\n", stdout);
        return false;
    }
    const float width = document->Width();
    const float height = document->Height();
    // Written as a negated range test so that a NaN size fails too. The lower bound keeps the
    // integer sizes below from becoming 0.
    if (!(width >= 1.0F && height >= 1.0F && width <= MaxPictureSide && height <= MaxPictureSide))
    {
        std::fputs("Could not alloc image buffer.\n", stdout);
        return false;
    }
    // The casts cut fractions off: the generic picture of 2104.72 by 194.8 becomes an image of
    // 2104 by 194 pixels.
    const wxImage raster =
        RasteriseSvgScaled(*document, 1.0F, static_cast<int>(width), static_cast<int>(height));
    if (!raster.IsOk())
    {
        std::fputs("Could not init rasterizer.\n", stdout);
        return false;
    }
    png = EncodePng(raster);
    return !png.empty();
}

wxString tsNetworkItem::GetGenericPictureSvg()
{
    return wxString::FromUTF8(GenericPicture);
}

wxString tsNetworkItem::GetFrontSvg()
{
    return GetGenericPictureSvg();
}

wxString tsNetworkItem::GetExtraImageSvg(int index)
{
    (void)index;
    return GetGenericPictureSvg();
}

// Counts from the SVG texts, not from the rasterised buffers, so the result does not depend on
// RasterizeImages having run.
int tsNetworkItem::GetImageCount()
{
    return (GetFrontSvg().empty() ? 0 : 1) + (GetBackSvg().empty() ? 0 : 1) + GetExtraImageCount();
}

// Selector 1 fills the front buffer, any other value the back one. A failed conversion leaves that
// buffer empty, which later yields an invalid bitmap.
void tsNetworkItem::RasterizeImage(const wxString& svg, int selector)
{
    RasteriseSvgToPng(svg, selector == 1 ? m_FrontPicture : m_BackPicture);
}

void tsNetworkItem::RasterizeImages()
{
    // Set before the work, so a picture that cannot be converted is not tried again at each
    // drawing. Resetting m_BitmapsBuilt makes the next DrawPicture decode the new buffers.
    m_ImagesRasterized = true;
    m_BitmapsBuilt = false;
    m_FrontBitmap = wxBitmap();
    m_BackBitmap = wxBitmap();
    RasterizeImage(GetFrontSvg(), 1);
    RasterizeImage(GetBackSvg(), 0);
    m_ExtraImages.clear();
    const int count = GetExtraImageCount();
    if (count > 0)
    {
        // Sized up front so each picture keeps its own index; one that fails stays behind as an
        // empty string.
        m_ExtraImages.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            RasteriseSvgToPng(GetExtraImageSvg(i), m_ExtraImages[static_cast<std::size_t>(i)]);
        }
    }
}

// An index outside the list, negative ones included, gives a shared empty string. The reference to
// a real picture holds only until RasterizeImages rebuilds the list.
const std::string& tsNetworkItem::GetExtraImage(int index) const
{
    static const std::string none;
    return index >= 0 && static_cast<std::size_t>(index) < m_ExtraImages.size()
               ? m_ExtraImages[static_cast<std::size_t>(index)]
               : none;
}

void tsNetworkItem::DrawPicture(wxGraphicsContext* gc, float zoom)
{
    // Pictures are parsed once; every later drawing uses the bitmaps made from the buffers.
    if (!m_ImagesRasterized)
    {
        RasterizeImages();
    }
    if (!m_BitmapsBuilt)
    {
        // Set before decoding, so a buffer that gives no bitmap is not decoded again at every
        // paint.
        m_BitmapsBuilt = true;
        m_FrontBitmap = BitmapFromPng(GetFrontImage());
        m_BackBitmap = BitmapFromPng(GetBackImage());
        // Device pictures at 96 dpi give objects one tenth of their pixel size.
        if (m_BackBitmap.IsOk() && m_FrontBitmap.IsOk())
        {
            // The division is done on integers before the cast: 2104 by 194 pixels give a size of
            // 210 by 19.
            SetSize(static_cast<float>(m_FrontBitmap.GetWidth() / 10),
                    static_cast<float>(m_FrontBitmap.GetHeight() / 10), false);
        }
    }
    if (m_FrontBitmap.IsOk())
    {
        DrawBitmapInBox(gc, zoom, m_FrontBitmap, 0.0);
    }
}
