#pragma once
// Asks for several texts at once, each under its own label (old and new password, for one).
// Sizes follow the display scale. The texts are not checked here: callers validate what they
// get, after looking at the modal result. GUI thread only.
#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxTextCtrl;

class tsMultiStringDialog : public wxDialog
{
public:
    tsMultiStringDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxArrayString& labels, bool masked);
    ~tsMultiStringDialog() override;

    /// The texts in label order, whatever the dialog ended with.
    wxArrayString GetValues() const;
    /// Empties every entry, so that no typed password outlives its use.
    void ClearValues();
    const std::vector<wxTextCtrl*>& GetTextEntries() const { return m_Texts; }

private:
    std::vector<wxTextCtrl*> m_Texts;
};
