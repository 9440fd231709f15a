// What the node models draw over their pictures for each click region: the two-port node's
// status patches, the 8-port node's indicator squares and connector glyphs, the 24-port node's
// glyphs, module inserts and bay letters. Each is drawn at two scales and read back by pixel.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbndl.h>

#include "DrawingKit.h"
#include "NodeModelTestSupport.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"
#include "TessraObjects/Nodes/tsVEKNodePortDrawing.h"
#include "Theme/tsDrawingResources.h"
#include "UniverseTestKit.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_port_drawing_test
{

namespace
{
using drawing_kit::At;
using drawing_kit::Render;

// Renders what the node models draw for each click region into small images with a black ground,
// then probes pixels to check place, colour and emptiness. A test takes its regions from
// FillClickRegions, picks one with FindRegion, scales it with AtScale as the view would, and
// passes it to DrawPorts with a flag for the pass: false goes under the device picture, true over
// it. The fixture supplies the universes that decide a port's state and lends the list to
// tsUniverse for the length of one test. Expected positions are worked out here in unscaled units
// and truncated after scaling, so a change of rounding in a model shows up at scale 0.5.
constexpr double Scales[] = {0.5, 1.0};
constexpr std::uint32_t Sender = 0x0A000001u;

// One channel above 30 is enough. The margin leaves out the faintest antialiased edge pixels, so a
// count of zero means nothing visible was drawn rather than every byte being 0.
bool IsLit(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 30 || image.GetGreen(x, y) > 30 || image.GetBlue(x, y) > 30;
}

/// Lit pixels inside [x0, x1) by [y0, y1), clipped to the image.
int LitIn(const wxImage& image, int x0, int y0, int x1, int y1)
{
    int n = 0;
    // The clipping lets callers pass boxes that stick out of the image, such as a glyph box
    // starting at x - 2. A box that lies wholly outside, or is empty, counts 0.
    for (int y = std::max(0, y0); y < std::min(image.GetHeight(), y1); ++y)
    {
        for (int x = std::max(0, x0); x < std::min(image.GetWidth(), x1); ++x)
        {
            n += IsLit(image, x, y) ? 1 : 0;
        }
    }
    return n;
}

// Tests compare this total with LitIn over an expected box: equal counts prove that nothing was
// drawn outside that box.
int LitAll(const wxImage& image)
{
    return LitIn(image, 0, 0, image.GetWidth(), image.GetHeight());
}

/// Top-most row holding a lit pixel, -1 for none.
int TopLitRow(const wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        // The half-open range from y to y + 1 makes LitIn look at exactly one row.
        if (LitIn(image, 0, y, image.GetWidth(), y + 1) > 0)
        {
            return y;
        }
    }
    return -1;
}

/// Whether some pixel of the box is closest to that glyph colour and clearly lit.
bool HasColourIn(const wxImage& image, const wxColour& colour, int x0, int y0, int x1, int y1)
{
    for (int y = std::max(0, y0); y < std::min(image.GetHeight(), y1); ++y)
    {
        for (int x = std::max(0, x0); x < std::min(image.GetWidth(), x1); ++x)
        {
            const wxColour c = At(image, x, y);
            // Two channel values agree when both lie above 60 or both do not, so this matches a
            // class of colour and not an exact one. Orange (255, 128, 0) still matches at half
            // strength as (128, 64, 0), but (200, 0, 0) and (230, 0, 0) cannot be told apart.
            // Colours used together in one test must therefore differ in at least one channel's
            // class.
            auto near = [](int a, int b) { return (a > 60) == (b > 60); };
            if (IsLit(image, x, y) && near(c.Red(), colour.Red()) &&
                near(c.Green(), colour.Green()) && near(c.Blue(), colour.Blue()))
            {
                return true;
            }
        }
    }
    return false;
}

// The index counts from 0 while region numbers count from 1, so port n of a region is PortOf(node,
// n - 1). The node must hold a tsBidirectionalPortProperty at that index.
tsBidirectionalPortProperty& PortOf(tsVEKNode& node, int index)
{
    return *dynamic_cast<tsBidirectionalPortProperty*>(tsNodeModelKit::PortAt(node, index));
}

// Kind and number are both needed, as a number alone is only matched within its kind. The first
// match wins, and the result points into the list, so the list has to outlive it and stay
// unchanged. Callers assert on nullptr before use.
const tsClickRegion* FindRegion(const tsClickRegionList& list, int kind, int number)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].m_Kind == kind && list[i].m_Number == number)
        {
            return &list[i];
        }
    }
    return nullptr;
}

/// A region with its view rectangle as the device view fills it in at that scale.
tsClickRegion AtScale(const tsClickRegion& region, double s)
{
    tsClickRegion r = region;
    // Position and size are truncated separately: x = 367 at scale 0.5 gives 183, not 184. Only
    // m_PixelRect changes. m_Rect stays in unscaled units, because the drawing code receives the
    // scale as well.
    r.m_PixelRect = wxRect(static_cast<int>(r.m_Rect.x * s), static_cast<int>(r.m_Rect.y * s),
                           static_cast<int>(r.m_Rect.width * s),
                           static_cast<int>(r.m_Rect.height * s));
    return r;
}

// Owns the universes of one test and publishes them as the show. Ports find their universe by
// number in that list, which is how a test chooses between fed, silent and unlisted universes.
class NodePortDrawingTest : public universetest::UniverseTest
{
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        gSettings.LogEnable = false;
        std::string why;
        // Skipping here leaves SetUp early and the test body does not run, but TearDown still
        // does. TearDown must therefore cope with a show list that was never set.
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
        tsUniverse::SetShowUniverses(&m_ShowUniverses);
    }
    void TearDown() override
    {
        // The static pointer to the show list is cleared before the universes are destroyed, so
        // nothing can reach them through it afterwards, and the next test starts without a list.
        tsUniverse::SetShowUniverses(nullptr);
        m_Universes.clear();
        UniverseTest::TearDown();
    }

    /// An Art-Net show universe; fed means a sender has been seen for a second.
    tsUniverse& AddUniverse(int number, bool fed)
    {
        // Type and number are set before ApplyType puts them into effect, and data is delivered
        // only after that.
        auto u = std::make_unique<tsUniverse>();
        u->SetUniverseType(tsUniverseTypes::ArtNet);
        u->SetUniverseNumber(number);
        u->ApplyType();
        if (fed)
        {
            tsReceiverCacheEntry entry;
            Deliver(*u, entry, Sender, universetest::Filled(24, 1));
            Second(*u);
        }
        // The show list gets a plain pointer while m_Universes keeps ownership. The pointer has to
        // be taken before the move, which leaves u empty. The returned reference survives later
        // calls, since growth of the vector moves the unique_ptr and not the universe.
        m_ShowUniverses.push_back(u.get());
        m_Universes.push_back(std::move(u));
        return *m_Universes.back();
    }

    // Writes only the fields needed to send one Art-Net universe, in slot 0 of number and type.
    // Other settings keep their values, so a test that changes more of them between cases has to
    // reset the port first.
    static void OutputOn(tsBidirectionalPortProperty& port, int number)
    {
        tsBidirectionalPortSettings& v = port.EditSettings();
        v.portType = tsBidirectionalPortProperty::TypeOutput;
        v.mode = tsBidirectionalPortProperty::Single;
        v.number[0] = number;
        v.type[0] = tsUniverseTypes::ArtNet;
    }

    wxFont font{wxFontInfo(8)};

private:
    kbObjectWithPropertiesPool m_ShowUniverses;
    std::vector<std::unique_ptr<tsUniverse>> m_Universes;
};

// The two-port node

TEST_F(NodePortDrawingTest, WrenletPatchesShowTheStatusAndWhichPortsAreFed)
{
    struct Case
    {
        int status;
        bool fed1;
        bool fed2;
        wxColour colour;
    };
    // While online, the colour depends on which of the two ports is fed, with a separate colour
    // for each of the four combinations. Lost has one colour of its own, and the last two rows
    // expect black because no patch is drawn at all for those statuses.
    const Case cases[] = {
        {tsNetworkItemStatus::Lost, true, true, GetStatusColour(0)},
        {tsNetworkItemStatus::Online, true, true, GetStatusColour(4)},
        {tsNetworkItemStatus::Online, true, false, GetStatusColour(5)},
        {tsNetworkItemStatus::Online, false, true, wxColour(255, 0, 255)},
        {tsNetworkItemStatus::Online, false, false, GetStatusColour(2)},
        {tsNetworkItemStatus::Offline, true, true, *wxBLACK},
        {tsNetworkItemStatus::MultipleSenders, true, false, *wxBLACK},
    };
    // Both universes are in the show, but only number 1 has data. Sending a port to 1 or 2
    // therefore switches it between fed and not fed without touching the universes again.
    AddUniverse(1, true);
    AddUniverse(2, false);
    tsVEKNodeAmselWrenlet node;
    tsClickRegionList regions;
    node.FillClickRegions(regions);
    const tsClickRegion* port1 = FindRegion(regions, tsClickRegion::NodePort, 1);
    ASSERT_NE(nullptr, port1);
    // The patch positions probed below are absolute numbers that belong to this region position.
    // If the region moves, the test stops here instead of reporting many wrong pixels.
    ASSERT_EQ(wxPoint(367, 0), port1->m_Rect.GetPosition());
    for (const Case& c : cases)
    {
        // Status and both ports are set again for each case, so the order of the table does not
        // matter.
        node.SetStatus(c.status);
        OutputOn(PortOf(node, 0), c.fed1 ? 1 : 2);
        OutputOn(PortOf(node, 1), c.fed2 ? 1 : 2);
        for (double s : Scales)
        {
            const wxImage image = Render(static_cast<int>(700 * s), static_cast<int>(100 * s),
                                         [&](wxGraphicsContext* gc)
                                         { node.DrawPorts(gc, font, AtScale(*port1, s), s, false); });
            // Centres of the patches at (357, 20) and (545, 20), each 110 by 60.
            const int y = static_cast<int>(50 * s);
            // The first patch spans 357 to 467 across and 20 to 80 down, which puts its centre at
            // 412, 50. The second spans 545 to 655 with its centre at 600. At scale 0.5 the probes
            // fall on 206, 25 and 300, 25. Both patches must have the same colour, even when only
            // one port is fed.
            EXPECT_EQ(c.colour, At(image, static_cast<int>(412 * s), y))
                << c.status << c.fed1 << c.fed2 << " s " << s;
            EXPECT_EQ(c.colour, At(image, static_cast<int>(600 * s), y))
                << c.status << c.fed1 << c.fed2 << " s " << s;
            // Between and around the patches nothing.
            EXPECT_EQ(*wxBLACK, At(image, static_cast<int>(505 * s), y)) << s;
            // Row 10 lies above the patches, which start at 20, and column 505 above lies in the
            // gap between 467 and 545.
            EXPECT_EQ(*wxBLACK, At(image, static_cast<int>(412 * s), static_cast<int>(10 * s)));
        }
    }
}

// One call for port 1 paints the patches of both ports. Any other region or the second pass must
// stay dark, otherwise the patches would be painted twice or would cover the picture.
TEST_F(NodePortDrawingTest, WrenletDrawsOnlyInTheFirstPassOfPortOne)
{
    tsVEKNodeAmselWrenlet node;
    node.SetStatus(tsNetworkItemStatus::Lost); // red patches, were anything drawn
    tsClickRegionList regions;
    node.FillClickRegions(regions);
    // With at least three regions the loop is sure to cover some besides port 1, so the
    // expectation of an empty image is really exercised.
    ASSERT_GE(regions.size(), 3u);
    for (double s : Scales)
    {
        for (std::size_t i = 0; i < regions.size(); ++i)
        {
            for (bool after : {false, true})
            {
                const tsClickRegion r = AtScale(regions[i], s);
                const wxImage image =
                    Render(static_cast<int>(700 * s), static_cast<int>(100 * s),
                           [&](wxGraphicsContext* gc) { node.DrawPorts(gc, font, r, s, after); });
                const bool drawn = !after && r.m_Kind == tsClickRegion::NodePort && r.m_Number == 1;
                EXPECT_EQ(drawn, LitAll(image) > 0)
                    << "region " << r.m_Number << " kind " << r.m_Kind << " after " << after;
            }
        }
    }
}

// The 8-port node

TEST_F(NodePortDrawingTest, AmbryIndicatorSquareTakesThePortsIndicatorColour)
{
    tsVEKNodeAmbryZel node;
    tsClickRegionList regions;
    node.FillClickRegions(regions);
    const wxColour colours[] = {wxColour(200, 40, 40), wxColour(40, 60, 220)};
    // The first and last port are enough to catch a wrong column pitch: the left edge is 125 + 62
    // * n, so 187 for port 1 and 621 for port 8, where an error in the 62 would have added up
    // eight times.
    for (int n : {1, 8})
    {
        const tsClickRegion* region = FindRegion(regions, tsClickRegion::NodePort, n);
        ASSERT_NE(nullptr, region);
        tsBidirectionalPortProperty& port = PortOf(node, n - 1);
        port.EditSettings().portType = tsBidirectionalPortProperty::TypeInput;
        port.EditSettings().led.mode = 1;
        for (const wxColour& colour : colours)
        {
            port.EditSettings().led.colour = colour;
            // An input port with led mode 1 reports its own led colour. Checking this first
            // separates a fault in the port's state from one in the drawing.
            ASSERT_EQ(colour, port.GetIndicatorColour());
            for (double s : Scales)
            {
                const wxImage image = Render(static_cast<int>(1000 * s), static_cast<int>(100 * s),
                                             [&](wxGraphicsContext* gc)
                                             { node.DrawPorts(gc, font, AtScale(*region, s), s, false); });
                const int x0 = static_cast<int>(std::trunc((125 + 62 * n) * s));
                const int y0 = static_cast<int>(std::trunc(55 * s));
                // The side is six times a truncated sixth, not a truncated 36 * s. At scale 1 it
                // is 36 and at 0.5 it is 18, but at 0.7 it would be 24 where 36 * s gives 25.
                const int side = 6 * static_cast<int>(std::trunc(6 * s));
                // The square starts two pixels left of and above x0, y0. For port 1 at scale 1
                // that is 185, 53, so the centre probe lands on 203, 71. The offset of 2 is in
                // pixels and does not scale.
                EXPECT_EQ(colour, At(image, x0 - 2 + side / 2, y0 - 2 + side / 2)) << n << " " << s;
                EXPECT_EQ(*wxBLACK, At(image, x0 - 6, y0 + side / 2)) << n << " " << s;
                EXPECT_EQ(*wxBLACK, At(image, x0 + side + 4, y0 + side / 2)) << n << " " << s;
                EXPECT_EQ(*wxBLACK, At(image, x0 - 2 + side / 2, y0 - 4)) << n << " " << s;
                // This is the last row inside the square: at scale 1 it covers rows 53 to 88, and
                // 55 - 3 + 36 is 88. A square one pixel too short fails here.
                EXPECT_EQ(colour, At(image, x0 - 2 + side / 2, y0 - 3 + side)) << n << " " << s;
            }
        }
    }
}

TEST_F(NodePortDrawingTest, AmbryConnectorGlyphFollowsTheIndicatorStateWhileOnline)
{
    // Universe 5 is listed but gets no data, so an ordinary output on it reports state 0. Number
    // 77, used further down, is in no list and gives state -1.
    AddUniverse(5, false);
    tsVEKNodeAmbryZel node;
    tsClickRegionList regions;
    node.FillClickRegions(regions);
    const tsClickRegion* region = FindRegion(regions, tsClickRegion::NodePort, 3);
    ASSERT_NE(nullptr, region);
    tsBidirectionalPortProperty& port = PortOf(node, 2);

    struct Case
    {
        const char* what;
        int state;
        wxColour colour; ///< invalid: nothing drawn
    };
    const Case cases[] = {
        {"universe without data", 0, wxColour(200, 0, 0)},
        {"out zero", 4, wxColour(0, 200, 0)},
        {"backup not in use", 6, wxColour(255, 128, 0)},
        {"universe not in the show", -1, wxColour()},
    };
    for (const Case& c : cases)
    {
        // Starts each case from default settings, so that mode and redundant cannot carry over
        // from the case before.
        port.EditSettings() = tsBidirectionalPortSettings{};
        OutputOn(port, c.state == -1 ? 77 : 5);
        port.EditSettings().mode =
            c.state == 4 ? tsBidirectionalPortProperty::OutZero : tsBidirectionalPortProperty::Single;
        port.EditSettings().redundant = c.state == 6;
        // The drawing is only worth judging if the settings really led to the intended state, so
        // that is asserted before any rendering.
        ASSERT_EQ(c.state, port.GetIndicatorState()) << c.what;
        for (int status : {tsNetworkItemStatus::Online, tsNetworkItemStatus::Lost})
        {
            node.SetStatus(status);
            for (double s : Scales)
            {
                const wxImage image = Render(static_cast<int>(1000 * s), static_cast<int>(100 * s),
                                             [&](wxGraphicsContext* gc)
                                             { node.DrawPorts(gc, font, AtScale(*region, s), s, true); });
                const double x0 = std::trunc((125 + 62 * 3) * s);
                const double y0 = std::trunc(55 * s);
                // For port 3 at scale 1 the column starts at 311, 55 and the glyph at 317, 69. At
                // 0.5 the column start is truncated first, 155.5 to 155 and 27.5 to 27, giving
                // 158, 34. Truncating only once at the end could land on a different pixel.
                const int x = static_cast<int>(std::trunc(x0 + 6 * s));
                const int y = static_cast<int>(std::trunc(y0 + 14 * s));
                // The glyph is about 4 units wide. Rounding up and adding 2 leaves room for
                // antialiased edges: 6 pixels at scale 1 and 4 at 0.5.
                const int box = static_cast<int>(std::ceil(4 * s)) + 2;
                const bool drawn = c.colour.IsOk() && status == tsNetworkItemStatus::Online;
                if (drawn)
                {
                    EXPECT_TRUE(HasColourIn(image, c.colour, x - 1, y - 1, x + box, y + box))
                        << c.what << " s " << s;
                }
                // Nothing but the glyph, and only inside its box.
                EXPECT_EQ(LitAll(image), LitIn(image, x - 2, y - 2, x + box + 1, y + box + 1))
                    << c.what << " s " << s;
                EXPECT_EQ(drawn, LitAll(image) > 0) << c.what << " status " << status << " s " << s;
            }
        }
    }
}

// The alias of one port must stay within its own column, and the region for the whole device must
// leave the image untouched in both passes.
TEST_F(NodePortDrawingTest, AmbryAliasIsCentredUnderItsPortAndTheDeviceRegionDrawsNothing)
{
    tsVEKNodeAmbryZel node;
    node.SetStatus(tsNetworkItemStatus::Online);
    tsClickRegionList regions;
    node.FillClickRegions(regions);
    const tsClickRegion* port2 = FindRegion(regions, tsClickRegion::NodePort, 2);
    const tsClickRegion* device = FindRegion(regions, tsClickRegion::WholeDevice, 10);
    ASSERT_NE(nullptr, port2);
    ASSERT_NE(nullptr, device);
    PortOf(node, 1).EditSettings().alias = "FOH";
    const double s = 2.0;
    const tsClickRegion r = AtScale(*port2, s);
    const wxImage image = Render(2000, 200, [&](wxGraphicsContext* gc)
                                 { node.DrawPorts(gc, font, r, s, true); });
    // The text sits in the lower part of the port's column: x0 = 249 * s, W/2 = 63.
    const int centre = static_cast<int>(249 * s) + r.m_PixelRect.width / 2;
    // At scale 2 the columns are 124 pixels apart, so the limits of 60 either side of the centre,
    // used by the two checks below, keep the text clear of the neighbouring ports.
    EXPECT_GT(LitIn(image, centre - 40, 120, centre + 40, 186), 0);
    EXPECT_EQ(0, LitIn(image, 0, 0, centre - 60, 200));
    EXPECT_EQ(0, LitIn(image, centre + 60, 0, 2000, 200));

    for (double sc : Scales)
    {
        for (bool after : {false, true})
        {
            const wxImage none = Render(static_cast<int>(1000 * sc), static_cast<int>(100 * sc),
                                        [&](wxGraphicsContext* gc)
                                        { node.DrawPorts(gc, font, AtScale(*device, sc), sc, after); });
            EXPECT_EQ(0, LitAll(none)) << sc << " " << after;
        }
    }
}

// The 24-port node

TEST_F(NodePortDrawingTest, KipVarroGlyphsOnlyInTheSecondPassAndRj45SitsOffset)
{
    tsVEKNodeKipVarro node;
    node.SetStatus(tsNetworkItemStatus::Online);
    for (int i = 0; i < 24; ++i)
    {
        tsBidirectionalPortProperty& port = PortOf(node, i);
        port.EditSettings().portType = tsBidirectionalPortProperty::TypeOutput;
        // No universe is added in this test, so the ports are put into a mode that shows a glyph
        // without one. That lets all 24 port regions be checked alike.
        port.EditSettings().mode = tsBidirectionalPortProperty::OutZero; // green circle
    }
    tsClickRegionList regions;
    node.FillClickRegions(regions); // RJ45 in bays A and B
    // There are 24 ports, so at least one more region of another kind is present, and the second
    // pass has to leave it dark.
    ASSERT_GE(regions.size(), 25u);
    for (double s : Scales)
    {
        auto draw = [&](const tsClickRegion& region, bool after)
        {
            const tsClickRegion r = AtScale(region, s);
            return Render(static_cast<int>(1000 * s), static_cast<int>(100 * s),
                          [&](wxGraphicsContext* gc) { node.DrawPorts(gc, font, r, s, after); });
        };
        for (std::size_t i = 0; i < regions.size(); ++i)
        {
            EXPECT_EQ(0, LitAll(draw(regions[i], false))) << "first pass, region " << i;
            EXPECT_EQ(regions[i].m_Kind == tsClickRegion::NodePort, LitAll(draw(regions[i], true)) > 0)
                << "second pass, region " << i;
        }
        for (int n : {1, 2})
        {
            const tsClickRegion* rj45 = FindRegion(regions, tsClickRegion::NodePort, n);
            ASSERT_NE(nullptr, rj45);
            ASSERT_EQ(tsVEKNodeKipVarro::Rj45, rj45->m_Connector);
            // A copy of the same region with only the connector changed serves as the reference.
            // Any difference between the two images then comes from the connector alone.
            tsClickRegion etherCon = *rj45;
            etherCon.m_Connector = tsVEKNodeKipVarro::EtherCon;
            const wxImage plain = draw(etherCon, true);
            const wxImage offset = draw(*rj45, true);
            ASSERT_TRUE(HasColourIn(plain, wxColour(0, 200, 0), 0, 0, plain.GetWidth(),
                                    plain.GetHeight()));
            // Glyph at (W/2 + x s - 2 s, y s + H/2 + 2 s) for an EtherCon socket.
            const int w = AtScale(etherCon, s).m_PixelRect.width;
            const int h = AtScale(etherCon, s).m_PixelRect.height;
            // w / 2 is an integer division, so an odd width loses its half pixel before the scaled
            // offset is added. Only the finished sum is truncated.
            const int gx = static_cast<int>(std::trunc(w / 2 + etherCon.m_Rect.x * s - 2 * s));
            const int gy = static_cast<int>(std::trunc(etherCon.m_Rect.y * s + h / 2 + 2 * s));
            const int box = static_cast<int>(std::ceil(4 * s)) + 2;
            EXPECT_EQ(LitAll(plain), LitIn(plain, gx - 2, gy - 2, gx + box + 1, gy + box + 1)) << s;
            // Odd ports move down by one unit and even ports up by eight. Truncation towards zero
            // gives 1 and -8 pixels at scale 1, but 0 and -4 at scale 0.5, so there the odd port's
            // glyph sits on the same row as the reference.
            const int shift = n % 2 != 0 ? static_cast<int>(std::trunc(s))
                                         : static_cast<int>(std::trunc(-8 * s));
            EXPECT_EQ(TopLitRow(plain) + shift, TopLitRow(offset)) << "port " << n << " s " << s;
        }
    }
}

// Bays A and B appear on the front, C and D on the back. The four modules cover both known
// inserts, an empty bay and an unknown kind, which must be ignored.
TEST_F(NodePortDrawingTest, KipVarroInsertsFollowTheModulesOfEachSide)
{
    tsVEKNodeKipVarro node;
    node.GetModule(tsVEKNodeKipVarro::BayA).SetValue(tsVEKNodeKipVarro::Rj45);
    node.GetModule(tsVEKNodeKipVarro::BayB).SetValue(tsVEKNodeKipVarro::EtherCon);
    node.GetModule(tsVEKNodeKipVarro::BayC).SetValue(tsVEKNodeKipVarro::Empty);
    node.GetModule(tsVEKNodeKipVarro::BayD).SetValue(3); // unknown kind
    auto solid = [](const wxColour& colour)
    {
        // A flat colour stays the same when stretched to the size of a bay, so a probe at the
        // centre can be compared exactly.
        wxImage image(8, 8);
        image.SetRGB(wxRect(0, 0, 8, 8), colour.Red(), colour.Green(), colour.Blue());
        return wxBitmap(image);
    };
    const wxColour etherCon(230, 0, 0);
    const wxColour rj45(0, 230, 0);
    // The list is indexed by kind of picture: the device's own two pictures come first, then the
    // EtherCon insert at 2 and the RJ45 insert at 3. White in the first two places would show up
    // at once if a bay took the wrong entry.
    const std::vector<wxBitmap> pictures{solid(*wxWHITE), solid(*wxWHITE), solid(etherCon),
                                         solid(rj45)};
    const wxColour emptyBay(0, 0, 104);
    for (double s : Scales)
    {
        auto side = [&](bool front, const std::vector<wxBitmap>& list)
        {
            return Render(static_cast<int>(1000 * s), static_cast<int>(100 * s),
                          [&](wxGraphicsContext* gc) { node.DrawPortSymbols(gc, s, front, list); });
        };
        // Centre of a bay whose left edge is at `left` units: 203 by 66 units from 13 or 14 down.
        auto centre = [&](const wxImage& image, int left, int top)
        {
            // Left edge and width are truncated separately, then the half width is added as a real
            // number and the sum truncated again. For the bay at 229, 13 this gives 330, 46 at
            // scale 1 and 114 + 50.5, so 164, by 6 + 16.5, so 22, at scale 0.5.
            return At(image, static_cast<int>(std::trunc(left * s) + std::trunc(203 * s) / 2),
                      static_cast<int>(std::trunc(top * s) + std::trunc(66 * s) / 2));
        };
        const wxImage front = side(true, pictures);
        EXPECT_EQ(rj45, centre(front, 229, 13)) << s;
        EXPECT_EQ(etherCon, centre(front, 482, 13)) << s;
        // Bay A ends at 229 + 203 = 432 and bay B starts at 482, so column 450 lies between them
        // and must stay black.
        EXPECT_EQ(*wxBLACK, At(front, static_cast<int>(450 * s), static_cast<int>(40 * s))) << s;
        const wxImage back = side(false, pictures);
        EXPECT_EQ(emptyBay, centre(back, 315, 14)) << s;
        // Bay C ends at 518 and bay D starts at 570, so everything from 560 on belongs to the
        // unknown module.
        EXPECT_EQ(0, LitIn(back, static_cast<int>(560 * s), 0, back.GetWidth(), back.GetHeight()))
            << "an unknown module draws nothing, s " << s;
        // A view without the inserts rasterised draws only the empty bays.
        const wxImage bare = side(true, {pictures[0], pictures[1]});
        EXPECT_EQ(0, LitAll(bare)) << s;
    }
}

/// One side of a device as the device view draws it: what goes under the picture, the shipped
/// picture at that scale, then what goes over it.
wxImage RenderSide(tsVEKNode& node, bool front, double s, const std::vector<wxBitmap>& inserts,
                   const wxFont& font)
{
    const wxString svg = front ? node.GetFrontSvg() : node.GetBackSvg();
    // The size is truncated to whole pixels, for example 139 high for 139.5 at scale 1.5. The
    // picture is rasterised at exactly this size, so drawing it later needs no further scaling.
    const wxSize size(static_cast<int>(1000 * s), static_cast<int>(93 * s));
    const wxBitmap picture = wxBitmapBundle::FromSVG(svg.utf8_str().data(), size).GetBitmap(size);
    EXPECT_TRUE(picture.IsOk());
    tsClickRegionList regions;
    node.FillClickRegions(regions);
    std::vector<wxBitmap> pictures{picture, picture};
    // The inserts must follow the two device pictures, because DrawPortSymbols expects them from
    // index 2 on. With an empty list only the device pictures are passed.
    pictures.insert(pictures.end(), inserts.begin(), inserts.end());
    return Render(size.x, size.y,
                  [&](wxGraphicsContext* gc)
                  {
                      node.DrawPortSymbols(gc, s, front, pictures);
                      for (bool after : {false, true})
                      {
                          for (std::size_t i = 0; i < regions.size(); ++i)
                          {
                              if (regions[i].m_Side ==
                                  (front ? tsClickRegion::Front : tsClickRegion::Back))
                              {
                                  node.DrawPorts(gc, font, AtScale(regions[i], s), s, after);
                              }
                          }
                          // The picture goes between the two passes. What was drawn before it
                          // shows only through its transparent parts, while the second pass lies
                          // on top.
                          if (!after)
                          {
                              gc->DrawBitmap(picture, 0, 0, size.x, size.y);
                          }
                      }
                  });
}

// The shipped pictures are drawn over the inserts and the indicator squares: each must show
// through a window of the picture, in its own colour, where the model draws it.
TEST_F(NodePortDrawingTest, InsertsAndIndicatorSquaresShowThroughTheShippedPictures)
{
    const wxColour etherCon(230, 0, 0);
    const wxColour rj45(0, 230, 0);
    auto solid = [](const wxColour& colour)
    {
        wxImage image(8, 8);
        image.SetRGB(wxRect(0, 0, 8, 8), colour.Red(), colour.Green(), colour.Blue());
        return wxBitmap(image);
    };
    const std::vector<wxBitmap> inserts{solid(etherCon), solid(rj45)};
    tsVEKNodeKipVarro kip;
    kip.GetModule(tsVEKNodeKipVarro::BayA).SetValue(tsVEKNodeKipVarro::Rj45);
    kip.GetModule(tsVEKNodeKipVarro::BayB).SetValue(tsVEKNodeKipVarro::EtherCon);
    kip.GetModule(tsVEKNodeKipVarro::BayC).SetValue(tsVEKNodeKipVarro::EtherCon);
    kip.GetModule(tsVEKNodeKipVarro::BayD).SetValue(tsVEKNodeKipVarro::Rj45);
    struct Bay
    {
        bool front;
        int left;
        int top;
        wxColour colour;
    };
    // Left and top are the bay corners in unscaled units. The colours alternate on each side, so
    // swapped bays or exchanged inserts do not pass.
    const Bay bays[] = {{true, 229, 13, rj45},
                        {true, 482, 13, etherCon},
                        {false, 315, 14, etherCon},
                        {false, 570, 14, rj45}};
    const wxColour indicator(200, 40, 200);
    tsVEKNodeAmbryZel ambry;
    for (int i = 0; i < ambry.Ports().Count(); ++i)
    {
        tsBidirectionalPortProperty& port = PortOf(ambry, i);
        port.EditSettings().portType = tsBidirectionalPortProperty::TypeInput;
        port.EditSettings().led.mode = 1;
        port.EditSettings().led.colour = indicator;
    }
    for (double s : {0.7, 1.0, 1.5})
    {
        SCOPED_TRACE(s);
        const wxImage kipFront = RenderSide(kip, true, s, inserts, font);
        const wxImage kipBack = RenderSide(kip, false, s, inserts, font);
        for (const Bay& bay : bays)
        {
            const int x0 = static_cast<int>(bay.left * s);
            const int y0 = static_cast<int>(bay.top * s);
            // The picture may cover part of a bay, so one matching pixel anywhere in its 203 by 66
            // units is enough. An exact probe at the centre would depend on the artwork.
            EXPECT_TRUE(HasColourIn(bay.front ? kipFront : kipBack, bay.colour, x0, y0,
                                    x0 + static_cast<int>(203 * s), y0 + static_cast<int>(66 * s)))
                << (bay.front ? "front bay at " : "back bay at ") << bay.left;
        }
        const wxImage ambryFront = RenderSide(ambry, true, s, {}, font);
        for (int n = 1; n <= ambry.Ports().Count(); ++n)
        {
            const int x0 = static_cast<int>((125 + 62 * n) * s);
            const int y0 = static_cast<int>(55 * s);
            // The square starts two pixels before this box, and at scale 1 its 36 pixels end
            // exactly where the 34 of the box do, so the search stays within the indicator there.
            EXPECT_TRUE(HasColourIn(ambryFront, indicator, x0, y0, x0 + static_cast<int>(34 * s),
                                    y0 + static_cast<int>(34 * s)))
                << "port " << n;
        }
        // The comparison is exact because s is taken from the literal 1.0 in the list. The images
        // are written for viewing by eye, and the test does not depend on them.
        if (s == 1.0)
        {
            kipFront.SaveFile(testing_support::ArtifactDir() + "/kipvarro-front-drawn.png",
                              wxBITMAP_TYPE_PNG);
            ambryFront.SaveFile(testing_support::ArtifactDir() + "/ambry-front-drawn.png",
                                wxBITMAP_TYPE_PNG);
        }
    }
}

// Each letter stands in a box of 12 by 16 units just left of its bay: 218 and 470 on the front for
// bays starting at 229 and 482, 304 and 559 on the back for 315 and 570.
TEST_F(NodePortDrawingTest, KipVarroBayLettersAreWhiteOnTheirOwnSide)
{
    tsVEKNodeKipVarro node;
    for (double s : {1.0, 2.0})
    {
        auto letters = [&](bool front)
        {
            return Render(static_cast<int>(1000 * s), static_cast<int>(100 * s),
                          [&](wxGraphicsContext* gc) { node.DrawPortTexts(gc, s, front); });
        };
        auto box = [&](const wxImage& image, int x, int y)
        {
            return LitIn(image, static_cast<int>(x * s), static_cast<int>(y * s),
                         static_cast<int>((x + 12) * s), static_cast<int>((y + 16) * s));
        };
        const wxImage front = letters(true);
        EXPECT_GT(box(front, 218, 22), 0) << s;
        EXPECT_GT(box(front, 470, 22), 0) << s;
        // The two boxes do not overlap, so their sum counts no pixel twice, and equality with the
        // total means there is no text elsewhere, such as the letters of the other side.
        EXPECT_EQ(LitAll(front), box(front, 218, 22) + box(front, 470, 22)) << s;
        EXPECT_TRUE(HasColourIn(front, *wxWHITE, static_cast<int>(218 * s),
                                static_cast<int>(22 * s), static_cast<int>(230 * s),
                                static_cast<int>(38 * s)));
        const wxImage back = letters(false);
        EXPECT_GT(box(back, 304, 14), 0) << s;
        EXPECT_GT(box(back, 559, 14), 0) << s;
        EXPECT_EQ(LitAll(back), box(back, 304, 14) + box(back, 559, 14)) << s;
    }
}
} // namespace

TEST(NodePortLabel, SpeedTextsAndDrawing)
{
    const std::pair<int, const char*> speeds[] = {
        {10, "10"}, {100, "100"}, {1000, "1G"}, {2500, "2G5"}, {0, ""}, {255, ""}, {10000, ""}};
    // The texts need no GUI, so they are checked before the skip below and are covered on machines
    // without a display too. A speed that is not in the known set must give an empty text.
    for (const auto& [speed, text] : speeds)
    {
        EXPECT_EQ(text, tsVEKNodePortDrawing::SpeedLabel(speed)) << speed;
    }
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    const wxFont font = GetAppFont(1);
    // Centred on (40, 20), its height about size x 10 units; nothing for a speed without text.
    const wxImage drawn =
        Render(80, 40,
               [&](wxGraphicsContext* gc)
               { tsVEKNodePortDrawing::DrawSpeedLabel(gc, 1000, 40, 20, 2.0, font); });
    // At size 2.0 the text is about 20 units high, so it fills roughly rows 10 to 30 around the
    // centre. Asking for more than 10 lit pixels rules out a stray dot.
    EXPECT_GT(LitIn(drawn, 30, 10, 50, 30), 10);
    EXPECT_EQ(0, LitIn(drawn, 0, 0, 20, 40));
    EXPECT_EQ(At(drawn, 0, 0), *wxBLACK);
    const wxImage none =
        Render(80, 40,
               [&](wxGraphicsContext* gc)
               { tsVEKNodePortDrawing::DrawSpeedLabel(gc, 255, 40, 20, 2.0, font); });
    EXPECT_EQ(0, LitAll(none));
}

// A zoomed device lists its settings summary, one line every 4 units down.
TEST(NodeInformation, SummaryLinesAtFourUnitSteps)
{
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    tsVEKNode node;
    for (int i = 0; i < 3; ++i)
    {
        node.Ports().Add(std::make_unique<tsNodePortShell>(i, tsNodePortShell::Output));
    }
    wxArrayString lines;
    node.Model().SettingsSummary(lines);
    // Each of the three ports gives one summary line. The rows probed below rely on that number.
    ASSERT_EQ(3u, lines.size());
    // At 10 pixels per unit the lines stand at 0, 40 and 80.
    const wxImage image = Render(400, 130, [&](wxGraphicsContext* gc)
                                 {
                                     // DrawInformation takes no font, so scale and font are set on
                                     // the context beforehand. With a factor of 10, the step of 4
                                     // units becomes 40 pixels.
                                     gc->Scale(10.0, 10.0);
                                     gc->SetFont(GetAppFont(1), *wxWHITE);
                                     node.DrawInformation(gc, 10.0);
                                 });
    EXPECT_GT(LitIn(image, 0, 0, 400, 30), 0);
    EXPECT_GT(LitIn(image, 0, 40, 400, 70), 0);
    EXPECT_GT(LitIn(image, 0, 80, 400, 110), 0);
    // A fourth line would start at row 120, so this strip has to stay empty.
    EXPECT_EQ(0, LitIn(image, 0, 120, 400, 130));
}
} // namespace objects_node_port_drawing_test
