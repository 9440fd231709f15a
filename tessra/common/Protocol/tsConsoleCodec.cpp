/*
 * Turns raw console datagrams of an older and a newer protocol into addresses, packet types, flags
 * and UTF-8 names. The parsers compare the datagram's size with a minimum before touching a field,
 * because the byte reader gives 0 for a read past the end and its Ok() is not consulted here. Next
 * comes the packet type where one is needed, and outputs are written only once these checks pass,
 * so a refused datagram leaves the caller's values as they were. Nothing is kept between calls.
 * Addresses and text characters are big-endian, packet types little-endian.
 */
#include "Protocol/tsConsoleCodec.h"

#include "Protocol/tsByteReader.h"

namespace
{
constexpr std::size_t MA2MinSize = 4;
constexpr std::size_t MA2TypeOffset = 8;
// Covers the two type bytes at offsets 8 and 9.
constexpr std::size_t MA2TypeMinSize = 10;
constexpr std::size_t MA2SessionOffset = 13;
// The name offsets also serve as minimum sizes: a datagram ending exactly there is accepted with
// an empty name.
constexpr std::size_t MA2SessionNameOffset = 54;
constexpr std::size_t MA2ConsoleNameOffset = 69;
constexpr std::size_t MA2SecondAddressOffset = 136;
constexpr std::size_t MA2StatusMinSize = MA2SecondAddressOffset + 4;

constexpr std::size_t MA3TypeOffset = 2;
constexpr std::size_t MA3AddressOffset = 8;
constexpr std::size_t MA3MinSize = 12;
constexpr std::size_t MA3SlotOffset = 18;
constexpr std::size_t MA3FirstSessionOffset = 28;
constexpr std::size_t MA3SecondSessionOffset = 44;
constexpr std::size_t MA3SessionFieldSize = 8;
constexpr std::size_t MA3SessionNameOffset = 56;
constexpr std::size_t MA3LocationNameOffset = 88;
constexpr std::size_t MA3ShowNameOffset = 120;
constexpr std::size_t MA3ConsoleNameOffset = 184;
constexpr std::size_t MA3MacOffset = 224;
// 224 + 6 = 230 bytes, enough for every fixed field, since the MAC address lies furthest in.
constexpr std::size_t MA3ConsoleMinSize = MA3MacOffset + 6;

// Appends one code point as one to four UTF-8 bytes. The ranges are tested in ascending order, so
// the shortest form is chosen: 0x20AC falls below 0x10000 and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form; replacing them first keeps
    // the output well formed.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    {
        c = 0xFFFD;
    }
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Matches ASCII white space only. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so
// trimming byte by byte cannot cut a character apart.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Does no bounds check: the caller must already know that offset + size lies within data.
bool AllZero(std::span<const std::uint8_t> data, std::size_t offset, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[offset + i] != 0)
        {
            return false;
        }
    }
    return true;
}
} // namespace

// The sender must be given with its first octet in the top byte, as U32BE builds the packet's
// address: bytes 01 02 03 04 compare as 0x01020304.
tsConsoleError tsConsoleCodec::CheckMA2(std::span<const std::uint8_t> data, std::uint32_t sender)
{
    std::uint32_t address = 0;
    if (ParseMA2Address(data, address) != tsConsoleError::None)
    {
        return tsConsoleError::TooShort;
    }
    return address == sender ? tsConsoleError::None : tsConsoleError::AddressMismatch;
}

tsConsoleError tsConsoleCodec::ParseMA2Address(std::span<const std::uint8_t> data,
                                               std::uint32_t& address)
{
    if (data.size() < MA2MinSize)
    {
        return tsConsoleError::TooShort;
    }
    tsByteReader r(data);
    address = r.U32BE();
    return tsConsoleError::None;
}

tsConsoleError tsConsoleCodec::ParseMA3(std::span<const std::uint8_t> data,
                                        std::uint32_t& consoleAddress)
{
    // Twelve bytes reach the end of the address at offset 8, and so cover the type at offset 2 as
    // well.
    if (data.size() < MA3MinSize)
    {
        return tsConsoleError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(MA3TypeOffset);
    // Little-endian, unlike the address below: bytes 08 81 read as 0x8108.
    if (r.U16LE() != MA3ConsolePacket)
    {
        return tsConsoleError::OtherType;
    }
    r.Seek(MA3AddressOffset);
    consoleAddress = r.U32BE();
    return tsConsoleError::None;
}

tsConsoleError tsConsoleCodec::ParseMA2Type(std::span<const std::uint8_t> data,
                                            std::uint16_t& type)
{
    if (data.size() < MA2TypeMinSize)
    {
        return tsConsoleError::TooShort;
    }
    tsByteReader r(data);
    r.Seek(MA2TypeOffset);
    type = r.U16LE();
    return tsConsoleError::None;
}

tsConsoleError tsConsoleCodec::ParseMA2SessionName(std::span<const std::uint8_t> data,
                                                   tsMA2SessionName& out)
{
    std::uint16_t type = 0;
    // Size is tested before type, so a short datagram of another type gives TooShort, not
    // OtherType. The 54 bytes also cover the session byte at offset 13.
    if (data.size() < MA2SessionNameOffset || ParseMA2Type(data, type) != tsConsoleError::None)
    {
        return tsConsoleError::TooShort;
    }
    if (type != MA2SessionNameType)
    {
        return tsConsoleError::OtherType;
    }
    out.sessionByte = data[MA2SessionOffset];
    out.name = ReadText(data, MA2SessionNameOffset);
    return tsConsoleError::None;
}

tsConsoleError tsConsoleCodec::ParseMA2ConsolePacket(std::span<const std::uint8_t> data,
                                                     tsMA2ConsolePacket& out)
{
    std::uint16_t type = 0;
    if (data.size() < MA2ConsoleNameOffset || ParseMA2Type(data, type) != tsConsoleError::None)
    {
        return tsConsoleError::TooShort;
    }
    if (type != MA2ConsolePacketType)
    {
        return tsConsoleError::OtherType;
    }
    // A new reader starts at offset 0, where the address is, so no Seek is needed.
    tsByteReader r(data);
    out.address = r.U32BE();
    out.sessionByte = data[MA2SessionOffset];
    out.name = ReadText(data, MA2ConsoleNameOffset);
    return tsConsoleError::None;
}

tsConsoleError tsConsoleCodec::ParseMA2ConsoleStatus(std::span<const std::uint8_t> data,
                                                     tsMA2ConsoleStatus& out)
{
    std::uint16_t type = 0;
    // Needs 136 + 4 = 140 bytes, so the second address can be read whole.
    if (data.size() < MA2StatusMinSize || ParseMA2Type(data, type) != tsConsoleError::None)
    {
        return tsConsoleError::TooShort;
    }
    if (type != MA2ConsoleStatusType)
    {
        return tsConsoleError::OtherType;
    }
    tsByteReader r(data);
    out.address = r.U32BE();
    r.Seek(MA2SecondAddressOffset);
    out.secondAddress = r.U32BE();
    return tsConsoleError::None;
}

tsConsoleError tsConsoleCodec::ParseMA3ConsolePacket(std::span<const std::uint8_t> data,
                                                     tsMA3ConsolePacket& out)
{
    std::uint32_t address = 0;
    // The header is checked before the full size, so a packet of another type with 12 to 229 bytes
    // gives OtherType; only a console packet is then held to 230 bytes.
    const tsConsoleError header = ParseMA3(data, address);
    if (header != tsConsoleError::None)
    {
        return header;
    }
    if (data.size() < MA3ConsoleMinSize)
    {
        return tsConsoleError::TooShort;
    }
    out.address = address;
    out.slot = data[MA3SlotOffset];
    // One nonzero byte in each field is enough, but both fields need one: bytes 28 to 35 and 44 to
    // 51.
    out.inSession = !AllZero(data, MA3FirstSessionOffset, MA3SessionFieldSize) &&
                    !AllZero(data, MA3SecondSessionOffset, MA3SessionFieldSize);
    out.sessionName = ReadText(data, MA3SessionNameOffset);
    out.locationName = ReadText(data, MA3LocationNameOffset);
    out.showName = ReadText(data, MA3ShowNameOffset);
    out.consoleName = ReadText(data, MA3ConsoleNameOffset);
    for (std::size_t i = 0; i < out.mac.size(); ++i)
    {
        out.mac[i] = data[MA3MacOffset + i];
    }
    return tsConsoleError::None;
}

std::string tsConsoleCodec::ReadText(std::span<const std::uint8_t> data, std::size_t offset)
{
    std::string text;
    // An offset equal to the size passes and gives an empty text, which the older parsers rely on
    // for a datagram that ends where its name would begin.
    if (offset > data.size())
    {
        return text;
    }
    tsByteReader r(data);
    r.Seek(offset);
    while (r.Remaining() >= 4)
    {
        const std::uint32_t c = r.U32BE();
        if (c == 0)
        {
            break;
        }
        AppendUtf8(text, c);
    }
    // Trims by moving two indexes inward and copying once. For space, tab, A, space, begin stops
    // at 2 and end at 3, leaving "A"; in an all-blank text they meet and the result is empty.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1]))
    {
        --end;
    }
    return text.substr(begin, end - begin);
}
