#pragma once
// Every modal box of core code goes through one sink: the programs show real dialogs, tests
// install scripted answers so that nothing blocks a headless run. Use from the UI thread.
#include <functional>
#include <vector>

#include <wx/string.h>

struct kbMessageRequest
{
    wxString text;
    wxString caption;
    long style = 0; ///< wxOK, wxYES_NO, wxCANCEL, wxICON_* as for wxMessageBox
};

class kbMessageSink
{
public:
    virtual ~kbMessageSink() = default;
    /// Returns wxOK, wxYES, wxNO or wxCANCEL as wxMessageBox does.
    virtual int Show(const kbMessageRequest& request) = 0;
};

/// The sink that core code asks; a default one shows wxMessageBox.
kbMessageSink& kbGetMessageSink();
/// Installs a sink (not owned; nullptr restores the default) and returns the previous one.
kbMessageSink* kbSetMessageSink(kbMessageSink* sink);
/// Shorthand for kbGetMessageSink().Show(...).
int kbShowMessage(const wxString& text, const wxString& caption, long style = wxOK);
