/*
 * Checks the codec against literal bytes in both directions: packets from the Build functions are
 * compared with hex strings, and hand-laid replies are given to the Parse functions. Small
 * builders place each field at its fixed offset, so the tests hold the wire layout independently
 * of the parsers. Lengths are tried at and just below each limit, because a reply may end early
 * and a parser must not read beyond it. Text is checked for its cut to the field and, for device
 * names, its conversion to UTF-8.
 */
#include "Protocol/tsVeknetCodec.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ByteAssert.h"

namespace
{
using testing_support::Hex;

// The body stays zero, so a test sets only the bytes it cares about. Sizes passed in are 8 or
// more, the length of the header that WriteHeader stamps at the front.
std::vector<std::uint8_t> Header(std::uint16_t opcode, std::size_t size)
{
    std::vector<std::uint8_t> p(size, 0);
    tsVeknetCodec::WriteHeader(p, opcode);
    return p;
}

// A switch report as a gigabit switch sends it: name, tag, identifier 0x1234, 10 ports.
std::vector<std::uint8_t> SwitchReport(const std::string& name, const std::string& tag,
                                       std::uint16_t identifier, std::uint8_t ports,
                                       std::size_t size = 64)
{
    auto p = Header(tsVeknetCodec::OpSwitchReport, size);
    // The copies are not bounded here: a name may take 18 bytes before it runs into the tag at 26,
    // and a tag 15 before it reaches the identifier at 41. The size must be at least 44, since the
    // port count goes to offset 43.
    std::copy(name.begin(), name.end(), p.begin() + 8);
    std::copy(tag.begin(), tag.end(), p.begin() + 26);
    // The identifier is little-endian, unlike the opcode in the header: 0x1234 is stored as 34 at
    // offset 41 and 12 at 42.
    p[41] = static_cast<std::uint8_t>(identifier & 0xFF);
    p[42] = static_cast<std::uint8_t>(identifier >> 8);
    p[43] = ports;
    return p;
}

TEST(VeknetCodec, HeaderIsCheckedBeforeTheOpcode)
{
    const auto poll = tsVeknetCodec::BuildPoll();
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 10 00 00"), poll);
    EXPECT_EQ(0x10, tsVeknetCodec::CheckHeader(poll));

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        tsVeknetError error;
    };
    // Each refused row of eight bytes departs from a good header in one field only, so the
    // expected error can have no other cause. The last row shows that a header without payload
    // passes.
    const Case cases[] = {
        {"empty", {}, tsVeknetError::TooShort},
        {"seven bytes", Hex("00 36 93 16 00 01 00"), tsVeknetError::TooShort},
        {"bad magic", Hex("00 36 93 17 00 01 00 11"), tsVeknetError::BadMagic},
        {"bad version", Hex("00 36 93 16 00 02 00 11"), tsVeknetError::BadVersion},
        {"header only", Hex("00 36 93 16 00 01 02 02"), tsVeknetError::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A value no row contains, so an opcode written too early would show. CheckHeader has no
        // separate error and returns 0 instead.
        std::uint16_t opcode = 0xFFFF;
        EXPECT_EQ(c.error, tsVeknetCodec::ParseHeader(c.bytes, opcode));
        if (c.error != tsVeknetError::None)
        {
            EXPECT_EQ(0xFFFF, opcode) << "opcode read before the header passed";
            EXPECT_EQ(0, tsVeknetCodec::CheckHeader(c.bytes));
        }
    }
}

TEST(VeknetCodec, SwitchReportFieldsAndEveryPrefix)
{
    const auto report = SwitchReport("Stage Left", "SwitchZelV2", 0x1234, 10);
    tsVeknetSwitchReport r;
    ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseSwitchReport(report, r));
    EXPECT_EQ("Stage Left", r.name);
    EXPECT_EQ("SwitchZelV2", r.tag);
    EXPECT_EQ(0x1234, r.identifier);
    // The identifier's hex digits read as a decimal number: 0x1234 becomes 1234, not 4660.
    EXPECT_EQ(1234u, r.reportId);
    EXPECT_EQ(10, r.portCount);

    for (std::size_t n = 0; n < tsVeknetCodec::SwitchReportMinSize; ++n)
    {
        SCOPED_TRACE(n);
        // Each prefix gets a vector of its own, so a read past the cut leaves the vector instead
        // of quietly finding the rest of the report.
        const std::vector<std::uint8_t> prefix(report.begin(),
                                               report.begin() + static_cast<std::ptrdiff_t>(n));
        tsVeknetSwitchReport out;
        EXPECT_EQ(tsVeknetError::TooShort, tsVeknetCodec::ParseSwitchReport(prefix, out));
    }
    const auto exact = SwitchReport("A", "SwitchPim", 1, 8, tsVeknetCodec::SwitchReportMinSize);
    EXPECT_EQ(tsVeknetError::None, tsVeknetCodec::ParseSwitchReport(exact, r));
    // At 64 bytes the packet is long enough, which leaves the opcode as the only reason to refuse
    // it.
    EXPECT_EQ(tsVeknetError::WrongOpcode, tsVeknetCodec::ParseSwitchReport(Header(0x12, 64), r));
}

TEST(VeknetCodec, SwitchReportNamesStayInsideTheirFields)
{
    // No NUL anywhere: the name stops where the tag begins, the tag where the ID begins.
    auto p = SwitchReport("", "", 0x4141, 0x41, 44);
    std::fill(p.begin() + 8, p.end(), std::uint8_t{'A'});
    tsVeknetSwitchReport r;
    ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseSwitchReport(p, r));
    // The tag starts at 26 and the name at 8, which leaves 18 characters; the identifier at 41
    // leaves the tag 15.
    EXPECT_EQ(std::string(18, 'A'), r.name);
    EXPECT_EQ(std::string(15, 'A'), r.tag);
    // Device names travel in Windows-1252.
    auto q = SwitchReport("Caf\xE9", "SwitchDov", 0, 8);
    ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseSwitchReport(q, r));
    // The single byte E9 becomes the two UTF-8 bytes C3 A9, so a parsed name can be longer than
    // its field on the wire.
    EXPECT_EQ("Caf\xC3\xA9", r.name);
}

TEST(VeknetCodec, ReportIdReadsTheHexDigitsAsDecimal)
{
    // A digit from A to F anywhere makes the whole result 0, as in 0x12AB. Identifier 0x0000 gives
    // 0 too, so the result alone does not tell the two apart.
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        {0x1234, 1234}, {0x12AB, 0}, {0x0000, 0}, {0x0099, 99}, {0x9999, 9999}, {0xA000, 0},
    };
    for (const auto& [identifier, id] : cases)
    {
        SCOPED_TRACE(identifier);
        EXPECT_EQ(id, tsVeknetCodec::ReportIdFromIdentifier(identifier));
    }
}

TEST(VeknetCodec, ChatMessagesAreCutToTheirFieldsAndRoundTrip)
{
    const std::string longText(300, 'x');
    // Both strings exceed their fields: 300 characters of text are cut to 256, and the user name
    // to its first 20.
    const auto p = tsVeknetCodec::BuildChatMessage(longText, 7, "a-very-long-user-name-here");
    ASSERT_EQ(tsVeknetCodec::ChatSize, p.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 02 01"), std::span(p).first(8));
    tsVeknetChatMessage m;
    ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseChatMessage(p, m));
    EXPECT_EQ(std::string(256, 'x'), m.text);
    EXPECT_EQ(7, m.number);
    EXPECT_EQ(0, m.typing);
    EXPECT_EQ("a-very-long-user-nam", m.user);

    // Two-byte characters: 200 of them are 400 bytes, cut to 128 whole characters.
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
    {
        umlauts += "\xC3\xA4";
    }
    const auto q = tsVeknetCodec::BuildChatMessage(umlauts, 1, "me");
    ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseChatMessage(q, m));
    EXPECT_EQ(256u, m.text.size());
    EXPECT_EQ(umlauts.substr(0, 256), m.text);

    // The typing byte has three values in these packets: 0 in a text message, 1 when typing starts
    // and 2 when it stops. A typing packet carries empty text and number 0.
    const auto typing = tsVeknetCodec::BuildChatTyping(true, "me");
    ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseChatMessage(typing, m));
    EXPECT_EQ("", m.text);
    EXPECT_EQ(0, m.number);
    EXPECT_EQ(1, m.typing);
    EXPECT_EQ(2, tsVeknetCodec::BuildChatTyping(false, "me")[268]);

    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 02 02"), tsVeknetCodec::BuildChatCall());
    // The bytes come from a valid message, so only the length can fail: nothing at all, a bare
    // header, and 291 bytes, which still fall short.
    for (std::size_t n : {std::size_t{0}, std::size_t{8}, std::size_t{291}})
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(tsVeknetError::TooShort,
                  tsVeknetCodec::ParseChatMessage(std::span(p).first(n), m));
    }
}

std::vector<tsVeknetListRecord> Universes(int count)
{
    std::vector<tsVeknetListRecord> list;
    for (int i = 1; i <= count; ++i)
    {
        // Name and number both follow the position, counted from 1, so a test can tell from the
        // bytes which record landed in a slot.
        list.push_back({"U" + std::to_string(i), 10, 20, 30, static_cast<std::uint16_t>(i)});
    }
    return list;
}

TEST(VeknetCodec, ListPacketsCarryFortyRecordsEach)
{
    // An empty list gives no packet at all, while exactly 40 records give a full packet and then
    // one with count 0. In each non-empty case here the last packet therefore counts fewer than
    // 40.
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {}}, {1, {1}}, {40, {40, 0}}, {41, {40, 1}}, {85, {40, 40, 5}},
    };
    for (const auto& [count, counts] : cases)
    {
        SCOPED_TRACE(count);
        const auto packets =
            tsVeknetCodec::BuildListPackets(tsVeknetCodec::OpUniverseList, Universes(count));
        ASSERT_EQ(counts.size(), packets.size());
        for (std::size_t i = 0; i < packets.size(); ++i)
        {
            // The packet size does not shrink with the number of records; the count at offset 8
            // says how many slots are valid.
            EXPECT_EQ(tsVeknetCodec::ListSize, packets[i].size());
            EXPECT_EQ(counts[i], packets[i][8]);
        }
    }
}

TEST(VeknetCodec, ListRecordBytes)
{
    // A record takes 24 bytes from offset 12: 16 for the name, a zero, three single-byte values,
    // the number in big-endian and two zeros. 4094 is 0x0FFE and so goes out as 0F FE.
    std::vector<tsVeknetListRecord> list = {
        {"Front", 255, 128, 1, 0x1234},
        {"A name of twenty chr", 1, 2, 3, 4094},
    };
    const auto packets = tsVeknetCodec::BuildListPackets(tsVeknetCodec::OpVlanList, list);
    ASSERT_EQ(1u, packets.size());
    const auto& p = packets[0];
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 43 02 00 00 00"), std::span(p).first(12));
    EXPECT_BYTES_EQ(Hex("46 72 6F 6E 74 00 00 00 00 00 00 00 00 00 00 00"
                        "00 FF 80 01 12 34 00 00"),
                    std::span(p).subspan(12, 24));
    // Cut to 16 bytes, no terminator.
    EXPECT_BYTES_EQ(Hex("41 20 6E 61 6D 65 20 6F 66 20 74 77 65 6E 74 79"
                        "00 01 02 03 0F FE 00 00"),
                    std::span(p).subspan(36, 24));
    // Two records of 24 bytes end at 12 + 48 = 60, and the unused slots of this first packet are
    // zero.
    EXPECT_TRUE(std::all_of(p.begin() + 60, p.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(VeknetCodec, LastListPacketKeepsTheEarlierRecordsBehindItsCount)
{
    // Record 41 overwrites slot 0 only, and the other slots keep what the first packet put there.
    // A reader must stop at the count, since the slots behind it look like valid records.
    const auto packets =
        tsVeknetCodec::BuildListPackets(tsVeknetCodec::OpUniverseList, Universes(41));
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ('U', packets[1][12]);
    EXPECT_EQ('4', packets[1][13]);
    EXPECT_EQ('1', packets[1][14]);
    // The low byte of the number is at offset 21 of a record, so slot 0 has it at 33 and slot 1 at
    // 57.
    EXPECT_EQ(41, packets[1][12 + 21]);
    EXPECT_EQ(2, packets[1][12 + 24 + 21]); // record 1 still holds universe 2
}

TEST(VeknetCodec, TakeOverAndOutputRequestBytes)
{
    std::array<std::uint8_t, 512> values{};
    std::array<std::uint8_t, 64> mask{};
    // Marking the first and last element of both arrays pins their borders: the values fill 12 to
    // 523 and the mask 524 to 587, which makes 12 + 512 + 64 = 588 bytes.
    values[0] = 0xAA;
    values[511] = 0x55;
    mask[0] = 0x01;
    mask[63] = 0x80;
    const auto p = tsVeknetCodec::BuildTakeOver(3, values, mask);
    ASSERT_EQ(588u, p.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 50 03 00 13 88 AA"), std::span(p).first(13));
    EXPECT_EQ(0x55, p[523]);
    EXPECT_EQ(0x01, p[524]);
    EXPECT_EQ(0x80, p[587]);
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 80 05 00"), tsVeknetCodec::BuildOutputRequest(5));
}
// A node's configuration reply: name, flags 0x03, locked, backlight 4, version "1.2", and the
// models' fields when the reply is long enough for them.
std::vector<std::uint8_t> NodeConfig(std::size_t size)
{
    // Built at the full 98 bytes and cut at the end, so the fixed offsets below stay inside the
    // vector even when the caller asks for 35.
    auto p = Header(0x8021, 98);
    const std::string name = "Rack\xE9"; // Windows-1252
    std::copy(name.begin(), name.end(), p.begin() + 8);
    p[25] = 0x03;
    p[34] = 2;
    p[35] = 4;
    p[36] = '1';
    p[37] = '.';
    p[38] = '2';
    for (std::size_t i = 90; i < 98; ++i)
    {
        p[i] = static_cast<std::uint8_t>(i - 89); // LED address 01 02 03 04, then 5 ... 8
    }
    p.resize(size);
    // Asks the vector to give up its spare capacity, so that the bytes just cut off do not remain
    // as readable memory behind the reply.
    p.shrink_to_fit();
    return p;
}

TEST(VeknetCodec, NodeConfigReadsTheModelFieldsTheReplyReaches)
{
    tsVeknetNodeConfig config;
    EXPECT_EQ(tsVeknetError::TooShort, tsVeknetCodec::ParseNodeConfig(NodeConfig(35), config));
    struct Case
    {
        std::size_t size;
        bool led;
        bool intensities;
        bool modules;
    };
    // The sizes sit on the field borders. The version begins at 36, so a reply of 36 bytes has
    // none. The LED address fills 90 to 93 and needs 94 bytes, the two intensities need 96, and
    // the module fields need 98.
    for (const Case c : {Case{36, false, false, false}, Case{93, false, false, false},
                         Case{94, true, false, false}, Case{96, true, true, false},
                         Case{98, true, true, true}})
    {
        SCOPED_TRACE(c.size);
        ASSERT_EQ(tsVeknetError::None, tsVeknetCodec::ParseNodeConfig(NodeConfig(c.size), config));
        EXPECT_EQ("Rack\xC3\xA9", config.name);
        EXPECT_EQ(0x03, config.flags);
        EXPECT_EQ(2, config.lock);
        EXPECT_EQ(4, config.backlight);
        EXPECT_EQ(c.size > 36 ? "1.2" : "", config.version);
        // A missing field never equals a filled optional, so one comparison serves both kinds of
        // row: the flag says whether the value must be there.
        EXPECT_EQ(c.led, config.ledAddress == std::optional<std::uint32_t>(0x01020304u));
        EXPECT_EQ(c.intensities, config.backlightIntensity == std::optional<std::uint8_t>(5));
        EXPECT_EQ(c.intensities, config.ledsIntensity == std::optional<std::uint8_t>(6));
        EXPECT_EQ(c.modules, config.moduleBack == std::optional<std::uint8_t>(8));
    }
}

TEST(VeknetCodec, NodeRequestsBytes)
{
    tsVeknetNodeGlobals globals;
    globals.name = "A name longer than sixteen";
    globals.flags = 0x01;
    globals.lock = 1;
    globals.backlight = 3;
    globals.ledAddress = 0x0A0B0C0Du;
    globals.ledsIntensity = 5;
    const auto block = tsVeknetCodec::BuildNodeGlobals(globals, 222);
    ASSERT_EQ(222u, block.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 20"), std::span(block).first(8));
    // The name is cut to 16 bytes, and the byte after it at offset 24 stays zero.
    EXPECT_EQ("A name longer th", std::string(block.begin() + 8, block.begin() + 24));
    EXPECT_EQ(0, block[24]);
    EXPECT_EQ(0x01, block[25]);
    EXPECT_EQ(1, block[34]);
    EXPECT_EQ(3, block[35]);
    // The address is big-endian at 90. Offset 94 is 0 because backlightIntensity was left unset,
    // and 5 is ledsIntensity at 95.
    EXPECT_BYTES_EQ(Hex("0A 0B 0C 0D 00 05"), std::span(block).subspan(90, 6));
    EXPECT_EQ(90u, tsVeknetCodec::BuildNodeGlobals({}).size()) << "the LED address needs room";

    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 90 00 02 00 00 27 10 70 77 00 00 00 00 00 00"),
                    tsVeknetCodec::BuildPasswordRequest(0x90, "pw"));
    // Byte 9 carries the password length after the cut: nine characters are sent as eight.
    EXPECT_EQ(8, tsVeknetCodec::BuildPasswordRequest(0xA0, "123456789")[9]);
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 04 00 00 27 10"), tsVeknetCodec::BuildIdentify());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 31 03 00"), tsVeknetCodec::BuildPortSelect(3));
    const auto softpatch = tsVeknetCodec::BuildSoftpatchRequest(1, 12);
    EXPECT_EQ(522u, softpatch.size());
    EXPECT_BYTES_EQ(Hex("00 36 93 16 00 01 00 33 01 0C"), std::span(softpatch).first(10));
    EXPECT_EQ(14u, tsVeknetCodec::BuildRdmMode(2, 1).size());
    EXPECT_EQ(1454u, tsVeknetCodec::BuildRdmDiscovery(2, 9).size());
    // Eight bytes hold the header and nothing more, so there is no room for the port index and the
    // writer reports false.
    std::array<std::uint8_t, 8> shortRequest{};
    EXPECT_FALSE(tsVeknetCodec::WritePortIndex(shortRequest, 1));
}

TEST(VeknetCodec, DeviceReplyFieldsAndStatusEntriesStayInsideTheDatagram)
{
    tsVeknetDeviceReply reply;
    EXPECT_EQ(tsVeknetError::BadMagic,
              tsVeknetCodec::ParseDeviceReply(Hex("00 36 93 17 00 01 40 B0 01 02"), reply));
    // The opcode 0x40B0 is split: the low byte is the code B0, the high byte gives the flags
    // 0x4000. One byte follows the header, enough for the port but not for a block.
    ASSERT_EQ(tsVeknetError::None,
              tsVeknetCodec::ParseDeviceReply(Hex("00 36 93 16 00 01 40 B0 01"), reply));
    EXPECT_EQ(0xB0, reply.code);
    EXPECT_EQ(0x4000, reply.flags);
    EXPECT_EQ(std::optional<std::uint8_t>(1), reply.port);
    EXPECT_FALSE(reply.block);
    EXPECT_EQ(0, tsVeknetCodec::ReplyCode(Hex("00 36 93 16 00 01 40")));

    // Three entries announced, the datagram reaches the second one's port byte only.
    auto report = Header(0x801F, 37 + 28 + 1);
    report[8] = 3;
    report[37] = 4;
    report[65] = 1;
    const auto entries = tsVeknetCodec::ParsePortStatusReport(report);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(4, entries[0].port);
    EXPECT_EQ(1u, entries[1].entry);
    EXPECT_EQ(1, entries[1].port);
    EXPECT_TRUE(tsVeknetCodec::ParsePortStatusReport(Header(0x801F, 8)).empty());
}
} // namespace
