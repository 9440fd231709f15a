#pragma once
// Names, shortcut texts, codes and palette colours of universes, given by type and number,
// and the lookups of a universe in a universe list by type and number or by text. Types are
// ints here: 0 sACN, 1 Art-Net, 2 Veldcast, -1 none (and number -1 none). The texts follow
// the ArtNetHex and DefaultUniverseType settings. User-interface thread only.
#include <cstdint>

#include <wx/colour.h>
#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class tsUniverse;

namespace tsUniverseTypes
{
constexpr int None = -1;
constexpr int Sacn = 0;
constexpr int ArtNet = 1;
constexpr int Veldcast = 2;
} // namespace tsUniverseTypes

/// A text naming a universe together with the type and number it stands for.
class tsUniverseAddress
{
public:
    tsUniverseAddress() = default;
    tsUniverseAddress(int type, int number) : m_Type(type), m_Number(number) {}

    /// "5 sACN", "1 Art-Net" (number + 1) or "0-0 Art-Net" (ArtNetHex), "3 Veldcast"; "-" for
    /// number -1 and for an unknown type.
    static wxString FormatName(int type, int number);

    wxString GetText() const { return FormatName(m_Type, m_Number); }
    /// ParseUniverseText of the record's text.
    bool ParseText(int& type, int& number) const;

    /// The "Name" of the first universe of the list with that type and number, else
    /// FormatName.
    static wxString GetUniverseName(const kbObjectWithPropertiesPool& universes, int type,
                                    int number);
    /// "Name (5 sACN)" for a listed universe, else only the formatted text.
    static wxString GetLongUniverseName(const kbObjectWithPropertiesPool& universes, int type,
                                        int number);
    static tsUniverse* FindUniverseByText(const kbObjectWithPropertiesPool& universes,
                                          const wxString& text);
    /// Empty when the text names no universe.
    static wxString GetUniverseNameFromText(const kbObjectWithPropertiesPool& universes,
                                            const wxString& text);

    wxString m_Text;
    int m_Type = tsUniverseTypes::None;
    int m_Number = -1;
};

/// Reads a universe text: a listed universe's exact "Name", a formatted name ("7 sACN",
/// "Stage (5 sACN)"), a shortcut ("s5", "a0A", "n3") or a bare number of the
/// DefaultUniverseType. "-" gives type -1 and number -1 and true. universes is the list whose
/// names are tried first; null means the show's universe list.
bool ParseUniverseText(const wxString& text, int& type, int& number,
                       const kbObjectWithPropertiesPool* universes = nullptr);

/// "sACN", "Art-Net" or "Veldcast"; empty for another type.
wxString UniverseTypeName(int type);

/// "%d" of the number; for Art-Net "%1X-%1X" of its low byte with ArtNetHex on, else number + 1.
wxString FormatUniverseNumber(int type, int number);

/// The 16-bit universe code of the maker's protocol: sACN number + 768, Art-Net number + 512
/// below 256 (else 0), Veldcast number + 255; 0 for number -1 and for an unknown type.
std::uint16_t EncodeUniverseCode(int number, int type);

/// The colour of new universes, by a running index taken modulo 18; black for a negative one.
wxColour GetPaletteColour(int index);

/// The one range rule of universe numbers, used for creation, validity, loading and the
/// receive caches alike: sACN 1-63999, Art-Net 0-32766, Veldcast 1-128.
bool IsUniverseNumberInRange(int type, std::int64_t number);

/// IsUniverseNumberInRange with a trace line when it fails.
bool IsValidUniverse(std::int64_t number, int type);
