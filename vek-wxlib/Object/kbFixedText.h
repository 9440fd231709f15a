#pragma once
// A number written with a fixed count of decimals, as wxString::FromCDouble writes it (the
// C locale's "%.*f", exact and correctly rounded), without its string stream: a save writes
// two for every object on the plan, and the stream was a tenth of a 100,000-fixture save.
// kbIntText is "%d" the same way: every whole-number property of every object saved (and
// built again for each comparison with the saved show) went through a wide printf.
// kbAsciiText widens a short ASCII text in place: wxString::FromAscii costs some thousand
// instructions a call, and a save (or a comparison with the saved show) makes several a
// fixture.
#include <charconv>
#include <cstddef>
#include <iterator>
#include <system_error>

#include <wx/string.h>

inline wxString kbAsciiText(const char* text, std::size_t size)
{
    wchar_t wide[64];
    if (size > std::size(wide))
    {
        return wxString::FromAscii(text, size);
    }
    for (std::size_t i = 0; i < size; ++i)
    {
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    return wxString(wide, size);
}

inline wxString kbFixedText(double value, int decimals)
{
    char text[400];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc())
    {
        return wxString::FromCDouble(value, decimals);
    }
    return kbAsciiText(text, static_cast<size_t>(written.ptr - text));
}

inline wxString kbIntText(int value)
{
    char text[16];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return kbAsciiText(text, static_cast<size_t>(written.ptr - text));
}
