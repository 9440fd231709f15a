#pragma once
// A wizard page with a combo box; writes its text and renews on every change.
#include <wx/arrstr.h>

#include "Wizard/kbWizardPage.h"

class wxComboBox;

class kbWizardPageComboBox : public kbWizardPage
{
public:
    kbWizardPageComboBox(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                         wxString* text, const wxString& label, const wxArrayString& choices,
                         const wxString& caption, bool readOnly);

    wxComboBox* GetComboBox() const { return m_Combo; }
    void OnChange(wxCommandEvent& event);

protected:
    /// A read-only combo box keeps Enter to itself; an editable one lets it advance.
    bool EnterAdvances() const override { return !m_ReadOnly; }

private:
    void OnKeyDown(wxKeyEvent& event);

    wxComboBox* m_Combo;
    wxString* m_Text;
    bool m_ReadOnly;
    wxArrayString m_Choices;
};
