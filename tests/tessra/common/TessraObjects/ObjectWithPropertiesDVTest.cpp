/*
 * Exercises a drawable, property-holding object through a small subclass whose label and tree
 * image the tests can change. The plain tests call the caption cutter, the text scale and the row
 * colour without drawing anything. The drawing tests render through a graphics context into a
 * bitmap and judge the result by the box around its bright pixels or by single pixel colours, so
 * they allow a few pixels of play. The display scale is a global that the object reads when it is
 * constructed, so a test has to set it before making the object. The last test puts an object into
 * a real tree control and then updates the same item.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/treectrl.h>

#include "TessraObjects/Base/tsTreeItemData.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/Base/tsObjectWithPropertiesDV.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/DrawingKit.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_object_with_properties_d_v_test
{

namespace
{
// Both answers come from public fields, so a test can change the label and the image between two
// calls on the same object.
class LabelledObject : public tsObjectWithPropertiesDV
{
public:
    wxString GetTreeLabel() override { return label; }
    int GetTreeImage(int) override { return image; }
    wxString label = "first";
    int image = 2;
};

// Sets the display scale for the objects made while it lives.
class ScaleFactor
{
public:
    // The initialiser saves the global before the body overwrites it. The destructor puts it back
    // even when a failed ASSERT leaves the test early, so later tests see the old scale.
    explicit ScaleFactor(float factor) : m_Saved(gScaleFactor) { gScaleFactor = factor; }
    ~ScaleFactor() { gScaleFactor = m_Saved; }

private:
    float m_Saved;
};

TEST(ObjectWithPropertiesDV, CaptionIsCutToTheObjectWidth)
{
    struct Case
    {
        double textWidth;
        double objectWidth;
        const char* shown;
    };
    // The last two widths are too small for even one letter, yet the two dots are still expected:
    // the count of kept letters must not go below zero.
    const Case cases[] = {
        {30.0, 50.0, "abcdefghij"},
        {40.0, 50.0, "abcdefghij"},  // exactly objectWidth - 10 still fits
        {40.5, 50.0, "abcdefghi.."}, // trunc(10 * 38 / 40.5 - 1) + 1 = 9
        {80.0, 50.0, "abcd.."},      // trunc(10 * 38 / 80 - 1) + 1 = 4
        {100.0, 5.0, ".."},
        {100.0, 0.0, ".."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.textWidth << " in " << c.objectWidth);
        EXPECT_EQ(tsObjectWithPropertiesDV::FitCaption("abcdefghij", c.textWidth, c.objectWidth)
                      .utf8_string(),
                  c.shown);
    }
}

TEST(ObjectWithPropertiesDV, TextScaleAndRowColour)
{
    {
        ScaleFactor one(1.0F);
        LabelledObject object;
        EXPECT_DOUBLE_EQ(object.GetTextScale(), 1.3333333333333333);
        EXPECT_FLOAT_EQ(object.GetDisplayFactor(), 1.0F);
        wxColour colour;
        EXPECT_TRUE(object.GetRowColour(nullptr, colour));
        EXPECT_EQ(colour, wxColour(150, 150, 150));
    }
    ScaleFactor two(2.0F);
    LabelledObject object;
    EXPECT_DOUBLE_EQ(object.GetTextScale(), 2.0 * 1.3333333333333333);
    // This direct write needs no undo of its own, because the guard `two` restores the value it
    // saved at its construction.
    gScaleFactor = 3.0F; // fixed at construction
    EXPECT_DOUBLE_EQ(object.GetTextScale(), 2.0 * 1.3333333333333333);
}

class ObjectWithPropertiesDVDrawing : public testing_support::WxGuiTest
{
protected:
    // Draws through the object onto a black 400 x 100 bitmap and returns the picture.
    template <class Draw> wxImage Render(Draw draw)
    {
        return drawing_kit::Render(400, 100, draw);
    }
    // The box around every pixel brighter than black.
    static wxRect Ink(const wxImage& image)
    {
        // Left and top start beyond the far edges and right and bottom at -1, so the first bright
        // pixel sets all four. If none is found, right stays -1 and marks the picture as empty.
        int left = image.GetWidth();
        int top = image.GetHeight();
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                // The three channels are summed and must exceed 60, which drops the faintest edge
                // smoothing: (20, 20, 20) gives 60 and is ignored, (21, 20, 20) counts.
                if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 60)
                {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Both edges are inclusive, hence the + 1: a single pixel at x = 30 gives a width of 30 -
        // 30 + 1 = 1.
        return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
    }
};

TEST_F(ObjectWithPropertiesDVDrawing, ScaledTextLandsAtItsObjectCoordinatesWhateverTheScale)
{
    for (float factor : {1.0F, 2.0F})
    {
        SCOPED_TRACE(factor);
        ScaleFactor scale(factor);
        LabelledObject object;
        const wxImage image = Render(
            [&](wxGraphicsContext* gc)
            {
                gc->SetFont(GetAppFont(40), *wxWHITE);
                object.DrawScaledText(gc, "H", 30.0, 20.0);
            });
        const wxRect ink = Ink(image);
        ASSERT_FALSE(ink.IsEmpty());
        // The same bounds hold for both factors. The ink may start a little right of and below
        // (30, 20), since a glyph has space on its left and above the capital.
        EXPECT_GE(ink.GetLeft(), 30);
        EXPECT_LE(ink.GetLeft(), 38);
        EXPECT_GE(ink.GetTop(), 20);
        EXPECT_LE(ink.GetTop(), 34);
        // Point sizes come out in object units: 40 points divided by the text scale.
        double width = 0;
        double height = 0;
        // This second pass only measures; its picture is dropped. The font has to be set on the
        // context again because each rendering hands the callback its own call.
        Render(
            [&](wxGraphicsContext* gc)
            {
                gc->SetFont(GetAppFont(40), *wxWHITE);
                object.GetScaledTextExtent(gc, "H", &width, &height, nullptr, nullptr);
            });
        // The line is taller than the capital's ink, but not twice as tall.
        EXPECT_GT(height, ink.GetHeight());
        EXPECT_LT(height, 2.0 * ink.GetHeight());
        EXPECT_GT(width, 0.5 * ink.GetWidth());
        EXPECT_LT(width, 2.0 * ink.GetWidth());
    }
}

TEST_F(ObjectWithPropertiesDVDrawing, CaptionSitsUnderTheSymbolAndFitsItsWidth)
{
    ScaleFactor one(1.0F);
    LabelledObject object;
    const wxImage whole = Render([&](wxGraphicsContext* gc) { object.DrawCaption(gc, "Ab"); });
    const wxRect shortInk = Ink(whole);
    ASSERT_FALSE(shortInk.IsEmpty());
    EXPECT_GE(shortInk.GetLeft(), 2);
    EXPECT_GE(shortInk.GetTop(), 38);
    EXPECT_LE(shortInk.GetTop(), 44);

    const wxImage cut = Render([&](wxGraphicsContext* gc)
                               { object.DrawCaption(gc, "A very long caption for a node"); });
    const wxRect longInk = Ink(cut);
    ASSERT_FALSE(longInk.IsEmpty());
    // The text is far wider than the symbol, so staying within x = 50 shows that the caption was
    // cut before it was drawn.
    EXPECT_LE(longInk.GetRight(), 50);
}

TEST_F(ObjectWithPropertiesDVDrawing, LabelBoxFillsItsRectangle)
{
    ScaleFactor one(1.0F);
    LabelledObject object;
    const wxImage image = Render(
        [&](wxGraphicsContext* gc)
        {
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(wxColour(0, 0, 200)));
            gc->SetFont(GetAppFont(5), *wxWHITE);
            object.DrawLabelBox(gc, "one", "two");
        });
    // The probes sit close to the edges: y = 7 is filled and y = 9 is not, x = 319 is filled and x
    // = 321 is not. They avoid the texts, whose white would also raise the blue channel.
    EXPECT_EQ(image.GetBlue(100, 9), 0);   // below the box
    EXPECT_EQ(image.GetBlue(19, 4), 0);    // left of it
    EXPECT_EQ(image.GetBlue(319, 7), 200); // inside, away from the texts
    EXPECT_EQ(image.GetBlue(321, 4), 0);   // right of it
}

TEST_F(ObjectWithPropertiesDVDrawing, ExistingTreeItemChangesOnlyItsText)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    wxVector<wxBitmapBundle> images;
    std::vector<wxBitmapBundle> dots;
    // Four rounds, so that the images 2 and 3 used below can both exist; otherwise an unchanged
    // icon would prove little.
    for (unsigned i = 0; i < 4; ++i)
    {
        AddStatusDotIcon(GetStatusColour(i), dots);
    }
    for (const auto& dot : dots)
    {
        images.push_back(dot);
    }
    tree->SetImages(images);
    const wxTreeItemId root = tree->AddRoot("root");
    LabelledObject object;
    // An invalid item ID as the last argument asks for a new item under the root; a valid one, as
    // further down, asks for an update of that item.
    const wxTreeItemId id = object.AddTreeItem(tree, root, wxTreeItemId());
    ASSERT_TRUE(id.IsOk());
    EXPECT_EQ(tree->GetItemParent(id), root);
    EXPECT_EQ(tree->GetItemText(id), "first");
    EXPECT_EQ(tree->GetItemImage(id, wxTreeItemIcon_Normal), 2);
    EXPECT_EQ(tree->GetItemImage(id, wxTreeItemIcon_Selected), 2);
    auto* data = dynamic_cast<tsTreeItemData*>(tree->GetItemData(id));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetObject(), &object);

    object.label = "second";
    // The image changes together with the label, so the icon still being 2 below shows that an
    // update leaves it alone.
    object.image = 3;
    EXPECT_EQ(object.AddTreeItem(tree, root, id), id);
    EXPECT_EQ(tree->GetItemText(id), "second");
    EXPECT_EQ(tree->GetItemImage(id, wxTreeItemIcon_Normal), 2);
    EXPECT_EQ(tree->GetItemData(id), data);
    EXPECT_EQ(tree->GetChildrenCount(root), 1U);
    // Destroying a top-level window is deferred, so the events are pumped here, while `object`,
    // which the item data points to, is still alive.
    frame->Destroy();
    testing_support::PumpEvents();
}
} // namespace

} // namespace objects_object_with_properties_d_v_test
