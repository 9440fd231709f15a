/*
 * These tests cover how a bidirectional port behaves inside the program, apart from its byte
 * record. Settings arrive through a typed shortcut, a list of dropped objects or direct edits, and
 * are read back as texts, activity flags, universe roles and indicator states. Shortcuts and
 * dropped objects also join universes for the owning node, while direct edits through EditSettings
 * do not, so tests that need a membership use the former or join by hand. The later tests feed
 * universe data into the output preview and check that destruction and undo leave a consistent
 * state.
 */
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "BasePortShow.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_bidirectional_port_test
{

namespace
{
using Port = tsBidirectionalPortProperty;
using Settings = tsBidirectionalPortSettings;

// Adds nothing to PortShow; it only gives these tests a suite name of their own.
class BidirectionalPort : public port_show::PortShow
{
};

// The owner defaults to none, which is enough for texts and flags. Tests that check memberships or
// indicator states pass the fixture's node.
void Make(Port& port, int generation, bool serialOffered = false,
          kbObjectWithProperties* owner = nullptr)
{
    port.Init(owner, "Port 1", "Port1", generation, 0, true, 0);
    port.Rdm().SetMode(-1);
    port.m_OfferSerialLed = serialOffered;
}

// Writes one universe slot without joining it: 0 is primary, 1 secondary, 2 tertiary. The type
// comes before the number, the reverse of the number/type order that Summary prints.
void Slot(Settings& v, int slot, int type, int number)
{
    v.number[static_cast<size_t>(slot)] = number;
    v.type[static_cast<size_t>(slot)] = type;
}

/// "type/mode p=number/type s=... t=..." of what a shortcut sets.
std::string Summary(const Port& port)
{
    // Only the fields that matter for the port type are printed, so equal summaries do not mean
    // equal settings: offsets, rate, resend and flex are left out. An output with mode Single on
    // sACN 9 and nothing else gives "2/2 9/0 -1/-1 -1/-1".
    const Settings v = port.Settings();
    std::string text = std::to_string(v.portType) + "/";
    switch (v.portType)
    {
    case Port::TypeInput:
        return text + std::to_string(v.input.mode) + " i=" + std::to_string(v.input.number) + "/" +
               std::to_string(v.input.type);
    case Port::TypeLumora:
        return text + "area " + std::to_string(v.areaId);
    // Disabled and serial LED ports land here with outputs, so a disabled port still shows the
    // mode and universes it kept.
    default:
        text += std::to_string(v.mode);
        for (size_t i = 0; i < 3; ++i)
        {
            text += " " + std::to_string(v.number[i]) + "/" + std::to_string(v.type[i]);
        }
        return text;
    }
}
} // namespace

// A port that has only been initialised has to be inactive everywhere, including the take-over
// part, which keeps an output flag of its own. The sub-property count and the names at 16 and 21
// pin the order of the list; inserting an entry shifts the indexes after it.
TEST_F(BidirectionalPort, NewPortIsDisabled)
{
    Port port;
    Make(port, 2);
    EXPECT_EQ("Disabled", port.GetValueText());
    EXPECT_EQ("-", port.GetShortcutText());
    EXPECT_FALSE(port.IsActive());
    EXPECT_FALSE(port.IsOutputActive());
    EXPECT_FALSE(port.TakeOverPort().IsOutputActive());
    EXPECT_EQ(tsBasePortProperty::BidirectionalKind, port.GetKind());
    EXPECT_EQ(23, port.GetSubCount());
    EXPECT_EQ("Serial Protcol", port.GetSubName(16));
    EXPECT_EQ("Unicast IP", port.GetSubName(21));
}

// A shortcut is split at commas, and the number of parts decides its meaning. One part sets a port
// type or just the primary universe: "12" changes slot 0 and keeps 8 and 7. Two parts also leave
// the other slots alone, whereas an output with a mode letter clears the slots it does not
// mention, so "o,p,s1" ends in -1/-1 -1/-1. A shortcut with too many parts, such as "i,n,s1,s2",
// changes nothing.
TEST_F(BidirectionalPort, ShortcutSyntax)
{
    // An unknown port type disables the port; an unknown or unavailable mode disables only the
    // mode. "o,d,s1" gives mode 6 at generation 1 and mode 0 at generation 2, yet takes the
    // universe in both. Mode letters may be "sp" or "SP", but the mixed "Sp" is not recognised.
    // For serial LED, a universe is accepted only when the feature is offered: "s,s4" otherwise
    // disables the port.
    struct Case
    {
        const char* text;
        int generation;
        bool serialOffered;
        std::string expected;
    };
    // Start: Output, Single on sACN 9 / 8 / 7.
    const Case cases[] = {
        {"i", 2, false, "1/0 i=-1/-1"},
        {"o", 2, false, "2/2 9/0 8/0 7/0"},
        {"v", 2, false, "3/area 1"},
        {"s", 2, false, "4/2 9/0 8/0 7/0"},
        {"-", 2, false, "0/2 9/0 8/0 7/0"},
        {"12", 2, false, "2/2 12/0 8/0 7/0"},
        {"s5", 2, false, "2/2 5/0 8/0 7/0"},
        {"x", 2, false, "0/2 9/0 8/0 7/0"},
        {"i,s3", 2, false, "1/1 i=3/0"},
        {"i,-", 2, false, "1/0 i=-1/-1"},
        {"o,z", 2, false, "2/1 9/0 8/0 7/0"},
        {"o,-", 2, false, "2/0 9/0 8/0 7/0"},
        {"O, a1", 2, false, "2/2 1/1 8/0 7/0"},
        {"s,s4", 2, false, "0/2 9/0 8/0 7/0"},
        {"s,s4", 2, true, "4/2 4/0 8/0 7/0"},
        {"v,7", 2, false, "3/area 7"},
        {"q,s1", 2, false, "0/2 9/0 8/0 7/0"},
        {"i,b,s6", 2, false, "1/2 i=6/0"},
        {"i,x,s6", 2, false, "1/0 i=6/0"},
        {"o,p,s1", 2, false, "2/3 1/0 -1/-1 -1/-1"},
        {"o,d,s1", 1, false, "2/6 1/0 -1/-1 -1/-1"},
        {"o,d,s1", 2, false, "2/0 1/0 -1/-1 -1/-1"},
        {"o,Sp,s1", 2, false, "2/0 1/0 -1/-1 -1/-1"},
        {"o,SP,s1", 2, false, "2/7 1/0 -1/-1 -1/-1"},
        {"s,s1,s2", 2, true, "4/2 1/0 2/0 7/0"},
        {"o,h,s1,s2", 2, false, "2/4 1/0 2/0 -1/-1"},
        {"s,s1,s2,s3", 2, true, "4/2 1/0 2/0 3/0"},
        {"i,n,s1,s2", 2, false, "2/2 9/0 8/0 7/0"},
        {"o, sp, s1, s2, s3", 3, false, "2/7 1/0 2/0 3/0"},
        {"o,d,s1,s2,s3", 3, false, "2/0 1/0 2/0 3/0"},
        {"o, sp, s1, s2, s3", 2, false, "2/0 9/0 8/0 7/0"},
        {"i,n,s1,s2,s3", 3, false, "2/2 9/0 8/0 7/0"},
        {"o,s,s1,s2,s3,s4", 3, false, "2/2 9/0 8/0 7/0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Port port;
        Make(port, c.generation, c.serialOffered);
        Settings& v = port.EditSettings();
        // Set directly before the shortcut runs, so that what the shortcut leaves untouched can be
        // told from the defaults.
        v.portType = Port::TypeOutput;
        v.mode = Port::Single;
        Slot(v, 0, 0, 9);
        Slot(v, 1, 0, 8);
        Slot(v, 2, 0, 7);
        port.SetFromShortcut(c.text);
        EXPECT_EQ(c.expected, Summary(port));
    }
}

// A shortcut also changes things outside the universes: the rate, the RDM state and the output
// flag of the take-over part. The second shortcut runs on the same port, to show that leaving
// output switches the last two off again.
TEST_F(BidirectionalPort, ShortcutSideEffects)
{
    Port port;
    Make(port, 2);
    // Turned on by hand first; the shortcut to an output must keep it, the one to an input must
    // clear it.
    port.Rdm().SetActive(true);
    port.SetFromShortcut("o,z");
    // The rate is a frame time in milliseconds, and 1000 / 30 is about 33 fps.
    EXPECT_EQ(30, port.Settings().rate) << "out zero runs at 33 fps";
    EXPECT_TRUE(port.Rdm().IsActive());
    EXPECT_TRUE(port.TakeOverPort().IsOutputActive());
    port.SetFromShortcut("i,s1");
    EXPECT_FALSE(port.Rdm().IsActive()) << "only an output keeps RDM active";
    EXPECT_FALSE(port.TakeOverPort().IsOutputActive());
}

// The text a port shows must be accepted as input and lead to the same summary. The copy starts
// from defaults, so the text alone has to carry the port type, mode and universes.
TEST_F(BidirectionalPort, ShortcutTextsReadBack)
{
    // Gives sACN 3 a name. The texts then show "Stage" where an unnamed universe shows its number
    // and protocol, as in "4 Veldcast", and the parser has to find the universe by that name
    // again.
    Named(3, 0, "Stage");
    struct Case
    {
        int generation;
        std::function<void(Settings&)> set;
        const char* text;
    };
    const std::vector<Case> cases = {
        {2, [](Settings&) {}, "-"},
        {2, [](Settings& v) { v.portType = Port::TypeSerialLed; }, "s"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeLumora;
             v.areaId = 7;
         },
         "v, 7"},
        {2, [](Settings& v) { v.portType = Port::TypeInput; }, "i,-"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 2;
             v.input.number = 3;
             v.input.type = 0;
         },
         "i,b,Stage"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::OutZero;
         },
         "o,z"},
        {2, [](Settings& v) { v.portType = Port::TypeOutput; }, "o,-"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Single;
             Slot(v, 0, 0, 3);
         },
         "o,s,Stage"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Ltp;
             Slot(v, 0, 0, 3);
             Slot(v, 1, 2, 4);
         },
         "o,l,Stage,4 Veldcast"},
        {1,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::DualCustom;
             // The secondary slot stays empty and is written as "-", so the text keeps its place
             // and reads back as unset.
             Slot(v, 0, 0, 3);
         },
         "o,d,Stage,-"},
        {3,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Softpatch;
             Slot(v, 0, 0, 3);
             Slot(v, 1, 0, 4);
             // The third universe is written because the port is generation 3; ShortcutSyntax
             // shows that generation 2 does not take five parts.
             Slot(v, 2, 0, 5);
         },
         "o,sp,Stage,4 sACN,5 sACN"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Port port;
        Make(port, c.generation);
        c.set(port.EditSettings());
        EXPECT_EQ(c.text, port.GetShortcutText());
        Port copy;
        Make(copy, c.generation);
        copy.SetFromShortcut(port.GetShortcutText());
        EXPECT_EQ(Summary(port), Summary(copy));
    }
}

// The readable text lists type, mode and universes. An empty primary appears as "-", while modes
// that need no universe, such as Out Zero, stop after the mode.
TEST_F(BidirectionalPort, ValueTexts)
{
    Named(3, 0, "Stage");
    struct Case
    {
        int generation;
        std::function<void(Settings&)> set;
        const char* text;
    };
    const std::vector<Case> cases = {
        {2, [](Settings& v) { v.portType = Port::TypeInput; }, "Input | Disabled"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 1;
             v.input.number = 3;
             v.input.type = 0;
         },
         "Input | Normal | Stage"},
        {2, [](Settings& v) { v.portType = Port::TypeOutput; }, "Output | Disabled"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::OutZero;
         },
         "Output | Out Zero"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Single;
         },
         "Output | Single | -"},
        {3,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Htp;
             Slot(v, 0, 0, 3);
             Slot(v, 1, 0, 4);
             Slot(v, 2, 2, 5);
             v.resendNumber = 3;
             v.resendType = 0;
             // Adds the closing word "Backup". The resend universe just before it is also shown by
             // name, since it is sACN 3.
             v.redundant = true;
         },
         "Output | HTP | Stage | 4 sACN | 5 Veldcast | Resend as Stage Backup"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Priority;
             Slot(v, 0, 0, 3);
             Slot(v, 1, 0, 4);
             // The tertiary universe and the resend below are set, but the expected text ends
             // after the secondary: at generation 2 neither is listed, unlike in the generation 3
             // case above.
             Slot(v, 2, 2, 5);
             v.resendNumber = 3;
             v.resendType = 0;
         },
         "Output | Priority | Stage | 4 sACN"},
        {2,
         [](Settings& v)
         {
             v.portType = Port::TypeLumora;
             v.areaId = 12;
         },
         "Lumora | 12"},
        {2, [](Settings& v) { v.portType = Port::TypeSerialLed; }, "Serial LED"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Port port;
        Make(port, c.generation);
        c.set(port.EditSettings());
        EXPECT_EQ(c.text, port.GetValueText());
    }
}

// IsActive and IsOutputActive answer different questions. An output with mode 0 is not active, yet
// its output counts as active; an input with a mode is the reverse. Lumora is both without any
// mode, and serial LED is neither. IsOutput is true for the output type alone.
TEST_F(BidirectionalPort, KindQuestions)
{
    struct Case
    {
        int type;
        int inputMode;
        int outputMode;
        bool active;
        bool outputActive;
        bool softpatch;
    };
    const Case cases[] = {
        {Port::TypeDisabled, 0, 0, false, false, false},
        {Port::TypeInput, 0, 0, false, false, false},
        {Port::TypeInput, 1, 0, true, false, false},
        {Port::TypeOutput, 0, 0, false, true, false},
        {Port::TypeOutput, 0, Port::Softpatch, true, true, true},
        {Port::TypeLumora, 0, 0, true, true, false},
        {Port::TypeSerialLed, 0, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " modes " << c.inputMode << "/" << c.outputMode);
        Port port;
        Make(port, 2);
        port.EditSettings().portType = c.type;
        port.EditSettings().input.mode = c.inputMode;
        port.EditSettings().mode = c.outputMode;
        EXPECT_EQ(c.active, port.IsActive());
        EXPECT_EQ(c.outputActive, port.IsOutputActive());
        EXPECT_EQ(c.softpatch, port.UsesSoftpatch());
        EXPECT_EQ(c.type == Port::TypeOutput, port.IsOutput());
    }
    Port inactive;
    // The sixth argument is false instead of the true that Make passes, which bars the port from
    // output whatever its type.
    inactive.Init(nullptr, "Port 1", "Port1", 2, 0, false, 0);
    inactive.EditSettings().portType = Port::TypeOutput;
    EXPECT_FALSE(inactive.IsOutputActive()) << "a port that may not output never does";
}

// The role tells how a port uses one universe, sACN 5 in each case. The expected values are 0 for
// not at all, 1 for a normal input or a resend, 2 for a backup input, 3 for the single source of
// an output and 4 for one of several merged sources.
TEST_F(BidirectionalPort, UniverseRoles)
{
    struct Case
    {
        const char* name;
        std::function<void(Settings&)> set;
        int role;
    };
    const std::vector<Case> cases = {
        {"input normal",
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 1;
             v.input.number = 5;
             v.input.type = 0;
         },
         1},
        {"input backup",
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 2;
             v.input.number = 5;
             v.input.type = 0;
         },
         2},
        {"input disabled",
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             // The universe is set but the input mode stays 0, so the port does not use it and the
             // role is 0.
             v.input.number = 5;
             v.input.type = 0;
         },
         0},
        {"single primary",
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Single;
             Slot(v, 0, 0, 5);
         },
         3},
        {"merged tertiary",
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Htp;
             Slot(v, 2, 0, 5);
         },
         4},
        {"resend",
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Single;
             // Resending puts data onto the universe just as a normal input does, hence the same
             // role 1.
             v.resendNumber = 5;
             v.resendType = 0;
         },
         1},
        {"other type",
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::Single;
             // The number matches but the type is Art-Net while the question is about sACN; both
             // have to agree.
             Slot(v, 0, 1, 5);
         },
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, 2);
        c.set(port.EditSettings());
        EXPECT_EQ(c.role, port.GetUniverseRole(5, 0));
    }
}

// Walks the list in order and takes the first universe, skipping other objects. Art-Net 10 stands
// before sACN 4, so it wins, and the disabled port becomes an output in Single mode.
TEST_F(BidirectionalPort, AssignTakesTheFirstUniverseOfTheList)
{
    gSettings.ArtNetHex = false;
    tsUniverse* artNet = tsUniverse::FindOrCreate(10, 1);
    tsUniverse* sacn = tsUniverse::FindOrCreate(4, 0);
    ASSERT_NE(nullptr, artNet);
    ASSERT_NE(nullptr, sacn);
    Port port;
    Make(port, 2, false, &m_Node);
    // A list without a universe is refused and must leave the port as it was, as the next line
    // checks.
    EXPECT_FALSE(port.AssignFromObjectList({&m_Node}));
    EXPECT_EQ(Port::TypeDisabled, port.Settings().portType);
    ASSERT_TRUE(port.AssignFromObjectList({&m_Node, artNet, sacn}));
    EXPECT_EQ("2/2 10/1 -1/-1 -1/-1", Summary(port))
        << "Art-Net universe 10 stays 10 whatever the hexadecimal setting";
    // Assigning also joins the universe for the owner, which is why this port is given the node.
    EXPECT_TRUE(IsMember(10, 1));
}

// Each case starts from a Single output without universes and changes one thing. Conditions of the
// port itself come first: Out Zero gives 4 and a missing backup 6 even though no universe is set.
// After that the universe decides: -1 when it is not in the show, 2 when it has overrides, 0 when
// it is silent.
TEST_F(BidirectionalPort, IndicatorStates)
{
    tsUniverse* overridden = tsUniverse::FindOrCreate(2, 0);
    ASSERT_NE(nullptr, overridden);
    overridden->SetChannelOverride(0, 100);
    // Created but given no data or overrides. sACN 1 and 9 are deliberately not created, since the
    // cases using them expect -1.
    tsUniverse::FindOrCreate(3, 0);
    struct Case
    {
        const char* name;
        std::function<void(Settings&)> set;
        int state;
    };
    const std::vector<Case> cases = {
        {"out zero", [](Settings& v) { v.mode = Port::OutZero; }, 4},
        {"redundant without backup", [](Settings& v) { v.redundant = true; }, 6},
        {"no universe", [](Settings& v) { Slot(v, 0, 0, 1); }, -1},
        {"overrides", [](Settings& v) { Slot(v, 0, 0, 2); }, 2},
        {"silent universe", [](Settings& v) { Slot(v, 0, 0, 3); }, 0},
        {"input not in the show",
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.number = 9;
             v.input.type = 0;
         },
         -1},
        {"input of a universe fed by others",
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.number = 3;
             v.input.type = 0;
         },
         0},
        {"lumora", [](Settings& v) { v.portType = Port::TypeLumora; }, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, 2, false, &m_Node);
        Settings& v = port.EditSettings();
        v.portType = Port::TypeOutput;
        v.mode = Port::Single;
        // Runs after the common start, so a case may replace the port type or mode set just
        // before.
        c.set(v);
        EXPECT_EQ(c.state, port.GetIndicatorState());
    }
    // Left disabled and without a universe, so state 3 can come only from the status report.
    Port shorted;
    Make(shorted, 2);
    std::vector<std::uint8_t> report(64, 0);
    report[36] = 3;
    shorted.StatusReport().Take(report, 0, "1");
    EXPECT_EQ(3, shorted.GetIndicatorState()) << "a line fault wins";
}

// Reading the colour happens for display and must not add universes to the show. The port points
// at sACN 20 before it exists: the answer is black and the universe is still absent afterwards.
TEST_F(BidirectionalPort, IndicatorColourNeverCreatesUniverses)
{
    Port port;
    Make(port, 2);
    Settings& v = port.EditSettings();
    v.portType = Port::TypeOutput;
    v.mode = Port::Single;
    v.led.mode = 2;
    v.led.address = 10;
    v.led.colour = wxColour(1, 2, 3);
    Slot(v, 0, 0, 20);
    EXPECT_EQ(*wxBLACK, port.GetIndicatorColour());
    EXPECT_EQ(nullptr, tsUniverse::Find(20, 0));
    tsUniverse* universe = tsUniverse::FindOrCreate(20, 0);
    ASSERT_NE(nullptr, universe);
    // Override channels count from 0 and the LED address from 1, so address 10 reads indexes 9, 10
    // and 11. Index 10 has no override and gives the 0 in the middle of 200, 0, 7.
    universe->SetChannelOverride(9, 200);
    universe->SetChannelOverride(11, 7);
    EXPECT_EQ(wxColour(200, 0, 7), port.GetIndicatorColour());
    // In mode 1 the port's own colour is shown and the universe no longer matters.
    v.led.mode = 1;
    EXPECT_EQ(wxColour(1, 2, 3), port.GetIndicatorColour());
    v.portType = Port::TypeDisabled;
    EXPECT_EQ(*wxBLACK, port.GetIndicatorColour());
}

// Feeds one universe frame to an output port and checks one channel of the preview. Which source
// channel is shown depends on the mode: the same index, the index less an offset, or the index
// from a softpatch table.
TEST_F(BidirectionalPort, OutputPreviewPicksSourceChannels)
{
    // Stored beforehand, to tell a channel that was skipped from one that was cleared to -1. None
    // of the cases expects 99 as a real value.
    constexpr int Unchanged = 99;
    struct Case
    {
        const char* name;
        int generation;
        int mode;
        int frameUniverse; ///< sACN 1 primary, 2 secondary
        int channel;
        int expected; ///< the source's value of the channel afterwards, -1 none
    };
    // The frame carries value = channel index on every channel but 50, which has none.
    const Case cases[] = {
        {"single from the primary", 2, Port::Single, 1, 7, 7},
        {"single ignores the secondary", 2, Port::Single, 2, 7, Unchanged},
        {"htp from the secondary", 2, Port::Htp, 2, 7, 7},
        {"a channel without a value clears", 2, Port::Htp, 1, 50, -1},
        {"dual custom shifts the primary by its offset", 1, Port::DualCustom, 1, 10, 8},
        {"dual custom shifts the secondary by its offset", 1, Port::DualCustom, 2, 10, 7},
        {"softpatch from the primary table", 2, Port::Softpatch, 1, 0, 200},
        {"softpatch skips entries merged without the primary", 2, Port::Softpatch, 1, 1, Unchanged},
        {"softpatch skips fixed entries", 2, Port::Softpatch, 1, 2, Unchanged},
        {"softpatch from the secondary table", 2, Port::Softpatch, 2, 1, 3},
    };
    std::vector<std::uint8_t> values(512);
    std::vector<std::uint8_t> presence(512, 1);
    for (std::size_t i = 0; i < 512; ++i)
    {
        // Values wrap after 255, so a source index must stay below 256 for its value to identify
        // it; the highest one used is 200.
        values[i] = static_cast<std::uint8_t>(i);
    }
    presence[50] = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, c.generation);
        Settings& v = port.EditSettings();
        v.portType = Port::TypeOutput;
        v.mode = c.mode;
        Slot(v, 0, 0, 1);
        Slot(v, 1, 0, 2);
        // With offset 2, output channel 10 shows primary channel 8; with the secondary offset 3 it
        // shows channel 7.
        v.primaryOffset = 2;
        v.secondaryOffset = 3;
        v.tables.primary[0] = 200;
        v.tables.primary[1] = 100;
        // Mode 1 on channel 1 leaves the primary out, so a primary frame must not touch it
        // although the table points at 100. A secondary frame fills it from channel 3.
        v.tables.modes[1] = 1;
        v.tables.secondary[1] = 3;
        // Larger than the last channel index, 511, so it does not name a source channel. The test
        // treats it as a fixed entry that no frame may overwrite.
        v.tables.primary[2] = 0x2FF;
        // Universe 1 feeds source 0, the primary, and universe 2 feeds source 1, the secondary.
        const int source = c.frameUniverse - 1;
        port.SourceValues().Set(c.channel, Unchanged, source);
        port.OnUniverseData({c.frameUniverse, 0, presence, values});
        EXPECT_EQ(c.expected, port.SourceValues().Get(c.channel, source));
    }
    Port other;
    Make(other, 2);
    other.EditSettings().portType = Port::TypeOutput;
    other.EditSettings().mode = Port::Single;
    Slot(other.EditSettings(), 0, 0, 1);
    other.OnUniverseData({2, 0, presence, values});
    // The right universe this time, but with presence for 100 channels only. Channel 7 lies within
    // those 100, so the -1 expected below shows that the whole frame is dropped, not just its
    // missing part.
    other.OnUniverseData({1, 0, std::span<const std::uint8_t>(presence).first(100), values});
    EXPECT_EQ(-1, other.SourceValues().Get(7, 0)) << "other universes and short frames are ignored";
}

// Collects memberships of every kind on one port, input, primary, secondary, resend and flex, and
// checks that destroying the port ends them all.
TEST_F(BidirectionalPort, DestructionLeavesEveryUniverse)
{
    auto port = std::make_unique<Port>();
    Make(*port, 2, true, &m_Node);
    port->SetFromShortcut("i,n,s1");
    // Switching to output does not leave the input universe: sACN 1 is still expected as a member
    // below, so it has to be released on destruction too.
    port->SetFromShortcut("o,p,s2,s3");
    Settings& v = port->EditSettings();
    v.resendNumber = 4;
    v.resendType = 0;
    // Writing the resend fields does not join the universe, so the membership a real change would
    // bring is added by hand; the flex universe below needs the same.
    port->UniverseLink().Join(4, 0);
    v.flexNumber = 5;
    v.flexType = 0;
    port->UniverseLink().Join(5, 0);
    for (int number : {1, 2, 3, 4, 5})
    {
        // Asserted first, as otherwise the checks after the reset would pass for universes that
        // were never joined.
        ASSERT_TRUE(IsMember(number, 0)) << number;
    }
    port.reset();
    for (int number : {1, 2, 3, 4, 5})
    {
        EXPECT_FALSE(IsMember(number, 0)) << number;
    }
}

// The copy has to hold more than the settings: the softpatch generation and the RDM mode are
// changed as well and must come back. The take-over part follows the port type, so it must count
// as an active output again after the restore.
TEST_F(BidirectionalPort, UndoCopyRestoresTheSettings)
{
    Port port;
    Make(port, 3);
    port.SetFromShortcut("o,sp,s1,s2,s3");
    port.Rdm().SetMode(2);
    // The caller owns this raw pointer and hands it back through DeleteValueCopy. Restoring does
    // not release it, so the order is copy, restore, delete.
    kbValueCopy* copy = port.GetValueCopy();
    port.SetFromShortcut("v,4");
    // Lowered to 1 so that the restore has to bring back 3, the generation that the tertiary
    // universe of the shortcut depends on.
    port.SetSoftpatchGeneration(1);
    port.Rdm().SetMode(0);
    port.SetValueFromCopy(copy);
    port.DeleteValueCopy(copy);
    EXPECT_EQ("2/7 1/0 2/0 3/0", Summary(port));
    EXPECT_EQ(3, port.GetSoftpatchGeneration());
    EXPECT_EQ(2, port.Rdm().GetMode());
    EXPECT_TRUE(port.TakeOverPort().IsOutputActive());
}

} // namespace objects_bidirectional_port_test
