/*
 * Converts between numbers and the text of XML attributes. Reading is lenient: leading blanks are
 * skipped, parsing stops at the first character that doesn't fit, text without a number gives 0,
 * and values out of range go to the nearest limit. The attribute readers fetch the text and pass
 * it to these parsers, using their fallback only when the attribute is absent. Real numbers are
 * read and written with a decimal point whatever the user's locale.
 */
#include "TabPanel/tsTabXmlText.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <string>

#include <wx/xml/xml.h>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Reads sign and digits after leading blanks; saturates instead of overflowing.
long long ReadLeadingInteger(const wxString& text, long long low, long long high)
{
    const std::string s = text.ToStdString();
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
    {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    {
        negative = s[i] == '-';
        ++i;
    }
    long long value = 0;
    bool saturated = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    {
        if (!saturated)
        {
            value = value * 10 + (s[i] - '0');
            // Digits stop counting once the value passes 2^40. That is beyond both 32-bit ranges,
            // so the limits below still apply correctly, and the next multiplication by 10 can't
            // overflow.
            if (value > (1LL << 40))
            {
                saturated = true;
            }
        }
    }
    if (negative)
    {
        value = -value;
    }
    if (value < low)
    {
        return low;
    }
    if (value > high)
    {
        return high;
    }
    return value;
}
} // namespace

namespace tsTabXmlText
{
std::int32_t ReadInt32(const wxString& text)
{
    return static_cast<std::int32_t>(ReadLeadingInteger(
        text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t ReadUInt32(const wxString& text)
{
    // The low limit of 0 turns "-5" into 0 instead of letting it wrap to a huge number.
    return static_cast<std::uint32_t>(
        ReadLeadingInteger(text, 0, std::numeric_limits<std::uint32_t>::max()));
}

double ReadDouble(const wxString& text)
{
    const std::string s = text.ToStdString();
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
    {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    {
        // from_chars takes no leading blanks or plus sign, so both are consumed here and the sign
        // is applied at the end: "-2.5e3x" gives -2500.
        negative = s[i] == '-';
        ++i;
    }
    // Only a digit or a point may start the number: "inf" and "nan" are no numbers here.
    if (i >= s.size() || !((s[i] >= '0' && s[i] <= '9') || s[i] == '.'))
    {
        return 0.0;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves the value alone when out of range: ask the C library whether it
        // overflowed or went below the smallest number, in the C locale.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        // strtod_l needs a terminated string, so just the matched characters are copied. "1e999"
        // then becomes the largest double and "1e-999" becomes 0.
        const std::string number(s.data() + i, result.ptr);
        value = strtod_l(number.c_str(), nullptr, cLocale);
        if (!std::isfinite(value))
        {
            value = std::numeric_limits<double>::max();
        }
    }
    else if (result.ec != std::errc())
    {
        return 0.0;
    }
    return negative ? -value : value;
}

float ToFloat(double value)
{
    constexpr double limit = std::numeric_limits<float>::max();
    // Converting a double beyond float's range is undefined behaviour, so it is limited first;
    // 1e300 gives the largest float.
    return static_cast<float>(std::clamp(value, -limit, limit));
}

wxString FormatFixed(double value, int decimals)
{
    // Infinity and NaN would be written as words that ReadDouble takes for 0, so 0 is written
    // instead.
    if (!std::isfinite(value))
    {
        value = 0.0;
    }
    return wxString::FromCDouble(value, decimals);
}

wxString FormatInt(std::int32_t value)
{
    return wxString::Format("%d", static_cast<int>(value));
}

wxString FormatUInt(std::uint32_t value)
{
    return wxString::Format("%u", static_cast<unsigned>(value));
}

std::int32_t AttributeInt(const wxXmlNode* node, const wxString& name, std::int32_t fallback)
{
    wxString text;
    // An attribute that is present but empty or not a number reads as 0, not as the fallback:
    // SizeX="" gives 0 even with a fallback of 500.
    return node->GetAttribute(name, &text) ? ReadInt32(text) : fallback;
}

std::uint32_t AttributeUInt(const wxXmlNode* node, const wxString& name, std::uint32_t fallback)
{
    wxString text;
    return node->GetAttribute(name, &text) ? ReadUInt32(text) : fallback;
}

double AttributeDouble(const wxXmlNode* node, const wxString& name, double fallback)
{
    wxString text;
    return node->GetAttribute(name, &text) ? ReadDouble(text) : fallback;
}

wxString AttributeText(const wxXmlNode* node, const wxString& name)
{
    // A missing attribute and an empty one both give an empty string, so callers can't tell them
    // apart.
    return node->GetAttribute(name, wxString());
}
} // namespace tsTabXmlText
