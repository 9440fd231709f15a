/*
 * Checks the patch check, which walks the show's fixtures and returns one message per fault:
 * unpatched parts, channels past 512, overlaps and repeated IDs. Table rows describe fixtures as
 * lists of parts; Build turns them into real fixtures, and Run hands these and the two universes
 * to the check and converts its messages to plain strings. The check also writes fixture IDs into
 * per-channel lists kept by the universes, which outlive a single run. The second test therefore
 * looks at those lists after repeated runs.
 */
#include "TessraObjects/Patch/tsPatchCheck.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Patch/tsPatchProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_patch_check_test
{

namespace patch_check_test
{
// Another kind of fixture: the check takes only the fixture class itself.
class DerivedFixture : public tsFixture
{
    // The wx class macros give this type a class info of its own, which lets a check for the exact
    // class tell it from its base.
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(DerivedFixture);

public:
    DerivedFixture() = default;
};
wxIMPLEMENT_DYNAMIC_CLASS(DerivedFixture, tsFixture);

constexpr int Sacn = 0;
constexpr int ArtNet = 1;
constexpr int ToUniverse = tsPatchProperty::PatchToUniverse;

// The defaults let a row name only address and size: {509, 4} is four channels from 509 in sACN
// universe 1, patched to a universe.
struct Part
{
    int address;
    int size;
    int type = Sacn;
    int number = 1;
    int mode = ToUniverse;
};

struct FixtureRow
{
    unsigned id;
    std::vector<Part> parts;
    bool derived = false;
};

struct Case
{
    const char* name;
    std::vector<FixtureRow> fixtures;
    std::vector<std::string> expected;
};

// The order of the arguments matters: the fixture that already holds the channel comes first, the
// one that collides with it second.
std::string Overlap(int first, int second)
{
    return "Fixture " + std::to_string(first) + " is double patched with Fixture " +
           std::to_string(second);
}

class PatchCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The show holds sACN 1 and Art-Net 1: the same number in two types.
        for (const int type : {Sacn, ArtNet})
        {
            auto universe = std::make_unique<tsUniverse>();
            universe->SetUniverseType(type);
            universe->SetUniverseNumber(1);
            // The list handed to the check holds raw pointers; m_Universes owns the objects. The
            // loop order puts sACN at index 0 and Art-Net at index 1, which SacnOne and the
            // channel tests rely on.
            m_UniverseList.push_back(universe.get());
            m_Universes.push_back(std::move(universe));
        }
    }

    void Build(const std::vector<FixtureRow>& rows)
    {
        for (const FixtureRow& row : rows)
        {
            std::unique_ptr<tsFixture> fixture =
                row.derived ? std::make_unique<DerivedFixture>() : std::make_unique<tsFixture>();
            fixture->SetId(row.id);
            wxArrayString names;
            std::vector<int> sizes;
            for (std::size_t i = 0; i < row.parts.size(); ++i)
            {
                names.Add(wxString::Format("Part %zu", i + 1));
                sizes.push_back(row.parts[i].size);
            }
            // The parts must exist before the loop below can fetch them by index and overwrite
            // their patch fields with those of the row.
            fixture->GetPatch().SetParts(fixture.get(), names, sizes, 0);
            for (std::size_t i = 0; i < row.parts.size(); ++i)
            {
                tsPatchProperty* part = fixture->GetPatch().GetPart(static_cast<int>(i));
                // A failure here only leaves Build, not the calling test, so the fixtures built so
                // far stay in the lists.
                ASSERT_NE(part, nullptr);
                part->m_Mode = row.parts[i].mode;
                part->m_UniverseType = row.parts[i].type;
                part->m_Universe = row.parts[i].number;
                part->m_Address = row.parts[i].address;
            }
            // The raw pointer is taken before the move, which leaves `fixture` empty.
            m_Objects.push_back(fixture.get());
            m_Fixtures.push_back(std::move(fixture));
        }
    }

    std::vector<std::string> Run()
    {
        std::vector<std::string> texts;
        for (const wxString& message : tsPatchCheck::Run(m_Objects, m_UniverseList))
        {
            texts.push_back(message.utf8_string());
        }
        return texts;
    }

    tsUniverse& SacnOne() { return *m_Universes[0]; }

    fixture_fakes::FakeContext m_Context;
    std::vector<std::unique_ptr<tsUniverse>> m_Universes;
    kbObjectWithPropertiesPool m_UniverseList;
    std::vector<std::unique_ptr<tsFixture>> m_Fixtures;
    // Declared after m_Fixtures and so destroyed before it, which keeps this list from outliving
    // the fixtures it points to.
    kbObjectWithPropertiesPool m_Objects;
};

TEST_F(PatchCheckTest, ReportsEachFaultOnceInTheOrderFound)
{
    const int unpatched = tsPatchProperty::Unpatched;
    const int toNode = tsPatchProperty::PatchToNode;
    // The last channel is address + size - 1: 509 + 4 - 1 = 512 fits, 510 + 4 - 1 = 513 does not.
    // For 2147483647 that sum would overflow an int, yet the plain message is expected. Two
    // fixtures sharing ten channels give one message, not ten, and three on one channel are each
    // reported against the first, so there is no Overlap(2, 3). In the last row the repeated ID
    // comes before the part faults, and channel 4 collides with channels 3 to 4 of the other
    // fixture 1, hence Overlap(1, 1).
    const std::vector<Case> cases = {
        {"no fixtures", {}, {}},
        {"509 with 4 channels ends on 512", {{1, {{509, 4}}}}, {}},
        {"510 with 4 channels passes 512", {{1, {{510, 4}}}}, {"Fixture 1 exceeds channel 512."}},
        {"an address from a file far past 512",
         {{1, {{2147483647, 4}}}},
         {"Fixture 1 exceeds channel 512."}},
        {"two fixtures on channels 1 to 10", {{1, {{1, 10}}}, {2, {{1, 10}}}}, {Overlap(1, 2)}},
        {"side by side", {{1, {{1, 10}}}, {2, {{11, 10}}}}, {}},
        {"three fixtures on one channel",
         {{1, {{5, 1}}}, {2, {{5, 1}}}, {3, {{5, 1}}}},
         {Overlap(1, 2), Overlap(1, 3)}},
        {"two unpatched parts",
         {{7, {{-1, 2}, {0, 2}}}},
         {"Fixture 7 is unpatched.", "Fixture 7 is unpatched."}},
        {"a universe the show does not hold",
         {{1, {{1, 4, Sacn, 99}}}, {2, {{1, 4, Sacn, 99}}}},
         {}},
        {"the same number in another type", {{1, {{1, 4, Sacn}}}, {2, {{1, 4, ArtNet}}}}, {}},
        {"an ID used twice",
         {{4, {{1, 1}}}, {4, {{10, 1}}}},
         {"Warning: Fixture ID 4 is used multiple times!"}},
        {"an ID used three times",
         {{4, {{1, 1}}}, {4, {{10, 1}}}, {4, {{20, 1}}}},
         {"Warning: Fixture ID 4 is used multiple times!",
          "Warning: Fixture ID 4 is used multiple times!"}},
        {"a derived kind of fixture", {{1, {{1, 4}}}, {2, {{1, 4}}, true}}, {}},
        {"a part set to unpatched keeps its old address",
         {{1, {{1, 4}}}, {2, {{1, 4, Sacn, 1, unpatched}}}},
         {"Fixture 2 is unpatched."}},
        {"a part on a node's port keeps old universe fields",
         {{1, {{1, 4}}}, {2, {{1, 4, Sacn, 1, toNode}}}},
         {}},
        {"the highest ID and the lowest",
         {{100000, {{1, 2}}}, {1, {{2, 1}}}, {100000, {{-1, 1}}}},
         {Overlap(100000, 1), "Warning: Fixture ID 100000 is used multiple times!",
          "Fixture 100000 is unpatched."}},
        {"faults of one fixture in part order",
         {{1, {{3, 2}}}, {1, {{511, 4}, {-1, 1}, {4, 1}}}},
         {"Warning: Fixture ID 1 is used multiple times!", "Fixture 1 exceeds channel 512.",
          "Fixture 1 is unpatched.", Overlap(1, 1)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The pointers go before the fixtures they point to. The universes stay from case to case,
        // so a row also fails if channel entries of the row before survive.
        m_Objects.clear();
        m_Fixtures.clear();
        Build(c.fixtures);
        EXPECT_EQ(Run(), c.expected);
    }
}

TEST_F(PatchCheckTest, RefillsTheChannelListsOfEveryRun)
{
    // Fixture 1 covers sACN channels 5 and 6, fixture 2 also takes 6, and fixture 3 sits alone on
    // Art-Net channel 1.
    Build({{1, {{5, 2}}}, {2, {{6, 1}}}, {3, {{1, 1, ArtNet}}}});
    // Plants a stale ID on a channel no fixture uses; the run has to remove it.
    SacnOne().AddChannelFixtureId(300, 42);
    // The second pass catches lists that are appended to instead of refilled: channel 5 would then
    // read {1, 1}.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        EXPECT_EQ(Run(), std::vector<std::string>{Overlap(1, 2)});
        EXPECT_EQ(SacnOne().GetChannelFixtureIds(5), std::vector<std::int32_t>{1});
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(SacnOne().GetChannelFixtureIds(6), (std::vector<std::int32_t>{1, 2}));
        EXPECT_TRUE(SacnOne().GetChannelFixtureIds(300).empty()) << "emptied before the run";
        EXPECT_TRUE(SacnOne().GetChannelFixtureIds(1).empty());
        EXPECT_EQ(m_Universes[1]->GetChannelFixtureIds(1), std::vector<std::int32_t>{3});
    }
    // Channels run from 1 to 512. Reading just outside gives an empty list, and adding there is
    // refused with a null pointer.
    EXPECT_TRUE(SacnOne().GetChannelFixtureIds(0).empty());
    EXPECT_TRUE(SacnOne().GetChannelFixtureIds(513).empty());
    EXPECT_EQ(SacnOne().AddChannelFixtureId(513, 1), nullptr);
}
} // namespace patch_check_test

} // namespace objects_patch_check_test
