// The 18-port gigabit switch on screen: its pictures with its ports drawn on them (each port's
// mark in the colour of its VLAN, white in a loop), its plan view, and its grid with a slave
// unit, whose cell edits reach that unit's ports only. The pictures are kept for a look.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/propgrid/propgrid.h>

#include "DrawingKit.h"
#include "Switches/SwitchTestKit.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_zel_picture_test
{

namespace
{
// Click regions are laid out on a picture 1000 units wide, so at this width one unit is 2105 /
// 1000 = 2.105 pixels, which is the scale the port tests use.
constexpr int PictureWidth = 2105;
constexpr int PictureHeight = 195;

class ZelPictureTest : public switch_test::SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        std::string why;
        // GTEST_SKIP inside SetUp keeps the test body from running, so without a usable GUI no
        // test here gets as far as creating a frame or a graphics context.
        if (!testing_support::EnsureWxGui(&why))
        {
            GTEST_SKIP() << why;
        }
    }
};

TEST_F(ZelPictureTest, PortsAreDrawnInTheirVlanColourOnBothSides)
{
    auto* bryn = AddSwitch<tsVEKSwitchBrynZel>();
    tsVLAN* vlan = AddVlan(12, "Video", wxColour(30, 90, 220));
    bryn->GetSwitchPortProperty(2)->SetVlanId(12);
    bryn->GetSwitchPortProperty(9)->SetVlanId(12);
    AttachVlanToPorts(vlan, &pool);
    // Port 10 is put in a trunk loop with port 11, which makes its colour white whatever its VLAN.
    // The last check of this test depends on it.
    bryn->GetSwitchPortProperty(10)->SetModeAndPartner(tsSwitchPimPortProperty::TrunkLoop, 11, false);
    bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());

    tsClickRegionList regions;
    bryn->FillClickRegions(regions);
    const double scale = PictureWidth / 1000.0;
    wxFont font(wxFontInfo(10));
    for (int side : {tsClickRegion::Front, tsClickRegion::Back})
    {
        const wxString svg = side == tsClickRegion::Front ? bryn->GetFrontSvg() : bryn->GetBackSvg();
        // The SVG is rasterised at the size of the target image, so DrawBitmap below does not
        // rescale it and the sampled pixel positions stay exact.
        const wxBitmapBundle bundle =
            wxBitmapBundle::FromSVG(svg.utf8_str().data(), wxSize(PictureWidth, PictureHeight));
        ASSERT_TRUE(bundle.IsOk());
        const wxBitmap picture = bundle.GetBitmap(wxSize(PictureWidth, PictureHeight));
        const wxImage image = drawing_kit::Render(
            PictureWidth, PictureHeight,
            [&](wxGraphicsContext* gc)
            {
                // The pass with false as last argument goes under the picture and shows only where
                // the picture is transparent. The pass with true follows the bitmap and lies on
                // top of it; drawing the bitmap last would cover that pass too.
                for (std::size_t i = 0; i < regions.size(); ++i)
                {
                    if (regions[i].m_Side == side)
                    {
                        bryn->DrawPorts(gc, font, regions[i], scale, false);
                    }
                }
                gc->DrawBitmap(picture, 0, 0, PictureWidth, PictureHeight);
                for (std::size_t i = 0; i < regions.size(); ++i)
                {
                    if (regions[i].m_Side == side)
                    {
                        bryn->DrawPorts(gc, font, regions[i], scale, true);
                    }
                }
            });
        image.SaveFile(testing_support::ArtifactDir() +
                           (side == tsClickRegion::Front ? "/zel-bryn-front-ports.png"
                                                         : "/zel-bryn-back-ports.png"),
                       wxBITMAP_TYPE_PNG);
        // Each port's mark sits above the picture's socket row, where the picture is plain.
        for (std::size_t i = 0; i < regions.size(); ++i)
        {
            const tsClickRegion& region = regions[i];
            if (region.m_Side != side)
            {
                continue;
            }
            SCOPED_TRACE(region.m_Number);
            const auto* port = dynamic_cast<const tsSwitchPimPortProperty*>(region.m_Port);
            ASSERT_NE(port, nullptr);
            // The sample point lies a few pixels inside the mark, away from its edge. For a region
            // at x = 100: 107 * 2.105 = 225.2, cut to 225, then -5 + 3 gives 223. The row is the
            // same for every port: 55 * 2.105 = 115.8, cut to 115, plus 6 gives 121.
            const int x = static_cast<int>((region.m_Rect.x + 7) * scale) - 5 + 3;
            const int y = static_cast<int>(55 * scale) + 3 + 3;
            EXPECT_EQ(drawing_kit::At(image, x, y), port->GetPortColour()) << x << "," << y;
        }
    }
    EXPECT_EQ(bryn->GetSwitchPortProperty(2)->GetPortColour(), wxColour(30, 90, 220));

    // The grid with the unit: its ports follow the switch's own, under the unit's heading.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bryn", wxDefaultPosition, wxSize(640, 980));
    auto* grid = new wxPropertyGrid(frame, wxID_ANY, wxDefaultPosition, wxSize(640, 980));
    // Only visible properties are added, so the name lookups below also show that the unit's
    // entries are not hidden.
    for (kbProperty* property : bryn->GetProperties())
    {
        if (!property->HasFlag(kbPROP_HIDDEN))
        {
            property->AddPropertyToPropertyGrid(grid);
        }
    }
    EXPECT_NE(grid->GetPropertyByName("Software Version0"), nullptr);
    EXPECT_NE(grid->GetPropertyByName("Unit APort 1"), nullptr);
    frame->Show();
    grid->EnsureVisible("Unit APort 1");
    // The frame paints only while events are handled, so the screenshot has to wait for this.
    testing_support::PumpEvents(300);
    testing_support::SaveScreenshot("zel-bryn-grid", frame);
    // Destroy on a frame only schedules its deletion, along with the grid it owns. The events
    // pumped next let that happen before the test ends.
    frame->Destroy();
    testing_support::PumpEvents(50);
    EXPECT_EQ(bryn->GetSwitchPortProperty(10)->GetPortColour(), *wxWHITE);
}

// The label mode of every gigabit switch model that draws port speeds: each port's link
// speed as "10", "100", "1G" or "2G5" in white, about 10 units high and centred on its place
// (rear ports moved by the "X" rule), nothing for a port without a link.
TEST_F(ZelPictureTest, PortSpeedLabelsAreWhiteAndCentredOnTheirPort)
{
    // What one port should show: the label's centre in image pixels, and whether there is a label
    // at all.
    struct Expect
    {
        wxPoint centre;
        bool label;
    };
    const double scale = PictureWidth / 1000.0;
    const wxFont font(wxFontInfo(10));
    // With the scale of 2.105 this is 21 pixels. The search box below reaches 21 pixels up and
    // down but twice that, 42, to the left and right, since a label is wider than it is high.
    const int half = static_cast<int>(10 * scale); // the label's half box, either way
    // Draws just the overlay pass, without the switch picture, and measures the lit pixels around
    // each expected centre. A pixel is lit when one of its channels exceeds 40, so the image has
    // to start out dark. The entries of expected need not match regions one to one, as only their
    // centres are used.
    const auto check = [&](tsVEKNode* device, const tsClickRegionList& regions,
                           const std::vector<Expect>& expected, const char* name)
    {
        SCOPED_TRACE(name);
        const wxImage image =
            drawing_kit::Render(PictureWidth, PictureHeight,
                                [&](wxGraphicsContext* gc)
                                {
                                    for (std::size_t i = 0; i < regions.size(); ++i)
                                    {
                                        device->DrawPorts(gc, font, regions[i], scale, true);
                                    }
                                });
        image.SaveFile(testing_support::ArtifactDir() + "/" + name + "-speed-labels.png",
                       wxBITMAP_TYPE_PNG);
        int litInBoxes = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            const wxPoint c = expected[i].centre;
            int lit = 0;
            int white = 0;
            // These start beyond opposite ends of the picture, so the first lit pixel sets both.
            // They mean nothing while lit is 0.
            int left = PictureWidth;
            int right = -1;
            for (int y = std::max(0, c.y - half); y < std::min(PictureHeight, c.y + half); ++y)
            {
                for (int x = c.x - half * 2; x < c.x + half * 2; ++x)
                {
                    const wxColour p = drawing_kit::At(image, x, y);
                    if (p.Red() > 40 || p.Green() > 40 || p.Blue() > 40)
                    {
                        ++lit;
                        left = std::min(left, x);
                        right = std::max(right, x);
                        white += p.Red() > 220 && p.Green() > 220 && p.Blue() > 220 ? 1 : 0;
                    }
                }
            }
            // Added before the early continue, so boxes without a label count as well. A lit pixel
            // inside two overlapping boxes would be counted twice and upset the total compared at
            // the end.
            litInBoxes += lit;
            if (!expected[i].label)
            {
                EXPECT_EQ(0, lit);
                continue;
            }
            // A failed ASSERT returns from this lambda only, so the remaining switches are still
            // checked. It also guards left and right, which need at least one lit pixel.
            ASSERT_GT(lit, 10);
            EXPECT_GT(white, 0); // white, not the grey of the text colour
            // The midpoint of the lit span may be off by 3 units, about 6 pixels, as glyphs such
            // as "1" do not fill their width evenly.
            EXPECT_NEAR((left + right) / 2.0, c.x, 3 * scale);
        }
        int litAll = 0;
        for (int y = 0; y < PictureHeight; ++y)
        {
            for (int x = 0; x < PictureWidth; ++x)
            {
                const wxColour p = drawing_kit::At(image, x, y);
                litAll += p.Red() > 40 || p.Green() > 40 || p.Blue() > 40 ? 1 : 0;
            }
        }
        EXPECT_EQ(litAll, litInBoxes); // nothing beside the ports (no corner text)
    };

    // First firmware: link codes 0-4 by port, as the switch's port report gives them.
    for (int ports : {10, 18})
    {
        // The conditional operator needs one common pointer type. Casting one branch to the base
        // is enough, because the other then converts implicitly.
        tsVEKSwitchV3* zel = ports == 10 ? static_cast<tsVEKSwitchV3*>(AddSwitch<tsVEKSwitchAsterZel>())
                                         : AddSwitch<tsVEKSwitchBrynZel>();
        zel->SetStatus(3);
        auto report = node_engine_test::NodeEngineTestBase::Reply(0x0011, 64);
        // Byte 43 holds the port count and the link codes follow from byte 44, one per port. With
        // 18 ports they end at byte 61.
        report[43] = static_cast<std::uint8_t>(ports);
        for (int i = 0; i < ports; ++i)
        {
            // The codes cycle through 0 to 4, so ports 0, 5, 10 and 15 get code 0 and every speed
            // code occurs on both models.
            report[44 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 5);
        }
        zel->HandleSwitchPortStatus(report);
        tsClickRegionList regions;
        zel->FillClickRegions(regions);
        std::vector<Expect> expected;
        for (std::size_t r = 0; r < regions.size(); ++r)
        {
            const tsClickRegion& region = regions[r];
            const auto* port = dynamic_cast<const tsSwitchPimPortProperty*>(region.m_Port);
            ASSERT_NE(port, nullptr);
            // Each step is cut to whole pixels as it is made, since rounding only the sum could
            // shift the centre by a pixel. A front region at x = 100 gives x = 225 and y = 115.
            double x = std::trunc((region.m_Rect.x + 7) * scale);
            double y = std::trunc(55 * scale);
            if (region.m_Side == tsClickRegion::Back)
            {
                // Rear labels are shifted according to the port's label text. From 225, 115 an "X"
                // port moves to trunc(252.4) = 252 and trunc(101.3) = 101, any other rear port to
                // 277 and 125.
                const bool xPort = port->GetLabel().StartsWith("X");
                x = std::trunc(x + (xPort ? 13 : 25) * scale);
                y = std::trunc(y + (xPort ? -6.5 : 5) * scale);
            }
            // The label sits 16 units, or 33 whole pixels, lower on both sides, so the front
            // example ends at y = 148.
            y += std::trunc(16 * scale);
            expected.push_back({wxPoint(static_cast<int>(x), static_cast<int>(y)),
                                port->GetLinkSpeedMbps() != 0});
        }
        ASSERT_EQ(static_cast<std::size_t>(ports), expected.size());
        check(zel, regions, expected, ports == 10 ? "zel-aster" : "zel-bryn");
    }
    // V2 firmware: no link speed is reported, so no label (it once drew "0").
    auto* v2 = AddSwitch<tsVEKSwitchAsterZelV2>();
    v2->SetStatus(3);
    tsClickRegionList regions;
    v2->FillClickRegions(regions);
    std::vector<Expect> expected;
    for (std::size_t r = 0; r < regions.size(); ++r)
    {
        const tsClickRegion& region = regions[r];
        if (region.m_Kind == tsClickRegion::SwitchPort)
        {
            // On this model the centre follows from the port number, not from the region's
            // rectangle. Port number 1 gives 188 * 2.105, cut to 395, then 407 after the 6-unit
            // shift, with y = 148. As no label is expected anywhere, check then requires the whole
            // image to be dark.
            expected.push_back({wxPoint(static_cast<int>(std::trunc(
                                            std::trunc((region.m_Number * 62 + 126) * scale) +
                                            6 * scale)),
                                        static_cast<int>(std::trunc(
                                            std::trunc(55 * scale) + 16 * scale))),
                                false});
        }
    }
    ASSERT_FALSE(expected.empty());
    check(v2, regions, expected, "zel-aster-v2");
}

TEST_F(ZelPictureTest, GridEditsReachTheUnitsPortsOnly)
{
    auto* bryn = AddSwitch<tsVEKSwitchBrynZel>();
    bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    // Index 1 is the second unit added, whose name is the "Unit B" prefix in the cells below.
    tsSlaveNodeProperty& unitB = bryn->SlaveProperty(1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Edits");
    auto* grid = new wxPropertyGrid(frame, wxID_ANY);
    struct Case
    {
        const char* cell;
        int port; // of unit B that takes it, -1 for none
    };
    // A cell belongs to a port when its name is the unit's name followed directly by "Port n",
    // with n from 1 to 8. The refused cells name the other unit, a port past the eighth, no port,
    // or have an extra space. The accepted one comes last, so the changed flag it leaves cannot
    // disturb the -1 cases.
    const Case cases[] = {{"Unit APort 2", -1}, {"Unit BPort 9", -1}, {"Other", -1},
                          {"Unit B Port 2", -1}, {"Unit BPort 2", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cell);
        wxPGProperty* cell = grid->Append(new wxStringProperty(c.cell, c.cell, "s7"));
        unitB.SetValueFromPGProperty(cell, nullptr);
        for (int p = 0; p < 8; ++p)
        {
            // A port of -1 equals no p, so those cases require all eight flags to be clear.
            EXPECT_EQ(unitB.GetPort(p)->IsChangedByGrid(), p == c.port) << p;
            EXPECT_FALSE(bryn->SlaveProperty(0).GetPort(p)->IsChangedByGrid());
        }
    }
    EXPECT_TRUE(unitB.GetPort(1)->GetValueText().Contains("7"));
    // The edit is queued under the key the write finds the port by, and only once.
    bryn->AddPropertyToUpdateList(unitB.GetName(), wxString());
    EXPECT_TRUE(gUpdatePropList.Contains(bryn, "Unit BPort 2"));
    EXPECT_EQ(bryn->FindPortProperty("Unit BPort 2"), unitB.GetPort(1));
    // The switch numbers this port 33, while inside its unit it is port 1, so the two kinds of
    // index must not be mixed.
    EXPECT_EQ(bryn->GetPortIndex(unitB.GetPort(1)), 33);
    EXPECT_FALSE(unitB.GetPort(1)->IsChangedByGrid());
    frame->Destroy();
    testing_support::PumpEvents(20);
}

TEST_F(ZelPictureTest, PlanViewShowsEveryPortsLinkAndVlan)
{
    auto* bryn = AddSwitch<tsVEKSwitchBrynZel>();
    bryn->SetStatus(3);
    auto report = node_engine_test::NodeEngineTestBase::Reply(0x0011, 64);
    report[43] = 18;
    // Offsets are zero-based while port names count from 1, so offset 1 is the second port.
    report[44 + 1] = 3; // Front Port 2 at 1 GBit
    report[44 + 9] = 1; // Rear Port 2 at 10 MBit
    bryn->HandleSwitchPortStatus(report);
    const wxImage image = drawing_kit::Render(
        200, 60, [&](wxGraphicsContext* gc) { bryn->DrawObjectDetails(gc, 1.0F, false); });
    image.SaveFile(testing_support::ArtifactDir() + "/zel-bryn-plan.png", wxBITMAP_TYPE_PNG);
    // Dots of 9 units at a quarter scale: the centre of port i's dot, first row and second.
    const auto dot = [](int i)
    {
        const int column = i % 8;
        const int row = i / 8;
        return wxPoint(static_cast<int>((11 + 16 * column + 3 + 4.5) * 0.25),
                       static_cast<int>(((row == 0 ? 112 : 128) + 3 + 4.5) * 0.25));
    };
    EXPECT_EQ(drawing_kit::At(image, dot(1).x, dot(1).y), wxColour(55, 177, 0));
    EXPECT_EQ(drawing_kit::At(image, dot(9).x, dot(9).y), wxColour(250, 250, 50));
    // Port 0 was given no speed in the report, so its dot has the colour for no link.
    EXPECT_EQ(drawing_kit::At(image, dot(0).x, dot(0).y), wxColour(177, 0, 0));
}
} // namespace
} // namespace objects_zel_picture_test
