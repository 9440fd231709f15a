/*
 * Pins the port records byte by byte: universe and control codes are converted both ways, replies
 * are read from hand-laid buffers, and program, softpatch and switch entries are written into
 * buffers the test supplies. The replies have no fixed length, so fields of a port reply are
 * optional and the other readers return an error when bytes are missing. Several buffers keep a
 * zeroed header and still parse, so checking the magic is not the job of those readers.
 */
#include "Protocol/tsVeknetPortBlock.h"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "support/ByteAssert.h"

namespace
{
using testing_support::Hex;
namespace pb = tsVeknetPortBlock;

TEST(VeknetPortBlock, UniverseCodesByTheirHighByte)
{
    struct Case
    {
        std::uint16_t code;
        int type;
        int number;
    };
    // The high byte selects the type and the rest gives the number. 0x017F is 127 + 1 = 128, as
    // that range counts from 1. From 0x0300 upwards the number is the code less 768, so 0x0305
    // gives 5 and 0xFFFF gives 65535 - 768 = 64767.
    const Case cases[] = {
        {0x0000, -1, -1}, {0x00FF, -1, -1}, // high byte 0: none, whatever the low byte
        {0x0100, 2, 1},   {0x017F, 2, 128}, // Veldcast from 1
        {0x0200, 1, 0},   {0x02FF, 1, 255}, // Art-Net 0-255
        {0x0305, 0, 5},   {0xFFFF, 0, 64767}, // sACN for every higher byte
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const tsVeknetUniverse u = pb::DecodeUniverseCode(c.code);
        EXPECT_EQ(c.type, u.type);
        EXPECT_EQ(c.number, u.number);
        EXPECT_TRUE(pb::UniverseCodeMatches(c.code, c.type, c.number));
        // Codes for none are left out of the way back: encoding yields 0 for none, which would not
        // restore 0x00FF.
        if (c.type >= 0)
        {
            EXPECT_EQ(c.code, pb::EncodeUniverseCode(c.number, c.type));
        }
    }
    // What the code cannot carry is sent as none.
    EXPECT_EQ(0, pb::EncodeUniverseCode(300, 1));
    // A negative number and an unknown type give 0, as does 300 above, which is beyond the 255
    // that type 1 can hold.
    EXPECT_EQ(0, pb::EncodeUniverseCode(-1, 0));
    EXPECT_EQ(0, pb::EncodeUniverseCode(5, 3));
    // None matches any unset universe, and nothing else.
    EXPECT_TRUE(pb::UniverseCodeMatches(0x0000, 0, -1));
    // Either half may be unset: a number of -1 or a type of -1 is enough to match code 0.
    EXPECT_TRUE(pb::UniverseCodeMatches(0x0000, -1, 7));
    EXPECT_FALSE(pb::UniverseCodeMatches(0x0000, 0, 7));
    EXPECT_FALSE(pb::UniverseCodeMatches(0x0305, 1, 5));
}

TEST(VeknetPortBlock, ControlSourceRanges)
{
    // Kinds 0 and 1 ignore the channel. Kind 2 gives 511 + channel and kind 3 gives 1023 +
    // channel, so channel 512 of kind 2 is 1023 and the next code starts kind 3.
    EXPECT_EQ(0, pb::EncodeControlSource(0, 9));
    EXPECT_EQ(1, pb::EncodeControlSource(1, 9));
    EXPECT_EQ(512, pb::EncodeControlSource(2, 1));
    EXPECT_EQ(1023, pb::EncodeControlSource(2, 512));
    EXPECT_EQ(1024, pb::EncodeControlSource(3, 1));
    EXPECT_FALSE(pb::EncodeControlSource(4, 1).has_value());

    struct Case
    {
        std::uint16_t code;
        int kind;    ///< -1: the code names no source
        int channel; ///< for kinds 2 and 3
    };
    // The rows stand on both sides of each border: 2 to 511 and everything from 1536 name no
    // source.
    const Case cases[] = {{0, 0, 0},      {1, 1, 0},      {2, -1, 0},     {511, -1, 0},
                          {512, 2, 1},    {1023, 2, 512}, {1024, 3, 1},   {1535, 3, 512},
                          {1536, -1, 0},  {0xFFFF, -1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const auto source = pb::DecodeControlSource(c.code);
        // Must be an ASSERT, because the lines below dereference the source whenever the row
        // expects one.
        ASSERT_EQ(c.kind >= 0, source.has_value());
        if (!source)
        {
            // A code outside the ranges cannot be told apart, so it differs from nothing.
            EXPECT_TRUE(pb::ControlSourceMatches(c.code, 2, 77));
            continue;
        }
        EXPECT_EQ(c.kind, source->kind);
        if (c.kind >= 2)
        {
            EXPECT_EQ(c.channel, source->channel);
            EXPECT_TRUE(pb::ControlSourceMatches(c.code, c.kind, c.channel));
            // For code 1023 this asks for channel 513 of kind 2, which must not be taken for code
            // 1024, the first channel of kind 3.
            EXPECT_FALSE(pb::ControlSourceMatches(c.code, c.kind, c.channel + 1));
        }
        else
        {
            // Off and on match whatever channel the port keeps.
            EXPECT_TRUE(pb::ControlSourceMatches(c.code, c.kind, 300));
        }
    }
}

TEST(VeknetPortBlock, AReplyIsReadOnlyAsFarAsItReaches)
{
    // An input record of a generation-3 node: type 1, mode 1, sACN 5, priority 120, LED.
    const auto input = Hex("00 36 93 16 00 01 80 30 00 01 01 01 03 05 78 00 00 00 03 00 00 07");
    // The reader does not choose a layout by type: it fills each field whose bytes are present,
    // and some overlap. The LED value at 18 to 21 therefore also shows up as the secondary
    // universe at 20 and 21, and the caller must pick the fields that suit the type.
    const tsVeknetPortReply r = pb::ParsePortReply(input);
    EXPECT_EQ(22u, r.size);
    EXPECT_EQ(1, r.type);
    EXPECT_EQ(1, r.option);
    EXPECT_EQ(1, r.mode);
    EXPECT_EQ(0x0305, r.primary);
    EXPECT_EQ(120, r.priority);
    EXPECT_EQ(0x03000007u, r.inputLed);
    EXPECT_EQ(0x0007, r.secondary); // the LED's low half: the record ends there
    EXPECT_FALSE(r.secondaryShift.has_value());
    EXPECT_FALSE(r.modeTable.has_value());
    EXPECT_FALSE(r.hold.has_value());

    // Cut inside a field: the field is left out, never read half.
    const tsVeknetPortReply cut = pb::ParsePortReply(std::span(input).first(13));
    EXPECT_EQ(1, cut.mode);
    EXPECT_FALSE(cut.primary.has_value());
    const tsVeknetPortReply none = pb::ParsePortReply({});
    EXPECT_FALSE(none.type.has_value());
}

TEST(VeknetPortBlock, AnOutputReplyCarriesEveryField)
{
    std::vector<std::uint8_t> block(164, 0);
    const auto fields = Hex("02 01 04 03 05 FF FE 00 00 00 28 02 03 00 0A 02 00 01 01");
    // The fields start at offset 9, after the header and the port byte. They run to 27, right up
    // to the mode table at 28.
    std::copy(fields.begin(), fields.end(), block.begin() + 9);
    block[28] = 0xE4;
    block[155] = 0x01;
    block[156] = 0x03;
    block[157] = 0x09;
    block[158] = 0x00;
    block[159] = 0x64;
    block[160] = 0x03;
    block[163] = 0x11;
    const tsVeknetPortReply r = pb::ParsePortReply(block);
    EXPECT_EQ(2, r.type);
    EXPECT_EQ(4, r.mode);
    EXPECT_EQ(0x0305, r.primary);
    // The shift is kept as its raw 16 bits, so whoever uses it has to apply the sign.
    EXPECT_EQ(0xFFFE, r.primaryShift); // -2
    EXPECT_EQ(40, r.rate);
    EXPECT_EQ(0x0203, r.secondary);
    EXPECT_EQ(10, r.secondaryShift);
    EXPECT_EQ(0x0200, r.control);
    EXPECT_EQ(0x0101, r.flexOrTertiary);
    ASSERT_TRUE(r.modeTable.has_value());
    EXPECT_EQ(0xE4, (*r.modeTable)[0]);
    // The table has 128 entries from 28 to 155, which is why a reply of 156 bytes carries all of
    // it and nothing after.
    EXPECT_EQ(0x01, (*r.modeTable)[127]);
    EXPECT_EQ(0x0309, r.resend);
    EXPECT_EQ(100, r.hold);
    EXPECT_EQ(0x03000011u, r.outputLed);
    // A first-generation reply of 156 bytes ends after the mode table.
    const tsVeknetPortReply gen1 = pb::ParsePortReply(std::span(block).first(156));
    EXPECT_TRUE(gen1.modeTable.has_value());
    EXPECT_FALSE(gen1.resend.has_value());
    EXPECT_FALSE(gen1.outputLed.has_value());
}

TEST(VeknetPortBlock, AProgramBlockWritesOnlyItsFields)
{
    tsVeknetPortProgram p;
    p.length = 14;
    p.port = 3;
    p.type = 1;
    p.option = 1;
    p.mode = 2;
    p.primary = pb::EncodeUniverseCode(5, 0);
    // The filler shows which bytes were touched: writing starts at 6 with the opcode and stops at
    // 14. The first six bytes are left to the caller.
    std::vector<std::uint8_t> packet(16, 0xAA);
    EXPECT_EQ(14u, pb::WritePortProgram(p, packet));
    EXPECT_BYTES_EQ(Hex("AA AA AA AA AA AA 00 30 03 01 01 02 03 05 AA AA"), packet);

    // A packet shorter than the record is left as it was.
    std::vector<std::uint8_t> shortPacket(13, 0);
    // The record needs 14 bytes, so with 13 nothing is written and the result is 0, not a
    // shortened length.
    EXPECT_EQ(0u, pb::WritePortProgram(p, shortPacket));
    EXPECT_BYTES_EQ(std::vector<std::uint8_t>(13, 0), shortPacket);

    // Multi-byte fields are big-endian; the mode table lands at 28, the LED at 160.
    tsVeknetPortProgram out;
    out.length = 164;
    out.rate = 0x01020304;
    out.hold = 0x0506;
    out.outputLed = 0x03000001;
    out.modeTable.emplace();
    out.modeTable->fill(0x55);
    std::vector<std::uint8_t> block(164, 0);
    ASSERT_EQ(164u, pb::WritePortProgram(out, block));
    EXPECT_BYTES_EQ(Hex("01 02 03 04"), std::span(block).subspan(16, 4));
    EXPECT_EQ(0x55, block[28]);
    EXPECT_EQ(0x55, block[155]);
    EXPECT_BYTES_EQ(Hex("05 06 03 00 00 01"), std::span(block).subspan(158, 6));
}

TEST(VeknetPortBlock, SoftpatchBlockNeedsAllItsBytes)
{
    // Ten bytes of head and 512 of data make 522. Marks in the first and last data byte show that
    // neither end is shifted.
    std::vector<std::uint8_t> packet(522, 0);
    packet[9] = 12;
    packet[10] = 0x42;
    packet[521] = 0x24;
    tsVeknetSoftpatchBlock block;
    ASSERT_EQ(tsVeknetPortError::None, pb::ParseSoftpatchBlock(packet, block));
    EXPECT_EQ(12, block.index);
    ASSERT_EQ(512u, block.data.size());
    EXPECT_EQ(0x42, block.data.front());
    EXPECT_EQ(0x24, block.data.back());
    EXPECT_EQ(tsVeknetPortError::TooShort,
              pb::ParseSoftpatchBlock(std::span(packet).first(521), block));

    std::vector<std::uint8_t> out(522, 0);
    EXPECT_EQ(512u, pb::SoftpatchData(out).size());
    EXPECT_EQ(522u, pb::WriteSoftpatchHeader(out, 13));
    EXPECT_BYTES_EQ(Hex("00 32 00 0D"), std::span(out).subspan(6, 4));
    std::vector<std::uint8_t> shortOut(521, 0);
    // One byte short, and both helpers refuse: the data view is empty and the header is not
    // written.
    EXPECT_TRUE(pb::SoftpatchData(shortOut).empty());
    EXPECT_EQ(0u, pb::WriteSoftpatchHeader(shortOut, 13));
}

TEST(VeknetPortBlock, SwitchPortEntryAndItsTableBit)
{
    // Eight port entries of 16 bytes start at 26 and end at 154. The table behind them has one
    // byte per universe, 256 in all, which makes 410.
    std::vector<std::uint8_t> packet(410, 0);
    tsVeknetSwitchPortEntry entry;
    entry.mode = 3;
    entry.filter = 1;
    entry.maNet = 0xFFFFFFFFu;
    entry.universes.set(0);
    entry.universes.set(255);
    packet[154 + 7] = 0xFF; // the other ports' bits stay
    ASSERT_EQ(tsVeknetPortError::None, pb::WriteSwitchPortEntry(packet, 2, entry));
    EXPECT_BYTES_EQ(Hex("03 01 00 00 00 00 00 00 00 00 00 00 FF FF FF FF"),
                    std::span(packet).subspan(26 + 2 * 16, 16));
    // Each port owns one bit in every table byte, and port 2 has 1 << 2 = 0x04. Universe 7 is not
    // in the set, so only that bit is cleared there: 0xFF becomes 0xFB.
    EXPECT_EQ(0x04, packet[154]);
    EXPECT_EQ(0xFB, packet[154 + 7]);
    EXPECT_EQ(0x04, packet[154 + 255]);

    tsVeknetSwitchPortEntry read;
    ASSERT_EQ(tsVeknetPortError::None, pb::ParseSwitchPortEntry(packet, 2, read));
    EXPECT_EQ(3, read.mode);
    EXPECT_EQ(1, read.filter);
    EXPECT_EQ(0xFFFFFFFFu, read.maNet);
    EXPECT_EQ(entry.universes, read.universes);
    EXPECT_EQ(tsVeknetPortError::OutOfRange, pb::ParseSwitchPortEntry(packet, 8, read));
    // The missing byte belongs to universe 255, which each port needs, so even port 0 cannot be
    // read.
    EXPECT_EQ(tsVeknetPortError::TooShort,
              pb::ParseSwitchPortEntry(std::span(packet).first(409), 0, read));
}

TEST(VeknetPortBlock, StatusAndOutputDataReports)
{
    // Entry 1 starts at 36 + 28 = 64 and the report ends with its third byte, the backup state.
    // Port 1 just fits, and port 2 would start at 92.
    std::vector<std::uint8_t> report(36 + 28 + 3, 0);
    report[7] = 0x15;
    report[36 + 28] = 2;
    report[36 + 28 + 2] = 1;
    tsVeknetPortStatus status;
    ASSERT_EQ(tsVeknetPortError::None, pb::ParsePortStatus(report, 1, status));
    EXPECT_EQ(2, status.line);
    EXPECT_EQ(1, status.backup);
    EXPECT_EQ(tsVeknetPortError::TooShort, pb::ParsePortStatus(report, 2, status));
    EXPECT_EQ(tsVeknetPortError::OutOfRange, pb::ParsePortStatus(report, -1, status));
    // The opcode is compared as a whole: 0x4015 is refused although its low byte is still 0x15.
    report[6] = 0x40; // a report without port status
    EXPECT_EQ(tsVeknetPortError::NotThisKind, pb::ParsePortStatus(report, 1, status));

    // 26 bytes of head, 512 values and 64 mask bytes make 602, so offset 601 is the last mask
    // byte.
    std::vector<std::uint8_t> data(602, 0);
    data[7] = 0x80;
    data[10] = 0xC6;
    data[11] = 0x12;
    data[13] = 0x05;
    data[26] = 0x7F;
    data[601] = 0x01;
    tsVeknetOutputData out;
    ASSERT_EQ(tsVeknetPortError::None, pb::ParseOutputData(data, out));
    // The source is read big-endian from 10 to 13 and kept as a signed number, hence the cast.
    EXPECT_EQ(static_cast<std::int32_t>(0xC6120005u), out.sources[0]);
    EXPECT_EQ(0x7F, out.values.front());
    EXPECT_EQ(64u, out.mask.size());
    EXPECT_EQ(0x01, out.mask.back());
    EXPECT_EQ(tsVeknetPortError::TooShort,
              pb::ParseOutputData(std::span(data).first(601), out));
    data[7] = 0x81;
    EXPECT_EQ(tsVeknetPortError::NotThisKind, pb::ParseOutputData(data, out));
}
TEST(VeknetPortBlock, RdmDiscoveryReadsOnlyTheWholeEntriesTheReplyCarries)
{
    // Port 2, three entries promised, one and a half carried.
    std::vector<std::uint8_t> reply(10 + 8 + 4, 0);
    reply[8] = 2;
    reply[9] = 3;
    const std::uint8_t entry[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 4, 0x21};
    std::copy(std::begin(entry), std::end(entry), reply.begin() + 10);
    // The first byte of the half entry; it must not turn up in the result.
    reply[18] = 0xFF;
    tsVeknetRdmDiscovery discovery;
    ASSERT_EQ(tsVeknetPortError::None, pb::ParseRdmDiscovery(reply, discovery));
    EXPECT_EQ(2, discovery.port);
    ASSERT_EQ(1u, discovery.entries.size());
    const tsVeknetRdmDiscoveryEntry& first = discovery.entries[0];
    EXPECT_EQ((std::array<std::uint8_t, 6>{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), first.uid);
    EXPECT_EQ(0x1234, first.manufacturer);
    EXPECT_EQ(0x56789ABCu, first.deviceId);
    EXPECT_EQ(4, first.count);
    EXPECT_EQ(0x21, first.extra);

    reply[9] = 0; // a count of none reads none, whatever follows
    // The same object still holds the entry read before, so the parser has to clear the list
    // itself.
    ASSERT_EQ(tsVeknetPortError::None, pb::ParseRdmDiscovery(reply, discovery));
    EXPECT_TRUE(discovery.entries.empty());
    EXPECT_EQ(tsVeknetPortError::TooShort,
              pb::ParseRdmDiscovery(std::span(reply).first(9), discovery));
    EXPECT_TRUE(discovery.entries.empty());
}
} // namespace
