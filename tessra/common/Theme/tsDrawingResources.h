#pragma once
// The application's look in one place: fixed colours, the "Lato" font, the built-in XPM
// pictures and the status images and icons drawn from small SVG templates. Free functions,
// plus the one cache of status images, gDrawingResources. GUI thread only, no locks.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/image.h>

class wxWindow;

wxColour GetBackgroundColour();         ///< 0, 0, 0
wxColour GetTextColour();               ///< 150, 150, 150
wxColour GetHighlightColour();          ///< 255, 128, 0
wxColour GetDefaultItemColour();        ///< 0, 0, 109
wxColour GetControlBackgroundColour();  ///< 25, 25, 25
wxColour GetColourDarkBlue104();        ///< 0, 0, 104
wxColour GetColourDarkBlue45();         ///< 0, 0, 45

/// 0 red, 1 orange, 2 green, 3 grey, 4 blue, 5 yellow; any other index black.
wxColour GetStatusColour(unsigned index);
/// The same colour packed as red * 65536 + green * 256 + blue.
unsigned GetStatusColourRgb(unsigned index);

/// "Lato", medium weight; -1 means 11 points.
wxFont GetAppFont(int pointSize = -1);
/// The same face sized by pixel height (-1 means 11 pixels): trunc(pixels * 0.75) points.
wxFont GetAppFontForPixels(int pixels = -1);
float PixelsToPoints(int pixels);

void SetDarkBackground(wxWindow* window);
void SetTextForeground(wxWindow* window);

const char* const* GetAppIconXpm();       ///< 32 x 32, 202 colours
const char* const* GetWizardBitmapXpm();  ///< 218 x 130, 89 colours
const char* const* GetMessageBitmapXpm(); ///< 64 x 38, 56 colours
/// The message picture for 64, the wizard picture for 218, else null.
const char* const* GetBitmapXpmByWidth(int width);

/// Status image types: 0 to 5 a dot in that status colour, 6 the warning sign.
constexpr int StatusImageWarning = 6;

/// The SVG text of a status image type (empty for an unknown type).
std::string MakeStatusSvgText(int type);
/// The SVG text of a dot in any colour.
std::string MakeDotSvgText(const wxColour& colour);
/// A new 32 x 32 image with alpha for the type, or null.
std::unique_ptr<wxImage> MakeStatusImage(int type);

/// Appends a scalable dot icon (default size 16 x 16) in the colour.
void AddStatusDotIcon(const wxColour& colour, std::vector<wxBitmapBundle>& icons);
/// Appends the scalable warning icon (default size 16 x 16).
void AddWarningIcon(std::vector<wxBitmapBundle>& icons);

class tsDrawingResources
{
public:
    tsDrawingResources() = default;
    tsDrawingResources(const tsDrawingResources&) = delete;
    tsDrawingResources& operator=(const tsDrawingResources&) = delete;

    /// The application font for 11 pixels (8 points), made on first use.
    const wxFont& GetDefaultFont();

    /// The cached image of type 0 to 6, made on first request; null for any other type or
    /// when rasterising failed (the next request tries again). Owned here: never free it.
    const wxImage* GetStatusImage(int type);

private:
    std::unique_ptr<wxFont> m_DefaultFont;
    // grey, green, orange, red, yellow, blue, warning
    std::array<std::unique_ptr<wxImage>, 7> m_StatusImages;
};

extern tsDrawingResources gDrawingResources;
