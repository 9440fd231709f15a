#pragma once
// Where property kinds send their user messages (range errors). The object library stands
// below the dialogs, so the program installs a handler that shows them through the message
// sink; without one the text goes to the developer trace. Use from the user-interface thread.
#include <functional>

#include <wx/string.h>

class wxPGChoices;

using kbPropertyMessageHandler = std::function<void(const wxString& text, const wxString& caption)>;

/// Installs handler (empty restores the trace) and returns the previous one.
kbPropertyMessageHandler kbSetPropertyMessageHandler(kbPropertyMessageHandler handler);
void kbPropertyMessage(const wxString& text, const wxString& caption);

/// Reads a text typed into a choice cell: an entry's whole label gives its value, a whole
/// decimal number itself (without anyNumber only an entry's value). False for any other text.
bool kbReadChoiceText(const wxPGChoices& choices, const wxString& text, bool anyNumber,
                      int& value);
/// Tells the user that a typed text is none of the cell's values, and the one it keeps.
void kbRefuseCellText(const wxString& label, const wxString& text, const wxString& kept);
