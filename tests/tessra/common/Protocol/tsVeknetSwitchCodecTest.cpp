// The switch datagrams of the maker's protocol, read from byte tables.
#include "Protocol/tsVeknetSwitchCodec.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<std::uint8_t>;
using C = tsVeknetSwitchCodec;

// Gives a zero-filled datagram with the six leading bytes and the opcode set. The opcode is
// big-endian, so 0x4031 puts 0x40 at 6 and 0x31 at 7. The size must be at least 8, or these writes
// run past the vector.
Bytes SwitchHeader(std::uint16_t opcode, std::size_t size)
{
    Bytes b(size, 0);
    const Bytes magic = {0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
    std::copy(magic.begin(), magic.end(), b.begin());
    b[6] = static_cast<std::uint8_t>(opcode >> 8);
    b[7] = static_cast<std::uint8_t>(opcode & 0xFF);
    return b;
}

// Overwrites bytes in place and never grows b, so at plus the size of v must not exceed the size
// of b.
void PutBytes(Bytes& b, std::size_t at, const Bytes& v)
{
    std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

// The header takes 8 bytes; the port at 8 and the block at 9 count as present only if the datagram
// reaches them. A missing one reads as 0 with its flag false, which keeps it apart from a port or
// block that is really 0.
TEST(VeknetSwitchCodec, ReplyFramingReadsAsFarAsTheReplyReaches)
{
    struct Case
    {
        const char* what;
        Bytes data;
        tsVeknetSwitchError error;
        std::uint16_t opcode;
        bool accepted;
        bool hasPort;
        std::uint8_t port;
        bool hasBlock;
        std::uint8_t block;
    };
    Bytes full = SwitchHeader(0x4031, 10);
    full[8] = 3;
    full[9] = 12;
    Bytes portOnly = SwitchHeader(0x8041, 9);
    portOnly[8] = 0x21;
    // The seven 0xFF bytes reach into the opcode, yet it must stay 0: a refused reply gives no
    // partly read field. Of the opcodes here only 0x4031 reads as accepted; 0x0030 and 0x8041 do
    // not.
    const Case cases[] = {
        {"empty", {}, tsVeknetSwitchError::TooShort, 0, false, false, 0, false, 0},
        {"seven bytes", Bytes(7, 0xFF), tsVeknetSwitchError::TooShort, 0, false, false, 0, false,
         0},
        {"header only", SwitchHeader(0x0030, 8), tsVeknetSwitchError::None, 0x0030, false, false, 0,
         false, 0},
        {"port, no block", portOnly, tsVeknetSwitchError::None, 0x8041, false, true, 0x21, false,
         0},
        {"accepted, port and block", full, tsVeknetSwitchError::None, 0x4031, true, true, 3, true,
         12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tsSwitchReply r;
        EXPECT_EQ(c.error, C::ParseReply(c.data, r));
        EXPECT_EQ(c.opcode, r.opcode);
        // The code is the low byte of the opcode, 0x31 for 0x4031.
        EXPECT_EQ(c.opcode & 0xFF, r.code);
        EXPECT_EQ(c.accepted, r.accepted);
        EXPECT_EQ(c.hasPort, r.hasPort);
        EXPECT_EQ(c.port, r.port);
        EXPECT_EQ(c.hasBlock, r.hasBlock);
        EXPECT_EQ(c.block, r.block);
        // The shortcut returns the reply without the error, so for data that are too short it must
        // give opcode 0 as well.
        EXPECT_EQ(r.opcode, C::Reply(c.data).opcode);
    }
}

// The settings packet and the larger block carry the same globals at the same offsets. The block
// adds the two intensities and the port counts of the units.
TEST(VeknetSwitchCodec, GlobalsOfTheSettingsPacketAndTheZelBlock)
{
    Bytes v2 = SwitchHeader(0x0031, C::GlobalsEnd);
    PutBytes(v2, 8, {'S', 'w', 'i', 't', 'c', 'h', ' ', 0xE9, 0, 'x'});
    v2[26] = 2;
    v2[27] = 10;
    // The low byte comes first here, unlike in the opcode of the same datagram.
    PutBytes(v2, 28, {0x34, 0x12});
    PutBytes(v2, 30, {0x0A, 0x00});
    PutBytes(v2, 32, {'1', '.', '2', 0});
    tsSwitchGlobals g;
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseGlobals(v2, g));
    EXPECT_EQ("Switch \xC3\xA9", g.name) << "Windows-1252 to UTF-8, up to the NUL";
    EXPECT_EQ(2, g.lock);
    EXPECT_EQ(10, g.portCount);
    EXPECT_EQ(0x1234, g.backlight) << "little-endian";
    EXPECT_EQ(10, g.controlVlan);
    EXPECT_EQ("1.2", g.version);
    EXPECT_EQ(0, g.backlightIntensity) << "not read from the settings packet";

    // One byte less than the minimum. g still holds the values of the good read, so the empty name
    // shows that a refusal clears them.
    Bytes shortV2(v2.begin(), v2.end() - 1);
    EXPECT_EQ(tsVeknetSwitchError::TooShort, C::ParseGlobals(shortV2, g));
    EXPECT_TRUE(g.name.empty());

    Bytes zel = SwitchHeader(0x8041, C::ZelBlockSize);
    // Copies everything behind the header, which keeps the block's own opcode.
    std::copy(v2.begin() + 8, v2.end(), zel.begin() + 8);
    zel[64] = 4;
    zel[65] = 9;
    // Port counts are packed two to a byte, the even slot in the low half: slot n is in byte 1346
    // + n / 2. Slot 15 is therefore the high half of byte 1353, and 0xA0 gives it 10 and slot 14 a
    // 0.
    zel[1346] = 0x84; // slot 0: 4 ports, slot 1: 8
    zel[1353] = 0xA0; // slot 15: 10
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseZelBlock(zel, g));
    EXPECT_EQ(0x1234, g.backlight);
    EXPECT_EQ(4, g.backlightIntensity);
    EXPECT_EQ(9, g.ledsIntensity) << "raw: the model clamps";
    EXPECT_EQ(4, g.unitPortCounts[0]);
    EXPECT_EQ(8, g.unitPortCounts[1]);
    EXPECT_EQ(0, g.unitPortCounts[14]);
    EXPECT_EQ(10, g.unitPortCounts[15]);
    zel.pop_back();
    EXPECT_EQ(tsVeknetSwitchError::TooShort, C::ParseZelBlock(zel, g));
    EXPECT_EQ(0, g.unitPortCounts[0]);
}

TEST(VeknetSwitchCodec, WrittenGlobalsReadBack)
{
    tsSwitchGlobals g;
    // Longer than the field on purpose. The first 16 bytes fill it with no room for a NUL, so
    // reading it back also shows that the parser stops at the end of the field.
    g.name = "A very long switch name \xC3\xA9";
    g.lock = 1;
    g.portCount = 8;
    g.backlight = 0xBEEF;
    g.backlightIntensity = 3;
    g.ledsIntensity = 5;
    Bytes v2(C::GlobalsEnd, 0);
    ASSERT_TRUE(C::WriteGlobals(v2, g, false));
    tsSwitchGlobals back;
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseGlobals(v2, back));
    EXPECT_EQ("A very long swit", back.name) << "cut to the 16-byte field";
    EXPECT_EQ(1, back.lock);
    EXPECT_EQ(8, back.portCount);
    EXPECT_EQ(0xBEEF, back.backlight);
    // Checks the stored bytes themselves, since a writer and a parser that both swapped them would
    // still agree with each other.
    EXPECT_EQ(0xEF, v2[28]);
    EXPECT_EQ(0xBE, v2[29]);
    EXPECT_FALSE(C::WriteGlobals(v2, g, true)) << "no room for the intensities";

    Bytes zel(C::ZelBlockSize, 0);
    ASSERT_TRUE(C::WriteGlobals(zel, g, true));
    EXPECT_EQ(3, zel[64]);
    EXPECT_EQ(5, zel[65]);
    // 20 bytes end inside the name field, which starts at 8. The size has to be checked before the
    // first write, or part of the name would be left in the buffer.
    Bytes tiny(20, 0);
    EXPECT_FALSE(C::WriteGlobals(tiny, g, false));
    EXPECT_EQ(Bytes(20, 0), tiny) << "nothing written";
}

TEST(VeknetSwitchCodec, UnitInfoStatusListLinkReportAndCableTest)
{
    // The address is at 8, the unit at 18 and the version from 24 on.
    Bytes info = SwitchHeader(0x0036, 40);
    PutBytes(info, 8, {198, 18, 0, 7});
    info[18] = 2;
    PutBytes(info, 24, {'4', '.', '1'});
    tsSwitchUnitInfo u;
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseUnitInfo(info, u));
    EXPECT_EQ(2, u.unit);
    EXPECT_EQ((std::array<std::uint8_t, 4>{198, 18, 0, 7}), u.address);
    EXPECT_EQ("4.1", u.version);
    // 18 bytes end just before the unit, so they are refused; 19 include it and are enough. The
    // version is then empty, although u held 4.1 from the read before.
    EXPECT_EQ(tsVeknetSwitchError::TooShort,
              C::ParseUnitInfo(Bytes(info.begin(), info.begin() + 18), u));
    ASSERT_EQ(tsVeknetSwitchError::None,
              C::ParseUnitInfo(Bytes(info.begin(), info.begin() + 19), u));
    EXPECT_TRUE(u.version.empty());

    // Three entries promised, two carried (the second one's port byte is the last byte).
    Bytes status = SwitchHeader(0x0035, 37 + 28 + 1);
    // Entries are 28 bytes apart and start with the port, so the ports are at 37, 65 and 93. The
    // datagram has 66 bytes, which leaves the third one outside; it is dropped without an error.
    status[8] = 3;
    status[37] = 5;
    status[37 + 28] = 0x12;
    std::vector<std::uint8_t> ports;
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseStatusPorts(status, ports));
    EXPECT_EQ((std::vector<std::uint8_t>{5, 0x12}), ports);
    EXPECT_EQ(tsVeknetSwitchError::TooShort, C::ParseStatusPorts(Bytes(8, 0), ports));
    EXPECT_TRUE(ports.empty());

    Bytes report = SwitchHeader(0x0011, 48);
    // The count promises 10 states but only 4 bytes follow it. The parser returns both as they
    // are, so callers must not index states by count.
    report[43] = 10;
    PutBytes(report, 44, {1, 2, 3, 0});
    tsSwitchLinkReport r;
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseLinkReport(report, r));
    EXPECT_EQ(10, r.count) << "raw: the switch bounds it by what the report carries";
    EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 0}), r.states);
    // 44 bytes end with the count and are the shortest report accepted. The states of the earlier
    // read must be gone.
    ASSERT_EQ(tsVeknetSwitchError::None,
              C::ParseLinkReport(Bytes(report.begin(), report.begin() + 44), r));
    EXPECT_TRUE(r.states.empty());
    EXPECT_EQ(tsVeknetSwitchError::TooShort, C::ParseLinkReport(Bytes(43, 0), r));

    Bytes cable = SwitchHeader(0x003A, 14);
    cable[8] = 4;
    // Two little-endian words: 0x10 0x00 is 16 and 0x00 0x01 is 256. They end at byte 14, so one
    // byte less is refused.
    PutBytes(cable, 10, {0x10, 0x00, 0x00, 0x01});
    tsSwitchCableTest t;
    ASSERT_EQ(tsVeknetSwitchError::None, C::ParseCableTest(cable, t));
    EXPECT_EQ(4, t.port);
    EXPECT_EQ(16, t.tx);
    EXPECT_EQ(256, t.rx);
    cable.pop_back();
    EXPECT_EQ(tsVeknetSwitchError::TooShort, C::ParseCableTest(cable, t));
}

// The writers use the places the parsers read: the port at 8 and the unit at 18.
TEST(VeknetSwitchCodec, PortAndUnitBytesOfRequests)
{
    Bytes request(10, 0);
    EXPECT_TRUE(C::WritePort(request, 0x30));
    EXPECT_EQ(0x30, request[8]);
    Bytes info(19, 0);
    EXPECT_TRUE(C::WriteUnitInfoUnit(info, 4));
    EXPECT_EQ(4, info[18]);
    // With 8 bytes the port's place is the first one past the end, the tightest case for the
    // check.
    Bytes tiny(8, 0);
    EXPECT_FALSE(C::WritePort(tiny, 1));
    EXPECT_FALSE(C::WriteUnitInfoUnit(tiny, 1));
    EXPECT_EQ(Bytes(8, 0), tiny);
}
