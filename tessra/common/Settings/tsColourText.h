#pragma once
// Colour settings are kept as text, "(r,g,b)" in decimal without blanks, so a settings file
// stays readable. Stateless; any thread.
#include <cstdint>

#include <wx/colour.h>
#include <wx/string.h>

class tsColourText
{
public:
    struct Rgb
    {
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
        bool operator==(const Rgb&) const = default;
    };

    /// Red lies between "(" and the first ",", green between the first and the next ",",
    /// blue between the last "," and ")". A part that is missing or not a number reads 0;
    /// numbers beyond 0..255 are held to that range.
    static Rgb Parse(const wxString& text);
    static wxString Format(const Rgb& rgb);
    /// The canonical text of whatever Parse makes of text.
    static wxString Normalise(const wxString& text) { return Format(Parse(text)); }

    static wxColour ToColour(const wxString& text);
    static wxString FromColour(const wxColour& colour);
};
