// The device view: how its pictures and regions are placed, what the pointer box says, what a
// drop on a port or on the device's body assigns, where a click goes, and what it keeps.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "Canvas/tsDraggedObjects.h"
#include "Canvas/tsNetworkItemCanvas.h"
#include "Canvas/tsNetworkItemPictureCache.h"
#include "Canvas/tsNetworkItemViewGeometry.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/WxTest.h"

namespace network_item_view_test
{
namespace Geo = tsNetworkItemViewGeometry;

// A 1000 x 100 panel picture: the view scales it to its width.
const char* const kPanelSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" )"
                              R"(height="100"><rect width="1000" height="100" fill="#fff"/></svg>)";

// A device of the maker with four bidirectional ports and one output port on its front, a body
// region under them, and a back picture unless told otherwise.
class Device : public tsVEKNodeV3
{
public:
    // Builds ports 0 to 3 as bidirectional and port 4 as the output, labelled "Port 1" to "Port
    // 5". The type string matters to the tests because it becomes the first half of the picture
    // keys, as in "VEK Node A_front".
    explicit Device(const wxString& type, bool back = true) : m_Back(back)
    {
        SetItemType(type);
        for (int i = 0; i < 4; ++i)
        {
            auto port = std::make_unique<tsBidirectionalPortProperty>();
            port->Init(this, wxString::Format("Port %d", i + 1), wxString(), 3, 0x200, true, i);
            // The base class is handed a plain pointer while m_Ports keeps the ownership, so the
            // port has to stay at one address for the device's whole life.
            AddProperty(port.get());
            Ports().Add(*port);
            m_Ports.push_back(std::move(port));
        }
        m_Output.Init(this, "Port 5", wxString(), 3, 0x200, true, 4);
        AddProperty(&m_Output);
        Ports().Add(m_Output);
    }
    wxString GetFrontSvg() override { return kPanelSvg; }
    // An empty text stands for having no back picture, and the page is then laid out with the
    // front alone.
    wxString GetBackSvg() override { return m_Back ? wxString(kPanelSvg) : wxString(); }
    // Rectangles are in the units of the 1000 x 100 picture, not in pixels; the view scales them.
    // The order of appending is the order the tests index by: 0 to 3 are the bidirectional ports,
    // 4 is the output port and 5 is the body.
    void FillClickRegions(tsClickRegionList& regions) override
    {
        ++m_Fills;
        for (int i = 0; i < 4; ++i)
        {
            // The ports are 150 units apart, so they start at 100, 250, 400 and 550.
            regions.Append(std::make_unique<tsClickRegion>(
                this, wxRect(100 + 150 * i, 20, 50, 40), i, m_Ports[static_cast<size_t>(i)].get(),
                tsClickRegion::NodePort, tsClickRegion::Front));
        }
        regions.Append(std::make_unique<tsClickRegion>(this, wxRect(800, 20, 50, 40), 4,
                                                       &m_Output, tsClickRegion::NodePort,
                                                       tsClickRegion::Front));
        // Last, so that the ports on it are found first.
        regions.Append(std::make_unique<tsClickRegion>(this, wxRect(0, 0, 1000, 100), 10,
                                                       nullptr, tsClickRegion::WholeDevice,
                                                       tsClickRegion::Front));
    }
    tsBidirectionalPortProperty& Port(int i) { return *m_Ports[static_cast<size_t>(i)]; }
    // Counts the calls of FillClickRegions, so a test can tell whether a paint asked for the
    // regions again.
    int m_Fills = 0;

private:
    bool m_Back;
    std::vector<std::unique_ptr<tsBidirectionalPortProperty>> m_Ports;
    tsOutputPortProperty m_Output;
};

// A switch with one slave unit.
class Switch : public Device
{
public:
    Switch() : Device("VEK Switch Main")
    {
        // The count stays 1 even while m_Slave is null, so the view has to cope with a unit that
        // is announced but not there.
        Model().Scheme().slaveUnitCount = [] { return 1; };
        // The lambda reads m_Slave when it is called, so a test may set or clear the unit after
        // construction. It also holds this, so a Switch must stay where it was built.
        Model().Scheme().slaveUnit = [this](int) { return m_Slave; };
    }
    // Not owned; the test keeps the slave unit alive and clears this before deleting it.
    tsNetworkItem* m_Slave = nullptr;
};

// The width is the client width less 80 * s, held between 0 and 1750 * s, and the height follows
// the picture's proportions. Once the limit cuts the width, the shift is half of client width less
// picture width: for 2000 that is (2000 - 1750) / 2 = 125. At 1832 it therefore jumps from 0
// straight to 41.
TEST(NetworkItemViewGeometry, PicturesFillTheViewUpToTheirWidestAndThenCentre)
{
    struct Case
    {
        int clientWidth;
        double s;
        int width, height, shift;
    } const cases[] = {
        {1000, 1.0, 920, 92, 0},   // 40 on either side
        {2000, 1.0, 1750, 175, 125},
        {1830, 1.0, 1750, 175, 0}, // exactly at the widest: not shifted yet
        {1832, 1.0, 1750, 175, 41}, // the shift counts from the left margin
        {2000, 2.0, 1840, 184, 0},
        {4000, 2.0, 3500, 350, 250},
        {60, 1.0, 0, 0, 0}, // too narrow: nothing, not a negative size
    };
    for (const Case& c : cases)
    {
        const Geo::Fit fit = Geo::FitPicture(c.clientWidth, c.s, 1000, 100);
        EXPECT_EQ(fit.width, c.width) << c.clientWidth << " at " << c.s;
        EXPECT_EQ(fit.height, c.height) << c.clientWidth << " at " << c.s;
        EXPECT_EQ(fit.shift, c.shift) << c.clientWidth << " at " << c.s;
    }
    // A picture without width has no scale to work out, so the fit must come back empty instead of
    // dividing by zero.
    EXPECT_EQ(Geo::FitPicture(1000, 1.0, 0, 100).width, 0) << "an empty bitmap";
}

TEST(NetworkItemViewGeometry, RegionsPagesAndPointerLines)
{
    const Geo::Fit fit = Geo::FitPicture(1000, 1.0, 1000, 100);
    // At scale 0.92 the left edge is 40 + 92 = 132 and the top 40 + 18.4, cut to 58. The size of
    // 46 x 36.8 becomes 46 x 36: fractions are dropped, not rounded.
    EXPECT_EQ(Geo::RegionToPixels(wxRect(100, 20, 50, 40), fit.scale, 40, 40, 0),
              wxRect(132, 58, 46, 36));
    // Here the shift is added to the left margin: 40 + 125 + 175 = 340. The width of 87.5 is cut
    // to 87.
    EXPECT_EQ(Geo::RegionToPixels(wxRect(100, 20, 50, 40), 1750 / 1000.0, 40, 40, 125),
              wxRect(340, 75, 87, 70));

    // Front only: 40 + ph + 40; a second device adds 10 and its pictures.
    EXPECT_EQ(Geo::PageHeight(1000, 1.0, 10.0, {{true, false}}), 40 + 92 + 40);
    EXPECT_EQ(Geo::PageHeight(1000, 1.0, 10.0, {{true, true}}), 40 + 92 + 10 + 92 + 40);
    EXPECT_EQ(Geo::PageHeight(1000, 1.0, 10.0, {{true, true}, {true, false}}),
              40 + 92 + 10 + 92 + 10 + 92 + 40);
    // The third argument is the picture's width divided by its height, 10 for the panel. A ratio
    // of zero gives no height to divide out, so the page is empty.
    EXPECT_EQ(Geo::PageHeight(1000, 1.0, 0.0, {{true, false}}), 0);
    EXPECT_EQ(Geo::PageHeight(1000, 1.0, 10.0, {}), 0);

    EXPECT_EQ(Geo::ValueTextLines(" a | b "), (std::vector<wxString>{"a", "b"}));
    EXPECT_EQ(Geo::ValueTextLines("single"), (std::vector<wxString>{"single"}));
    EXPECT_EQ(Geo::ValueLineTop(58, 36, 0, 1.0), 58);
    EXPECT_EQ(Geo::ValueLineTop(58, 120, 1, 1.0), 78) << "tall regions start their lines lower";

    EXPECT_EQ(Geo::PictureKey("VEK Node", 0), "VEK Node_front");
    EXPECT_EQ(Geo::PictureKey("VEK Node", 1), "VEK Node_back");
    // Indexes from 2 on are extra pictures numbered from 1, so index 3 is the second of them.
    EXPECT_EQ(Geo::PictureKey("VEK Node", 3), "VEK Node_extra2");
}

// Opens the view on a device and paints it into a bitmap, so positions, colours and texts can be
// checked without a real screen paint. Devices are locals of the test body and die before TearDown
// runs, which means each view outlives the device it shows.
class NetworkItemView : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The pixel numbers in the tests hold for scale 1 only. The override is static, so
        // TearDown has to put it back to 0 for the tests that follow.
        tsNetworkItemCanvas::SetScaleOverride(1.0F);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The drag list is global and holds plain pointers to the universes. It is emptied
            // first, so that neither the next test nor the view can find one that m_Universes is
            // about to free.
            gDraggedObjects.clear();
            if (m_View != nullptr)
            {
                m_View->Destroy();
                m_View = nullptr;
            }
            m_Universes.clear();
            tsNetworkItemCanvas::SetScaleOverride(0.0F);
        }
        WxFrameTest::TearDown();
    }
    tsNetworkItemCanvas* Open(tsNetworkItem* device)
    {
        m_View = new tsNetworkItemCanvas(m_Frame, 77, "Device (2.0.0.10)", device, &m_Pool);
        // Painting once here means the regions, their pixel rectangles and the pictures can be
        // read as soon as Open returns.
        Draw();
        return m_View;
    }
    // One paint of the page as it would be 1000 pixels wide.
    wxImage Draw()
    {
        wxBitmap target(1000, 600, 24);
        {
            // The inner block ends the drawing before the bitmap is read: the graphics context
            // goes first, then the memory DC, which lets go of the bitmap. Converting it while
            // still selected would not be reliable.
            wxMemoryDC dc(target);
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            m_View->Render(gc.get(), 1000);
        }
        return target.ConvertToImage();
    }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    // The universe stays owned by m_Universes. Each is held by its own pointer, so those already
    // put into a drag list stay valid while the vector grows.
    tsUniverse* Universe(int number)
    {
        auto universe = std::make_unique<tsUniverse>(false, 0);
        universe->SetUniverseType(0);
        universe->SetUniverseNumber(static_cast<std::uint32_t>(number));
        universe->ApplyType();
        m_Universes.push_back(std::move(universe));
        return m_Universes.back().get();
    }
    const tsClickRegion& Region(std::size_t i) { return m_View->GetRegions()[i]; }
    // Works in view pixels with whole-number halves: the first port, 46 x 36 at 132, 58, gives
    // 155, 76.
    static wxPoint Middle(const tsClickRegion& region)
    {
        const wxRect& r = region.m_PixelRect;
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }

    kbPool m_Pool;
    tsNetworkItemCanvas* m_View = nullptr;
    std::vector<std::unique_ptr<tsUniverse>> m_Universes;
};

TEST_F(NetworkItemView, DrawsFrontAndBackWithTheRegionsWhereTheDeviceSaysAndDescribesItself)
{
    Device device("VEK Node A");
    // The four bytes are 2, 0, 0 and 10 from the highest down, the same address as in the page
    // name.
    device.SetIpAddress(0x0200000A);
    Open(&device);
    // Body, four ports, the output port; the first port 50 x 40 units at 100, 20.
    ASSERT_EQ(m_View->GetRegions().size(), 6U);
    // The body covers the whole picture, so its rectangle is also where the front picture lies.
    EXPECT_EQ(Region(5).m_PixelRect, wxRect(40, 40, 920, 92));
    EXPECT_EQ(Region(0).m_PixelRect, wxRect(132, 58, 46, 36));
    m_View->Relayout(1000);
    EXPECT_EQ(m_View->GetVirtualSize().y, 40 + 92 + 10 + 92 + 40);
    EXPECT_EQ(m_View->GetPictures().size(), 2U);
    EXPECT_EQ(m_View->GetPictures().KeyAt(0), "VEK Node A_front");
    EXPECT_EQ(m_View->GetPictures().KeyAt(1), "VEK Node A_back");

    tsTabInfo info;
    m_View->FillTabInfo(info);
    EXPECT_EQ(info.m_PageKind, "tsNetworkItemCanvas");
    EXPECT_EQ(info.m_Name, "Device (2.0.0.10)");
    EXPECT_EQ(info.m_IpAddress, 0x0200000AU);

    // A device that changed its ports gets its regions asked for again on the next paint.
    const int fills = device.m_Fills;
    // One paint answers the flag: it asks for the regions exactly once and clears the flag, so
    // further paints do not ask again.
    device.SetRegionsChanged(true);
    Draw();
    EXPECT_EQ(device.m_Fills, fills + 1);
    EXPECT_FALSE(device.HaveRegionsChanged());
}

TEST_F(NetworkItemView, AFrontOnlyDeviceHasAPageOfOnePicture)
{
    Device device("VEK Node B", false);
    Open(&device);
    m_View->Relayout(1000);
    EXPECT_EQ(m_View->GetVirtualSize().y, 40 + 92 + 40);
    EXPECT_EQ(m_View->GetPictures().size(), 1U);
}

TEST_F(NetworkItemView, ThePointerBoxShowsTheValueLinesThenTheAliasOrTheLabel)
{
    Device device("VEK Node A");
    // An input port without a mode reads "Input | Disabled".
    tsBidirectionalPortSettings& first = device.Port(0).EditSettings();
    first.portType = tsBidirectionalPortProperty::TypeInput;
    first.input.mode = 0;
    first.alias = "Stage left";
    // Copies the whole settings, so both ports read the same and differ only in the alias that is
    // cleared next.
    device.Port(1).EditSettings() = first;
    device.Port(1).EditSettings().alias.clear();
    Open(&device);
    struct Case
    {
        std::size_t region;
        std::vector<wxString> texts;
    } const cases[] = {
        {0, {"Input", "Disabled", "Stage left"}},
        {1, {"Input", "Disabled", "Port 2"}}, // no alias: the label
    };
    for (const Case& c : cases)
    {
        const wxPoint at = Middle(Region(c.region));
        // The pointer takes fractions of a pixel, and a position between two pixels must still hit
        // the region.
        m_View->SetPointer(at.x + 0.4, at.y - 0.4);
        const tsClickRegion* hover = m_View->FindHoverRegion(&device, tsClickRegion::Front);
        ASSERT_NE(hover, nullptr);
        // The body lies under this point too. The port is found because the device appended it
        // earlier.
        EXPECT_EQ(hover->m_Port, &device.Port(static_cast<int>(c.region)));
        EXPECT_EQ(tsNetworkItemCanvas::HoverTexts(*hover), c.texts);
    }
    EXPECT_EQ(m_View->FindHoverRegion(&device, tsClickRegion::Back), nullptr)
        << "the back picture has no regions";
    // This point lies in the 40 pixel margin, outside the body as well.
    m_View->SetPointer(5, 5);
    EXPECT_EQ(m_View->FindHoverRegion(&device, tsClickRegion::Front), nullptr);
    Draw(); // the box itself, over a port and nowhere
}

TEST_F(NetworkItemView, UniversesDroppedOnTheBodyFillThePortsInRegionOrder)
{
    Device device("VEK Node A");
    Open(&device);
    gDraggedObjects = {Universe(11), Universe(12), Universe(13)};
    // Below the ports, inside the body.
    const wxRect body = Region(5).m_PixelRect;
    // With the body at 40, 40 and 92 high this is the point 45, 129. The ports end at y = 93, so
    // only the body can be hit.
    EXPECT_TRUE(m_View->OnDropObjects(body.x + 5, body.GetBottom() - 2, DraggedObjectsText));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(device.Port(i).GetShortcutText(), wxString::Format("o,s,%d sACN", 11 + i));
    }
    EXPECT_FALSE(device.Port(3).GetShortcutText().StartsWith("o,s,")) << "three for three";
}

TEST_F(NetworkItemView, EachPortShowsItsStateOverThePictureAndADropChangesIt)
{
    Device device("VEK Node A");
    Open(&device);
    const wxRect first = Region(0).m_PixelRect;
    const wxRect output = Region(4).m_PixelRect;
    wxImage page = Draw();
    // The state is a bar along the top edge of the region, so two pixels down is inside it. The
    // point is 155, 60 for the first port.
    const wxColour before = At(page, first.x + first.width / 2, first.y + 2);
    EXPECT_EQ(before, tsNetworkItem::GetPortStateColour(device.Port(0)));
    // Twenty pixels down the white panel must show through, which proves the bar does not cover
    // the whole region.
    EXPECT_EQ(At(page, first.x + first.width / 2, first.y + 20), *wxWHITE) << "below the bar";
    EXPECT_EQ(At(page, output.x + output.width / 2, output.y + 2),
              tsNetworkItem::GetPortStateColour(*Region(4).m_Port));

    gDraggedObjects = {Universe(31)};
    ASSERT_TRUE(m_View->OnDropObjects(first.x + 5, first.y + 5, DraggedObjectsText));
    // The drop changes the port only; the bitmap is a copy, so a new paint is needed to see the
    // new colour.
    page = Draw();
    const wxColour after = At(page, first.x + first.width / 2, first.y + 2);
    EXPECT_EQ(after, tsNetworkItem::GetPortStateColour(device.Port(0)));
    EXPECT_NE(after, before) << "an input or disabled port became an output";
}

TEST_F(NetworkItemView, DropsOnPortsTakeTheFirstUniverseAndOtherDropsAreRefusedOrIgnored)
{
    Device device("VEK Node A");
    Open(&device);
    const wxPoint second = Middle(Region(1));
    const wxPoint output = Middle(Region(4));

    // The list is still empty here, since every test leaves it cleared. The marker text alone does
    // not make a drop.
    EXPECT_FALSE(m_View->OnDropObjects(second.x, second.y, DraggedObjectsText))
        << "nothing dragged";
    gDraggedObjects = {Universe(21), Universe(22)};
    EXPECT_FALSE(m_View->OnDropObjects(second.x, second.y, "a file name"))
        << "text from outside is not our drag";
    EXPECT_FALSE(m_View->OnDropObjects(output.x, output.y, DraggedObjectsText))
        << "an output port takes nothing";
    // Taking a drop and acting on it are separate: in the margin the view answers true although no
    // port is there to change.
    EXPECT_TRUE(m_View->OnDropObjects(5, 5, DraggedObjectsText)) << "no region: taken, no effect";

    EXPECT_TRUE(m_View->OnDropObjects(second.x, second.y, DraggedObjectsText));
    // Two universes were dragged, but a single port takes just the first, 21; the second is not
    // passed on to the next port.
    EXPECT_EQ(device.Port(1).GetShortcutText(), "o,s,21 sACN");
    EXPECT_TRUE(device.IsSelected()) << "the drop clicks the port";
}

TEST_F(NetworkItemView, AClickOnASlaveUnitsPortSelectsItsSwitch)
{
    Switch master;
    Device slave("VEK Switch Slave");
    slave.SetMasterUnit(&master);
    master.m_Slave = &slave;
    m_Pool.Add(&master, false, false);
    m_Pool.Add(&slave, false, false);
    Open(&master);
    ASSERT_EQ(m_View->GetDevices().size(), 2U);
    // Six regions for each device, the switch's first, so the slave unit's begin at index 6.
    ASSERT_EQ(m_View->GetRegions().size(), 12U);
    EXPECT_EQ(m_View->GetPictures().size(), 4U);
    EXPECT_EQ(m_View->GetPictures().KeyAt(2), "VEK Switch Slave_front")
        << "the slave unit's own picture";
    // Index 7 is the slave unit's second port, in the same place on its picture as region 1 on the
    // switch's.
    const tsClickRegion& port = Region(7);
    ASSERT_EQ(port.m_Device, &slave);
    // The slave's front picture starts 2 * 92 pixels and two gaps of 10 lower than the switch's,
    // 204 in all, so it must be more than 184 below.
    EXPECT_GT(port.m_PixelRect.y, Region(1).m_PixelRect.y + 2 * 92) << "below the switch";
    const wxPoint at = Middle(port);
    m_View->SetPointer(at.x, at.y);
    // The click takes no position of its own; it acts on the one set by SetPointer just before.
    m_View->ClickAt();
    EXPECT_TRUE(master.IsSelected());
    EXPECT_FALSE(slave.IsSelected());
    // Both devices are locals, while the pool belongs to the fixture and lives longer, so they
    // must leave it before the test ends.
    m_Pool.Remove(&slave, false, false);
    m_Pool.Remove(&master, false, false);
}

TEST_F(NetworkItemView, AClickIsAPressAndAReleaseInsideTheView)
{
    Device device("VEK Node A");
    m_Pool.Add(&device, false, false);
    Open(&device);
    m_View->SetSize(1000, 600);
    const wxPoint port = Middle(Region(0));
    // Sends a made-up mouse event straight to the view and returns once it has been handled, so
    // the state can be checked right after.
    auto send = [this](wxEventType type, const wxPoint& at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(m_View);
        m_View->ProcessWindowEvent(event);
    };
    struct Case
    {
        const char* what;
        bool leaveBetween;
        bool selected;
    } const cases[] = {
        {"press and release on the port", false, true},
        {"the pointer left the view in between", true, false},
    };
    for (const Case& c : cases)
    {
        // The first case leaves the device selected, which would hide a wrong result in the
        // second.
        device.SetSelected(false, false);
        send(wxEVT_LEFT_DOWN, port);
        EXPECT_EQ(m_View->GetMouseState(), tsNetworkItemCanvas::Pressed) << c.what;
        if (c.leaveBetween)
        {
            // Leaving cancels the press for good: coming back with the next motion does not
            // restore it, so the release on the port selects nothing.
            send(wxEVT_MOTION, wxPoint(-20, -20));
            EXPECT_EQ(m_View->GetMouseState(), tsNetworkItemCanvas::Outside) << c.what;
            send(wxEVT_MOTION, port);
        }
        send(wxEVT_LEFT_UP, port);
        EXPECT_EQ(device.IsSelected(), c.selected) << c.what;
    }
    m_Pool.Remove(&device, false, false);
}

TEST_F(NetworkItemView, ADeletedSlaveUnitEmptiesTheWholeView)
{
    Switch master;
    // Held by a pointer so that it can be deleted in the middle of the test, while the view is
    // open.
    auto slave = std::make_unique<Device>("VEK Switch Slave");
    master.m_Slave = slave.get();
    Open(&master);
    ASSERT_EQ(m_View->GetDevices().size(), 2U);
    // The switch has to forget the unit before it is deleted, or its slaveUnit callback would hand
    // out a dead pointer.
    master.m_Slave = nullptr;
    slave.reset();
    // The switch is still alive, yet it goes as well: the view drops everything it shows and does
    // not try to carry on with the rest.
    EXPECT_TRUE(m_View->GetDevices().empty());
    EXPECT_EQ(m_View->GetRegions().size(), 0U);
    Draw(); // nothing of the gone device is touched
    tsTabInfo info;
    m_View->FillTabInfo(info);
    EXPECT_EQ(info.m_IpAddress, 0U);
}

TEST(NetworkItemPictureCache, KeysBelongToADeviceAndThePicturesStopAtFortySlots)
{
    testing_support::EnsureWxBase();
    std::string png;
    ASSERT_TRUE(RasteriseSvgToPng(kPanelSvg, png));
    tsNetworkItemPictureCache cache;
    // Only the addresses of these numbers matter; they stand in for devices as keys, and the
    // values are not used.
    int a = 0;
    int b = 0;
    // Two devices of one type share the decoding; each keeps its own slot.
    EXPECT_TRUE(cache.Get(&a, 0, "T_front", png).IsOk());
    EXPECT_TRUE(cache.Get(&b, 0, "T_front", png).IsOk());
    // Both calls pass the same key and the same bytes, so the second takes the picture already
    // decoded but still fills a slot of its own.
    EXPECT_EQ(cache.GetDecodeCount(), 1);
    EXPECT_EQ(cache.size(), 2U);
    // A different picture under the same key is not taken for the other device's.
    std::string other;
    ASSERT_TRUE(RasteriseSvgToPng(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" )"
                                  R"(height="10"><rect width="10" height="10"/></svg>)",
                                  other));
    int c = 0;
    // The bytes decide as well as the key. Reusing the panel's picture here would give its width
    // of 1000 instead of 10.
    EXPECT_EQ(cache.Get(&c, 0, "T_front", other).GetWidth(), 10);
    EXPECT_FALSE(cache.Get(&c, 1, "T_back", "not a picture").IsOk());
    EXPECT_FALSE(cache.Get(&c, 1, "T_back", "not a picture").IsOk());
    // The three are the panel, the small picture and the broken one. The failure is remembered, so
    // the second try does not count.
    EXPECT_EQ(cache.GetDecodeCount(), 3) << "a broken picture is decoded once";

    std::vector<int> devices(60);
    // The loop has to go by reference: each element's own address is the key, and a copy would not
    // give 60 different devices.
    for (int& device : devices)
    {
        EXPECT_TRUE(cache.Get(&device, 2, "T_extra1", png).IsOk());
    }
    // Each of the 60 requests got a usable picture although they exceed the slots, so a full cache
    // still serves new devices without growing.
    EXPECT_EQ(cache.size(), tsNetworkItemPictureCache::SlotCount);
}
} // namespace network_item_view_test
