/*
 * Checks a renderer that draws its own tree expander triangle and leaves check boxes to the
 * toolkit. The corner points and offset are compared as plain numbers without a window. The
 * drawing tests render into memory bitmaps and look at pixels: single ones for the triangle, the
 * whole image for the check box.
 */
#include "Controls/kbRendererNative.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "support/WxTest.h"

namespace
{
// Adds nothing but a suite name of its own over the GUI set-up. GoogleTest does not allow TEST and
// TEST_F in one suite, so the geometry test uses another name.
class RendererNative : public testing_support::WxGuiTest
{
};
} // namespace

TEST(RendererNativeGeometry, TriangleCorners)
{
    // The third corner is listed before the second. Collapsed, a 10 by 10 button gives (0,0),
    // (0,6), (4,3); expanded swaps x and y to (0,0), (6,0), (3,4). The 9 by 9 row pins the
    // rounding to whole pixels.
    struct Case
    {
        int w, h, flags;
        wxPoint third;
        wxPoint second;
        int offset;
    } cases[] = {
        {10, 10, 0, wxPoint(4, 3), wxPoint(0, 6), 2},
        {10, 10, wxCONTROL_EXPANDED, wxPoint(3, 4), wxPoint(6, 0), 2},
        {9, 9, wxCONTROL_EXPANDED, wxPoint(2, 4), wxPoint(5, 0), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        const auto points = kbRendererNative::TreeButtonPoints(c.w, c.h, c.flags);
        EXPECT_EQ(points[0], wxPoint(0, 0));
        EXPECT_EQ(points[1], c.second);
        EXPECT_EQ(points[2], c.third);
        // The fourth point repeats the first and closes the outline.
        EXPECT_EQ(points[3], wxPoint(0, 0));
        EXPECT_EQ(kbRendererNative::TreeButtonOffset(c.w), c.offset);
    }
}

TEST_F(RendererNative, DrawsAGreyTriangleAtTheOffset)
{
    kbRendererNative renderer;
    wxBitmap bitmap(20, 20, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    renderer.DrawTreeItemButton(nullptr, dc, wxRect(0, 0, 10, 10), 0);
    // The bitmap must be released from the DC before it is converted.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // Collapsed: points right, from (2,2) down to (2,8) and out to (6,5).
    EXPECT_EQ(image.GetRed(3, 5), 150);
    EXPECT_EQ(image.GetGreen(3, 5), 150);
    EXPECT_EQ(image.GetRed(1, 5), 0);
    EXPECT_EQ(image.GetRed(8, 5), 0);
    EXPECT_EQ(image.GetRed(3, 1), 0);
}

TEST_F(RendererNative, OtherDrawingIsTheToolkitDefault)
{
    kbRendererNative renderer;
    // GetDefault returns the platform's own renderer, even when another one has been installed
    // with Set.
    wxRendererNative& plain = wxRendererNative::GetDefault();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "renderer");
    auto draw = [frame](wxRendererNative& r)
    {
        wxBitmap bitmap(24, 24, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        r.DrawCheckBox(frame, dc, wxRect(2, 2, 16, 16), wxCONTROL_CHECKED);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    const wxImage a = draw(renderer);
    const wxImage b = draw(plain);
    // The width must match before memcmp reads 24 * 24 pixels of 3 bytes from both images.
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(0, memcmp(a.GetData(), b.GetData(), 24 * 24 * 3));
    EXPECT_EQ(renderer.GetCheckBoxSize(frame), plain.GetCheckBoxSize(frame));
    frame->Destroy();
    testing_support::PumpEvents();
}
