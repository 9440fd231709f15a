/*
 * Checks how a part's patch is set from text or XML, and how it is shown, saved and ordered. Most
 * tests build a tsPatchProperty, pass it a text through SetPatchText and compare the raw fields
 * through StateOf, so the state left by a refused text is pinned as well as the refusal.
 * FakeContext supplies the universes, names, nodes and fixture pool the parts are tested against.
 * The range rule is a global setting, so SetUp turns it on and TearDown turns it off around each
 * test.
 */
#include "TessraObjects/Patch/tsPatchProperty.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_patch_property_test
{

namespace
{
using fixture_fakes::FakeContext;

// The tables fill this by position, so the field order matters: {1, 0, 3, 20, 1, 10} is node mode,
// universe 3 of type 0, node 20, port index 1 and address 10.
struct PatchState
{
    // -1 is unpatched, 0 a universe patch and 1 a node patch.
    int mode;
    // 0 is sACN and 1 is Art-Net.
    int type;
    int universe;
    int node;
    // Counted from 0, so port B is 1; -1 means no port.
    int port;
    // Counted from 1 up to 512; -1 means no address.
    int address;
};

// EXPECT_EQ on whole states relies on this. A field added to PatchState but not compared here
// would go unchecked in all the tables.
bool operator==(const PatchState& a, const PatchState& b)
{
    return a.mode == b.mode && a.type == b.type && a.universe == b.universe && a.node == b.node &&
           a.port == b.port && a.address == b.address;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PatchState. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const PatchState& s)
{
    return os << "mode " << s.mode << ", universe " << s.type << "/" << s.universe << ", node "
              << s.node << ", port " << s.port << ", address " << s.address;
}

PatchState StateOf(const tsPatchProperty& p)
{
    return {p.m_Mode, p.m_UniverseType, p.m_Universe, p.m_NodeId, p.m_Port, p.m_Address};
}

class PatchPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        // With the rule on, the whole part has to fit in 512 channels: 16 channels may start at
        // 497, since 497 + 15 = 512, but not at 498.
        gSettings.OnlyAllowValidPatch = true;
    }
    // The setting outlives the test object, so a later test in the same process would otherwise
    // inherit it.
    void TearDown() override { gSettings.OnlyAllowValidPatch = false; }

    /// A fixture in the pool whose one part of `size` channels has the patch text.
    tsFixture& Other(int size, const wxString& text)
    {
        auto* f = new tsFixture;
        f->GetPatch().SetParts(f, wxArrayString(1, "All"), {size}, 0x240);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and this
        // function has to return a reference.
        EXPECT_TRUE(f->GetPatch().SetPatchTexts(text, nullptr)) << text;
        m_Context.m_Pool.Add(f);
        return *f;
    }

    // Declared before m_Owner, so it is destroyed after it: the universes outlast the owner they
    // may list.
    FakeContext m_Context;
    kbObjectWithProperties m_Owner;
};

// A part of 16 channels that starts on sACN 3 at address 7, node 7, port E.
TEST_F(PatchPropertyTest, PatchTextTable)
{
    struct Case
    {
        const char* text;
        // The complete state, given for refused texts too, because a refusal can still change
        // fields: "s5.498" moves to universe 5 and keeps address 7, while "s5.0" leaves address
        // -1.
        PatchState expected;
        bool accepted;
    };
    // A port number in a text counts from 1, so "20.2.10" stores port 1 just as "20.B.10" does,
    // and 0 stores -1. "a1" is stored as universe 0, while "s5" is stored as 5. A universe without
    // an address takes address 1 here, as nothing else is patched.
    const Case cases[] = {
        {"-", {-1, 0, 3, 7, 4, 7}, true},         {"", {0, 0, 3, 7, 4, 7}, true},
        {"1.2.3.4", {0, 0, 3, 7, 4, 7}, true},    {"s5.1", {0, 0, 5, 7, 4, 1}, true},
        {"5.1", {0, 0, 5, 7, 4, 1}, true},        {"a1.1/8", {0, 1, 0, 7, 4, 1}, true},
        {"s5.497", {0, 0, 5, 7, 4, 497}, true},   {"s5.498", {0, 0, 5, 7, 4, 7}, false},
        {"s5.0", {0, 0, 5, 7, 4, -1}, false},     {"s5", {0, 0, 5, 7, 4, 1}, true},
        {"s5.12/", {0, 0, 5, 7, 4, -1}, false},   {"20.B.10", {1, 0, 3, 20, 1, 10}, true},
        {"20.b.10", {1, 0, 3, 20, 1, 10}, true},  {"20.2.10", {1, 0, 3, 20, 1, 10}, true},
        {"20.0.10", {1, 0, 3, 20, -1, 10}, true}, {"20.9.10", {1, 0, 3, 20, 4, 10}, true},
        {"20.-2.10", {1, 0, 3, 20, 4, 7}, false}, {"20.x.10", {1, 0, 3, 20, 4, 7}, false},
        {"x.B.10", {1, 0, 3, 7, 4, 7}, false},    {"1.", {0, 0, 1, 7, 4, 1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The previous row's owner is gone, and the new one may sit at the same memory address. An
        // entry left in a universe could then make HasFixture true by accident.
        for (const auto& u : m_Context.m_Universes)
        {
            u->m_Fixtures.clear();
        }
        kbObjectWithProperties owner;
        tsPatchProperty part(&owner, "All", 16, 0);
        // These starting values differ from what most rows set, so a field that a text should
        // leave alone shows up if it changes.
        part.m_Mode = 0;
        // Goes through the setter, number first and then type, because the membership check below
        // also covers rows that never leave universe 3.
        part.SetUniverse(3, 0);
        part.m_Address = 7;
        part.m_NodeId = 7;
        part.m_Port = 4;
        // A null second argument means no preceding fixture, so the typed address is used as it
        // stands.
        EXPECT_EQ(part.SetPatchText(c.text, nullptr), c.accepted);
        EXPECT_EQ(StateOf(part), c.expected);
        // The owner is a member of exactly the universe the part names.
        for (const auto& u : m_Context.m_Universes)
        {
            // The mode is left out on purpose: an unpatched or node-mode part is still expected in
            // the universe its fields hold, such as universe 3 after "-".
            const bool named = u->m_Type == part.m_UniverseType && u->m_Number == part.m_Universe;
            EXPECT_EQ(u->HasFixture(&owner), named) << u->m_Type << "/" << u->m_Number;
        }
    }
}

TEST_F(PatchPropertyTest, AddressTextsReadPlainOrTrimmed)
{
    tsPatchProperty part(&m_Owner, "All", 16, 0);
    const struct
    {
        // Wide text, because one row starts with a no-break space. That character is not trimmed
        // as plain spaces and tabs are, so the row is refused.
        const wchar_t* text;
        bool accepted;
        int address;
    } cases[] = {
        {L"12", true, 12},
        {L" 12\t", true, 12},
        {L"12 /1", true, 12},
        {L"", false, -1},
        {L" ", false, -1},
        {L"x", false, -1},
        {L"497", true, 497},
        {L"498", false, -1},
        {L"\u00A0"
         L"12",
         false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.text).utf8_string());
        // Reset for each row, so an address accepted earlier cannot pass for the result of a
        // refused text.
        part.m_Address = -1;
        EXPECT_EQ(part.SetAddressText(c.text, nullptr), c.accepted);
        EXPECT_EQ(part.m_Address, c.address);
    }
}

TEST_F(PatchPropertyTest, FullUniverseAndTheLooseRangeRule)
{
    // Takes all 512 channels of sACN 5, so "s5" below finds no free start there, and "s6" gets
    // address 1.
    Other(512, "s5.1");
    tsPatchProperty part(&m_Owner, "All", 16, 0);
    EXPECT_FALSE(part.SetPatchText("s5", nullptr));
    EXPECT_EQ(part.m_Address, -1);
    EXPECT_TRUE(part.SetPatchText("s6", nullptr));
    EXPECT_EQ(part.m_Address, 1);

    // From here a part may run past the end: 16 channels from 512 would reach 527 and are still
    // accepted.
    gSettings.OnlyAllowValidPatch = false;
    EXPECT_TRUE(part.SetPatchText("s6.512", nullptr)) << "only the start is checked";
    EXPECT_EQ(part.m_Address, 512);
    EXPECT_FALSE(part.SetPatchText("s6.513", nullptr));
    EXPECT_EQ(part.m_Address, 512) << "refused by the pre-check: unchanged";
    // Refused like 513, but the address ends as -1 instead of staying at 512.
    EXPECT_FALSE(part.SetPatchText("s6.0", nullptr));
    EXPECT_EQ(part.m_Address, -1);
}

// With a preceding patch, the start is that part's address plus its size, and the typed address
// gives way to it.
TEST_F(PatchPropertyTest, ChainedRunsContinueFromThePrecedingFixture)
{
    struct Case
    {
        const char* before; ///< the preceding fixture's patch
        const char* text;
        PatchState expected;
        bool accepted;
    };
    // The plain case is 1 + 16 = 17. A number after the slash replaces the size as the step, so
    // "/20" gives 1 + 20 = 21. After 497 the next start would be 513: "s5" moves on to universe 6
    // at address 1, but "s5.1" names an address and is refused.
    const Case cases[] = {
        {"s5.1", "s5.1", {0, 0, 5, -1, -1, 17}, true},
        {"s5.1", "s5.1/20", {0, 0, 5, -1, -1, 21}, true},
        {"s5.1", "s7.1", {0, 0, 7, -1, -1, 17}, true},
        {"s5.1", "s5", {0, 0, 5, -1, -1, 17}, true},
        {"s5.497", "s5", {0, 0, 6, -1, -1, 1}, true},
        {"s5.497", "s5.1", {0, 0, 5, -1, -1, -1}, false},
        {"-", "s5", {0, 0, -1, -1, -1, -1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.before) + " then " + c.text);
        // Empties the pool, so fixtures of earlier rows do not count as occupying channels.
        m_Context.m_Pool.Clear(false, true);
        tsFixture& before = Other(16, c.before);
        tsPatchProperty part(&m_Owner, "All", 16, 0);
        EXPECT_EQ(part.SetPatchText(c.text, &before.GetPatch()), c.accepted);
        EXPECT_EQ(StateOf(part), c.expected);
    }

    // The preceding fixture has fewer parts: the typed address is used.
    m_Context.m_Pool.Clear(false, true);
    tsFixture& single = Other(16, "s5.1");
    tsPatchProperty second(&m_Owner, "Second", 4, 0);
    // Index 1 looks for a second part in the preceding fixture, which has only one. Chaining would
    // have given 17 instead of 30.
    second.m_Index = 1;
    EXPECT_TRUE(second.SetPatchText("s5.30", &single.GetPatch()));
    EXPECT_EQ(second.m_Address, 30);

    // Its part has no address: refused.
    tsFixture& unaddressed = Other(16, "s5");
    // Cleared by hand, because patching with "s5" has just given the part an address.
    unaddressed.GetPatch().GetPart(0)->m_Address = -1;
    tsPatchProperty part(&m_Owner, "All", 16, 0);
    EXPECT_FALSE(part.SetPatchText("s5.1", &unaddressed.GetPatch()));
    EXPECT_EQ(part.m_Address, -1);
}

TEST_F(PatchPropertyTest, ShortAndLongTexts)
{
    // The key is the type followed by the number, so this names sACN universe 12.
    m_Context.m_Names.push_back({{0, 12}, "Stage"});
    tsPatchProperty part(&m_Owner, "All", 1, 0);
    EXPECT_EQ(part.GetDisplayText(), "-");
    EXPECT_EQ(part.GetValueText(), "Unpatched");
    ASSERT_TRUE(part.SetPatchText("s12.12", nullptr));
    EXPECT_EQ(part.GetDisplayText(), "Stage.12");
    EXPECT_EQ(part.GetValueText(), "Stage.12");
    ASSERT_TRUE(part.SetPatchText("a3.5", nullptr));
    EXPECT_EQ(part.GetValueText(), "3 Art-Net.5");

    ASSERT_TRUE(part.SetPatchText("20.B.1", nullptr));
    EXPECT_EQ(part.GetDisplayText(), "20.B.1") << "node not in the list: the port letter";
    EXPECT_EQ(part.GetValueText(), "Node Id 20 Port B.1");
    // Once the node is listed, both texts show its port name instead of the letter B.
    m_Context.AddNode(20, 2);
    EXPECT_EQ(part.GetDisplayText(), "20.Port 2.1");
    EXPECT_EQ(part.GetValueText(), "Node Id 20 Port 2.1");
    part.m_Port = -1;
    part.m_NodeId = -1;
    part.m_Address = -1;
    EXPECT_EQ(part.GetDisplayText(), "-.-.-");
    EXPECT_EQ(part.GetValueText(), "Node Id - Port -.-");
}

// What a part shows, long or short, read back as a patch text leaves the part as it was: a
// cell takes its own text.
TEST_F(PatchPropertyTest, ShownTextsReadBackAsThePatchTheyShow)
{
    // The unlisted pass has to come first, as the node stays in the context once added.
    for (const bool listed : {false, true})
    {
        if (listed)
        {
            m_Context.AddNode(20, 2);
        }
        for (const char* text : {"-", "20.B.1", "20.A.7"})
        {
            SCOPED_TRACE(wxString(text) + (listed ? ", node listed" : ""));
            tsPatchProperty part(&m_Owner, "All", 1, 0);
            ASSERT_TRUE(part.SetPatchText(text, nullptr));
            const PatchState set = StateOf(part);
            // The braced list copies both texts before the loop starts, so reading back the first
            // cannot influence the second.
            for (const wxString& shown : {part.GetValueText(), part.GetDisplayText()})
            {
                EXPECT_TRUE(part.SetPatchText(shown, nullptr, nullptr, true)) << shown;
                EXPECT_EQ(StateOf(part), set) << shown;
            }
        }
    }
}

TEST_F(PatchPropertyTest, XmlAttributesInOrder)
{
    struct Case
    {
        const char* text;
        const char* xml;
    };
    // Only the fields of the current mode are written, in this order. The port is saved counting
    // from 0, so C becomes 2.
    const Case cases[] = {
        {"s1.1", "Patch_Mode=0 Universe=1 Universe_Type=0 Address=1"},
        {"-", "Patch_Mode=-1"},
        {"20.C.9", "Patch_Mode=1 Node_ID=20 Port=2 Address=9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The name has characters an XML element name cannot hold: spaces become underscores,
        // while the brackets and the ampersand are dropped, which leaves two underscores before
        // "Red".
        tsPatchProperty part(&m_Owner, "Cell (1) & Red", 4, 0);
        part.SetPatchText(c.text, nullptr);
        wxXmlNode parent(wxXML_ELEMENT_NODE, "Patch");
        part.SaveToXml(&parent);
        wxXmlNode* element = parent.GetChildren();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetName(), "Cell_1__Red");
        // Joining the attribute list in its own order lets one string comparison check names,
        // values and order.
        wxString written;
        for (wxXmlAttribute* a = element->GetAttributes(); a != nullptr; a = a->GetNext())
        {
            written += (written.empty() ? "" : " ") + a->GetName() + "=" + a->GetValue();
        }
        EXPECT_EQ(written, c.xml);

        tsPatchProperty back(&m_Owner, "Cell (1) & Red", 4, 0);
        EXPECT_TRUE(back.ReadXmlAttribute(element));
        // The whole state is not compared, because fields the mode does not use are not saved.
        EXPECT_EQ(StateOf(back).mode, part.m_Mode);
        EXPECT_EQ(back.GetValueText(), part.GetValueText());
    }

    // Node mode with universe fields still joins that universe; unreadable numbers read 0.
    wxXmlNode element(wxXML_ELEMENT_NODE, "All");
    element.AddAttribute("Patch_Mode", "1");
    element.AddAttribute("Universe", "9");
    element.AddAttribute("Address", "x");
    tsPatchProperty part(&m_Owner, "All", 1, 0);
    part.ReadXmlAttribute(&element);
    // No Universe_Type was given, and the owner is expected in a universe of type 0.
    EXPECT_TRUE(m_Context.Universe(0, 9).HasFixture(&m_Owner));
    EXPECT_EQ(part.m_Address, 0);
    EXPECT_EQ(part.m_NodeId, -1);
}

// A result of 1 ranks this part above the other: universe patches rank over node patches, and
// those over unpatched ones. Within a universe the lower address ranks higher, so address 1
// against 9 gives 1.
TEST_F(PatchPropertyTest, SortOrder)
{
    tsPatchProperty unpatched(&m_Owner, "All", 1, 0);
    tsPatchProperty unpatched2(&m_Owner, "All", 1, 0);
    tsPatchProperty low(&m_Owner, "All", 1, 0);
    tsPatchProperty high(&m_Owner, "All", 1, 0);
    tsPatchProperty node(&m_Owner, "All", 1, 0);
    tsPatchProperty artNet(&m_Owner, "All", 1, 0);
    low.SetPatchText("s1.1", nullptr);
    high.SetPatchText("s1.9", nullptr);
    node.SetPatchText("3.A.1", nullptr);
    artNet.SetPatchText("a1.1", nullptr);
    EXPECT_EQ(unpatched.CompareValue(&unpatched2), 0);
    EXPECT_EQ(unpatched.CompareValue(&low), -1);
    EXPECT_EQ(low.CompareValue(&unpatched), 1);
    EXPECT_EQ(low.CompareValue(&node), 1);
    EXPECT_EQ(node.CompareValue(&low), -1);
    EXPECT_EQ(node.CompareValue(&unpatched), 1);
    EXPECT_EQ(low.CompareValue(&high), 1);
    EXPECT_EQ(high.CompareValue(&low), -1);
    EXPECT_EQ(low.CompareValue(&artNet), 1) << "the lower type first";
    high.m_Address = -1;
    EXPECT_EQ(high.CompareValue(&low), -1) << "-1 on this side whatever the other holds";
}
} // namespace

} // namespace objects_patch_property_test
