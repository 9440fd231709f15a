/*
 * Runs the PSN parser on packets from the helpers in PsnPackets.h and on chunks nested by hand.
 * The tests cover complete packets, cut ones, a false length and unknown roots. Several parse
 * twice into the same tsPsnPacket, so they rely on Parse replacing the earlier contents.
 */
#include "Protocol/tsPsnCodec.h"

#include <cstring>

#include <gtest/gtest.h>

#include "PsnPackets.h"

namespace
{
using namespace psn_test;

TEST(tsPsnCodec, InfoPacketNamesTrackersWithTheSystemKnownSoFar)
{
    const auto before = InfoPacket("Stage", {{3, "Alice"}, {7, "Bob"}}, true);
    tsPsnPacket p;
    ASSERT_EQ(tsPsnError::None, tsPsnCodec::Parse(before, p));
    ASSERT_EQ(2u, p.info.size());
    EXPECT_EQ(3, p.info[0].id);
    EXPECT_EQ("Alice", p.info[0].name);
    EXPECT_EQ("Stage", p.info[0].system);

    const auto after = InfoPacket("Stage", {{3, "Alice"}}, false);
    ASSERT_EQ(tsPsnError::None, tsPsnCodec::Parse(after, p));
    // A size of 1 shows that the two trackers of the first packet are gone. The system name is
    // empty because it was not known yet when the tracker was read.
    ASSERT_EQ(1u, p.info.size());
    EXPECT_EQ("", p.info[0].system);
}

TEST(tsPsnCodec, DataPacketCarriesFieldsAndBothTimeStamps)
{
    const auto d = DataPacket(1234, 3, {1.0f, 2.0f, 3.0f}, 3.14159265f, 99u);
    tsPsnPacket p;
    ASSERT_EQ(tsPsnError::None, tsPsnCodec::Parse(d, p));
    ASSERT_EQ(1u, p.data.size());
    EXPECT_EQ(3, p.data[0].id);
    EXPECT_EQ(1234u, p.data[0].packetTimeStamp);
    ASSERT_TRUE(p.data[0].position);
    EXPECT_EQ((tsPsnVector{1.0f, 2.0f, 3.0f}), *p.data[0].position);
    ASSERT_TRUE(p.data[0].orientation);
    EXPECT_FLOAT_EQ(3.14159265f, p.data[0].orientation->z);
    EXPECT_EQ(99u, p.data[0].timeStamp.value());
}

TEST(tsPsnCodec, EveryPrefixParsesWithinItsBytes)
{
    // Prefixes are legal (a walk ends where the bytes end); under ASan none reads past.
    const auto d = DataPacket(1, 3, {1.0f, 2.0f, 3.0f}, 1.0f, 5u);
    for (std::size_t n = 0; n < d.size(); ++n)
    {
        SCOPED_TRACE(n);
        // Each prefix gets its own allocation, so a read past the cut leaves the buffer instead of
        // landing in the rest of d.
        std::vector<std::uint8_t> cut(d.begin(), d.begin() + static_cast<long>(n));
        tsPsnPacket p;
        tsPsnCodec::Parse(cut, p);
        if (!p.data.empty() && p.data[0].position)
        {
            // A position is 12 bytes of floats behind the headers of the chunks around it; 24 is a
            // lower bound, not the exact size.
            EXPECT_GE(n, 24u);
        }
    }
}

TEST(tsPsnCodec, RootClaimingMoreThanArrivedIsReadWithinTheDatagram)
{
    auto d = DataPacket(1, 3, {1.0f, 2.0f, 3.0f}, 1.0f, 5u);
    // Bytes 2 and 3 hold the root's 15-bit length and, in the top bit, the sub-chunk flag.
    d[2] = 0xFF;
    d[3] = 0xFF; // 32767 with sub-chunks
    tsPsnPacket p;
    ASSERT_EQ(tsPsnError::None, tsPsnCodec::Parse(d, p));
    EXPECT_EQ(1u, p.data.size());
}

TEST(tsPsnCodec, ShortFieldsAndForeignRootsAreSkipped)
{
    // Two bytes cannot hold three floats, so the tracker is kept but has no position. The same two
    // bytes later serve as a packet too short for a header.
    const std::uint8_t two[] = {1, 2};
    const auto pos = tsPsnCodec::Chunk(0, two, false);
    const auto tracker = tsPsnCodec::Chunk(4, pos, true);
    const auto list = tsPsnCodec::Chunk(1, tracker, true);
    const auto root = tsPsnCodec::Chunk(tsPsnCodec::DataPacket, list, true);
    tsPsnPacket p;
    ASSERT_EQ(tsPsnError::None, tsPsnCodec::Parse(root, p));
    ASSERT_EQ(1u, p.data.size());
    EXPECT_FALSE(p.data[0].position);

    const auto other = tsPsnCodec::Chunk(0x1234, list, true);
    EXPECT_EQ(tsPsnError::UnknownPacket, tsPsnCodec::Parse(other, p));
    EXPECT_EQ(tsPsnError::TooShort, tsPsnCodec::Parse(std::span(two), p));
}
} // namespace
