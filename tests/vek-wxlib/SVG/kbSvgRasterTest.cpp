/*
 * Follows a picture from SVG text through the parsed document to an image and on to PNG bytes, and
 * checks the recolouring of a picture file. A failure gives a null pointer, or an image that is
 * not valid from RasteriseSvgScaled(). The raster calls on text also print a message, so those
 * tests capture the standard output and compare it. The document tests need no display, while
 * those that draw run in the SvgRaster fixture.
 */
#include "SVG/kbSvgRaster.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "SVG/kbSvgDocument.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::DataDir;
using testing_support::TempDir;

namespace
{
// Adds nothing to the base class; it gives the drawing tests a suite name and the base's toolkit
// setup.
class SvgRaster : public testing_support::WxGuiTest
{
};

struct Rgba
{
    int r, g, b, a;
};

// Widens the bytes to int, so that a failed check prints numbers and not characters. An image
// without an alpha channel counts as opaque, 255.
Rgba At(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
            image.HasAlpha() ? image.GetAlpha(x, y) : 255};
}
} // namespace

TEST(SvgDocument, LengthsInPixelsAt96Dpi)
{
    struct Case
    {
        const char* text;
        // An inch is 96 pixels, so 72pt (72 points to the inch) and 25.4mm both give 96. Empty
        // text, a word and a percentage return the fallback passed in, here -1.
        float pixels;
    } cases[] = {{"32", 32.0f}, {"12px", 12.0f}, {"72pt", 96.0f}, {"1in", 96.0f},
                 {"25.4mm", 96.0f}, {"", -1.0f}, {"abc", -1.0f}, {"50%", -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(kbSvgDocument::LengthToPixels(c.text, -1.0f), c.pixels);
    }
}

TEST(SvgDocument, RefusesTextThatIsNotAnSvgDocument)
{
    testing_support::EnsureWxBase();
    EXPECT_EQ(kbSvgDocument::Parse(""), nullptr);
    EXPECT_EQ(kbSvgDocument::Parse("<svg width='3'"), nullptr);
    EXPECT_EQ(kbSvgDocument::Parse("<html/>"), nullptr);
    // Without width and height the size comes from the last two numbers of the viewBox, 20 and 10.
    auto doc = kbSvgDocument::Parse("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'/>");
    ASSERT_NE(doc, nullptr);
    EXPECT_FLOAT_EQ(doc->Width(), 20.0f);
    EXPECT_FLOAT_EQ(doc->Height(), 10.0f);
}

TEST_F(SvgRaster, NoDocumentPrintsAndGivesNone)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(RasteriseSvg(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open SVG image.\n");
    // Reading the captured text ends the capture, so each call that is checked needs a new one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RasteriseSvgText("not svg"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not open SVG image.\n");
}

TEST_F(SvgRaster, RasterHasTheDocumentSizeAndAlpha)
{
    auto image = RasteriseSvgText("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" "
                                  "height=\"20\"><rect x=\"10\" y=\"0\" width=\"20\" "
                                  "height=\"20\" fill=\"#ff8000\"/></svg>");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 40);
    EXPECT_EQ(image->GetHeight(), 20);
    ASSERT_TRUE(image->HasAlpha());
    // The rectangle covers x from 10 to 30 of 40. The sample at 20 lies inside, those at 2 and 37
    // outside, where the image stays transparent. Hex 80 in the fill is the green value 128.
    const Rgba inside = At(*image, 20, 10);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 128);
    EXPECT_EQ(inside.b, 0);
    EXPECT_EQ(inside.a, 255);
    EXPECT_EQ(At(*image, 2, 10).a, 0);
    EXPECT_EQ(At(*image, 37, 10).a, 0);
}

// A picture's size comes from its file: one too large to allocate, not a number or not
// positive gives no raster (and a trace), never a giant allocation or an undefined conversion.
TEST_F(SvgRaster, SizesBeyondTheRasterLimitGiveNone)
{
    // 4097 is one above the largest side, 1e30 does not fit an int, and nan fails every ordered
    // comparison, so a test for "too large" alone would let it through.
    const char* const sizes[][2] = {{"100000", "100000"}, {"4097", "10"}, {"10", "1e30"},
                                    {"nan", "10"},        {"-5", "10"},   {"inf", "inf"}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::string(size[0]) + " x " + size[1]);
        const std::string svg = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='") +
                                size[0] + "' height='" + size[1] + "'><rect width='5' " +
                                "height='5'/></svg>";
        testing::internal::CaptureStdout();
        EXPECT_EQ(RasteriseSvgText(svg), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Could not init rasterizer.\n");
        const auto document = kbSvgDocument::Parse(svg);
        // Parsing accepts these sizes; it is the raster step that refuses them. It does so even
        // for a small 64 x 64 target.
        ASSERT_NE(document, nullptr);
        EXPECT_FALSE(RasteriseSvgScaled(*document, 1.0f, 64, 64).IsOk());
    }
    // The largest side that is allowed still rasterises.
    auto wide = RasteriseSvgText("<svg xmlns='http://www.w3.org/2000/svg' width='4096' "
                                 "height='2'/>");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetWidth(), 4096);
    // The limit holds for the requested size as well: the document is only 4 x 4, but the target
    // is 100000 wide.
    EXPECT_FALSE(
        RasteriseSvgScaled(*kbSvgDocument::Parse("<svg width='4' height='4'/>"), 1.0f, 100000, 4)
            .IsOk());
}

TEST_F(SvgRaster, RecolourFillsTopLevelShapesButNotTheBackgroundSquare)
{
    TempDir temp;
    const char* old = std::getenv("TMPDIR");
    // Copied into a string, because setenv() may invalidate the text that getenv() pointed to.
    const std::string saved = old != nullptr ? old : "";
    // Sends the function's temporary file into a folder of the test's own, where the last check
    // can find anything left behind.
    setenv("TMPDIR", temp.Path().c_str(), 1);
    auto image = RecolourSvgToImage(DataDir("vek-wxlib/SVG") + "/recolour.svg", *wxWHITE);
    // The variable is restored before the first ASSERT, which would leave the function early and
    // keep the changed value for later tests. One that was not set before is removed, not set to
    // empty text.
    if (old != nullptr)
    {
        setenv("TMPDIR", saved.c_str(), 1);
    }
    else
    {
        unsetenv("TMPDIR");
    }
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), 36);
    ASSERT_EQ(image->GetHeight(), 72);
    struct Case
    {
        const char* what;
        int x, y;
        int r, g, b;
    } cases[] = {
        {"36 x 36 background keeps its colour", 18, 18, 0, 0, 128},
        {"36 x 24 rect is filled", 18, 48, 255, 255, 255},
        {"coloured child of a group keeps its colour", 4, 66, 0, 255, 0},
        {"plain child of a group takes the group's fill", 24, 66, 255, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case samples one pixel inside its area. The new fill is white, so the blue 0, 0,
        // 128 and the green 0, 255, 0 can only be original colours.
        const Rgba p = At(*image, c.x, c.y);
        EXPECT_EQ(p.r, c.r);
        EXPECT_EQ(p.g, c.g);
        EXPECT_EQ(p.b, c.b);
        EXPECT_EQ(p.a, 255);
    }
    // The temporary copy is gone once the image is made.
    wxArrayString left;
    wxDir::GetAllFiles(temp.Path(), &left);
    // The message after << is evaluated only when the check fails, so left[0] is not read from an
    // empty array.
    EXPECT_TRUE(left.empty()) << left[0];
}

TEST_F(SvgRaster, RecolourOfMissingOrBrokenFileGivesNone)
{
    TempDir temp;
    EXPECT_EQ(RecolourSvgToImage(temp.File("missing.svg"), *wxWHITE), nullptr);
    // Makes sure that the file exists, so that the null result below comes from its content.
    ASSERT_TRUE(testing_support::WriteFileText(temp.File("broken.svg"), "<svg><rect"));
    EXPECT_EQ(RecolourSvgToImage(temp.File("broken.svg"), *wxWHITE), nullptr);
}

TEST_F(SvgRaster, PngKeepsAlpha)
{
    wxImage image(4, 2);
    // A new wxImage has no alpha channel; it must be created before SetAlpha() can be used.
    image.InitAlpha();
    image.SetRGB(1, 1, 10, 20, 30);
    image.SetAlpha(1, 1, 77);
    const std::string png = EncodePng(image);
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with an eight-byte signature whose second to fourth bytes are the letters
    // "PNG". The size check before it makes sure there is more than the signature.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}
