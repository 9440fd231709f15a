// Auto Generate Groups: which groups CreateGroups makes from the fixtures' types and
// locations, how existing groups are kept, replaced or removed, and values that carry the
// filter language's own characters.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "Dialog/tsAutoGroupWizard.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "support/WxTest.h"

namespace auto_group_wizard_test
{
// A row is filled by position in the tests, so the order of the fields matters as much as their
// types.
struct FixtureRow
{
    unsigned id;
    const char* manufacturer;
    const char* type;
    const char* mode;
    const char* location;
};

// A copy of what a group held at one moment, so whole lists can be compared with == after the pool
// has changed. Name, ID and the order of the members all count.
struct GroupSeen
{
    wxString name;
    unsigned id;
    std::vector<int> members;
    bool operator==(const GroupSeen&) const = default;
};

// GoogleTest finds this by the type's namespace and uses it to print a failed comparison, for
// example "All Wash 8ch (1x) #2 {3 }".
std::ostream& operator<<(std::ostream& out, const GroupSeen& g)
{
    out << g.name.ToStdString() << " #" << g.id << " {";
    for (int m : g.members)
    {
        out << m << " ";
    }
    return out << "}";
}

class AutoGroupWizardTest : public testing_support::WxFrameTest
{
protected:
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The wizard is a child of m_Frame, so it goes through the toolkit's Destroy before
            // the base class takes its turn. Tests that never made one leave the pointer null.
            if (m_Wizard != nullptr)
            {
                m_Wizard->Destroy();
            }
            m_Pool.Clear(false, true, false);
        }
        WxFrameTest::TearDown();
    }
    void Add(const FixtureRow& s)
    {
        auto* fixture = new tsFixture;
        fixture->SetId(s.id);
        fixture->SetTypeNames(s.manufacturer, s.type, s.mode);
        dynamic_cast<kbStringProperty*>(fixture->FindPropertyByLabel("Location"))->SetValue(s.location);
        m_Pool.Add(fixture, false, false);
    }
    void AddGroup(const wxString& name, unsigned id, std::vector<int> members)
    {
        auto* group = new tsGroup(name, members);
        group->SetId(id);
        m_Pool.Add(group, false, false);
    }
    // Lists the groups in pool order and passes over the fixtures, which share the same pool. The
    // tests index into this result, so a new group is expected at the back.
    std::vector<GroupSeen> Groups()
    {
        std::vector<GroupSeen> seen;
        for (kbObjectWithProperties* object : m_Pool.GetObjects())
        {
            if (auto* group = dynamic_cast<tsGroup*>(object))
            {
                seen.push_back({group->GetGroupName(), group->GetId(), group->FixtureIds});
            }
        }
        return seen;
    }
    // Sets the two values directly and calls CreateGroups without running any page. The wizard is
    // made at the first call and reused, so both values are set anew each time.
    void Create(int choices, int mode)
    {
        if (m_Wizard == nullptr)
        {
            m_Wizard = new tsAutoGroupWizard(m_Frame);
        }
        // Bit 1 makes groups by type, 2 by location and 4 by type at a location.
        m_Wizard->m_Choices = choices;
        m_Wizard->m_ReplaceMode = mode;
        m_Wizard->CreateGroups(&m_Pool);
    }

    kbPool m_Pool;
    tsAutoGroupWizard* m_Wizard = nullptr;
};

TEST_F(AutoGroupWizardTest, StartsWithTypeAndTypeAtLocationTicked)
{
    m_Wizard = new tsAutoGroupWizard(m_Frame);
    // 5 is 1 + 4: by type and by type at a location, but not by location alone.
    EXPECT_EQ(m_Wizard->m_Choices, 5);
    EXPECT_EQ(m_Wizard->m_ReplaceMode, 0);
    EXPECT_EQ(m_Wizard->GetTitle(), "Auto Generate Groups");
    EXPECT_NE(m_Wizard->CreateWizardPage(6000, nullptr), nullptr);
    EXPECT_EQ(m_Wizard->CreateWizardPage(6002, nullptr), nullptr);
}

TEST_F(AutoGroupWizardTest, GroupsByTypeLocationAndBoth)
{
    Add({1, "Acme", "Spot", "16ch", "Truss 1"});
    Add({2, "Acme", "Spot", "16ch", "Truss 2"});
    Add({3, "Acme", "Wash", "8ch", "Truss 1 "}); // trailing blank
    // An empty location still counts for the type group, which is why "All Spot 16ch" has three
    // members, but it makes no location group.
    Add({4, "Acme", "Spot", "16ch", ""});
    Create(1 | 2 | 4, 0);
    // The IDs show the order of creation: type groups first, then locations, then both together.
    // Fixture 3 has no combined group either.
    const std::vector<GroupSeen> expected = {
        {"All Spot 16ch (3x)", 1, {1, 2, 4}},
        {"All Wash 8ch (1x)", 2, {3}},
        // The filter compares the stored text: the trailing blank keeps fixture 3 out.
        {"All Fixtures at Truss 1 (1x)", 3, {1}},
        {"All Fixtures at Truss 2 (1x)", 4, {2}},
        {"Truss 1 Spot 16ch (1x)", 5, {1}},
        {"Truss 2 Spot 16ch (1x)", 6, {2}},
    };
    EXPECT_EQ(Groups(), expected);
}

TEST_F(AutoGroupWizardTest, ExistingGroupsByReplaceMode)
{
    Add({1, "Acme", "Spot", "16ch", ""});
    Add({2, "Acme", "Spot", "16ch", ""});
    // Member 9 matches no fixture, so any change to this group's members would show. ID 4 makes
    // the next new group 5 rather than 1.
    AddGroup("Front", 4, {9});

    // Nothing ticked: nothing happens, not even the removal.
    Create(0, tsAutoGroupWizard::RemoveGroups);
    EXPECT_EQ(Groups(), (std::vector<GroupSeen>{{"Front", 4, {9}}}));

    Create(1, tsAutoGroupWizard::KeepGroups);
    EXPECT_EQ(Groups().back(), (GroupSeen{"All Spot 16ch (2x)", 5, {1, 2}}));

    // Same count: the group of that name keeps its ID and takes the members in filter order.
    m_Pool.Remove(m_Pool.GetObjects()[0], false, true, true); // fixture 1 goes to the end
    // Fixture 1 now stands behind fixture 2 in the pool, so the filter finds 2 before 1. There are
    // still two Spots, so the name "All Spot 16ch (2x)" is found again.
    Add({1, "Acme", "Spot", "16ch", ""});
    Add({7, "Acme", "Wash", "8ch", ""});
    Create(1, tsAutoGroupWizard::ReplaceByName);
    std::vector<GroupSeen> groups = Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1], (GroupSeen{"All Spot 16ch (2x)", 5, {2, 1}}));
    EXPECT_EQ(groups[2], (GroupSeen{"All Wash 8ch (1x)", 6, {7}}));

    // A changed count names a new group beside the old one.
    Add({3, "Acme", "Spot", "16ch", ""});
    // The name contains the count, so "(3x)" does not match "(2x)". The Wash group keeps its name
    // and is replaced in place, which gives four groups: three from before and one new.
    Create(1, tsAutoGroupWizard::ReplaceByName);
    groups = Groups();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3], (GroupSeen{"All Spot 16ch (3x)", 7, {2, 1, 3}}));

    // Remove mode: every group goes first, so IDs start again from 1.
    Create(1, tsAutoGroupWizard::RemoveGroups);
    // "Front" is gone as well, though it did not come from the wizard.
    EXPECT_EQ(Groups(), (std::vector<GroupSeen>{{"All Spot 16ch (3x)", 1, {2, 1, 3}},
                                                {"All Wash 8ch (1x)", 2, {7}}}));
}

TEST_F(AutoGroupWizardTest, FilterCharactersInValuesFindTheirFixtures)
{
    // Between them the rows put separators, comparison operators and backslashes into type, mode,
    // location and manufacturer, with one backslash at the very end of a value.
    const FixtureRow rows[] = {
        {1, "Acme", "Spot+", "16ch", "Stage, left"},
        {2, "Acme", "A==B", "m!=n", "<Front>"},
        {3, "Back\\slash", "Beam", "x=y", "Pit\\"},
    };
    for (const FixtureRow& s : rows)
    {
        Add(s);
    }
    Create(1 | 2, 0);
    // The names carry the plain values without escapes. One member in each group shows that the
    // escaped filter matched its own fixture and no other.
    const std::vector<GroupSeen> expected = {
        {"All Spot+ 16ch (1x)", 1, {1}},
        {"All A==B m!=n (1x)", 2, {2}},
        {"All Beam x=y (1x)", 3, {3}},
        {"All Fixtures at Stage, left (1x)", 4, {1}},
        {"All Fixtures at <Front> (1x)", 5, {2}},
        {"All Fixtures at Pit\\ (1x)", 6, {3}},
    };
    EXPECT_EQ(Groups(), expected);
    // Each special character gets one backslash in front, the backslash included. The literals
    // double them for C++, so "\\," is a backslash and a comma.
    EXPECT_EQ(tsAutoGroupWizard::EscapeFilterValue("a,b+c=d!e<f>g\\h"),
              "a\\,b\\+c\\=d\\!e\\<f\\>g\\\\h");
}
} // namespace auto_group_wizard_test
