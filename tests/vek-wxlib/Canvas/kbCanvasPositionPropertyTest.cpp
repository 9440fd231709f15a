/*
 * Checks the position property by itself and through property grid cells that are not attached to
 * a grid. A position holds two or three coordinates and turns them into several texts, which the
 * tests type back in changed forms. Edits of a single cell can lay out a series, where each object
 * works from the one handled before it, so the helpers pass the previous property along in object
 * order. Edits of the summary give the same values to each object. The rest covers XML,
 * comparison, value copies and the changed flag.
 */
#include "Canvas/kbCanvasPositionProperty.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>
#include <wx/xml/xml.h>

#include "CanvasTestKit.h"
#include "support/WxTest.h"

TEST(PositionProperty, TextForms)
{
    kbCanvasPositionProperty p;
    // There is no owner here. The third argument decides whether a z coordinate exists, as the
    // second property below shows.
    p.Init(nullptr, "Position", false, 0);
    p.SetValue(12.5F, 0);
    p.SetValue(-3.0F, 1);
    EXPECT_EQ(p.GetValueText(), "x=12.50, y=-3.00");
    EXPECT_EQ(p.GetSummaryText(), "x: 12.50 y: -3.00 ");
    EXPECT_EQ(p.GetCoordinateText(0), "12.50");
    p.SetValue(-0.0F, 1);
    EXPECT_EQ(p.GetValueText(), "x=12.50, y=0.00");
    // Two decimals turn -0.001 into "-0.00". The value text drops the sign of such a zero, but the
    // summary keeps it, so the two texts cannot stand in for each other.
    p.SetValue(-0.001F, 1);
    EXPECT_EQ(p.GetValueText(), "x=12.50, y=0.00");
    EXPECT_EQ(p.GetSummaryText(), "x: 12.50 y: -0.00 ");

    kbCanvasPositionProperty z;
    z.Init(nullptr, "Position", true, 0x41);
    EXPECT_EQ(z.GetCoordinateCount(), 3);
    EXPECT_EQ(z.GetSubCount(), 3);
    EXPECT_EQ(z.GetSummaryText(), "x: 0.00 y: 0.00 z: 0.00 ");
    EXPECT_EQ(z.GetValueText(), "x=0.00, y=0.00, z=0.00");
    EXPECT_EQ(z.GetName(), "Position");

    // Every position starts with the same names; one whose names change keeps that to itself.
    kbCanvasPositionProperty q;
    q.Init(nullptr, "Position", false, 0);
    q.GetSubNamesArray()[0] = "left";
    EXPECT_EQ(q.GetValueText(), "left=0.00, y=0.00");
    EXPECT_EQ(p.GetValueText(), "x=12.50, y=0.00");
    // Set up after q renamed its first coordinate, so a change that had leaked into the shared
    // starting names would show here as "left".
    kbCanvasPositionProperty r;
    r.Init(nullptr, "Position", false, 0);
    EXPECT_EQ(r.GetSubName(0), "x");
    EXPECT_EQ(z.GetSubName(2), "z");
}

TEST(PositionProperty, ChangedFlagOnlyForNewValues)
{
    kbCanvasPositionProperty p;
    p.Init(nullptr, "Position", false, 0);
    p.SetValue(5.0F, 0);
    // Cleared by hand so that only the next call can raise it.
    p.m_Changed = false;
    p.SetValue(5.0F, 0);
    EXPECT_FALSE(p.m_Changed);
    p.SetValue(6.0F, 0);
    EXPECT_TRUE(p.m_Changed);
    p.m_Changed = false;
    // Setting from text or from a variant stores the new value but leaves the flag down, unlike
    // SetValue with a new number.
    p.SetValueFromText(1, "7", nullptr);
    p.SetValueFromVariant(wxVariant("8"), 0);
    EXPECT_FALSE(p.m_Changed);
    EXPECT_EQ(p.GetValue(0), 8);
    EXPECT_EQ(p.GetValue(1), 7);
    // The same amount is added to each coordinate: 8 becomes 58 and 7 becomes 57.
    p.OffsetBy(50);
    EXPECT_EQ(p.GetValue(0), 58);
    EXPECT_EQ(p.GetValue(1), 57);
}

TEST(PositionProperty, EditsOfOneCoordinate)
{
    // Each case starts from 3, so an expected 3 means the text was refused. Spaces around the
    // number do not matter. With no previous property "9/80" just gives 9, the part before the
    // slash, and "/5" has no start value and changes nothing.
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {{"12.5", 12.5}, {" -4 ", -4}, {"abc", 3}, {"", 3}, {"9/80", 9}, {"/5", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        kbCanvasPositionProperty p;
        p.Init(nullptr, "Position", false, 0);
        p.SetValue(3.0F, 0);
        p.SetValueFromText(0, c.text, nullptr);
        EXPECT_EQ(p.GetValue(0), c.expected);
    }
    kbCanvasPositionProperty p;
    p.Init(nullptr, "Position", false, 0);
    // The same kind of text that SetValueFromText refuses becomes 0 when it arrives in a variant
    // for one coordinate.
    p.SetValueFromVariant(wxVariant("junk"), 1);
    EXPECT_EQ(p.GetValue(1), 0); // non-numbers from a variant give 0
    p.SetValueFromVariant(wxVariant(2.5), 1);
    EXPECT_EQ(p.GetValue(1), 2.5);
    // A null variant is different from junk: it leaves the 2.5 in place.
    p.SetValueFromVariant(wxVariant(), 1);
    EXPECT_EQ(p.GetValue(1), 2.5);
}

namespace
{
// Applies one typed text to the coordinate cell of every object in order, as the grid does.
void TypeIntoCell(std::vector<std::unique_ptr<TestCanvasObject>>& objects, int index,
                  const wxString& text)
{
    // Without a grid to take it over, the returned property belongs to the caller. The coordinate
    // cells belong to this parent and go with it.
    std::unique_ptr<wxPGProperty> parent(
        objects[0]->GetPositionProperty().AddPropertyToPropertyGrid(nullptr));
    wxPGProperty* cell = parent->Item(static_cast<unsigned>(index));
    cell->SetValue(wxVariant(text));
    // Null marks the first object, which takes the typed start value. Each later one derives its
    // value from the property before it, so the objects must be visited in order and previous
    // moved on after each.
    kbProperty* previous = nullptr;
    for (auto& o : objects)
    {
        EXPECT_FALSE(o->GetPositionProperty().SetValueFromPGProperty(cell, previous));
        previous = &o->GetPositionProperty();
    }
    // After the loop the parent cell shows the summary of the object handled last.
    EXPECT_EQ(parent->GetValue().GetString(),
              objects.back()->GetPositionProperty().GetSummaryText());
}

void TypeIntoSummary(std::vector<std::unique_ptr<TestCanvasObject>>& objects, const wxString& text)
{
    std::unique_ptr<wxPGProperty> parent(
        objects[0]->GetPositionProperty().AddPropertyToPropertyGrid(nullptr));
    // The text goes into the parent cell, so both coordinates are read from it at once.
    parent->SetValue(wxVariant(text));
    kbProperty* previous = nullptr;
    for (auto& o : objects)
    {
        o->GetPositionProperty().SetValueFromPGProperty(parent.get(), previous);
        previous = &o->GetPositionProperty();
    }
}
} // namespace

TEST(PositionProperty, SeriesEditsOfSelectedObjects)
{
    testing_support::EnsureWxBase();
    // The columns x and y hold the expected values of the three objects, which start at x 0, 500,
    // 900 and y 10, 20, 30. A step that is not a number, or a third part, cancels the series: the
    // first object takes its start value and the others stay put.
    struct Case
    {
        const char* name;
        int index;
        const char* text;
        std::vector<double> x;
        std::vector<double> y;
    } cases[] = {
        {"a plain number lays out a row", 0, "100", {100, 150, 200}, {10, 20, 30}},
        {"start and step", 0, "100/80", {100, 180, 260}, {10, 20, 30}},
        {"a step that is not a number", 0, "100/abc", {100, 500, 900}, {10, 20, 30}},
        {"three parts change only the first", 0, "1/2/3", {1, 500, 900}, {10, 20, 30}},
        {"y by heights", 1, "5", {0, 500, 900}, {5, 45, 85}},
        {"y start and step", 1, "-10/-20", {0, 500, 900}, {-10, -30, -50}},
        {"text that is not a number is refused", 0, "abc", {0, 500, 900}, {10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because an edit moves the objects.
        std::vector<std::unique_ptr<TestCanvasObject>> objects;
        objects.push_back(std::make_unique<TestCanvasObject>(0, 10));
        objects.push_back(std::make_unique<TestCanvasObject>(500, 20));
        objects.push_back(std::make_unique<TestCanvasObject>(900, 30));
        // For "5" typed into y this gives 5, then 5 + 40 = 45, then 45 + 40 = 85; without
        // truncation the last would be 85.7.
        objects[1]->SetWidthHeight(50, 40.7F); // heights are truncated before adding
        objects[0]->SetWidthHeight(50, 40);
        TypeIntoCell(objects, c.index, c.text);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            EXPECT_EQ(objects[i]->GetX(), c.x[i]) << i;
            EXPECT_EQ(objects[i]->GetY(), c.y[i]) << i;
        }
    }
}

TEST(PositionProperty, SummaryCellEdits)
{
    testing_support::EnsureWxBase();
    // Both objects start at (5, 20) and must end alike, since a summary edit makes no series. "*"
    // keeps a coordinate and a single number changes x alone. The labelled form works only with
    // exactly x and y; a missing y or an added z leaves everything as it was.
    struct Case
    {
        const char* text;
        double x, y;
    } cases[] = {
        {"10, *", 10, 20},           {"*, 7", 5, 7},   {"1, 2", 1, 2},      {"x: 30 y: 40", 30, 40},
        {"x: 30 y: 40 z: 1", 5, 20}, {"x: 30", 5, 20}, {"abc, def", 5, 20}, {"3", 3, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<std::unique_ptr<TestCanvasObject>> objects;
        objects.push_back(std::make_unique<TestCanvasObject>(5, 20));
        objects.push_back(std::make_unique<TestCanvasObject>(5, 20));
        TypeIntoSummary(objects, c.text);
        for (auto& o : objects)
        {
            EXPECT_EQ(o->GetX(), c.x);
            EXPECT_EQ(o->GetY(), c.y);
        }
    }
    // A three-dimensional summary cannot be edited.
    kbCanvasPositionProperty z;
    z.Init(nullptr, "Position", true, 0);
    std::unique_ptr<wxPGProperty> parent(z.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(parent->GetChildCount(), 3U);
    // This is the form the summary itself has for three coordinates, so it is not refused for
    // being badly written.
    parent->SetValue(wxVariant("x: 1.00 y: 2.00 z: 3.00 "));
    z.SetValueFromPGProperty(parent.get(), nullptr);
    EXPECT_EQ(z.GetValueText(), "x=0.00, y=0.00, z=0.00");
}

TEST(PositionProperty, CellsShowUnspecifiedWhenObjectsDiffer)
{
    testing_support::EnsureWxBase();
    kbCanvasPositionProperty a;
    a.Init(nullptr, "Position", false, 0);
    a.SetValue(1.5F, 0);
    kbCanvasPositionProperty b;
    b.Init(nullptr, "Position", false, 0);
    b.SetValue(1.5F, 0);
    b.SetValue(9.0F, 1);
    std::unique_ptr<wxPGProperty> parent(a.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(parent->GetLabel(), "Position");
    EXPECT_EQ(parent->Item(0)->GetValue().GetString(), "1.50");
    // Updating a's cells from b keeps a cell where both agree, x at 1.50, and marks it unspecified
    // where they differ, y at 0 against 9.
    b.UpdatePGProperty(parent->Item(0));
    EXPECT_FALSE(parent->Item(0)->IsValueUnspecified());
    b.UpdatePGProperty(parent->Item(1));
    EXPECT_TRUE(parent->Item(1)->IsValueUnspecified());
}

TEST(PositionProperty, XmlChildElementByName)
{
    testing_support::EnsureWxBase();
    kbCanvasPositionProperty p;
    p.Init(nullptr, "Position", false, 0);
    p.SetValue(100, 0);
    p.SetValue(250, 1);
    wxXmlNode category(wxXML_ELEMENT_NODE, "Plan_view");
    p.SaveToXml(&category);
    wxXmlNode* own = category.GetChildren();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetName(), "Position");
    EXPECT_EQ(own->GetAttribute("x"), "100.00");
    EXPECT_EQ(own->GetAttribute("y"), "250.00");

    // Only x given: y is kept.
    wxXmlNode input(wxXML_ELEMENT_NODE, "Data");
    // This constructor links the new node into input, while the position below is linked by
    // AddChild. Both then belong to input and are freed with it. Speed comes first and has an x of
    // its own, so reading the first child would give 99.
    auto* speed = new wxXmlNode(&input, wxXML_ELEMENT_NODE, "Speed");
    speed->AddAttribute("x", "99");
    auto* pos = new wxXmlNode(wxXML_ELEMENT_NODE, "Position");
    pos->AddAttribute("x", "7.5");
    input.AddChild(pos);
    kbCanvasPositionProperty q;
    q.Init(nullptr, "Position", false, 0);
    q.SetValue(3, 1);
    EXPECT_TRUE(q.ReadXmlAttribute(&input));
    EXPECT_EQ(q.GetValue(0), 7.5); // its own element, not the first child
    EXPECT_EQ(q.GetValue(1), 3);
    wxXmlNode empty(wxXML_ELEMENT_NODE, "Data");
    // False reports that the node has no Position element.
    EXPECT_FALSE(q.ReadXmlAttribute(&empty));
}

TEST(PositionProperty, CompareAndUndoCopies)
{
    kbCanvasPositionProperty a;
    a.Init(nullptr, "Position", false, 0);
    kbCanvasPositionProperty b;
    b.Init(nullptr, "Position", false, 0);
    EXPECT_EQ(a.CompareValue(&b), 0);
    b.SetValue(1, 1);
    EXPECT_EQ(a.CompareValue(&b), -1);
    // x is compared before y: a is now (2, 0) against (0, 1) and counts as greater although its y
    // is smaller.
    a.SetValue(2, 0);
    EXPECT_EQ(a.CompareValue(&b), 1);
    // The copy keeps x at 2 while the property moves to -9. Restoring it does not raise the
    // changed flag, and the copy has to be handed back to DeleteValueCopy.
    kbValueCopy* copy = a.GetValueCopy();
    a.SetValue(-9, 0);
    a.m_Changed = false;
    a.SetValueFromCopy(copy);
    a.DeleteValueCopy(copy);
    EXPECT_EQ(a.GetValue(0), 2);
    EXPECT_FALSE(a.m_Changed);
    EXPECT_TRUE(a.GetVariant().IsNull());
    b.CopyFrom(&a); // positions are not copied with values
    EXPECT_EQ(b.GetValue(0), 0);
    // Without a coordinate index the variant is read as a text for the whole position, in the form
    // GetValueText writes, with "*" allowed for a coordinate.
    EXPECT_TRUE(a.SetValueFromVariant(wxVariant("x=4, y=*")));
    EXPECT_EQ(a.GetValue(0), 4);
}
