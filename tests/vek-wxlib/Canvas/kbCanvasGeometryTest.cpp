/*
 * Pins down the arithmetic behind a canvas view: snapping to a grid, limiting the zoom, converting
 * between pixels and canvas units, fitting objects into the window and placing grid lines. Zoom
 * means canvas units per pixel throughout, so a larger zoom shows more of the canvas. Most tests
 * run a table of cases through one function, and SCOPED_TRACE names the case that failed.
 */
#include "Canvas/kbCanvasGeometry.h"

#include <cmath>

#include <gtest/gtest.h>

#include "CanvasTestKit.h"

// Exactly half a step goes to the line nearer zero on both sides: 75 gives 50 and -75 gives -50,
// while 76 gives 100. A grid of 0 returns the value unchanged.
TEST(CanvasGeometry, SnapToGridRoundsHalfStepsTowardsZero)
{
    struct Case
    {
        double v, grid, expected;
    } cases[] = {
        {75, 50, 50},   {76, 50, 100}, {-76, 50, -100},  {-75, 50, -50}, {24, 50, 0},
        {26, 50, 50},   {0, 50, 0},    {124.9, 50, 100}, {7, 0, 7},      {-3.5, 0, -3.5},
        {14.9, 10, 10}, {15, 10, 10},  {15.1, 10, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v << " grid " << c.grid);
        EXPECT_DOUBLE_EQ(kbCanvasGeometry::SnapToGrid(c.v, c.grid), c.expected);
    }
}

// A quarter of 50 is 12.5, so 12.4 is pulled to 0 while 13 stays put. 62 is 12 away from 50 and
// snaps back to it.
TEST(CanvasGeometry, SnapNearOnlyWithinAQuarterStep)
{
    struct Case
    {
        double v, expected;
    } cases[] = {{10, 0}, {12.4, 0}, {13, 13}, {40, 50}, {37, 37}, {-10, 0}, {-40, -50}, {62, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v);
        EXPECT_DOUBLE_EQ(kbCanvasGeometry::SnapToGridNear(c.v, 50), c.expected);
    }
}

// The quarter itself is outside the pull: 12.5 and 37.5 stay where they are, and a grid of 0
// changes nothing.
TEST(CanvasGeometry, DragSnapFollowsTheQuarterRule)
{
    struct Case
    {
        double v, expected;
    } cases[] = {
        {10, 0},      {20, 20}, {40, 50},  {-40, -50}, {-10, 0},   {12.5, 12.5},
        {37.5, 37.5}, {60, 50}, {90, 100}, {100, 100}, {-60, -50}, {-90, -100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.v);
        EXPECT_DOUBLE_EQ(kbCanvasGeometry::SnapQuarter(c.v, 50), c.expected);
    }
    EXPECT_DOUBLE_EQ(kbCanvasGeometry::SnapQuarter(33, 0), 33);
}

// The limits are 0.05 and 100 divided by the scale, so at scale 2 they are 0.025 and 50. A zoom of
// exactly 0 gives 1 at either scale, whereas a negative one goes to the lower limit.
TEST(CanvasGeometry, ZoomIsClampedByTheDisplayScale)
{
    struct Case
    {
        float zoom, scale, expected;
    } cases[] = {
        {0, 1, 1}, {1000, 1, 100}, {0.01F, 1, 0.05F}, {0.01F, 2, 0.025F}, {1000, 2, 50},
        {3, 1, 3}, {-5, 1, 0.05F}, {100, 1, 100},     {0.05F, 1, 0.05F},  {0, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zoom << " at scale " << c.scale);
        EXPECT_FLOAT_EQ(kbCanvasGeometry::ClampZoom(c.zoom, c.scale), c.expected);
    }
}

TEST(CanvasGeometry, ViewCentreIsThePixelInTheMiddle)
{
    for (double zoom : {0.05, 0.5, 1.0, 3.0, 100.0})
    {
        SCOPED_TRACE(zoom);
        const wxRealPoint p = kbCanvasGeometry::PixelToCanvas(400, 300, 800, 600, 12, -7, zoom);
        EXPECT_DOUBLE_EQ(p.x, 12);
        EXPECT_DOUBLE_EQ(p.y, -7);
        // Ten pixels right of the middle is 10 * zoom canvas units further, and converting back
        // must return the same pixel.
        const wxRealPoint q = kbCanvasGeometry::PixelToCanvas(410, 300, 800, 600, 12, -7, zoom);
        EXPECT_DOUBLE_EQ(q.x, 12 + 10 * zoom);
        const wxRealPoint back = kbCanvasGeometry::CanvasToPixel(q.x, q.y, 800, 600, 12, -7, zoom);
        EXPECT_NEAR(back.x, 410, 1e-9);
        EXPECT_NEAR(back.y, 300, 1e-9);
    }
}

TEST(CanvasGeometry, FitTakesTheBoxOfTheChosenObjects)
{
    TestCanvasObject a(0, 0);
    TestCanvasObject b(1000, 0);
    // Far from the others, so counting it by mistake would shift the centre and the zoom visibly.
    TestCanvasObject hidden(-5000, -5000, 50, kbPROP_HIDDEN);
    TestDrawObject drawing(100, 200);
    kbObjectWithPropertiesPool all{&a, &b, &hidden};

    // Objects a and b are 50 wide, so together they span -25 to 1025: centre 500, width 1050, and
    // 1050 / 800 exceeds the 50 / 600 needed for the height. With nothing to fit, every field
    // stays 0.
    struct Case
    {
        const char* name;
        std::vector<kbObjectWithProperties*> selected;
        kbObjectWithPropertiesPool objects;
        bool fitAll;
        double cx, cy;
        float zoom;
        int counted;
    } cases[] = {
        {"nothing selected", {}, all, false, 0, 0, 0, 0},
        {"all objects, flag 2 ignored", {}, all, true, 500, 0, 1050.0F / 800, 2},
        {"two selected", {&a, &b}, all, false, 500, 0, 1050.0F / 800, 2},
        {"one selected jumps to the closest zoom", {&b}, all, false, 1000, 0, 0.05F, 1},
        {"hidden selected is ignored", {&hidden}, all, false, 0, 0, 0, 0},
        {"a first drawing object is not counted",
         {&drawing},
         {&drawing},
         false,
         100,
         200,
         50.0F / 600,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share these objects and selection stays on them, so it is cleared first. The
        // drawing object is listed by hand because it is not in the shared pool.
        for (kbObjectWithProperties* o : kbObjectWithPropertiesPool{&a, &b, &hidden, &drawing})
        {
            o->SetSelected(false, false);
        }
        for (kbObjectWithProperties* o : c.selected)
        {
            o->SetSelected(true, false);
        }
        const kbCanvasGeometry::Fit fit =
            kbCanvasGeometry::FitObjects(c.objects, c.fitAll, 800, 600, 1.0F, 1.0F);
        EXPECT_DOUBLE_EQ(fit.centreX, c.cx);
        EXPECT_DOUBLE_EQ(fit.centreY, c.cy);
        EXPECT_FLOAT_EQ(fit.zoom, c.zoom);
        EXPECT_EQ(fit.counted, c.counted);
    }
}

TEST(CanvasGeometry, OneObjectZoomingOutKeepsTheFittingZoom)
{
    TestCanvasObject a(0, 0, 50);
    a.SetSelected(true, false);
    // Current zoom below the fitting zoom: the view zooms out, no jump to the closest zoom.
    const kbCanvasGeometry::Fit fit =
        kbCanvasGeometry::FitObjects({&a}, false, 800, 600, 0.05F, 1.0F);
    // The 50 by 50 box needs 50 / 800 across and 50 / 600 down; the larger value wins, as the
    // smaller would cut off the height.
    EXPECT_FLOAT_EQ(fit.zoom, 50.0F / 600);
}

TEST(CanvasGeometry, GridLinesAreGridOverZoomApartAndPassThroughTheOrigin)
{
    struct Case
    {
        float grid, zoom;
        double viewX, viewY;
        double spacing;
    } cases[] = {
        {50, 1, 0, 0, 50},   {50, 2, 0, 0, 25},      {50, 0.5F, 0, 0, 100},
        {50, 1, 10, -3, 50}, {50, 1, 1000, 777, 50}, {10, 1, -333.3, 12, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << " zoom " << c.zoom << " view "
                                        << c.viewX << "," << c.viewY);
        const kbCanvasGeometry::GridLines g =
            kbCanvasGeometry::ComputeGrid(c.grid, c.zoom, 800, 600, c.viewX, c.viewY);
        ASSERT_TRUE(g.valid);
        EXPECT_DOUBLE_EQ(g.originX, 400 - c.viewX / c.zoom);
        EXPECT_DOUBLE_EQ(g.originY, 300 - c.viewY / c.zoom);
        // These must be ASSERTs: front() and back() below are undefined on an empty vector.
        ASSERT_GE(g.columns.size(), 2U);
        ASSERT_GE(g.rows.size(), 2U);
        for (size_t i = 1; i < g.columns.size(); ++i)
        {
            EXPECT_NEAR(g.columns[i] - g.columns[i - 1], c.spacing, 1e-9);
        }
        for (size_t i = 1; i < g.rows.size(); ++i)
        {
            EXPECT_NEAR(g.rows[i] - g.rows[i - 1], c.spacing, 1e-9);
        }
        // The lines cover the window and one of them is the canvas origin's line.
        EXPECT_LE(g.columns.front(), c.spacing);
        EXPECT_GE(g.columns.back(), 800 - c.spacing);
        // Steps from the first line to the origin, which may lie outside the window: a view at
        // 1000 puts it at pixel -600. A whole number means the lines are in phase with it.
        const double k = (g.originX - g.columns.front()) / c.spacing;
        EXPECT_NEAR(k, std::round(k), 1e-6);
    }
}
