// The node pictures: each rasterises at the panel frame's size, and a click at the centre of
// each port region lands on that port's socket and hits that port.
#include <cstdlib>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <wx/bmpbndl.h>
#include <wx/image.h>

#include "NodeModelTestSupport.h"
#include "support/TestPaths.h"
#include "TessraObjects/tsClickRegion.h"
#include "TessraObjects/tsNetworkItemFactory.h"
#include "support/WxTest.h"

namespace
{
constexpr int FrameWidth = 2105; // 2104.72 by 194.8 units, one pixel a unit
constexpr int FrameHeight = 195;

struct PictureRow
{
    const char* className;
    bool back;       ///< has a back picture
    int portSide;    ///< side of the port regions
    int lastRegionX; ///< x of the last port's region
    wxRect device;   ///< the whole-device region
};

const PictureRow Pictures[] = {
    {"tsVEKNodeCorrin", false, tsClickRegion::Front, 10, {0, 0, 140, 1000}},
    {"tsNRKNodeVireo", false, tsClickRegion::Front, 10, {0, 0, 140, 1000}},
    {"tsVEKNodeAmselWrenlet", false, tsClickRegion::Front, 412, {350, 0, 126, 1000}},
    {"tsVEKNodeTolva", true, tsClickRegion::Back, 209, {0, 0, 405, 1000}},
    {"tsVEKNodeQuenby", false, tsClickRegion::Front, 633, {0, 0, 1000, 1000}},
    {"tsVEKNodeOsmer", true, tsClickRegion::Back, 420, {0, 0, 1000, 1000}},
    {"tsVEKNodeHaskel", true, tsClickRegion::Back, 413, {0, 0, 1000, 1000}},
};

class NodePictureTest : public testing_support::WxGuiTest
{
};

wxImage Rasterise(const wxString& svg)
{
    const wxBitmapBundle bundle =
        wxBitmapBundle::FromSVG(svg.utf8_str().data(), wxSize(FrameWidth, FrameHeight));
    if (!bundle.IsOk())
    {
        return wxImage();
    }
    return bundle.GetBitmap(wxSize(FrameWidth, FrameHeight)).ConvertToImage();
}

bool IsSocketInsert(const wxImage& image, const wxPoint& p)
{
    return image.GetRed(p.x, p.y) < 40 && image.GetGreen(p.x, p.y) < 40 &&
           image.GetBlue(p.x, p.y) < 40 && image.GetAlpha(p.x, p.y) > 200;
}

TEST_F(NodePictureTest, EachPictureRasterisesAndEveryPortRegionHitsItsSocket)
{
    for (const PictureRow& row : Pictures)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateByClassName(row.className));
        ASSERT_NE(nullptr, node);
        std::map<int, wxImage> images;
        images[tsClickRegion::Front] = Rasterise(node->GetFrontSvg());
        EXPECT_EQ(row.back, !node->GetBackSvg().empty());
        if (row.back)
        {
            images[tsClickRegion::Back] = Rasterise(node->GetBackSvg());
        }
        for (const auto& [side, image] : images)
        {
            ASSERT_TRUE(image.IsOk()) << side;
            EXPECT_EQ(FrameWidth, image.GetWidth());
            EXPECT_EQ(FrameHeight, image.GetHeight());
            image.SaveFile(testing_support::ArtifactDir() + "/" + row.className +
                               (side == tsClickRegion::Front ? "-front.png" : "-back.png"),
                           wxBITMAP_TYPE_PNG);
        }

        tsClickRegionList regions;
        node->FillClickRegions(regions);
        ASSERT_EQ(static_cast<std::size_t>(node->GetPortCount()) + 1, regions.size());
        const wxImage& ports = images[row.portSide];
        for (int i = 0; i < node->GetPortCount(); ++i)
        {
            SCOPED_TRACE(i);
            const tsClickRegion& region = regions[static_cast<std::size_t>(i)];
            EXPECT_EQ(i + 1, region.m_Number);
            EXPECT_EQ(tsClickRegion::NodePort, region.m_Kind);
            EXPECT_EQ(row.portSide, region.m_Side);
            EXPECT_EQ(node->GetPortProperty(i)->GetLabel(), region.m_Text);
            const wxRect pixels = region.ToPixels(FrameWidth, FrameHeight);
            const wxPoint centre(pixels.x + pixels.width / 2, pixels.y + pixels.height / 2);
            const tsClickRegion* hit =
                regions.HitTest(row.portSide, centre, FrameWidth, FrameHeight);
            ASSERT_NE(nullptr, hit);
            EXPECT_EQ(tsNodeModelKit::PortAt(*node, i), hit->m_Port);
            EXPECT_TRUE(IsSocketInsert(ports, centre)) << centre.x << "," << centre.y;
        }
        EXPECT_EQ(row.lastRegionX, regions[regions.size() - 2].m_Rect.x);
        const tsClickRegion& device = regions[regions.size() - 1];
        EXPECT_EQ(row.device, device.m_Rect);
        EXPECT_EQ(tsClickRegion::WholeDevice, device.m_Kind);
        EXPECT_EQ(tsClickRegion::DeviceNumber, device.m_Number);
        EXPECT_EQ(tsClickRegion::Front, device.m_Side);
        EXPECT_EQ(nullptr, device.m_Port);
        // Beside the sockets the front hits the device, not a port.
        const tsClickRegion* body = regions.HitTest(
            tsClickRegion::Front, wxPoint(device.ToPixels(FrameWidth, FrameHeight).x + 2, 10),
            FrameWidth, FrameHeight);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(tsClickRegion::WholeDevice, body->m_Kind);
    }
}

TEST_F(NodePictureTest, ModelsWithoutOwnPicturesAddNoRegions)
{
    for (const char* model : {"tsVEKNodeVeshel", "tsVEKPlayVaultOrla", "tsVEKNodePell",
                              "tsColtanNodeDunlin", "tsNRKNodeGorran"})
    {
        SCOPED_TRACE(model);
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateByClassName(model));
        tsClickRegionList regions;
        node->FillClickRegions(regions);
        EXPECT_EQ(0u, regions.size());
        EXPECT_TRUE(node->GetBackSvg().empty());
    }
}

TEST_F(NodePictureTest, PlainItemShowsTheGenericPanelOnly)
{
    tsNetworkItem item;
    const wxString generic = tsNetworkItem::GetGenericPictureSvg();
    EXPECT_EQ(generic, item.GetFrontSvg());
    EXPECT_TRUE(item.GetBackSvg().empty());
    EXPECT_EQ(0, item.GetExtraImageCount());
    EXPECT_EQ(generic, item.GetExtraImageSvg(0));
    EXPECT_EQ(1, item.GetImageCount());

    const wxImage image = Rasterise(generic);
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(wxSize(FrameWidth, FrameHeight), image.GetSize());
    ASSERT_TRUE(image.HasAlpha());
    const auto isBody = [&](int x, int y)
    {
        return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 &&
               std::abs(image.GetBlue(x, y) - 0x4d) <= 2 && image.GetAlpha(x, y) == 255;
    };
    const auto isWhite = [&](int x, int y)
    {
        return image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 &&
               image.GetBlue(x, y) > 240 && image.GetAlpha(x, y) == 255;
    };
    // Body between the rack ears, clear outside it and at its rounded corners.
    for (const wxPoint p :
         {wxPoint(1000, 20), wxPoint(60, 97), wxPoint(2045, 97), wxPoint(1000, 180)})
    {
        EXPECT_TRUE(isBody(p.x, p.y)) << p.x << "," << p.y;
    }
    for (const wxPoint p : {wxPoint(20, 97), wxPoint(2085, 97), wxPoint(55, 9), wxPoint(2049, 185)})
    {
        EXPECT_EQ(0, image.GetAlpha(p.x, p.y)) << p.x << "," << p.y;
    }
    // White shapes on it: display frame, a light, a vent slot, the socket.
    for (const wxPoint p :
         {wxPoint(130, 97), wxPoint(640, 97), wxPoint(1112, 97), wxPoint(1850, 97)})
    {
        EXPECT_TRUE(isWhite(p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(NodePictureTest, OnlyModelsWithoutOwnPicturesFallBackToTheGenericOne)
{
    const struct
    {
        const char* className;
        bool generic;
        int images;
    } rows[] = {
        {"tsVEKNodeVeshel", true, 1},    {"tsVEKNodePell", true, 1},
        {"tsColtanNodeDunlin", true, 1}, {"tsNRKNodeGorran", true, 1},
        {"tsVEKNodeCorrin", false, 1},   {"tsVEKNodeTolva", false, 2},
    };
    const wxString generic = tsNetworkItem::GetGenericPictureSvg();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateByClassName(row.className));
        ASSERT_NE(nullptr, node);
        ASSERT_FALSE(node->GetFrontSvg().empty());
        EXPECT_EQ(row.generic, node->GetFrontSvg() == generic);
        EXPECT_EQ(row.images, node->GetImageCount());
    }
}

TEST(ClickRegionTest, RectanglesAreCutToThePictureAndHitOnTheirSideOnly)
{
    tsClickRegion region(nullptr, wxRect(990, 0, 50, 1000), 1, nullptr, tsClickRegion::NodePort,
                         tsClickRegion::Back);
    EXPECT_EQ("", region.m_Text);
    EXPECT_EQ(wxRect(990, 0, 10, 100), region.ToPixels(1000, 100));
    EXPECT_EQ(wxRect(1980, 0, 20, 100), region.ToPixels(2000, 100));
    tsClickRegionList list;
    list.Append(std::make_unique<tsClickRegion>(region));
    EXPECT_EQ(nullptr, list.HitTest(tsClickRegion::Front, wxPoint(995, 50), 1000, 100));
    EXPECT_NE(nullptr, list.HitTest(tsClickRegion::Back, wxPoint(995, 50), 1000, 100));
    EXPECT_EQ(nullptr, list.HitTest(tsClickRegion::Back, wxPoint(985, 50), 1000, 100));
}
} // namespace
