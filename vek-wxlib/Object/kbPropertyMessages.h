#pragma once
// Where property kinds send their user messages (range errors). The object library stands
// below the dialogs, so the program installs a handler that shows them through the message
// sink; without one the text goes to the developer trace. Use from the user-interface thread.
#include <functional>

#include <wx/string.h>

using kbPropertyMessageHandler = std::function<void(const wxString& text, const wxString& caption)>;

/// Installs handler (empty restores the trace) and returns the previous one.
kbPropertyMessageHandler kbSetPropertyMessageHandler(kbPropertyMessageHandler handler);
void kbPropertyMessage(const wxString& text, const wxString& caption);
