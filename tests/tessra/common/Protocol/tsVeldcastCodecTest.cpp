/*
 * Tests the run-length decoder on hand-made bytes, then whole packets made by the codec's own
 * builder. The packet tests check how a start channel becomes a universe and an index into its 512
 * values, and that cut or patched packets are refused.
 */
#include "Protocol/tsVeldcastCodec.h"

#include <array>

#include <gtest/gtest.h>

namespace
{
// A control byte with the high bit set repeats the next byte, so 0x83 0x40 gives 0x40 three times.
// Without that bit it counts literal bytes, so 0x02 copies two. The result is the number of bytes
// written, here from index 10 on.
TEST(tsVeldcastCodec, RunsAndLiterals)
{
    std::array<std::uint8_t, 512> out{};
    const std::uint8_t enc[] = {0x83, 0x40, 0x02, 0x11, 0x22};
    EXPECT_EQ(5u, tsVeldcastCodec::DecodeRunLength(out, enc, 10, 512));
    const std::uint8_t want[] = {0x40, 0x40, 0x40, 0x11, 0x22};
    EXPECT_TRUE(std::equal(std::begin(want), std::end(want), out.begin() + 10));
}

TEST(tsVeldcastCodec, DecodingStopsAtShortItemsCountAndBufferEnd)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> enc;
        std::size_t first;
        std::size_t count;
        std::size_t written;
    };
    // An item whose bytes are missing is dropped whole, so the literal of three with one byte left
    // adds nothing. Runs are cut instead: 5 + 5 stops at the count of 7, and 127 from index 500
    // stops after 12. A length of 0 uses up only its control byte.
    const Case cases[] = {
        {"literal past the end", {0x01, 0x05, 0x03, 0x01}, 0, 512, 1},
        {"run without its value", {0x01, 0x05, 0x85}, 0, 512, 1},
        {"count reached", {0x85, 0x09, 0x85, 0x08}, 0, 7, 7},
        {"buffer end", {0xFF, 0x09}, 500, 512, 12},
        {"zero-length items", {0x00, 0x80, 0x01, 0x02, 0x01, 0x03}, 0, 512, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 512> out{};
        EXPECT_EQ(c.written, tsVeldcastCodec::DecodeRunLength(out, c.enc, c.first, c.count));
    }
}

TEST(tsVeldcastCodec, StartChannelSelectsUniverseAndZerosTheRest)
{
    std::vector<std::uint8_t> v(10, 0x33);
    v[0] = 1;
    // Channels count from 1 across universes: 600 - 1 = 512 + 87, so universe 2, index 87. Ten
    // levels fill 87 to 96.
    const auto p = tsVeldcastCodec::BuildPacket(600, v);
    tsVeldcastFrame f;
    ASSERT_EQ(tsVeldcastError::None, tsVeldcastCodec::ParsePacket(p, f));
    EXPECT_EQ(2, f.universe);
    EXPECT_EQ(87, f.firstChannel);
    EXPECT_EQ(1, f.values[87]);
    EXPECT_EQ(0x33, f.values[96]);
    EXPECT_EQ(0, f.values[86]);
    EXPECT_EQ(0, f.values[97]);

    std::vector<std::uint8_t> full(512);
    for (std::size_t i = 0; i < 512; ++i)
    {
        full[i] = static_cast<std::uint8_t>(i / 3);
    }
    // The frame is used again, so values left from the packet before would show.
    ASSERT_EQ(tsVeldcastError::None,
              tsVeldcastCodec::ParsePacket(tsVeldcastCodec::BuildPacket(1, full), f));
    EXPECT_EQ(1, f.universe);
    EXPECT_TRUE(std::equal(full.begin(), full.end(), f.values.begin()));
    // 513 is the first channel of the second universe.
    ASSERT_EQ(tsVeldcastError::None,
              tsVeldcastCodec::ParsePacket(tsVeldcastCodec::BuildPacket(513, full), f));
    EXPECT_EQ(2, f.universe);
    EXPECT_EQ(0, f.firstChannel);
}

TEST(tsVeldcastCodec, RejectsShortForeignAndOutOfRangePackets)
{
    const auto good = tsVeldcastCodec::BuildPacket(1, std::vector<std::uint8_t>(20, 9));
    for (std::size_t n = 0; n < good.size(); ++n)
    {
        SCOPED_TRACE(n);
        tsVeldcastFrame f;
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_NE(tsVeldcastError::None, tsVeldcastCodec::ParsePacket(cut, f));
    }
    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        tsVeldcastError expected;
    };
    // The good packet starts at channel 1, so clearing byte 6 makes it channel 0, which does not
    // exist.
    const Case cases[] = {
        {"id", 1, 0x8E, tsVeldcastError::BadId},
        {"start channel 0", 6, 0, tsVeldcastError::OutOfRange},
        {"negative length", 22, 0xFF, tsVeldcastError::LengthMismatch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = good;
        p[c.offset] = c.value;
        tsVeldcastFrame f;
        EXPECT_EQ(c.expected, tsVeldcastCodec::ParsePacket(p, f));
    }
}
} // namespace
