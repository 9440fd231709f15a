#pragma once
// The progress box that the show load keeps up while it reads a file section by section,
// with a Cancel button that the load asks between sections. A local object of one load.
// User-interface thread only.
#include <wx/progdlg.h>

class tsLoadingShowDialog : public wxProgressDialog
{
public:
    /// The title gets " '<file name>'" when the path is not empty; the path is the first message.
    tsLoadingShowDialog(wxWindow* parent, const wxString& path, const wxString& title);

    static wxString ComposeTitle(const wxString& title, const wxString& path);
    /// False once the user has cancelled.
    bool SetProgress(int value, const wxString& message);
};
