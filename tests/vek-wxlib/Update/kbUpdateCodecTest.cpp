/*
 * Pins the byte layout of the update protocol in both directions. Requests are compared with
 * literal bytes; replies are built by hand, then shortened or altered to find where the parsers
 * stop reading. The messages share an eight-byte header: four magic bytes, a command with its high
 * byte first, and two zeros. Later fields mostly keep the high byte first, but block numbers go
 * low byte first, and the IP settings send their octets in reverse.
 */
#include "Update/kbUpdateCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Turns the fixed-size arrays of the builders into vectors, so that results of different lengths
// compare with one kind of literal.
template <std::size_t N> Bytes ToBytes(const std::array<std::uint8_t, N>& a)
{
    return Bytes(a.begin(), a.end());
}

// Builds an info reply with the name at 8, serial at 32, mask at 44, platform at 48, firmware text
// at 56 and gateway at 182. The address at 40 stays zero unless a test fills it in. Bytes that are
// not set are zero and so end the name and the version text.
Bytes InfoReply(std::size_t size)
{
    Bytes d(size, 0);
    const std::uint8_t header[] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x11, 0, 0};
    std::copy(std::begin(header), std::end(header), d.begin());
    const char name[] = "Stage Left";
    std::copy(name, name + 10, d.begin() + 8);
    d[32] = 0x01; // serial 0x0123
    d[33] = 0x23;
    d[44] = 255, d[45] = 255, d[46] = 255, d[47] = 0;
    d[48] = 0x00; // platform 0x0042
    d[49] = 0x42;
    // The version takes bytes 56 to 59. Shorter replies go without it, and the tests of 57 and 58
    // bytes put their own marks there.
    if (size >= 60)
    {
        const char version[] = "V2.1";
        std::copy(version, version + 4, d.begin() + 56);
    }
    if (size >= 186)
        d[182] = 10, d[183] = 0, d[184] = 0, d[185] = 1;
    return d;
}

TEST(kbUpdateCodec, BuildersGiveTheGoldenBytes)
{
    EXPECT_EQ(ToBytes(kbUpdate::BuildScanRequest()),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x10, 0, 0}));
    // The address is sent high byte first: 0xC6120002 goes out as 198, 18, 0, 2.
    EXPECT_EQ(ToBytes(kbUpdate::BuildConnect(0xC6120002u)),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x20, 0, 0, 198, 18, 0, 2}));
    EXPECT_EQ(ToBytes(kbUpdate::BuildDisconnect(0xC6120002u)),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x30, 0, 0, 198, 18, 0, 2}));
    EXPECT_EQ(ToBytes(kbUpdate::BuildErase({0xDE, 0xAD, 0xBE, 0xEF})),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x01, 0x40, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(kbUpdateCodec, IpSettingsCarryTheOctetsFourthFirst)
{
    // 192.168.1.20 / 255.255.255.0 / 192.168.1.1 in table order (first octet lowest).
    const auto m = kbUpdate::BuildIpSettings(0x0123, 0x0042, 0x1401A8C0u, 0x00FFFFFFu,
                                             0x0101A8C0u);
    ASSERT_EQ(m.size(), 282u);
    // After the header come serial, platform and two zeros, then address, mask and gateway from
    // byte 14. A table-order value written high byte first puts the fourth octet in front:
    // 0x1401A8C0 becomes 20, 1, 168, 192.
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 26),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x88, 0, 0, 0x01, 0x23, 0x00, 0x42, 0, 0, 20,
                     1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192}));
    EXPECT_TRUE(std::all_of(m.begin() + 26, m.end(), [](std::uint8_t b) { return b == 0; }));
    // With zero addresses nothing but zeros follows byte 14; this is the form for dynamic
    // addressing.
    const auto dynamic = kbUpdate::BuildIpSettings(7, 8, 0, 0, 0);
    EXPECT_TRUE(std::all_of(dynamic.begin() + 14, dynamic.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

TEST(kbUpdateCodec, BlocksAreNumberedFromTwoAndPaddedWithZeros)
{
    Bytes image(1000);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t offset : {0u, 256u, 512u, 768u})
    {
        const auto b = kbUpdate::BuildBlock(image, offset);
        // The number in bytes 8 to 11 is low byte first and starts at 2, so offset 768 gives 768 /
        // 256 + 2 = 5.
        const std::uint32_t number = b[8] | (b[9] << 8) | (b[10] << 16) | (b[11] << 24);
        EXPECT_EQ(number, offset / 256 + 2);
        EXPECT_EQ(b[4], 0x02);
        EXPECT_EQ(b[5], 0x50);
        // These two bytes stay 01 00 for the last block as well, although it carries just 232
        // bytes of the image.
        EXPECT_EQ(b[12], 0x01);
        EXPECT_EQ(b[13], 0x00);
        const std::size_t n = std::min<std::size_t>(256, image.size() - offset);
        EXPECT_TRUE(std::equal(b.begin() + 14, b.begin() + 14 + static_cast<long>(n),
                               image.begin() + static_cast<long>(offset)));
        EXPECT_TRUE(std::all_of(b.begin() + 14 + static_cast<long>(n), b.end(),
                                [](std::uint8_t x) { return x == 0; }));
    }
    // The last of the four carries the 232 bytes that remain.
    EXPECT_EQ(image.size() - 768, 232u);
}

TEST(kbUpdateCodec, ReplyHeaderIsChecked)
{
    // The command is read high byte first, so 02 52 gives 0x252. Bytes after the header do not
    // matter, but a short header, a wrong magic byte or a nonzero byte 6 or 7 gives no command.
    struct Case
    {
        Bytes datagram;
        std::optional<std::uint16_t> command;
    } cases[] = {
        {{0x12, 0x34, 0x56, 0x78, 0x00, 0x21, 0, 0}, 0x21},
        {{0x12, 0x34, 0x56, 0x78, 0x02, 0x52, 0, 0, 9}, 0x252},
        {{0x12, 0x34, 0x56, 0x78, 0x00, 0x21, 0}, std::nullopt},    // short
        {{0x12, 0x34, 0x56, 0x79, 0x00, 0x21, 0, 0}, std::nullopt}, // magic
        {{0x12, 0x34, 0x56, 0x78, 0x00, 0x21, 1, 0}, std::nullopt}, // bytes 6-7 not zero
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kbUpdate::ReplyCommand(c.datagram), c.command);
}

TEST(kbUpdateCodec, InfoReplyFieldsAreReadWithinTheDatagram)
{
    const auto full = kbUpdate::ParseInfoReply(InfoReply(200));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, "Stage Left");
    EXPECT_EQ(full->serial, 0x0123);
    EXPECT_EQ(full->mask, 0xFFFFFF00u);
    EXPECT_EQ(full->platform, 0x0042);
    EXPECT_EQ(full->platformBytes, (std::array<std::uint8_t, 2>{0x00, 0x42}));
    EXPECT_EQ(full->firmware, "V2.1");
    EXPECT_FALSE(full->noFirmware);
    EXPECT_EQ(full->gateway, 0x0A000001u);

    // Shorter than the gateway: gateway 0; the version runs to the datagram's end.
    const auto noGateway = kbUpdate::ParseInfoReply(InfoReply(60));
    ASSERT_TRUE(noGateway);
    EXPECT_EQ(noGateway->gateway, 0u);
    EXPECT_EQ(noGateway->firmware, "V2.1");

    // Without a second argument the parser asks for at least 50 bytes, enough to hold the platform
    // in bytes 48 and 49.
    EXPECT_TRUE(kbUpdate::ParseInfoReply(InfoReply(50)));
    EXPECT_FALSE(kbUpdate::ParseInfoReply(InfoReply(49)));
    Bytes notInfo = InfoReply(200);
    // This turns the command into 0x0021, so a valid header with another command is not taken for
    // an info reply.
    notInfo[5] = 0x21;
    EXPECT_FALSE(kbUpdate::ParseInfoReply(notInfo));

    // A name without its zero byte stops at the serial number.
    Bytes longName = InfoReply(200);
    std::fill(longName.begin() + 8, longName.begin() + 32, 'A');
    EXPECT_EQ(kbUpdate::ParseInfoReply(longName)->name, std::string(24, 'A'));
}

TEST(kbUpdateCodec, FirmwareTextMarks)
{
    Bytes blank = InfoReply(200);
    // A first byte of FF in the firmware field means that no firmware is present.
    blank[56] = 0xFF;
    EXPECT_TRUE(kbUpdate::ParseInfoReply(blank)->noFirmware);
    Bytes marked = InfoReply(200);
    // A leading 55 AA is a mark and not part of the text, so "V3" remains.
    const std::uint8_t text[] = {0x55, 0xAA, 'V', '3', 0};
    std::copy(std::begin(text), std::end(text), marked.begin() + 56);
    const auto f = kbUpdate::ParseInfoReply(marked);
    EXPECT_FALSE(f->noFirmware);
    EXPECT_EQ(f->firmware, "V3");
}

TEST(kbUpdateCodec, UpdaterRequestsGiveTheGoldenBytes)
{
    EXPECT_EQ(ToBytes(kbUpdate::BuildIdentify(0x0123, 0x0042)),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x00, 0x40, 0, 0, 0x01, 0x23, 0x00, 0x42, 0x13,
                     0x88}));
    EXPECT_EQ(ToBytes(kbUpdate::BuildScreenRequest()),
              (Bytes{0x12, 0x34, 0x56, 0x78, 0x0F, 0x10, 0, 0}));

    // The hardware address stands at byte 72, followed by the two 16-bit values, high byte first.
    // They end at byte 82, and the rest of the 136 bytes must be zero.
    const auto mac = kbUpdate::BuildMacAndSerial({0x00, 0x1B, 0xC5, 0x01, 0x23, 0x05}, 0x8005,
                                                 0x0007);
    ASSERT_EQ(mac.size(), 136u);
    Bytes expected(136, 0);
    const std::uint8_t head[] = {0x12, 0x34, 0x56, 0x78, 0x00, 0x80, 0, 0};
    std::copy(std::begin(head), std::end(head), expected.begin());
    const std::uint8_t fields[] = {0x00, 0x1B, 0xC5, 0x01, 0x23, 0x05, 0x80, 0x05, 0x00, 0x07};
    std::copy(std::begin(fields), std::end(fields), expected.begin() + 72);
    EXPECT_EQ(ToBytes(mac), expected);
}

TEST(kbUpdateCodec, BlockNumbersAreLittleEndian)
{
    const Bytes image(0x1100, 0xAB);
    const auto first = kbUpdate::BuildBlock(image, 0);
    EXPECT_EQ(Bytes(first.begin() + 8, first.begin() + 12), (Bytes{0x02, 0, 0, 0}));
    // Offset 0x1000 is 16 blocks in, and 16 + 2 gives 18.
    const auto later = kbUpdate::BuildBlock(image, 0x1000);
    EXPECT_EQ(Bytes(later.begin() + 8, later.begin() + 12), (Bytes{18, 0, 0, 0}));
    // Beyond 255 blocks the second byte counts.
    const Bytes big(0x20000, 1);
    // Offset 0x10000 is block 256, numbered 258 or 0x0102, which goes out as 02 01.
    const auto high = kbUpdate::BuildBlock(big, 0x10000);
    EXPECT_EQ(Bytes(high.begin() + 8, high.begin() + 12), (Bytes{0x02, 0x01, 0, 0}));
}

// The updater reads every length down to the bare header: what lies past the end is absent.
TEST(kbUpdateCodec, InfoReplyTableForTheUpdater)
{
    Bytes full = InfoReply(200);
    full[40] = 10, full[41] = 0, full[42] = 0, full[43] = 50;
    // Numbers are read whole or given as 0, while texts are cut where the datagram ends. At 58
    // bytes two characters of the version remain, "V2"; at 49 the second platform byte is missing,
    // so the platform is 0; at 12 four characters of the name are left.
    struct Case
    {
        std::size_t size;
        std::string name;
        std::uint16_t serial;
        std::uint32_t configured;
        std::uint32_t mask;
        std::uint16_t platform;
        std::string firmware;
        std::uint32_t gateway;
    } cases[] = {
        {200, "Stage Left", 0x0123, 0x0A000032u, 0xFFFFFF00u, 0x42, "V2.1", 0x0A000001u},
        {186, "Stage Left", 0x0123, 0x0A000032u, 0xFFFFFF00u, 0x42, "V2.1", 0x0A000001u},
        {185, "Stage Left", 0x0123, 0x0A000032u, 0xFFFFFF00u, 0x42, "V2.1", 0},
        {182, "Stage Left", 0x0123, 0x0A000032u, 0xFFFFFF00u, 0x42, "V2.1", 0},
        {58, "Stage Left", 0x0123, 0x0A000032u, 0xFFFFFF00u, 0x42, "V2", 0},
        {49, "Stage Left", 0x0123, 0x0A000032u, 0xFFFFFF00u, 0, "", 0},
        {47, "Stage Left", 0x0123, 0x0A000032u, 0, 0, "", 0},
        {43, "Stage Left", 0x0123, 0, 0, 0, "", 0},
        {33, "Stage Left", 0, 0, 0, 0, "", 0},
        {12, "Stag", 0, 0, 0, 0, "", 0},
        {8, "", 0, 0, 0, 0, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const Bytes d(full.begin(), full.begin() + static_cast<long>(c.size));
        // The second argument lowers the least accepted length from 50 bytes to the bare header of
        // 8.
        const auto f = kbUpdate::ParseInfoReply(d, kbUpdate::HeaderSize);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->name, c.name);
        EXPECT_EQ(f->serial, c.serial);
        EXPECT_EQ(f->configuredAddress, c.configured);
        EXPECT_EQ(f->mask, c.mask);
        EXPECT_EQ(f->platform, c.platform);
        EXPECT_EQ(f->firmware, c.firmware);
        EXPECT_EQ(f->gateway, c.gateway);
    }
    EXPECT_FALSE(kbUpdate::ParseInfoReply(Bytes(full.begin(), full.begin() + 7),
                                          kbUpdate::HeaderSize));
    // Every length: a field counts only when the datagram holds all of it.
    for (std::size_t size = 8; size <= full.size(); ++size)
    {
        SCOPED_TRACE(size);
        const Bytes d(full.begin(), full.begin() + static_cast<long>(size));
        const auto f = kbUpdate::ParseInfoReply(d, kbUpdate::HeaderSize);
        ASSERT_TRUE(f);
        // Each threshold is the field's offset plus its width: 32 + 2 for the serial, 40 + 4 for
        // the address, 44 + 4 for the mask, 48 + 2 for the platform and 182 + 4 for the gateway.
        EXPECT_EQ(f->serial, size >= 34 ? 0x0123 : 0);
        EXPECT_EQ(f->configuredAddress, size >= 44 ? 0x0A000032u : 0u);
        EXPECT_EQ(f->mask, size >= 48 ? 0xFFFFFF00u : 0u);
        EXPECT_EQ(f->platform, size >= 50 ? 0x42 : 0);
        EXPECT_EQ(f->gateway, size >= 186 ? 0x0A000001u : 0u);
        EXPECT_LE(f->name.size(), size - 8);
        // The condition keeps the unsigned size - 56 from wrapping round in short datagrams. For
        // long ones substr stops at the four characters there are.
        EXPECT_EQ(f->firmware, std::string("V2.1").substr(0, size > 56 ? size - 56 : 0));
    }
    // Marks of the firmware field at the shortest lengths that hold them.
    Bytes blank = InfoReply(57);
    blank[56] = 0xFF;
    EXPECT_TRUE(kbUpdate::ParseInfoReply(blank, kbUpdate::HeaderSize)->noFirmware);
    Bytes markOnly = InfoReply(58);
    markOnly[56] = 0x55, markOnly[57] = 0xAA;
    const auto marked = kbUpdate::ParseInfoReply(markOnly, kbUpdate::HeaderSize);
    // A mark with no text after it still counts as firmware, with an empty version.
    EXPECT_FALSE(marked->noFirmware);
    EXPECT_EQ(marked->firmware, "");
    // A firmware text without its zero byte ends where the gateway starts.
    Bytes longText = InfoReply(200);
    // The field runs from 56 up to 182, which makes 126 characters.
    std::fill(longText.begin() + 56, longText.begin() + 182, 'x');
    EXPECT_EQ(kbUpdate::ParseInfoReply(longText)->firmware, std::string(126, 'x'));
}

TEST(kbUpdateCodec, ScreenReplyIsCheckedAgainstItsLength)
{
    // The length is 16 bytes before the pixels, 128 * 64 / 8 = 1024 bytes of pixels at one bit
    // each, and 8 bytes of colours.
    Bytes d(1048, 0);
    const std::uint8_t head[] = {0x12, 0x34, 0x56, 0x78, 0x0F, 0x11, 0, 0, 0, 128, 0, 64};
    std::copy(std::begin(head), std::end(head), d.begin());
    // Bytes 16 and 1039 are the first and last of the pixels; distinct values there show a shift
    // at either end.
    d[16] = 0x01;
    d[1039] = 0x80;
    const std::uint8_t colours[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    std::copy(std::begin(colours), std::end(colours), d.begin() + 1040);
    const auto f = kbUpdate::ParseScreenReply(d);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width, 128);
    EXPECT_EQ(f->height, 64);
    EXPECT_EQ(f->pixels.size(), 1024u);
    EXPECT_EQ(f->pixels.front(), 0x01);
    EXPECT_EQ(f->pixels.back(), 0x80);
    EXPECT_EQ(Bytes(f->colours.begin(), f->colours.end()), Bytes(std::begin(colours), std::end(colours)));

    // One byte less cuts into the colours, and the whole reply is refused.
    EXPECT_FALSE(kbUpdate::ParseScreenReply(Bytes(d.begin(), d.end() - 1)));
    // A smaller picture than the datagram could hold is accepted, but a zero side is not. 128 x 72
    // needs 16 + 1152 + 8 = 1176 bytes, more than the 1048 there are.
    struct Size
    {
        std::uint16_t width, height;
        bool accepted;
    } sizes[] = {{128, 64, true}, {64, 32, true}, {0, 64, false}, {128, 0, false},
                 {128, 72, false}, // pixels run past the datagram
                 {256, 72, false}, // would not fit the bitmap
                 {0xFFFF, 0xFFFF, false}};
    for (const auto& s : sizes)
    {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Bytes r = d;
        r[8] = static_cast<std::uint8_t>(s.width >> 8), r[9] = static_cast<std::uint8_t>(s.width);
        r[10] = static_cast<std::uint8_t>(s.height >> 8),
        r[11] = static_cast<std::uint8_t>(s.height);
        // 256 x 72 needs 16 + 2304 + 8 = 2328 bytes. With 2400 the length suffices, so the refusal
        // must come from the limit on the picture's size.
        if (s.width == 256)
            r.resize(2400);
        EXPECT_EQ(kbUpdate::ParseScreenReply(r).has_value(), s.accepted);
    }
}
} // namespace
