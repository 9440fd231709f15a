#pragma once
// A wizard page of radio buttons; writes the selected index and renews. Items named
// "_dummy_" are hidden but keep their index.
#include <cstdint>

#include <wx/arrstr.h>

#include "Wizard/kbWizardPage.h"

class wxRadioBox;

class kbWizardPageRadio : public kbWizardPage
{
public:
    kbWizardPageRadio(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                      std::int32_t* selected, const wxString& label,
                      const wxArrayString& choices, const wxString& caption);

    /// Null when there are no choices.
    wxRadioBox* GetRadioBox() const { return m_Radio; }
    void OnRadio(wxCommandEvent& event);
    /// Up and Down move the selection with wrap-around over the visible items.
    void OnChar(wxKeyEvent& event);

private:
    wxRadioBox* m_Radio = nullptr;
    std::int32_t* m_Selected;
};
