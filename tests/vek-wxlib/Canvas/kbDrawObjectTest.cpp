/*
 * Tests the drawable canvas objects (circle, line, rectangle, image and text) without a canvas:
 * picking, handle drags, quarter turns, copying, XML round trips and picture loading. One fixture
 * lends the objects a pool and an undo controller through static services, set before a test and
 * cleared after it. The geometry tests change properties, hit a handle, drag it and read back both
 * the properties and the box. The tests that draw use a GUI fixture and render into a bitmap in
 * memory.
 */
#include "Canvas/kbDrawObject.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/xml/xml.h>

#include "Canvas/kbDrawObjectCircel.h"
#include "Canvas/kbDrawObjectImage.h"
#include "Canvas/kbDrawObjectLine.h"
#include "Canvas/kbDrawObjectRectangle.h"
#include "Canvas/kbDrawObjectText.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
// Counts the events an object sends.
class EventCounter : public wxEvtHandler
{
public:
    // The handlers capture this, so a counter has to stay at one address while it is bound, and it
    // must be taken off an object's references before it goes out of scope.
    EventCounter()
    {
        Bind(kbEVT_PROPERTY_CHANGED, [this](wxCommandEvent&) { ++changed; });
        Bind(kbEVT_OBJECT_DESELECTED, [this](wxCommandEvent&) { ++deselected; });
    }
    int changed = 0;
    int deselected = 0;
};

class DrawObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        kbDrawObject::SetServices(&m_Pool, &m_Undo);
    }
    void TearDown() override
    {
        // The pool is emptied while the services still point at it. The services are static but
        // the pool and the undo controller die with the fixture, so the pointers are dropped next
        // to keep them from dangling into a later test.
        m_Pool.Clear(false, true);
        kbDrawObject::SetServices(nullptr, nullptr);
    }

    // Grabs the handle at (hx, hy) of a selected object and drags it to (x, y).
    static void DragHandle(kbDrawObject& o, double hx, double hy, double x, double y)
    {
        // The order matters: a handle answers only on a selected object, and it is HitTest that
        // starts the drag by setting m_SelfDrag. Callers that grab a handle again on the same
        // object set m_SelfDrag back to false first, so that the check below proves a new grab. A
        // failed ASSERT leaves this helper only, and the calling test goes on.
        o.SetSelected(true, false);
        ASSERT_TRUE(o.HitTest(hx, hy));
        ASSERT_TRUE(o.m_SelfDrag);
        o.DragHandle(x, y);
    }

    kbPool m_Pool;
    kbUndoController m_Undo;
};
} // namespace

// The table uses the segment (0,0)-(100,0) with a tolerance of 20. The limit itself still counts
// as near: x = 120 is 20 past the end and passes, 121 does not, and 20.5 to the side fails where
// 20 passes.
TEST(DrawObjectSegment, NearnessTable)
{
    struct Case
    {
        double px, py;
        bool near;
    } cases[] = {
        {50, 19, true}, {50, 21, false}, {50, -20, true}, {121, 0, false}, {120, 0, true},
        {0, 0, true},   {-20, 0, true},  {-21, 0, false}, {100, 20, true}, {100, 20.5, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        EXPECT_EQ(kbDrawObject::IsNearSegment(c.px, c.py, 20, 0, 0, 100, 0), c.near);
    }
    // A slanted segment: distance from the line, not from the axis.
    EXPECT_TRUE(kbDrawObject::IsNearSegment(52, 48, 5, 0, 0, 100, 100));
    // (52,48) lies 4/√2, about 2.8, from the diagonal and is within 5. (60,40) lies about 14.1
    // away and fails, although it is well inside the box around the segment, so a box test alone
    // would not do.
    EXPECT_FALSE(kbDrawObject::IsNearSegment(60, 40, 5, 0, 0, 100, 100));
    // Degenerate segment A = B: only the box test remains.
    EXPECT_TRUE(kbDrawObject::IsNearSegment(3, 3, 5, 0, 0, 0, 0));
    EXPECT_FALSE(kbDrawObject::IsNearSegment(6, 0, 5, 0, 0, 0, 0));
}

TEST_F(DrawObjects, NewKindsAndTheirBoxes)
{
    kbDrawObjectCircel circle;
    kbDrawObjectLine line;
    kbDrawObjectRectangle rectangle;
    kbDrawObjectImage image;
    kbDrawObjectText text;
    struct Case
    {
        kbDrawObject* object;
        const char* type;
        const char* name;
        // Expected box after UpdateShape. The 6 in the line and text rows is the smallest side a
        // box gets, which the rectangle test below also relies on.
        double w, h;
    } cases[] = {
        {&circle, "Circle", "New Circle", 200, 200},
        {&line, "Line", "New Line", 200, 6},
        {&rectangle, "Rectangle", "New Rectangle", 200, 200},
        {&image, "Image", "New Image", 200, 200},
        {&text, "Text", "New Text", 6, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.object->GetWidth(), 50); // until the first UpdateShape
        c.object->UpdateShape();
        EXPECT_EQ(c.object->GetTypeName(), c.type);
        EXPECT_EQ(c.object->GetValueText("GenericName"), c.name);
        EXPECT_EQ(c.object->GetValueText("GenericDescription"), "Draw Object");
        EXPECT_NEAR(c.object->GetWidth(), c.w, 1e-4);
        EXPECT_NEAR(c.object->GetHeight(), c.h, 1e-4);
        EXPECT_TRUE(c.object->IsDrawObject());
        EXPECT_EQ(c.object->GetElementName(), "DrawObject");
        EXPECT_EQ(c.object->GetUndoController(), &m_Undo);
    }
    EXPECT_NE(circle.FindProperty("Object_InformationRadius"), nullptr);
    EXPECT_NE(rectangle.FindProperty("Object_InformationRounding Radius"), nullptr);
    // A text's m_Size receives the measured width of its name when it is drawn, so it is a result
    // and not a user's edit that undo should step through.
    EXPECT_TRUE(text.m_Size.HasFlag(kbPROP_NO_UNDO));
}

// The radius handle sits 4 units outside the edge, at x = 104 for a radius of 100. A drag sets the
// radius to the pointer's distance along x, cut to a whole number and held between 5 and
// kMaxRadius.
TEST_F(DrawObjects, CircleShapeHandleAndRadiusDrags)
{
    kbDrawObjectCircel c;
    c.UpdateShape();
    EXPECT_TRUE(c.HitTest(100, 0));
    EXPECT_FALSE(c.HitTest(100.5, 0));
    EXPECT_FALSE(c.HitTest(104, 0)); // not selected: no handle
    struct Case
    {
        double x;
        // 150.9 is cut to 150 and not rounded. A pointer on the far side (-50) gives the minimum
        // of 5, not a radius of 50. The huge value checks that the limit applies before the number
        // would overflow an unsigned.
        unsigned expected;
    } cases[] = {{2, 5}, {150.9, 150}, {-50, 5}, {1e12, kbDrawObjectCircel::kMaxRadius}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.x);
        // Each case starts again from 100, so the handle is back at x = 104 and the last drag has
        // a known value to undo to.
        c.m_Radius.SetValue(100);
        c.m_SelfDrag = false;
        DragHandle(c, 104, 0, k.x, 0);
        EXPECT_EQ(c.m_Radius.GetValue(), k.expected);
        EXPECT_EQ(c.GetWidth(), 2.0 * k.expected);
    }
    // The drag's undo step holds the radius from before it.
    m_Undo.Undo();
    EXPECT_EQ(c.m_Radius.GetValue(), 100U);
    c.m_SelfDrag = false;
    c.SetSelected(true, false);
    // Inside the circle but away from the handle: the object is hit, yet m_SelfDrag stays false,
    // which is how a caller tells picking the object from resizing it.
    EXPECT_TRUE(c.HitTest(90, 0)); // the shape, no drag started
    EXPECT_FALSE(c.m_SelfDrag);
}

// Dragging one end leaves the other where it is, and position, length and rotation are all worked
// out again from the two ends.
TEST_F(DrawObjects, LinePickingAndEndDrags)
{
    kbDrawObjectLine line;
    line.UpdateShape();
    EXPECT_TRUE(line.HitTest(50, 19));
    EXPECT_FALSE(line.HitTest(50, 21));
    EventCounter counter;
    line.AddReference(&counter);
    // End A stays at (-100,0) while end B goes from (100,0) to (0,100). The middle becomes
    // (-50,50), the length √(100² + 100²) = √20000, about 141.4, and the angle 45 degrees. The
    // whole drag sends one change event.
    DragHandle(line, 100, 0, 0, 100);
    EXPECT_EQ(line.GetDraggedHandle(), 2);
    EXPECT_NEAR(line.GetX(), -50, 1e-4);
    EXPECT_NEAR(line.GetY(), 50, 1e-4);
    EXPECT_NEAR(line.m_Length.GetValue(), std::sqrt(20000.0), 1e-3);
    EXPECT_NEAR(line.m_Rotation.GetValue(), 45, 1e-4);
    EXPECT_NEAR(line.GetEndA().x, -100, 1e-3);
    EXPECT_NEAR(line.GetEndA().y, 0, 1e-3);
    EXPECT_EQ(counter.changed, 1);
    // Onto the other end: nothing changes, no event.
    const wxRealPoint a = line.GetEndA();
    // Both ends in one point would give a line without a direction, so such a drag is ignored.
    line.DragHandle(a.x, a.y);
    EXPECT_NEAR(line.m_Length.GetValue(), std::sqrt(20000.0), 1e-3);
    EXPECT_EQ(counter.changed, 1);
    // A short drag keeps the minimum length.
    line.m_SelfDrag = false;
    // End B is read after the first drag, since its handle has moved with it. The new target is 10
    // from end A, and the length stops at the minimum of 50.
    const wxRealPoint b = line.GetEndB();
    DragHandle(line, b.x, b.y, a.x + 10, a.y);
    EXPECT_EQ(line.m_Length.GetValue(), 50.0F);
    // The counter was declared after the line and is destroyed first, so it has to be detached
    // before the line's own destructor runs.
    line.RemoveReference(&counter);
}

// The centre stays fixed while a corner is dragged, so each side becomes twice the pointer's
// distance from the centre: (60,-30) gives 120 by 60. At (1,-1) the sides would be 2 and are held
// at 5, while the box does not go below 6.
TEST_F(DrawObjects, RectangleResizeAndTurnHandles)
{
    kbDrawObjectRectangle r;
    r.m_Width.SetValue(200);
    r.m_Length.SetValue(100);
    r.UpdateShape();
    EXPECT_TRUE(r.HitTest(90, 40));
    EXPECT_FALSE(r.HitTest(110, 0));
    struct Case
    {
        double x, y, width, length;
    } cases[] = {{60, -30, 120, 60}, {1, -1, 5, 5}, {150, -100, 300, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        r.m_Width.SetValue(200);
        r.m_Length.SetValue(100);
        r.m_SelfDrag = false;
        // With 200 by 100 around the origin, the upper right corner and its handle are at
        // (100,-50), as y grows downwards.
        DragHandle(r, 100, -50, c.x, c.y);
        EXPECT_EQ(r.GetDraggedHandle(), 1);
        EXPECT_NEAR(r.m_Width.GetValue(), c.width, 1e-3);
        EXPECT_NEAR(r.m_Length.GetValue(), c.length, 1e-3);
        EXPECT_NEAR(r.GetWidth(), std::max(6.0, c.width), 1e-3); // the box keeps its minimum
    }
    // The turning handle at the upper left corner follows the pointer's bearing.
    r.m_Width.SetValue(200);
    r.m_Length.SetValue(200);
    r.m_SelfDrag = false;
    // Seen from the centre, the grabbed corner has a bearing of -135 degrees. The pointer ends at
    // a bearing of almost 0, so the rectangle turns by 135. The target is about as far from the
    // centre as the corner, 100·√2.
    DragHandle(r, -100, -100, 141.42, -0.001);
    EXPECT_EQ(r.GetDraggedHandle(), 2);
    EXPECT_NEAR(r.m_Rotation.GetValue(), 135, 0.01);
}

// A quarter turn adds 90 and wraps at a full circle: 350 becomes 440 and then 80, and 270 becomes
// 0 rather than 360. A negative start needs no wrap, as -45 gives 45.
TEST_F(DrawObjects, QuarterTurns)
{
    kbDrawObjectRectangle r;
    r.m_Rotation.SetValue(350);
    r.RotateQuarter();
    EXPECT_EQ(r.m_Rotation.GetValue(), 80);
    kbDrawObjectLine l;
    l.m_Rotation.SetValue(270);
    l.RotateQuarter();
    EXPECT_EQ(l.m_Rotation.GetValue(), 0);
    kbDrawObjectText t;
    t.m_Rotation.SetValue(300);
    t.RotateQuarter();
    EXPECT_EQ(t.m_Rotation.GetValue(), 30);
    kbDrawObjectImage i;
    i.m_Rotation.SetValue(-45);
    i.RotateQuarter();
    EXPECT_EQ(i.m_Rotation.GetValue(), 45);
}

TEST_F(DrawObjects, DuplicateMakesASelectedCopyInThePool)
{
    // The rectangle belongs to the pool from the next line on, so the test doesn't delete it. The
    // same holds for the copy that Duplicate adds.
    auto* r = new kbDrawObjectRectangle();
    m_Pool.Add(r, false);
    r->m_Width.SetValue(80);
    r->SetPosition(10, 20, false);
    r->SetSelected(true, false);
    EventCounter counter;
    r->AddReference(&counter);
    kbDrawObject* copy = r->Duplicate();
    ASSERT_NE(copy, nullptr);
    // The copy is placed 100 further along both axes, from (10,20) to (110,120), so it doesn't
    // cover the original.
    EXPECT_EQ(copy->GetX(), 110);
    EXPECT_EQ(copy->GetY(), 120);
    EXPECT_TRUE(copy->IsSelected());
    EXPECT_FALSE(r->IsSelected());
    EXPECT_EQ(counter.deselected, 1); // canvases learn that the original left the selection
    // UpdateShape was not called after the width was set, so a box of 80 shows that the copy
    // brings its own shape up to date.
    EXPECT_EQ(copy->GetWidth(), 80);
    EXPECT_EQ(m_Pool.GetCount(), 2U);
    r->RemoveReference(&counter);
}

// A copy nobody owns would leak and never be drawn: without the program's pool nothing is made
// and the original keeps its selection.
TEST_F(DrawObjects, DuplicateWithoutAPoolMakesNothing)
{
    kbDrawObject::SetServices(nullptr, &m_Undo);
    kbDrawObjectRectangle r;
    r.SetSelected(true, false);
    EXPECT_EQ(r.Duplicate(), nullptr);
    EXPECT_TRUE(r.IsSelected());
}

TEST_F(DrawObjects, XmlRoundTripOfEveryKind)
{
    wxXmlNode section(wxXML_ELEMENT_NODE, "DrawObjects");
    std::vector<std::unique_ptr<kbDrawObject>> made;
    auto circle = std::make_unique<kbDrawObjectCircel>();
    circle->m_Radius.SetValue(42);
    circle->m_FillColor.SetValue(wxColour(1, 2, 3));
    made.push_back(std::move(circle));
    auto line = std::make_unique<kbDrawObjectLine>();
    line->m_Rotation.SetValue(30);
    made.push_back(std::move(line));
    auto rect = std::make_unique<kbDrawObjectRectangle>();
    rect->m_RoundingRadius.SetValue(7);
    rect->m_DrawOnTop.SetValue(true);
    made.push_back(std::move(rect));
    auto text = std::make_unique<kbDrawObjectText>();
    text->m_Name.SetValue("Stage left");
    text->m_FontSize.SetValue(33);
    made.push_back(std::move(text));
    made.push_back(std::make_unique<kbDrawObjectImage>());
    float x = 0;
    for (auto& o : made)
    {
        // Multiples of 25.5 are exact in a float, so the positions can be compared for equality
        // after the trip through text.
        x += 25.5F;
        o->SetPosition(x, -x, false);
        o->m_Location.SetValue("Hall");
    }
    // Written in reverse so the section reads in the made order (each save goes in front).
    for (auto it = made.rbegin(); it != made.rend(); ++it)
    {
        (*it)->SaveToXml(&section);
    }
    // Kinds that the loader must skip: a lower-case kind, a kind in the second child.
    auto* lower = new wxXmlNode(wxXML_ELEMENT_NODE, "DrawObject");
    // The section takes over the nodes added to it and frees them with itself, hence the plain new
    // here and below.
    section.AddChild(lower);
    auto* lowerGeneric = new wxXmlNode(wxXML_ELEMENT_NODE, "Generic");
    lowerGeneric->AddAttribute("Type", "line");
    lower->AddChild(lowerGeneric);
    auto* second = new wxXmlNode(wxXML_ELEMENT_NODE, "DrawObject");
    section.AddChild(second);
    second->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Generic"));
    auto* planView = new wxXmlNode(wxXML_ELEMENT_NODE, "Plan_view");
    planView->AddAttribute("Type", "Line");
    second->AddChild(planView);
    // Two more entries to skip: a DrawObject without any child, and an element of another name.
    section.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "DrawObject"));
    section.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Other"));

    wxXmlNode* first = section.GetChildren();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetChildren()->GetName(), "Generic");
    EXPECT_EQ(first->GetChildren()->GetAttribute("Type"), "Circle");

    // Five of the nine entries are loaded. They reach the pool in the order of the section, so
    // index i can be matched with made[i] below.
    EXPECT_EQ(LoadDrawObjectsFromXml(&section, &m_Pool, nullptr), 5);
    ASSERT_EQ(m_Pool.GetCount(), 5U);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        auto* loaded = dynamic_cast<kbDrawObject*>(m_Pool.GetObjects()[static_cast<size_t>(i)]);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetClassInfo(), made[static_cast<size_t>(i)]->GetClassInfo());
        EXPECT_EQ(loaded->GetX(), made[static_cast<size_t>(i)]->GetX());
        EXPECT_EQ(loaded->GetY(), made[static_cast<size_t>(i)]->GetY());
        for (kbProperty* p : made[static_cast<size_t>(i)]->GetProperties())
        {
            // Categories hold no value, and properties flagged kbPROP_NO_XML are left out of the
            // file, so neither can be expected to come back.
            if (!p->IsCategory() && !p->HasFlag(kbPROP_NO_XML))
            {
                EXPECT_EQ(loaded->GetValueText(p->GetName()), p->GetValueText()) << p->GetName();
            }
        }
    }
    auto* c = dynamic_cast<kbDrawObjectCircel*>(m_Pool.GetObjects()[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetWidth(), 84); // the box follows the loaded radius
}

class DrawObjectPictures : public testing_support::WxGuiTest
{
protected:
    // The show file path is static, so it is reset here to keep one test's path out of the next.
    void TearDown() override { kbDrawObjectImage::SetShowFilePath(nullptr); }
};

TEST_F(DrawObjectPictures, ImageIsReadOnceAndOnlyFromARegularBmpFile)
{
    testing_support::TempDir temp;
    const std::string dir = temp.Path();
    const wxString bmp = wxString::FromUTF8(dir + "/picture.bmp");
    const wxString png = wxString::FromUTF8(dir + "/picture.png");
    wxImage source(20, 10);
    source.SetRGB(wxRect(0, 0, 20, 10), 255, 0, 0);
    ASSERT_TRUE(source.SaveFile(bmp, wxBITMAP_TYPE_BMP));
    ASSERT_TRUE(source.SaveFile(png, wxBITMAP_TYPE_PNG));

    kbDrawObjectImage image;
    image.UpdateShape();
    image.m_File.SetValueFromVariant(wxVariant(bmp));
    wxBitmap target(300, 300);
    wxMemoryDC dc(target);
    // Declared after the DC, so the context is destroyed before the DC it draws on, and the DC
    // before the bitmap selected into it.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    for (int i = 0; i < 5; ++i)
    {
        image.Draw(gc.get(), 1.0F, true);
    }
    EXPECT_TRUE(image.GetPicture().IsOk());
    EXPECT_EQ(image.GetPicture().GetWidth(), 20);
    // Five draws and two GetPicture calls share a single read of the file, because the picture is
    // kept after the first.
    EXPECT_EQ(image.GetLoadCount(), 1);

    kbDrawObjectImage other;
    other.m_File.SetValueFromVariant(wxVariant(png));
    EXPECT_FALSE(other.GetPicture().IsOk()); // read as BMP only
    kbDrawObjectImage folder;
    folder.m_File.SetValueFromVariant(wxVariant(wxString::FromUTF8(dir)));
    folder.GetPicture();
    folder.GetPicture();
    EXPECT_LE(folder.GetLoadCount(), 1); // the placeholder at most, and only once
}

// Setting a value in code does not reshape the circle; only OnPropertyChanged with the name of a
// shape property does. The radius of 30 therefore leaves the box at 200 until the radius is
// announced, and then it becomes 60.
TEST_F(DrawObjects, OnlyShapePropertiesReshapeAfterAGridEdit)
{
    kbDrawObjectCircel c;
    c.UpdateShape();
    c.m_Radius.SetValue(30);
    c.OnPropertyChanged("Object_InformationLine Weigth");
    EXPECT_EQ(c.GetWidth(), 200);
    c.OnPropertyChanged("Object_InformationRadius");
    EXPECT_EQ(c.GetWidth(), 60);
    EXPECT_TRUE(c.m_Radius.HasFlag(kbPROP_TELL_OWNER));
    EXPECT_FALSE(c.m_LineWeight.HasFlag(kbPROP_TELL_OWNER));
}

TEST_F(DrawObjectPictures, TextBoxIsItsMeasuredNameAndItsHitBandHalfTheFontSize)
{
    kbDrawObjectText t;
    t.m_Name.SetValue("Front of house");
    wxBitmap target(600, 200);
    wxMemoryDC dc(target);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    // The width of a text is known only once a graphics context has measured it, so the drawing
    // has to come before the checks on box and hits.
    t.Draw(gc.get(), 1.0F, true);
    ASSERT_GT(t.GetTextWidth(), 50);
    EXPECT_EQ(t.GetWidth(), static_cast<float>(t.GetTextWidth()));
    EXPECT_EQ(t.m_Size.GetValue(0), static_cast<float>(t.GetTextWidth()));
    // The half width is cut to a whole number. A measured width of 91 would put the ends 45 from
    // the middle, so with the band of 10 a hit at 55 counts and one at 56 does not.
    const double half = std::trunc(t.GetTextWidth() / 2);
    EXPECT_TRUE(t.HitTest(0, 9.9)); // font size 20: 10 either side of the line
    EXPECT_FALSE(t.HitTest(0, 10.5));
    EXPECT_TRUE(t.HitTest(half + 10, 0));
    EXPECT_FALSE(t.HitTest(half + 11, 0));
}
