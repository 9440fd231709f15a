/*
 * Builds and decodes the link's fixed-layout UDP datagrams as plain bytes. The builders share one
 * path: Start lays down a zeroed buffer with the ten-byte header, then each fills its fields at
 * fixed offsets. Describe goes the other way, picking a decoder by opcode and reading received
 * bytes through bounds-checked helpers, so a datagram of any length can be printed. Header numbers
 * are big-endian, while fixture numbers are little-endian. Nothing here keeps state between calls.
 */
#include "QzPeerBytes.h"

#include <cstdio>

namespace qzpeer
{
namespace
{
// Reads past the end of a short datagram give zero, as they do for the program.
std::uint8_t At(std::span<const std::uint8_t> d, std::size_t i)
{
    return i < d.size() ? d[i] : 0;
}

// Used for the header's version and opcode and for the value in a text datagram: bytes 80 31 give
// 0x8031.
std::uint16_t BigEndian(std::span<const std::uint8_t> d, std::size_t i)
{
    return static_cast<std::uint16_t>(At(d, i) << 8 | At(d, i + 1));
}

// Used for fixture numbers: bytes 2c 01 give 300.
std::uint16_t LittleEndian(std::span<const std::uint8_t> d, std::size_t i)
{
    return static_cast<std::uint16_t>(At(d, i) | At(d, i + 1) << 8);
}

// A text field: up to its first zero, the end of the field or the end of the datagram.
std::string Field(std::span<const std::uint8_t> d, std::size_t offset, std::size_t size)
{
    std::string out;
    for (std::size_t i = offset; i < offset + size && i < d.size() && d[i] != 0; ++i)
    {
        out.push_back(static_cast<char>(d[i]));
    }
    return out;
}

// Double-quoted so that spaces stay grep-able; quotes, backslashes and control bytes escaped,
// UTF-8 passed as it is.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        // Without the unsigned cast, a platform with signed char would see UTF-8 bytes as
        // negative, hence below 0x20, and escape them.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            out.push_back('\\');
            out.push_back(c);
        }
        else if (b < 0x20 || b == 0x7f)
        {
            char buf[8];
            // A newline becomes the four characters \x0a, which keeps a whole description on one
            // line.
            std::snprintf(buf, sizeof buf, "\\x%02x", b);
            out += buf;
        }
        else
        {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

// Writes no terminator: it relies on the buffer being zeroed and on max being one less than the
// field. The caller must make sure that offset + max lies within d.
void PutText(Bytes& d, std::size_t offset, const std::string& text, std::size_t max)
{
    const std::string cut = CutUtf8(text, max);
    for (std::size_t i = 0; i < cut.size(); ++i)
    {
        d[offset + i] = static_cast<std::uint8_t>(cut[i]);
    }
}

// The size must be at least HeaderSize, as bytes 6 to 9 are written unconditionally. Bytes that a
// builder leaves alone stay zero, which also ends its text fields.
Bytes Start(const Header& header, std::uint16_t opcode, std::size_t size)
{
    Bytes d(size, 0);
    for (std::size_t i = 0; i < 6 && i < header.magic.size(); ++i)
    {
        d[i] = static_cast<std::uint8_t>(header.magic[i]);
    }
    d[6] = static_cast<std::uint8_t>(header.version >> 8);
    d[7] = static_cast<std::uint8_t>(header.version);
    d[8] = static_cast<std::uint8_t>(opcode >> 8);
    d[9] = static_cast<std::uint8_t>(opcode);
    return d;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Copies the UID through At first, because FormatUid reads six bytes without knowing where the
// datagram ends. Bit 0 of byte 385 brings back the star that BuildNote stored from the pending
// flag.
void DescribeNote(std::span<const std::uint8_t> d, std::string& line)
{
    std::uint8_t uid[6];
    for (std::size_t i = 0; i < 6; ++i)
    {
        uid[i] = At(d, 10 + i);
    }
    const std::uint8_t flags = At(d, 385);
    char buf[64];
    std::snprintf(buf, sizeof buf, " uid=%s%s fixture=%u", FormatUid(uid).c_str(),
                  (flags & 1) != 0 ? "*" : "", LittleEndian(d, 16));
    line += buf;
    line += " stamp=" + Quoted(Field(d, 18, 15));
    line += " text=" + Quoted(Field(d, 33, 256));
    line += " show=" + Quoted(Field(d, 289, 64));
    line += " user=" + Quoted(Field(d, 353, 32));
    std::snprintf(buf, sizeof buf, " flags=0x%02x", flags);
    line += buf;
}
} // namespace

std::optional<Uid> ParseUid(const std::string& text)
{
    Uid uid;
    // Tested before the star is stripped, so "N/A*" falls through to the length check and is
    // refused.
    if (text == "N/A")
    {
        return uid;
    }
    std::string t = text;
    if (!t.empty() && t.back() == '*')
    {
        uid.pending = true;
        t.pop_back();
    }
    // The length test must come first, as it makes t[4] valid. With the dash gone, exactly twelve
    // digits are left for the six pairs.
    if (t.size() != 13 || t[4] != '-')
    {
        return std::nullopt;
    }
    t.erase(4, 1);
    // Pairs in text order are bytes 5 down to 0.
    for (std::size_t k = 0; k < 6; ++k)
    {
        const int hi = HexDigit(t[2 * k]);
        const int lo = HexDigit(t[2 * k + 1]);
        if (hi < 0 || lo < 0)
        {
            return std::nullopt;
        }
        // For "1234-00000001", pair 0 puts 0x12 in byte 5, pair 1 puts 0x34 in byte 4 and pair 5
        // puts 0x01 in byte 0.
        uid.bytes[5 - k] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return uid;
}

std::string FormatUid(const std::uint8_t* b)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X-%02X%02X%02X%02X", b[5], b[4], b[3], b[2], b[1], b[0]);
    return buf;
}

Bytes BuildPoll(const Header& header)
{
    return Start(header, OpPoll, HeaderSize);
}

Bytes BuildAnnounce(const Header& header)
{
    return Start(header, OpAnnounce, HeaderSize);
}

Bytes BuildUidList(const Header& header, const std::vector<UidEntry>& entries, std::uint8_t count)
{
    Bytes d = Start(header, OpUidList, UidListSize);
    // Written as given, not derived from entries, so the datagram can claim more or fewer than it
    // carries.
    d[10] = count;
    // Entries past the 64th are dropped: 20 + 8 * 64 = 532 fills the datagram exactly.
    for (std::size_t k = 0; k < entries.size() && k < UidListEntries; ++k)
    {
        const std::size_t at = 20 + 8 * k;
        for (std::size_t i = 0; i < 6; ++i)
        {
            d[at + i] = entries[k].uid.bytes[i];
        }
        d[at + 6] = static_cast<std::uint8_t>(entries[k].fixture);
        d[at + 7] = static_cast<std::uint8_t>(entries[k].fixture >> 8);
    }
    return d;
}

Bytes BuildNote(const Header& header, const Note& note, std::uint16_t opcode)
{
    Bytes d = Start(header, opcode, NoteSize);
    for (std::size_t i = 0; i < 6; ++i)
    {
        d[10 + i] = note.uid.bytes[i];
    }
    d[16] = static_cast<std::uint8_t>(note.fixture);
    d[17] = static_cast<std::uint8_t>(note.fixture >> 8);
    // Each limit is one below the field's width, keeping a final zero: the stamp has bytes 18 to
    // 32 but takes at most 14 characters, since the text starts at 33.
    PutText(d, 18, note.stamp, 14);
    PutText(d, 33, note.text, 255);
    PutText(d, 289, note.show, 63);
    PutText(d, 353, note.user, 31);
    d[385] = note.uid.pending ? 1 : 0;
    return d;
}

std::uint16_t Opcode(std::span<const std::uint8_t> d)
{
    return BigEndian(d, 8);
}

Bytes WithOpcode(std::span<const std::uint8_t> d, std::uint16_t opcode)
{
    Bytes out(d.begin(), d.end());
    // Pads a short datagram so that bytes 8 and 9 exist; a longer one keeps its length and all its
    // other bytes.
    if (out.size() < HeaderSize)
    {
        out.resize(HeaderSize, 0);
    }
    out[8] = static_cast<std::uint8_t>(opcode >> 8);
    out[9] = static_cast<std::uint8_t>(opcode);
    return out;
}

std::string Describe(std::span<const std::uint8_t> d, const std::string& from, bool withHex)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "recv op=0x%04x len=%zu from=%s", Opcode(d), d.size(),
                  from.c_str());
    std::string line = buf;
    line += " magic=" + Quoted(Field(d, 0, 6));
    std::snprintf(buf, sizeof buf, " version=%u", BigEndian(d, 6));
    line += buf;
    switch (Opcode(d))
    {
    case OpPollReply:
        line += " show=" + Quoted(Field(d, 48, 64));
        break;
    case OpUidList:
    case OpUidListEcho:
    {
        // As many entries as byte 10 says and the datagram holds.
        const std::size_t count = At(d, 10);
        // Counts whole entries only: 35 bytes hold (35 - 20) / 8 = 1. The size test keeps the
        // unsigned subtraction from wrapping, and this bound is what lets FormatUid read straight
        // from the datagram below.
        const std::size_t held = d.size() > 20 ? (d.size() - 20) / 8 : 0;
        // Prints the claimed count even when fewer entries follow, so a mismatch shows in the
        // line.
        std::snprintf(buf, sizeof buf, " count=%zu", count);
        line += buf;
        for (std::size_t k = 0; k < count && k < held && k < UidListEntries; ++k)
        {
            const std::size_t at = 20 + 8 * k;
            std::snprintf(buf, sizeof buf, " entry=%s:%u", FormatUid(d.data() + at).c_str(),
                          LittleEndian(d, at + 6));
            line += buf;
        }
        break;
    }
    case OpText:
        std::snprintf(buf, sizeof buf, " kind=%u value=%u", At(d, 10), BigEndian(d, 11));
        line += buf;
        line += " text=" + Quoted(Field(d, 16, 256));
        line += " title=" + Quoted(Field(d, 272, 16));
        break;
    case OpNote:
    case OpNoteAck:
        DescribeNote(d, line);
        break;
    default:
        break;
    }
    if (withHex)
    {
        line += " hex=" + ToHex(d);
    }
    return line;
}

// high holds the first digit of an unfinished byte, or -1 between bytes. A separator is accepted
// only at -1, so "0a 1b" gives two bytes while "0 a" is refused. Empty text gives an empty result,
// not a failure.
std::optional<Bytes> ParseHex(const std::string& text)
{
    Bytes out;
    int high = -1;
    for (const char c : text)
    {
        if (c == ' ' || c == ':')
        {
            if (high >= 0)
            {
                return std::nullopt;
            }
            continue;
        }
        const int v = HexDigit(c);
        if (v < 0)
        {
            return std::nullopt;
        }
        if (high < 0)
        {
            high = v;
        }
        else
        {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0)
    {
        return std::nullopt;
    }
    return out;
}

std::string ToHex(std::span<const std::uint8_t> data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (const std::uint8_t b : data)
    {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string CutUtf8(const std::string& text, std::size_t max)
{
    if (text.size() <= max)
    {
        return text;
    }
    std::size_t end = max;
    // Back off over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    {
        --end;
    }
    return text.substr(0, end);
}
} // namespace qzpeer
