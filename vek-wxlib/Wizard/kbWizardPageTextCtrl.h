#pragma once
// A wizard page with one line of text; writes it into a text property and renews.

#include "Wizard/kbWizardPage.h"

class kbStringProperty;
class wxTextCtrl;

class kbWizardPageTextCtrl : public kbWizardPage
{
public:
    kbWizardPageTextCtrl(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                         const wxString& label, const wxString& initialText,
                         kbStringProperty* text, const wxString& caption);

    wxTextCtrl* GetTextCtrl() const { return m_Text; }
    /// Text of id 6000 changed: the property takes it, then the following pages are renewed.
    virtual void OnText(wxCommandEvent& event);

protected:
    kbStringProperty* m_Property;
    wxTextCtrl* m_Text;
};
