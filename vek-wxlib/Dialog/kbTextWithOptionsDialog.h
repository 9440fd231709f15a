#pragma once
// Asks for one text and one choice from a list (a layout name and a free shortcut, for
// instance). The caller shows it modally and reads GetText and GetChoice afterwards.
// User-interface thread only.
#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/dialog.h>

class wxTextCtrl;
class wxChoice;
class wxCommandEvent;

class kbTextWithOptionsDialog : public wxDialog
{
public:
    kbTextWithOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxString& textLabel, const wxArrayString& choices,
                            const wxString& choiceLabel, const wxString& initialText,
                            const wxBitmap& icon = wxNullBitmap);

    wxTextCtrl* GetText() const { return m_Text; }
    /// Nothing is selected at start.
    wxChoice* GetChoice() const { return m_Choice; }
    /// 4 after OK, 16 after Cancel, 0 before either.
    int GetRecordedResult() const { return m_Recorded; }

private:
    void OnButton(wxCommandEvent& event);

    wxTextCtrl* m_Text = nullptr;
    wxChoice* m_Choice = nullptr;
    int m_Recorded = 0;
};
