#pragma once
// Conversions between 32-bit IPv4 values (first octet most significant, 0 = none) and dotted
// text, as network items store and show them. Pure functions, any thread.
#include <cstdint>

#include <wx/string.h>

/// "a.b.c.d", each octet in decimal, most significant first.
wxString FormatIpAddress(std::uint32_t address);
/// The inverse, lenient as devices and old shows write it: each part is read as a leading
/// decimal number (blanks allowed, no digits give 0) of which only the low 8 bits count;
/// missing parts count as 0, so "-" gives 0.
std::uint32_t ParseIpAddress(const wxString& text);
/// Whether the text is an IPv4 address as the program writes one: four decimal parts of 0 to
/// 255. Anything else would be read as some other address.
bool IsIpv4Text(const wxString& text);
