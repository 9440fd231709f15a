#pragma once
// A wizard page with a text and a number; writes both and renews on every change.
#include <cstdint>

#include "Wizard/kbWizardPage.h"

class kbStringProperty;
class wxSpinCtrl;
class wxTextCtrl;

class kbWizardPageTextAndSpinCtrl : public kbWizardPage
{
public:
    /// A number outside [minimum, maximum] is moved to the nearest bound at once.
    kbWizardPageTextAndSpinCtrl(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                                const wxString& textLabel, const wxString& initialText,
                                kbStringProperty* text, std::int32_t* number,
                                const wxString& numberLabel, int minimum, int maximum,
                                const wxString& caption);

    wxTextCtrl* GetTextCtrl() const { return m_Text; }
    wxSpinCtrl* GetSpinCtrl() const { return m_Spin; }
    void OnText(wxCommandEvent& event);

private:
    kbStringProperty* m_Property;
    std::int32_t* m_Number;
    wxTextCtrl* m_Text;
    wxSpinCtrl* m_Spin;
};
