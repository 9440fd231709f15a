#pragma once
// Asks for one text under a prompt (names, PIN codes, passwords when masked). The text is not
// checked here: callers validate what they get. OK and Cancel store wxOK and wxCANCEL as the
// return code before the standard handling ends a modal dialog (wxID_OK / wxID_CANCEL) or hides
// a modeless one (the code stays wxOK or wxCANCEL). GUI thread only.
#include <wx/dialog.h>

class wxTextCtrl;

class tsStringDialog : public wxDialog
{
public:
    tsStringDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& prompt,
                   const wxString& text, bool masked);

    /// Shows a modal dialog; on OK puts the entry into text and answers true.
    static bool Ask(wxWindow* parent, const wxString& title, const wxString& prompt,
                    wxString& text, bool masked = false);

    wxTextCtrl* GetTextEntry() const { return m_Text; }
    wxString GetValue() const;

private:
    void OnButton(wxCommandEvent& event);

    wxTextCtrl* m_Text = nullptr;
};
