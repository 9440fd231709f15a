#pragma once
// Text that a peer sent, made fit for a log line or a window: a control character (C0, DEL,
// C1) or a byte that is no valid character becomes "\xNN", so a hostile name can neither
// break a line nor pass bytes off as letters. Everything else is kept as it came.
#include <string_view>

#include <wx/string.h>

/// Bytes read as UTF-8: valid characters kept, controls and invalid bytes as "\xNN".
wxString kbPeerTextFromUtf8(std::string_view bytes);
/// A text already decoded (a code page's, say): its control characters as "\xNN".
wxString kbEscapePeerText(const wxString& text);
