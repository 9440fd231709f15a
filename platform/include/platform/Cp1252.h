#pragma once
// Windows-1252 is the "8-bit local code page" of every device name, library file and
// update-protocol text. Conversion is explicit and independent of the process locale.
#include <string>
#include <string_view>

namespace platform
{
/// Converts Windows-1252 bytes to UTF-8. The five undefined bytes (0x81, 0x8D, 0x8F, 0x90,
/// 0x9D) map to the C1 control of the same value, so nothing is lost on a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

/// Converts UTF-8 text to Windows-1252. Characters outside the code page, and malformed
/// UTF-8 sequences, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

/// Cuts a fixed-width field at its first NUL (or its end) and converts it to UTF-8.
std::string FixedFieldToUtf8(std::string_view field);
} // namespace platform
