/*
 * Checks the fixed look of the program: colours, status dot SVG text, embedded XPM pictures, fonts
 * and the images drawn from them. The cases for colours, text and XPM tables are plain tests,
 * while those that make fonts, images or bitmap bundles run on the GUI fixture. Status numbers tie
 * the cases together: 0 to 5 pick a coloured dot, 6 the warning picture, and other values must
 * give black, an empty string or null, depending on the function asked.
 */
#include "Theme/tsDrawingResources.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/WxTest.h"

namespace
{
class DrawingResources : public testing_support::WxGuiTest
{
};

struct Rgb
{
    int r, g, b;
};

// Alpha is checked with the three channels, so a colour with the right RGB but some transparency
// still fails.
void ExpectColour(const wxColour& c, Rgb want)
{
    EXPECT_EQ(c.Red(), want.r);
    EXPECT_EQ(c.Green(), want.g);
    EXPECT_EQ(c.Blue(), want.b);
    EXPECT_EQ(c.Alpha(), 255);
}

// Width, height and colour count from an XPM header line.
void XpmHeader(const char* const* xpm, int& w, int& h, int& colours, int& cpp)
{
    ASSERT_NE(xpm, nullptr);
    // ASSERT leaves only this helper, not the calling test, so the caller sets its four numbers to
    // 0 beforehand and compares them afterwards.
    ASSERT_EQ(std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &cpp), 4);
}
} // namespace

TEST(DrawingColours, FixedColoursOfTheLook)
{
    struct Case
    {
        const char* name;
        wxColour (*get)();
        Rgb rgb;
    } cases[] = {
        {"background", GetBackgroundColour, {0, 0, 0}},
        {"text", GetTextColour, {150, 150, 150}},
        {"highlight", GetHighlightColour, {255, 128, 0}},
        {"default item", GetDefaultItemColour, {0, 0, 109}},
        {"control background", GetControlBackgroundColour, {25, 25, 25}},
        {"dark blue 104", GetColourDarkBlue104, {0, 0, 104}},
        {"dark blue 45", GetColourDarkBlue45, {0, 0, 45}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectColour(c.get(), c.rgb);
    }
}

TEST(DrawingColours, StatusColoursByIndex)
{
    struct Case
    {
        unsigned index;
        Rgb rgb;
        // The same colour as 0xRRGGBB: 180 is 0xB4 and 128 is 0x80, so {255, 128, 0} packs to
        // 0xFF8000. Indexes past 5 give black in both forms.
        unsigned packed;
    } cases[] = {
        {0, {180, 0, 0}, 0xB40000},   {1, {255, 128, 0}, 0xFF8000}, {2, {0, 180, 0}, 0x00B400},
        {3, {80, 80, 80}, 0x505050},  {4, {0, 0, 180}, 0x0000B4},   {5, {180, 180, 0}, 0xB4B400},
        {6, {0, 0, 0}, 0},            {1000, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        ExpectColour(GetStatusColour(c.index), c.rgb);
        EXPECT_EQ(GetStatusColourRgb(c.index), c.packed);
    }
}

TEST(DrawingSvg, DotTextCarriesTheColourAndTheSmallerRadius)
{
    EXPECT_EQ(MakeStatusSvgText(1),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\"><circle "
              "cx=\"16\" cy=\"16\" r=\"10\" fill=\"#FF8000\"/></svg>");
    for (int type = 0; type <= 5; ++type)
    {
        SCOPED_TRACE(type);
        const std::string text = MakeStatusSvgText(type);
        // Six hex digits and the terminator take 7 of the 8 bytes. %06X keeps leading zeros, so
        // status 2 reads 00B400, not B400.
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06X", GetStatusColourRgb(type));
        EXPECT_NE(text.find(std::string("fill=\"#") + digits + "\""), std::string::npos);
        // No '$' may be left in the finished text, and the radius must not be 12, since the dot is
        // drawn with 10.
        EXPECT_EQ(text.find('$'), std::string::npos);
        EXPECT_EQ(text.find("r=\"12\""), std::string::npos);
    }
    // Type 6 is the warning picture, which writes its orange in lower case, unlike the dots. Types
    // outside 0 to 6 give an empty text.
    EXPECT_NE(MakeStatusSvgText(6).find("fill=\"#ff8000\""), std::string::npos);
    EXPECT_EQ(MakeStatusSvgText(7), "");
    EXPECT_EQ(MakeStatusSvgText(-1), "");
}

TEST(DrawingPictures, XpmSizesAndColourCounts)
{
    struct Case
    {
        const char* name;
        const char* const* xpm;
        int w, h, colours;
    } cases[] = {
        {"app icon", GetAppIconXpm(), 32, 32, 202},
        {"wizard", GetWizardBitmapXpm(), 218, 130, 89},
        {"message", GetMessageBitmapXpm(), 64, 38, 56},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // An XPM holds one header line, then the colour lines, then the pixel rows. For the app
        // icon the last row is at index 1 + 202 + 32 - 1 = 234 and has 32 * 2 = 64 characters.
        int w = 0, h = 0, colours = 0, cpp = 0;
        XpmHeader(c.xpm, w, h, colours, cpp);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(colours, c.colours);
        // Every pixel row is there and has the full width.
        EXPECT_EQ(std::string(c.xpm[1 + colours + h - 1]).size(), static_cast<size_t>(w * cpp));
    }
    EXPECT_EQ(GetAppIconXpm()[0], std::string("32 32 202 2"));
    // These compare pointers: the lookup must return the very same table, and null for a width
    // that no picture has.
    EXPECT_EQ(GetBitmapXpmByWidth(64), GetMessageBitmapXpm());
    EXPECT_EQ(GetBitmapXpmByWidth(218), GetWizardBitmapXpm());
    EXPECT_EQ(GetBitmapXpmByWidth(100), nullptr);
}

TEST_F(DrawingResources, AppFontSizes)
{
    // A pixel is three quarters of a point. GetAppFontForPixels cuts off the fraction: 13 pixels
    // are 9.75 points and give 9, 11 pixels are 8.25 and give 8. Passing -1 picks the default, 11
    // points in one function and 8 in the other.
    EXPECT_FLOAT_EQ(PixelsToPoints(13), 9.75f);
    struct Case
    {
        wxFont font;
        int points;
    } cases[] = {{GetAppFont(-1), 11}, {GetAppFont(14), 14}, {GetAppFontForPixels(-1), 8},
                 {GetAppFontForPixels(11), 8}, {GetAppFontForPixels(12), 9},
                 {GetAppFontForPixels(13), 9}, {GetAppFontForPixels(16), 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points);
        ASSERT_TRUE(c.font.IsOk());
        EXPECT_EQ(c.font.GetPointSize(), c.points);
        EXPECT_EQ(c.font.GetFaceName(), "Lato");
        EXPECT_EQ(c.font.GetNumericWeight(), 500);
        EXPECT_EQ(c.font.GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_FALSE(c.font.GetUnderlined());
    }
    EXPECT_EQ(gDrawingResources.GetDefaultFont().GetPointSize(), 8);
}

TEST_F(DrawingResources, StatusImagesAre32x32WithAlphaAndCached)
{
    for (int type = 0; type <= 6; ++type)
    {
        SCOPED_TRACE(type);
        const wxImage* image = gDrawingResources.GetStatusImage(type);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 32);
        EXPECT_EQ(image->GetHeight(), 32);
        ASSERT_TRUE(image->HasAlpha());
        EXPECT_EQ(image->GetAlpha(1, 1), 0);
        // A second request must return the same pointer, which shows that the image is kept and
        // not drawn again.
        EXPECT_EQ(gDrawingResources.GetStatusImage(type), image);
        // Type 6 is left out because its centre is the black bar of the warning sign, not a status
        // colour.
        if (type <= 5)
        {
            const wxColour c = GetStatusColour(type);
            EXPECT_EQ(image->GetRed(16, 16), c.Red());
            EXPECT_EQ(image->GetGreen(16, 16), c.Green());
            EXPECT_EQ(image->GetBlue(16, 16), c.Blue());
            EXPECT_EQ(image->GetAlpha(16, 16), 255);
            // Radius 10: inside at 8 from the centre, outside at 12.
            EXPECT_EQ(image->GetAlpha(16 + 8, 16), 255);
            EXPECT_EQ(image->GetAlpha(16 + 12, 16), 0);
        }
    }
    const wxImage* warning = gDrawingResources.GetStatusImage(6);
    EXPECT_EQ(warning->GetRed(16, 8), 255);   // the orange triangle
    EXPECT_EQ(warning->GetGreen(16, 8), 128);
    EXPECT_EQ(warning->GetRed(16, 16), 0);    // the black bar
    EXPECT_EQ(warning->GetAlpha(16, 16), 255);
    EXPECT_EQ(gDrawingResources.GetStatusImage(7), nullptr);
    EXPECT_EQ(gDrawingResources.GetStatusImage(-1), nullptr);
}

TEST_F(DrawingResources, IconListsGetScalableDotsAndWarning)
{
    // Both calls append, so the dot is at index 0 and the warning at index 1. Status 2 is {0, 180,
    // 0}, which the dot's centre pixel must show at 16x16.
    std::vector<wxBitmapBundle> icons;
    AddStatusDotIcon(GetStatusColour(2), icons);
    AddWarningIcon(icons);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].GetDefaultSize(), wxSize(16, 16));
    EXPECT_EQ(icons[1].GetDefaultSize(), wxSize(16, 16));
    const wxImage dot = icons[0].GetBitmap(wxSize(16, 16)).ConvertToImage();
    EXPECT_EQ(dot.GetGreen(8, 8), 180);
    EXPECT_EQ(dot.GetRed(8, 8), 0);
}
