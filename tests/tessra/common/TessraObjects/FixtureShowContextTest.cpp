#include "TessraObjects/tsFixtureShowContext.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Settings/tsSettings.h"
#include "TessraObjects/tsFixture.h"
#include "TessraObjects/tsNetworkItem.h"
#include "TessraObjects/tsUniverse.h"
#include "TessraObjects/tsUniverseServices.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace
{
using fixture_fakes::TestLibrary;

// Fixtures against the program's own universes: the show's pool and universe list.
class FixtureShowContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSettings.LogEnable = false;
        m_saved = tsUniverse::Services();
        tsUniverseServices services = m_saved;
        services.pool = &m_pool;
        services.appendToUniverseList = [this](tsUniverse* u)
        {
            if (std::find(m_list.begin(), m_list.end(), u) != m_list.end())
            {
                return false;
            }
            m_list.push_back(u);
            return true;
        };
        tsUniverse::SetServices(services);
        tsUniverse::SetShowUniverses(&m_list);
        tsFixtureContext::Install(&m_context);
    }
    void TearDown() override
    {
        tsFixtureContext::Install(nullptr);
        m_pool.Clear(false, true);
        tsUniverse::SetShowUniverses(nullptr);
        tsUniverse::SetServices(m_saved);
    }

    TestLibrary m_library;
    kbPool m_pool;
    kbObjectWithPropertiesPool m_list;
    tsFixtureShowContext m_context{&m_pool};
    tsUniverseServices m_saved;
};

TEST_F(FixtureShowContextTest, PatchedIntensityReachesTheUniverseOverride)
{
    auto* fixture = new tsFixture;
    m_pool.Add(fixture);
    fixture->SetLibraryFixture(m_library.Find("Dimmer"));
    ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("s3.10", nullptr));
    fixture->UpdatePatch();
    tsUniverse* universe = tsUniverse::Find(3, 0);
    ASSERT_NE(universe, nullptr) << "created by the patch";
    EXPECT_EQ(fixture->GetPatch().GetValueText(), universe->GetName() + ".10");
    const kbObjectWithPropertiesPool patched = universe->GetFixtures();
    EXPECT_EQ(std::count(patched.begin(), patched.end(), fixture), 1);

    fixture->GetParameterAt(0)->SetControlValue(0, 0);
    fixture->GetParameterAt(0)->SetControlValue(255, 1000);
    fixture->OnTick(50);
    EXPECT_EQ(universe->GetChannelOverride(9), 12);
    EXPECT_EQ(universe->GetCurrentValue(9), 12);
    fixture->ApplyLayerAction(0, -1, -1, 0);
    EXPECT_EQ(universe->GetChannelOverride(9), -1);

    // A universe that goes away unbinds the fixture.
    m_list.clear();
    m_pool.Remove(universe, false, true, true);
    EXPECT_EQ(fixture->GetParameterAt(0)->GetBoundUniverse(), nullptr);
    EXPECT_TRUE(fixture->GetUniverses().empty());
    fixture->GetParameterAt(0)->SetControlValue(9, 0);
}

TEST_F(FixtureShowContextTest, NodePatchesFindTheMakersNodesById)
{
    auto* item = new tsNetworkItem;
    m_pool.Add(item);
    item->FindProperty("GenericID");
    wxString label;
    EXPECT_FALSE(m_context.GetNodePortLabel(static_cast<int>(item->GetId()), 0, label))
        << "a plain network item is not one of the maker's nodes";
    EXPECT_EQ(m_context.SetPortControlValue(static_cast<int>(item->GetId()), 0, 0, 5), 0);
}
} // namespace
