/*
 * Turns a map of secrets into text and back, one entry a line: key, tab, value in hex, line feed.
 * Hex lets a value hold any byte, while keys are written as they are and so must pass
 * IsWritableKey. Parse skips lines it cannot use instead of failing.
 */
#include "platform/SecretFileText.h"

#include <optional>

namespace platform::secretfile
{
namespace
{
constexpr char kDigits[] = "0123456789abcdef";

int Nibble(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    // Only lower case is accepted, which is what Format writes.
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex)
{
    // Two digits make one byte, so an odd count is damage; an empty text is valid and gives an
    // empty value.
    if (hex.size() % 2 != 0)
    {
        return std::nullopt;
    }
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        const int hi = Nibble(hex[i]);
        const int lo = Nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
        {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}
} // namespace

// A tab would end the key early and a line break would split the entry.
bool IsWritableKey(std::string_view key)
{
    return !key.empty() && key.find_first_of("\t\r\n") == std::string_view::npos;
}

std::map<std::string, std::string> Parse(std::string_view text)
{
    std::map<std::string, std::string> entries;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A file that went through an editor of another system may end its lines in CR LF.
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        // A key that Format could not write again (empty, or with a CR inside) is skipped too.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos || !IsWritableKey(line.substr(0, tab)))
        {
            continue;
        }
        if (auto value = FromHex(line.substr(tab + 1)))
        {
            // When a key comes twice the later line wins.
            entries[std::string(line.substr(0, tab))] = std::move(*value);
        }
    }
    return entries;
}

std::string Format(const std::map<std::string, std::string>& entries)
{
    std::string text;
    for (const auto& [key, value] : entries)
    {
        if (!IsWritableKey(key))
        {
            continue;
        }
        text += key;
        text += '\t';
        for (const char c : value)
        {
            // Unsigned first, since a negative char would give a bad index; byte 0x41 becomes 41.
            const auto byte = static_cast<unsigned char>(c);
            text += kDigits[byte >> 4];
            text += kDigits[byte & 15];
        }
        text += '\n';
    }
    return text;
}
} // namespace platform::secretfile
