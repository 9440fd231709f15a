#pragma once
// A reply of the maker's protocol as a device sends it: magic, version 1 and the opcode, the
// rest zero. Written out by hand so that the tests do not build their input with the codec
// they test.
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> VeknetReplyBytes(std::uint16_t opcode, std::size_t size = 16)
{
    std::vector<std::uint8_t> p(size, 0);
    p[1] = 0x36;
    p[2] = 0x93;
    p[3] = 0x16;
    p[5] = 0x01;
    p[6] = static_cast<std::uint8_t>(opcode >> 8);
    p[7] = static_cast<std::uint8_t>(opcode & 0xFF);
    return p;
}
