// The grid cell of every property kind, seen through the grid: two shown objects with equal
// values show the value, with different values "<..>", and an edit reaches both.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Object/kbBoolProperty.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEditEnumProperty.h"
#include "Object/kbEnumProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbMultiIntProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbStringProperty.h"
#include "Object/kbUIntProperty.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "PropertyGridBaseClasses/tsButtonEnumProperty.h"
#include "PropertyGridBaseClasses/tsButtonProperty.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
// The values are 0, 1 and 7, so value and position agree for the first two entries and part at
// "Auto", which has value 7 at position 2.
wxPGChoices Choices()
{
    wxPGChoices c;
    c.Add("Off", 0);
    c.Add("On", 1);
    c.Add("Auto", 7);
    return c;
}

class AllKinds : public kbObjectWithProperties
{
public:
    AllKinds()
    {
        // The heading is added first and its label becomes the prefix of the cells under it: "All"
        // and "Flag" give the cell "AllFlag", the name the tests look up.
        m_Heading.Init(this, "All");
        m_Bool.Init(this, "Flag", wxString(), 0, false);
        m_Int.Init(this, "Signed", wxString(), 0, 0);
        m_Int.SetRange(-100, 100);
        // This is the one property here with kbPROP_SEQUENCE, so an edit of several objects counts
        // up from the typed number instead of giving them all the same one.
        m_UInt.Init(this, "Number", wxString(), kbPROP_SEQUENCE, 1);
        m_UInt.SetRange(0, 1000);
        m_Float.Init(this, "Gain", wxString(), 0, 1.5f);
        m_Text.Init(this, "Text", wxString(), 0, "a");
        m_Enum.Init(this, "Mode", wxString(), 0, Choices(), 0);
        m_EditEnum.Init(this, "Rate", wxString(), 0, Choices(), 0);
        m_EditEnum.SetRange(0, 50);
        m_Colour.Init(this, "Colour", wxString(), 0, *wxRED);
        wxArrayString xy;
        xy.Add("x");
        xy.Add("y");
        m_Point.Init(this, "Point", wxString(), 0, xy);
        for (kbProperty* p :
             std::initializer_list<kbProperty*>{&m_Heading, &m_Bool, &m_Int, &m_UInt, &m_Float,
                                                &m_Text, &m_Enum, &m_EditEnum, &m_Colour, &m_Point})
        {
            AddProperty(p);
        }
    }
    kbCategoryProperty m_Heading;
    kbBoolProperty m_Bool;
    kbIntProperty m_Int;
    kbUIntProperty m_UInt;
    kbFloatProperty m_Float;
    kbStringProperty m_Text;
    kbEnumProperty m_Enum;
    kbEditEnumProperty m_EditEnum;
    kbColorProperty m_Colour;
    kbMultiIntProperty m_Point;
};

class GridCellsTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base SetUp() does not end this function, so it has to return by itself.
        // m_Frame then stays null, which TearDown() relies on.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "cells", wxDefaultPosition, wxSize(400, 600));
        // The frame is the parent and deletes the grid with itself, so nothing here deletes
        // m_Grid.
        m_Grid = new kbPropertyGrid(m_Frame);
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // Destroy() on a top-level window only schedules the deletion. Pumping events lets it
            // happen now, while m_A and m_B, which the grid may still show, are alive.
            m_Frame->Destroy();
            PumpEvents(0);
        }
    }
    // Takes both objects out before adding them again, so the cells are built from their present
    // values. Removing an object that is not shown does no harm, which the first call for a new
    // pair needs. UpdateView() brings the cells up to date at once instead of at the next tick.
    void ShowBoth()
    {
        m_Grid->RemoveObject(m_A.get(), true);
        m_Grid->RemoveObject(m_B.get(), true);
        m_Grid->AddObject(m_A.get());
        m_Grid->AddObject(m_B.get());
        m_Grid->UpdateView();
    }
    wxPGProperty* Cell(const wxString& name) { return m_Grid->GetPropertyByName(name); }

    std::unique_ptr<AllKinds> m_A = std::make_unique<AllKinds>();
    std::unique_ptr<AllKinds> m_B = std::make_unique<AllKinds>();
    wxFrame* m_Frame = nullptr;
    kbPropertyGrid* m_Grid = nullptr;
};

// One row of the table below: the cell's name, a change made to the second object only, the value
// typed into the cell, and a check that is run on both objects after the edit.
struct KindCase
{
    const char* cell;
    std::function<void(AllKinds&)> makeDifferent;
    wxVariant edit;
    std::function<bool(AllKinds&)> edited;
};
} // namespace

TEST_F(GridCellsTest, EveryKindShowsEqualValuesBlanksDifferentOnesAndTakesAnEdit)
{
    // For "AllSigned" the objects start at 0 and 0, the second becomes -5, and the edit of 42 lies
    // within -100 to 100 and differs from both. "AllFlag" has only two values, so there the edit
    // changes the first object alone. The floats 2.25 and 3.5 are exact in binary, so comparing
    // with == is sound.
    const KindCase cases[] = {
        {"AllFlag", [](AllKinds& o) { o.m_Bool.SetValue(true); }, wxVariant(true),
         [](AllKinds& o) { return o.m_Bool.GetValue(); }},
        {"AllSigned", [](AllKinds& o) { o.m_Int.SetValue(-5); }, wxVariant(42L),
         [](AllKinds& o) { return o.m_Int.GetValue() == 42; }},
        {"AllGain", [](AllKinds& o) { o.m_Float.SetValue(2.25f); }, wxVariant(3.5),
         [](AllKinds& o) { return o.m_Float.GetValue() == 3.5f; }},
        {"AllText", [](AllKinds& o) { o.m_Text.SetValue("b"); }, wxVariant("typed"),
         [](AllKinds& o) { return o.m_Text.GetValue() == "typed"; }},
        {"AllMode", [](AllKinds& o) { o.m_Enum.SetValue(7); }, wxVariant(1L),
         [](AllKinds& o) { return o.m_Enum.GetValue() == 1; }},
        {"AllColour", [](AllKinds& o) { o.m_Colour.SetValue(*wxBLUE); },
         []
         {
             // wxVariant takes a colour through operator<< and not through a constructor, so a
             // lambda that is called on the spot builds the value.
             wxVariant v;
             v << wxColour(0, 255, 0);
             return v;
         }(),
         [](AllKinds& o) { return o.m_Colour.GetValue().Green() == 255; }},
        {"AllPoint.y", [](AllKinds& o) { o.m_Point.SetValue(9, 1); }, wxVariant("12"),
         [](AllKinds& o) { return o.m_Point.GetValue(1) == 12; }},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(c.cell);
        // New objects for each kind keep an earlier edit from leaking into the next case. The old
        // pair may still be shown at this point; an object that is deleted leaves the grid by
        // itself.
        m_A = std::make_unique<AllKinds>();
        m_B = std::make_unique<AllKinds>();
        ShowBoth();
        ASSERT_NE(Cell(c.cell), nullptr);
        EXPECT_FALSE(Cell(c.cell)->IsValueUnspecified());
        c.makeDifferent(*m_B);
        ShowBoth();
        EXPECT_TRUE(Cell(c.cell)->IsValueUnspecified());
        // Goes through the toolkit's change path, so the grid's own handler carries the value from
        // the cell to both objects.
        EXPECT_TRUE(m_Grid->ChangePropertyValue(c.cell, c.edit));
        EXPECT_TRUE(c.edited(*m_A));
        EXPECT_TRUE(c.edited(*m_B));
    }
}

TEST_F(GridCellsTest, SequenceFlagNumbersTheObjectsOfOneEdit)
{
    AllKinds c;
    m_Grid->AddObject(m_A.get());
    m_Grid->AddObject(m_B.get());
    m_Grid->AddObject(&c);
    m_Grid->UpdateView();
    // The numbers follow the order in which the objects were added: m_A gets 10, m_B 11 and c 12.
    EXPECT_TRUE(m_Grid->ChangePropertyValue("AllNumber", 10L));
    EXPECT_EQ(m_A->m_UInt.GetValue(), 10u);
    EXPECT_EQ(m_B->m_UInt.GetValue(), 11u);
    EXPECT_EQ(c.m_UInt.GetValue(), 12u);
    // The object c is local and ends before the grid does, so it is taken out first.
    m_Grid->RemoveObject(&c, true);
}

TEST_F(GridCellsTest, EditableChoiceTakesATypedNumberAndHeadingsFollowTheirState)
{
    // Set before the object is added, so that the heading's cell is built collapsed.
    m_A->m_Heading.SetExpanded(false);
    m_Grid->AddObject(m_A.get());
    m_Grid->UpdateView();
    ASSERT_NE(Cell("All"), nullptr);
    EXPECT_TRUE(Cell("All")->IsCategory());
    EXPECT_FALSE(Cell("All")->IsExpanded());
    m_Grid->Expand("All");
    // 33 is none of the listed values 0, 1 and 7 but lies in the range 0 to 50, so the cell
    // accepts it as typed text.
    EXPECT_TRUE(m_Grid->ChangePropertyValue("AllRate", wxVariant("33")));
    EXPECT_EQ(m_A->m_EditEnum.GetValue(), 33);
}

TEST_F(GridCellsTest, ButtonCellsCallTheirOwnerOnAButtonClickOnly)
{
    struct Owner : kbStringProperty
    {
        bool OnButtonClicked(wxPropertyGrid*, wxWindow*, wxEvent&) override
        {
            ++clicks;
            return true;
        }
        int clicks = 0;
    } owner;
    auto* text = new tsButtonProperty(&owner, "Filter", "Filter");
    auto* choice = new tsButtonEnumProperty(&owner, "Mode", "Mode");
    // Append() hands the cell to the grid, which deletes it, so the two raw pointers need no
    // delete.
    m_Grid->Append(text);
    m_Grid->Append(choice);
    EXPECT_EQ(text->GetEditorClass(), wxPGEditor_TextCtrlAndButton);
    EXPECT_EQ(choice->GetEditorClass(), wxPGEditor_ChoiceAndButton);
    EXPECT_TRUE(text->GetValueAsString().empty());
    EXPECT_EQ(choice->GetChoices().GetCount(), 0u);
    wxCommandEvent click(wxEVT_BUTTON);
    wxCommandEvent typed(wxEVT_TEXT);
    EXPECT_TRUE(text->OnEvent(m_Grid, nullptr, click));
    // OnEvent() returns true for the text event as well, so the return value does not tell the two
    // apart. The count does: three events go in and two clicks come out.
    EXPECT_TRUE(text->OnEvent(m_Grid, nullptr, typed));
    EXPECT_TRUE(choice->OnEvent(m_Grid, nullptr, click));
    EXPECT_EQ(owner.clicks, 2);
}
