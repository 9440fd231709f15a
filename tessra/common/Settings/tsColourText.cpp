/*
 * Converts between colour text and numbers leniently: Parse finds the separators, Component reads
 * each part, and malformed input yields zeros instead of an error. The wxColour functions go
 * through the same Rgb form, so alpha is not kept.
 */
#include "Settings/tsColourText.h"

#include <algorithm>

namespace
{
// Leading decimal digits after optional blanks and sign, as a lenient number read.
std::uint8_t Component(const wxString& text, size_t from, size_t to)
{
    // Rejects a missing separator or an empty range, so red in "(,5,6)" reads 0.
    if (from == wxString::npos || to == wxString::npos || from >= to || to > text.length())
    {
        return 0;
    }
    size_t i = from;
    while (i < to && (text[i] == ' ' || text[i] == '\t'))
    {
        ++i;
    }
    bool negative = false;
    if (i < to && (text[i] == '-' || text[i] == '+'))
    {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < to && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        // Capping at 1000 on each digit keeps a long number from overflowing while staying above
        // 255, so "99999" still ends as 255.
        value = std::min(value * 10 + (static_cast<long>(text[i].GetValue()) - '0'), 1000L);
    }
    if (negative)
    {
        return 0;
    }
    return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
}
} // namespace

tsColourText::Rgb tsColourText::Parse(const wxString& text)
{
    // For "(10,20,30)" start is 1, the commas are at 3 and 6, and close is 9. Without a bracket
    // reading starts at 0, so "10,20,30" gives the same colour.
    const size_t open = text.find('(');
    const size_t start = open == wxString::npos ? 0 : open + 1;
    const size_t first = text.find(',', start);
    Rgb rgb;
    if (first == wxString::npos)
    {
        return rgb;
    }
    rgb.red = Component(text, start, first);
    const size_t second = text.find(',', first + 1);
    // Green needs a comma on both sides, so "(10,20)" gives red 10 and leaves green and blue 0.
    if (second == wxString::npos)
    {
        return rgb;
    }
    rgb.green = Component(text, first + 1, second);
    const size_t last = text.rfind(',');
    size_t close = text.find(')', last + 1);
    if (close == wxString::npos)
    {
        close = text.length();
    }
    rgb.blue = Component(text, last + 1, close);
    return rgb;
}

wxString tsColourText::Format(const Rgb& rgb)
{
    return wxString::Format("(%u,%u,%u)", unsigned{rgb.red}, unsigned{rgb.green},
                            unsigned{rgb.blue});
}

wxColour tsColourText::ToColour(const wxString& text)
{
    const Rgb rgb = Parse(text);
    return wxColour(rgb.red, rgb.green, rgb.blue, wxALPHA_OPAQUE);
}

wxString tsColourText::FromColour(const wxColour& colour)
{
    // An invalid wxColour has no components to read, so it becomes "(0,0,0)".
    if (!colour.IsOk())
    {
        return Format(Rgb{});
    }
    return Format(Rgb{colour.Red(), colour.Green(), colour.Blue()});
}
