// Every switch model of the maker as the factory makes it: what a saved show and a found
// device tell it by (class name, Item Type, OEM code), its ports and what its picture shows.
#include <memory>

#include <gtest/gtest.h>

#include "SwitchTestKit.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Switches/tsSwitchZelV2PortProperty.h"
#include "TessraObjects/Switches/tsVEKSwitchV3.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_switch_models_test
{
namespace
{
using switch_test::SwitchTestBase;

class SwitchModelsTest : public SwitchTestBase
{
};

TEST_F(SwitchModelsTest, EveryModelKeepsItsNamesCodesPortsAndPicture)
{
    struct Model
    {
        const char* className;
        const char* type;
        int oem;
        tsVEKNodeFamily family;
        int ports;       // the node's own port array
        int switchPorts; // the network ports; -1 for a switch without a port owner
        int regions;
        bool ownPicture;
    };
    using F = tsVEKNodeFamily;
    const Model models[] = {
        {"tsVEKSwitchDov", "VEK Tessra switchmarl Dov", 8, F::SwitchDov, 0, -1, 0, false},
        {"tsVEKSwitchPim", "VEK Tessra switchmarl Pim", 241, F::SwitchV2, 0, 8, 10, true},
        {"tsVEKSwitchTamo", "VEK Tessra switchmarl Tamo", 0, F::SwitchV2, 0, 8, 0, false},
        {"tsVEKSwitchAsterZel", "VEK Tessra switchZel Aster", 0xF2, F::SwitchV3, 10, 10, 10, true},
        {"tsVEKSwitchBrynZel", "VEK Tessra switchZel Bryn", 0xF3, F::SwitchV3, 18, 18, 18, true},
        {"tsVEKSwitchZelCove", "VEK Tessra switchZel Cove", 0xF4, F::SwitchV3, 8, 8, 0, false},
        {"tsVEKSwitchAsterZelV2", "VEK Tessra switchZel 10 (V2.xx)", 0xF2, F::SwitchZelV2, 10, 10,
         10, true},
        {"tsVEKSwitchBrynZelV2", "VEK Tessra switchZel 18 (V2.xx)", 0xF3, F::SwitchZelV2, 18, 18,
         18, true},
    };
    tsVEKSwitchV3 plain; // the generation base draws the generic picture
    for (const Model& m : models)
    {
        SCOPED_TRACE(m.className);
        std::unique_ptr<tsVEKNode> node(tsNetworkItemFactory::CreateByClassName(m.className));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetModelClassName(), m.className);
        EXPECT_EQ(node->GetItemType(), m.type);
        EXPECT_EQ(node->GetOemCode(), m.oem);
        EXPECT_EQ(node->Model().Family(), m.family);
        EXPECT_EQ(node->Ports().Count(), m.ports);
        int switchPorts = -1;
        if (const auto* pim = dynamic_cast<const tsSwitchPortOwner<tsSwitchPimPortProperty>*>(node.get()))
        {
            switchPorts = pim->GetSwitchPortCount();
        }
        else if (const auto* zel = dynamic_cast<const tsSwitchPortOwner<tsSwitchZelV2PortProperty>*>(node.get()))
        {
            switchPorts = zel->GetSwitchPortCount();
        }
        EXPECT_EQ(switchPorts, m.switchPorts);
        tsClickRegionList regions;
        node->FillClickRegions(regions);
        EXPECT_EQ(static_cast<int>(regions.size()), m.regions);
        // A model without a picture of its own draws the generic one.
        EXPECT_EQ(node->GetFrontSvg() != plain.GetFrontSvg(), m.ownPicture);
        EXPECT_EQ(node->GetBackSvg() != plain.GetBackSvg(), m.ownPicture);
    }
}
} // namespace
} // namespace objects_switch_models_test
