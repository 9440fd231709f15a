#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"

#include <cctype>

#include "platform/AdapterTable.h"

namespace
{
// Reads like the C library's atoi: leading blanks, an optional sign, digits up to the first
// other character; overflow is kept away by stopping once the value can no longer matter.
std::uint32_t LowOctetOf(const wxString& part)
{
    const std::string text = part.utf8_string();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
    {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i)
    {
        // Only the low 8 bits survive, and they depend only on the value modulo 256.
        value = (value * 10U + static_cast<std::uint32_t>(text[i] - '0')) & 0xFFU;
    }
    if (negative)
    {
        value = (0x100U - value) & 0xFFU;
    }
    return value;
}
} // namespace

wxString FormatIpAddress(std::uint32_t address)
{
    return wxString::FromAscii(platform::Ipv4ToString(address).c_str());
}

std::uint32_t ParseIpAddress(const wxString& text)
{
    wxString rest = text;
    std::uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int dot = rest.Find('.', true);
        if (dot == wxNOT_FOUND)
        {
            // Fewer than four parts: what is left is this octet, the higher ones are 0.
            result |= LowOctetOf(rest) << shift;
            return result;
        }
        result |= LowOctetOf(rest.Mid(static_cast<std::size_t>(dot) + 1)) << shift;
        rest = rest.Left(static_cast<std::size_t>(dot));
    }
    result |= LowOctetOf(rest) << 24;
    return result;
}

bool IsIpv4Text(const wxString& text)
{
    int parts = 0;
    int digits = 0;
    int value = 0;
    for (const wxUniChar c : text)
    {
        if (c == '.')
        {
            if (digits == 0)
            {
                return false;
            }
            ++parts;
            digits = 0;
            value = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > 3)
        {
            return false;
        }
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
        if (value > 255)
        {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

