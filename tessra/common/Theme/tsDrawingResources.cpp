/*
 * Supplies the fixed palette, the fonts and the status pictures. A picture starts as SVG text: the
 * status type picks a colour, the colour goes as hex digits into a template, and the text is
 * rasterised to an image or wrapped in a scalable bundle. The free functions keep nothing between
 * calls; gDrawingResources holds on to the default font and one image per status type.
 */
#include "Theme/tsDrawingResources.h"

#include <cstdio>

#include <wx/window.h>

#include "SVG/kbSvgRaster.h"

// Constructed before wxWidgets is running, so its font and images start as null and are made on
// first request.
tsDrawingResources gDrawingResources;

namespace
{
// MakeDotSvgText replaces the dollar signs and the radius by exact text match, so a change of
// spelling here must be made there too.
const char* const DotTemplate = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" "
                                "height=\"32\"><circle cx=\"16\" cy=\"16\" r=\"12\" "
                                "fill=\"#$$$$$$\"/></svg>";

const char* const WarningTemplate =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
    "<path d=\"M28.88,24.82L17.74,5.52c-.36-.62-1.02-1-1.74-1-.72,0-1.38,.38-1.74,1L3.12,"
    "24.82c-.36,.62-.36,1.38,0,2.01,.36,.62,1.02,1,1.74,1H27.14c.72,0,1.38-.38,1.74-1,.36-.62,"
    ".36-1.38,0-2.01Z\" fill=\"#ff8000\"/>"
    "<path d=\"M16,22.17c-.83,0-1.5-.67-1.5-1.5V11.67c0-.83,.67-1.5,1.5-1.5s1.5,.67,1.5,1.5v9c0,"
    ".83-.67,1.5-1.5,1.5Z\"/>"
    "<circle cx=\"16\" cy=\"24.67\" r=\"1.5\"/></svg>";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at every
    // position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
}

// Slot of a status type in the cache (the types are not stored in numeric order).
int SlotOfType(int type)
{
    // Indexed by type: type 0 (red) lives in slot 3 and type 3 (grey) in slot 0, matching the
    // order noted at m_StatusImages.
    static constexpr int slots[7] = {3, 2, 1, 0, 5, 4, 6};
    return type >= 0 && type <= 6 ? slots[type] : -1;
}

wxFont MakeAppFont(int pointSize)
{
    return wxFont(wxFontInfo(pointSize)
                      .Family(wxFONTFAMILY_SWISS)
                      .Style(wxFONTSTYLE_NORMAL)
                      .Weight(wxFONTWEIGHT_MEDIUM)
                      .Underlined(false)
                      .FaceName("Lato")
                      .Encoding(wxFONTENCODING_DEFAULT));
}
} // namespace

wxColour GetBackgroundColour()
{
    return wxColour(0, 0, 0);
}

wxColour GetTextColour()
{
    return wxColour(150, 150, 150);
}

wxColour GetHighlightColour()
{
    return wxColour(255, 128, 0);
}

wxColour GetDefaultItemColour()
{
    return wxColour(0, 0, 109);
}

wxColour GetControlBackgroundColour()
{
    return wxColour(25, 25, 25);
}

wxColour GetColourDarkBlue104()
{
    return wxColour(0, 0, 104);
}

wxColour GetColourDarkBlue45()
{
    return wxColour(0, 0, 45);
}

wxColour GetStatusColour(unsigned index)
{
    switch (index)
    {
    case 0:
        return wxColour(180, 0, 0);
    case 1:
        return wxColour(255, 128, 0);
    case 2:
        return wxColour(0, 180, 0);
    case 3:
        return wxColour(80, 80, 80);
    case 4:
        return wxColour(0, 0, 180);
    case 5:
        return wxColour(180, 180, 0);
    default:
        return *wxBLACK;
    }
}

unsigned GetStatusColourRgb(unsigned index)
{
    const wxColour c = GetStatusColour(index);
    // Orange (255, 128, 0) gives 16711680 + 32768 + 0 = 16744448, which is 0xFF8000.
    return static_cast<unsigned>(c.Red()) * 65536u + static_cast<unsigned>(c.Green()) * 256u +
           static_cast<unsigned>(c.Blue());
}

float PixelsToPoints(int pixels)
{
    // 72 points and 96 pixels to the inch give the factor 0.75.
    return static_cast<float>(pixels) * 0.75f;
}

wxFont GetAppFont(int pointSize)
{
    return MakeAppFont(pointSize == -1 ? 11 : pointSize);
}

wxFont GetAppFontForPixels(int pixels)
{
    // The cast drops the fraction: 11 pixels are 8.25 points and become 8.
    return MakeAppFont(static_cast<int>(PixelsToPoints(pixels == -1 ? 11 : pixels)));
}

void SetDarkBackground(wxWindow* window)
{
    if (window != nullptr)
    {
        window->SetBackgroundColour(GetBackgroundColour());
    }
}

void SetTextForeground(wxWindow* window)
{
    if (window != nullptr)
    {
        window->SetForegroundColour(GetTextColour());
    }
}

const char* const* GetBitmapXpmByWidth(int width)
{
    if (width == 64)
    {
        return GetMessageBitmapXpm();
    }
    if (width == 218)
    {
        return GetWizardBitmapXpm();
    }
    return nullptr;
}

std::string MakeDotSvgText(const wxColour& colour)
{
    const unsigned rgb = static_cast<unsigned>(colour.Red()) * 65536u +
                         static_cast<unsigned>(colour.Green()) * 256u +
                         static_cast<unsigned>(colour.Blue());
    char digits[16];
    // Leading zeros keep the colour at six digits: (0, 180, 0) becomes 00B400.
    std::snprintf(digits, sizeof digits, "%06X", rgb);
    std::string text = DotTemplate;
    ReplaceAll(text, "$$$$$$", digits);
    // Dots are drawn with radius 10, which leaves 6 units free on each side of the 32-unit square.
    ReplaceAll(text, "r=\"12\"", "r=\"10\"");
    return text;
}

std::string MakeStatusSvgText(int type)
{
    if (type == StatusImageWarning)
    {
        return WarningTemplate;
    }
    // Without this test GetStatusColour would answer black and an unknown type would get a black
    // dot.
    if (type < 0 || type > 5)
    {
        return {};
    }
    return MakeDotSvgText(GetStatusColour(static_cast<unsigned>(type)));
}

std::unique_ptr<wxImage> MakeStatusImage(int type)
{
    const std::string text = MakeStatusSvgText(type);
    if (text.empty())
    {
        return nullptr;
    }
    return RasteriseSvgText(text);
}

void AddStatusDotIcon(const wxColour& colour, std::vector<wxBitmapBundle>& icons)
{
    // The temporary string lives until the end of this statement, so the pointer holds for the
    // whole call.
    icons.push_back(wxBitmapBundle::FromSVG(MakeDotSvgText(colour).c_str(), wxSize(16, 16)));
}

void AddWarningIcon(std::vector<wxBitmapBundle>& icons)
{
    icons.push_back(wxBitmapBundle::FromSVG(WarningTemplate, wxSize(16, 16)));
}

const wxFont& tsDrawingResources::GetDefaultFont()
{
    if (m_DefaultFont == nullptr)
    {
        m_DefaultFont = std::make_unique<wxFont>(GetAppFontForPixels(11));
    }
    return *m_DefaultFont;
}

const wxImage* tsDrawingResources::GetStatusImage(int type)
{
    const int slot = SlotOfType(type);
    if (slot < 0)
    {
        return nullptr;
    }
    // A null slot means not made yet or failed before. A filled slot is not replaced, so a
    // returned pointer stays good as long as the cache object.
    if (m_StatusImages[slot] == nullptr)
    {
        m_StatusImages[slot] = MakeStatusImage(type);
    }
    return m_StatusImages[slot].get();
}
