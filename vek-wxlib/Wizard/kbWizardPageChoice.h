#pragma once
// A wizard page with a drop-down choice; writes the chosen text and renews.
#include <wx/arrstr.h>

#include "Wizard/kbWizardPage.h"

class wxChoice;

class kbWizardPageChoice : public kbWizardPage
{
public:
    kbWizardPageChoice(kbWizard* wizard, int nextPageId, kbWizardPage* previous, wxString* text,
                       const wxString& label, const wxArrayString& choices,
                       const wxString& caption);

    wxChoice* GetChoice() const { return m_Choice; }
    void OnChoice(wxCommandEvent& event);

private:
    wxChoice* m_Choice;
    wxString* m_Text;
    wxArrayString m_Choices;
};
