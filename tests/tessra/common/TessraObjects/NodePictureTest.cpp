// The node pictures: each rasterises at the panel frame's size, and a click at the centre of
// each port region lands on that port's socket and hits that port.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "NodeModelTestSupport.h"
#include "support/TestPaths.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_picture_test
{

namespace
{
// Both sizes are rounded up here, while BufferWidth and BufferHeight further down cut the same
// 2104.72 by 194.8 to 2104 by 194. Regions are therefore hit-tested at two slightly different
// picture sizes, and points worked out for one size should not be reused for the other.
constexpr int FrameWidth = 2105; // 2104.72 by 194.8 units, one pixel a unit
constexpr int FrameHeight = 195;

// What one model with pictures of its own must show. Region coordinates are thousandths of the
// picture's width and height, not pixels: the device region {0, 0, 140, 1000} covers the left 14
// percent at full height, about 294 of 2105 pixels.
struct PictureRow
{
    const char* className;
    bool back;       ///< has a back picture
    int portSide;    ///< side of the port regions
    int lastRegionX; ///< x of the last port's region
    wxRect device;   ///< the whole-device region
};

// A row whose portSide is Back must also have back set. The port check reads images[portSide], and
// the map would otherwise create an empty image there instead of finding the rasterised one.
const PictureRow Pictures[] = {
    {"tsVEKNodeCorrin", false, tsClickRegion::Front, 10, {0, 0, 140, 1000}},
    {"tsNRKNodeVireo", false, tsClickRegion::Front, 10, {0, 0, 140, 1000}},
    {"tsVEKNodeAmselWrenlet", false, tsClickRegion::Front, 412, {350, 0, 126, 1000}},
    {"tsVEKNodeTolva", true, tsClickRegion::Back, 209, {0, 0, 405, 1000}},
    {"tsVEKNodeQuenby", false, tsClickRegion::Front, 633, {0, 0, 1000, 1000}},
    {"tsVEKNodeOsmer", true, tsClickRegion::Back, 420, {0, 0, 1000, 1000}},
    {"tsVEKNodeHaskel", true, tsClickRegion::Back, 413, {0, 0, 1000, 1000}},
    {"tsVEKNodeAmbryZel", true, tsClickRegion::Front, 621, {0, 0, 1000, 93}},
    {"tsVEKNodeKipVarro", true, tsClickRegion::Front, 646, {0, 0, 1000, 93}},
};

class NodePictureTest : public testing_support::WxGuiTest
{
};

// Goes through wxBitmapBundle rather than the item's own RasterizeImages, so the picture texts are
// checked apart from the PNG buffers tested further down. A text that cannot be read gives an
// invalid image, so callers test IsOk before looking at pixels.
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

// True for a nearly black, nearly opaque pixel. The alpha test matters because a clear pixel may
// be stored as 0,0,0 and would pass the three colour tests alone. The image must have an alpha
// channel and the point must lie inside it.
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
        // Checks the table's back flag both ways: a missing back picture fails, and so does one
        // that the row does not expect.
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
            // Each side becomes a PNG named after the class, such as tsVEKNodeTolva-back.png.
            // Nothing in this test reads it back.
            image.SaveFile(testing_support::ArtifactDir() + "/" + row.className +
                               (side == tsClickRegion::Front ? "-front.png" : "-back.png"),
                           wxBITMAP_TYPE_PNG);
        }

        tsClickRegionList regions;
        node->FillClickRegions(regions);
        // The list holds one region for each port, in port order, and then the whole-device
        // region. This has to be an ASSERT, since the indexing below, including size() - 2 and
        // size() - 1, relies on that layout.
        ASSERT_EQ(static_cast<std::size_t>(node->Ports().Count()) + 1, regions.size());
        const wxImage& ports = images[row.portSide];
        for (int i = 0; i < node->Ports().Count(); ++i)
        {
            SCOPED_TRACE(i);
            const tsClickRegion& region = regions[static_cast<std::size_t>(i)];
            // Region numbers count from 1 while ports are indexed from 0, so port 0 carries number
            // 1.
            EXPECT_EQ(i + 1, region.m_Number);
            EXPECT_EQ(tsClickRegion::NodePort, region.m_Kind);
            EXPECT_EQ(row.portSide, region.m_Side);
            EXPECT_EQ(node->Ports().At(i)->GetLabel(), region.m_Text);
            // Takes the region to pixels and sends its centre back through HitTest, so both
            // directions of the scaling must agree at this picture size.
            const wxRect pixels = region.ToPixels(FrameWidth, FrameHeight);
            const wxPoint centre(pixels.x + pixels.width / 2, pixels.y + pixels.height / 2);
            const tsClickRegion* hit =
                regions.HitTest(row.portSide, centre, FrameWidth, FrameHeight);
            ASSERT_NE(nullptr, hit);
            // For front-side rows the device region can cover a port too: Corrin's port at x 10
            // lies within the device's 0 to 140 at full height. The hit must still be the port, so
            // port regions have to win over the device region.
            EXPECT_EQ(tsNodeModelKit::PortAt(*node, i), hit->m_Port);
            // The 24-port node's sockets are on its inserts, which show through windows of
            // the picture.
            const bool window = std::string(row.className) == "tsVEKNodeKipVarro" &&
                                ports.GetAlpha(centre.x, centre.y) == 0;
            // A clear centre is accepted for tsVEKNodeKipVarro alone. For the other models it
            // fails, because IsSocketInsert wants an opaque pixel.
            EXPECT_TRUE(window || IsSocketInsert(ports, centre)) << centre.x << "," << centre.y;
        }
        // The last port's region is the one before the device region. The value is in thousandths,
        // so 646 is about pixel 1359 of 2105.
        EXPECT_EQ(row.lastRegionX, regions[regions.size() - 2].m_Rect.x);
        const tsClickRegion& device = regions[regions.size() - 1];
        EXPECT_EQ(row.device, device.m_Rect);
        EXPECT_EQ(tsClickRegion::WholeDevice, device.m_Kind);
        EXPECT_EQ(tsClickRegion::DeviceNumber, device.m_Number);
        // The device region is on the front even in rows whose port regions are on the back.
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
        // Not even the whole-device region is added for these models, so HitTest has nothing to
        // find on them.
        EXPECT_EQ(0u, regions.size());
        EXPECT_TRUE(node->GetBackSvg().empty());
    }
}

TEST_F(NodePictureTest, PlainItemShowsTheGenericPanelOnly)
{
    // Uses the base class itself, so what is checked here is what a derived item gets when it
    // overrides no picture method.
    tsNetworkItem item;
    const wxString generic = tsNetworkItem::GetGenericPictureSvg();
    EXPECT_EQ(generic, item.GetFrontSvg());
    EXPECT_TRUE(item.GetBackSvg().empty());
    EXPECT_EQ(0, item.GetExtraImageCount());
    // The item counts no extra pictures, yet asking for the text of one still gives the generic
    // panel. Callers must go by GetExtraImageCount, not by whether the text is empty.
    EXPECT_EQ(generic, item.GetExtraImageSvg(0));
    EXPECT_EQ(1, item.GetImageCount());

    const wxImage image = Rasterise(generic);
    ASSERT_TRUE(image.IsOk());
    // The probe points below are fixed pixel positions and hold only at this size, with one pixel
    // a unit.
    ASSERT_EQ(wxSize(FrameWidth, FrameHeight), image.GetSize());
    ASSERT_TRUE(image.HasAlpha());
    // The body colour is red 0, green 0 and blue 0x4d, which is 77. Blue may differ by 2, so 75 to
    // 79 pass, while red, green and full opacity must match exactly.
    const auto isBody = [&](int x, int y)
    {
        return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 &&
               std::abs(image.GetBlue(x, y) - 0x4d) <= 2 && image.GetAlpha(x, y) == 255;
    };
    // The colour limit leaves room for small rendering differences, but the pixel must be fully
    // opaque, so a blended edge pixel does not count as white.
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
        // Only alpha is compared, since the colour stored in a fully clear pixel has no visible
        // meaning.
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
    // The count includes the front picture, so a model that falls back to the generic one still
    // has 1, and tsVEKNodeTolva has 2 with its back.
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
        // The whole texts are compared, so a model with its own picture must differ from the
        // generic one and the others must return it unchanged.
        EXPECT_EQ(row.generic, node->GetFrontSvg() == generic);
        EXPECT_EQ(row.images, node->GetImageCount());
    }
}

// The buffers hold the picture at its own size, cut to whole pixels.
constexpr int BufferWidth = 2104;
constexpr int BufferHeight = 194;

/// The picture's own size (its width and height attributes), cut to whole pixels.
wxSize OwnSize(const wxString& svg)
{
    // Finds the first match in the text, so the outermost element has to carry the attribute
    // before any inner one does. The blank in the search string keeps "width" from matching inside
    // "stroke-width". An attribute that is not found gives 0.
    auto attribute = [&](const char* name)
    {
        const int at = svg.Find(wxString(" ") + name + "=\"");
        double value = 0;
        if (at != wxNOT_FOUND)
        {
            // The offset skips the name plus three characters: the blank, the equals sign and the
            // quote. For width="40.9" this leaves 40.9, which the cast below cuts to 40. ToCDouble
            // reads the decimal point the same way in every locale.
            svg.Mid(static_cast<std::size_t>(at) + std::strlen(name) + 3)
                .BeforeFirst('"')
                .ToCDouble(&value);
        }
        return static_cast<int>(value);
    };
    return wxSize(attribute("width"), attribute("height"));
}

// Gives an invalid image for an empty or undecodable buffer, so callers test IsOk first. The
// stream reads the string's bytes in place, which is fine because decoding ends before the
// function returns.
wxImage DecodePng(const std::string& png)
{
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
    {
        // wxImage takes ownership of the handler. The lookup before it keeps repeated calls from
        // registering a second one.
        wxImage::AddHandler(new wxPNGHandler);
    }
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image;
    if (png.empty() || !image.LoadFile(in, wxBITMAP_TYPE_PNG))
    {
        return wxImage();
    }
    return image;
}

TEST_F(NodePictureTest, EveryModelRasterisesItsPicturesIntoPngBuffersThatHitItsPorts)
{
    // Walks the factory's own model list, so a newly added model is tested without a change here.
    for (const tsNodeModelInfo& model : tsNetworkItemFactory::Models())
    {
        SCOPED_TRACE(model.className);
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateModel(model));
        ASSERT_NE(nullptr, node);
        EXPECT_TRUE(node->GetFrontImage().empty()) << "empty until rasterised";
        node->RasterizeImages();
        std::map<int, wxImage> images;
        images[tsClickRegion::Front] = DecodePng(node->GetFrontImage());
        // Without a back text the buffer must stay empty, and no Back entry goes into the map. The
        // count check in the region loop depends on that absence.
        if (node->GetBackSvg().empty())
        {
            EXPECT_TRUE(node->GetBackImage().empty());
        }
        else
        {
            images[tsClickRegion::Back] = DecodePng(node->GetBackImage());
        }
        for (const auto& [side, image] : images)
        {
            SCOPED_TRACE(side);
            ASSERT_TRUE(image.IsOk());
            const wxString svg =
                side == tsClickRegion::Front ? node->GetFrontSvg() : node->GetBackSvg();
            // The expected size is read from the picture text itself, so this holds for every
            // model, including the one left out of the fixed-size check below.
            EXPECT_EQ(OwnSize(svg), image.GetSize());
            if (std::string(model.className) != "tsVEKNodeKipVarro") // its own frames
            {
                EXPECT_EQ(wxSize(BufferWidth, BufferHeight), image.GetSize());
            }
            EXPECT_TRUE(image.HasAlpha());
        }
        for (int extra = 0; extra < node->GetExtraImageCount(); ++extra)
        {
            const wxImage image = DecodePng(node->GetExtraImage(extra));
            ASSERT_TRUE(image.IsOk()) << extra;
            EXPECT_EQ(OwnSize(node->GetExtraImageSvg(extra)), image.GetSize()) << extra;
        }
        // An index one past the last extra picture must give an empty buffer.
        EXPECT_TRUE(node->GetExtraImage(node->GetExtraImageCount()).empty());

        tsClickRegionList regions;
        node->FillClickRegions(regions);
        for (std::size_t i = 0; i < regions.size(); ++i)
        {
            const tsClickRegion& region = regions[i];
            if (region.m_Kind != tsClickRegion::NodePort)
            {
                continue;
            }
            SCOPED_TRACE(region.m_Number);
            // Fails when a port region names a side that has no picture. It must come before
            // images[region.m_Side], which would add an empty entry for that side.
            ASSERT_EQ(1u, images.count(region.m_Side));
            const wxRect pixels = region.ToPixels(BufferWidth, BufferHeight);
            const wxPoint centre(pixels.x + pixels.width / 2, pixels.y + pixels.height / 2);
            const tsClickRegion* hit =
                regions.HitTest(region.m_Side, centre, BufferWidth, BufferHeight);
            ASSERT_NE(nullptr, hit);
            EXPECT_EQ(region.m_Port, hit->m_Port);
            // The hit is checked twice: against the pointer the region holds, and against the
            // node's port at that number less one. A region that is numbered for one port but
            // points to another fails here.
            EXPECT_EQ(tsNodeModelKit::PortAt(*node, region.m_Number - 1), hit->m_Port);
            // The 24-port node's sockets are on its inserts, under windows of the picture.
            const bool window = std::string(model.className) == "tsVEKNodeKipVarro" &&
                                images[region.m_Side].GetAlpha(centre.x, centre.y) == 0;
            EXPECT_TRUE(window || IsSocketInsert(images[region.m_Side], centre))
                << centre.x << "," << centre.y;
        }
    }
}

/// A network item whose picture texts the test sets.
class PictureItem : public tsNetworkItem
{
public:
    wxString GetFrontSvg() override
    {
        // Counts each read of the front text, which lets the drawing test below tell a cached
        // picture from one made again.
        ++frontReads;
        return front;
    }
    wxString GetBackSvg() override { return back; }
    int GetExtraImageCount() const override { return static_cast<int>(extras.size()); }
    wxString GetExtraImageSvg(int index) override
    {
        // at() throws for an index outside the list, so asking for more pictures than
        // GetExtraImageCount reports fails the test.
        return extras.at(static_cast<std::size_t>(index));
    }

    wxString front;
    wxString back;
    std::vector<wxString> extras;
    int frontReads = 0;
};

TEST_F(NodePictureTest, MissingOrUnreadablePictureTextsLeaveTheirBuffersEmpty)
{
    const wxString generic = tsNetworkItem::GetGenericPictureSvg();
    // The fractional width shows the cut: 40.9 must give 40 pixels, not 41.
    const wxString small = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40.9\" "
                           "height=\"20\"><rect width=\"40\" height=\"20\" fill=\"#f00\"/></svg>";
    // Well-formed, but 90000000 squared is 8.1e15 pixels. The text opens and the buffer cannot be
    // allocated, so a different message is expected than for unreadable text.
    const wxString huge = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90000000\" "
                          "height=\"90000000\"/>";
    // One set of texts with the expected buffer sizes. extraSizes runs parallel to extras, so both
    // lists need the same length in a row for all its pictures to be checked.
    struct Case
    {
        const char* name;
        wxString front;
        wxString back;
        std::vector<wxString> extras;
        wxSize frontSize; ///< wxDefaultSize: empty buffer
        wxSize backSize;
        std::vector<wxSize> extraSizes;
        // Compared as a whole, so each unreadable text must print its message exactly once and an
        // empty text must print nothing.
        const char* output; ///< what goes to the standard output
    };
    const wxSize none = wxDefaultSize;
    const wxSize frame(BufferWidth, BufferHeight);
    // clang-format off
    const Case cases[] = {
        {"front only", generic, "", {}, frame, none, {}, ""},
        {"sizes are cut to whole pixels", small, generic, {}, wxSize(40, 20), frame, {}, ""},
        {"no texts", "", "", {}, none, none, {}, ""},
        {"not SVG", "<svg", "plain text", {}, none, none, {},
         "Could not open SVG image.\nCould not open SVG image.\n"},
        {"too large to allocate", huge, "", {}, none, none, {}, "Could not alloc image buffer.\n"},
        {"extra pictures, one broken", "", "", {generic, "<x/>", small}, none, none,
         {frame, none, wxSize(40, 20)}, "Could not open SVG image.\n"},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PictureItem item;
        item.front = c.front;
        item.back = c.back;
        item.extras = c.extras;
        // Only the rasterising runs between starting and ending the capture, so the compared
        // output comes from that call alone.
        testing::internal::CaptureStdout();
        item.RasterizeImages();
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
        // A failing ASSERT in here leaves only the lambda, so the remaining pictures of the case
        // are still checked.
        const auto expectPicture = [](const std::string& png, const wxSize& size)
        {
            if (size == wxDefaultSize)
            {
                EXPECT_TRUE(png.empty());
                return;
            }
            const wxImage image = DecodePng(png);
            ASSERT_TRUE(image.IsOk());
            EXPECT_EQ(size, image.GetSize());
        };
        expectPicture(item.GetFrontImage(), c.frontSize);
        expectPicture(item.GetBackImage(), c.backSize);
        for (std::size_t i = 0; i < c.extraSizes.size(); ++i)
        {
            SCOPED_TRACE(i);
            // A broken extra picture keeps its place: in the last case index 1 is empty while
            // index 2 still holds the 40 by 20 picture. Later pictures must not move up.
            expectPicture(item.GetExtraImage(static_cast<int>(i)), c.extraSizes[i]);
        }
        EXPECT_TRUE(item.GetExtraImage(static_cast<int>(c.extras.size())).empty());
        EXPECT_TRUE(item.GetExtraImage(-1).empty());
    }

    // Rasterising again follows the texts as they are now.
    PictureItem item;
    item.front = generic;
    item.extras = {generic};
    item.RasterizeImages();
    ASSERT_FALSE(item.GetFrontImage().empty());
    // The first run filled both buffers, so the second has to clear the front and drop the extra
    // picture, not merely skip the texts that are gone.
    item.front.clear();
    item.extras.clear();
    item.RasterizeImages();
    EXPECT_TRUE(item.GetFrontImage().empty());
    EXPECT_TRUE(item.GetExtraImage(0).empty());
}

TEST_F(NodePictureTest, DrawingMakesTheBitmapsFromTheBuffersAndNeverReadsTheTextAgain)
{
    // The context draws through the DC into the bitmap, so they are declared in this order and
    // destroyed in reverse. The drawn pixels are not examined, only the item's state afterwards.
    wxBitmap target(300, 300);
    wxMemoryDC dc(target);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    ASSERT_TRUE(gc);
    for (const bool withBack : {false, true})
    {
        SCOPED_TRACE(withBack);
        PictureItem item;
        item.front = tsNetworkItem::GetGenericPictureSvg();
        item.back = withBack ? item.front : wxString();
        // Read before drawing, because drawing changes the width when there is a back picture:
        // 2104 / 10 in whole numbers gives 210. Without a back picture this earlier value must
        // stay.
        const double width = item.GetWidth();
        // Nothing was rasterised beforehand, so the first drawing has to fill the buffers itself,
        // reading the front text once.
        item.DrawPicture(gc.get(), 1.0F);
        ASSERT_TRUE(item.GetFrontBitmap().IsOk());
        EXPECT_EQ(wxSize(BufferWidth, BufferHeight), item.GetFrontBitmap().GetSize());
        EXPECT_EQ(withBack, item.GetBackBitmap().IsOk());
        EXPECT_FALSE(item.GetFrontImage().empty());
        EXPECT_EQ(1, item.frontReads);
        // Device pictures with a back side give the object a tenth of their pixel size.
        EXPECT_EQ(withBack ? BufferWidth / 10 : width, item.GetWidth());

        // With the text now unreadable, another read would raise the counter, and a picture made
        // from it would lose the valid bitmap. Two more drawings must do neither.
        item.front = "<not svg";
        item.DrawPicture(gc.get(), 1.0F);
        item.DrawPicture(gc.get(), 1.0F);
        EXPECT_EQ(1, item.frontReads);
        EXPECT_TRUE(item.GetFrontBitmap().IsOk());
    }
    // Rasterised before the first drawing (the view does so): drawing reads no text.
    PictureItem item;
    item.front = tsNetworkItem::GetGenericPictureSvg();
    item.RasterizeImages();
    item.DrawPicture(gc.get(), 1.0F);
    // The single read belongs to RasterizeImages, and the drawing after it adds none.
    EXPECT_EQ(1, item.frontReads);
    EXPECT_TRUE(item.GetFrontBitmap().IsOk());
    // A picture that does not rasterise draws nothing and is not tried on every drawing.
    PictureItem broken;
    broken.front = "<not svg";
    testing::internal::CaptureStdout();
    broken.DrawPicture(gc.get(), 1.0F);
    broken.DrawPicture(gc.get(), 1.0F);
    // Two drawings give one message and one read, so the item must remember that it has tried. An
    // empty buffer alone cannot tell a failed attempt from none.
    EXPECT_EQ("Could not open SVG image.\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, broken.frontReads);
    EXPECT_FALSE(broken.GetFrontBitmap().IsOk());
}

TEST(ClickRegionTest, RectanglesAreCutToThePictureAndHitOnTheirSideOnly)
{
    // The rectangle runs from 990 to 1040 thousandths, past the right edge at 1000, so only 10 of
    // its 50 are left after the cut.
    tsClickRegion region(nullptr, wxRect(990, 0, 50, 1000), 1, nullptr, tsClickRegion::NodePort,
                         tsClickRegion::Back);
    EXPECT_EQ("", region.m_Text);
    EXPECT_EQ(wxRect(990, 0, 10, 100), region.ToPixels(1000, 100));
    // The cut scales with the picture: at 2000 pixels wide the region starts at 1980 and is 20
    // wide, twice the values at 1000.
    EXPECT_EQ(wxRect(1980, 0, 20, 100), region.ToPixels(2000, 100));
    tsClickRegionList list;
    // The list owns a copy, so the local region is left as it was.
    list.Append(std::make_unique<tsClickRegion>(region));
    EXPECT_EQ(nullptr, list.HitTest(tsClickRegion::Front, wxPoint(995, 50), 1000, 100));
    EXPECT_NE(nullptr, list.HitTest(tsClickRegion::Back, wxPoint(995, 50), 1000, 100));
    // At this size the region covers x 990 to 999, so 985 misses on the correct side while 995
    // hits.
    EXPECT_EQ(nullptr, list.HitTest(tsClickRegion::Back, wxPoint(985, 50), 1000, 100));
}
} // namespace

} // namespace objects_node_picture_test
