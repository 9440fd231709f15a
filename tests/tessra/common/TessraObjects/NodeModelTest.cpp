// Every node model: made by its type string (and older text), its device-type code and the
// poll reply's OEM code; its ports, presets, property adjustments and model name; every port
// preset row.
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbColorProperty.h"
#include "Object/kbEnumProperty.h"
#include "NodeEngineTestSupport.h"
#include "NodeModelTestSupport.h"
#include "support/ScriptedMessageSink.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"
#include "TessraObjects/Nodes/tsVEKNodeV1.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_node_model_test
{

using namespace node_engine_test;
using namespace node_model_test;

namespace
{
// Holds the node models to a table: a row gives the ways to create one model and what it must look
// like afterwards. The table tests build nodes through the factories, turn their ports into short
// texts and compare these with the row, whose presets field leads to the PresetRows line with the
// states expected after each preset. The softpatch generation and the hexadecimal switch are
// global, so tests set them before making nodes, and the fixture puts the switch back. Ports
// create universes in a shared pool, which is cleared while the node still exists.
struct ModelRow
{
    // CreateByClassName takes this name, and GetModelClassName must return it however the node was
    // made.
    const char* className;
    const char* type;  ///< written
    const char* older; ///< also accepted on load
    // Separate from pollOem: tsColtanNodeSorrel has 65522 here but is made by poll code 0x12E0,
    // which is 4832.
    int oem;           ///< default code
    int deviceType;
    // tsVEKNodePell has none: its default code 146 equals 0x92, the poll code that makes a
    // tsVEKNodeCorrin.
    int pollOem;       ///< the poll reply code that makes the model; 0 none
    const char* ports; ///< kind:label:device index, blank-separated (B, I, O)
    // Bit n offers preset n: 0x7 offers presets 0 to 2, 0xF adds preset 3. The mask governs the
    // list of names, not what ApplyPreset carries out.
    int presetMask;
    // Rows with 1 must also derive from tsVEKNodeV1, and the others must not.
    int generation; ///< 1, 2 (from the setting) or 3 (fixed)
    // A hidden ID is also expected to carry kbPROP_NO_XML and to lack kbPROP_TELL_OWNER.
    bool idHidden;
    bool lockHidden;
    // Checked even where the backlight is hidden, so the value has to be right in those rows too.
    int backlight;
    bool backlightHidden;
    bool generationHidden;
    // True where the IP Address property must carry kbPROP_TELL_OWNER.
    bool ipSetting;
    // Chooses the expected colour: GetDefaultItemColour() when true, wxColour(34, 34, 150) when
    // false.
    bool darkBlue; ///< else the maker's colour
    bool lumora;
    // Not unique: the tsColtan rows share one name, so it cannot serve to tell models apart.
    const char* modelName;
    const char* presets; ///< row of the preset table below
};

// clang-format off
const ModelRow Models[] = {
    {"tsVEKNodePell", "VEK Tessra nodepell", nullptr, 146, 0x001, 0, "B:Port_1:0", 0x7, 1, false, true, 0, true, false, false, false, false, "nodepell", "artnet"},
    {"tsVEKNodeAmsel", "VEK Tessra nodeamsel", nullptr, 144, 0x003, 0x90, "B:Port_1:0 B:Port_2:1", 0xF, 1, false, true, 0, true, false, false, false, false, "nodeamsel", "artnet"},
    {"tsVEKNodeBrisco", "VEK Tessra nodebrisco", nullptr, 145, 0x104, 0x91, "I:Input_1:-1 I:Input_2:-1 I:Input_3:-1 I:Input_4:-1 O:Output_1:0 O:Output_2:1 O:Output_3:2 O:Output_4:3", 0xF, 1, false, true, 0, true, false, false, false, false, "nodebrisco", "artnet"},
    {"tsVEKNodeCorrin", "VEK Tessra nodecorrin(k)", "VEK Tessra nodecorrin", 146, 0x111, 0x92, "B:Port_1:0", 0x7, 2, true, false, 0, true, false, true, false, false, "nodecorrin(k)", "one"},
    {"tsVEKNodeVeshel", "VEK Tessra nodeveshel", nullptr, 156, 0x004, 0x9C, "B:Port_1:0 B:Port_2:1", 0xF, 2, true, true, 0, true, false, false, false, false, "nodeveshel", "two"},
    {"tsVEKNodeAmselWrenlet", "VEK Tessra Wrenlet", nullptr, 157, 0x107, 0x9D, "B:Port_1:0 B:Port_2:1", 0xF, 3, true, true, 0, true, false, false, false, false, "wrenlet", "two"},
    {"tsVEKNodeTolva", "VEK Tessra nodetolva", nullptr, 149, 0x103, 0x95, "B:Port_1:0 B:Port_2:1 B:Port_3:2", 0xF, 2, false, false, 1, false, false, false, false, false, "nodetolva", "three"},
    {"tsVEKNodeQuenby", "VEK Tessra nodequenbyx", nullptr, 153, 0x106, 0x99, "B:Port_1:0 B:Port_2:1 B:Port_3:2 B:Port_4:3 B:Port_5:4 B:Port_6:5", 0xF, 2, false, false, 1, false, false, false, false, false, "nodequenby", "six"},
    {"tsVEKNodeOsmer", "VEK Tessra nodeosmer", nullptr, 148, 0x108, 0x94, "B:Port_1:0 B:Port_2:1 B:Port_3:2 B:Port_4:3 B:Port_5:4 B:Port_6:5 B:Port_7:6 B:Port_8:7 I:Port_9:-1 I:Port_10:-1", 0xF, 2, false, false, 1, true, false, false, false, false, "nodeosmer", "osmer"},
    {"tsVEKNodeHaskel", "VEK Tessra nodehaskel/k", "VEK Tessra nodehaskel", 155, 0x109, 0x9B, "B:Port_1:0 B:Port_2:1 B:Port_3:2 B:Port_4:3 B:Port_5:4 B:Port_6:5 B:Port_7:6 B:Port_8:7", 0xF, 2, false, false, 1, false, false, false, false, false, "nodehaskel", "eight"},
    {"tsVEKPlayVaultOrla", "VEK Tessra PlayVault Orla", nullptr, 147, 0x201, 0x93, "I:Input_1:-1 I:Input_2:-1 O:Output_1:0 O:Output_2:1", 0xF, 2, true, true, 0, true, false, false, false, false, "playvault", "orla"},
    {"tsColtanNodeSorrel", "Tarn-Beam Networking Node Sorrel Port", "Marwick Coltan Veld Node Sorrel", 65522, 0x0C9, 0x12E0, "B:Port_1:0", 0xF, 2, true, true, 4, true, true, false, true, true, "etworking", "one-in3"},
    {"tsColtanNodeRheolink", "Tarn-Beam Networking Node Rheolink", "Marwick Coltan Veld Rheolink", 65522, 0x0CA, 0x12E5, "B:Port_1:0 B:Port_2:1", 0xF, 2, true, true, 4, true, true, false, true, true, "etworking", "two"},
    {"tsColtanNodeBracken", "Tarn-Beam Networking Node Bracken Port", "Marwick Coltan Veld Node Bracken", 4833, 0x0CB, 0x12E1, "B:Port_1:0 B:Port_2:1 B:Port_3:2", 0xF, 2, false, false, 4, false, true, false, true, true, "etworking", "three"},
    {"tsColtanNodeBrackendin", "Tarn-Beam Networking Node Bracken Port DIN", "Marwick Coltan Veld Node Bracken DIN", 4833, 0x0CD, 0x12E2, "B:Port_1:0 B:Port_2:1 B:Port_3:2", 0xF, 2, true, true, 4, true, true, false, true, true, "etworking", "three"},
    {"tsColtanNodeBrackenemb", "Tarn-Beam Networking Node Bracken Port Embedded", "Marwick Coltan Veld Node Bracken embedded", 4833, 0x0CC, 0x12E3, "B:Port_1:0 B:Port_2:1 B:Port_3:2", 0xF, 2, true, true, 4, true, true, false, true, true, "etworking", "three"},
    {"tsColtanNodeDunlin", "Tarn-Beam Networking Node Dunlin Port", "Marwick Coltan Veld Node Dunlin", 4836, 0x0CE, 0x12E4, "B:Port_1:0 B:Port_2:1 B:Port_3:2 B:Port_4:3 B:Port_5:4 B:Port_6:5 B:Port_7:6 B:Port_8:7", 0xF, 2, false, false, 4, false, true, false, true, true, "etworking", "eight"},
    {"tsNRKNodeVireo", "NRK Corvan Vireo", nullptr, 2832, 0x065, 0xB10, "B:Port_1:0", 0x7, 2, true, true, 0, true, false, true, true, false, "vireo", "one"},
    {"tsNRKNodeGorran", "NRK Corvan Gorran/Ledwin", nullptr, 2834, 0x066, 0xB12, "B:Port_1:0 B:Port_2:1 B:Port_3:2 B:Port_4:3 B:Port_5:4", 0xF, 2, true, true, 1, true, false, true, true, false, "gorran/ledwin", "five"},
};

// Presets 0 to 5 with first universe 10, sACN; "=" leaves every port as it was.
const std::pair<const char*, std::array<const char*, 6>> PresetRows[] = {
    {"artnet", {"=", "=", "=", "=", "=", "="}},
    {"one", {"-", "i10", "o10", "=", "o10", "="}},
    {"one-in3", {"-", "i10", "o10", "i10", "o10", "="}},
    {"two", {"- -", "i10 i11", "o10 o11", "i10 o10", "o10 o10", "="}},
    {"three", {"- - -", "i10 i11 i12", "o10 o11 o12", "i10 i11 o10", "o10 o10 o10", "="}},
    {"five", {"- - - - -", "i10 i11 i12 i13 i14", "o10 o11 o12 o13 o14", "i10 i11 i12 o10 o11", "o10 o10 o10 o10 o10", "="}},
    {"six", {"- - - - - -", "i10 i11 i12 i13 i14 i15", "o10 o11 o12 o13 o14 o15", "i10 i11 i12 o10 o11 o12", "o10 o10 o10 o10 o10 o10", "="}},
    {"eight", {"- - - - - - - -", "i10 i11 i12 i13 i14 i15 i16 i17", "o10 o11 o12 o13 o14 o15 o16 o17", "i10 i11 i12 i13 o10 o11 o12 o13", "o10 o10 o10 o10 o10 o10 o10 o10", "="}},
    {"osmer", {"- - - - - - - - - -", "i10 i11 i12 i13 i14 i15 i16 i17 i18 i19", "o10 o11 o12 o13 o14 o15 o16 o17 - -", "o10 o11 o12 o13 o14 i10 i11 i12 i13 i14", "o10 o10 o10 o10 o10 o10 o10 o10 - -", "="}},
    {"orla", {"- - - -", "i10 i11 - -", "- - o10 o11", "i10 i11 o10 o11", "=", "="}},
};
// clang-format on

class NodeModelTest : public NodeEngineTestBase
{
protected:
    void SetUp() override
    {
        NodeEngineTestBase::SetUp();
        m_Hex = gSettings.ArtNetHex;
    }
    void TearDown() override
    {
        // The setting is global and would otherwise carry over into later tests.
        gSettings.ArtNetHex = m_Hex.load();
        NodeEngineTestBase::TearDown();
    }
    // The caller becomes the owner of the raw pointer that the factory returns.
    std::unique_ptr<tsVEKNode> Make(const char* className)
    {
        return std::unique_ptr<tsVEKNode>(tsNetworkItemFactory::CreateByClassName(className));
    }
    /// Universes made by the ports go before the devices that joined them.
    void ClearUniverses() { pool.Clear(false, true); }

    std::atomic<bool> m_Hex{true};
};

// Writes the ports, in their order, in the form of ModelRow::ports, so that one string comparison
// covers a whole model and a failure shows both lists.
std::string PortList(const tsVEKNode& node)
{
    std::string text;
    for (int i = 0; i < node.Ports().Count(); ++i)
    {
        const tsBasePortProperty* port = tsNodeModelKit::PortAt(node, i);
        // A kind that is neither input nor output is written as B.
        const char kind = port->GetKind() == tsBasePortProperty::InputKind    ? 'I'
                          : port->GetKind() == tsBasePortProperty::OutputKind ? 'O'
                                                                              : 'B';
        wxString label = port->GetLabel();
        label.Replace(" ", "_");
        // The kind becomes a string first, because adding a char to a literal would move the
        // pointer instead of joining texts.
        text += (i > 0 ? " " : "") + std::string(1, kind) + ":" + label.ToStdString() + ":" +
                std::to_string(port->GetDevicePortIndex());
    }
    return text;
}

// Walks the table once for each softpatch generation setting, as rows of generation 2 take theirs
// from it. The node made from the type string is examined in full; those made from older text,
// device type and poll code are checked for little more than their class.
TEST_F(NodeModelTest, EveryModelIsMadeThreeWaysWithItsPortsAndSettings)
{
    for (const int setting : {2, 3})
    {
        // Set before the pass makes its nodes, so that they are created under this value.
        tsVEKNode::NodeServices().softpatchGeneration = setting;
        for (const ModelRow& row : Models)
        {
            SCOPED_TRACE(std::string(row.className) + " setting " + std::to_string(setting));
            std::unique_ptr<tsVEKNode> node(tsVEKNode::CreateFromTypeString(row.type));
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(row.className, node->GetModelClassName());
            EXPECT_EQ(wxString(row.className), wxString(node->GetClassInfo()->GetClassName()));
            EXPECT_EQ(row.type, node->GetItemType());
            EXPECT_EQ(row.oem, node->GetOemCode());
            EXPECT_EQ(row.generation == 1, dynamic_cast<tsVEKNodeV1*>(node.get()) != nullptr);

            if (row.older != nullptr)
            {
                std::unique_ptr<tsVEKNode> older(tsVEKNode::CreateFromTypeString(row.older));
                ASSERT_NE(nullptr, older);
                EXPECT_EQ(row.className, older->GetModelClassName());
                EXPECT_EQ(row.type, older->GetItemType()); // saved back in the newer form
            }
            std::unique_ptr<tsVEKNode> byCode(
                tsVEKNode::CreateFromDeviceType(static_cast<std::uint16_t>(row.deviceType)));
            ASSERT_NE(nullptr, byCode);
            EXPECT_EQ(row.className, byCode->GetModelClassName());
            if (row.pollOem != 0)
            {
                std::unique_ptr<tsNetworkItem> byOem(
                    tsNetworkItemFactory::CreateFromOemCode(row.pollOem, "Node"));
                ASSERT_NE(nullptr, byOem);
                // The factory returns a general network item. Asserting pointer and cast apart
                // tells a code that made nothing from one that made another kind of item.
                auto* model = dynamic_cast<tsVEKNode*>(byOem.get());
                ASSERT_NE(nullptr, model);
                EXPECT_EQ(row.className, model->GetModelClassName());
            }

            EXPECT_EQ(row.ports, PortList(*node));
            // tsVEKNodeCorrin expects 2 in the first pass and 3 in the second;
            // tsVEKNodeAmselWrenlet expects 3 in both.
            const int generation = row.generation == 2 ? setting : row.generation;
            long shown = 0;
            // The value is read as text, so a text that is not a number stops the test before
            // shown is compared.
            ASSERT_TRUE(node->GetValueText("Node_InformationNode Generation").ToLong(&shown));
            EXPECT_EQ(generation, shown);
            for (int i = 0; i < node->Ports().Count(); ++i)
            {
                const tsBasePortProperty* port = tsNodeModelKit::PortAt(*node, i);
                // Input ports report their generation through a different method from the others,
                // but both must agree with the node.
                const auto* input = dynamic_cast<const tsInputPortProperty*>(port);
                EXPECT_EQ(generation, input != nullptr ? input->GetNodeGeneration()
                                                       : port->GetSoftpatchGeneration())
                    << i;
                EXPECT_EQ(row.lumora, port->m_OfferLumora) << i;
                EXPECT_TRUE(port->HasFlag(kbPROP_TELL_OWNER)) << i;
                // Compares objects, not names: another property of the same name could be found in
                // the port's place.
                EXPECT_EQ(port, node->FindProperty(port->GetName())) << i;
                EXPECT_TRUE(port->GetName().StartsWith("Port")) << i;
            }
            EXPECT_EQ(row.presetMask, node->Ports().PresetMask());

            const kbProperty* id = node->FindProperty("GenericID");
            const kbProperty* lock = node->FindProperty("Node_InformationLock");
            const kbProperty* backlight = node->FindProperty("Node_InformationBacklight");
            const kbProperty* gen = node->FindProperty("Node_InformationNode Generation");
            const kbProperty* ip = node->FindProperty("GenericIP Address");
            // The checks below go through these pointers, so a property that is not found has to
            // stop the test here.
            ASSERT_TRUE(id && lock && backlight && gen && ip);
            EXPECT_EQ(row.idHidden, id->HasFlag(kbPROP_HIDDEN));
            EXPECT_EQ(row.idHidden, id->HasFlag(kbPROP_NO_XML));
            EXPECT_TRUE(id->HasFlag(kbPROP_COLUMN));
            EXPECT_EQ(!row.idHidden, id->HasFlag(kbPROP_TELL_OWNER));
            EXPECT_EQ(row.lockHidden, lock->HasFlag(kbPROP_HIDDEN));
            EXPECT_EQ(!row.lockHidden, lock->HasFlag(kbPROP_TELL_OWNER));
            EXPECT_EQ(row.backlightHidden, backlight->HasFlag(kbPROP_HIDDEN));
            EXPECT_EQ(!row.backlightHidden, backlight->HasFlag(kbPROP_TELL_OWNER));
            // The cast is unchecked and relies on Backlight being an enum property.
            EXPECT_EQ(row.backlight, static_cast<const kbEnumProperty*>(backlight)->GetValue());
            EXPECT_EQ(row.generationHidden, gen->HasFlag(kbPROP_HIDDEN));
            EXPECT_EQ(row.ipSetting, ip->HasFlag(kbPROP_TELL_OWNER));
            // The colour is looked up by type rather than by name. With several colour properties
            // the last one counts; with none the colour stays as default-constructed.
            wxColour colour;
            for (const kbProperty* property : node->GetProperties())
            {
                if (const auto* c = dynamic_cast<const kbColorProperty*>(property))
                {
                    colour = c->GetValue();
                }
            }
            EXPECT_EQ(row.darkBlue ? GetDefaultItemColour() : wxColour(34, 34, 150), colour);
            EXPECT_EQ(row.modelName, node->Model().Name());
            ClearUniverses();
        }
    }
}

// One array serves all three calls; the sizes 3, 4 and 6 come out only if each call replaces the
// names of the one before.
TEST_F(NodeModelTest, PresetNamesFollowThePresetSet)
{
    wxArrayString names;
    tsNodeModelKit::GetPortPresetNames(Make("tsVEKNodeCorrin")->Ports().PresetMask(), names);
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ("All Ports Disabled", names[0]);
    EXPECT_EQ("All Ports Output", names[2]);
    tsNodeModelKit::GetPortPresetNames(Make("tsVEKNodeQuenby")->Ports().PresetMask(), names);
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ("Half Input, Half Output", names[3]);
    // No row of the table has mask 0x3F; it is passed directly to reach the names of presets 4 and
    // 5.
    tsNodeModelKit::GetPortPresetNames(0x3F, names);
    ASSERT_EQ(6u, names.size());
    EXPECT_EQ("All Same Output", names[4]);
    EXPECT_EQ("Splitter Mode: Port 1 Input, Rest Output", names[5]);
}

// Applies all six presets to each model, also those its mask does not offer: tsVEKNodeVeshel has
// mask 0xF, yet preset 4 must give o10 o10. Models of generation 1 use the artnet row, so sACN
// must leave their ports alone.
TEST_F(NodeModelTest, EveryPresetRowAppliesOnSacn)
{
    for (const ModelRow& row : Models)
    {
        // The key in PresetRows is a character pointer; made into a string, it is compared by its
        // text and not by its address.
        const auto* presets =
            std::find_if(std::begin(PresetRows), std::end(PresetRows),
                         [&](const auto& r) { return std::string(r.first) == row.presets; });
        // A presets field without a matching row has to stop here, as presets is dereferenced
        // further down.
        ASSERT_NE(std::end(PresetRows), presets) << row.presets;
        for (int preset = 0; preset < 6; ++preset)
        {
            SCOPED_TRACE(std::string(row.className) + " preset " + std::to_string(preset));
            // A new node for each preset, so that "=" is judged against freshly made ports and not
            // against the result of the preset before.
            std::unique_ptr<tsVEKNode> node = Make(row.className);
            const std::string before = PortStates(*node);
            // Universes count up from 10, and in a half-and-half preset each direction starts
            // again: preset 3 on three ports gives i10 i11 o10.
            node->Ports().ApplyPreset(preset, 10, 0);
            const std::string expected = presets->second[static_cast<std::size_t>(preset)];
            EXPECT_EQ(expected == "=" ? before : expected, PortStates(*node));
            ClearUniverses();
        }
    }
}

// Covers the universe types that the table test leaves out, with the hexadecimal switch both on
// and off.
TEST_F(NodeModelTest, OtherUniverseTypesAndTheFirstGenerationArtNetRule)
{
    struct Case
    {
        const char* className;
        int preset;
        int first;
        int type;
        bool hex;
        // A text of dashes and blanks alone stands for "no change" and is not itself compared.
        const char* expected;
    };
    const Case cases[] = {
        // Hexadecimal universe texts name the same universes.
        {"tsVEKNodeBrisco", 1, 15, 1, true, "ia15 ia16 ia17 ia18 - - - -"},
        {"tsVEKNodeBrisco", 1, 15, 1, false, "ia15 ia16 ia17 ia18 - - - -"},
        {"tsVEKNodeBrisco", 2, 3, 1, true, "- - - - oa3 oa4 oa5 oa6"},
        {"tsVEKNodeBrisco", 3, 3, 1, true, "ia3 ia4 ia5 ia6 oa3 oa4 oa5 oa6"},
        {"tsVEKNodeBrisco", 4, 3, 1, true, "- - - - oa3 oa3 oa3 oa3"},
        {"tsVEKNodeAmsel", 3, 1, 1, true, "ia1 oa1"},
        {"tsVEKNodeAmsel", 1, 1, 2, true, "- -"},
        {"tsVEKNodePell", 2, 7, 1, false, "oa7"},
        {"tsVEKNodePell", 3, 7, 1, false, "-"},
        {"tsVEKNodeVeshel", 1, 3, 2, true, "iv3 iv4"},
        {"tsVEKNodeTolva", 3, 20, 1, false, "ia20 ia21 oa20"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + " preset " + std::to_string(c.preset));
        gSettings.ArtNetHex = c.hex;
        std::unique_ptr<tsVEKNode> node = Make(c.className);
        // Looks for a character other than dash and blank: the first is at position 8 in "- - - -
        // oa3 oa4 oa5 oa6", and "- -" has none, which selects the comparison with the state
        // before.
        if (std::string(c.expected).find_first_not_of("- ") == std::string::npos)
        {
            // A refused type or an unlisted row: the ports stay as they were made.
            const std::string before = PortStates(*node);
            node->Ports().ApplyPreset(c.preset, c.first, c.type);
            EXPECT_EQ(before, PortStates(*node));
        }
        else
        {
            node->Ports().ApplyPreset(c.preset, c.first, c.type);
            EXPECT_EQ(c.expected, PortStates(*node));
        }
        ClearUniverses();
    }
}

// The test does the adding itself, with the port count as the step: two ports take first from 1 to
// 3 to 5, so the three devices share no universe.
TEST_F(NodeModelTest, TheWizardAdvancesTheFirstUniverseByThePortCount)
{
    std::vector<std::string> states;
    int first = 1;
    for (int device = 0; device < 3; ++device)
    {
        std::unique_ptr<tsVEKNode> node = Make("tsVEKNodeVeshel");
        node->Ports().ApplyPreset(1, first, 0);
        first += node->Ports().Count();
        states.push_back(PortStates(*node));
        // Comes after the states are taken, since they are read from the ports, and before the
        // node goes out of scope.
        ClearUniverses();
    }
    EXPECT_EQ((std::vector<std::string>{"i1 i2", "i3 i4", "i5 i6"}), states);
}

// The type picks the prefix, and type 3 yields an empty text. For Art-Net the switch changes the
// text but not the universe: 15 is "af" in hexadecimal and "a16" in decimal, where counting starts
// at 1.
TEST_F(NodeModelTest, UniverseTextsOfEachType)
{
    gSettings.ArtNetHex = true;
    EXPECT_EQ("s5", tsNodeModelKit::FormatPortUniverseText(5, 0));
    EXPECT_EQ("af", tsNodeModelKit::FormatPortUniverseText(15, 1));
    EXPECT_EQ("n5", tsNodeModelKit::FormatPortUniverseText(5, 2));
    EXPECT_EQ("", tsNodeModelKit::FormatPortUniverseText(5, 3));
    gSettings.ArtNetHex = false;
    EXPECT_EQ("a16", tsNodeModelKit::FormatPortUniverseText(15, 1));
}

// Formatting and parsing have to follow the same switch: the decimal text "a16" must come back as
// 15, or a universe would shift on its way through the text.
TEST_F(NodeModelTest, UniverseTextsReadBackAsTheSameUniverse)
{
    for (const bool hex : {true, false})
    {
        gSettings.ArtNetHex = hex;
        for (const int type : {0, 1, 2})
        {
            // 9, 15 and 255 are the last numbers before a further digit is needed in decimal or
            // hexadecimal, and 300 no longer fits a byte.
            for (const int number : {0, 1, 9, 15, 16, 255, 300})
            {
                const wxString text = tsNodeModelKit::FormatPortUniverseText(number, type);
                SCOPED_TRACE(text.ToStdString() + (hex ? " hex" : " decimal"));
                // Starting from -1, which no case expects, an argument that the parser leaves
                // unset shows up as a failure.
                int readType = -1;
                int readNumber = -1;
                ASSERT_TRUE(ParseUniverseText(text, readType, readNumber));
                EXPECT_EQ(type, readType);
                EXPECT_EQ(number, readNumber);
            }
        }
    }
}

// Output 3 and Input 3 stand for the same device port, so softpatching the output has to switch
// that input off, with a single message.
TEST_F(NodeModelTest, ASoftpatchedOutputDisablesItsInputOnce)
{
    testing_support::ScriptedMessageSink sink;
    std::unique_ptr<tsVEKNode> node = Make("tsVEKNodeBrisco");
    // Turns on all eight ports, so an input found off later was switched off by the change under
    // test.
    node->Ports().ApplyPreset(3, 1, 1);
    auto* output = dynamic_cast<tsOutputPortProperty*>(node->FindPortProperty("PortOutput 3"));
    ASSERT_NE(nullptr, output);
    output->EditSettings().mode = tsOutputPortProperty::Single;
    // The settings are altered in place, and the test reports the change itself. Single mode is
    // the counter-check: a changed output alone brings no message.
    node->OnPropertyChanged("PortOutput 3");
    EXPECT_EQ(0u, sink.Shown().size());
    output->EditSettings().mode = tsOutputPortProperty::Softpatch;
    node->OnPropertyChanged("PortOutput 3");
    ASSERT_EQ(1u, sink.Shown().size());
    EXPECT_EQ("Using softpatch will disable the corresponding input port", sink.Shown()[0].text);
    EXPECT_EQ("Message", sink.Shown()[0].caption);
    EXPECT_EQ("-", PortState(node->FindPortProperty("PortInput 3")));
    // The softpatched output is in this list as well: only its input goes off.
    for (const char* kept : {"PortInput 1", "PortInput 2", "PortInput 4", "PortOutput 3"})
    {
        EXPECT_NE("-", PortState(node->FindPortProperty(kept))) << kept;
    }
    node->OnPropertyChanged("PortOutput 3"); // the input is off already
    // Still the one message from before: with the input already off there is nothing left to
    // announce.
    EXPECT_EQ(1u, sink.Shown().size());
    ClearUniverses();
}
} // namespace

} // namespace objects_node_model_test
