/*
 * Checks how RDM traffic is packed into Art-Net datagrams: requests for a table of devices, the
 * table data sent back, and the RDM messages themselves. Fixed hex dumps pin the byte layout,
 * since a build followed by a parse would not notice a mistake shared by both sides. The remaining
 * tests feed built packets to the parser, then shorten them or alter single bytes. Cut headers are
 * refused, whereas a device list that is too short for its count is read as far as it goes.
 */
#include <gtest/gtest.h>

#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsRdmMessage.h"
#include "support/ByteAssert.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The 56 bytes are a header of 24 and 32 address slots of one byte each. The Net stands in byte
// 21, the command in 22, the address count in 23 and the first address in 24, so 0x123 becomes 01
// in byte 21 and 23 in byte 24.
TEST(ArtNetRdmCodec, TodRequestIsFiftySixBytesWithNetAndAddressOfThePort)
{
    // Port address 0x123: Net 1, Sub-Net 2, Universe 3.
    const Bytes expected = testing_support::Hex(
        "41 72 74 2D 4E 65 74 00 00 80 00 0E 00 00 00 00 00 00 00 00 00 01 00 01 23 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00");
    ASSERT_EQ(56u, expected.size());
    EXPECT_BYTES_EQ(expected, tsArtNetCodec::BuildTodRequest(0x123));
    // The highest 15-bit address fills both parts: 0x7F for the Net and 0xFF for the low byte.
    const Bytes top = tsArtNetCodec::BuildTodRequest(0x7FFF);
    EXPECT_EQ(0x7F, top[21]);
    EXPECT_EQ(0xFF, top[24]);
}

TEST(ArtNetRdmCodec, TodRequestsCarryEveryAddressOnceAndOneNetEach)
{
    // Two ports of Net 0 and one of Net 1: two requests, the first with two addresses.
    const std::uint16_t three[] = {0x0001, 0x0002, 0x0001, 0x0105};
    // The repeated 0x0001 is sent once. A request has room for one Net only, so 0x0105 needs its
    // own, with 01 as the Net and 05 as the address.
    const auto requests = tsArtNetCodec::BuildTodRequests(three);
    ASSERT_EQ(2u, requests.size());
    const Bytes first = testing_support::Hex(
        "41 72 74 2D 4E 65 74 00 00 80 00 0E 00 00 00 00 00 00 00 00 00 00 00 02 01 "
        "02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00");
    EXPECT_BYTES_EQ(first, requests[0]);
    EXPECT_EQ(56u, requests[1].size());
    EXPECT_EQ(0x01, requests[1][21]);
    EXPECT_EQ(1, requests[1][23]);
    EXPECT_EQ(0x05, requests[1][24]);

    struct Case
    {
        const char* name;
        std::vector<std::uint16_t> addresses;
        std::vector<std::vector<std::uint16_t>> expected; ///< the addresses of each request
    };
    std::vector<std::uint16_t> many;
    for (std::uint16_t a = 0; a < 33; ++a)
    {
        // Gives 0x0200 to 0x0220, all in Net 2 and one more than the 32 slots of a request, so the
        // last one spills into a second request.
        many.push_back(static_cast<std::uint16_t>(0x0200 | a));
    }
    // No addresses give no request at all, not an empty one. Nets come in order of first
    // appearance: 0x0301, 0x0001, 0x0302 puts both addresses of Net 3 in the first request and Net
    // 0 in the second. 0x8001 loses its top bit, becomes 0x0001 and then counts as a duplicate.
    const Case cases[] = {
        {"one", {0x0123}, {{0x0123}}},
        {"none", {}, {}},
        {"Nets taken in their order", {0x0301, 0x0001, 0x0302}, {{0x0301, 0x0302}, {0x0001}}},
        {"33 of one Net: 32 and 1",
         many,
         {std::vector<std::uint16_t>(many.begin(), many.begin() + 32), {0x0220}}},
        {"bit 15 is not part of the address", {0x8001, 0x0001}, {{0x0001}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto built = tsArtNetCodec::BuildTodRequests(c.addresses);
        // Has to stop the test on a mismatch, because the loop below indexes the expected lists by
        // the number of built requests.
        ASSERT_EQ(c.expected.size(), built.size());
        for (std::size_t i = 0; i < built.size(); ++i)
        {
            tsArtTodRequest parsed;
            ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseTodRequest(built[i], parsed));
            EXPECT_EQ(0, parsed.command);
            EXPECT_EQ(c.expected[i], parsed.portAddresses);
        }
    }
}

TEST(ArtNetRdmCodec, TodRequestsShortOrOverfullAreRefused)
{
    const std::uint16_t two[] = {0x0407, 0x0408};
    Bytes request = tsArtNetCodec::BuildTodRequests(two).front();
    // 24 header bytes plus two addresses: the parser accepts a request without the unused slots.
    request.resize(26); // exactly its two addresses
    tsArtTodRequest parsed;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseTodRequest(request, parsed));
    EXPECT_EQ((std::vector<std::uint16_t>{0x0407, 0x0408}), parsed.portAddresses);
    // Lengths 24 and 25 hold the whole header but fewer than the two addresses it declares, and
    // are refused too.
    for (std::size_t n = 0; n < request.size(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_NE(tsArtNetError::None,
                  tsArtNetCodec::ParseTodRequest(std::span(request).first(n), parsed));
    }
    Bytes overfull = tsArtNetCodec::BuildTodRequest(1);
    // One more than the 32 slots, and also more than the 56 bytes can hold.
    overfull[23] = 33;
    EXPECT_EQ(tsArtNetError::LengthMismatch, tsArtNetCodec::ParseTodRequest(overfull, parsed));
    Bytes badId = tsArtNetCodec::BuildTodRequest(1);
    badId[0] = 'a';
    EXPECT_EQ(tsArtNetError::BadId, tsArtNetCodec::ParseTodRequest(badId, parsed));
}

TEST(ArtNetRdmCodec, TodDataReadsBigEndianUidsAndItsPortAddress)
{
    // The bytes within each number mostly differ, so a swapped byte order would change the values
    // read back.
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

// The number of UIDs read is the smaller of the declared count in byte 27 and the whole six-byte
// UIDs present. Three UIDs are 18 bytes; with 3 cut off, 15 remain, which hold two. Unlike in a
// request, a count that is too high is no error here.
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
    // The frame begins with the START code, which ArtRdm does not carry. Dropping it makes the
    // sub-start code the first byte of the message.
    const Bytes frame = FrameRdmRequest(request);
    const Bytes packet =
        tsArtNetCodec::BuildArtRdm(0x0123, std::span(frame).subspan(1)); // no START code
    EXPECT_BYTES_EQ(testing_support::Hex("41 72 74 2D 4E 65 74 00 00 83 00 0E 01"),
                    Bytes(packet.begin(), packet.begin() + 13));
    EXPECT_EQ(0x01, packet[21]);
    // The low address byte is in 23 here, where a table request keeps its address count.
    EXPECT_EQ(0x23, packet[23]);
    EXPECT_EQ(24u + frame.size() - 1, packet.size());

    // A span owns nothing, so the packet has to outlive every use of the message.
    std::span<const std::uint8_t> message;
    ASSERT_EQ(tsArtNetError::None, tsArtNetCodec::ParseArtRdm(packet, message));
    EXPECT_EQ(tsRdm::SubStartCode, message[0]);
    EXPECT_TRUE(std::equal(uid.begin(), uid.end(), message.begin() + tsRdm::OffsetDestination));

    // Fewer than an RDM header's bytes after offset 24: nothing to read a source UID from.
    const std::size_t least = 24 + tsRdm::HeaderBytes;
    EXPECT_EQ(tsArtNetError::TooShort,
              tsArtNetCodec::ParseArtRdm(std::span(packet).first(least - 1), message));
    // The header alone is enough for this parser; it does not compare the message with its own
    // length field.
    EXPECT_EQ(tsArtNetError::None,
              tsArtNetCodec::ParseArtRdm(std::span(packet).first(least), message));
    EXPECT_EQ(tsRdm::HeaderBytes, message.size());
}
} // namespace
