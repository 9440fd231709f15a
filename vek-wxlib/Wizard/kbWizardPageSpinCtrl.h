#pragma once
// A wizard page with a number in a range; writes the number and renews.
#include <cstdint>

#include "Wizard/kbWizardPage.h"

class wxSpinCtrl;

class kbWizardPageSpinCtrl : public kbWizardPage
{
public:
    /// A number outside [minimum, maximum] is moved to the nearest bound at once.
    kbWizardPageSpinCtrl(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                         std::int32_t* number, const wxString& label, int minimum, int maximum,
                         const wxString& caption);

    wxSpinCtrl* GetSpinCtrl() const { return m_Spin; }
    void OnText(wxCommandEvent& event);

private:
    wxSpinCtrl* m_Spin;
    std::int32_t* m_Number;
    int m_Minimum;
    int m_Maximum;
};
