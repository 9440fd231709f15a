/*
 * Checks an output port without a grid: the 164 byte device block, the show file element, the
 * shortcut and value texts, and the path from universe frames to take-over data. Port wraps the
 * property for one generation, and the tests write its settings through v(), mostly starting from
 * MakePriorityPort. Block builds the bytes that ParseConfigReply and GetConfigDifferences then
 * read back, whole, shortened or with one byte changed. Modes run from 0 for disabled to 7 for
 * softpatch; universe types are 0 for sACN, 1 for Art-Net and 2 for Veldcast.
 */
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <array>
#include <span>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "support/ByteAssert.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_output_port_test
{

namespace
{
using testing_support::EnsureWxBase;
using testing_support::Hex;

// Sets up a port without an owner, so no node takes part. RDM mode is forced to -1 after Init to
// give all tests the same start, and tests that need an RDM mode set it themselves.
struct Port
{
    explicit Port(int generation, const wxString& label = "Output 1")
    {
        EnsureWxBase();
        port.Init(nullptr, label, "Port1", generation, 0, true, 0);
        port.Rdm().SetMode(-1);
    }
    tsOutputPortProperty port;
    // Returns a reference, not a copy: writing to it changes the port at once, without a shortcut
    // or a cell edit in between.
    tsOutputPortSettings& v() { return port.EditSettings(); }
};

// Slot 0 is the primary, 1 the secondary and 2 the tertiary source. The slot is used as an index
// without a check, and -1 as type and number means no universe.
void SetUniverse(tsOutputPortSettings& v, int slot, int type, int number)
{
    v.number[static_cast<size_t>(slot)] = number;
    v.type[static_cast<size_t>(slot)] = type;
}

/// A generation-2 Priority port from sACN 1 and Art-Net 0, 40 fps, resend as sACN 10, 1 min.
void MakePriorityPort(Port& p)
{
    // Overwrites the mode and the first two sources but leaves the alias, the tertiary source and
    // the softpatch tables. Tests that want another mode therefore set it after this call.
    p.v().mode = tsOutputPortProperty::Priority;
    SetUniverse(p.v(), 0, 0, 1);
    SetUniverse(p.v(), 1, 1, 0);
    // The rate is a frame time in milliseconds: 1000 / 25 = 40 frames per second.
    p.v().rate = 25;
    p.v().resendNumber = 10;
    p.v().resendType = 0;
    p.v().hold = 60;
}

// The length is 164 for each generation tested here, even where a generation uses fewer bytes. The
// buffer starts as zeros, so unwritten bytes compare as 00.
std::vector<std::uint8_t> Block(tsOutputPortProperty& port, int devicePort)
{
    std::vector<std::uint8_t> block(tsOutputPortProperty::BlockBytes, 0);
    EXPECT_EQ(164, port.BuildProgramPacket(devicePort, block));
    return block;
}

// Takes ownership of the root: the document deletes it on return, so callers create it with new
// and must not use it afterwards.
wxString ToText(wxXmlNode* root)
{
    wxXmlDocument doc;
    doc.SetRoot(root);
    wxStringOutputStream out;
    doc.Save(out, wxXML_NO_INDENTATION);
    return out.GetString();
}
} // namespace

TEST(OutputPort, ProgramBlockGoldenBytes)
{
    Port p(2);
    MakePriorityPort(p);
    // Byte 8 is the device port, byte 9 is 02 for an output and byte 11 is 06 for priority. Bytes
    // 12 and 13 hold the primary source as type 03 and number 1. The rate fills bytes 16 to 19
    // with the high byte first, so 25 is 0x19 at byte 19. The secondary source follows at bytes 20
    // and 21 as type 02 and number 0.
    std::vector<std::uint8_t> expected = Hex("00 00 00 00 00 00 00 30 03 02 01 06 03 01 00 00 "
                                             "00 00 00 19 02 00 00 00 00 00 00 00");
    expected.resize(156, 0);
    // These eight bytes start at 156 and complete the 164. The resend universe is 03 0A, sACN 10,
    // and the hold time is 00 3C, which is 60 seconds.
    for (auto b : Hex("03 0A 00 3C 00 00 00 00"))
    {
        expected.push_back(b);
    }
    EXPECT_BYTES_EQ(expected, Block(p.port, 3));
}

TEST(OutputPort, ModeCodesByGeneration)
{
    struct Case
    {
        int mode;
        int generation;
        int code;
    };
    // The device code follows the mode number only up to 2. Priority is sent as 6, and softpatch
    // as 7, 8 or 9 depending on the generation. Reading back needs no generation, because these
    // three codes all lead to mode 7. An unknown code such as 10 gives mode 0, disabled.
    const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2}, {3, 2, 6}, {4, 2, 3},
                          {5, 2, 4}, {6, 1, 5}, {7, 1, 7}, {7, 2, 8}, {7, 3, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " gen " << c.generation);
        Port p(c.generation);
        p.v().mode = c.mode;
        EXPECT_EQ(c.code, Block(p.port, 0)[11]);
        EXPECT_EQ(c.mode, tsOutputPortProperty::ModeFromDeviceCode(c.code));
    }
    EXPECT_EQ(0, tsOutputPortProperty::ModeFromDeviceCode(10));
}

TEST(OutputPort, SafeRateAndGeneration3Tertiary)
{
    Port p(3);
    p.v().mode = tsOutputPortProperty::Htp;
    // A rate of -1 goes out as a signed number of 32 bits, which makes all four bytes FF.
    p.v().rate = -1;
    SetUniverse(p.v(), 2, 0, 5);
    p.v().flexNumber = 7;
    p.v().flexType = 0;
    const auto block = Block(p.port, 0);
    EXPECT_BYTES_EQ(Hex("FF FF FF FF"),
                    std::vector<std::uint8_t>(block.begin() + 16, block.begin() + 20));
    // Type 03 and number 5 are the tertiary source. At generation 3 it is what bytes 26 and 27
    // carry, so the flex universe 7 set above must not turn up there.
    EXPECT_BYTES_EQ(Hex("03 05"),
                    std::vector<std::uint8_t>(block.begin() + 26, block.begin() + 28));
}

TEST(OutputPort, ConfigReplyRoundTripsEveryGeneration)
{
    for (int generation : {1, 2, 3})
    {
        SCOPED_TRACE(generation);
        Port sent(generation);
        MakePriorityPort(sent);
        // Replaces the mode from MakePriorityPort, so that the channel modes and the flex settings
        // take part in the round trip.
        sent.v().mode = tsOutputPortProperty::Softpatch;
        SetUniverse(sent.v(), 2, generation == 3 ? 0 : -1, generation == 3 ? 9 : -1);
        sent.v().flexMode = 3;
        sent.v().flexChannel = 500;
        if (generation == 2)
        {
            sent.v().flexNumber = 4;
            sent.v().flexType = 2;
        }
        // A generation 1 reply does not bring back resend and hold, so they are set to the values
        // an untouched port has. Otherwise the comparison below could not succeed.
        if (generation == 1)
        {
            sent.v().resendNumber = sent.v().resendType = -1;
            sent.v().hold = 0;
        }
        for (std::size_t c = 0; c < 512; ++c)
        {
            // Uses the four values 0 to 3 in turn over the 512 channels, so a shift by a single
            // channel on the way through the block would show.
            sent.v().tables.modes[c] = static_cast<int>(c % 4);
        }
        const auto block = Block(sent.port, 1);

        Port received(generation);
        received.port.ParseConfigReply(block);
        tsOutputPortSettings expected = sent.port.Settings();
        // Takes the primary table from the receiver, which leaves it out of the comparison.
        // Everything else in the settings, the channel modes included, has to come back as it was
        // sent.
        expected.tables.primary = received.port.Settings().tables.primary;
        EXPECT_TRUE(expected == received.port.Settings());
        EXPECT_TRUE(sent.port.GetConfigDifferences(block, false));
        EXPECT_EQ("Output 1 OK", sent.port.GetLookupName());
    }
}

TEST(OutputPort, ShortRepliesAreReadOnlyAsFarAsTheyReach)
{
    Port sent(2);
    MakePriorityPort(sent);
    const auto block = Block(sent.port, 0);
    // Runs from the empty reply to one byte short of the full block. None of these may make the
    // parser read beyond the end.
    for (std::size_t n = 0; n < block.size(); ++n)
    {
        SCOPED_TRACE(n);
        // A copy of exactly n bytes, so a read past it is caught by the sanitizers.
        const std::vector<std::uint8_t> prefix(block.begin(), block.begin() + static_cast<long>(n));
        Port p(2);
        p.port.ParseConfigReply(prefix);
        // The hold time ends at byte 159, so a prefix shorter than 160 bytes must not count as a
        // full match, even for a port that has just read that same prefix. From 160 on either
        // answer is accepted.
        EXPECT_FALSE(p.port.GetConfigDifferences(prefix, false) && n < 160);
    }
    // A first-generation device answers with 156 bytes, which hold all it has.
    Port gen1(1);
    MakePriorityPort(gen1);
    // Hold and resend lie from byte 156 on, outside the short reply, so they are set to what the
    // receiving port has from the start.
    gen1.v().hold = 0;
    gen1.v().resendNumber = gen1.v().resendType = -1;
    const auto full = Block(gen1.port, 0);
    const std::vector<std::uint8_t> reply(full.begin(), full.begin() + 156);
    Port back(1);
    back.port.ParseConfigReply(reply);
    EXPECT_TRUE(gen1.port.Settings() == back.port.Settings());
    EXPECT_TRUE(gen1.port.GetConfigDifferences(reply, false));
}

TEST(OutputPort, ConfigDifferencesNameTheFirstDifferingItem)
{
    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        const char* lookup;
        bool skipRate;
    };
    // The offsets point at the last byte of each value, so one changed byte is a small and valid
    // change: 30 at byte 19 is a rate of 30, and 10 at byte 159 a hold time of 10.
    const Case cases[] = {
        {"mode", 11, 2, "Output 1 OutputMode", false},
        {"rate", 19, 30, "Output 1 Rate", false},
        {"rate skipped", 19, 30, "Output 1 OK", true},
        {"primary", 13, 2, "Output 1 PrimaryUniverse", false},
        {"secondary", 21, 1, "Output 1 SecondaryUniverse", false},
        {"hold", 159, 10, "Output 1 Hold", false},
        {"resend", 157, 11, "Output 1 ResendUniverse", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port p(2);
        MakePriorityPort(p);
        auto block = Block(p.port, 0);
        block[c.offset] = c.value;
        // The flag also serves as the expected result, since the case that skips the rate is the
        // only one in which the changed byte is ignored.
        EXPECT_EQ(c.skipRate, p.port.GetConfigDifferences(block, c.skipRate));
        EXPECT_EQ(c.lookup, p.port.GetLookupName());
    }
    Port p(2);
    MakePriorityPort(p);
    auto block = Block(p.port, 0);
    // With 01 at byte 9 the block describes an input, which this port does not compare, so it
    // reports a match.
    block[9] = 1; // another port type agrees
    EXPECT_TRUE(p.port.GetConfigDifferences(block, false));
}

TEST(OutputPort, ShowFileElementGolden)
{
    Port p(2);
    MakePriorityPort(p);
    p.v().alias = "Truss";
    p.port.Rdm().SetMode(1);
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "Node");
    p.port.SaveToXml(root);
    // The whole text is compared, so the order of attributes and children counts: the secondary
    // source is written before the primary one. The label gives the element name, and the rate and
    // hold are plain numbers. Trim removes the line break that the document adds at the end.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Node><Output_1 Alias=\"Truss\" "
              "Type=\"Output\" Mode=\"Priority\" Rate=\"25\" Hold=\"60\" RDM=\"1\">"
              "<Secondary UniverseID=\"0\" UniverseType=\"Art-Net\"/>"
              "<Primary UniverseID=\"1\" UniverseType=\"sACN\"/>"
              "<Resend UniverseID=\"10\" UniverseType=\"sACN\"/></Output_1></Node>",
              ToText(root).Trim());
}

TEST(OutputPort, ShowFileRoundTripKeepsEverySetting)
{
    struct Case
    {
        const char* name;
        int generation;
        int mode;
    };
    const Case cases[] = {{"disabled", 2, 0},    {"out zero", 1, 1},    {"single", 1, 2},
                          {"priority", 2, 3},    {"ltp", 2, 5},         {"dual custom", 1, 6},
                          {"softpatch 1", 1, 7}, {"softpatch 2", 2, 7}, {"softpatch 3", 3, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port sent(c.generation);
        sent.v().mode = c.mode;
        // The alias contains characters that XML has to escape. It is set before MakePriorityPort,
        // which does not touch it.
        sent.v().alias = "A & <b>";
        if (c.mode >= 2)
        {
            MakePriorityPort(sent);
            sent.v().mode = c.mode;
            if (c.generation == 1)
            {
                // Differs from the device block: rate and hold are cleared here, but the resend
                // universe stays set and has to survive in the file even at generation 1.
                sent.v().rate = sent.v().hold = 0;
            }
            else
            {
                sent.port.Rdm().SetMode(2);
            }
            if (c.generation == 3)
            {
                SetUniverse(sent.v(), 2, 2, 3);
            }
            if (c.mode == 2)
            {
                // A single port has just the primary source, so the secondary one from
                // MakePriorityPort is removed to match what reading gives back.
                SetUniverse(sent.v(), 1, -1, -1);
            }
        }
        if (c.mode >= 6)
        {
            // The offsets are given values only for dual custom, one negative and one positive, so
            // that a lost sign would show.
            sent.v().primaryOffset = c.mode == 6 ? -4 : 0;
            sent.v().secondaryOffset = c.mode == 6 ? 12 : 0;
            for (std::size_t ch = 0; ch < 512; ++ch)
            {
                sent.v().tables.primary[ch] = static_cast<int>(511 - ch);
                // Entries of 0x200 and more are fixed levels and not channels: 0x2FF is level 255.
                // Mixing them with channel numbers covers both kinds in one table, and the
                // tertiary table below holds levels only.
                sent.v().tables.secondary[ch] = ch % 2 ? 0x2FF : static_cast<int>(ch);
                sent.v().tables.modes[ch] = static_cast<int>(ch % 4);
                if (c.generation == 3)
                {
                    sent.v().tables.tertiary[ch] = 0x200 + static_cast<int>(ch % 256);
                }
            }
            sent.port.SetSoftpatchName("Patch A");
        }
        if (c.mode == 7 && c.generation == 2)
        {
            sent.v().flexMode = 2;
            sent.v().flexChannel = 17;
            sent.v().flexNumber = 9;
            sent.v().flexType = 1;
        }
        wxXmlNode root(wxXML_ELEMENT_NODE, "Node");
        sent.port.SaveToXml(&root);

        Port back(c.generation);
        // Starts at -1 on purpose, so that the expected 0 further down can only come from reading
        // the element.
        back.port.Rdm().SetMode(-1);
        ASSERT_TRUE(back.port.ReadXmlAttribute(&root));
        tsOutputPortSettings expected = sent.port.Settings();
        if (c.mode < 2)
        {
            expected.rdmMode = 0; // not written for these modes; read as the default
        }
        if (c.generation == 1)
        {
            expected.rdmMode = 0;
        }
        EXPECT_TRUE(expected == back.port.Settings());
        EXPECT_EQ(c.generation, back.port.GetSoftpatchGeneration());
        // The name belongs to the two modes with tables, dual custom and softpatch, and is empty
        // for the others.
        EXPECT_EQ(c.mode >= 6 ? "Patch A" : "", back.port.GetSoftpatchName());
    }
}

TEST(OutputPort, UnknownModeTextKeepsThePortButTheAlias)
{
    EnsureWxBase();
    wxXmlNode root(wxXML_ELEMENT_NODE, "Node");
    auto* e = new wxXmlNode(&root, wxXML_ELEMENT_NODE, "Output_1");
    e->AddAttribute("Alias", "x");
    // The text is not one that the reader accepts for a mode. The alias is still applied, while
    // the mode, sources, rate, hold and resend stay as they were.
    e->AddAttribute("Mode", "DualCustom");
    Port p(2);
    MakePriorityPort(p);
    const tsOutputPortSettings before = p.port.Settings();
    ASSERT_TRUE(p.port.ReadXmlAttribute(&root));
    tsOutputPortSettings expected = before;
    expected.alias = "x";
    EXPECT_TRUE(expected == p.port.Settings());
}

TEST(OutputPort, ShortcutTexts)
{
    struct Case
    {
        const char* text;
        int generation;
        int mode;
        int primaryNumber;
        int secondaryNumber;
        const char* shortcut;
    };
    // A universe alone means single. An unknown mode such as "x" leaves the port disabled but
    // stores the universe, as "d,s1" does at generation 2. Three universes with "h" at generation
    // 2 are refused as a whole, so both numbers remain -1. Softpatch takes three at generation 3,
    // and the returned shortcut names each with its type.
    const Case cases[] = {
        {"-", 2, 0, -1, -1, "-"},          {"z", 2, 1, -1, -1, "z"},
        {"s5", 2, 2, 5, -1, "s,5 sACN"},   {"p,s1,s2", 2, 3, 1, 2, "p,1 sACN,2 sACN"},
        {"d,s1", 2, 0, 1, -1, "-"},        {"d,s1,s2", 1, 6, 1, 2, "d,1 sACN,2 sACN"},
        {"h,s1,s2,s3", 2, 0, -1, -1, "-"}, {"sp,s1,s2,s3", 3, 7, 1, 2, "sp,1 sACN,2 sACN,3 sACN"},
        {"x,s4", 2, 0, 4, -1, "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Port p(c.generation);
        p.port.SetFromShortcut(c.text);
        const auto s = p.port.Settings();
        EXPECT_EQ(c.mode, s.mode);
        EXPECT_EQ(c.primaryNumber, s.number[0]);
        EXPECT_EQ(c.secondaryNumber, s.number[1]);
        EXPECT_EQ(c.shortcut, p.port.GetShortcutText());
    }
}

TEST(OutputPort, ValueTextAndUniverseRoles)
{
    Port p(3);
    MakePriorityPort(p);
    SetUniverse(p.v(), 2, 2, 3);
    EXPECT_EQ("Priority | 1 sACN | 1 Art-Net | 3 Veldcast | Resend as 10 sACN",
              p.port.GetValueText());
    // A source of a priority port has role 4, in any of its slots checked here, and the source of
    // a single port has role 3. The resend universe has role 1 and an unrelated one 0. After the
    // change to single, the secondary source no longer counts, although its number is still
    // stored.
    EXPECT_EQ(4, p.port.GetUniverseRole(1, 0));
    EXPECT_EQ(4, p.port.GetUniverseRole(3, 2));
    EXPECT_EQ(1, p.port.GetUniverseRole(10, 0));
    EXPECT_EQ(0, p.port.GetUniverseRole(2, 0));
    p.v().mode = tsOutputPortProperty::Single;
    EXPECT_EQ(3, p.port.GetUniverseRole(1, 0));
    EXPECT_EQ(0, p.port.GetUniverseRole(0, 1));
}

TEST(OutputPort, UniverseFramesReachTheTakeOverData)
{
    // Written into the channel before the frame arrives. If 99 is still there afterwards, the
    // frame did not touch the channel, which differs from -1, where the frame cleared it.
    constexpr int Untouched = 99;
    struct Case
    {
        const char* name;
        int generation;
        int mode;
        int frameUniverse; ///< sACN 1 primary, 2 secondary, 3 tertiary
        int channel;
        int expected; ///< the source's value of the channel afterwards, -1 none
    };
    // The frame carries value = channel index on every channel but 50, which has none.
    const Case cases[] = {
        {"single from the primary", 2, tsOutputPortProperty::Single, 1, 7, 7},
        {"single ignores the secondary", 2, tsOutputPortProperty::Single, 2, 7, Untouched},
        {"out zero takes nothing", 2, tsOutputPortProperty::OutZero, 1, 7, Untouched},
        {"LTP from the secondary", 2, tsOutputPortProperty::Ltp, 2, 7, 7},
        {"a channel without a value clears", 2, tsOutputPortProperty::Htp, 1, 50, -1},
        {"dual custom shifts the primary by its offset", 1, tsOutputPortProperty::DualCustom, 1, 10,
         8},
        {"dual custom shifts the secondary by its offset", 1, tsOutputPortProperty::DualCustom, 2,
         10, 7},
        {"dual custom shift off the universe", 1, tsOutputPortProperty::DualCustom, 1, 1,
         Untouched},
        {"softpatch merge mode 1 takes no primary", 2, tsOutputPortProperty::Softpatch, 1, 1,
         Untouched},
        {"softpatch merge mode 1 takes the secondary", 2, tsOutputPortProperty::Softpatch, 2, 1, 3},
        {"softpatch generation 3 takes every source", 3, tsOutputPortProperty::Softpatch, 1, 1,
         100},
        {"softpatch tertiary with merge mode 2", 3, tsOutputPortProperty::Softpatch, 3, 1, 40},
        {"softpatch tertiary needs merge mode 2 or 3", 3, tsOutputPortProperty::Softpatch, 3, 0,
         Untouched},
        {"softpatch tertiary only at generation 3", 2, tsOutputPortProperty::Softpatch, 3, 1,
         Untouched},
        {"softpatch fixed level", 2, tsOutputPortProperty::Softpatch, 1, 2, Untouched},
    };
    std::vector<std::uint8_t> values(512);
    std::vector<std::uint8_t> presence(512, 1);
    for (std::size_t i = 0; i < 512; ++i)
    {
        // The cast wraps from channel 256 on, so the expected values stay with channels below
        // that, where value and channel are equal.
        values[i] = static_cast<std::uint8_t>(i);
    }
    presence[50] = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port p(c.generation);
        p.v().mode = c.mode;
        for (int slot = 0; slot < 3; ++slot)
        {
            SetUniverse(p.v(), slot, 0, slot + 1);
        }
        // Dual custom reads the frame at the channel minus the offset: channel 10 gets 10 - 2 = 8
        // from the primary and 10 - 3 = 7 from the secondary. Channel 1 would need 1 - 2 = -1 and
        // takes nothing.
        p.v().primaryOffset = 2;
        p.v().secondaryOffset = 3;
        p.v().tables.primary[1] = 100;
        p.v().tables.secondary[1] = 3;
        p.v().tables.tertiary[1] = 40;
        // Softpatch looks up channel 1 in the tables above. At generation 2 its mode 1 selects the
        // secondary source, entry 3. At generation 3 its mode 2 lets the primary source, entry
        // 100, and the tertiary source, entry 40, through. Channel 0 keeps mode 0, which takes no
        // tertiary source.
        p.v().tables.modes[1] = c.generation == 3 ? 2 : 1;
        // A fixed level in the primary table, so channel 2 has no frame channel to read from.
        p.v().tables.primary[2] = 0x2FF;
        const int source = c.frameUniverse - 1;
        p.port.SourceValues().Set(c.channel, Untouched, source);
        p.port.OnUniverseData({c.frameUniverse, 0, presence, values});
        EXPECT_EQ(c.expected, p.port.SourceValues().Get(c.channel, source));

        // What the take-over thread sends is the same: the merge holds the frame's value.
        tsTakeOverData::Values merged{};
        tsTakeOverData::Mask mask{};
        p.port.TakeOverPort().TakeOverData().Merged(merged, mask);
        const auto ch = static_cast<std::size_t>(c.channel);
        const bool present = (mask[ch / 8] & (1u << (ch % 8))) != 0;
        // Only the cleared channel is absent from the merge. An untouched one counts as present,
        // because the 99 written beforehand is merged like any other value.
        EXPECT_EQ(c.expected >= 0, present);
        if (present)
        {
            EXPECT_EQ(c.expected, merged[ch]);
        }
    }

    Port inactive(2);
    // The false makes the port something other than an active output; the second Init further down
    // passes true. Mode and source are written again after that, so the checks do not rely on what
    // Init keeps.
    inactive.port.Init(nullptr, "Output 2", "Port2", 2, 0, false, 1);
    inactive.v().mode = tsOutputPortProperty::Single;
    SetUniverse(inactive.v(), 0, 0, 1);
    inactive.port.OnUniverseData({1, 0, presence, values});
    EXPECT_EQ(-1, inactive.port.SourceValues().Get(7, 0)) << "a port that is no output takes nothing";
    inactive.port.Init(nullptr, "Output 2", "Port2", 2, 0, true, 1);
    inactive.v().mode = tsOutputPortProperty::Single;
    SetUniverse(inactive.v(), 0, 0, 1);
    inactive.port.OnUniverseData(
        {1, 0, std::span<const std::uint8_t>(presence).first(100), values});
    EXPECT_EQ(-1, inactive.port.SourceValues().Get(7, 0)) << "a short frame is ignored";
    inactive.port.OnUniverseData({1, 1, presence, values});
    EXPECT_EQ(-1, inactive.port.SourceValues().Get(7, 0)) << "Art-Net 1 is not sACN 1";

    std::array<std::uint8_t, 512> copy{};
    std::array<std::uint8_t, 64> copyMask{};
    // The same port now gets a complete frame with the right type and takes it, which shows that
    // the -1 results above came from the refused frames.
    inactive.port.OnUniverseData({1, 0, presence, values});
    inactive.port.SourceValues().Copy(0, copy, copyMask);
    EXPECT_EQ(7, copy[7]);
    // The mask has one bit for each channel, 512 / 8 = 64 bytes, with the lowest channel in the
    // lowest bit. Channel 50 is 6 * 8 + 2, and 0xFB is a full byte without bit 2.
    EXPECT_EQ(0xFB, copyMask[6]) << "channel 50 (bit 2 of byte 6) has no value";
}

} // namespace objects_output_port_test
