// The scaled drawing wrapper: shapes, lines and pen widths land at their units times the
// display scale, pen widths truncated.
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include "Theme/tsScaledGraphics.h"
#include "Theme/tsScaleFactor.h"
#include "support/WxTest.h"

namespace scaled_graphics_test
{
template <class Draw> wxImage Picture(Draw draw)
{
    wxBitmap bitmap(60, 60, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        draw(gc.get());
    }
    return bitmap.ConvertToImage();
}

bool White(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200;
}

// Bitmaps need the toolkit.
class ScaledGraphics : public testing_support::WxGuiTest
{
};

TEST_F(ScaledGraphics, UnitsTimesTheScale)
{
    const struct
    {
        double scale;
        int inside;  // a pixel the 4-unit square at (2, 2) covers
        int outside; // the first pixel past it
    } cases[] = {{1.0, 4, 7}, {2.0, 9, 13}, {1.5, 7, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        const wxImage image = Picture(
            [&](wxGraphicsContext* gc)
            {
                tsScaledGraphics g(gc, c.scale);
                gc->SetBrush(*wxWHITE_BRUSH);
                gc->SetPen(*wxTRANSPARENT_PEN);
                g.DrawRectangle(2, 2, 4, 4);
            });
        EXPECT_TRUE(White(image, c.inside, c.inside));
        EXPECT_FALSE(White(image, c.outside, c.outside));
        EXPECT_FALSE(White(image, 1, 1));
    }
}

TEST_F(ScaledGraphics, TranslationAndPenWidthScaleToo)
{
    // A 2-unit pen at scale 2 strokes 4 pixels, the line translated by 10 units (20 pixels).
    const wxImage image = Picture(
        [](wxGraphicsContext* gc)
        {
            tsScaledGraphics g(gc, 2.0);
            g.SetPen(wxPen(*wxWHITE, 2));
            g.Translate(0, 10);
            g.StrokeLine(0, 5, 25, 5); // y = 30 pixels after the translation
        });
    EXPECT_TRUE(White(image, 20, 29));
    EXPECT_TRUE(White(image, 20, 31));
    EXPECT_FALSE(White(image, 20, 33));
    EXPECT_FALSE(White(image, 20, 27));
    EXPECT_FALSE(White(image, 20, 10));
}

TEST_F(ScaledGraphics, NoScaleGivenTakesTheDisplayScale)
{
    const float saved = gScaleFactor;
    gScaleFactor = 2.0F;
    wxBitmap bitmap(4, 4, 24);
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    EXPECT_DOUBLE_EQ(tsScaledGraphics(gc.get()).GetScale(), 2.0);
    gScaleFactor = saved;
}
} // namespace scaled_graphics_test
