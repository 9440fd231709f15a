/*
 * These tests pin the byte record that programs one port of a node. A port's settings go through
 * BuildProgramPacket and the bytes are compared with literal records, or fed back through
 * ParseConfigReply and GetConfigDifferences to prove that reading undoes writing. The port's
 * softpatch generation decides which fields a record holds, so most cases name one.
 * GetConfigDifferences returns true on a match and leaves its verdict in the port's lookup name,
 * which the tests read afterwards. The last test gives the port a real node as owner and checks
 * that a reply also moves universe memberships.
 */
#include "TessraObjects/Ports/tsBidirectionalPortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "BasePortShow.h"
#include "Object/kbColorProperty.h"
#include "support/ByteAssert.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_bidirectional_port_record_test
{

namespace
{
using testing_support::Hex;
using Port = tsBidirectionalPortProperty;
using Settings = tsBidirectionalPortSettings;

// Adds nothing to PortShow; it only gives these tests a suite name of their own.
class BidirectionalPortRecord : public port_show::PortShow
{
};

struct Offers
{
    bool statusLed = false;
    bool redundant = false;
    bool serialLed = false;
};

// Sets up a port without an owner, so universe membership plays no part in the tests that use it.
// The offers default to none, which means a case must ask for the status LED or redundant backup
// before those can show up as a difference.
void Make(Port& port, int generation, Offers offers = {})
{
    port.Init(nullptr, "Port 1", "Port1", generation, 0, true, 0);
    port.Rdm().SetMode(-1);
    port.m_OfferStatusLed = offers.statusLed;
    port.m_OfferRedundantBackup = offers.redundant;
    port.m_OfferSerialLed = offers.serialLed;
}

// Slot 0 is the primary universe, 1 the secondary and 2 the tertiary. The type comes before the
// number: 0 is sACN, 1 Art-Net and 2 Veldcast. There is no range check, so the slot must be 0 to
// 2. The settings are written directly and no universe is joined.
void Slot(Settings& v, int slot, int type, int number)
{
    v.number[static_cast<size_t>(slot)] = number;
    v.type[static_cast<size_t>(slot)] = type;
}

// Builds into a buffer of the largest size and cuts it to the length returned, so a comparison
// also checks that length. Bytes the builder skips keep the fill value; a fill such as 0xEE makes
// them visible, while the default 0 hides them among written zeros.
std::vector<std::uint8_t> Record(Port& port, int devicePort, std::uint8_t fill = 0)
{
    std::vector<std::uint8_t> record(Port::OutputRecordBytes, fill);
    const int length = port.BuildProgramPacket(devicePort, record);
    EXPECT_GT(length, 0);
    // EXPECT_GT does not stop the test, so a negative length is raised to 0 here; cast to size_t
    // it would otherwise ask for a huge vector.
    record.resize(static_cast<size_t>(std::max(length, 0)));
    return record;
}

/// A generation-2 Priority output from sACN 1 and Art-Net 0, 40 fps, resend as sACN 10, 1 min.
void PriorityOutput(Settings& v)
{
    v.portType = Port::TypeOutput;
    v.mode = Port::Priority;
    Slot(v, 0, 0, 1);
    Slot(v, 1, 1, 0);
    // The rate is a frame time in milliseconds: 1000 / 25 gives the 40 fps named above.
    v.rate = 25;
    v.resendNumber = 10;
    v.resendType = 0;
    v.hold = 60;
}

// Fills with zeros up to the given size and appends the tail there, so size is also the offset of
// the tail's first byte. Records use 156: the table of channel modes starts at byte 28 and takes
// 512 channels at 2 bits, 128 bytes. A head longer than size would be cut.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> bytes, std::size_t size,
                                 std::vector<std::uint8_t> tail)
{
    bytes.resize(size, 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}
} // namespace

// Compares whole records byte by byte. Byte 8 holds the device port and byte 9 the port type; what
// follows depends on that type. In an output record byte 11 is the mode, 12-13 the primary
// universe, 19 the rate and 20-21 the secondary universe. The tail at 156 holds the resend
// universe, the hold time in two bytes, high byte first, and the four status LED bytes, 164 bytes
// in all.
TEST_F(BidirectionalPortRecord, GoldenRecordsOfEveryPortType)
{
    struct Case
    {
        const char* name;
        int generation;
        std::function<void(Settings&)> set;
        std::vector<std::uint8_t> expected;
    };
    // A universe travels as two bytes, type then number, and the type is turned round: sACN 0
    // becomes 3, Art-Net 1 becomes 2, Veldcast 2 becomes 1. Veldcast numbers are also sent one
    // lower, so Slot(v, 2, 2, 3) appears as 01 02, while sACN 1 stays 03 01.
    const std::vector<Case> cases = {
        {"disabled", 2, [](Settings&) {}, Hex("EE EE EE EE EE EE 00 30 03 00")},
        {"input generation 2", 2,
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 2;
             v.input.type = 1;
             v.input.number = 3;
             // Set on purpose although generation 2 has no byte for it: the expected record ends
             // after the universe. The next case sends the same 150 as 96 at byte 14.
             v.input.priority = 150;
         },
         Hex("EE EE EE EE EE EE 00 30 03 01 01 02 02 03")},
        // Bytes 15-17 stay as the node's buffer holds them.
        {"input generation 3", 3,
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 1;
             v.input.type = 0;
             v.input.number = 5;
             v.input.priority = 150;
             v.led.mode = 2;
             // Addresses count from 1 in the settings and from 0 in the record, so 510 is sent as
             // 509, 01 FD. The LED bytes are expected even though this port does not offer a
             // status LED.
             v.led.address = 510;
         },
         Hex("EE EE EE EE EE EE 00 30 03 01 01 01 03 05 96 EE EE EE 02 00 01 FD")},
        {"lumora", 2,
         [](Settings& v)
         {
             v.portType = Port::TypeLumora;
             v.areaId = 12;
         },
         Hex("EE EE EE EE EE EE 00 30 03 04 00 00 00 0C")},
        {"output priority", 2, PriorityOutput,
         Padded(Hex("EE EE EE EE EE EE 00 30 03 02 01 06 03 01 00 00 00 00 00 19 02 00 00 00 "
                    "00 00 00 00"),
                156, Hex("03 0A 00 3C 03 00 00 00"))},
        {"serial LED", 3,
         [](Settings& v)
         {
             v.portType = Port::TypeSerialLed;
             v.serialMode = 1;
             Slot(v, 0, 0, 1);
             Slot(v, 1, 0, 2);
             Slot(v, 2, 2, 3);
             v.hold = 10;
             v.led.mode = 1;
             // The colour is sent blue, green, red after the mode byte: 255, 128, 0 becomes 00 80
             // FF.
             v.led.colour = wxColour(255, 128, 0);
         },
         Padded(Hex("EE EE EE EE EE EE 00 30 03 03 00 01 03 01 00 00 00 00 00 00 03 02 00 00 "
                    "00 00 01 02"),
                156, Hex("00 00 00 0A 01 00 80 FF"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, c.generation);
        c.set(port.EditSettings());
        // The 0xEE fill shows which bytes the builder leaves to the caller, among them the first
        // six of every record.
        EXPECT_BYTES_EQ(c.expected, Record(port, 3, 0xEE));
    }
}

// Checks single bytes of one output record, then changes the generation or one option on the same
// port and builds again. The reference v stays tied to the port, so later edits reach the next
// record.
TEST_F(BidirectionalPortRecord, OutputOptionsInTheRecord)
{
    Port port;
    Make(port, 3, {.statusLed = true, .redundant = true});
    Settings& v = port.EditSettings();
    v.portType = Port::TypeOutput;
    v.mode = Port::Softpatch;
    Slot(v, 2, 0, 9);
    v.flexMode = 3;
    // Channel 512 is stored from zero as 511, 0x1FF. The remaining 0x400 of the expected 05 FF
    // carries flex mode 3.
    v.flexChannel = 512;
    v.flexType = 0;
    v.flexNumber = 44;
    v.redundant = true;
    // Modes are packed four to a byte, lowest bits first. Channel 0 with mode 3 gives 0x03 in byte
    // 28; channel 5 is the second entry of byte 29, so mode 2 is shifted by two bits and gives
    // 0x08.
    v.tables.modes[0] = 3;
    v.tables.modes[5] = 2;
    const std::vector<std::uint8_t> record = Record(port, 0);
    EXPECT_EQ(2, record[10]) << "redundant backup offered and set";
    EXPECT_EQ(9, record[11]) << "softpatch at generation 3";
    EXPECT_BYTES_EQ(Hex("05 FF"),
                    std::vector<std::uint8_t>(record.begin() + 24, record.begin() + 26));
    // Generation 3 carries the tertiary universe where generation 2 carries the flex one.
    EXPECT_BYTES_EQ(Hex("03 09"),
                    std::vector<std::uint8_t>(record.begin() + 26, record.begin() + 28));
    EXPECT_EQ(0x03, record[28]);
    EXPECT_EQ(0x08, record[29]);

    // The settings stay as they are; only the generation drops. The softpatch code goes from 9 to
    // 8, and bytes 26-27 switch from the tertiary sACN 9 to the flex universe, sACN 44, sent as 03
    // 2C.
    port.SetSoftpatchGeneration(2);
    const std::vector<std::uint8_t> gen2 = Record(port, 0);
    EXPECT_EQ(8, gen2[11]);
    EXPECT_BYTES_EQ(Hex("03 2C"), std::vector<std::uint8_t>(gen2.begin() + 26, gen2.begin() + 28));

    v.redundant = false;
    EXPECT_EQ(1, Record(port, 0)[10]);
    // One byte less than the 164 an output record takes.
    std::vector<std::uint8_t> small(163, 0);
    EXPECT_EQ(0, port.BuildProgramPacket(0, small)) << "a buffer too small is left alone";
}

// Checks the output mode codes in both directions. Softpatch is the one mode here whose code
// depends on the generation, 7, 8 or 9 for generations 1, 2 and 3, and all three read back as the
// same mode.
TEST_F(BidirectionalPortRecord, WireOutputModesBothWays)
{
    struct Case
    {
        int mode;
        int generation;
        int wire;
    };
    const Case cases[] = {
        {Port::Disabled, 2, 0},   {Port::OutZero, 2, 1},   {Port::Single, 2, 2},
        {Port::Priority, 2, 6},   {Port::Htp, 2, 3},       {Port::Ltp, 2, 4},
        {Port::DualCustom, 1, 5}, {Port::Softpatch, 1, 7}, {Port::Softpatch, 2, 8},
        {Port::Softpatch, 3, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " generation " << c.generation);
        EXPECT_EQ(c.wire, tsOutputPortProperty::ModeToDeviceCode(c.mode, c.generation));
        EXPECT_EQ(c.mode, tsOutputPortProperty::ModeFromDeviceCode(c.wire));
    }
    // Values outside the table fall back to disabled in both directions, so an unknown code from a
    // device does not become an out-of-range mode.
    EXPECT_EQ(Port::Disabled, tsOutputPortProperty::ModeFromDeviceCode(10));
    EXPECT_EQ(0, tsOutputPortProperty::ModeToDeviceCode(8, 2));
}

// The value packs the LED mode in the top byte. Below it sits the address counted from 0, or the
// colour as blue, green, red. Address 1 therefore gives 0x02000000, with nothing set below the
// mode.
TEST_F(BidirectionalPortRecord, StatusLedValueBothWays)
{
    struct Case
    {
        const char* name;
        int mode;
        int address;
        wxColour colour;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"address 510", 2, 510, wxColour(0, 0, 0), 0x020001FD},
        {"address 1", 2, 1, wxColour(0, 0, 0), 0x02000000},
        {"colour", 1, 1, wxColour(255, 128, 0), 0x010080FF},
        {"universe colour without a universe", 3, 1, wxColour(1, 2, 3), 0x03030201},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port port;
        Make(port, 3);
        Settings& v = port.EditSettings();
        v.led.mode = c.mode;
        v.led.address = c.address;
        v.led.colour = c.colour;
        EXPECT_EQ(c.value, port.GetStatusLedValue());
        Port back;
        Make(back, 3);
        back.SetStatusLedValue(c.value);
        EXPECT_EQ(c.mode, back.Settings().led.mode);
        // The value carries either an address or a colour, so only the one that belongs to the
        // mode can be expected back.
        if (c.mode == 2)
        {
            EXPECT_EQ(c.address, back.Settings().led.address);
        }
        else
        {
            EXPECT_EQ(c.colour, back.Settings().led.colour);
        }
    }
    Port invalid;
    Make(invalid, 3);
    invalid.EditSettings().led.mode = 1;
    // A default wxColour is invalid and has no components to pack. The whole value becomes 0, mode
    // included.
    invalid.EditSettings().led.colour = wxColour();
    EXPECT_EQ(0u, invalid.GetStatusLedValue()) << "an unset colour sends nothing";
}

// Asking for the LED value has a side effect: the colour of the primary universe is copied into
// the port's own settings. RepliesRoundTripEveryPortType has to allow for this.
TEST_F(BidirectionalPortRecord, UniverseColourModeTakesTheUniverseColour)
{
    tsUniverse* universe = tsUniverse::FindOrCreate(4, 0);
    ASSERT_NE(nullptr, universe);
    auto* colour = dynamic_cast<kbColorProperty*>(universe->FindPropertyByLabel("Universe Color"));
    ASSERT_NE(nullptr, colour);
    colour->SetValue(wxColour(10, 20, 30));
    Port port;
    Make(port, 3);
    // The LED mode is left at its default, which is 3, the universe colour, as the top byte of the
    // expected value shows. The colour 10, 20, 30 follows reversed as 1E 14 0A.
    Slot(port.EditSettings(), 0, 0, 4);
    EXPECT_EQ(0x031E140Au, port.GetStatusLedValue());
    EXPECT_EQ(wxColour(10, 20, 30), port.Settings().led.colour);
}

// Builds a record and checks two things: the sending port finds no difference from its own record,
// and a fresh port that parses it ends up with equal settings. Settings must therefore hold only
// what the generation can carry. The generation 2 input, for instance, sets no priority, since it
// would be lost on the way.
TEST_F(BidirectionalPortRecord, RepliesRoundTripEveryPortType)
{
    struct Case
    {
        const char* name;
        int generation;
        Offers offers;
        std::function<void(Settings&)> set;
    };
    const std::vector<Case> cases = {
        {"disabled", 2, {}, [](Settings&) {}},
        {"input generation 2 Art-Net",
         2,
         {},
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 2;
             v.input.type = 1;
             v.input.number = 3;
         }},
        {"input generation 3 sACN with LED",
         3,
         {.statusLed = true},
         [](Settings& v)
         {
             v.portType = Port::TypeInput;
             v.input.mode = 1;
             v.input.type = 0;
             v.input.number = 7;
             v.input.priority = 150;
             v.led.mode = 2;
             v.led.address = 33;
         }},
        {"output generation 1 dual custom",
         1,
         {},
         [](Settings& v)
         {
             v.portType = Port::TypeOutput;
             v.mode = Port::DualCustom;
             Slot(v, 0, 0, 1);
             Slot(v, 1, 0, 2);
             v.primaryOffset = 10;
             // Negative offsets must survive the trip as well.
             v.secondaryOffset = -3;
             v.rate = 40;
             v.tables.modes[7] = 2;
         }},
        {"output generation 2 softpatch with flex",
         2,
         {.statusLed = true, .redundant = true},
         [](Settings& v)
         {
             PriorityOutput(v);
             v.mode = Port::Softpatch;
             v.flexMode = 2;
             v.flexChannel = 17;
             v.flexType = 1;
             v.flexNumber = 9;
             v.tables.modes[511] = 1;
             v.redundant = true;
             v.led.mode = 1;
             v.led.colour = wxColour(1, 2, 3);
         }},
        {"output generation 3 HTP",
         3,
         {},
         [](Settings& v)
         {
             PriorityOutput(v);
             v.mode = Port::Htp;
             Slot(v, 2, 2, 5);
             // An unset rate has to come back as -1 and not as a number.
             v.rate = -1;
         }},
        {"serial LED 512 channels",
         3,
         {},
         [](Settings& v)
         {
             v.portType = Port::TypeSerialLed;
             v.serialMode = 2;
             Slot(v, 0, 0, 1);
             Slot(v, 1, 0, 2);
             Slot(v, 2, 0, 3);
             v.hold = 30;
             v.rate = 30;
             v.tables.modes[3] = 3;
         }},
        {"lumora",
         2,
         {},
         [](Settings& v)
         {
             v.portType = Port::TypeLumora;
             v.areaId = 77;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Port sent;
        Make(sent, c.generation, c.offers);
        c.set(sent.EditSettings());
        const std::vector<std::uint8_t> record = Record(sent, 1);
        // The sender is compared first; if its own record differs, the lookup name printed here
        // tells which field is at fault before the parsing side adds its failures.
        EXPECT_TRUE(sent.GetConfigDifferences(record, false)) << sent.GetLookupName();
        EXPECT_EQ("Port 1 OK", sent.GetLookupName());

        Port read;
        Make(read, c.generation, c.offers);
        read.ParseConfigReply(record);
        // Taken after the record was built, so it includes the colour that building may have
        // written into the sender's settings.
        Settings expected = sent.Settings();
        if (!c.offers.statusLed && expected.portType != Port::TypeSerialLed)
        {
            // Building took the primary universe's colour for the status LED value, which
            // travels only where the LED is offered.
            expected.led.colour = read.Settings().led.colour;
        }
        EXPECT_TRUE(read.Settings() == expected);
        EXPECT_TRUE(read.GetConfigDifferences(record, false)) << read.GetLookupName();
    }
}

// Cuts a valid record at each length from 0 up to one byte short. The port holds exactly the
// settings of the full record, so a false result can come only from the missing bytes.
TEST_F(BidirectionalPortRecord, ShortRepliesNeverConfirmAndAreReadOnlyAsFarAsTheyReach)
{
    Port port;
    Make(port, 2, {.statusLed = true});
    PriorityOutput(port.EditSettings());
    const std::vector<std::uint8_t> record = Record(port, 0);
    for (std::size_t length = 0; length < record.size(); ++length)
    {
        // This one length is a complete reply of a first-generation device, which is accepted and
        // lowers the generation. FirstGenerationReplyLowersTheGeneration covers it.
        if (length == Port::Gen1OutputRecordBytes)
        {
            continue;
        }
        SCOPED_TRACE(length);
        const std::span<const std::uint8_t> prefix(record.data(), length);
        // A new port for each length, because parsing changes the settings and would spoil the
        // next comparison.
        Port probe;
        Make(probe, 2, {.statusLed = true});
        PriorityOutput(probe.EditSettings());
        EXPECT_FALSE(probe.GetConfigDifferences(prefix, false));
        probe.ParseConfigReply(prefix);
        // A truncated reply must not be taken for one of an older generation.
        EXPECT_EQ(2, probe.GetSoftpatchGeneration());
    }
}

// The length of the reply reveals the device's generation. Both parsing and comparing adopt it, so
// even GetConfigDifferences changes the port: the second port goes from 3 to 1.
TEST_F(BidirectionalPortRecord, FirstGenerationReplyLowersTheGeneration)
{
    Port sent;
    Make(sent, 1);
    PriorityOutput(sent.EditSettings());
    sent.EditSettings().resendNumber = sent.EditSettings().resendType = -1;
    sent.EditSettings().hold = 0;
    std::vector<std::uint8_t> record = Record(sent, 0);
    // Cut to the exact length that marks a first-generation reply; any other short length is
    // rejected.
    record.resize(Port::Gen1OutputRecordBytes);

    Port applied;
    Make(applied, 2);
    applied.ParseConfigReply(record);
    EXPECT_EQ(1, applied.GetSoftpatchGeneration());
    EXPECT_EQ(Port::Priority, applied.Settings().mode);
    EXPECT_EQ(25, applied.Settings().rate);

    Port compared;
    Make(compared, 3);
    PriorityOutput(compared.EditSettings());
    // Only the resend universe is cleared to match the sender. The hold time stays at 60 against
    // the sender's 0, and the match expected below shows that it is not compared for such a reply.
    compared.EditSettings().resendNumber = compared.EditSettings().resendType = -1;
    EXPECT_TRUE(compared.GetConfigDifferences(record, false)) << compared.GetLookupName();
    EXPECT_EQ(1, compared.GetSoftpatchGeneration());
}

// Each case builds a record from the device's settings, changes the port afterwards and expects
// the name of the differing field in the lookup name. Some names cover more than they say: a
// changed input priority is reported as SecondaryInputUniverse, and offsets or softpatch tables as
// OutputMode.
TEST_F(BidirectionalPortRecord, ComparisonNamesTheFirstDifference)
{
    struct Case
    {
        // Text expected after "Port 1", with its leading space. It also decides the expected
        // result: " OK" means that the comparison must succeed.
        const char* word;
        int generation;
        Offers offers;
        std::function<void(Settings&)> device; ///< what the device holds
        std::function<void(Settings&)> change; ///< then the port differs so
    };
    auto input = [](Settings& v)
    {
        v.portType = Port::TypeInput;
        v.input.mode = 1;
        v.input.type = 0;
        v.input.number = 5;
    };
    auto serial = [](Settings& v)
    {
        v.portType = Port::TypeSerialLed;
        v.serialMode = 1;
        Slot(v, 0, 0, 1);
    };
    const std::vector<Case> cases = {
        {" PortType", 2, {}, input, [](Settings& v) { v.portType = Port::TypeOutput; }},
        {" PortType", 2, {}, [](Settings&) {}, [](Settings& v) { v.portType = Port::TypeLumora; }},
        {" InputMode", 3, {}, input, [](Settings& v) { v.input.mode = 2; }},
        {" PrimaryInputUniverse", 3, {}, input, [](Settings& v) { v.input.number = 6; }},
        {" SecondaryInputUniverse", 3, {}, input, [](Settings& v) { v.input.priority = 99; }},
        {" StatusLED", 3, {.statusLed = true}, input, [](Settings& v) { v.led.mode = 1; }},
        {" OutputMode", 2, {}, PriorityOutput, [](Settings& v) { v.mode = Port::Htp; }},
        {" Rate", 2, {}, PriorityOutput, [](Settings& v) { v.rate = 40; }},
        {" PrimaryUniverse", 2, {}, PriorityOutput, [](Settings& v) { Slot(v, 0, 0, 2); }},
        {" SecondaryUniverse", 2, {}, PriorityOutput, [](Settings& v) { Slot(v, 1, 1, 1); }},
        {" Hold", 2, {}, PriorityOutput, [](Settings& v) { v.hold = 10; }},
        {" ResendUniverse", 2, {}, PriorityOutput, [](Settings& v) { v.resendNumber = 11; }},
        {" TertiaryUniverse", 3, {}, PriorityOutput, [](Settings& v) { Slot(v, 2, 0, 3); }},
        {" StatusLED", 2, {.statusLed = true}, PriorityOutput, [](Settings& v) { v.led.mode = 2; }},
        {" Redundant DMX Backup",
         2,
         {.redundant = true},
         PriorityOutput,
         [](Settings& v) { v.redundant = true; }},
        {" OK",
         2,
         {.redundant = true},
         [](Settings& v)
         {
             PriorityOutput(v);
             // Backup is compared one way only. A device that has it while the port does not want
             // it still counts as a match; the case before, where the port wants it and the device
             // lacks it, does not.
             v.redundant = true;
         },
         [](Settings& v) { v.redundant = false; }},
        {" OutputMode",
         1,
         {},
         [](Settings& v)
         {
             PriorityOutput(v);
             v.mode = Port::DualCustom;
         },
         [](Settings& v) { v.primaryOffset = 4; }},
        {" OutputMode",
         2,
         {},
         [](Settings& v)
         {
             PriorityOutput(v);
             // At generation 2 a changed table entry is a difference. The same change at
             // generation 3, two cases below, is expected to pass.
             v.mode = Port::Softpatch;
         },
         [](Settings& v) { v.tables.modes[100] = 1; }},
        {" OK",
         3,
         {},
         [](Settings& v)
         {
             PriorityOutput(v);
             v.mode = Port::Softpatch;
         },
         [](Settings& v) { v.tables.modes[100] = 1; }},
        {" SerialLEDMode", 2, {}, serial, [](Settings& v) { v.serialMode = 2; }},
        {" Rate", 2, {}, serial, [](Settings& v) { v.rate = 25; }},
        {" TertiaryUniverse", 2, {}, serial, [](Settings& v) { Slot(v, 2, 0, 8); }},
        {" StatusLED", 2, {}, serial, [](Settings& v) { v.led.colour = wxColour(1, 1, 1); }},
        {" LumoraGroupID",
         2,
         {},
         [](Settings& v)
         {
             v.portType = Port::TypeLumora;
             v.areaId = 12;
         },
         [](Settings& v) { v.areaId = 13; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        Port port;
        Make(port, c.generation, c.offers);
        c.device(port.EditSettings());
        // Must be built before the change is applied, as the record stands for what the device
        // holds.
        const std::vector<std::uint8_t> record = Record(port, 2);
        c.change(port.EditSettings());
        EXPECT_EQ(wxString(c.word) == " OK", port.GetConfigDifferences(record, false));
        EXPECT_EQ("Port 1" + wxString(c.word), port.GetLookupName());
    }
}

// A reply that changes the port's universes must also move the node's memberships: universes no
// longer used are left, new ones joined and shared ones kept.
TEST_F(BidirectionalPortRecord, ReplyMovesTheNodeToTheDeviceUniverses)
{
    auto port = std::make_unique<Port>();
    // Make passes no owner, so the port is set up directly with the fixture's node, whose
    // membership is checked.
    port->Init(&m_Node, "Port 1", "Port1", 2, 0, true, 0);
    port->SetFromShortcut("o,p,s1,s2");
    ASSERT_TRUE(IsMember(1, 0));
    ASSERT_TRUE(IsMember(2, 0));

    Port device;
    Make(device, 2);
    // Also sets resend to sACN 10, which the port is expected to join. The next two lines replace
    // both input slots: 3 is new, 2 is shared with the port.
    PriorityOutput(device.EditSettings());
    Slot(device.EditSettings(), 0, 0, 3);
    Slot(device.EditSettings(), 1, 0, 2);
    port->ParseConfigReply(Record(device, 0));
    EXPECT_FALSE(IsMember(1, 0)) << "the old primary is left";
    EXPECT_TRUE(IsMember(3, 0));
    EXPECT_TRUE(IsMember(2, 0));
    EXPECT_TRUE(IsMember(10, 0)) << "the resend universe is joined";
    // Destroying the port has to give up the memberships that came from the reply too, not just
    // those from the shortcut.
    port.reset();
    for (int number : {1, 2, 3, 10})
    {
        EXPECT_FALSE(IsMember(number, 0)) << number;
    }
}

} // namespace objects_bidirectional_port_record_test
