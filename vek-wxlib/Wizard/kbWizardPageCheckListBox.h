#pragma once
// A wizard page of check boxes; writes the ticked items as a bit mask and renews.
#include <cstdint>

#include <wx/arrstr.h>

#include "Wizard/kbWizardPage.h"

class wxCheckListBox;

class kbWizardPageCheckListBox : public kbWizardPage
{
public:
    /// Only the first 31 items can be stored in the mask; later ones are not shown.
    kbWizardPageCheckListBox(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                             std::int32_t* mask, const wxString& label,
                             const wxArrayString& items, const wxString& caption);

    wxCheckListBox* GetCheckListBox() const { return m_List; }
    /// Recomputes the mask from the ticks and renews the following pages.
    void OnCheck(wxCommandEvent& event);

private:
    wxCheckListBox* m_List;
    std::int32_t* m_Mask;
    std::int32_t m_Count;
};
