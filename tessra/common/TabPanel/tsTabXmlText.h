#pragma once
// Number texts of the tab descriptions' XML attributes: C-locale output with a fixed number of
// decimals, and lenient readers that never fail (a text without a number reads as 0).
#include <cstdint>

#include <wx/string.h>

class wxXmlNode;

namespace tsTabXmlText
{
/// Leading blanks, optional sign, digits up to the first other character; clamped to int32.
std::int32_t ReadInt32(const wxString& text);
/// As ReadInt32, clamped to the unsigned 32-bit range (a minus sign gives 0).
std::uint32_t ReadUInt32(const wxString& text);
/// Leading blanks, optional sign, digits, point, digits, optional exponent; 0 without a number.
double ReadDouble(const wxString& text);

/// The value as a float, held at the float range instead of overflowing.
float ToFloat(double value);

wxString FormatFixed(double value, int decimals);
wxString FormatInt(std::int32_t value);
wxString FormatUInt(std::uint32_t value);

std::int32_t AttributeInt(const wxXmlNode* node, const wxString& name, std::int32_t fallback);
std::uint32_t AttributeUInt(const wxXmlNode* node, const wxString& name, std::uint32_t fallback);
double AttributeDouble(const wxXmlNode* node, const wxString& name, double fallback);
wxString AttributeText(const wxXmlNode* node, const wxString& name);
} // namespace tsTabXmlText
