// QR-code labels for RDM devices: one SVG and one PNG per selected device, holding "UID: "
// and the UID, a small banner under the code and, when chosen, the fixture number, universe
// and address. The picture grows with the symbol, so a sub-device's longer text still fits.
#include <cstdio>
#include <fstream>
#include <string>

#include <qrcodegen.hpp>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbPool.h"
#include "SVG/kbSvgRaster.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "platform/FileWrite.h"
#include "platform/HookSlot.h"

namespace
{
// The test reads the hook each time it is called, so a dialog function assigned after start-up is
// noticed. The same goes for the folder slot below.
const platform::HookSlot kQrStyleSlot("tsRdmDevice::QrExportDialogs.askStyle",
                                      [] { return bool(tsRdmDevice::GetQrExportDialogs().askStyle); });
const platform::HookSlot kQrFolderSlot(
    "tsRdmDevice::QrExportDialogs.askFolder",
    [] { return bool(tsRdmDevice::GetQrExportDialogs().askFolder); });

constexpr int kModule = 8;
constexpr int kMargin = 8;
// Below the code: the banner (about 69.4 high), then the caption's line.
constexpr int kBannerRoom = 76;
constexpr int kCaptionRoom = 30;
// SVG places text by its baseline and the toolkit's DrawText by its top edge, hence two offsets
// for one caption. Both count from the bottom of the code's square and lie below the banner, which
// ends at about 69.
constexpr int kCaptionBaseline = 92;
constexpr int kCaptionTop = 80;

// The banner's shapes in its own coordinates: a frame with R, D and M in the middle and a
// finder-like square and module blocks at each edge.
const char* const kBannerPolygons[] = {
    ("122.4,56.1 122.4,14.28 130.56,14.28 138.72,30.6 146.88,14.28 155.04,14.28 155.04,56.1 "
     "148.92,56.1 148.92,26.52 140.76,42.84 136.68,42.84 128.52,26.52 128.52,56.1"),
    "0,32.64 8.16,32.64 8.16,36.72 4.08,36.72 4.08,40.8 0,40.8",
    "12.24,32.64 20.4,32.64 20.4,40.8 16.32,40.8 16.32,36.72 12.24,36.72",
    "0,48.96 8.16,48.96 8.16,57.12 4.08,57.12 4.08,53.04 0,53.04",
    "16.32,48.96 28.55,48.96 28.55,53.04 20.4,53.04 20.4,57.12 16.32,57.12",
    "171.44,0 183.68,0 183.68,4.08 175.52,4.08 175.52,8.16 171.44,8.16",
    "187.76,0 200,0 200,8.16 195.92,8.16 195.92,4.08 187.76,4.08",
    "171.44,16.32 179.6,16.32 179.6,24.48 175.52,24.48 175.52,20.4 171.44,20.4",
    "187.76,20.4 200,20.4 200,28.56 191.84,28.56 191.84,24.48 187.76,24.48",
};
// Inner outlines are holes: BuildQrSvg writes these with the even-odd rule, without which the
// squares and letters could fill solid.
const char* const kBannerPaths[] = {
    "M0,0H28.55V28.55H0ZM4.28,4.28V24.28H24.28V4.28Z",
    "M171.44,40.78H200V69.33H171.44ZM175.72,45.06V65.06H195.72V45.06Z",
    "M32.66,0H167.37V69.33H32.66ZM39.56,6.9V62.43H160.47V6.9Z",
    "M46.92,14.28H66.3C73.44,14.28 77.52,18.36 77.52,25.5C77.52,30.6 75.48,34.17 71.4,35.7"
    "L78.54,56.1H71.4L65.28,37.74H53.04V56.1H46.92ZM53.04,20.4V31.62H66.3C69.36,31.62 "
    "71.4,29.58 71.4,25.5C71.4,22.44 69.36,20.4 66.3,20.4Z",
    "M84.66,14.28H98.94C110.16,14.28 116.28,22.44 116.28,35.19C116.28,47.94 110.16,56.1 "
    "98.94,56.1H84.66ZM90.78,20.4V49.98H98.94C106.08,49.98 110.16,44.88 110.16,35.19"
    "C110.16,25.5 106.08,20.4 98.94,20.4Z",
    "M0,61.2H12.24V69.33H0ZM16.32,61.2H28.55V69.33H16.32Z",
};
struct BannerRect
{
    double x, y, width, height;
    // Writes fill="none" in place of the group's inherited colour; filled, the 28.55-wide
    // rectangles would cover the rings drawn by the first two paths.
    bool noFill;
};
const BannerRect kBannerRects[] = {
    {8.16, 8.16, 12.24, 12.24, false},   {179.6, 49.2, 12.24, 12.24, false},
    {0, 0, 28.55, 28.55, true},          {171.44, 40.78, 28.55, 28.55, true},
    {24.48, 32.64, 4.08, 4.08, false},   {8.16, 44.88, 4.08, 4.08, false},
    {24.48, 40.8, 4.08, 4.08, false},    {179.6, 8.16, 8.16, 4.08, false},
    {191.84, 12.24, 8.16, 4.08, false},  {183.68, 28.56, 4.08, 8.16, false},
    {171.44, 32.64, 8.16, 4.08, false},
};

// The ampersand is replaced first; done last, it would turn the "&lt;" just made from "<" into
// "&amp;lt;".
wxString Attr(const char* name, const wxString& value)
{
    wxString escaped = value;
    escaped.Replace("&", "&amp;");
    escaped.Replace("<", "&lt;");
    escaped.Replace("\"", "&quot;");
    return wxString::Format(" %s=\"%s\"", name, escaped);
}

// Module text of a number: the file's coordinates are whole numbers.
wxString Int(int value)
{
    return wxString::Format("%d", value);
}

// Uses a decimal point whatever the user's locale, since a comma would make the SVG number
// invalid. 12.24 gives "12.24" and 0 gives "0.00".
wxString Rect2(double value)
{
    return wxString::FromCDouble(value, 2);
}

bool WriteFileAtomically(const wxString& path, const std::string& bytes)
{
    return platform::ReplaceFile(std::string(path.fn_str()), bytes);
}
} // namespace

// One set of hooks shared by the whole program, created on the first call, so it can be used
// during static initialisation. The reference lets callers assign the hooks.
tsRdmDevice::QrExportDialogs& tsRdmDevice::GetQrExportDialogs()
{
    static QrExportDialogs dialogs;
    return dialogs;
}

wxString AddSvgRect(double x, double y, double width, double height, bool noFill)
{
    wxString element = "<rect" + Attr("x", Rect2(x)) + Attr("y", Rect2(y)) +
                       Attr("width", Rect2(width)) + Attr("height", Rect2(height));
    if (noFill)
    {
        element += Attr("fill", "none");
    }
    return element + "/>";
}

wxString tsRdmDevice::GetQrText() const
{
    return "UID: " + GetUidText();
}

// Without a port the universe part is empty, so address 101 reads "@101".
wxString tsRdmDevice::GetQrLocationText() const
{
    const wxString universe = m_Port != nullptr ? m_Port->GetUniverseShortText() : wxString();
    return universe + "@" + wxString::Format("%u", m_Address.GetValue());
}

// The name must end in its extension, because SaveSvgAsPng swaps whatever follows the last dot for
// "png".
wxString tsRdmDevice::GetQrFileName() const
{
    return GetQrFixturePrefix() + GetUidText() + " " + GetQrLocationText() + ".svg";
}

// Fixture number 12 gives "#12 " with its trailing space; 0 means no number and gives an empty
// prefix.
wxString tsRdmDevice::GetQrFixturePrefix() const
{
    return m_FixtureId.GetValue() != 0 ? wxString::Format("#%u ", m_FixtureId.GetValue())
                                       : wxString();
}

// Encodes the text at the highest error correction in the smallest symbol that holds it, from
// version 1 to 40, with the mask chosen by the library. Text too long for version 40 throws
// qrcodegen::data_too_long, which WriteQrCodes catches. The caption is ignored unless withCaption
// is set.
wxString BuildQrSvg(const wxString& qrText, bool inverted, const wxString& caption, bool withCaption)
{
    const std::string utf8 = qrText.utf8_string();
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
        qrcodegen::QrSegment::makeSegments(utf8.c_str()), qrcodegen::QrCode::Ecc::HIGH, 1, 40,
        -1, true);
    const int size = code.getSize();
    // A 25-module symbol gives 8 + 200 + 8 = 216 for the width and 216 + 76 = 292 for the height,
    // or 322 with a caption, whose baseline is then at 308.
    const int width = kMargin + size * kModule + kMargin;
    const int height = width + kBannerRoom + (withCaption ? kCaptionRoom : 0);
    const wxString foreground = inverted ? "#FFFFFF" : "#000000";
    const wxString background = inverted ? "#000000" : "#FFFFFF";

    wxString svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg" + Attr("version", "1.1") + Attr("id", "Layer_1") +
           Attr("xmlns", "http://www.w3.org/2000/svg") +
           Attr("xmlns:xlink", "http://www.w3.org/1999/xlink") +
           Attr("xmlns:ev", "http://www.w3.org/2001/xml-events") + Attr("x", "0px") +
           Attr("y", "0px") + Attr("width", Int(width)) + Attr("height", Int(height)) +
           Attr("viewBox", wxString::Format("0 0 %d %d", width, height)) +
           Attr("enable-background", wxString::Format("new 0 0 %d %d", width, height)) +
           Attr("xml:space", "preserve") + ">\n";
    svg += "  <rect" + Attr("x", "0") + Attr("y", "0") + Attr("width", Int(width)) +
           Attr("height", Int(height)) + Attr("fill", background) + "/>\n";
    svg += "  <defs>\n    <rect" + Attr("id", "p") + Attr("width", "8") + Attr("height", "8") +
           "/>\n  </defs>\n";
    svg += "  <g" + Attr("fill", foreground) + ">\n";
    if (withCaption)
    {
        svg += "    <text" + Attr("x", "8") + Attr("y", Int(width + kCaptionBaseline) + " ") +
               Attr("font-size", "20") + Attr("fill", foreground) + ">";
        // Element content does not pass through Attr, so it is escaped here; quotes may stay as
        // they are outside an attribute.
        wxString text = caption;
        text.Replace("&", "&amp;");
        text.Replace("<", "&lt;");
        svg += text + "</text>\n";
    }
    // Reverse scan order: last dark module of the last row first.
    for (int y = size - 1; y >= 0; --y)
    {
        for (int x = size - 1; x >= 0; --x)
        {
            if (code.getModule(x, y))
            {
                // Light modules are left to the background rectangle. The literal 8 has to change
                // together with kModule, or modules would overlap or leave gaps. In a 25-module
                // symbol the last module starts at 200 and ends at 208, which leaves the margin of
                // 8.
                svg += "    <rect" + Attr("width", "8") + Attr("height", "8") +
                       Attr("x", Int(kMargin + kModule * x)) +
                       Attr("y", Int(kMargin + kModule * y)) + "/>\n";
            }
        }
    }
    svg += "  </g>\n";
    // Moves the banner's own coordinates to just below the code's square. It is 200 wide, so it
    // spans x 8 to 208, exactly the width of a 25-module code.
    svg += "  <g" + Attr("transform", wxString::Format("translate(8,%d)", width)) +
           Attr("fill", foreground) + ">\n";
    for (const char* points : kBannerPolygons)
    {
        svg += "    <polygon" + Attr("points", points) + "/>\n";
    }
    for (const char* d : kBannerPaths)
    {
        svg += "    <path" + Attr("d", d) + Attr("fill-rule", "evenodd") + "/>\n";
    }
    for (const BannerRect& r : kBannerRects)
    {
        svg += "    " + AddSvgRect(r.x, r.y, r.width, r.height, r.noFill) + "\n";
    }
    svg += "  </g>\n</svg>\n";
    return svg;
}

// Reads the SVG back from disk, so that file must be written first. An empty caption means none is
// drawn. False covers an unreadable SVG, a failed rasterisation, a failed encoding and a failed
// write.
bool SaveSvgAsPng(const wxString& svgPath, bool inverted, const wxString& caption)
{
    std::ifstream in(svgPath.utf8_string(), std::ios::binary);
    if (!in)
    {
        DebugPrint("Could not open SVG image.\n");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<wxImage> picture = RasteriseSvgText(text);
    if (picture == nullptr || !picture->IsOk())
    {
        return false;
    }
    wxImage image = *picture;
    // The rasteriser draws no text: the caption goes on with the toolkit.
    if (!caption.empty())
    {
        wxBitmap bitmap(image);
        {
            // The inner scope ends the drawing context before the bitmap is converted, so the
            // bitmap is no longer selected when its pixels are read.
            wxMemoryDC dc(bitmap);
            dc.SetTextForeground(inverted ? *wxWHITE : *wxBLACK);
            // The code's area is square, so the image width is also the height at which the banner
            // starts. The offset fits only at one pixel per SVG unit.
            dc.DrawText(caption, kMargin, image.GetWidth() + kCaptionTop);
            dc.SelectObject(wxNullBitmap);
        }
        image = bitmap.ConvertToImage();
    }
    const wxString pngPath = svgPath.BeforeLast('.') + ".png";
    const std::string png = EncodePng(image);
    return !png.empty() && WriteFileAtomically(pngPath, png);
}

// Returns how many devices got both files. Pointers in devices must not be null, while failed may
// be. A device whose PNG fails keeps its SVG on disk but is not counted.
int tsRdmDevice::WriteQrCodes(const std::vector<tsRdmDevice*>& devices, const wxString& folder,
                              bool inverted, bool withCaption, wxArrayString* failed)
{
    int written = 0;
    for (tsRdmDevice* device : devices)
    {
        wxString svg;
        try
        {
            svg = BuildQrSvg(device->GetQrText(), inverted,
                             device->GetQrFixturePrefix() + device->GetQrLocationText(),
                             withCaption);
        }
        catch (const qrcodegen::data_too_long&)
        {
            // Such a device is neither counted nor added to failed.
            continue; // a text no symbol holds: the others still go out
        }
        const wxString path = folder + wxFileName::GetPathSeparator() + device->GetQrFileName();
        // The PNG step has no flag of its own, so an empty text is what switches its caption off.
        const wxString caption =
            withCaption ? device->GetQrFixturePrefix() + device->GetQrLocationText() : wxString();
        const bool svgWritten = WriteFileAtomically(path, svg.utf8_string());
        if (!svgWritten || !SaveSvgAsPng(path, inverted, caption))
        {
            // The file that was not written is the one named.
            if (failed != nullptr)
            {
                failed->Add(svgWritten ? path.BeforeLast('.') + ".png" : path);
            }
            continue;
        }
        ++written;
    }
    return written;
}

// Exports the pool's selected RDM devices after asking for style and folder. A null pool ends in
// the same message as an empty selection.
void tsRdmDevice::ExportQrCodes(kbPool* pool)
{
    std::vector<tsRdmDevice*> devices;
    if (pool != nullptr)
    {
        kbObjectWithPropertiesPool selected;
        pool->GetSelectedObjects(&selected, "GenericDescription==RDM Device");
        for (kbObjectWithProperties* object : selected)
        {
            if (auto* device = dynamic_cast<tsRdmDevice*>(object))
            {
                devices.push_back(device);
            }
        }
    }
    if (devices.empty())
    {
        kbShowMessage(_("No RDM devices selected"), "Message", wxOK | wxCENTRE);
        return;
    }
    const QrExportDialogs& dialogs = GetQrExportDialogs();
    // Both hooks are checked before either is called, so the user is not asked for a style that
    // could not be followed by a folder.
    if (!dialogs.askStyle || !dialogs.askFolder)
    {
        return;
    }
    const std::optional<QrExportStyle> style = dialogs.askStyle();
    if (!style)
    {
        return;
    }
    const wxString folder = dialogs.askFolder();
    // An empty folder stands for a cancelled choice, as an empty optional does for the style; both
    // end the export silently.
    if (folder.empty())
    {
        return;
    }
    wxArrayString failed;
    // The count is not used: only failures are reported, in one message after all devices have
    // been tried.
    WriteQrCodes(devices, folder, style->inverted, style->caption, &failed);
    if (!failed.empty())
    {
        kbShowMessage(_("Could not write the QR-code files:\n") + wxJoin(failed, '\n'), "Warning",
                      wxOK | wxICON_WARNING);
    }
}
