/*
 * Builds sACN data packets with the codec's own builder and parses them back, either whole, cut
 * short or with chosen bytes overwritten. Whole packets must return the values they were built
 * from, and damaged ones the exact error for the damaged field. The patched offsets count from the
 * start of the datagram.
 */
#include "Protocol/tsSacnCodec.h"

#include <gtest/gtest.h>

namespace
{
// A falling ramp, so that levels shifted by one place show up. It wraps after 256 entries: index
// 255 holds 0 and index 256 holds 255 again.
std::vector<std::uint8_t> Levels(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        v[i] = static_cast<std::uint8_t>(255 - i);
    }
    return v;
}

TEST(tsSacnCodec, DataPacketDecodesUniversePrioritySequenceAndLevels)
{
    const auto p = tsSacnCodec::BuildDataPacket(300, 150, 9, Levels(512));
    // 126 bytes come before the levels, the start code at offset 125 being the last of them, and
    // 126 + 512 = 638.
    ASSERT_EQ(638u, p.size());
    tsSacnDmx d;
    ASSERT_EQ(tsSacnError::None, tsSacnCodec::ParseDataPacket(p, d));
    EXPECT_EQ(300, d.universe);
    EXPECT_EQ(150, d.priority);
    EXPECT_EQ(9, d.sequence);
    EXPECT_EQ(512, d.count);
    EXPECT_EQ(255, d.values[0]);
    EXPECT_EQ(static_cast<std::uint8_t>(255 - 511), d.values[511]);
}

TEST(tsSacnCodec, EveryPrefixIsRejected)
{
    const auto p = tsSacnCodec::BuildDataPacket(1, 100, 0, Levels(4));
    for (std::size_t n = 0; n < p.size(); ++n)
    {
        SCOPED_TRACE(n);
        // The length fields inside still state the full size, so the parser has to compare them
        // with the bytes it really got.
        std::vector<std::uint8_t> cut(p.begin(), p.begin() + static_cast<long>(n));
        tsSacnDmx d;
        EXPECT_NE(tsSacnError::None, tsSacnCodec::ParseDataPacket(cut, d));
    }
}

TEST(tsSacnCodec, RejectsEachBrokenField)
{
    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        tsSacnError expected;
    };
    // Each case changes one byte of a valid packet. With 16 levels the count at 123 and 124 is 17,
    // start code included, so 0x20 claims 32 values that are not there.
    const Case cases[] = {
        {"preamble", 1, 0x11, tsSacnError::BadId},
        {"identifier", 6, 'X', tsSacnError::BadId},
        {"root flags", 16, 0x60, tsSacnError::BadFlags},
        {"root length beyond the datagram", 17, 0xFF, tsSacnError::LengthMismatch},
        {"root vector", 21, 0x05, tsSacnError::BadVector},
        {"framing vector", 43, 0x01, tsSacnError::BadVector},
        {"dmp vector", 117, 0x01, tsSacnError::BadVector},
        {"address type", 118, 0xA2, tsSacnError::BadDmp},
        {"first address", 120, 0x01, tsSacnError::BadDmp},
        {"increment", 122, 0x02, tsSacnError::BadDmp},
        {"count beyond the bytes", 124, 0x20, tsSacnError::LengthMismatch},
        {"alternate start code", 125, 0xCC, tsSacnError::BadStartCode},
        {"universe 0", 114, 0x00, tsSacnError::OutOfRange},
        {"priority 201", 108, 201, tsSacnError::BadPriority},
        {"priority 255", 108, 255, tsSacnError::BadPriority},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = tsSacnCodec::BuildDataPacket(1, 100, 0, Levels(16));
        p[c.offset] = c.value;
        tsSacnDmx d;
        EXPECT_EQ(c.expected, tsSacnCodec::ParseDataPacket(p, d));
    }
    // 64000 is the first universe above the valid range, which ends at 63999.
    auto p = tsSacnCodec::BuildDataPacket(64000, 100, 0, Levels(16));
    tsSacnDmx d;
    EXPECT_EQ(tsSacnError::OutOfRange, tsSacnCodec::ParseDataPacket(p, d));
    // Both ends of the priority range are valid; 201 above is the first one refused.
    for (const std::uint8_t priority : {0, 200})
    {
        tsSacnDmx ok;
        EXPECT_EQ(tsSacnError::None,
                  tsSacnCodec::ParseDataPacket(tsSacnCodec::BuildDataPacket(1, priority, 0, Levels(4)), ok));
        EXPECT_EQ(ok.priority, priority);
    }
}

TEST(tsSacnCodec, CountOfOneIsDroppedAndLevelsAreCappedAt512)
{
    auto p = tsSacnCodec::BuildDataPacket(5, 100, 0, Levels(1));
    // A count of 1 covers the start code alone and leaves no level.
    p[123] = 0;
    p[124] = 1;
    tsSacnDmx d;
    EXPECT_EQ(tsSacnError::BadDmp, tsSacnCodec::ParseDataPacket(p, d));

    auto big = tsSacnCodec::BuildDataPacket(5, 100, 0, Levels(512));
    big.push_back(0x77);
    // The root length grows with the added byte, so the count is what the next two parses turn on.
    big[17] = static_cast<std::uint8_t>(big[17] + 1);
    big[124] = 0x03; // 515 values with the start code, 514 present
    big[123] = 0x02;
    EXPECT_EQ(tsSacnError::LengthMismatch, tsSacnCodec::ParseDataPacket(big, d));
    // 0x0201 is 513, the start code and 512 levels, so the extra byte at the end is left out.
    big[124] = 0x01; // 513: 512 levels
    ASSERT_EQ(tsSacnError::None, tsSacnCodec::ParseDataPacket(big, d));
    EXPECT_EQ(512, d.count);
}

TEST(tsSacnCodec, UniverseGroups)
{
    // The universe fills the low 16 bits below 0xEFFF, that is 239.255.high.low: 256 gives
    // 239.255.1.0.
    EXPECT_EQ(0xEFFF0001u, tsSacnCodec::UniverseGroup(1));
    EXPECT_EQ(0xEFFF0100u, tsSacnCodec::UniverseGroup(256));
    EXPECT_EQ(0xEFFFFA00u, tsSacnCodec::UniverseGroup(64000));
}
} // namespace
