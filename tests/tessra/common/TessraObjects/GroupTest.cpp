/*
 * Exercises the group object: its defaults, its XML form in both directions, the choice of a free
 * ID, reordering, selecting members, recording a group from the selection, and renaming. Tests
 * that need other objects put fixtures and groups into the pool of a fake context through the
 * helpers, act on a group, then read IDs, names or the selection back. The name prompt is a static
 * hook, so recording and renaming run without a dialog once a test has set its own answer.
 */
#include "TessraObjects/Fixtures/tsGroup.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectEvents.h"
#include "Object/kbStringProperty.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_group_test
{

namespace
{
using fixture_fakes::FakeContext;
using Ints = std::vector<int>;

// Another kind of document object, selectable like any other.
class OtherObject : public kbObjectWithProperties
{
public:
    OtherObject() : m_Description(this, "Description", "GenericDescription", 0, "Universe")
    {
        AddProperty(&m_Description);
    }
    kbStringProperty m_Description;
};

class GroupTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
    // The hook outlives a test, and one of the lambdas set here captures a local by reference, so
    // it must not stay installed after the test returns.
    void TearDown() override { tsGroup::SetNamePrompt(nullptr); }

    tsFixture& AddFixture(unsigned id, const wxString& type = "Par 64")
    {
        auto* f = new tsFixture;
        f->SetId(id);
        // The cast is unchecked: it holds only while GenericType exists and is a string property.
        static_cast<kbStringProperty*>(f->FindProperty("GenericType"))->SetValue(type);
        m_Context.m_Pool.Add(f);
        return *f;
    }
    tsGroup& AddGroup(unsigned id, const Ints& members = {})
    {
        auto* g = new tsGroup("Group", members);
        g->SetId(id);
        m_Context.m_Pool.Add(g);
        return *g;
    }
    // IDs come in the order GetObjects gives them, unsorted, so expected lists follow the order in
    // which a test added its fixtures. Groups and other objects fail the cast and are skipped.
    Ints Selected()
    {
        Ints ids;
        for (kbObjectWithProperties* o : m_Context.m_Pool.GetObjects())
        {
            if (auto* f = dynamic_cast<tsFixture*>(o); f != nullptr && f->IsSelected())
            {
                ids.push_back(static_cast<int>(f->GetId()));
            }
        }
        return ids;
    }

    // GoogleTest builds a new GroupTest for each test, so each starts with its own context and may
    // use the same IDs again.
    FakeContext m_Context;
};

TEST_F(GroupTest, DefaultsAndShowFileForm)
{
    tsGroup group;
    EXPECT_EQ(group.GetId(), 1u);
    EXPECT_EQ(group.GetGroupName(), "New Group");
    EXPECT_EQ(group.GetValueText("GenericDescription"), "Group");
    EXPECT_NE(group.FindProperty("GenericGroupID"), nullptr);

    wxXmlNode section(wxXML_ELEMENT_NODE, "Groups");
    group.SaveToXml(&section);
    wxXmlNode* element = section.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "Group");
    ASSERT_NE(element->GetChildren(), nullptr);
    EXPECT_EQ(element->GetChildren()->GetName(), "Generic");
    EXPECT_EQ(element->GetChildren()->GetNext(), nullptr) << "no members: no FixtureIDs";

    // Unsorted and with a repeat, so that sorting or dropping duplicates on the way through XML
    // would show.
    tsGroup members("Front", {7, 3, 3});
    members.SetId(12);
    members.SaveToXml(&section);
    // The first child is now the group saved last: a saved element goes in front of the earlier
    // ones. Loading therefore meets Front first, which makes it loaded[0] and the default group
    // loaded[1].
    element = section.GetChildren();
    wxXmlNode* generic = element->GetChildren();
    EXPECT_EQ(generic->GetAttribute("ID"), "12");
    EXPECT_EQ(generic->GetAttribute("Name"), "Front");
    EXPECT_EQ(generic->GetAttribute("Description"), "Group");
    wxXmlNode* ids = generic->GetNext();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->GetName(), "FixtureIDs");
    EXPECT_EQ(ids->GetChildren()->GetName(), "Fixture");

    EXPECT_EQ(tsGroup::LoadGroupsFromXml(&section, m_Context.m_Pool), 2);
    kbObjectWithPropertiesPool loaded;
    m_Context.m_Pool.GetObjectsOfType(&loaded, "Group");
    ASSERT_EQ(loaded.size(), 2u);
    auto* back = dynamic_cast<tsGroup*>(loaded[0]);
    EXPECT_EQ(back->GetId(), 12u);
    EXPECT_EQ(back->GetGroupName(), "Front");
    EXPECT_EQ(back->FixtureIds, (Ints{7, 3, 3})) << "file order and duplicates kept";
    EXPECT_EQ(dynamic_cast<tsGroup*>(loaded[1])->FixtureIds, Ints{});
}

TEST_F(GroupTest, MembersLoadFromAnyChildWithANumericId)
{
    wxXmlDocument doc;
    // The element name is not checked, so Other gives 2. The entry with "abc" and the one without
    // an ID are passed over, while -4 is a number and stays. ID 9 sits in a second list and is not
    // reached.
    wxStringInputStream in(
        "<Group><Generic ID=\"3\" Name=\"A\" Description=\"Group\"/><FixtureIDs>"
        "<Fixture ID=\"5\"/><Other ID=\"2\"/><Fixture ID=\"abc\"/><Fixture/><Fixture ID=\"-4\"/>"
        "</FixtureIDs><FixtureIDs><Fixture ID=\"9\"/></FixtureIDs></Group>");
    ASSERT_TRUE(doc.Load(in));
    tsGroup group;
    group.LoadFromXml(doc.GetRoot());
    EXPECT_EQ(group.FixtureIds, (Ints{5, 2, -4})) << "only the first FixtureIDs is read";
    EXPECT_EQ(group.GetId(), 3u);
}

// The highest ID plus one is taken while it fits: 3 and 7 give 8. With 6000 held, the search
// starts from the bottom: 3 and 6000 give 1, 1 and 6000 give 2. A result of 0 means no ID is left.
TEST_F(GroupTest, NextFreeIdNeverWrapsOntoATakenOne)
{
    EXPECT_EQ(tsGroup::GetNextFreeId({}), 1u);
    tsGroup a;
    tsGroup b;
    a.SetId(3);
    b.SetId(7);
    EXPECT_EQ(tsGroup::GetNextFreeId({&a, &b}), 8u) << "gaps are not reused";
    b.SetId(6000);
    EXPECT_EQ(tsGroup::GetNextFreeId({&a, &b}), 1u) << "past 6000: the first unused ID";
    a.SetId(1);
    EXPECT_EQ(tsGroup::GetNextFreeId({&a, &b}), 2u);

    std::vector<std::unique_ptr<tsGroup>> all;
    // Borrowed pointers; the groups belong to the vector above.
    std::vector<kbObjectWithProperties*> list;
    for (unsigned id = 1; id <= tsGroup::kMaxId; ++id)
    {
        all.push_back(std::make_unique<tsGroup>());
        all.back()->SetId(id);
        list.push_back(all.back().get());
    }
    EXPECT_EQ(tsGroup::GetNextFreeId(list), 0u) << "every ID taken";
}

TEST_F(GroupTest, MoveInOrderSwapsWithTheNearestId)
{
    tsGroup& two = AddGroup(2);
    tsGroup& five = AddGroup(5);
    tsGroup& nine = AddGroup(9);
    // True moves towards lower IDs. The two groups trade IDs, so the set 2, 5, 9 stays the same
    // throughout and only the holders change.
    nine.MoveInOrder(true);
    EXPECT_EQ(nine.GetId(), 5u);
    EXPECT_EQ(five.GetId(), 9u);
    two.MoveInOrder(true);
    EXPECT_EQ(two.GetId(), 2u) << "the lowest stays";
    five.MoveInOrder(false);
    EXPECT_EQ(five.GetId(), 9u) << "the highest stays";
    // The neighbour above is now the group called nine, which holds 5 since the first move.
    two.MoveInOrder(false);
    EXPECT_EQ(two.GetId(), 5u);
    EXPECT_EQ(nine.GetId(), 2u);
}

TEST_F(GroupTest, SelectingAGroupSelectsItsPresentMembers)
{
    tsFixture& one = AddFixture(1);
    tsFixture& four = AddFixture(4);
    AddFixture(6);
    auto* other = new OtherObject;
    m_Context.m_Pool.Add(other);
    // No fixture has ID 99; a member that is absent is ignored.
    tsGroup& group = AddGroup(1, {4, 6, 99});

    // One and other are not members and must lose their selection; four is a member and must keep
    // it.
    one.SetSelected(true);
    four.SetSelected(true);
    other->SetSelected(true);
    group.SetSelected(true);
    EXPECT_EQ(Selected(), (Ints{4, 6}));
    EXPECT_FALSE(other->IsSelected());
    EXPECT_FALSE(group.IsSelected()) << "the group itself never stays selected";

    group.SetSelected(false);
    EXPECT_EQ(Selected(), Ints{});

    one.SetSelected(true);
    four.SetSelected(true);
    group.SetSelected(true, true, true);
    EXPECT_EQ(Selected(), (Ints{1, 4, 6})) << "others stay selected on request";
}

TEST_F(GroupTest, RecordAndUpdateFromTheSelection)
{
    // Added out of order, so the sorted members below cannot come from pool order.
    AddFixture(8).SetSelected(true);
    AddFixture(2).SetSelected(true);
    AddFixture(5).SetSelected(true);
    AddGroup(3);
    AddGroup(7);
    wxString proposed;
    // The text parameter works both ways: it arrives holding the proposed name, here the common
    // type and the count, and leaves holding the answer. Returning false cancels.
    tsGroup::SetNamePrompt(
        [&proposed](wxWindow*, const wxString& title, const wxString& label, wxString& text)
        {
            proposed = title + "/" + label + "/" + text;
            text = "Front";
            return true;
        });
    // Made with new because a successful recording puts the group itself into the pool. Its ID 8
    // follows from the groups 3 and 7.
    auto* group = new tsGroup;
    ASSERT_TRUE(group->RecordSelectedFixtures(nullptr));
    EXPECT_EQ(proposed, "New Group Name/Name/Par 64 (3x)");
    EXPECT_EQ(group->GetGroupName(), "Front");
    EXPECT_EQ(group->GetId(), 8u);
    EXPECT_EQ(group->FixtureIds, (Ints{2, 5, 8})) << "sorted";
    EXPECT_TRUE(m_Context.m_Pool.Contains(group));

    // Update with nothing selected keeps the members.
    m_Context.m_Pool.DeselectAll();
    group->UpdateFromSelection();
    EXPECT_EQ(group->FixtureIds, (Ints{2, 5, 8}));
    // The only selected fixture now, so the update replaces 2, 5, 8 instead of adding to them. Its
    // empty type also leads to the proposal checked further down.
    AddFixture(1, wxString()).SetSelected(true);
    group->UpdateFromSelection();
    EXPECT_EQ(group->FixtureIds, Ints{1});
    EXPECT_TRUE(group->IsModified());

    // Cancel adds nothing; the proposal of an empty type is the count alone.
    tsGroup::SetNamePrompt(
        [&proposed](wxWindow*, const wxString&, const wxString&, wxString& text)
        {
            proposed = text;
            return false;
        });
    // Can live on the stack, since a cancelled recording leaves it out of the pool.
    tsGroup cancelled;
    EXPECT_FALSE(cancelled.RecordSelectedFixtures(nullptr));
    EXPECT_EQ(proposed, " (1x)");
    EXPECT_FALSE(m_Context.m_Pool.Contains(&cancelled));
}

TEST_F(GroupTest, RenameSendsOnePropertyChange)
{
    // Declared before the group, so it is destroyed after it.
    struct Listener : wxEvtHandler
    {
        int changes = 0;
    } listener;
    listener.Bind(kbEVT_PROPERTY_CHANGED, [&listener](wxCommandEvent&) { ++listener.changes; });
    tsGroup group;
    group.AddReference(&listener);
    tsGroup::SetNamePrompt(
        [](wxWindow*, const wxString& title, const wxString&, wxString& text)
        {
            // Any other title would name the group "?", so the name check below covers the title
            // too.
            text = title == "Change the Group name" ? "Back" : "?";
            return true;
        });
    group.Rename(nullptr);
    EXPECT_EQ(group.GetGroupName(), "Back");
    EXPECT_EQ(listener.changes, 1);
    group.RemoveReference(&listener);
}
} // namespace

} // namespace objects_group_test
