/*
 * Checks how an object names, numbers, finds, copies and reports its properties. The tests build
 * an Item or a bare object on the stack, change it through one call and read the result back
 * through others. Much of what they check rests on the category headings in the property list,
 * since a property's name, category and number follow from the heading it stands under. Events and
 * grid calls are watched through a Recorder and a FakeGrid, which must be unhooked before they go
 * out of scope.
 */
#include "Object/kbObjectWithProperties.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "Object/kbMultiIntProperty.h"
#include "Object/kbMultiProperty.h"
#include "Object/kbPropertyGridLink.h"
#include "ObjectTestKit.h"
#include "support/WxTest.h"

using objtest::Item;
using objtest::Recorder;

// SetUp runs before each test body, so the call is made before the body creates its first object
// or event.
class ObjectWithPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_F(ObjectWithPropertiesTest, NamesCategoriesAndTlvIdsFollowTheHeadings)
{
    Item item;
    struct Row
    {
        kbProperty* property;
        const char* name;
        const char* category;
        int tlvId;
    };
    // A name is the category followed directly by the label, with no separator: "IP Address" under
    // the heading "Net Settings" gives "Net_SettingsIP Address". The space turns into an
    // underscore in the category only; the heading's own name and the label keep theirs.
    const Row rows[] = {
        {&item.m_Generic, "Generic", "Generic", 1},
        {&item.m_Description, "GenericDescription", "Generic", 1},
        {&item.m_Id, "GenericID", "Generic", 2},
        {&item.m_Name, "GenericName", "Generic", 3},
        {&item.m_Net, "Net Settings", "Net_Settings", 2},
        {&item.m_Address, "Net_SettingsIP Address", "Net_Settings", 1},
        {&item.m_Enabled, "Net_SettingsEnabled", "Net_Settings", 2},
    };
    // With the counts equal the rows cover the whole list, so a property added to Item without a
    // row here fails at once.
    ASSERT_EQ(item.GetProperties().size(), std::size(rows));
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.property->GetName(), r.name);
        EXPECT_EQ(r.property->GetCategory(), r.category);
        EXPECT_EQ(r.property->m_TlvId, r.tlvId);
        EXPECT_EQ(item.FindProperty(r.name), r.property);
    }
    EXPECT_EQ(item.GetElementName(), "Test_Item");
    EXPECT_EQ(item.m_Address.GetXmlName(), "IP_Address");
}

TEST_F(ObjectWithPropertiesTest, PropertyBeforeAnyHeadingIsNamedByItsLabel)
{
    kbObjectWithProperties object;
    kbStringProperty loose(&object, "Note", wxString(), 0, "x");
    object.AddProperty(&loose);
    EXPECT_EQ(loose.GetName(), "Note");
    // With no heading in front there is nothing to prefix, so the name is the bare label.
    EXPECT_TRUE(loose.GetCategory().empty());
    EXPECT_EQ(object.GetValueString("Note"), "x");
}

TEST_F(ObjectWithPropertiesTest, SameNameReplacesTheEarlierEntry)
{
    kbObjectWithProperties object;
    kbCategoryProperty a(&object, "A");
    kbStringProperty first(&object, "x", wxString(), 0, "old");
    kbStringProperty second(&object, "x", wxString(), 0, "new");
    object.AddProperty(&a);
    object.AddProperty(&first);
    object.AddProperty(&second);
    // Three were added, but both strings are named "Ax", so the list holds the heading and one of
    // them.
    ASSERT_EQ(object.GetProperties().size(), 2u);
    EXPECT_EQ(object.FindProperty("Ax"), &second);
    EXPECT_EQ(first.GetValue(), "old"); // unlisted, not destroyed
    // Removing the later one does not bring the replaced one back: the name is then unknown.
    object.RemoveProperty(&second);
    EXPECT_EQ(object.FindProperty("Ax"), nullptr);
}

TEST_F(ObjectWithPropertiesTest, TlvIdsCountHeadingsAndItemsUnderThem)
{
    kbObjectWithProperties object;
    kbCategoryProperty a(&object, "A");
    kbCategoryProperty b(&object, "B");
    kbBoolProperty a1(&object, "a1", wxString(), 0, true);
    kbBoolProperty a2(&object, "a2", wxString(), 0, false);
    kbBoolProperty b1(&object, "b1", wxString(), 0, true);
    // The list type is spelled out because the pointers are of two classes and would not deduce to
    // one. The order is what gives the numbers.
    for (kbProperty* p : std::initializer_list<kbProperty*>{&a, &a1, &a2, &b, &b1})
    {
        object.AddProperty(p);
    }
    EXPECT_EQ(a.m_TlvId, 1);
    EXPECT_EQ(a1.m_TlvId, 1);
    EXPECT_EQ(a2.m_TlvId, 2);
    // The second heading, though the fourth entry: headings have a count of their own, and b1
    // below it starts at 1 again.
    EXPECT_EQ(b.m_TlvId, 2);
    EXPECT_EQ(b1.m_TlvId, 1);
}

TEST_F(ObjectWithPropertiesTest, InsertIntoCategoryNumbersAfterTheCategorysProperties)
{
    Item item;
    kbStringProperty extra(&item, "Extra", wxString(), 0, "e");
    item.InsertPropertyInCategory(&extra, "Generic");
    EXPECT_EQ(extra.GetName(), "GenericExtra");
    EXPECT_EQ(extra.m_TlvId, 5); // three properties + 2, inserted before the next heading
    kbPropertyList list;
    // The 1 selects Generic, whose heading has that number. The heading itself is not in the
    // result: three properties and the new one make four.
    ASSERT_TRUE(item.GetCategoryProperties(1, list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.back(), &extra);
    kbStringProperty last(&item, "Last", wxString(), 0, "l");
    // The heading is given here by its label, with the space, not by the category form
    // "Net_Settings".
    item.InsertPropertyInCategory(&last, "Net Settings");
    EXPECT_EQ(last.m_TlvId, 3); // two properties + 1, appended at the end
    kbStringProperty none(&item, "None", wxString(), 0, "n");
    // No heading is made up for an unknown category, so the property cannot be found under the
    // name it would have had.
    item.InsertPropertyInCategory(&none, "Missing");
    EXPECT_EQ(item.FindProperty("MissingNone"), nullptr);
}

TEST_F(ObjectWithPropertiesTest, LookupsByNameAndLabel)
{
    Item item("Fixture", 7, "Spot");
    EXPECT_EQ(item.GetValueString("GenericName"), "Spot");
    // A dot and what follows it do not hinder the match.
    EXPECT_EQ(item.GetValueString("GenericName.anything"), "Spot");
    EXPECT_EQ(item.GetValueString("GenericNone"), "");
    // The two readings of the same value differ in case, so callers cannot swap one for the other.
    EXPECT_EQ(item.GetValueString("Net_SettingsEnabled"), "Yes");
    EXPECT_EQ(item.GetValueText("Net_SettingsEnabled"), "yes");
    EXPECT_EQ(item.GetValueTextByLabel("ID"), "7");
    EXPECT_EQ(item.FindPropertyByLabel("IP Address"), &item.m_Address);
    EXPECT_EQ(item.GetPropertyNamesInCategory("Net_Settings").size(), 2u);
}

TEST_F(ObjectWithPropertiesTest, ColumnsAreTheFlaggedPropertiesInListOrder)
{
    Item item("Fixture", 7, "Spot");
    const wxArrayString labels = item.GetColumnLabels();
    // Item lists seven entries. Enabled, which stands after IP Address, is not among the columns.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0], "Description");
    EXPECT_EQ(labels[3], "IP Address");
    EXPECT_EQ(item.GetColumnValue(1), "7");
    // Columns run from 0 to 3; one step outside at either end gives empty text.
    EXPECT_EQ(item.GetColumnValue(-1), "");
    EXPECT_EQ(item.GetColumnValue(4), "");
}

namespace
{
// Only counts the calls; it keeps no pointer to the objects it is handed.
class FakeGrid : public kbPropertyGridLink
{
public:
    void AddObject(kbObjectWithProperties*) override { ++added; }
    bool RemoveObject(kbObjectWithProperties*, bool) override
    {
        ++removed;
        return true;
    }
    int added = 0;
    int removed = 0;
};
} // namespace

TEST_F(ObjectWithPropertiesTest, SelectingTwiceSendsOnceAndAddsToTheGridOnce)
{
    FakeGrid grid;
    Item item;
    item.SetOwnerGrid(&grid);
    Recorder r;
    item.AddReference(&r);
    item.SetSelected(true, true);
    item.SetSelected(true, true);
    // Deselecting with false as the second argument still takes the item out of the grid, but the
    // recorder sees no event.
    item.SetSelected(false, false);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].type, kbEVT_OBJECT_SELECTED);
    EXPECT_EQ(grid.added, 1);
    EXPECT_EQ(grid.removed, 1);
    // The recorder is declared after the item and so is destroyed first. Left registered, it would
    // be sent the item's deletion event when already gone.
    item.RemoveAllReferences();
}

TEST_F(ObjectWithPropertiesTest, PropertyChangedMarksModifiedAndRecordsTheChanger)
{
    Item item;
    int view = 0;
    item.SendEvent(kbEVT_PROPERTY_CHANGED, &view, 2);
    EXPECT_TRUE(item.IsModified());
    // The data pointer of the event is what gets recorded as the changer.
    EXPECT_EQ(item.GetLastChanger(), &view);
    item.SetModifiedBy(nullptr, false);
    // Unlike the sent event above, a posted one does not mark the object modified.
    item.PostEvent(kbEVT_PROPERTY_CHANGED, &view, 2);
    EXPECT_FALSE(item.IsModified());
    // The changed flags are separate from the modified mark, which is already off here. The result
    // says whether there was anything to clear, hence true and then false.
    EXPECT_TRUE(item.ClearChangedFlags());
    EXPECT_FALSE(item.ClearChangedFlags());
}

TEST_F(ObjectWithPropertiesTest, CopyValuesFromTakesValuesAndFlagsByName)
{
    Item source("Group", 12, "Wash");
    // Set on the source alone, so the copy can have it only through CopyValuesFrom.
    source.m_Name.m_Flags |= kbPROP_DISABLED;
    Item copy;
    copy.CopyValuesFrom(&source);
    EXPECT_EQ(copy.m_Description.GetValue(), "Group");
    EXPECT_EQ(copy.m_Id.GetValue(), 12u);
    EXPECT_EQ(copy.m_Name.GetValue(), "Wash");
    EXPECT_TRUE(copy.m_Name.HasFlag(kbPROP_DISABLED));
}

namespace
{
// A multi-value kind that keeps its values as one text and copies nothing of its own.
class TextMultiProperty : public kbMultiProperty
{
public:
    TextMultiProperty(kbObjectWithProperties* owner, const wxString& label, const wxString& text)
        : kbMultiProperty(owner), m_Text(text)
    {
        // The base takes only the owner, so the label is set here; the name under which the object
        // lists it depends on it.
        SetLabel(label);
        m_SubNames = wxArrayString{2, std::array<const char*, 2>{"a", "b"}.data()};
    }
    void SaveToXml(wxXmlNode*) override {}
    bool SetValueFromVariant(const wxVariant& variant) override
    {
        m_Text = variant.GetString();
        return true;
    }
    wxString GetValueText(int = 0) const override { return m_Text; }
    int CompareValue(const kbProperty*) const override { return 0; }
    wxVariant GetVariant() const override { return wxVariant(m_Text); }

    wxString m_Text;
};
} // namespace

// Multi-value kinds copy through their own CopyFrom; one without it keeps its values rather
// than taking the other's through the text path of the single-value kinds.
TEST_F(ObjectWithPropertiesTest, CopyValuesFromCopiesMultiValuesOnlyThroughTheirKind)
{
    Item source("Group", 12, "Wash");
    Item copy;
    const wxArrayString xy{2, std::array<const char*, 2>{"x", "y"}.data()};
    kbMultiIntProperty sourcePair(&source, "Pair", wxString(), 0, xy);
    kbMultiIntProperty copyPair(&copy, "Pair", wxString(), 0, xy);
    TextMultiProperty sourceText(&source, "Text", "1, 2");
    TextMultiProperty copyText(&copy, "Text", "7, 8");
    // Only the first tuple names its type, which fixes the type for the braces after it. Both
    // objects get the same labels in the same order, as copying matches by name.
    for (auto [object, pair, text] :
         {std::tuple<Item*, kbProperty*, kbProperty*>{&source, &sourcePair, &sourceText},
          {&copy, &copyPair, &copyText}})
    {
        object->AddProperty(pair);
        object->AddProperty(text);
    }
    // The text form uses the sub names given in xy.
    sourcePair.SetValueFromVariant(wxVariant("x=3, y=4"));
    copy.CopyValuesFrom(&source);
    EXPECT_EQ(copyPair.GetValueText(), sourcePair.GetValueText());
    EXPECT_EQ(copyText.m_Text, "7, 8");
    EXPECT_EQ(copy.m_Name.GetValue(), "Wash");
}

TEST_F(ObjectWithPropertiesTest, PasswordNeverShowsInClear)
{
    Item item;
    // The column flag is set as well, so the mask has to hold for a property meant to be
    // displayed.
    kbStringProperty secret(&item, "Password", wxString(), kbPROP_PASSWORD | kbPROP_COLUMN,
                            "hunter2");
    item.InsertPropertyInCategory(&secret, "Net Settings");
    EXPECT_EQ(item.GetValueString("Net_SettingsPassword"), kbPasswordMask);
    EXPECT_EQ(item.GetValueText("Net_SettingsPassword"), kbPasswordMask);
    // The clear text comes out only when asked for by this flag.
    EXPECT_EQ(secret.GetValueText(kbVALUE_TEXT_CLEAR), "hunter2");
    const wxString question = secret.GetChangeQuestion(wxString("letmein"));
    EXPECT_EQ(question.Find("hunter2"), wxNOT_FOUND);
    EXPECT_EQ(question.Find("letmein"), wxNOT_FOUND);
    // Both passwords have seven characters and the mask eight, so the question does not give their
    // length away either.
    EXPECT_EQ(question,
              "Are you sure you want to change the Password from '********' to '********'?");
}

TEST_F(ObjectWithPropertiesTest, ChangeQuestionQuotesBothValues)
{
    Item item;
    EXPECT_EQ(item.m_Address.GetChangeQuestion(wxString("2.0.0.2")),
              "Are you sure you want to change the IP Address from '2.0.0.1' to '2.0.0.2'?");
}
