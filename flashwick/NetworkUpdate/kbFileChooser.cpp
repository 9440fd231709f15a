/*
 * Sends a file question to the installed chooser or, when there is none, to a modal wxFileDialog.
 */
#include "NetworkUpdate/kbFileChooser.h"

#include <wx/filedlg.h>

namespace
{
kbFileChooserFunction& Installed()
{
    // Built on first use, so a chooser can be installed even while other statics are being
    // initialised.
    static kbFileChooserFunction chooser;
    return chooser;
}
} // namespace

wxString kbChooseFile(wxWindow* parent, const wxString& message, const wxString& wildcard,
                      const wxString& proposed, bool save)
{
    const kbFileRequest request{message, wildcard, proposed, save};
    if (Installed())
    {
        return Installed()(parent, request);
    }
    wxFileDialog dialog(parent, message, wxString(), proposed, wildcard,
                        save ? wxFD_SAVE : (wxFD_OPEN | wxFD_FILE_MUST_EXIST), wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

kbFileChooserFunction kbSetFileChooser(kbFileChooserFunction chooser)
{
    // The old chooser is moved out before it is overwritten; passing the returned one back in
    // restores it.
    kbFileChooserFunction previous = std::move(Installed());
    Installed() = std::move(chooser);
    return previous;
}
