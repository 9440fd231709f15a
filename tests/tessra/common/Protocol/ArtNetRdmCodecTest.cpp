#include <gtest/gtest.h>

#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsRdmMessage.h"
#include "support/ByteAssert.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

TEST(ArtNetRdmCodec, TodRequestIsFiftySixBytesWithNetAndAddressOfThePort)
{
    // Port address 0x123: Net 1, Sub-Net 2, Universe 3.
    const Bytes expected = testing_support::Hex(
        "41 72 74 2D 4E 65 74 00 00 80 00 0E 00 00 00 00 00 00 00 00 00 01 00 01 23 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00");
    ASSERT_EQ(56u, expected.size());
    EXPECT_BYTES_EQ(expected, tsArtNetCodec::BuildTodRequest(0x123));
    const Bytes top = tsArtNetCodec::BuildTodRequest(0x7FFF);
    EXPECT_EQ(0x7F, top[21]);
    EXPECT_EQ(0xFF, top[24]);
}

TEST(ArtNetRdmCodec, TodDataReadsBigEndianUidsAndItsPortAddress)
{
    const tsArtTodUid uids[] = {tsArtTodUid::Make(0x7A70, 0x12345678),
                                tsArtTodUid::Make(0x0001, 0xFFFFFFFE)};
    const Bytes packet = tsArtNetCodec::BuildTodData(0x0205, uids);
    tsArtTodData tod;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseTodData(packet, tod));
    EXPECT_EQ(0x0205, tod.portAddress);
    ASSERT_EQ(2u, tod.uids.size());
    EXPECT_EQ(0x7A70, tod.uids[0].manufacturer);
    EXPECT_EQ(0x12345678u, tod.uids[0].device);
    EXPECT_EQ(0xFFFFFFFEu, tod.uids[1].device);
    EXPECT_EQ(uids[1].bytes, tod.uids[1].bytes);
}

TEST(ArtNetRdmCodec, TodDataCountIsBoundedByTheDatagram)
{
    const tsArtTodUid uids[] = {tsArtTodUid::Make(1, 1), tsArtTodUid::Make(1, 2),
                                tsArtTodUid::Make(1, 3)};
    Bytes packet = tsArtNetCodec::BuildTodData(0, uids);
    struct Case
    {
        const char* name;
        std::uint8_t declared;
        std::size_t cut; ///< bytes taken off the end
        std::size_t expected;
    };
    const Case cases[] = {
        {"count as sent", 3, 0, 3},
        {"count claims more than present", 255, 0, 3},
        {"half a UID at the end", 3, 3, 2},
        {"count below what is present", 1, 0, 1},
        {"count 0", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes p = packet;
        p[27] = c.declared;
        p.resize(p.size() - c.cut);
        tsArtTodData tod;
        ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseTodData(p, tod));
        EXPECT_EQ(c.expected, tod.uids.size());
    }
    for (std::size_t n = 0; n < tsArtNetCodec::TodDataUidOffset; ++n)
    {
        SCOPED_TRACE(n);
        tsArtTodData tod;
        EXPECT_NE(tsArtNetError::None,
                  tsArtNetCodec::ParseTodData(std::span(packet).first(n), tod));
    }
}

TEST(ArtNetRdmCodec, ArtRdmCarriesTheFrameFromOffsetTwentyFourAndShortOnesAreRefused)
{
    tsRdmRequest request{};
    const tsRdmUid uid{0x7A, 0x70, 0, 0, 0, 9};
    ASSERT_TRUE(BuildRdmRequest(request, uid, 0, tsRdm::GetCommand, 0x0082, {}));
    const Bytes frame = FrameRdmRequest(request);
    const Bytes packet =
        tsArtNetCodec::BuildArtRdm(0x0123, std::span(frame).subspan(1)); // no START code
    EXPECT_BYTES_EQ(testing_support::Hex("41 72 74 2D 4E 65 74 00 00 83 00 0E 01"),
                    Bytes(packet.begin(), packet.begin() + 13));
    EXPECT_EQ(0x01, packet[21]);
    EXPECT_EQ(0x23, packet[23]);
    EXPECT_EQ(24u + frame.size() - 1, packet.size());

    std::span<const std::uint8_t> message;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseArtRdm(packet, message));
    EXPECT_EQ(tsRdm::SubStartCode, message[0]);
    EXPECT_TRUE(std::equal(uid.begin(), uid.end(), message.begin() + tsRdm::OffsetDestination));

    // Fewer than an RDM header's bytes after offset 24: nothing to read a source UID from.
    const std::size_t least = 24 + tsRdm::HeaderBytes;
    EXPECT_EQ(tsArtNetError::TooShort,
              tsArtNetCodec::ParseArtRdm(std::span(packet).first(least - 1), message));
    EXPECT_EQ(tsArtNetError::None,
              tsArtNetCodec::ParseArtRdm(std::span(packet).first(least), message));
    EXPECT_EQ(tsRdm::HeaderBytes, message.size());
}
} // namespace
