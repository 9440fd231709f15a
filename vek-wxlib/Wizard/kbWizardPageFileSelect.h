#pragma once
// A wizard page that picks an existing file; writes its path and renews after a choice.

#include "Wizard/kbWizardPage.h"

class wxButton;
class wxTextCtrl;

class kbWizardPageFileSelect : public kbWizardPage
{
public:
    /// filter: the toolkit's wildcard ("Show files (*.xml)|*.xml").
    kbWizardPageFileSelect(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                           const wxString& label, const wxString& filter, wxString* path,
                           const wxString& caption);

    wxTextCtrl* GetTextCtrl() const { return m_Text; }
    /// Stores a chosen path as the dialog would, shows it and renews the following pages.
    void ApplyPath(const wxString& path);

private:
    void OnSelectFile(wxCommandEvent& event);

    wxString* m_Path;
    wxString m_Label;
    wxString m_Filter;
    wxTextCtrl* m_Text;
    wxButton* m_Button;
};
