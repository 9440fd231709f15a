/*
 * Draws network items into small black images and checks single pixels, to pin down what appears
 * at which zoom: the symbol with its ID, the status dot, the caption and the close card. Drawing
 * runs through two calls, DrawObject for the symbol and DrawObjectDetails for the rest, and an
 * item with a partner leaves both empty. The live stamp is checked beside them, since it has to
 * change when the drawing does. Positions and colours are exact, so they hold at a scale factor of
 * 1, which the fixture sets.
 */
#include <memory>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "Theme/tsScaleFactor.h"
#include "NetworkItemTestSupport.h"
#include "tessra/common/TessraObjects/DrawingKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_network_item_drawing_test
{

using namespace network_item_test;

namespace
{
class NetworkItemDrawingTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        m_SavedScale = gScaleFactor;
        // Sizes follow this global factor. At 1 an object unit is one pixel, which the fixed
        // coordinates below rely on; TearDown puts the former value back.
        gScaleFactor = 1.0F;
    }
    void TearDown() override { gScaleFactor = m_SavedScale; }

    // Draws onto a black 100 x 100 bitmap in object units (one unit per pixel).
    template <class Draw> wxImage Render(Draw draw)
    {
        return drawing_kit::Render(100, 100, draw);
    }
    static wxColour At(const wxImage& image, int x, int y) { return drawing_kit::At(image, x, y); }
    static bool AllBlack(const wxImage& image)
    {
        const unsigned char* data = image.GetData();
        // Three bytes per pixel, for red, green and blue, so one faint channel anywhere is enough
        // to fail.
        for (int i = 0; i < image.GetWidth() * image.GetHeight() * 3; ++i)
        {
            if (data[i] != 0)
            {
                return false;
            }
        }
        return true;
    }

    float m_SavedScale = 1.0F;
};

TEST_F(NetworkItemDrawingTest, ItemWithAPartnerDrawsNothing)
{
    tsNetworkItem item;
    item.SetStatus(tsNetworkItemStatus::Online);
    FakeFixture fixture(3, "Wash");
    item.SetPartner(&fixture);
    EXPECT_TRUE(AllBlack(Render([&](wxGraphicsContext* gc) { item.DrawObject(gc, 1.0F); })));
    // One zoom from each range in which an item without a partner would draw something: the close
    // card, the caption, and the dot alone.
    for (float zoom : {0.01F, 0.1F, 4.9F})
    {
        EXPECT_TRUE(AllBlack(
            Render([&](wxGraphicsContext* gc) { item.DrawObjectDetails(gc, zoom, true); })));
    }
    // The fixture is declared after the item and so is destroyed first; the item must let go of it
    // before that.
    item.ClearPartner();
}

TEST_F(NetworkItemDrawingTest, SymbolIsFilledWithTheItemColourAndShowsTheId)
{
    tsNetworkItem item;
    const wxImage plain = Render([&](wxGraphicsContext* gc) { item.DrawObject(gc, 1.0F); });
    EXPECT_EQ(At(plain, 40, 40), wxColour(150, 150, 150));
    // The "-" of ID 0 is drawn in white near the top left corner.
    bool white = false;
    for (int y = 0; y < 20 && !white; ++y)
    {
        for (int x = 0; x < 20 && !white; ++x)
        {
            const wxColour c = At(plain, x, y);
            // Above 200 on all three channels can only be the text: the symbol's own grey is 150.
            white = c.Red() > 200 && c.Green() > 200 && c.Blue() > 200;
        }
    }
    EXPECT_TRUE(white);
    item.SetSelected(true, false);
    const wxImage selected = Render([&](wxGraphicsContext* gc) { item.DrawObject(gc, 1.0F); });
    EXPECT_EQ(At(selected, 49, 30), wxColour(200, 200, 200));
}

TEST_F(NetworkItemDrawingTest, StatusDotColourBelowScaleFive)
{
    struct Case
    {
        int status;
        float zoom;
        wxColour dot; // black: no dot
    };
    // The dot ends at zoom 5.0 exactly, while 4.9 still has it. Statuses 0 and 1 have none, and 4
    // and 6 share one colour.
    const Case cases[] = {
        {3, 4.9F, wxColour(55, 177, 0)},
        {2, 4.9F, wxColour(177, 0, 0)},
        {4, 4.9F, wxColour(228, 133, 16)},
        {5, 4.9F, wxColour(180, 180, 0)},
        {6, 4.9F, wxColour(228, 133, 16)},
        {7, 4.9F, wxColour(0, 0, 180)},
        {0, 4.9F, *wxBLACK},
        {1, 4.9F, *wxBLACK},
        {3, 5.0F, *wxBLACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " zoom " << c.zoom);
        tsNetworkItem item;
        item.SetStatus(c.status);
        const wxImage image =
            Render([&](wxGraphicsContext* gc) { item.DrawObjectDetails(gc, c.zoom, true); });
        // The colour is compared exactly, so the pixel has to lie well inside the dot, away from
        // its smoothed edge.
        EXPECT_EQ(At(image, 22, 22), c.dot);
    }
}

TEST_F(NetworkItemDrawingTest, CardWhenCloseCaptionInBetween)
{
    tsNetworkItem item;
    item.SetStatus(tsNetworkItemStatus::Offline); // no dot
    item.SetName("Node with a long name");
    // Close: the card's grey panel from (2, 11), (w - 9) by (h - 18).
    const wxImage card =
        Render([&](wxGraphicsContext* gc) { item.DrawObjectDetails(gc, 0.01F, true); });
    EXPECT_EQ(At(card, 40, 40), wxColour(150, 150, 150));
    // Five pixels to the right of the last check and already past the panel's right edge, so the
    // panel is narrower than the space it stands in.
    EXPECT_EQ(At(card, 45, 40), *wxBLACK);
    // Farther: the caption only, under the symbol.
    const wxImage caption =
        Render([&](wxGraphicsContext* gc) { item.DrawObjectDetails(gc, 0.1F, true); });
    EXPECT_EQ(At(caption, 40, 40), *wxBLACK);
    bool below = false;
    bool above = false;
    // Sorts each pixel that is not black by its row: from 38 down it belongs to the caption, and
    // above that nothing may be drawn.
    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            if (At(caption, x, y) != *wxBLACK)
            {
                (y >= 38 ? below : above) = true;
            }
        }
    }
    EXPECT_TRUE(below);
    EXPECT_FALSE(above);
    // Far: nothing but a dot.
    EXPECT_TRUE(
        AllBlack(Render([&](wxGraphicsContext* gc) { item.DrawObjectDetails(gc, 0.5F, true); })));
}

// The plan view repaints an item when its stamp moves: for the status dot at an ordinary
// zoom; the close card's information counts as always changing.
TEST_F(NetworkItemDrawingTest, LiveStampFollowsTheStatusDot)
{
    tsNetworkItem item;
    item.SetStatus(tsNetworkItemStatus::Offline);
    const std::uint64_t offline = item.GetLiveStamp(1.0F, false);
    // Asked again without a change the stamp must be the same, or the plan view would repaint for
    // nothing.
    EXPECT_EQ(offline, item.GetLiveStamp(1.0F, false));
    item.SetStatus(tsNetworkItemStatus::Online);
    const std::uint64_t online = item.GetLiveStamp(1.0F, false);
    EXPECT_NE(offline, online);
    EXPECT_NE(online, kbCanvasObjectWithProperties::AlwaysLive);
    FakeFixture fixture(3, "Wash");
    item.SetPartner(&fixture); // the fixture stands for it: its drawing changes
    EXPECT_NE(online, item.GetLiveStamp(1.0F, false));
    item.SetPartner(nullptr);
    // At 0.05 the item is close enough for its card, so the fixed value that stands for constant
    // change is returned in place of a computed stamp.
    EXPECT_EQ(kbCanvasObjectWithProperties::AlwaysLive, item.GetLiveStamp(0.05F, false));
}

TEST(NetworkItemTexts, StatusLine)
{
    EXPECT_EQ(tsNetworkItem::GetStatusText(0), "Loaded form File");
    EXPECT_EQ(tsNetworkItem::GetStatusText(1), "Offline");
    EXPECT_EQ(tsNetworkItem::GetStatusText(2), "Lost");
    EXPECT_EQ(tsNetworkItem::GetStatusText(3), "Online");
    EXPECT_EQ(tsNetworkItem::GetStatusText(4), "Multiple senders");
    // Status 5 has no text, although it does have a dot colour of its own.
    EXPECT_EQ(tsNetworkItem::GetStatusText(5), "");
}
} // namespace

} // namespace objects_network_item_drawing_test
