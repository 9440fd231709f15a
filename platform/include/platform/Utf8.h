#pragma once
// Strict UTF-8: the one reading of a sequence shared by every decoder that must tell valid
// text from bytes that are no characters (no overlongs, surrogates or code points past
// U+10FFFF).
#include <cstddef>
#include <cstdint>

namespace platform
{
/// The length of the valid UTF-8 sequence at p[at] (of n bytes) and its code point in code;
/// 0 when the bytes there are no valid sequence.
inline std::size_t Utf8Sequence(const unsigned char* p, std::size_t n, std::size_t at,
                                std::uint32_t& code)
{
    const unsigned c = p[at];
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (c < 0x80)
    {
        code = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0)
    {
        length = 2;
        code = c & 0x1F;
        min = 0x80;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        length = 3;
        code = c & 0x0F;
        min = 0x800;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        length = 4;
        code = c & 0x07;
        min = 0x10000;
    }
    else
    {
        return 0;
    }
    if (n - at < length)
    {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k)
    {
        const unsigned cc = p[at + k];
        if ((cc & 0xC0) != 0x80)
        {
            return 0;
        }
        code = (code << 6) | (cc & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    {
        return 0;
    }
    return length;
}
} // namespace platform
