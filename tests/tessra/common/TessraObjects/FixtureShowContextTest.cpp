/*
 * Runs fixtures through tsFixtureShowContext against real tsUniverse and tsVEKNode objects. A
 * patch text such as s3.10 or 20.B.7 goes in through SetPatchTexts, UpdatePatch binds the
 * parameters to a universe or a node port, and control values are then read back at that target.
 * The universe services are global, so the test class swaps in its own pool and universe list and
 * puts the old ones back afterwards. The undoing is checked as well: released values, and fixtures
 * or universes that go away.
 */
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_fixture_show_context_test
{

namespace
{
using fixture_fakes::TestLibrary;

/// A model that names its ports as the switch models do.
class LetteredNode : public tsVEKNode
{
public:
    LetteredNode()
    {
        // The scheme passes a zero-based port number, so port 1 reads "Port A-2".
        Ports().Scheme().label = [](int portNumber)
        { return wxString::Format("Port A-%d", portNumber + 1); };
    }
};

// Fixtures against the program's own universes: the show's pool and universe list.
class FixtureShowContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSettings.LogEnable = false;
        m_Saved = tsUniverse::Services();
        // Works on a copy, so services other than the two replaced below stay as the program set
        // them.
        tsUniverseServices services = m_Saved;
        services.pool = &m_Pool;
        // A universe already in the list is refused with false, so the list holds it once.
        services.appendToUniverseList = [this](tsUniverse* u)
        {
            if (std::find(m_List.begin(), m_List.end(), u) != m_List.end())
            {
                return false;
            }
            m_List.push_back(u);
            return true;
        };
        tsUniverse::SetServices(services);
        tsUniverse::SetShowUniverses(&m_List);
        tsFixtureContext::Install(&m_Context);
    }
    void TearDown() override
    {
        // The order matters: the pool's objects go while the services and the show list still
        // point at this test's members. The saved services come back last, when nothing of this
        // test is left in the pool.
        tsFixtureContext::Install(nullptr);
        m_Pool.Clear(false, true);
        tsUniverse::SetShowUniverses(nullptr);
        tsUniverse::SetServices(m_Saved);
    }

    // Declared before the pool and so destroyed after it, because fixtures in the pool refer to
    // library entries.
    TestLibrary m_Library;
    kbPool m_Pool;
    kbObjectWithPropertiesPool m_List;
    tsFixtureShowContext m_Context{&m_Pool};
    tsUniverseServices m_Saved;
};

TEST_F(FixtureShowContextTest, PatchedIntensityReachesTheUniverseOverride)
{
    auto* fixture = new tsFixture;
    m_Pool.Add(fixture);
    fixture->SetLibraryFixture(m_Library.Find("Dimmer"));
    ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("s3.10", nullptr));
    fixture->UpdatePatch();
    tsUniverse* universe = tsUniverse::Find(3, 0);
    ASSERT_NE(universe, nullptr) << "created by the patch";
    EXPECT_EQ(fixture->GetPatch().GetValueText(), universe->GetName() + ".10");
    const kbObjectWithPropertiesPool patched = universe->GetFixtures();
    EXPECT_EQ(std::count(patched.begin(), patched.end(), fixture), 1);

    // The first write sets the start value 0 at once, the second fades to 255 over 1000 ms. One
    // tick of 50 ms gives 255 * 50 / 1000 = 12.75, which is expected as 12. Address 10 is channel
    // index 9.
    fixture->GetParameterAt(0)->SetControlValue(0, 0);
    fixture->GetParameterAt(0)->SetControlValue(255, 1000);
    fixture->OnTick(50);
    EXPECT_EQ(universe->GetChannelOverride(9), 12);
    EXPECT_EQ(universe->GetCurrentValue(9), 12);
    // Action 0 releases all parameters without a fade; an override of -1 means the channel is not
    // taken.
    fixture->ApplyLayerAction(0, -1, -1, 0);
    EXPECT_EQ(universe->GetChannelOverride(9), -1);

    // A universe that goes away unbinds the fixture.
    m_List.clear();
    // The list was emptied first, so it keeps no pointer to the universe removed here.
    m_Pool.Remove(universe, false, true, true);
    EXPECT_EQ(fixture->GetParameterAt(0)->GetBoundUniverse(), nullptr);
    EXPECT_TRUE(fixture->GetUniverses().empty());
    // Nothing is checked after this write; it only has to get through with no universe bound.
    fixture->GetParameterAt(0)->SetControlValue(9, 0);
}

// A universe made by a patch text holds the fixture in its list. The fixture must leave it
// when it goes, also when its patch no longer finds that universe: one renumbered since, or
// one the show's universe list does not hold. Otherwise the universe keeps a freed pointer
// and its end (or its next patch notice) reads it.
TEST_F(FixtureShowContextTest, AFixtureThatGoesLeavesEveryUniverseThatHoldsIt)
{
    struct Case
    {
        const char* what;
        bool renumber;
        bool unlisted;
    };
    for (const Case c : {Case{"renumbered", true, false}, Case{"not in the list", false, true}})
    {
        SCOPED_TRACE(c.what);
        auto* fixture = new tsFixture;
        m_Pool.Add(fixture);
        fixture->SetLibraryFixture(m_Library.Find("Dimmer"));
        ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("s3.10", nullptr));
        fixture->UpdatePatch();
        tsUniverse* universe = tsUniverse::Find(3, 0);
        ASSERT_NE(universe, nullptr);
        ASSERT_EQ(universe->GetFixtures().size(), 1u);
        if (c.renumber)
        {
            universe->SetUniverseNumber(7);
        }
        if (c.unlisted)
        {
            m_List.clear();
        }
        // Both cases must reach this state, or the removal below would go the easy way through the
        // patch's own lookup.
        ASSERT_EQ(tsUniverse::Find(3, 0), nullptr) << "the patch finds it no more";
        m_Pool.Remove(fixture, false, true, true);
        EXPECT_TRUE(universe->GetFixtures().empty());
        // In the renumbered case the list still holds the universe, so it is emptied before the
        // universe goes.
        m_List.clear();
        m_Pool.Remove(universe, false, true, true);
    }
}

TEST_F(FixtureShowContextTest, NodePatchesFindTheMakersNodesById)
{
    auto* item = new tsNetworkItem;
    m_Pool.Add(item);
    item->FindProperty("GenericID");
    wxString label;
    EXPECT_FALSE(m_Context.GetNodePortLabel(static_cast<int>(item->GetId()), 0, label))
        << "a plain network item is not one of the maker's nodes";
    // The same lookup guards the write: with no matching node the result is 0.
    EXPECT_EQ(m_Context.SetPortControlValue(static_cast<int>(item->GetId()), 0, 0, 5), 0);
}

// A node patch lands in the port's control source, which the take-over stream sends.
TEST_F(FixtureShowContextTest, NodePatchWritesThePortsControlSourceUnderTheModelsLabel)
{
    struct Case
    {
        const char* text;
        bool lettered;
        int port;
        int channel;
        const char* shown;
    };
    // A port may be given as a letter of either case or as a number: B and 2 both mean port index
    // 1. The shown text takes the model's label instead, and channel 512 is the last one, index
    // 511.
    const Case cases[] = {
        {"20.B.7", false, 1, 6, "20.Port 2.7"},
        {"20.a.1", false, 0, 0, "20.Port 1.1"},
        {"20.2.512", true, 1, 511, "20.Port A-2.512"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tsVEKNode* node = c.lettered ? new LetteredNode : new tsVEKNode;
        node->SetId(20);
        node->Ports().Add(std::make_unique<tsNodePortShell>(0, tsNodePortShell::Output));
        node->Ports().Add(std::make_unique<tsNodePortShell>(1, tsNodePortShell::Output));
        m_Pool.Add(node);
        auto* fixture = new tsFixture;
        m_Pool.Add(fixture);
        fixture->SetLibraryFixture(m_Library.Find("Dimmer"));
        ASSERT_TRUE(fixture->GetPatch().SetPatchTexts(c.text, nullptr));
        fixture->UpdatePatch();
        EXPECT_EQ(fixture->GetPatch().GetPart(0)->GetDisplayText(), c.shown);

        fixture->GetParameterAt(0)->SetControlValue(200, 0);
        tsTakeOverData::Values values{};
        tsTakeOverData::Mask mask{};
        node->Ports().At(c.port)->TakeOverPort().TakeOverData().Merged(values, mask);
        tsTakeOverData::Values expected{};
        expected[static_cast<std::size_t>(c.channel)] = 200;
        EXPECT_TRUE(values == expected);
        // The mask has one bit per channel, lowest bit first: channel 6 is bit 6 of byte 0,
        // channel 511 is bit 7 of byte 63. Comparing whole arrays also proves that no neighbouring
        // channel was written.
        tsTakeOverData::Mask expectedMask{};
        expectedMask[static_cast<std::size_t>(c.channel / 8)] =
            static_cast<std::uint8_t>(1u << (c.channel % 8));
        EXPECT_TRUE(mask == expectedMask);
        EXPECT_FALSE(node->Ports().At(1 - c.port)->TakeOverPort().TakeOverData().HasTakeOver())
            << "the other port is not touched";

        fixture->ApplyLayerAction(0, -1, -1, 0);
        EXPECT_FALSE(node->Ports().At(c.port)->TakeOverPort().TakeOverData().HasTakeOver())
            << "a release clears the channel";
        // The next case makes a node with id 20 again, so this one must be out of the pool first.
        m_Pool.Clear(false, true);
    }
}
} // namespace

} // namespace objects_fixture_show_context_test
