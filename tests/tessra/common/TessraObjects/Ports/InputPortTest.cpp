/*
 * Checks an input port through the ways its settings leave and enter it: shortcut and display
 * texts, the device record, and the show file element. Most tests build a port with Make, write
 * its settings with Set, call one conversion and compare the result, often as the text from
 * Summary. Round trips feed what one port produced into a second port of the same generation. The
 * last test gives the port an owner node and follows that node's universe membership. Type 0 is
 * sACN, 1 Art-Net and 2 Veldcast; mode -1 is disabled, 0 normal and 1 backup.
 */
#include "TessraObjects/Ports/tsInputPortProperty.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "BasePortShow.h"
#include "support/ByteAssert.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_input_port_test
{

namespace
{
using testing_support::Hex;
using Port = tsInputPortProperty;

class InputPort : public port_show::PortShow
{
};

// The label "Input 1" matters to the expectations below: it becomes the element name Input_1 in
// the show file and the start of the lookup texts. An owner is passed only by the membership test;
// the other tests leave it null.
void Make(Port& port, int generation, kbObjectWithProperties* owner = nullptr)
{
    port.Init(owner, "Input 1", "Input1", generation, 0, 2);
}

// Writes through the reference from EditSettings, without going through the shortcut parser. A
// call that leaves out the priority sets it back to 100, while the alias stays as it was, so a
// test that changes the alias has to clear it itself.
void Set(Port& port, int mode, int type, int number, int priority = 100)
{
    tsInputPortSettings& v = port.EditSettings();
    v.mode = mode;
    v.type = type;
    v.number = number;
    v.priority = priority;
}

// Puts four settings into one text, so that a single comparison covers them: backup on sACN 7 at
// priority 100 gives "1 7/0 p100", with the number before the type. The alias is not included and
// needs its own check.
std::string Summary(const Port& port)
{
    const tsInputPortSettings v = port.Settings();
    return std::to_string(v.mode) + " " + std::to_string(v.number) + "/" + std::to_string(v.type) +
           " p" + std::to_string(v.priority);
}

// Builds the record for device port 2 into a buffer of 22 bytes, the length of the extended
// generation 3 record, and cuts it to the length the port reports: 14 bytes for generation 2, 22
// for generation 3. A fill other than 0 shows which bytes the port leaves unwritten.
std::vector<std::uint8_t> Record(Port& port, std::uint8_t fill = 0)
{
    std::vector<std::uint8_t> record(22, fill);
    const int length = port.BuildProgramPacket(2, record);
    EXPECT_GT(length, 0);
    // EXPECT_GT does not stop the function, so a negative length can still get here; without the
    // lower bound of 0 the cast would turn it into a huge size.
    record.resize(static_cast<size_t>(std::max(length, 0)));
    return record;
}

wxString Saved(Port& port)
{
    // The node is made with new because SetRoot below hands it to the document, which deletes it
    // when the function ends. A node on the stack would be destroyed twice.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Node");
    port.SaveToXml(root);
    wxXmlDocument doc;
    doc.SetRoot(root);
    wxStringOutputStream out;
    doc.Save(out, wxXML_NO_INDENTATION);
    wxString text = out.GetString();
    text.Trim();
    // Drops the first line, the XML declaration, so that the expected texts hold just the
    // elements. The line break at the end of the document is already gone through Trim.
    return text.AfterFirst('\n');
}
} // namespace

TEST_F(InputPort, NewPort)
{
    // Set is deliberately not called here: the test is about what Init alone leaves behind, which
    // is a disabled port with RDM mode -1.
    Port port;
    Make(port, 2);
    EXPECT_EQ("Disabled", port.GetValueText());
    EXPECT_EQ("-", port.GetShortcutText());
    EXPECT_FALSE(port.IsActive());
    EXPECT_EQ(tsBasePortProperty::InputKind, port.GetKind());
    EXPECT_EQ(-1, port.Rdm().GetMode());
    EXPECT_EQ(2, port.GetDevicePortIndex());
    EXPECT_EQ(4, port.GetSubCount());
    EXPECT_EQ("Priority", port.GetSubName(2));
}

TEST_F(InputPort, ShortcutSyntax)
{
    struct Case
    {
        const char* text;
        std::string expected;
    };
    // Start: Normal on Art-Net universe 9.
    const Case cases[] = {
        {"b,s7", "1 7/0 p100"},     {"N,a3", "0 3/1 p100"}, {"x,a3", "-1 3/1 p100"},
        {"-", "-1 9/1 p100"},       {"s7", "0 7/0 p100"},   {"n,a1,x", "0 9/1 p100"},
        {" b , s8 ", "1 8/0 p100"}, {"", "0 9/1 p100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Port port;
        Make(port, 2);
        Set(port, Port::Normal, 1, 9);
        port.SetFromShortcut(c.text);
        EXPECT_EQ(c.expected, Summary(port));
    }
}

TEST_F(InputPort, TextsReadBackThroughTheShortcut)
{
    // Gives sACN 5 a name, so the texts show "Stage" instead of a number and the shortcut has to
    // find the universe again by that name. Veldcast 4 stays unnamed and covers the form with
    // number and type.
    Named(5, 0, "Stage");
    struct Case
    {
        int mode;
        int type;
        int number;
        const char* value;
        const char* shortcut;
    };
    const Case cases[] = {
        {Port::Disabled, 0, 5, "Disabled", "-"},
        {Port::Normal, 0, 5, "Normal | Stage", "n,Stage"},
        {Port::Backup, 2, 4, "Backup | 4 Veldcast", "b,4 Veldcast"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Port port;
        Make(port, 2);
        Set(port, c.mode, c.type, c.number);
        EXPECT_EQ(c.value, port.GetValueText());
        EXPECT_EQ(c.shortcut, port.GetShortcutText());
        Port copy;
        Make(copy, 2);
        // The copy starts on the same universe but in mode Normal. The shortcut of a disabled port
        // is just "-" and carries no universe, so the summaries could not agree if the copy
        // started elsewhere.
        Set(copy, Port::Normal, c.type, c.number);
        copy.SetFromShortcut(port.GetShortcutText());
        EXPECT_EQ(Summary(port), Summary(copy));
    }
}

// The role is 1 for a normal input and 2 for a backup. It is 0 when the type differs, even with
// the same number, and when the port is disabled although its settings still name the universe.
TEST_F(InputPort, UniverseRoles)
{
    Port port;
    Make(port, 2);
    Set(port, Port::Normal, 0, 5);
    EXPECT_EQ(1, port.GetUniverseRole(5, 0));
    EXPECT_EQ(0, port.GetUniverseRole(5, 1));
    Set(port, Port::Backup, 0, 5);
    EXPECT_EQ(2, port.GetUniverseRole(5, 0));
    Set(port, Port::Disabled, 0, 5);
    EXPECT_EQ(0, port.GetUniverseRole(5, 0));
}

TEST_F(InputPort, GoldenRecords)
{
    // The records are filled with EE beforehand, so EE in an expected record marks a byte the port
    // must not write, such as the first six. Byte 8 is the device port, byte 9 is 01 for an input,
    // byte 11 the mode, byte 12 the type and byte 13 the number. sACN is sent as 03, Art-Net as 02
    // and Veldcast as 01, and Veldcast 6 goes out as 05.
    struct Case
    {
        const char* name;
        int generation;
        int mode;
        int type;
        int number;
        std::vector<std::uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {"generation 2", 2, Port::Normal, 0, 1, Hex("EE EE EE EE EE EE 00 30 02 01 01 01 03 01")},
        {"disabled", 2, Port::Disabled, -1, -1, Hex("EE EE EE EE EE EE 00 30 02 01 01 00 00 00")},
        {"generation 3 keeps 15-21", 3, Port::Backup, 1, 3,
         Hex("EE EE EE EE EE EE 00 30 02 01 01 02 02 03 96 EE EE EE EE EE EE EE")},
        {"Veldcast", 2, Port::Normal, 2, 6, Hex("EE EE EE EE EE EE 00 30 02 01 01 01 01 05")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, c.generation);
        // Priority 150 is 0x96 and appears at byte 14 of the generation 3 record. The generation 2
        // records end at byte 13 and have no place for it.
        Set(port, c.mode, c.type, c.number, 150);
        EXPECT_BYTES_EQ(c.expected, Record(port, 0xEE));
    }
    Port port;
    Make(port, 3);
    // One byte less than the 22 that generation 3 needs: the port reports length 0 instead of
    // building a shorter record.
    std::vector<std::uint8_t> small(21, 0);
    EXPECT_EQ(0, port.BuildProgramPacket(0, small));
}

TEST_F(InputPort, RepliesApplyAndCompare)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> reply;
        std::string applied; ///< from Normal on sACN 9, priority 100
        bool matchesOriginal;
        const char* word;
    };
    // Byte 9 tells an input block (01) from an output block (02), and an output block counts as
    // matching. A reply of 14 bytes has no priority, so none is compared. In the extended one 0x32
    // at byte 14 is priority 50. The truncated reply of 13 bytes still delivers its mode, 02 for
    // backup, but no universe.
    const std::vector<Case> cases = {
        {"same settings, 14 bytes", Hex("00 00 00 00 00 00 80 30 00 01 01 01 03 09"), "0 9/0 p100",
         true, " OK"},
        {"disabled keeps the universe", Hex("00 00 00 00 00 00 80 30 00 01 01 00 03 05"),
         "-1 9/0 p100", false, " InputMode"},
        {"other universe", Hex("00 00 00 00 00 00 80 30 00 01 01 01 02 05"), "0 5/1 p100", false,
         " PrimaryInputUniverse"},
        {"extended record with a priority",
         Hex("00 00 00 00 00 00 80 30 00 01 01 01 03 09 32 00 00 00 00 00 00 00"), "0 9/0 p50",
         false, " Priority"},
        {"output block is neither applied nor compared",
         Hex("00 00 00 00 00 00 80 30 00 02 01 01 03 05"), "0 9/0 p100", true, " OK"},
        {"truncated before the universe", Hex("00 00 00 00 00 00 80 30 00 01 01 02 03"),
         "1 9/0 p100", false, " InputMode"},
        {"mode beyond backup", Hex("00 00 00 00 00 00 80 30 00 01 01 07 03 09"), "-1 9/0 p100",
         false, " InputMode"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port compared;
        Make(compared, 3);
        Set(compared, Port::Normal, 0, 9);
        // GetConfigDifferences returns true when nothing differs. It also leaves its finding in
        // the lookup name, which is the label followed by " OK" or by the differing item, so the
        // name is read after the call.
        EXPECT_EQ(c.matchesOriginal, compared.GetConfigDifferences(c.reply, false));
        EXPECT_EQ(wxString("Input 1") + c.word, compared.GetLookupName());
        // A second port with the same start takes the reply, because applying it to the first
        // would change the settings that were just compared.
        Port applied;
        Make(applied, 3);
        Set(applied, Port::Normal, 0, 9);
        applied.ParseConfigReply(c.reply);
        EXPECT_EQ(c.applied, Summary(applied));
    }
}

TEST_F(InputPort, RecordRoundTripAndPrefixes)
{
    for (int generation : {2, 3})
    {
        SCOPED_TRACE(generation);
        Port sent;
        Make(sent, generation);
        Set(sent, Port::Backup, 0, 12, 77);
        const std::vector<std::uint8_t> record = Record(sent);
        Port back;
        Make(back, generation);
        back.ParseConfigReply(record);
        // Priority 77 survives only at generation 3, where the record has a byte for it. The
        // generation 2 port keeps the 100 it started with.
        EXPECT_EQ(generation == 3 ? "1 12/0 p77" : "1 12/0 p100", Summary(back));
        EXPECT_TRUE(sent.GetConfigDifferences(record, false));
        // The universe number is the last required byte, at index 13, so every shorter prefix from
        // 0 to 13 bytes has to count as a mismatch, the empty one included.
        for (std::size_t length = 0; length < 14; ++length)
        {
            const std::span<const std::uint8_t> prefix(record.data(), length);
            EXPECT_FALSE(sent.GetConfigDifferences(prefix, false)) << length;
            Port probe;
            Make(probe, generation);
            probe.ParseConfigReply(prefix);
        }
    }
    Port artNet;
    Make(artNet, 3);
    Set(artNet, Port::Normal, 1, 3, 40);
    std::vector<std::uint8_t> record = Record(artNet);
    // The settings hold priority 40 and the record now says 0, yet both must agree, since the
    // comparison leaves out the priority of an Art-Net port.
    record[14] = 0;
    EXPECT_TRUE(artNet.GetConfigDifferences(record, false)) << "Art-Net carries no priority";
}

TEST_F(InputPort, ShowFileElement)
{
    Port port;
    Make(port, 2);
    Set(port, Port::Normal, 0, 5);
    port.EditSettings().alias = "FOH";
    // The blank in the label becomes an underscore in the element name. The alias is written only
    // when it is not empty, the Universe child only when the port is enabled, and the priority
    // only for sACN: the 33 set on the Art-Net port further down does not appear.
    EXPECT_EQ("<Node><Input_1 Alias=\"FOH\" Mode=\"Normal\"><Universe UniverseID=\"5\" "
              "UniverseType=\"sACN\" UniversePriority=\"100\"/></Input_1></Node>",
              Saved(port));
    Set(port, Port::Disabled, 0, 5);
    port.EditSettings().alias.clear();
    EXPECT_EQ("<Node><Input_1 Mode=\"Disabled\"/></Node>", Saved(port));
    Set(port, Port::Backup, 1, 2, 33);
    EXPECT_EQ("<Node><Input_1 Mode=\"Backup\"><Universe UniverseID=\"2\" "
              "UniverseType=\"Art-Net\"/></Input_1></Node>",
              Saved(port));
}

TEST_F(InputPort, SaveAndLoadKeepEverySetting)
{
    struct Case
    {
        int mode;
        int type;
        int number;
        int priority;
    };
    // Only the sACN case uses a priority other than 100, and the disabled case has no universe.
    // The file leaves out the priority of the other types and the universe of a disabled port, so
    // other values there could not come back.
    const Case cases[] = {
        {Port::Normal, 0, 5, 150},
        {Port::Backup, 1, 3, 100},
        {Port::Normal, 2, 7, 100},
        {Port::Disabled, -1, -1, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.type << " " << c.number);
        Port sent;
        Make(sent, 3);
        Set(sent, c.mode, c.type, c.number, c.priority);
        // The quotes inside the alias have to be escaped in the attribute and restored on reading.
        sent.EditSettings().alias = "a \"b\"";
        wxXmlNode root(wxXML_ELEMENT_NODE, "Node");
        sent.SaveToXml(&root);
        Port back;
        Make(back, 3);
        ASSERT_TRUE(back.ReadXmlAttribute(&root));
        EXPECT_TRUE(sent.Settings() == back.Settings()) << Saved(sent);
        // An Art-Net port keeps its priority, so its extended record carries it unchanged.
        EXPECT_BYTES_EQ(Record(sent), Record(back));
    }
}

TEST_F(InputPort, ElementsThatEndTheReading)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::string expected; ///< from Normal on sACN 9, priority 100
    };
    // The start is normal on sACN 9. Reading applies what it understands and stops at the first
    // thing it does not: an unknown mode leaves everything as it was, and a foreign first child
    // hides the Universe behind it. An unknown type is milder, since number 4 and priority 12 are
    // still taken. A missing element also returns true.
    const Case cases[] = {
        {"backup without a child keeps the universe", "<Node><Input_1 Mode=\"Backup\"/></Node>",
         "1 9/0 p100"},
        {"first child is not the universe",
         "<Node><Input_1 Mode=\"Normal\"><Other/><Universe UniverseID=\"4\" "
         "UniverseType=\"sACN\"/></Input_1></Node>",
         "0 9/0 p100"},
        {"unknown mode",
         "<Node><Input_1 Mode=\"Bogus\"><Universe UniverseID=\"4\"/></Input_1></Node>",
         "0 9/0 p100"},
        {"unknown type keeps the type",
         "<Node><Input_1 Mode=\"Backup\"><Universe UniverseID=\"4\" UniverseType=\"x\" "
         "UniversePriority=\"12\"/></Input_1></Node>",
         "1 4/0 p12"},
        {"no element", "<Node><Input_2 Mode=\"Disabled\"/></Node>", "0 9/0 p100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxXmlDocument doc;
        wxStringInputStream in(c.xml);
        ASSERT_TRUE(doc.Load(in));
        Port port;
        Make(port, 2);
        Set(port, Port::Normal, 0, 9);
        EXPECT_TRUE(port.ReadXmlAttribute(doc.GetRoot()));
        EXPECT_EQ(c.expected, Summary(port));
    }
}

TEST_F(InputPort, MembershipFollowsShortcutFileAndReply)
{
    // The port lives on the heap so that reset can destroy it while the node still exists; the
    // last check then shows that a destroyed port takes its node out of the universe.
    auto port = std::make_unique<Port>();
    Make(*port, 2, &m_Node);
    port->SetFromShortcut("n,s1");
    EXPECT_TRUE(IsMember(1, 0));
    port->SetFromShortcut("b,s2");
    EXPECT_FALSE(IsMember(1, 0));
    EXPECT_TRUE(IsMember(2, 0));
    // The reply says normal on sACN 3, so a setting that comes from the device moves the node just
    // as an edit does: out of universe 2 and into 3.
    port->ParseConfigReply(Hex("00 00 00 00 00 00 80 30 00 01 01 01 03 03"));
    EXPECT_FALSE(IsMember(2, 0));
    EXPECT_TRUE(IsMember(3, 0));
    wxXmlDocument doc;
    wxStringInputStream in("<Node><Input_1 Mode=\"Normal\"><Universe UniverseID=\"4\" "
                           "UniverseType=\"sACN\"/></Input_1></Node>");
    ASSERT_TRUE(doc.Load(in));
    port->ReadXmlAttribute(doc.GetRoot());
    EXPECT_FALSE(IsMember(3, 0));
    EXPECT_TRUE(IsMember(4, 0));
    port.reset();
    EXPECT_FALSE(IsMember(4, 0));
}

} // namespace objects_input_port_test
