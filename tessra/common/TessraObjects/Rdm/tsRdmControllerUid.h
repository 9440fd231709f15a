#pragma once
// The UID this station puts as the source of the RDM requests it sends itself (ArtRdm): a
// controller has a UID of its own, and a responder answers to it. It is made once, kept in
// the settings store and shown nowhere; the maker's prototyping range keeps it apart from
// every responder's UID.
#include <cstdint>
#include <optional>

#include <wx/string.h>

#include "Protocol/tsRdmMessage.h"

class wxConfigBase;

namespace tsRdmControllerUid
{
/// E1.20 sets 0x7FF0-0x7FFF aside for prototyping; the device IDs below are never broadcasts.
constexpr std::uint16_t Manufacturer = 0x7FF0;
/// The key of the settings store that keeps it.
constexpr const char* ConfigKey = "RdmControllerUid";

/// The UID in use: until Install, one of this run only.
const tsRdmUid& Get();
void Set(const tsRdmUid& uid);
/// "MMMM:DDDDDDDD" (hexadecimal); none for other text, a zero device ID or a broadcast.
std::optional<tsRdmUid> Parse(const wxString& text);
wxString Format(const tsRdmUid& uid);
/// A UID of the range with a device ID from the given random number.
tsRdmUid Make(std::uint32_t random);
/// Reads the kept UID, or makes and keeps a new one, and puts it in use.
void Install(wxConfigBase& config);
} // namespace tsRdmControllerUid
