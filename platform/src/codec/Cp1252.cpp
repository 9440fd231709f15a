/*
 * Converts text between code page 1252 and UTF-8. Both directions share HighTable for bytes 0x80
 * to 0x9F and treat every other byte value as equal to its code point. Nothing fails outright:
 * what cannot be converted to the code page becomes a question mark.
 */
#include "platform/Cp1252.h"

#include <array>
#include <cstdint>

namespace platform
{
namespace
{
// Code points of bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> HighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are the most needed here, as the table stays below 0x10000: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80)
    {
        out.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char EncodeCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    {
        return static_cast<char>(static_cast<unsigned char>(cp));
    }
    // Code points 0x80 to 0x9F get here too, and only the five that the table holds as themselves,
    // such as 0x81, are found.
    for (std::size_t i = 0; i < HighTable.size(); ++i)
    {
        if (HighTable[i] == cp)
        {
            return static_cast<char>(static_cast<unsigned char>(0x80 + i));
        }
    }
    return '?';
}
} // namespace

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
    {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
        {
            out.push_back(c);
        }
        else if (b < 0xA0)
        {
            AppendUtf8(out, HighTable[static_cast<std::size_t>(b - 0x80)]);
        }
        else
        {
            AppendUtf8(out, b);
        }
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size())
    {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // Stays 0 for a byte that cannot start a sequence, which the check below turns into an
        // error.
        std::size_t len = 0;
        char32_t cp = 0;
        if (b < 0x80)
        {
            len = 1;
            cp = b;
        }
        else if ((b & 0xE0) == 0xC0)
        {
            len = 2;
            cp = b & 0x1Fu;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            len = 3;
            cp = b & 0x0Fu;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            len = 4;
            cp = b & 0x07u;
        }
        // A sequence cut off by the end of the text is refused before its bytes are read.
        bool ok = len != 0 && i + len <= utf8.size();
        for (std::size_t k = 1; ok && k < len; ++k)
        {
            const auto cb = static_cast<unsigned char>(utf8[i + k]);
            ok = (cb & 0xC0) == 0x80;
            cp = (cp << 6) | (cb & 0x3Fu);
        }
        // Only the first byte is given up, so reading picks up again at the next one: C3 41 gives
        // ?A.
        if (!ok)
        {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(EncodeCodePoint(cp));
        i += len;
    }
    return out;
}

std::string FixedFieldToUtf8(std::string_view field)
{
    // The field ends at its first zero byte, or fills its whole width when there is none.
    const auto nul = field.find('\0');
    return Cp1252ToUtf8(nul == std::string_view::npos ? field : field.substr(0, nul));
}
} // namespace platform
