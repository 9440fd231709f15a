// Feeds arbitrary text to the SVG reader and rasteriser that draw device and tool pictures:
// a damaged or hostile picture file gives no picture, never a crash, a hang or a giant
// allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/image.h>
#include <wx/log.h>

#include "SVG/kbSvgDocument.h"
#include "SVG/kbSvgRaster.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto document = kbSvgDocument::Parse(text);
    if (document == nullptr)
    {
        return 0;
    }
    (void)kbSvgDocument::LengthToPixels(text, 0.0f);
    // Drawing needs the toolkit's bitmaps; without a display only the reader is exercised.
    static const bool gui = testing_support::EnsureWxGui();
    if (gui)
    {
        (void)RasteriseSvgScaled(*document, 0.5f, 48, 48);
        const auto image = RasteriseSvgText(text);
        if (image != nullptr)
        {
            (void)EncodePng(*image);
        }
    }
    return 0;
}
