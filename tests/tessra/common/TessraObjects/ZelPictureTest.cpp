// The 18-port gigabit switch on screen: its pictures with its ports drawn on them (each port's
// mark in the colour of its VLAN, white in a loop), its plan view, and its grid with a slave
// unit, whose cell edits reach that unit's ports only. The pictures are kept for a look.
#include <memory>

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
constexpr int PictureWidth = 2105;
constexpr int PictureHeight = 195;

class ZelPictureTest : public switch_test::SwitchTestBase
{
protected:
    void SetUp() override
    {
        SwitchTestBase::SetUp();
        std::string why;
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
    bryn->GetSwitchPortProperty(10)->SetModeAndPartner(tsSwitchPimPortProperty::TrunkLoop, 11, false);
    bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());

    tsClickRegionList regions;
    bryn->FillClickRegions(regions);
    const double scale = PictureWidth / 1000.0;
    wxFont font(wxFontInfo(10));
    for (int side : {tsClickRegion::Front, tsClickRegion::Back})
    {
        const wxString svg = side == tsClickRegion::Front ? bryn->GetFrontSvg() : bryn->GetBackSvg();
        const wxBitmapBundle bundle =
            wxBitmapBundle::FromSVG(svg.utf8_str().data(), wxSize(PictureWidth, PictureHeight));
        ASSERT_TRUE(bundle.IsOk());
        const wxBitmap picture = bundle.GetBitmap(wxSize(PictureWidth, PictureHeight));
        const wxImage image = drawing_kit::Render(
            PictureWidth, PictureHeight,
            [&](wxGraphicsContext* gc)
            {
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
            const int x = static_cast<int>((region.m_Rect.x + 7) * scale) - 5 + 3;
            const int y = static_cast<int>(55 * scale) + 3 + 3;
            EXPECT_EQ(drawing_kit::At(image, x, y), port->GetPortColour()) << x << "," << y;
        }
    }
    EXPECT_EQ(bryn->GetSwitchPortProperty(2)->GetPortColour(), wxColour(30, 90, 220));

    // The grid with the unit: its ports follow the switch's own, under the unit's heading.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Bryn", wxDefaultPosition, wxSize(640, 980));
    auto* grid = new wxPropertyGrid(frame, wxID_ANY, wxDefaultPosition, wxSize(640, 980));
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
    testing_support::PumpEvents(300);
    testing_support::SaveScreenshot("zel-bryn-grid", frame);
    frame->Destroy();
    testing_support::PumpEvents(50);
    EXPECT_EQ(bryn->GetSwitchPortProperty(10)->GetPortColour(), *wxWHITE);
}

TEST_F(ZelPictureTest, GridEditsReachTheUnitsPortsOnly)
{
    auto* bryn = AddSwitch<tsVEKSwitchBrynZel>();
    bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    bryn->AddSlaveUnit(new tsVEKNodeAmbryZel(), wxString());
    tsSlaveNodeProperty& unitB = bryn->SlaveProperty(1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Edits");
    auto* grid = new wxPropertyGrid(frame, wxID_ANY);
    struct Case
    {
        const char* cell;
        int port; // of unit B that takes it, -1 for none
    };
    const Case cases[] = {{"Unit APort 2", -1}, {"Unit BPort 9", -1}, {"Other", -1},
                          {"Unit B Port 2", -1}, {"Unit BPort 2", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cell);
        wxPGProperty* cell = grid->Append(new wxStringProperty(c.cell, c.cell, "s7"));
        unitB.SetValueFromPGProperty(cell, nullptr);
        for (int p = 0; p < 8; ++p)
        {
            EXPECT_EQ(unitB.GetPort(p)->IsChangedByGrid(), p == c.port) << p;
            EXPECT_FALSE(bryn->SlaveProperty(0).GetPort(p)->IsChangedByGrid());
        }
    }
    EXPECT_TRUE(unitB.GetPort(1)->GetValueText().Contains("7"));
    // The edit is queued under the key the write finds the port by, and only once.
    bryn->AddPropertyToUpdateList(unitB.GetName(), wxString());
    EXPECT_TRUE(gUpdatePropList.Contains(bryn, "Unit BPort 2"));
    EXPECT_EQ(bryn->FindPortProperty("Unit BPort 2"), unitB.GetPort(1));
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
    EXPECT_EQ(drawing_kit::At(image, dot(0).x, dot(0).y), wxColour(177, 0, 0));
}
} // namespace
} // namespace objects_zel_picture_test
