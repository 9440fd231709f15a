#pragma once
// The address rules of the web page tab, apart from the browser control: what a typed address
// becomes, which addresses may be shown at all, and what a failed load is retried as.
#include <optional>

#include <wx/string.h>

namespace tsWebAddress
{
inline constexpr const char* StartPage = "about:blank";

/// A typed address that does not begin with "http" (case-sensitive) gets "http://" in front.
wxString WithScheme(const wxString& typed);
/// Only web pages are shown: http and https addresses (scheme in any case) and the blank
/// start page. Local files and other schemes are never loaded, whoever asks.
bool MayLoad(const wxString& address);
/// The address a failed load is tried again as: one final "/" dropped and "http://" made
/// "https://"; nothing for any other address, so a failed address is retried at most once.
std::optional<wxString> RetryAddress(const wxString& failed);
} // namespace tsWebAddress
