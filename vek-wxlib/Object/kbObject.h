#pragma once
// Root of every library and document object; carries the toolkit's class information only.
// Use from the user-interface thread.
#include <functional>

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

/// Developer trace, the one way trace text leaves the programs: writes the text unchanged
/// (callers add "\n") to the sink, standard output unless one is set. Any thread.
void DebugPrint(const wxString& text);
/// Where DebugPrint writes; an empty function restores standard output. Set it before any
/// thread traces (at start-up or in a test's set-up).
void SetDebugPrintSink(std::function<void(const wxString&)> sink);
