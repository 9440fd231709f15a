#pragma once
// The updater's file dialogs go through one seam: the program shows the toolkit's dialog,
// tests install scripted answers. User-interface thread only.
#include <functional>

#include <wx/string.h>

class wxWindow;

struct kbFileRequest
{
    wxString message;
    wxString wildcard;
    wxString proposed;
    bool save = false;
};

using kbFileChooserFunction = std::function<wxString(wxWindow* parent, const kbFileRequest&)>;

/// The chosen path, or an empty text when cancelled.
wxString kbChooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                      const wxString& proposed, bool save);
/// Installs a chooser (empty restores the toolkit's dialog); gives the previous one.
kbFileChooserFunction kbSetFileChooser(kbFileChooserFunction chooser);
