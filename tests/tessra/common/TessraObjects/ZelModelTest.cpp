// The third-generation models (slave unit, 8-port node, PlayVault, 24-port node): how each is
// made, its ports, features, presets, name and click regions; the 24-port node's modules and
// temperature; the two-port node's LED-address block on the wire.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeEngineTestSupport.h"
#include "NodeSimDevice.h"
#include "NodeModelTestSupport.h"
#include "Object/kbEditEnumProperty.h"
#include "Object/kbPropertyMessages.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsClickRegion.h"
#include "TessraObjects/Nodes/tsVEKNodeAmbryZel.h"
#include "TessraObjects/Nodes/tsVEKNodeAmselWrenlet.h"
#include "TessraObjects/Nodes/tsVEKNodeKipVarro.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_zel_model_test
{

using namespace node_engine_test;
using namespace node_model_test;

namespace
{
// Checks the models in memory, without a network. Nodes are made through the factories or from
// their class information, fed with replies built byte by byte, and asked for their properties,
// port states and click regions. What a node sends is collected in sent and what a property tells
// the user in boxes, so a test can compare whole datagrams and count messages. The last test
// closes the circle with NodeSimDevice: its replies go into the models and the models' datagrams
// go into it. The pool is shared state and is cleared between presets and at the end of tests that
// fill it.
constexpr std::uint32_t Device = 0x0A000015u; // 10.0.0.21

// Base of the tests here: it redirects the property message boxes into a list for as long as a
// test runs. The fixtures for single models derive from it and call its SetUp first and its
// TearDown last.
class ZelModelTest : public NodeEngineTestBase
{
protected:
    void SetUp() override
    {
        NodeEngineTestBase::SetUp();
        // The handler captures this fixture, so it must not stay installed after the test. The
        // previous one is kept for TearDown; the second argument of a message is ignored.
        m_PreviousHandler = kbSetPropertyMessageHandler(
            [this](const wxString& text, const wxString&) { boxes.push_back(text.ToStdString()); });
    }
    void TearDown() override
    {
        // The previous handler goes back before the base is torn down, so no later message reaches
        // a fixture that is gone.
        kbSetPropertyMessageHandler(m_PreviousHandler);
        NodeEngineTestBase::TearDown();
    }
    // Makes a node by class name and hands its ownership to the caller. The tests cast the raw
    // pointer to the model they need and leave the owner in place.
    std::unique_ptr<tsVEKNode> Make(const char* className)
    {
        return std::unique_ptr<tsVEKNode>(tsNetworkItemFactory::CreateByClassName(className));
    }
    void ClearUniverses() { pool.Clear(false, true); }

    // The texts of the messages in the order they came. A refused user entry adds one; a refused
    // value from the network must add none.
    std::vector<std::string> boxes;

private:
    kbPropertyMessageHandler m_PreviousHandler;
};

/// "F1 187,0,63,93 c0": side, number (D for the whole device), rectangle, connector kind.
std::vector<std::string> Regions(tsVEKNode& node)
{
    tsClickRegionList list;
    node.FillClickRegions(list);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const tsClickRegion& r = list[i];
        const bool device = r.m_Kind == tsClickRegion::WholeDevice;
        // A region has no port exactly when it stands for the whole device; any other mix fails
        // here, whichever test asked for the list.
        EXPECT_EQ(device, r.m_Port == nullptr) << i;
        if (!device)
        {
            // Region numbers count from 1 and port indexes from 0, so region 8 must point to the
            // port at index 7.
            EXPECT_EQ(tsNodeModelKit::PortAt(node, r.m_Number - 1), r.m_Port) << i;
        }
        // A back region for port 13 at 324,0 that is 31 wide and 46 high, with connector 2,
        // becomes "B13 324,0,31,46 c2". The front region of the whole device starts with "FD".
        texts.push_back(std::string(r.m_Side == tsClickRegion::Front ? "F" : "B") +
                        (device ? std::string("D") : std::to_string(r.m_Number)) + " " +
                        std::to_string(r.m_Rect.x) + "," + std::to_string(r.m_Rect.y) + "," +
                        std::to_string(r.m_Rect.width) + "," + std::to_string(r.m_Rect.height) +
                        " c" + std::to_string(r.m_Connector));
    }
    return texts;
}

/// "i10 i11 ..." from first, count ports long.
std::string Counting(char kind, int first, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
    {
        // The space goes before each entry but the first, so the text has no blank at either end
        // and two texts can be joined with one space. Counting('i', 10, 4) gives "i10 i11 i12
        // i13".
        text += (k > 0 ? " " : "") + std::string(1, kind) + std::to_string(first + k);
    }
    return text;
}
// The same state for count ports, in the format of Counting: Same("o10", 3) gives "o10 o10 o10".
std::string Same(const char* state, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
    {
        text += (k > 0 ? " " : "") + std::string(state);
    }
    return text;
}

// Goes through one table row per model. A node is made in each way the row allows and its identity
// and ports are compared; then each preset is applied to a new node, and the click regions are
// counted.
TEST_F(ZelModelTest, EachZelModelIsMadeWithItsIdentityPortsFeaturesPresetsAndRegions)
{
    struct Row
    {
        // Looked up as class information and compared with the node's own name, so it has to match
        // the class's spelling letter by letter.
        const char* className;
        const char* type; ///< null: no type string makes it
        int oem;
        int deviceType; ///< 0: no device-type code makes it
        int ports;
        // The first three are expected twice, as a feature of the node and as an offer on each of
        // its ports; portStatus is asked of the model alone.
        bool statusLed, serialLed, redundant, portStatus;
        // The preset this model ignores although its preset mask still lists it; the ports must
        // then read as before.
        int refusedPreset; ///< -1: carries out all six
        std::size_t regions;
        // Compared only when there are regions, so the slave unit's empty text is not used.
        const char* firstRegion;
    };
    const Row rows[] = {
        {"tsVEKNodeHamarZelSlave", nullptr, 0, 0, 4, true, true, true, true, -1, 0, ""},
        {"tsVEKNodeAmbryZel", "VEK Tessra nodeZel Ambry", 158, 0x10A, 8, true, true, true, true, -1,
         9, "F1 187,0,63,93 c0"},
        {"tsVEKPlayvualtZel", "VEK Tessra playVaultZel", 147, 0x203, 4, false, true, false, true, 4,
         4, "B1 563,0,63,1000 c0"},
        {"tsVEKNodeKipVarro", "VEK Tessra nodeKip Varro", 256, 0x10B, 24, false, true, true, false,
         5, 25, "F1 238,0,31,46 c2"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.className);
        std::unique_ptr<tsVEKNode> node;
        if (row.type != nullptr)
        {
            node.reset(tsVEKNode::CreateFromTypeString(row.type));
            // The type string and the device-type code must lead to the same class, so both are
            // tried for each row that has them.
            std::unique_ptr<tsVEKNode> byCode(
                tsVEKNode::CreateFromDeviceType(static_cast<std::uint16_t>(row.deviceType)));
            ASSERT_NE(nullptr, byCode);
            EXPECT_EQ(row.className, byCode->GetModelClassName());
        }
        else
        {
            // Only its class information makes the slave unit.
            EXPECT_EQ(nullptr, tsVEKNode::CreateFromTypeString("VEK Tessra nodeZel Hamar"));
            // The cast gives null when the class is not registered or is not a node, and the
            // assertion below stops the test before the pointer is used.
            node.reset(dynamic_cast<tsVEKNode*>(wxCreateDynamicObject(row.className)));
        }
        ASSERT_NE(nullptr, node);
        auto* v3 = dynamic_cast<tsVEKNodeV3*>(node.get());
        ASSERT_NE(nullptr, v3);
        EXPECT_EQ(wxString(row.className), wxString(node->GetClassInfo()->GetClassName()));
        EXPECT_EQ(row.oem, node->GetOemCode());
        EXPECT_EQ("", node->Model().Name());
        // 0x3F has bits 0 to 5 set, one for each preset, and is the same for the models that
        // refuse one of them.
        EXPECT_EQ(0x3F, node->Ports().PresetMask()); // the wizard lists all six
        EXPECT_EQ(row.portStatus, node->Model().HasPortStatusReport());

        ASSERT_EQ(row.ports, node->Ports().Count());
        EXPECT_EQ(row.statusLed, v3->HasStatusLed());
        EXPECT_EQ(row.serialLed, v3->HasSerialLedType());
        EXPECT_EQ(row.redundant, v3->HasRedundantBackup());
        for (int i = 0; i < row.ports; ++i)
        {
            const tsBasePortProperty* port = tsNodeModelKit::PortAt(*node, i);
            EXPECT_EQ("Port " + std::to_string(i + 1), port->GetLabel().ToStdString());
            EXPECT_EQ(i, port->GetDevicePortIndex());
            EXPECT_TRUE(port->HasFlag(kbPROP_TELL_OWNER));
            EXPECT_EQ(row.statusLed, port->m_OfferStatusLed) << i;
            EXPECT_EQ(row.serialLed, port->m_OfferSerialLed) << i;
            EXPECT_EQ(row.redundant, port->m_OfferRedundantBackup) << i;
        }

        const int n = row.ports;
        // For n = 4 and first universe 10 these read: "- - - -", "i10 i11 i12 i13", "o10 o11 o12
        // o13", "i10 i11 o10 o11", "o10 o10 o10 o10" and "i10 o10 o10 o10". In the fourth the
        // outputs start at 10 again instead of going on at 12.
        const std::string presets[] = {
            Same("-", n),         Counting('i', 10, n),
            Counting('o', 10, n), Counting('i', 10, n / 2) + " " + Counting('o', 10, n / 2),
            Same("o10", n),       "i10 " + Same("o10", n - 1),
        };
        // Runs two past the last preset, to show that 6 and 7 change nothing.
        for (int preset = 0; preset <= 7; ++preset)
        {
            SCOPED_TRACE("preset " + std::to_string(preset));
            // Each preset gets a new node, so its result cannot depend on the preset before it.
            std::unique_ptr<tsVEKNode> fresh(
                dynamic_cast<tsVEKNode*>(wxCreateDynamicObject(row.className)));
            const std::string before = PortStates(*fresh);
            fresh->Ports().ApplyPreset(preset, 10, 0);
            const bool noOp = preset >= 6 || preset == row.refusedPreset;
            // The table has six entries. For presets 6 and 7 noOp picks the earlier state, so
            // presets is not read past its end.
            EXPECT_EQ(noOp ? before : presets[preset], PortStates(*fresh));
            // What a preset left in the pool is removed before the next one runs.
            ClearUniverses();
        }

        const std::vector<std::string> regions = Regions(*node);
        ASSERT_EQ(row.regions, regions.size());
        if (!regions.empty())
        {
            EXPECT_EQ(row.firstRegion, regions.front());
        }
    }
}

TEST_F(ZelModelTest, ThePlayVaultsShareTheirOemCodeAndTheLongNameDecides)
{
    // The OEM code is 147 in each case. A long name that starts with playVaultZel gives the Zel
    // class, with or without a number behind it; another name, or none at all, gives the Orla
    // class.
    const std::pair<const char*, const char*> cases[] = {
        {"playVaultZel 1", "tsVEKPlayvualtZel"},
        {"playVaultZel", "tsVEKPlayvualtZel"},
        {"PlayVault Orla", "tsVEKPlayVaultOrla"},
        {"", "tsVEKPlayVaultOrla"},
    };
    for (const auto& [longName, className] : cases)
    {
        SCOPED_TRACE(longName);
        EXPECT_EQ(className, tsNetworkItemFactory::ClassForOemCode(147, longName));
    }
    std::unique_ptr<tsVEKNode> zel = Make("tsVEKPlayvualtZel");
    // FindProperty takes the category and the label run together, here "Node_Information" and
    // "LEDs Intensity".
    const kbProperty* leds = zel->FindProperty("Node_InformationLEDs Intensity");
    ASSERT_NE(nullptr, leds);
    // The whole flag word is compared, so kbPROP_NO_XML must be absent. The 24-port node has the
    // same property with that flag set.
    EXPECT_EQ(static_cast<std::uint32_t>(kbPROP_HIDDEN), leds->m_Flags); // hidden, still saved
}

TEST_F(ZelModelTest, TheAdoptedEightPortNodeShowsItsSlaveFrontAndKeepsItsRegions)
{
    std::unique_ptr<tsVEKNode> ambry = Make("tsVEKNodeAmbryZel");
    auto* zel = dynamic_cast<tsVEKNodeAmbryZel*>(ambry.get());
    ASSERT_NE(nullptr, zel);
    const wxString standalone = zel->GetFrontSvg();
    EXPECT_TRUE(standalone.StartsWith("<svg"));
    EXPECT_FALSE(zel->GetBackSvg().empty());
    const std::vector<std::string> regions = Regions(*zel);
    // The first port starts at 187 and the eighth at 621, which is seven steps of 62. The region
    // of the whole device comes last in the list, after those of the ports.
    EXPECT_EQ("F8 621,0,63,93 c0", regions[7]);
    EXPECT_EQ("FD 0,0,1000,93 c0", regions[8]);

    std::unique_ptr<tsVEKNode> master = Make("tsVEKNodeAmbryZel");
    zel->SetMasterUnit(master.get());
    EXPECT_TRUE(zel->GetFrontSvg().StartsWith("<svg"));
    // With a master the front drawing changes and the back drawing becomes empty, but the regions
    // must be equal to those taken before, entry by entry.
    EXPECT_NE(standalone, zel->GetFrontSvg());
    EXPECT_TRUE(zel->GetBackSvg().empty());
    EXPECT_EQ(regions, Regions(*zel));
    // The master is declared later and so destroyed first; without this call the node would be
    // left pointing to a master that is gone.
    zel->SetMasterUnit(nullptr);
}

// Holds a new 24-port node for each test, with helpers to read its four bays as one text, to
// choose a module and to build a configuration reply.
class KipVarroTest : public ZelModelTest
{
protected:
    void SetUp() override
    {
        ZelModelTest::SetUp();
        node.reset(dynamic_cast<tsVEKNodeKipVarro*>(Make("tsVEKNodeKipVarro").release()));
        ASSERT_NE(nullptr, node);
    }
    void TearDown() override
    {
        // The node is released before the pool is cleared and before the base fixture is torn
        // down.
        node.reset();
        ClearUniverses();
        ZelModelTest::TearDown();
    }
    // The display texts of bays A to D in that order, such as "RJ45 RJ45 Empty Empty". A kind
    // without a name shows up as "?".
    std::string Modules()
    {
        std::string text;
        for (int bay = 0; bay < tsVEKNodeKipVarro::BayCount; ++bay)
        {
            text += (bay > 0 ? " " : "") + node->GetModule(bay).GetDisplayText().ToStdString();
        }
        return text;
    }
    // Acts like a user's choice: the value is set and the node is then told which property
    // changed, so that it can empty the partner bay and mark the regions outdated.
    void Choose(int bay, int kind)
    {
        node->GetModule(bay).SetValue(kind);
        node->OnPropertyChanged(node->GetModule(bay).GetName());
    }
    std::vector<std::uint8_t> ConfigReply(std::uint8_t front, std::uint8_t back,
                                          std::size_t size = 222)
    {
        auto reply = Reply(0x8021, size);
        const char name[] = "Stage Left";
        // The name goes in without its terminator, from byte 8.
        std::copy(std::begin(name), std::end(name) - 1, reply.begin() + 8);
        reply[25] = 0x03;
        // The module bytes are at 96 and 97, so a reply needs at least 98 bytes to hold both. A
        // shorter one is left without them, whatever front and back say.
        if (size > 97)
        {
            reply[94] = 5;
            reply[95] = 5;
            reply[96] = front;
            reply[97] = back;
        }
        return reply;
    }

    std::unique_ptr<tsVEKNodeKipVarro> node;
};

TEST_F(KipVarroTest, ANewDeviceHasTwoRj45BaysInFrontAndItsModulesInTheirCategory)
{
    EXPECT_EQ("RJ45 RJ45 Empty Empty", Modules());
    for (int bay = 0; bay < tsVEKNodeKipVarro::BayCount; ++bay)
    {
        const kbProperty& module = node->GetModule(bay);
        EXPECT_TRUE(module.GetName().StartsWith("Module_InfoModule ")) << module.GetName();
        EXPECT_EQ(static_cast<std::uint32_t>(kbPROP_TELL_OWNER), module.m_Flags);
    }
    const kbProperty* temperature = node->FindProperty("Node_InformationTemperature");
    ASSERT_NE(nullptr, temperature);
    // An exact comparison: the temperature cannot be edited and is not saved, as it is a reading
    // from the device.
    EXPECT_EQ(static_cast<std::uint32_t>(kbPROP_DISABLED | kbPROP_NO_XML), temperature->m_Flags);
    const kbProperty* leds = node->FindProperty("Node_InformationLEDs Intensity");
    ASSERT_NE(nullptr, leds);
    EXPECT_EQ(static_cast<std::uint32_t>(kbPROP_HIDDEN | kbPROP_NO_XML), leds->m_Flags);
    EXPECT_EQ(2, node->GetExtraImageCount());
    EXPECT_TRUE(node->GetExtraImageSvg(0).StartsWith("<svg"));
    EXPECT_TRUE(node->GetExtraImageSvg(1).StartsWith("<svg"));
    EXPECT_NE(node->GetExtraImageSvg(0), node->GetExtraImageSvg(1));
    EXPECT_TRUE(node->GetExtraImageSvg(2).empty());

    const std::vector<std::string> regions = Regions(*node);
    ASSERT_EQ(25u, regions.size());
    for (std::size_t i = 0; i < 24; ++i)
    {
        EXPECT_EQ('F', regions[i][0]) << regions[i];
    }
    // Ports are numbered down each column: port 1 is at 238,0 and port 2 below it at 238,46. Bays
    // A and B have twelve ports each, so the front ends with port 24.
    EXPECT_EQ("F2 238,46,31,46 c2", regions[1]);
    EXPECT_EQ("F24 646,46,31,46 c2", regions[23]);
    EXPECT_EQ("FD 0,0,1000,93 c0", regions[24]);
}

TEST_F(KipVarroTest, RegionsFollowEachBaysModule)
{
    struct Case
    {
        int bay;
        int kind;
        std::vector<std::string> expected; ///< the bay's regions: first four and the last
    };
    // Bays A and D both number their ports from 1 to 12, while C has 13 to 24. RJ45 columns follow
    // each other without a gap: 324 + 5 * 31 = 479. With EtherCon the last column is 160 from the
    // first, 20 more than five widths of 28, so the spacing is not even.
    const Case cases[] = {
        {tsVEKNodeKipVarro::BayA,
         tsVEKNodeKipVarro::EtherCon,
         {"F1 236,0,28,46 c1", "F2 236,46,28,46 c1", "F3 264,0,28,46 c1", "F4 264,46,28,46 c1",
          "F12 396,46,28,46 c1"}},
        {tsVEKNodeKipVarro::BayC,
         tsVEKNodeKipVarro::Rj45,
         {"B13 324,0,31,46 c2", "B14 324,46,31,46 c2", "B15 355,0,31,46 c2", "B16 355,46,31,46 c2",
          "B24 479,46,31,46 c2"}},
        {tsVEKNodeKipVarro::BayD,
         tsVEKNodeKipVarro::EtherCon,
         {"B1 577,0,28,46 c1", "B2 577,46,28,46 c1", "B3 605,0,28,46 c1", "B4 605,46,28,46 c1",
          "B12 737,46,28,46 c1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bay);
        for (int bay = 0; bay < tsVEKNodeKipVarro::BayCount; ++bay)
        {
            // The values are set without telling the node, so the regions must come from what the
            // bays hold at the moment they are asked for.
            node->GetModule(bay).SetValue(bay == c.bay ? c.kind : tsVEKNodeKipVarro::Empty);
        }
        const std::vector<std::string> regions = Regions(*node);
        // One fitted bay gives twelve port regions and the one for the whole device; index 11 is
        // therefore the bay's last port.
        ASSERT_EQ(13u, regions.size());
        EXPECT_EQ(c.expected, (std::vector<std::string>{regions[0], regions[1], regions[2],
                                                        regions[3], regions[11]}));
    }
    // Nothing fitted, or a kind the device does not know: only the whole device.
    for (const int kind : {0, 3, 15})
    {
        for (int bay = 0; bay < tsVEKNodeKipVarro::BayCount; ++bay)
        {
            node->GetModule(bay).SetValue(kind);
        }
        EXPECT_EQ((std::vector<std::string>{"FD 0,0,1000,93 c0"}), Regions(*node)) << kind;
    }
}

TEST_F(KipVarroTest, FittingABayEmptiesItsPartnerAndOutdatesTheRegions)
{
    Choose(tsVEKNodeKipVarro::BayD, tsVEKNodeKipVarro::EtherCon);
    // D empties A, which has the same port numbers 1 to 12, and leaves B alone. C and B are the
    // other pair, with 13 to 24.
    EXPECT_EQ("Empty RJ45 Empty EtherCon", Modules());
    EXPECT_TRUE(node->AreClickRegionsOutdated());
    node->SetClickRegionsOutdated(false);
    Choose(tsVEKNodeKipVarro::BayD, tsVEKNodeKipVarro::Empty);
    // Emptying D does not bring back the module that A had before.
    EXPECT_EQ("Empty RJ45 Empty Empty", Modules());
    EXPECT_TRUE(node->AreClickRegionsOutdated());
    Choose(tsVEKNodeKipVarro::BayC, tsVEKNodeKipVarro::Rj45);
    EXPECT_EQ("Empty Empty RJ45 Empty", Modules());
    Choose(tsVEKNodeKipVarro::BayB, tsVEKNodeKipVarro::EtherCon);
    EXPECT_EQ("Empty EtherCon Empty Empty", Modules());
    Choose(tsVEKNodeKipVarro::BayA, tsVEKNodeKipVarro::Rj45);
    // D is already empty at this point, so fitting A changes no other bay, and B keeps its
    // EtherCon.
    EXPECT_EQ("RJ45 EtherCon Empty Empty", Modules());
    node->SetClickRegionsOutdated(false);
    node->OnPropertyChanged("GenericName");
    // A change to a property that is not a bay leaves the flag as it was.
    EXPECT_FALSE(node->AreClickRegionsOutdated());
}

TEST_F(KipVarroTest, AConfigurationReplySetsTheModulesAsReportedAndLeavesTheIntensities)
{
    const int leds = node->GetLedsIntensity();
    const int backlight = node->GetBacklightIntensity();
    // A and B low/high nibble of 96; C high and D low nibble of 97. Partners both fitted: as
    // reported, no partner rule.
    node->ParseConfigReply(ConfigReply(0x12, 0x21));
    // 0x12 gives A the low nibble 2, RJ45, and B the high nibble 1, EtherCon. 0x21 gives C the
    // high nibble 2, RJ45, and D the low nibble 1, EtherCon. A user's choice could not leave A and
    // D fitted together.
    EXPECT_EQ("RJ45 EtherCon RJ45 EtherCon", Modules());
    EXPECT_EQ("Stage Left", node->GetName());
    EXPECT_TRUE(node->AreClickRegionsOutdated());
    // The reply carries 5 in bytes 94 and 95, yet both intensities must be what they were before
    // it.
    EXPECT_EQ(leds, node->GetLedsIntensity());
    EXPECT_EQ(backlight, node->GetBacklightIntensity());

    // A kind the device does not name shows "?", draws and hits nothing.
    node->SetClickRegionsOutdated(false);
    // 0xF3 gives A kind 3 and B kind 15, neither of which has a name. The kinds differ from the
    // earlier ones, so the regions become outdated.
    node->ParseConfigReply(ConfigReply(0xF3, 0x00));
    EXPECT_EQ("? ? Empty Empty", Modules());
    EXPECT_TRUE(node->AreClickRegionsOutdated());
    EXPECT_EQ(1u, Regions(*node).size());

    // The same kinds again leave the regions as they are; a reply too short for the modules
    // leaves them.
    node->SetClickRegionsOutdated(false);
    node->ParseConfigReply(ConfigReply(0xF3, 0x00));
    EXPECT_FALSE(node->AreClickRegionsOutdated());
    // The last index of a reply of 97 bytes is 96, so the byte for C and D is missing and none of
    // the four bays may change.
    node->ParseConfigReply(ConfigReply(0x11, 0x11, 97));
    EXPECT_EQ("? ? Empty Empty", Modules());
}

TEST_F(KipVarroTest, ModulesAreEditableOnlyWhileTheDeviceIsNotReachable)
{
    // The steps alternate between reachable and not, so the lock has to be taken off as well as
    // put on. MultipleSenders counts as reachable, Lost does not.
    const std::pair<int, bool> steps[] = {
        {tsNetworkItemStatus::Online, true},
        {tsNetworkItemStatus::Lost, false},
        {tsNetworkItemStatus::MultipleSenders, true},
        {tsNetworkItemStatus::Offline, false},
    };
    for (const auto& [status, disabled] : steps)
    {
        node->SetStatus(status);
        node->UpdateStatus();
        for (int bay = 0; bay < tsVEKNodeKipVarro::BayCount; ++bay)
        {
            // The whole flag word is compared: the lock adds the lowest bit and must leave the
            // other one in place.
            EXPECT_EQ(disabled ? 0x201u : 0x200u, node->GetModule(bay).m_Flags)
                << status << " bay " << bay;
        }
    }
}

TEST_F(KipVarroTest, TheNodeReportIsTheTemperature)
{
    auto pollReply = [](const std::string& report, std::size_t size)
    {
        std::vector<std::uint8_t> reply(size, 0);
        // The report starts at byte 108. The rest of the reply is zero, which ends a report
        // shorter than its field.
        std::copy(report.begin(), report.end(), reply.begin() + 108);
        return reply;
    };
    // The literals are split before the C because it is a hexadecimal digit and would otherwise
    // become part of the escape in front of it. The two bytes E2 82 begin a three-byte character
    // that is never finished, and each turns into a replacement character of its own.
    const std::pair<std::string, std::string> cases[] = {
        {"41.5 \xC2\xB0"
         "C",
         "41.5 \xC2\xB0"
         "C"},
        {std::string(64, 'x'), std::string(64, 'x')}, // the whole field, no terminator
        {"38 \xFF"
         "C",
         "38 \xEF\xBF\xBD"
         "C"},                                    // a bad byte replaced
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // cut short at the terminator
        {"", ""},
    };
    for (const auto& [report, shown] : cases)
    {
        SCOPED_TRACE(shown);
        node->OnArtPollReply(pollReply(report, 239));
        EXPECT_EQ(wxString::FromUTF8(shown), node->GetTemperature());
    }
    node->OnArtPollReply(pollReply("40 C", 239));
    // The field has 64 bytes and ends at 108 + 64 = 172, so a reply of 171 bytes is one short. The
    // earlier "40 C" has to remain.
    node->OnArtPollReply(pollReply("99 C", 171)); // ends inside the report: not read
    EXPECT_EQ("40 C", node->GetTemperature());
}

// Holds a new two-port node with an address and a name, ready to send its settings, and a direct
// pointer to its LED Address property.
class WrenletTest : public ZelModelTest
{
protected:
    void SetUp() override
    {
        ZelModelTest::SetUp();
        node.reset(dynamic_cast<tsVEKNodeAmselWrenlet*>(Make("tsVEKNodeAmselWrenlet").release()));
        ASSERT_NE(nullptr, node);
        // The number and the text name the same address: 0x0A000015 is 10, 0, 0 and 0x15 = 21.
        node->SetIpAddress(Device);
        node->SetIpAddressText("10.0.0.21");
        node->SetName("Truss 2");
        led = dynamic_cast<kbEditEnumProperty*>(node->FindProperty("LED_OptionsLED Address"));
        ASSERT_NE(nullptr, led);
    }
    void TearDown() override
    {
        node.reset();
        ClearUniverses();
        ZelModelTest::TearDown();
    }
    std::vector<std::uint8_t> ConfigReply(const char* name, std::uint32_t ledAddress,
                                          std::uint8_t flags = 0x03, std::size_t size = 222)
    {
        auto reply = Reply(0x8021, size);
        std::copy(name, name + std::strlen(name), reply.begin() + 8);
        reply[25] = flags;
        const char version[] = "1.4";
        std::copy(std::begin(version), std::end(version) - 1, reply.begin() + 36);
        // The LED Address takes bytes 90 to 93, highest byte first: 510 is 0x1FE and becomes 00 00
        // 01 FE. A reply shorter than 94 bytes cannot hold it and is left without it.
        if (size >= 94)
        {
            reply[90] = static_cast<std::uint8_t>(ledAddress >> 24);
            reply[91] = static_cast<std::uint8_t>(ledAddress >> 16);
            reply[92] = static_cast<std::uint8_t>(ledAddress >> 8);
            reply[93] = static_cast<std::uint8_t>(ledAddress);
        }
        return reply;
    }

    std::unique_ptr<tsVEKNodeAmselWrenlet> node;
    // Points into node, which owns the property; not to be used once node is reset.
    kbEditEnumProperty* led = nullptr;
};

TEST_F(WrenletTest, TheLedAddressGoesOutInOneGlobalBlock)
{
    EXPECT_EQ("Status LED", led->GetDisplayText());
    EXPECT_TRUE(led->HasFlag(kbPROP_TELL_OWNER));
    EXPECT_TRUE(node->UpdateQueue().IsGlobal(led->GetName()));
    EXPECT_TRUE(node->UpdateQueue().IsGlobal("GenericName"));
    EXPECT_FALSE(node->UpdateQueue().IsGlobal("PortPort 1"));

    // 510 is the highest address these tests see accepted, and 511 is the first refused. The
    // refusal gives false and exactly one box.
    EXPECT_FALSE(led->SetValue(511)); // a user's entry is refused with a box
    EXPECT_EQ(1u, boxes.size());
    ASSERT_TRUE(led->SetValue(42));
    EXPECT_EQ("42", led->GetDisplayText());
    node->ProgramGlobalSettings();
    ASSERT_EQ(1u, sent.size());
    const std::vector<std::uint8_t>& b = sent[0].bytes;
    ASSERT_EQ(222u, b.size());
    // The expected block starts as zeros and is compared as a whole, so a byte set anywhere else
    // would fail the test too.
    std::vector<std::uint8_t> expected(222, 0);
    const std::uint8_t header[] = {0x00, 0x36, 0x93, 0x16, 0x00, 0x01, 0x00, 0x20};
    std::copy(std::begin(header), std::end(header), expected.begin());
    const char name[] = "Truss 2";
    std::copy(std::begin(name), std::end(name) - 1, expected.begin() + 8);
    expected[25] = 0x01; // the third generation; no RDM reported yet
    // 42 is 0x2A and fits in the lowest of the four address bytes, which is the last one, 93.
    expected[93] = 0x2A;
    EXPECT_EQ(expected, b);
    EXPECT_EQ(500, node->Session().ReplyWait());
}

TEST_F(WrenletTest, RepliesSetTheLedAddressWithoutBoxesAndTheRdmFlag)
{
    node->ParseConfigReply(ConfigReply("  Truss 3 ", 0x1FE));
    // 0x1FE is 510. The name comes in with blanks on both sides and is stored without them.
    EXPECT_EQ("510", led->GetDisplayText());
    EXPECT_EQ("Truss 3", node->GetName());
    EXPECT_EQ("1.4", node->GetValueText("Node_InformationSoftware Version"));
    EXPECT_TRUE(node->Rdm().IsCapable());
    for (int i = 0; i < node->Ports().Count(); ++i)
    {
        // A mode of -1 stands for a port that does not offer RDM, so after flags of 0x03 no port
        // may have it.
        EXPECT_NE(-1, tsNodeModelKit::PortAt(*node, i)->Rdm().GetMode()) << i;
    }
    node->ParseConfigReply(ConfigReply("Truss 3", 0));
    // Address 0 is shown as "Status LED" and not as a number.
    EXPECT_EQ("Status LED", led->GetDisplayText());

    // Out of range from the network: no box, the value stays, the verify tells the difference.
    led->SetValue(42);
    node->ParseConfigReply(ConfigReply("Truss 3", 511));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(42, node->GetLedAddress());
    EXPECT_FALSE(node->VerifyConfigReply(ConfigReply("Truss 3", 511)));

    // No RDM on the device: no port offers it.
    node->ParseConfigReply(ConfigReply("Truss 3", 42, 0x01));
    // The flags went from 0x03 to 0x01: with 0x02 gone, the node and each of its ports must
    // withdraw RDM again.
    EXPECT_FALSE(node->Rdm().IsCapable());
    for (int i = 0; i < node->Ports().Count(); ++i)
    {
        EXPECT_EQ(-1, tsNodeModelKit::PortAt(*node, i)->Rdm().GetMode()) << i;
    }
    // The generation stays the third whatever the flags say.
    EXPECT_EQ("3", node->GetValueText("Node_InformationNode Generation"));

    // Too short to reach the LED Address: nothing is taken.
    node->ParseConfigReply(ConfigReply("Other", 7, 0x03, 93));
    // The name lies completely within the 93 bytes and is still not taken: a reply that is too
    // short is dropped as a whole, not read as far as it goes.
    EXPECT_EQ("Truss 3", node->GetName());
    EXPECT_EQ(42, node->GetLedAddress());
}

TEST_F(WrenletTest, TheVerifyComparesNameAndLedAddress)
{
    led->SetValue(42);
    struct Case
    {
        const char* name;
        std::uint32_t led;
        std::size_t size;
        bool equal;
    };
    // Blanks around the name do not count as a difference, but one more letter does. The last case
    // has the right name and still fails, as its 93 bytes end before the LED Address is complete.
    const Case cases[] = {
        {"Truss 2", 42, 222, true},  {" Truss 2  ", 42, 222, true}, {"Truss 9", 42, 222, false},
        {"Truss 2", 43, 222, false}, {"Truss 2x", 42, 222, false},  {"Truss 2", 42, 93, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.led));
        EXPECT_EQ(c.equal, node->VerifyConfigReply(ConfigReply(c.name, c.led, 0x03, c.size)));
    }
    // A verify compares and stores nothing, so after all the cases the node has its own name and
    // address.
    EXPECT_EQ("Truss 2", node->GetName());
    EXPECT_EQ(42, node->GetLedAddress());
}
// The program's models against the simulated devices, datagram by datagram.
TEST_F(ZelModelTest, SimulatedDevicesReportModulesTemperatureAndHoldTheLedAddress)
{
    const NodeSimModel* kip = NodeSimModel::Find("kipvarro");
    ASSERT_NE(nullptr, kip);
    NodeSimDevice kipSim(*kip, 7, "Kip");
    const std::vector<std::uint8_t> poll = kipSim.ArtPollReply(0xC6120007u);
    // The OEM code is in bytes 20 and 21 of the poll reply, high byte first; 256 would be 1 and 0.
    EXPECT_EQ("tsVEKNodeKipVarro",
              tsNetworkItemFactory::ClassForOemCode(poll[20] << 8 | poll[21], "VEK"));
    std::unique_ptr<tsVEKNode> made = Make("tsVEKNodeKipVarro");
    auto* varro = dynamic_cast<tsVEKNodeKipVarro*>(made.get());
    ASSERT_NE(nullptr, varro);
    varro->OnArtPollReply(poll);
    EXPECT_EQ("41.5 C", varro->GetTemperature());
    // The Reply helper builds the request here, as the simulator takes the same kind of datagram
    // that it gives back.
    const auto config = kipSim.Handle(Reply(0x0021, 10));
    ASSERT_EQ(1u, config.size());
    varro->ParseConfigReply(config[0]);
    EXPECT_EQ(tsVEKNodeKipVarro::Rj45, varro->GetModule(tsVEKNodeKipVarro::BayA).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::EtherCon, varro->GetModule(tsVEKNodeKipVarro::BayB).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::Rj45, varro->GetModule(tsVEKNodeKipVarro::BayC).GetValue());
    EXPECT_EQ(tsVEKNodeKipVarro::Empty, varro->GetModule(tsVEKNodeKipVarro::BayD).GetValue());

    const NodeSimModel* zel = NodeSimModel::Find("playvaultzel");
    ASSERT_NE(nullptr, zel);
    const std::vector<std::uint8_t> zelPoll = NodeSimDevice(*zel, 3, "Vault").ArtPollReply(1);
    // This model shares its OEM code with another, so the long name at byte 44 is passed along to
    // settle the class.
    EXPECT_EQ("tsVEKPlayvualtZel",
              tsNetworkItemFactory::ClassForOemCode(
                  zelPoll[20] << 8 | zelPoll[21],
                  wxString(reinterpret_cast<const char*>(zelPoll.data() + 44))));

    const NodeSimModel* wren = NodeSimModel::Find("wrenlet");
    ASSERT_NE(nullptr, wren);
    NodeSimDevice wrenSim(*wren, 4, "Wren");
    std::unique_ptr<tsVEKNode> wrenModel = Make("tsVEKNodeAmselWrenlet");
    auto* wrenlet = dynamic_cast<tsVEKNodeAmselWrenlet*>(wrenModel.get());
    ASSERT_NE(nullptr, wrenlet);
    wrenlet->SetIpAddress(Device);
    wrenlet->SetIpAddressText("10.0.0.21");
    wrenlet->SetName("Wren");
    auto* led = dynamic_cast<kbEditEnumProperty*>(wrenlet->FindProperty("LED_OptionsLED Address"));
    ASSERT_NE(nullptr, led);
    // 300 is 0x12C and needs two bytes, so a mistake in the byte order or a lost high byte would
    // show.
    led->SetValue(300);
    wrenlet->ProgramGlobalSettings();
    ASSERT_EQ(1u, sent.size());
    // The device takes settings only after its (empty) access password was checked.
    auto password = Reply(0x0090, 22);
    password[12] = 0x27; // the key 10000
    password[13] = 0x10;
    EXPECT_EQ(1u, wrenSim.Handle(password).size());
    EXPECT_EQ(1u, wrenSim.Handle(sent[0].bytes).size());
    // An answer alone does not prove that the setting was stored, so the device's own value is
    // checked as well.
    EXPECT_EQ(300u, wrenSim.LedAddress());
    const auto wrenConfig = wrenSim.Handle(Reply(0x0021, 10));
    ASSERT_EQ(1u, wrenConfig.size());
    EXPECT_TRUE(wrenlet->VerifyConfigReply(wrenConfig[0]));
    // The node is set to another value first; otherwise the 300 below could be its own and not the
    // one from the reply.
    led->SetValue(0);
    wrenlet->ParseConfigReply(wrenConfig[0]);
    EXPECT_EQ(300, wrenlet->GetLedAddress());
    // The TearDown of ZelModelTest does not clear the pool itself, unlike those of the two
    // fixtures derived from it.
    ClearUniverses();
}
} // namespace

} // namespace objects_zel_model_test
