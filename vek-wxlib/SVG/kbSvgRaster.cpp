/*
 * Draws an SVG document through wxBitmapBundle and returns it as a wxImage with a separate alpha
 * plane. The public functions funnel into one path: text or a recoloured file becomes a
 * kbSvgDocument, RasteriseSvg picks the canvas size, RasteriseSvgScaled draws, EncodePng packs the
 * pixels and wxImage reads them back. RecolourSvgToImage edits the XML first and hands it on
 * through a temporary file. Sizes are checked before any buffer is made from them, and a failure
 * ends the chain with an empty result.
 */
#include "SVG/kbSvgRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "SVG/kbSvgDocument.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace
{
// Write callback for stb_image_write: context is the std::string that collects the bytes, so
// several calls join up in order.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// LoadFile decodes PNG only when a handler is registered. The lookup keeps repeated calls from
// adding more of them; wxImage owns the handler afterwards, so nothing is deleted here.
void EnsurePngHandler()
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
    {
        wxImage::AddHandler(new wxPNGHandler());
    }
}

// Removes the temporary file however the recolouring ends.
class TempFileGuard
{
public:
    explicit TempFileGuard(wxString path) : m_Path(std::move(path)) {}
    ~TempFileGuard()
    {
        if (!m_Path.empty())
        {
            wxLogNull quiet;
            wxRemoveFile(m_Path);
        }
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

private:
    wxString m_Path;
};
// Pictures come from files of the user and of other stations: a size beyond this, or one that
// is not a number, is refused rather than allocated.
constexpr float kMaxRasterSide = 4096.0f;

// Both limits are inclusive: 1 and 4096 pass, 0.9 and 4096.5 do not. The upper one also keeps the
// later conversions to int in range.
bool FitsRaster(float side)
{
    return std::isfinite(side) && side >= 1.0f && side <= kMaxRasterSide;
}
} // namespace

std::string EncodePng(const wxImage& image)
{
    if (!image.IsOk())
    {
        return {};
    }
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // wxImage keeps packed RGB and a separate alpha plane, while the writer wants four interleaved
    // bytes. Pixel 2 is read from rgb[6..8] and alpha[2] and lands in rgba[8..11].
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
    {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = alpha != nullptr ? alpha[i] : 255;
    }
    std::string png;
    if (stbi_write_png_to_func(&AppendBytes, &png, w, h, 4, rgba.data(), w * 4) == 0)
    {
        return {};
    }
    return png;
}

wxImage RasteriseSvgScaled(const kbSvgDocument& document, float scale, int width, int height)
{
    // Written as !(scale > 0.0f) so that a NaN is refused too.
    if (width <= 0 || height <= 0 || !(scale > 0.0f) || !FitsRaster(static_cast<float>(width)) ||
        !FitsRaster(static_cast<float>(height)))
    {
        return {};
    }
    const float scaledW = document.Width() * scale;
    const float scaledH = document.Height() * scale;
    // Checked after rounding, because the rounded side is the one drawn: 0.4 becomes 0 and is
    // refused, 0.5 becomes 1 and passes.
    if (!FitsRaster(std::round(scaledW)) || !FitsRaster(std::round(scaledH)))
    {
        return {};
    }
    const int drawW = static_cast<int>(std::lround(scaledW));
    const int drawH = static_cast<int>(std::lround(scaledH));
    wxBitmapBundle bundle =
        wxBitmapBundle::FromSVG(document.Text().c_str(), wxSize(drawW, drawH));
    if (!bundle.IsOk())
    {
        return {};
    }
    const wxBitmap drawn = bundle.GetBitmap(wxSize(drawW, drawH));
    if (!drawn.IsOk())
    {
        return {};
    }
    wxImage source = drawn.ConvertToImage();
    // GetAlpha(x, y) in the copy loop needs an alpha channel, which a bitmap without transparency
    // may not bring along.
    if (!source.HasAlpha())
    {
        source.InitAlpha();
    }
    wxImage out(width, height, true);
    out.InitAlpha();
    // InitAlpha leaves the new image opaque, so alpha is zeroed here; pixels the drawing does not
    // reach then stay transparent.
    std::fill_n(out.GetAlpha(), static_cast<std::size_t>(width) * height, 0);
    // Only the overlap is copied: a 150 x 75 drawing on a 100 x 100 canvas loses its right 50
    // columns and leaves the lower 25 rows transparent.
    const int cw = std::min(width, source.GetWidth());
    const int ch = std::min(height, source.GetHeight());
    for (int y = 0; y < ch; ++y)
    {
        for (int x = 0; x < cw; ++x)
        {
            out.SetRGB(x, y, source.GetRed(x, y), source.GetGreen(x, y), source.GetBlue(x, y));
            out.SetAlpha(x, y, source.GetAlpha(x, y));
        }
    }
    return out;
}

std::unique_ptr<wxImage> RasteriseSvg(std::unique_ptr<kbSvgDocument> document)
{
    if (document == nullptr)
    {
        std::fputs("Could not open SVG image.\n", stdout);
        return nullptr;
    }
    const float width = document->Width();
    const float height = document->Height();
    // A side that does not fit becomes 0, which RasteriseSvgScaled refuses; casting a NaN or a
    // huge float to int would be undefined.
    const int w = FitsRaster(width) ? static_cast<int>(width) : 0;
    const int h = FitsRaster(height) ? static_cast<int>(height) : 0;
    wxImage raster = RasteriseSvgScaled(*document, 1.0f, w, h);
    if (!raster.IsOk())
    {
        std::fputs("Could not init rasterizer.\n", stdout);
        return nullptr;
    }
    // The raster goes through PNG so the image carries a separate, unpremultiplied alpha.
    const std::string png = EncodePng(raster);
    if (png.empty())
    {
        std::fputs("Could not alloc image buffer.\n", stdout);
        return nullptr;
    }
    EnsurePngHandler();
    wxMemoryInputStream in(png.data(), png.size());
    auto image = std::make_unique<wxImage>();
    wxLogNull quiet;
    if (!image->LoadFile(in, wxBITMAP_TYPE_PNG) || !image->IsOk())
    {
        return nullptr;
    }
    return image;
}

std::unique_ptr<wxImage> RasteriseSvgText(const std::string& text)
{
    return RasteriseSvg(kbSvgDocument::Parse(text));
}

std::unique_ptr<wxImage> RecolourSvgToImage(const std::string& path, const wxColour& colour)
{
    if (!wxFileName::FileExists(path))
    {
        return nullptr;
    }
    wxXmlDocument xml;
    {
        wxLogNull quiet;
        if (!xml.Load(path, "UTF-8") || xml.GetRoot() == nullptr)
        {
            return nullptr;
        }
    }
    const wxString fill = wxString::Format("rgb(%d,%d,%d)", colour.Red(), colour.Green(),
                                           colour.Blue());
    // Only direct children of the root are changed. A group gets the fill itself, and shapes
    // inside it inherit the colour unless they set their own.
    for (wxXmlNode* child = xml.GetRoot()->GetChildren(); child != nullptr;
         child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() == "title")
        {
            continue;
        }
        // The sizes are compared as text, so "36px" or "36.0" does not count as the background.
        if (child->GetName() == "rect" && child->GetAttribute("width") == "36" &&
            child->GetAttribute("height") == "36")
        {
            continue; // the icon's background square
        }
        // Replace rather than add: two fill attributes would not be well-formed XML.
        child->DeleteAttribute("fill");
        child->AddAttribute("fill", fill);
    }
    // Created exclusively, so nobody else's file is reused or overwritten.
    wxFile handle;
    const wxString tempPath = wxFileName::CreateTempFileName("svg", &handle);
    if (tempPath.empty())
    {
        return nullptr;
    }
    // From here on each return removes the file. The handle is closed next because Save opens the
    // path itself.
    TempFileGuard guard(tempPath);
    handle.Close();
    {
        wxLogNull quiet;
        if (!xml.Save(tempPath, 2))
        {
            return nullptr;
        }
    }
    // Parsing and drawing finish before the guard, a local, is destroyed, so the file exists for
    // as long as it is read.
    return RasteriseSvg(kbSvgDocument::ParseFile(tempPath.ToStdString()));
}
