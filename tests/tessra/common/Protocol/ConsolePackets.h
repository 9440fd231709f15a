/*
 * Lays out console datagrams by writing each field at its fixed offset into a buffer of zeros. The
 * older packets share one base that sets address and type, to which each kind adds its own fields;
 * the newer packet is filled from a structure of defaults. All writes end in one bounds-checked
 * byte store, so a builder can be given any size.
 */
#pragma once
// Console datagrams built from the two protocols' field tables, for the codec, item and
// listener tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace console_packets
{
// The first part goes into the highest byte: 192, 168, 0, 9 gives 0xC0A80009. Each part must be 0
// to 255, or it spills into its neighbours.
constexpr std::uint32_t Ip(int a, int b, int c, int d)
{
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d);
}

// Short packets (the tests' cut-off datagrams) keep only the bytes that fit.
inline void Put(std::vector<std::uint8_t>& p, std::size_t at, std::uint8_t v)
{
    if (at < p.size())
    {
        p[at] = v;
    }
}

inline void PutU32BE(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v)
{
    Put(p, at, static_cast<std::uint8_t>(v >> 24));
    Put(p, at + 1, static_cast<std::uint8_t>(v >> 16));
    Put(p, at + 2, static_cast<std::uint8_t>(v >> 8));
    Put(p, at + 3, static_cast<std::uint8_t>(v));
}

// Types are stored low byte first, unlike addresses and text: 0x8108 becomes 08 81.
inline void PutU16LE(std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t v)
{
    Put(p, at, static_cast<std::uint8_t>(v));
    Put(p, at + 1, static_cast<std::uint8_t>(v >> 8));
}

/// UTF-32 big-endian with a zero character after it when there is room.
inline void PutText(std::vector<std::uint8_t>& p, std::size_t at, const std::u32string& text)
{
    for (char32_t c : text)
    {
        PutU32BE(p, at, static_cast<std::uint32_t>(c));
        at += 4;
    }
    // Without four free bytes no terminator is written, and the text simply runs to the end of the
    // packet.
    if (at + 4 <= p.size())
    {
        PutU32BE(p, at, 0);
    }
}

inline std::vector<std::uint8_t> MA2(std::uint16_t type, std::uint32_t address,
                                     std::size_t size = 160)
{
    std::vector<std::uint8_t> p(size, 0);
    PutU32BE(p, 0, address);
    PutU16LE(p, 8, type);
    return p;
}

inline std::vector<std::uint8_t> MA2Console(std::uint32_t address, std::uint8_t sessionByte,
                                            const std::u32string& name)
{
    auto p = MA2(0xB0, address);
    Put(p, 13, sessionByte);
    PutText(p, 69, name);
    return p;
}

inline std::vector<std::uint8_t> MA2Status(std::uint32_t address, std::uint32_t second)
{
    auto p = MA2(0xE0, address);
    PutU32BE(p, 136, second);
    return p;
}

inline std::vector<std::uint8_t> MA2SessionName(std::uint32_t address, std::uint8_t sessionByte,
                                                const std::u32string& name)
{
    auto p = MA2(0x38, address);
    Put(p, 13, sessionByte);
    PutText(p, 54, name);
    return p;
}

// The defaults describe a console that is in a session, so a test changes only the field it is
// about.
struct MA3Fields
{
    std::uint32_t address = Ip(192, 168, 1, 30);
    std::uint8_t slot = 0;
    bool firstSession = true;
    bool secondSession = true;
    std::u32string session = U"Main";
    std::u32string location = U"FOH";
    std::u32string show = U"Tour";
    std::u32string console = U"Desk A";
    std::array<std::uint8_t, 6> mac{0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
};

inline std::vector<std::uint8_t> MA3(const MA3Fields& f = {}, std::size_t size = 256)
{
    std::vector<std::uint8_t> p(size, 0);
    PutU16LE(p, 2, 0x8108);
    PutU32BE(p, 8, f.address);
    Put(p, 18, f.slot);
    if (f.firstSession)
    {
        Put(p, 31, 0x01);
    }
    if (f.secondSession)
    {
        // Not the same nonzero value as the first flag, so a parser that compares with 1 would
        // fail.
        Put(p, 44, 0x7F);
    }
    // Text is not cut to its field. Eight characters from 56 reach 88, where the terminator lands
    // on the location. Writing the fields in rising order lets the later one win.
    PutText(p, 56, f.session);
    PutText(p, 88, f.location);
    PutText(p, 120, f.show);
    PutText(p, 184, f.console);
    for (std::size_t i = 0; i < f.mac.size(); ++i)
    {
        Put(p, 224 + i, f.mac[i]);
    }
    return p;
}
} // namespace console_packets
