/*
 * Turns update commands into datagrams of fixed size and reads replies back into structs. Each
 * builder starts from a zeroed array, writes the common header and then puts its fields at fixed
 * offsets, so bytes it does not set go out as zero. Both parsers first pass the datagram through
 * ReplyCommand and then check its length before reading fields. Nothing is kept between calls; the
 * order of the messages is up to the caller.
 */
#include "Update/kbUpdateCodec.h"

#include <algorithm>

namespace kbUpdate
{
namespace
{
// Leaves bytes 6 and 7 alone; they are zero only because the callers zero the array first.
template <std::size_t N> void PutHeader(std::array<std::uint8_t, N>& out, std::uint16_t command)
{
    out[0] = 0x12;
    out[1] = 0x34;
    out[2] = 0x56;
    out[3] = 0x78;
    out[4] = static_cast<std::uint8_t>(command >> 8);
    out[5] = static_cast<std::uint8_t>(command & 0xFF);
}
template <std::size_t N>
void PutBe32(std::array<std::uint8_t, N>& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value >> 24);
    out[at + 1] = static_cast<std::uint8_t>(value >> 16);
    out[at + 2] = static_cast<std::uint8_t>(value >> 8);
    out[at + 3] = static_cast<std::uint8_t>(value);
}
// Does no length check: the caller must know that four bytes from at lie within d, or use
// Be32Within.
std::uint32_t Be32(std::span<const std::uint8_t> d, std::size_t at)
{
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) |
           (std::uint32_t{d[at + 2]} << 8) | std::uint32_t{d[at + 3]};
}
std::uint16_t Be16(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
template <std::size_t N>
void PutBe16(std::array<std::uint8_t, N>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}
/// A field that does not fit into the datagram reads as 0.
std::uint32_t Be32Within(std::span<const std::uint8_t> d, std::size_t at)
{
    return d.size() >= at + 4 ? Be32(d, at) : 0;
}
std::uint16_t Be16Within(std::span<const std::uint8_t> d, std::size_t at)
{
    return d.size() >= at + 2 ? Be16(d, at) : 0;
}
/// A text from at up to its zero byte or the datagram's end.
std::string TextAt(std::span<const std::uint8_t> d, std::size_t at)
{
    std::string text;
    for (std::size_t i = at; i < d.size() && d[i] != 0; ++i)
        text.push_back(static_cast<char>(d[i]));
    return text;
}
} // namespace

std::array<std::uint8_t, 8> BuildScanRequest()
{
    std::array<std::uint8_t, 8> out{};
    PutHeader(out, ScanRequest);
    return out;
}

std::array<std::uint8_t, 12> BuildConnect(std::uint32_t target)
{
    std::array<std::uint8_t, 12> out{};
    PutHeader(out, Connect);
    PutBe32(out, 8, target);
    return out;
}

std::array<std::uint8_t, 12> BuildDisconnect(std::uint32_t target)
{
    std::array<std::uint8_t, 12> out{};
    PutHeader(out, Disconnect);
    PutBe32(out, 8, target);
    return out;
}

std::array<std::uint8_t, 12> BuildErase(std::array<std::uint8_t, 4> parameter)
{
    std::array<std::uint8_t, 12> out{};
    PutHeader(out, Erase);
    std::copy(parameter.begin(), parameter.end(), out.begin() + 8);
    return out;
}

// An offset should be a multiple of BlockSize, since the number comes from a division that drops
// the remainder. The image bytes fill 14 to 269 at most and the rest of the datagram stays zero.
std::array<std::uint8_t, 526> BuildBlock(std::span<const std::uint8_t> image, std::size_t offset)
{
    std::array<std::uint8_t, 526> out{};
    PutHeader(out, WriteBlock);
    // Numbering starts at 2, so offset 512 is block 4. Unlike the other numbers here it goes out
    // lowest byte first: offset 76800 is block 302, 0x12E, sent as 2E 01 00 00.
    const auto number = static_cast<std::uint32_t>(offset / BlockSize + 2);
    out[8] = static_cast<std::uint8_t>(number);
    out[9] = static_cast<std::uint8_t>(number >> 8);
    out[10] = static_cast<std::uint8_t>(number >> 16);
    out[11] = static_cast<std::uint8_t>(number >> 24);
    out[12] = 0x01; // 256, big-endian
    out[13] = 0x00;
    // Without this test the subtraction below would wrap for an offset past the end. For a
    // 1000-byte image, offset 768 copies 232 bytes and leaves 24 zero.
    if (offset < image.size())
    {
        const std::size_t n = std::min(BlockSize, image.size() - offset);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin() + 14);
    }
    return out;
}

std::array<std::uint8_t, 282> BuildIpSettings(std::uint16_t serial, std::uint16_t platform,
                                              std::uint32_t address, std::uint32_t mask,
                                              std::uint32_t gateway)
{
    std::array<std::uint8_t, 282> out{};
    PutHeader(out, IpSettings);
    out[8] = static_cast<std::uint8_t>(serial >> 8);
    out[9] = static_cast<std::uint8_t>(serial & 0xFF);
    out[10] = static_cast<std::uint8_t>(platform >> 8);
    out[11] = static_cast<std::uint8_t>(platform & 0xFF);
    // Table order written most significant byte first: the fourth octet leads.
    PutBe32(out, 14, address);
    // The three addresses stand back to back from byte 14; bytes 12 and 13 before them stay zero.
    PutBe32(out, 18, mask);
    PutBe32(out, 22, gateway);
    return out;
}

std::array<std::uint8_t, 14> BuildIdentify(std::uint16_t serial, std::uint16_t platform,
                                           std::uint16_t time)
{
    std::array<std::uint8_t, 14> out{};
    PutHeader(out, Identify);
    PutBe16(out, 8, serial);
    PutBe16(out, 10, platform);
    PutBe16(out, 12, time);
    return out;
}

std::array<std::uint8_t, 136> BuildMacAndSerial(std::array<std::uint8_t, 6> mac,
                                                std::uint16_t serial, std::uint16_t platform)
{
    std::array<std::uint8_t, 136> out{};
    PutHeader(out, MacAndSerial);
    // The MAC fills bytes 72 to 77, directly before the serial number at 78.
    std::copy(mac.begin(), mac.end(), out.begin() + 72);
    PutBe16(out, 78, serial);
    PutBe16(out, 80, platform);
    return out;
}

std::array<std::uint8_t, 8> BuildScreenRequest()
{
    std::array<std::uint8_t, 8> out{};
    PutHeader(out, ScreenRequest);
    return out;
}

std::optional<std::uint16_t> ReplyCommand(std::span<const std::uint8_t> d)
{
    // The length test must come first, as it guards the fixed indexes after it.
    if (d.size() < HeaderSize || d[0] != 0x12 || d[1] != 0x34 || d[2] != 0x56 || d[3] != 0x78 ||
        d[6] != 0 || d[7] != 0)
        return std::nullopt;
    return Be16(d, 4);
}

std::optional<InfoReplyFields> ParseInfoReply(std::span<const std::uint8_t> d,
                                              std::size_t minimum)
{
    const auto command = ReplyCommand(d);
    // A caller may pass a smaller minimum to accept shorter replies. With 40 bytes, name and
    // serial are still read, while the address at 40 and the fields after it keep their zero or
    // empty values.
    if (!command || *command != InfoReply || d.size() < std::max(minimum, HeaderSize))
        return std::nullopt;
    InfoReplyFields f;
    // Cutting the view at byte 32 limits the name to 24 bytes, so one without a zero byte cannot
    // run on into the serial number.
    f.name = TextAt(d.first(std::min<std::size_t>(d.size(), 32)), 8);
    f.serial = Be16Within(d, 32);
    f.configuredAddress = Be32Within(d, 40);
    f.mask = Be32Within(d, 44);
    f.platform = Be16Within(d, 48);
    if (d.size() >= 50)
        f.platformBytes = {d[48], d[49]};
    if (d.size() > 56)
    {
        if (d[56] == 0xFF)
            f.noFirmware = true;
        else
        {
            // Only the full pair 55 AA is skipped; otherwise the text starts at byte 56. The cut
            // at 182 keeps it out of the gateway field.
            std::size_t at = 56;
            if (d.size() >= 58 && d[56] == 0x55 && d[57] == 0xAA)
                at = 58;
            f.firmware = TextAt(d.first(std::min<std::size_t>(d.size(), 182)), at);
        }
    }
    if (d.size() >= 186)
        f.gateway = Be32(d, 182);
    return f;
}

std::optional<ScreenReplyFields> ParseScreenReply(std::span<const std::uint8_t> d)
{
    const auto command = ReplyCommand(d);
    // MinScreenReply also covers the size fields and the eight colour bytes up to 1047, so they
    // are read below without further checks.
    if (!command || *command != ScreenReply || d.size() < MinScreenReply)
        return std::nullopt;
    ScreenReplyFields f;
    f.width = Be16(d, 8);
    f.height = Be16(d, 10);
    // A partly filled last page takes full space: 128 x 60 gives 8 pages and 1024 pixel bytes, as
    // 128 x 64 does. Width and height are widened first, so the products are not limited to int.
    const std::size_t pages = (std::size_t{f.height} + 7) / 8;
    const std::size_t pixelBytes = std::size_t{f.width} * pages;
    // Size at one bit per pixel, with each row rounded up to whole bytes and the height to whole
    // pages: 128 x 64 gives 16 * 8 * 8 = 1024.
    const std::size_t bitmapBytes = (std::size_t{f.width} + 7) / 8 * pages * 8;
    if (f.width == 0 || f.height == 0 || ScreenPixels + pixelBytes > d.size() ||
        bitmapBytes > MaxScreenBitmap)
        return std::nullopt;
    f.pixels = d.subspan(ScreenPixels, pixelBytes);
    std::copy_n(d.begin() + ScreenColours, 8, f.colours.begin());
    return f;
}

std::string AddressText(std::uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
}
} // namespace kbUpdate
