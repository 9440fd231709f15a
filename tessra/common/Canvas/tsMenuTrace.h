#pragma once
// A popup menu as one trace line: its entries in order, " (disabled)" after a disabled one and
// a submenu's entries in brackets. Developer traces and the program tests read it.
#include <wx/string.h>

class wxMenu;

class tsMenuTrace
{
public:
    /// "Label | Label (disabled) | Sub [Entry | Entry]"; separators are left out.
    static wxString Describe(const wxMenu& menu);
};
