/*
 * Checks the node's settings, its list of changes waiting to be programmed, its port and model
 * helpers, and the byte blocks its settings become, without any simulated device. A property
 * change enters the device in the global gUpdatePropList, from which its UpdateQueue later takes
 * or collects the entries. The generation classes are tested for what their constructors fix. Some
 * of that depends on the shared NodeServices, so a test sets those before it makes a node.
 */
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <memory>

#include <gtest/gtest.h>

#include "NodeEngineTestSupport.h"
#include "Object/kbProperty.h"
#include "Object/kbStringProperty.h"
#include "TessraObjects/Nodes/tsNodePortShell.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/ByteAssert.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_v_e_k_node_test
{

using namespace node_engine_test;
using network_item_test::Ip;

namespace
{
class VEKNodeTest : public NodeEngineTestBase
{
};

TEST_F(VEKNodeTest, NewDeviceHasTheNodeSettingsAndFlags)
{
    tsVEKNode node;
    struct Row
    {
        const char* key;
        const char* value;
        std::uint32_t flags;
    };
    // A key is the category and the label run together, so "GenericName" is Name in the category
    // Generic. The flags are compared as a whole, so one bit too many fails as well as one
    // missing.
    const Row rows[] = {
        {"GenericName", "New Network Item", 0x240}, {"GenericID", "0", 0x240},
        {"GenericItem Type", "VEK Node", 0x41},     {"Node_InformationSoftware Version", "-", 0x11},
        {"Node_InformationLock", "no", 0x200},      {"Node_InformationNode Generation", "1", 0x1},
        {"Node_InformationBacklight", "1", 0x200},  {"Plan_viewColor", "(34,34,150)", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        const kbProperty* p = node.FindProperty(row.key);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(row.value, p->GetValueText().utf8_string());
        EXPECT_EQ(row.flags, p->m_Flags);
    }
    EXPECT_TRUE(node.IsVEKNode());
    EXPECT_EQ(0, node.Ports().Count());
    // The value 15 is the four low bits, one for each of four presets. The third generation widens
    // this to six.
    EXPECT_EQ(15, node.Ports().PresetMask());
    EXPECT_EQ(tsNetworkItemStatus::Offline, node.GetStatus());
    EXPECT_EQ("Always On", node.FindProperty("Node_InformationBacklight")->GetDisplayText());

    // Twenty letters go in and the first 16 stay, which is the room the name has in the settings
    // block.
    node.SetName("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ("ABCDEFGHIJKLMNOP", node.GetName());
}

TEST_F(VEKNodeTest, UpdateListKeepsOneEntryPerSettingAndGlobalSettingsGoTogether)
{
    tsVEKNode a;
    tsVEKNode b;
    a.OnPropertyChanged("Node_InformationLock");
    a.OnPropertyChanged("Node_InformationLock");
    a.OnPropertyChanged("Node_InformationBacklight");
    a.AddPropertyToUpdateList("PortPort 1", "port-one");
    b.OnPropertyChanged("Node_InformationBacklight");
    EXPECT_TRUE(a.IsDeviceModified());
    // The second Lock change adds nothing, which leaves Lock, Backlight and the port. Entries keep
    // the order in which they first came in.
    ASSERT_EQ(3u, gUpdatePropList.CountFor(&a));
    EXPECT_EQ("port-one", gUpdatePropList.Entries()[2].lookupName);
    EXPECT_EQ("Node_InformationLock", gUpdatePropList.Entries()[0].lookupName);

    // Programming the name settles every global setting of that device only.
    a.UpdateQueue().Remove("GenericName");
    // Lock and Backlight go although only the name was removed. The port's entry is not a global
    // setting and stays, and so does the other device's Backlight.
    EXPECT_EQ(1u, gUpdatePropList.CountFor(&a));
    EXPECT_EQ(1u, gUpdatePropList.CountFor(&b));
    // An entry whose key names no property is never taken, and stays.
    EXPECT_EQ("", a.UpdateQueue().TakeNext());
    EXPECT_EQ(1u, gUpdatePropList.CountFor(&a));
    b.OnPropertyChanged("Node_InformationLock");
    b.AddPropertyToUpdateList("No such key", "");
    std::vector<kbProperty*> props;
    // Collect differs from TakeNext in two ways: it hands over each known property, even several
    // global ones, and it empties the device's entries, including the one whose key names nothing.
    b.UpdateQueue().Collect(props);
    ASSERT_EQ(2u, props.size());
    EXPECT_EQ(b.FindProperty("Node_InformationBacklight"), props[0]);
    EXPECT_EQ(b.FindProperty("Node_InformationLock"), props[1]);
    EXPECT_EQ(0u, gUpdatePropList.CountFor(&b));
    // Taking one global setting takes them all.
    b.OnPropertyChanged("Node_InformationLock");
    b.OnPropertyChanged("GenericName");
    EXPECT_EQ("Node_InformationLock", b.UpdateQueue().TakeNext());
    EXPECT_EQ(0u, gUpdatePropList.CountFor(&b));
    {
        tsVEKNode gone;
        gone.OnPropertyChanged("Node_InformationLock");
    }
    // The entry left is the port setting of the first device, which was never taken because its
    // key names no property.
    EXPECT_EQ(1u, gUpdatePropList.Entries().size()); // a device takes its entries with it
}

TEST_F(VEKNodeTest, EditedAddressBecomesTheDeviceAddress)
{
    tsVEKNode node;
    node.SetIpAddressText("192.168.0.10");
    node.OnPropertyChanged("GenericIP Address");
    EXPECT_EQ(Ip(192, 168, 0, 10), node.GetIpAddress());
    // An address with only three parts cannot be read, so the device keeps the last good one
    // instead of falling back to zero.
    node.SetIpAddressText("192.168.0");
    node.OnPropertyChanged("GenericIP Address");
    EXPECT_EQ(Ip(192, 168, 0, 10), node.GetIpAddress());
}

// The RDM devices behind a renamed device name it at once (their lists, the printed table).
TEST_F(VEKNodeTest, RenamedDeviceNamesItselfInItsRdmDevices)
{
    tsVEKNode node;
    node.SetName("Old Name");
    tsRdmDevice device;
    // The device holds its own copy of the node's name. Setting the name on the node does not
    // touch that copy, and only the change notice for the name property passes it on.
    device.SetNodeName("Old Name");
    node.AddRdmDevice(&device);
    node.SetName("Stage Left");
    node.OnPropertyChanged("Node_InformationLock");
    EXPECT_EQ("Old Name", device.GetNodeName()) << "only a change of the name";
    node.OnPropertyChanged("GenericName");
    EXPECT_EQ("Stage Left", device.GetNodeName());
    // The device is a local made after the node, so it is destroyed first. It is taken out of the
    // node's list before that, so the node is not left with a pointer to it.
    node.RemoveRdmDevice(&device);
}

TEST_F(VEKNodeTest, ModelNamePortWalkAndSummary)
{
    tsVEKNode node;
    // The model is the third word of the item type in lower case, so "nodeZel Ambry" gives
    // "nodezel". A type with no third word gives an empty name.
    const std::pair<const char*, const char*> names[] = {
        {"VEK Tessra nodepell", "nodepell"},
        {"VEK Tessra nodeZel Ambry", "nodezel"},
        {"VEK Tessra", ""},
        {"short", ""},
    };
    for (const auto& [type, model] : names)
    {
        SCOPED_TRACE(type);
        node.SetItemType(type);
        EXPECT_EQ(model, node.Model().Name());
    }
    auto stage = std::make_unique<tsNodePortShell>(0, tsNodePortShell::Output);
    tsNodePortShell* first = stage.get();
    node.Ports().Add(std::move(stage));
    node.Ports().Add(std::make_unique<tsNodePortShell>(1, tsNodePortShell::Input));
    node.Ports().Add(std::make_unique<tsNodePortShell>(2, tsNodePortShell::Output));
    // Port 1 has an RDM mode but is an input, and port 0 is an output without one. Only port 2
    // meets both conditions.
    node.Ports().At(1)->Rdm().SetMode(1);
    node.Ports().At(2)->Rdm().SetMode(1);
    // The walk starts from -1 and gives -1 again once no port is left. The value -2 is no starting
    // point and comes back unchanged.
    EXPECT_EQ(-2, node.Ports().NextRdmOutput(-2));
    EXPECT_EQ(2, node.Ports().NextRdmOutput(-1));
    EXPECT_EQ(-1, node.Ports().NextRdmOutput(2));
    EXPECT_EQ(nullptr, node.Ports().At(3));
    EXPECT_EQ(nullptr, node.Ports().At(-1));

    first->SetAlias("Stage");
    first->SetValueText("Out 1 Art-Net");
    wxArrayString lines;
    node.Model().SettingsSummary(lines);
    ASSERT_EQ(3u, lines.size());
    // Ports are counted from 1 for the user and from 0 in the code. The alias appears in brackets
    // only if there is one, and a port without a value shows a dash.
    EXPECT_EQ("Port 1 (Stage): Out 1 Art-Net", lines[0]);
    EXPECT_EQ("Port 2: -", lines[1]);
}

TEST_F(VEKNodeTest, ModelListMatchesTheWholeModelNameOrAnUnreadVersion)
{
    tsVEKNode node;
    node.SetItemType("VEK Tessra nodepell");
    wxArrayString families;
    families.Add("nodepell.dfu");
    families.Add("");
    families.Add("NodePell");
    families.Add("nodepel");
    // A new node shows "-" as its version, which counts as unread. Once a version is set, the name
    // alone decides, and none of the four families equals "nodepell" exactly.
    EXPECT_EQ(1, node.Model().IsInModelList(families)) << "a version never read lists any model";
    static_cast<kbStringProperty*>(node.FindPropertyByLabel("Software Version"))->SetValue("V2.1");
    EXPECT_EQ(-1, node.Model().IsInModelList(families)) << "names match whole and case-sensitively";
    families.Add("nodepell");
    // The result is 1 for a match and not a position: the family that fits is at index 4.
    EXPECT_EQ(1, node.Model().IsInModelList(families));
    // A model without a name matches nothing, not even an empty family.
    node.SetItemType("VEK Tessra");
    EXPECT_EQ(-1, node.Model().IsInModelList(families));
}

TEST_F(VEKNodeTest, GenerationBasesFixTheirSettings)
{
    tsVEKNodeV1 v1;
    EXPECT_EQ("1", v1.GetValueText("Node_InformationNode Generation"));
    EXPECT_TRUE(v1.FindProperty("Node_InformationLock")->HasFlag(0x2));
    EXPECT_TRUE(v1.FindProperty("Node_InformationBacklight")->HasFlag(0x2));
    EXPECT_FALSE(v1.Model().CanViewOutput());

    // The generation is read from the services when the node is made, so it has to be set first.
    // The node made before the second change keeps its 2.
    tsVEKNode::NodeServices().softpatchGeneration = 1;
    tsVEKNodeV2 v2;
    EXPECT_EQ("2", v2.GetValueText("Node_InformationNode Generation"));
    tsVEKNode::NodeServices().softpatchGeneration = 3;
    tsVEKNodeV2 v2g3;
    EXPECT_EQ("3", v2g3.GetValueText("Node_InformationNode Generation"));

    tsVEKNodeV3 v3;
    EXPECT_EQ(0x12u, v3.FindProperty("Node_InformationNode Generation")->m_Flags);
    EXPECT_EQ(0x3F, v3.Ports().PresetMask());
    EXPECT_TRUE(v3.Model().HasPortStatusReport());
    // The third generation is RDM capable from its constructor on, with nothing set from outside.
    EXPECT_TRUE(v3.Rdm().IsCapable());
    EXPECT_TRUE(v3.Model().CanViewOutput());
    EXPECT_EQ(3, v3.GetBacklightIntensity());
    EXPECT_EQ(3, v3.GetLedsIntensity());
    EXPECT_NE(nullptr, v3.FindProperty("Node_InformationBacklight Intensity"));
    EXPECT_NE(nullptr, v3.FindProperty("Node_InformationLEDs Intensity"));
    // The third generation derives from the second, so code that asks for a second-generation node
    // accepts it as well.
    EXPECT_TRUE(v3.IsKindOf(wxCLASSINFO(tsVEKNodeV2)));
}

TEST_F(VEKNodeTest, OutputViewsFromVersion207)
{
    // The minor number counts on its own: 3.0 is refused although it is later than 2.07, while
    // 3.15 passes. Minor numbers compare as numbers, so 10 is above 7. A leading V and trailing
    // letters do not matter, and a text without a version gives false.
    const std::pair<const char*, bool> cases[] = {
        {"2.07", true}, {"V 2.10", true}, {"2.06", false},  {"3.0", false},
        {"-", false},   {"", false},      {"1.12b", false}, {"V 3.15rc", true},
    };
    for (const auto& [version, can] : cases)
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(can, tsVEKNodeV2::VersionCanViewOutput(version));
    }
}

TEST_F(VEKNodeTest, GlobalSettingsBlocks)
{
    tsVEKNodeV2 v2;
    v2.SetName("Abc");
    v2.FindProperty("Node_InformationLock")->SetValueFromVariant(wxVariant(true));
    auto block =
        tsVeknetCodec::BuildNodeGlobals(v2.GetGlobalSettings(), tsVEKNode::GlobalSettingsSize);
    ASSERT_EQ(90u, block.size());
    // The first eight bytes are the header with opcode 0x0020, and the name follows at byte 8.
    EXPECT_BYTES_EQ(testing_support::Hex("00 36 93 16 00 01 00 20 41 62 63"),
                    std::span(block).first(11));
    // The name field runs to byte 23 and is filled with zeros, so nothing left over follows a
    // short name.
    EXPECT_TRUE(std::all_of(block.begin() + 11, block.begin() + 24, [](auto b) { return b == 0; }));
    EXPECT_EQ(0, block[25]);
    EXPECT_EQ(2, block[34]);
    // Byte 35 carries the lock, which was switched on above. The first-generation node below, with
    // its lock off, has 0 there.
    EXPECT_EQ(1, block[35]);

    tsVEKNodeV1 v1;
    v1.SetName("A very long node name");
    block = tsVeknetCodec::BuildNodeGlobals(v1.GetGlobalSettings(), tsVEKNode::GlobalSettingsSize);
    // The name is cut to the 16 bytes of its field and fills it completely, so no zero ends it.
    // Whoever reads the block must go by the field's length.
    EXPECT_EQ("A very long node", std::string(block.begin() + 8, block.begin() + 24));
    EXPECT_EQ(0, block[34]);
    EXPECT_EQ(0, block[35]);
    EXPECT_EQ(0, block[25] & 1);

    tsVEKNode::NodeServices().softpatchGeneration = 3;
    tsVEKNodeV3 v3;
    auto v3block = v3.BuildGlobalSettingsV3();
    ASSERT_EQ(222u, v3block.size());
    EXPECT_EQ(0x03, v3block[25]); // generation 3, RDM capable
    // Bytes 94 and 95 hold the backlight and LED intensities, here both at their starting value of
    // 3. They lie beyond the 90 bytes of the common block, which is why this generation builds a
    // longer one.
    EXPECT_EQ(3, v3block[94]);
    EXPECT_EQ(3, v3block[95]);
    EXPECT_TRUE(std::all_of(v3block.begin() + 96, v3block.end(), [](auto b) { return b == 0; }));
}

TEST_F(VEKNodeTest, ThirdGenerationReplyLimitsIntensitiesAndSlaveUnitsTellTheirMaster)
{
    tsVEKNodeV3 unit;
    std::vector<std::uint8_t> reply(120, 0);
    // Intensities are held to the range 1 to 5: the 0 for the backlight becomes 1, and the 9 for
    // the LEDs becomes 5.
    reply[94] = 0;
    reply[95] = 9;
    unit.ParseConfigReply(reply);
    EXPECT_EQ(1, unit.GetBacklightIntensity());
    EXPECT_EQ(5, unit.GetLedsIntensity());
    // Forty bytes do not reach byte 94, so the reply must be left unread there. Had its bytes been
    // used, the intensity would now be 4.
    unit.ParseConfigReply(std::vector<std::uint8_t>(40, 4)); // too short: unchanged
    EXPECT_EQ(1, unit.GetBacklightIntensity());

    tsVEKNode master;
    unit.SetMasterUnit(&master);
    unit.OnPropertyChanged("Node_InformationLEDs Intensity");
    // One change on a slave unit makes two entries, the master's first and then its own, so the
    // setting counts as changed on both devices.
    ASSERT_EQ(2u, gUpdatePropList.Entries().size());
    EXPECT_EQ(&master, gUpdatePropList.Entries()[0].device);
    EXPECT_EQ(&unit, gUpdatePropList.Entries()[1].device);
}
} // namespace

} // namespace objects_v_e_k_node_test
