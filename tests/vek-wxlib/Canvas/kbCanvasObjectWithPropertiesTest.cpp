/*
 * Checks how canvas objects measure, place, colour, store and draw themselves, using bare objects
 * as well as the kit's test object. The geometry tests set a position and size and then ask for
 * hits, rectangle matches and extents, which work from a box centred on the position. The storage
 * test writes an object to XML and loads it into a fresh one. The picture tests supply SVG text
 * through overridden getters; drawing turns that text into bitmaps, and a front and back pair then
 * sets the object's size.
 */
#include "Canvas/kbCanvasObjectWithProperties.h"

#include <cmath>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/xml/xml.h>

#include "CanvasTestKit.h"
#include "support/WxTest.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

// The hit box is smaller than the 50 by 50 object: it reaches 22.5 to each side of the position,
// 45 in all. The edge itself counts, so 22.5 hits and 22.6 misses, and one axis out of range is
// enough to miss.
TEST(CanvasObject, NewObjectHasA45SquareHitBox)
{
    TestCanvasObject o(100, 200);
    EXPECT_EQ(o.GetWidth(), 50);
    EXPECT_EQ(o.GetHeight(), 50);
    struct Case
    {
        double dx, dy;
        bool hit;
    } cases[] = {
        {0, 0, true},      {22.5, 0, true},    {22.6, 0, false},
        {-22.5, 0, true},  {-22.6, 0, false},  {0, 22.5, true},
        {0, -22.6, false}, {22.5, 22.5, true}, {22.5, 22.6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(o.HitTest(100 + c.dx, 200 + c.dy), c.hit);
    }
}

TEST(CanvasObject, EveryObjectStartsWithAPositionOfItsOwn)
{
    // Objects start from one shared position's texts; their coordinates stay their own.
    kbCanvasObjectWithProperties a;
    kbCanvasObjectWithProperties b;
    // Moving one object after both exist exposes shared coordinates: b would read 3 and 4 as well
    // if they were held in common.
    a.SetPosition(3, 4, false);
    const kbCanvasPositionProperty& p = b.GetPositionProperty();
    EXPECT_EQ(p.GetOwner(), &b);
    EXPECT_EQ(p.GetLabel(), "Position");
    EXPECT_EQ(p.GetCoordinateCount(), 2);
    EXPECT_EQ(p.GetValueText(), "x=0.00, y=0.00");
    EXPECT_EQ(a.GetPositionProperty().GetValueText(), "x=3.00, y=4.00");
}

TEST(CanvasObject, SizeKeepsRoomForTheBorderAndCentresOnRequest)
{
    kbCanvasObjectWithProperties o;
    // A size of 3 is raised to 6 on both axes, and without the centring argument the offset stays
    // 0.
    o.SetSize(3, 3, false);
    EXPECT_EQ(o.GetWidth(), 6);
    EXPECT_EQ(o.GetHeight(), 6);
    EXPECT_EQ(o.GetOffsetX(), 0);
    o.SetSize(80, 40, true);
    EXPECT_EQ(o.GetWidth(), 80);
    EXPECT_EQ(o.GetOffsetX(), -40);
    EXPECT_EQ(o.GetOffsetY(), -20);
    // 5 is raised to 6 but 5.5 is kept, so the rule is not a plain clamp to 6. The inner width of
    // 1 is the outer 6 less 5.
    o.SetSize(5, 5.5F, false);
    EXPECT_EQ(o.GetWidth(), 6);
    EXPECT_EQ(o.GetHeight(), 5.5);
    EXPECT_EQ(o.GetInnerSize().x, 1);
    o.SetSize(80, 40, true);
    o.SetPosition(0, 0, true); // from the drawing origin: the offsets are taken off
    // The stored position is the requested origin minus the offsets: 0 - (-40) = 40 and 0 - (-20)
    // = 20.
    EXPECT_EQ(o.GetX(), 40);
    EXPECT_EQ(o.GetY(), 20);
}

TEST(CanvasObject, RectangleTestWhollyInsideOrTouching)
{
    TestCanvasObject o(100, 100); // inner box 77.5 .. 122.5
    // With touching false the rectangle must hold the whole box; with true an overlap is enough.
    // Negative widths and heights are measured backwards, so x 150 with width -100 spans 50 to
    // 150. The last two rows pin the edge: a rectangle starting at 77 still holds the left side at
    // 77.5, one starting at 78 does not.
    struct Case
    {
        const char* name;
        wxRect rect;
        bool touching, expected;
    } cases[] = {
        {"encloses", wxRect(50, 50, 100, 100), false, true},
        {"encloses, touching", wxRect(50, 50, 100, 100), true, true},
        {"overlaps only", wxRect(110, 50, 100, 100), false, false},
        {"overlaps, touching", wxRect(110, 50, 100, 100), true, true},
        {"outside", wxRect(200, 200, 50, 50), true, false},
        {"negative width mirrored", wxRect(150, 50, -100, 100), false, true},
        {"negative width touching", wxRect(115, 50, -100, 100), true, true},
        {"negative width outside", wxRect(70, 50, -100, 100), true, false},
        {"negative height", wxRect(50, 150, 100, -100), false, true},
        {"edges included", wxRect(77, 77, 47, 47), false, true},
        {"one short", wxRect(78, 77, 47, 47), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(o.IntersectsRect(c.rect, c.touching), c.expected);
    }
}

TEST(CanvasObject, ExtentInDirectionReachesTheBoxEdge)
{
    TestCanvasObject o;
    o.SetWidthHeight(100, 50);
    // The extent is the distance from the centre to the edge along the angle: half the width over
    // |cos| or half the height over |sin|, whichever is shorter. For 100 by 50 that gives 50 at 0,
    // 25 at a quarter turn and about 55.9 at atan(0.5), which points at the corner. Negative
    // angles and those beyond a full turn must fold to the same results.
    struct Case
    {
        double angle, expected;
    } cases[] = {
        {0, 50},
        {kPi / 2, 25},
        {kPi, 50},
        {-kPi / 2, 25},
        {3 * kPi / 2, 25},
        {2 * kPi, 50},
        {5 * kPi, 50},
        {-5 * kPi / 2, 25},
        {std::atan(0.5), std::hypot(50, 25)},
        {kPi / 4, 25 / std::cos(kPi / 4)},
        {kPi + 0.1, 50 / std::cos(0.1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(o.GetExtentInDirection(c.angle), c.expected, 1e-9);
    }
    kbCanvasObjectWithProperties zero;
    zero.SetSize(0, 10, false); // held at the border minimum, never 0
    EXPECT_GT(zero.GetExtentInDirection(0), 0);
}

TEST(CanvasObject, MovesCopiesAndPositionFlags)
{
    TestCanvasObject o(10, 20);
    // Even with argument 0 the object itself shifts by 50 on both axes.
    o.OffsetCopy(0);
    EXPECT_EQ(o.GetX(), 60);
    EXPECT_EQ(o.GetY(), 70);
    o.MoveBy(-0.5, 1.25);
    EXPECT_EQ(o.GetX(), 59.5);
    EXPECT_EQ(o.GetY(), 71.25);
    EXPECT_TRUE(o.IsPickable());
    TestCanvasObject hidden(0, 0, 50, kbPROP_HIDDEN);
    EXPECT_FALSE(hidden.IsPickable());
}

TEST(CanvasObject, ColoursFromSettingsText)
{
    // Parts that are not numbers become 0, and 999 is limited to 255. Without the opening bracket
    // only the red part is lost, and an empty text gives opaque black.
    struct Case
    {
        const char* text;
        wxColour expected;
    } cases[] = {
        {"(255,128,0)", wxColour(255, 128, 0)},
        {"(1,2,3)", wxColour(1, 2, 3)},
        {"255,128,0)", wxColour(0, 128, 0)},
        {"(x,12,y)", wxColour(0, 12, 0)},
        {"", wxColour(0, 0, 0)},
        {"(999,0,0)", wxColour(255, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const wxColour got = ColourFromText(c.text);
        EXPECT_EQ(got.Red(), c.expected.Red());
        EXPECT_EQ(got.Green(), c.expected.Green());
        EXPECT_EQ(got.Blue(), c.expected.Blue());
        EXPECT_EQ(got.Alpha(), 255);
    }
    // The distance is the sum of the channel differences, 3 + 10 + 0 = 13. Alpha takes no part, as
    // the next pair shows.
    EXPECT_EQ(ColourDistance(wxColour(10, 20, 30), wxColour(13, 10, 30)), 13);
    EXPECT_EQ(ColourDistance(wxColour(10, 20, 30, 0), wxColour(10, 20, 30, 255)), 0);
}

TEST(CanvasObject, PositionGoesToXmlInItsCategory)
{
    testing_support::EnsureWxBase();
    TestCanvasObject o(100, 250);
    o.SetElementName("DrawObject");
    wxXmlNode root(wxXML_ELEMENT_NODE, "Root");
    o.SaveToXml(&root);
    wxXmlNode* element = root.GetChildren();
    ASSERT_NE(element, nullptr);
    wxXmlNode* position = nullptr;
    wxXmlNode* category = element->GetChildren();
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->GetName(), "Plan_view");
    for (wxXmlNode* c = category->GetChildren(); c != nullptr; c = c->GetNext())
    {
        if (c->GetName() == "Position")
        {
            position = c;
        }
    }
    // The property's own name joins category and label, while in the XML the category is a parent
    // element and the position is plain "Position" inside it.
    EXPECT_EQ(o.GetPositionProperty().GetName(), "Plan_viewPosition");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetAttribute("x"), "100.00");
    EXPECT_EQ(position->GetAttribute("y"), "250.00");
    TestCanvasObject back;
    // Loading takes the object's own element, not the root it was saved under.
    back.LoadFromXml(element);
    EXPECT_EQ(back.GetX(), 100);
    EXPECT_EQ(back.GetY(), 250);
}

namespace
{
// Lets a test choose the SVG texts and swap them between two draws.
class PictureObject : public TestCanvasObject
{
public:
    wxString GetFrontSvg() override { return m_Front; }
    wxString GetBackSvg() override { return m_Back; }
    wxString m_Front;
    wxString m_Back;
};

const char* kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                   "<rect x=\"0\" y=\"0\" width=\"200\" height=\"100\" fill=\"#ff8000\"/></svg>";
} // namespace

class CanvasObjectPictures : public testing_support::WxGuiTest
{
};

TEST_F(CanvasObjectPictures, FrontAndBackPicturesSizeTheObjectOnce)
{
    PictureObject o;
    o.m_Front = kSvg;
    o.m_Back = kSvg;
    wxBitmap target(300, 300);
    wxMemoryDC dc(target);
    // Declared after the memory DC so that it is destroyed first, while the DC it draws on still
    // exists.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    ASSERT_TRUE(gc);
    o.DrawPicture(gc.get(), 1.0F);
    ASSERT_TRUE(o.GetFrontBitmap().IsOk());
    EXPECT_EQ(o.GetFrontBitmap().GetWidth(), 200);
    EXPECT_TRUE(o.GetBackBitmap().IsOk());
    EXPECT_FALSE(o.GetFrontImage().empty());
    // Device pictures give objects a tenth of their pixel size.
    EXPECT_EQ(o.GetWidth(), 20);
    EXPECT_EQ(o.GetHeight(), 10);
    // A size set by hand makes a second resize to 20 by 10 visible.
    o.SetWidthHeight(70, 70);
    o.DrawPicture(gc.get(), 1.0F); // bitmaps kept: no second resize
    EXPECT_EQ(o.GetWidth(), 70);
}

TEST_F(CanvasObjectPictures, BrokenSvgLeavesNoPictureAndIsNotRetriedEveryDraw)
{
    PictureObject o;
    o.m_Front = "<not svg";
    wxBitmap target(100, 100);
    wxMemoryDC dc(target);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    o.DrawPicture(gc.get(), 1.0F);
    EXPECT_FALSE(o.GetFrontBitmap().IsOk());
    EXPECT_TRUE(o.GetFrontImage().empty());
    EXPECT_FALSE(o.SvgToPicture(wxString(), true));
    // A new text is tried again.
    o.m_Front = kSvg;
    o.DrawPicture(gc.get(), 1.0F);
    EXPECT_TRUE(o.GetFrontBitmap().IsOk());
    EXPECT_EQ(o.GetWidth(), 50); // no back picture: the size stays
}
