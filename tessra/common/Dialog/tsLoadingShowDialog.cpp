/*
 * Wraps the toolkit's progress dialog with a composed title and a scale of 0 to 100; reaching 100
 * hides the box through wxPD_AUTO_HIDE.
 */
#include "Dialog/tsLoadingShowDialog.h"

#include <wx/filename.h>

tsLoadingShowDialog::tsLoadingShowDialog(wxWindow* parent, const wxString& path,
                                         const wxString& title)
    : wxProgressDialog(ComposeTitle(title, path), path, 100, parent,
                       wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_CAN_ABORT)
{
    SetBackgroundColour(wxColour(150, 150, 150));
    SetForegroundColour(*wxBLACK);
    Centre(wxBOTH);
}

wxString tsLoadingShowDialog::ComposeTitle(const wxString& title, const wxString& path)
{
    if (path.empty())
    {
        return title;
    }
    // Drops the folders: title "Loading" and path "shows/tour.dat" give "Loading 'tour.dat'".
    return title + " '" + wxFileName(path).GetFullName() + "'";
}

bool tsLoadingShowDialog::SetProgress(int value, const wxString& message)
{
    return Update(value, message);
}
