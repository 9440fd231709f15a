#pragma once
// Root of every library and document object; carries the toolkit's class information only.
// Use from the user-interface thread.
#include <wx/object.h>
#include <wx/string.h>

class kbObject : public wxObject
{
public:
    kbObject() = default;
    ~kbObject() override = default;

private:
    wxDECLARE_DYNAMIC_CLASS(kbObject);
};

/// Developer trace: writes the text unchanged to standard output (callers add "\n").
void DebugPrint(const wxString& text);
