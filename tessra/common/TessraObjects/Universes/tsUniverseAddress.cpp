/*
 * Converts universes, given as a type and a number, to display texts and 16-bit codes, and reads
 * texts back into type and number. ParseUniverseText tries the names of a universe list first,
 * then the protocol words, then a one-letter shortcut or a bare number. The name functions search
 * a list through Lookup and fall back to FormatName when nothing matches. Art-Net numbers are held
 * from 0 but shown from 1 in decimal mode, so formatting adds one and parsing takes it off; a
 * change to one side needs the same change to the other.
 */
#include "TessraObjects/Universes/tsUniverseAddress.h"

#include <array>

#include "Object/kbObject.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
// The show's list is indexed (tsUniverse::Find); any other list is walked. A list view names
// the universe of every row.
tsUniverse* Lookup(const kbObjectWithPropertiesPool& universes, int type, int number)
{
    // The two searches take type and number in opposite order, and since both are ints a mix-up
    // would still compile.
    return &universes == tsUniverse::ShowUniverses()
               ? tsUniverse::Find(number, type)
               : tsUniverse::FindInList(universes, type, number);
}

constexpr int PaletteSize = 18;

// GetPaletteColour picks by position, so moving a row changes the colour that a running index
// gets.
constexpr std::array<std::array<unsigned char, 3>, PaletteSize> Palette{{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {0, 255, 255},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 127},
    {255, 127, 255},
    {127, 255, 255},
    {0, 255, 127},
    {0, 127, 255},
    {255, 0, 127},
    {255, 127, 255},
    {127, 0, 255},
    {127, 255, 0},
    {255, 127, 127},
    {127, 255, 127},
    {127, 127, 255},
}};

/// A whole decimal integer that fits an int.
bool ReadDecimal(const wxString& text, long long& value)
{
    long v = 0;
    // ToCLong fails when characters are left over, so "12x" is refused. The limits matter where
    // long has 64 bits, because the value is later cast to int.
    if (text.empty() || !text.ToCLong(&v, 10) || v < INT32_MIN || v > INT32_MAX)
    {
        return false;
    }
    value = v;
    return true;
}

bool ReadHex(const wxString& text, long long& value)
{
    unsigned long v = 0;
    if (!text.ToCULong(&v, 16) || v > INT32_MAX)
    {
        return false;
    }
    value = static_cast<long long>(v);
    return true;
}
} // namespace

wxString UniverseTypeName(int type)
{
    switch (type)
    {
    case tsUniverseTypes::Sacn:
        return "sACN";
    case tsUniverseTypes::ArtNet:
        return "Art-Net";
    case tsUniverseTypes::Veldcast:
        return "Veldcast";
    default:
        return wxString();
    }
}

wxString tsUniverseAddress::FormatName(int type, int number)
{
    // Tested before the type, as Art-Net in decimal mode would otherwise show -1 as "0 Art-Net".
    if (number == -1)
    {
        return "-";
    }
    switch (type)
    {
    case tsUniverseTypes::Sacn:
        return wxString::Format("%d ", number) + "sACN";
    case tsUniverseTypes::ArtNet:
        if (gSettings.ArtNetHex)
        {
            return FormatUniverseNumber(type, number) + " " + "Art-Net";
        }
        return wxString::Format("%d ", number + 1) + "Art-Net";
    case tsUniverseTypes::Veldcast:
        return wxString::Format("%d ", number) + "Veldcast";
    default:
        return "-";
    }
}

bool tsUniverseAddress::ParseText(int& type, int& number) const
{
    return ParseUniverseText(m_Text, type, number);
}

wxString tsUniverseAddress::GetUniverseName(const kbObjectWithPropertiesPool& universes, int type,
                                            int number)
{
    if (tsUniverse* u = Lookup(universes, type, number))
    {
        return u->GetName();
    }
    return FormatName(type, number);
}

wxString tsUniverseAddress::GetLongUniverseName(const kbObjectWithPropertiesPool& universes,
                                                int type, int number)
{
    if (tsUniverse* u = Lookup(universes, type, number))
    {
        return u->GetName() + " (" + FormatName(type, number) + ")";
    }
    return FormatName(type, number);
}

tsUniverse* tsUniverseAddress::FindUniverseByText(const kbObjectWithPropertiesPool& universes,
                                                  const wxString& text)
{
    int type = tsUniverseTypes::None;
    int number = -1;
    // The same list is passed on for the name match, so a name found there is then looked up in
    // that list and not in the show's.
    if (!ParseUniverseText(text, type, number, &universes))
    {
        return nullptr;
    }
    return Lookup(universes, type, number);
}

wxString tsUniverseAddress::GetUniverseNameFromText(const kbObjectWithPropertiesPool& universes,
                                                    const wxString& text)
{
    int type = tsUniverseTypes::None;
    int number = -1;
    // "-" parses successfully with type None, so it needs its own test to give an empty string
    // instead of a formatted "-".
    if (!ParseUniverseText(text, type, number, &universes) || type == tsUniverseTypes::None)
    {
        return wxString();
    }
    return GetUniverseName(universes, type, number);
}

bool ParseUniverseText(const wxString& text, int& type, int& number,
                       const kbObjectWithPropertiesPool* universes)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    // Both outputs are reset before the first return, and the form-based reading below works on
    // locals, so a false result leaves -1 in both.
    type = tsUniverseTypes::None;
    number = -1;
    if (t.empty())
    {
        return false;
    }
    if (universes == nullptr)
    {
        universes = tsUniverse::ShowUniverses();
    }
    if (universes != nullptr)
    {
        // Names win over shortcuts: a universe named "s5" is found here whatever its number is.
        // With duplicate names the first in the list counts.
        for (kbObjectWithProperties* object : *universes)
        {
            // By reference: every patch text of an import walks the show's universes.
            auto* u = dynamic_cast<tsUniverse*>(object);
            if (u != nullptr && u->GetNameRef() == t)
            {
                type = u->GetUniverseType();
                number = u->GetUniverseNumber();
                return true;
            }
        }
    }

    int foundType = tsUniverseTypes::None;
    wxString numberText;
    // These matches are case-sensitive. "sacn 5" goes to the shortcut branch instead, where "acn
    // 5" is left after the "s" and is refused as a number.
    if (t.Contains("sACN") || t.Contains("Veldcast") || t.Contains("Art-Net"))
    {
        foundType = t.Contains("sACN")       ? tsUniverseTypes::Sacn
                    : t.Contains("Veldcast") ? tsUniverseTypes::Veldcast
                                             : tsUniverseTypes::ArtNet;
        // Cuts at the last blank, then after the last opening bracket: "Stage (5 sACN)" becomes
        // "Stage (5" and then "5".
        const int blank = t.Find(' ', true);
        numberText = blank == wxNOT_FOUND ? wxString() : t.Left(static_cast<size_t>(blank));
        const int bracket = numberText.Find('(', true);
        if (bracket != wxNOT_FOUND)
        {
            numberText = numberText.Mid(static_cast<size_t>(bracket) + 1);
        }
        // The word first, as people write it: "sACN 35".
        const wxString word = foundType == tsUniverseTypes::Sacn       ? "sACN"
                              : foundType == tsUniverseTypes::Veldcast ? "Veldcast"
                                                                       : "Art-Net";
        // For "sACN 35" the cut at the last blank has left "sACN", so the number is taken again
        // from behind the word.
        if (t.StartsWith(word) && t.length() > word.length() && t[word.length()] == ' ')
        {
            numberText = t.Mid(word.length()).Strip(wxString::both);
        }
    }
    else
    {
        const wxUniChar first = t[0];
        if (first == 's' || first == 'S')
        {
            foundType = tsUniverseTypes::Sacn;
        }
        else if (first == 'n' || first == 'N')
        {
            foundType = tsUniverseTypes::Veldcast;
        }
        else if (first == 'a' || first == 'A')
        {
            foundType = tsUniverseTypes::ArtNet;
        }
        else if (first == '-')
        {
            // type and number still hold their reset values, which is the result wanted for "no
            // universe".
            return true;
        }
        if (foundType != tsUniverseTypes::None)
        {
            numberText = t.Mid(1);
        }
        else
        {
            foundType = gSettings.DefaultUniverseType;
            numberText = t;
        }
    }

    long long value = 0;
    if (foundType == tsUniverseTypes::ArtNet)
    {
        if (gSettings.ArtNetHex)
        {
            wxString hex = "0x" + numberText;
            // FormatUniverseNumber puts a dash between the two hex digits. Dropping it lets "1-A"
            // and "a1A" both be read as 0x1A, which is 26.
            hex.Replace("-", "");
            if (!ReadHex(hex, value))
            {
                return false;
            }
        }
        else
        {
            // Shown numbers start at 1, so "a1" gives 0. "a0" is refused, as it would turn into
            // -1, the mark for no universe.
            if (!ReadDecimal(numberText, value) || value < 1)
            {
                return false;
            }
            --value;
        }
    }
    else if (!ReadDecimal(numberText, value))
    {
        return false;
    }
    // True means that the text could be read, not that the number suits its type;
    // IsUniverseNumberInRange decides that.
    type = foundType;
    number = static_cast<int>(value);
    return true;
}

wxString FormatUniverseNumber(int type, int number)
{
    if (type != tsUniverseTypes::ArtNet)
    {
        return wxString::Format("%d", number);
    }
    if (gSettings.ArtNetHex)
    {
        // Shows the low byte as two hex digits: 26 is 0x1A and gives "1-A".
        return wxString::Format("%1X-%1X", (number >> 4) & 0xF, number & 0xF);
    }
    return wxString::Format("%d", number + 1);
}

std::uint16_t EncodeUniverseCode(int number, int type)
{
    // Without this test -1 would yield a code that looks real, such as 254 for Veldcast.
    if (number == -1)
    {
        return 0;
    }
    // The offsets keep the types apart: Veldcast 1-128 gives 256-383, Art-Net 0-255 gives 512-767
    // and sACN starts at 769 for number 1. Art-Net 257 would also give 769, hence its limit.
    switch (type)
    {
    case tsUniverseTypes::Sacn:
        return static_cast<std::uint16_t>(number + 768);
    case tsUniverseTypes::ArtNet:
        return number >= 0 && number < 256 ? static_cast<std::uint16_t>(number + 512) : 0;
    case tsUniverseTypes::Veldcast:
        return static_cast<std::uint16_t>(number + 255);
    default:
        return 0;
    }
}

wxColour GetPaletteColour(int index)
{
    // The remainder keeps the sign of index, so -1 stays -1 and must not reach the array. Index 18
    // starts again at entry 0.
    const int i = index % PaletteSize;
    if (i < 0)
    {
        return *wxBLACK;
    }
    const auto& c = Palette[static_cast<std::size_t>(i)];
    return wxColour(c[0], c[1], c[2]);
}

bool IsUniverseNumberInRange(int type, std::int64_t number)
{
    // The 64-bit parameter lets a value be tested before it is narrowed to int. The number -1
    // fails for every type.
    switch (type)
    {
    case tsUniverseTypes::Sacn:
        return number >= 1 && number <= 63999;
    case tsUniverseTypes::ArtNet:
        return number >= 0 && number <= 32766;
    case tsUniverseTypes::Veldcast:
        return number >= 1 && number <= 128;
    default:
        return false;
    }
}

bool IsValidUniverse(std::int64_t number, int type)
{
    if (!IsUniverseNumberInRange(type, number))
    {
        DebugPrint("!!! **** Invalid Universe Request **** !!!\n");
        return false;
    }
    return true;
}
