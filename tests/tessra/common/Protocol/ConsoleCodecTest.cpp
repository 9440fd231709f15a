/*
 * Checks the decoding of console datagrams in an older and a newer layout, using packets from the
 * console_packets builders whose field values are known. Each parser reports an error code and
 * fills an output structure, so the tests look at both. Separate tests cover packets cut at each
 * length below the minimum, packets of another type, and the text decoding that turns UTF-32 into
 * UTF-8.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ConsolePackets.h"
#include "Protocol/tsConsoleCodec.h"

namespace
{
using namespace console_packets;
using Bytes = std::vector<std::uint8_t>;

TEST(ConsoleCodec, OlderPacketsDecodeTheirFields)
{
    tsMA2ConsolePacket console;
    ASSERT_EQ(tsConsoleCodec::ParseMA2ConsolePacket(MA2Console(Ip(192, 168, 0, 9), 4, U"Desk"),
                                                    console),
              tsConsoleError::None);
    EXPECT_EQ(console.address, Ip(192, 168, 0, 9));
    EXPECT_EQ(console.sessionByte, 4);
    EXPECT_EQ(console.name, "Desk");

    tsMA2ConsoleStatus status;
    // The two addresses differ, so reading one offset for both would fail.
    ASSERT_EQ(tsConsoleCodec::ParseMA2ConsoleStatus(
                  MA2Status(Ip(192, 168, 0, 9), Ip(10, 1, 2, 3)), status),
              tsConsoleError::None);
    EXPECT_EQ(status.address, Ip(192, 168, 0, 9));
    EXPECT_EQ(status.secondAddress, Ip(10, 1, 2, 3));

    tsMA2SessionName session;
    // Blanks and the tab around the name are part of the packet and are trimmed by the parser.
    ASSERT_EQ(tsConsoleCodec::ParseMA2SessionName(MA2SessionName(1, 2, U"  Main \t"), session),
              tsConsoleError::None);
    EXPECT_EQ(session.sessionByte, 2);
    EXPECT_EQ(session.name, "Main");

    // Every older packet starts with the console's address, the session name's too.
    std::uint32_t address = 0;
    // This parser needs the first four bytes only. It cannot depend on the type, which starts at
    // byte 8.
    ASSERT_EQ(
        tsConsoleCodec::ParseMA2Address(MA2SessionName(Ip(192, 168, 0, 7), 2, U"Main"), address),
        tsConsoleError::None);
    EXPECT_EQ(address, Ip(192, 168, 0, 7));
}

TEST(ConsoleCodec, NewerPacketDecodesEveryField)
{
    MA3Fields f;
    // Differs from the builder's default of 0, so the check below depends on the value really
    // being carried over.
    f.slot = 96;
    tsMA3ConsolePacket p;
    ASSERT_EQ(tsConsoleCodec::ParseMA3ConsolePacket(MA3(f), p), tsConsoleError::None);
    EXPECT_EQ(p.address, f.address);
    EXPECT_EQ(p.slot, 96);
    EXPECT_TRUE(p.inSession);
    EXPECT_EQ(p.sessionName, "Main");
    EXPECT_EQ(p.locationName, "FOH");
    EXPECT_EQ(p.showName, "Tour");
    EXPECT_EQ(p.consoleName, "Desk A");
    EXPECT_EQ(p.mac, f.mac);

    // Both session fields must be set for a console to count as in a session. The structure is
    // reused from the parse above, where inSession was true, so the parser has to write false and
    // not merely leave the field alone.
    for (int zeroField = 0; zeroField < 2; ++zeroField)
    {
        SCOPED_TRACE(zeroField);
        MA3Fields g;
        (zeroField == 0 ? g.firstSession : g.secondSession) = false;
        ASSERT_EQ(tsConsoleCodec::ParseMA3ConsolePacket(MA3(g), p), tsConsoleError::None);
        EXPECT_FALSE(p.inSession);
    }
}

TEST(ConsoleCodec, EveryStrictPrefixIsTooShort)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // The shortest length the parser accepts. For the older console and session name packets
        // it is the offset of the name, 69 and 54, so a packet without any text is still valid.
        // The status needs 136 + 4 = 140 bytes for its second address, and the newer packet 224 +
        // 6 = 230 for the MAC.
        std::size_t minimum;
        // A common signature for the different parsers; each lambda supplies its own output
        // structure and passes on only the error.
        std::function<tsConsoleError(std::span<const std::uint8_t>)> parse;
    };
    const std::vector<Case> cases = {
        {"console", MA2Console(7, 1, U"A"), 69,
         [](auto b)
         {
             tsMA2ConsolePacket p;
             return tsConsoleCodec::ParseMA2ConsolePacket(b, p);
         }},
        {"status", MA2Status(7, 8), 140,
         [](auto b)
         {
             tsMA2ConsoleStatus p;
             return tsConsoleCodec::ParseMA2ConsoleStatus(b, p);
         }},
        {"session name", MA2SessionName(7, 1, U"A"), 54,
         [](auto b)
         {
             tsMA2SessionName p;
             return tsConsoleCodec::ParseMA2SessionName(b, p);
         }},
        {"address", MA2SessionName(7, 1, U"A"), 4,
         [](auto b)
         {
             std::uint32_t address = 0;
             return tsConsoleCodec::ParseMA2Address(b, address);
         }},
        {"newer", MA3(), 230,
         [](auto b)
         {
             tsMA3ConsolePacket p;
             return tsConsoleCodec::ParseMA3ConsolePacket(b, p);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (std::size_t n = 0; n < c.minimum; ++n)
        {
            // A copy of exactly n bytes, so ASan sees any read past the end.
            const Bytes prefix(c.bytes.begin(), c.bytes.begin() + static_cast<long>(n));
            ASSERT_EQ(c.parse(prefix), tsConsoleError::TooShort) << n;
        }
        // The first accepted length is tested as well, so a minimum set too high fails here just
        // as one set too low fails above.
        const Bytes exact(c.bytes.begin(), c.bytes.begin() + static_cast<long>(c.minimum));
        EXPECT_EQ(c.parse(exact), tsConsoleError::None);
    }
}

// The older packets built here have 160 bytes, more than any of their minimums, so it is the type
// that gets them refused and not the length.
TEST(ConsoleCodec, OtherTypesAreRefused)
{
    tsMA2ConsolePacket console;
    EXPECT_EQ(tsConsoleCodec::ParseMA2ConsolePacket(MA2Status(7, 8), console),
              tsConsoleError::OtherType);
    tsMA2ConsoleStatus status;
    EXPECT_EQ(tsConsoleCodec::ParseMA2ConsoleStatus(MA2Console(7, 1, U"A"), status),
              tsConsoleError::OtherType);
    tsMA2SessionName session;
    EXPECT_EQ(tsConsoleCodec::ParseMA2SessionName(MA2Console(7, 1, U"A"), session),
              tsConsoleError::OtherType);
    Bytes newer = MA3();
    // The type is stored low byte first from byte 2, so this changes its high byte.
    newer[3] = 0x80; // 0x8008
    tsMA3ConsolePacket p;
    EXPECT_EQ(tsConsoleCodec::ParseMA3ConsolePacket(newer, p), tsConsoleError::OtherType);
    std::uint16_t type = 0;
    // Reading the type does not judge it: an unknown value is returned with no error.
    ASSERT_EQ(tsConsoleCodec::ParseMA2Type(MA2(0x1234, 1), type), tsConsoleError::None);
    EXPECT_EQ(type, 0x1234);
}

TEST(ConsoleCodec, TextFields)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    // Each character takes four bytes, highest first. 00 01 F3 B5 is U+1F3B5, which needs four
    // bytes in UTF-8. Seven bytes hold one character and three left over, which are dropped. A
    // surrogate such as D800 and a value above 10FFFF such as 110000 both become the replacement
    // character U+FFFD.
    const std::vector<Case> cases = {
        {"ends at the zero character", {0, 0, 0, 'A', 0, 0, 0, 0, 0, 0, 0, 'B'}, "A"},
        {"unterminated ends with the data", {0, 0, 0, 'A', 0, 0, 0, 'B'}, "AB"},
        {"partial last character dropped", {0, 0, 0, 'A', 0, 0, 0}, "A"},
        {"blanks trimmed", {0, 0, 0, ' ', 0, 0, 0, 'A', 0, 0, 0, ' ', 0, 0, 0, '\r'}, "A"},
        {"beyond the basic plane", {0, 0x01, 0xF3, 0xB5}, "\xF0\x9F\x8E\xB5"},
        {"umlaut", {0, 0, 0, 0xFC}, "\xC3\xBC"},
        {"surrogate replaced", {0, 0, 0xD8, 0x00}, "\xEF\xBF\xBD"},
        {"beyond unicode replaced", {0, 0x11, 0, 0}, "\xEF\xBF\xBD"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsConsoleCodec::ReadText(c.bytes, 0), c.text);
    }
    const Bytes four{0, 0, 0, 'A'};
    // An offset at the end of the data or far beyond it gives an empty text and no read.
    EXPECT_EQ(tsConsoleCodec::ReadText(four, 4), "");
    EXPECT_EQ(tsConsoleCodec::ReadText(four, 400), "");
}
} // namespace
