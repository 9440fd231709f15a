/*
 * Checks the Art-Net codec with packets it builds itself and then cuts or alters at one offset.
 * That way a refusal can be traced to a single cause, and the limits on length, port and reply
 * size are tried at their borders.
 */
#include "Protocol/tsArtNetCodec.h"

#include <gtest/gtest.h>

#include "support/ByteAssert.h"

namespace
{
std::vector<std::uint8_t> Dmx(std::uint16_t port, std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // Neighbouring values differ, so data read from a shifted offset would not match.
        v[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return tsArtNetCodec::BuildArtDmx(port, 0x42, v);
}

TEST(tsArtNetCodec, ArtPollIsFourteenBytesProtocolFourteen)
{
    EXPECT_BYTES_EQ(testing_support::Hex("41 72 74 2D 4E 65 74 00 00 20 00 0E 03 00"),
                    tsArtNetCodec::BuildArtPoll());
}

TEST(tsArtNetCodec, ArtDmxDecodesPortSequenceAndValues)
{
    auto p = Dmx(0x123, 512);
    tsArtDmx d;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseArtDmx(p, d));
    EXPECT_EQ(291, d.portAddress);
    EXPECT_EQ(0x42, d.sequence);
    EXPECT_EQ(512, d.length);
    EXPECT_EQ(1, d.values[0]);
    EXPECT_EQ(static_cast<std::uint8_t>(511 * 7 + 1), d.values[511]);
}

TEST(tsArtNetCodec, EveryPrefixOfAnArtDmxIsRejected)
{
    const auto p = Dmx(7, 24);
    for (std::size_t n = 0; n < p.size(); ++n)
    {
        SCOPED_TRACE(n);
        tsArtDmx d;
        std::vector<std::uint8_t> cut(p.begin(), p.begin() + static_cast<long>(n));
        EXPECT_NE(tsArtNetError::None, tsArtNetCodec::ParseArtDmx(cut, d));
    }
}

TEST(tsArtNetCodec, RejectsBadIdLengthAndPort)
{
    struct Case
    {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        tsArtNetError expected;
    };
    // The length's high byte is 0x02, so a low byte of 1 makes 0x0201 = 513, above the 512
    // channels allowed. 0x7F over the port's low byte 0xFF makes 0x7FFF = 32767.
    const Case cases[] = {
        {"no NUL after the id", 7, 'x', tsArtNetError::BadId},
        {"length 513", 17, 0x01, tsArtNetError::LengthMismatch},
        {"port 32767", 15, 0x7F, tsArtNetError::OutOfRange},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto p = Dmx(0xFF, 536);
        p[c.offset] = c.value;
        tsArtDmx d;
        EXPECT_EQ(c.expected, tsArtNetCodec::ParseArtDmx(p, d));
    }
    auto p = Dmx(1, 10);
    p[17] = 11; // one more channel than present
    tsArtDmx d;
    EXPECT_EQ(tsArtNetError::LengthMismatch, tsArtNetCodec::ParseArtDmx(p, d));
}

TEST(tsArtNetCodec, PollReplyCopiesUpToTheFullSizeAndReadsBindIndex)
{
    std::vector<std::uint8_t> reply(250, 0xAB);
    const auto id = tsArtNetCodec::BuildArtPoll();
    // Only the id is made valid; the opcode stays 0xABAB and the reply still parses, so the caller
    // must already know what it received.
    std::copy(id.begin(), id.begin() + 8, reply.begin());
    reply[211] = 3;
    tsArtPollReplyCopy c;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParsePollReply(reply, c));
    EXPECT_EQ(239u, c.length);
    EXPECT_EQ(3, c.bindIndex);

    reply.resize(206);
    EXPECT_EQ(tsArtNetError::TooShort, tsArtNetCodec::ParsePollReply(reply, c));
    // 207 bytes is the shortest reply accepted. The bind index at 211 lies beyond it, so the 3
    // from the earlier parse must give way to 0.
    reply.resize(207);
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParsePollReply(reply, c));
    EXPECT_EQ(0, c.bindIndex);
    EXPECT_EQ(0, c.bytes[207]); // nothing stale past the end
}
} // namespace
