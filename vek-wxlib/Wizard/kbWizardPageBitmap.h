#pragma once
// A wizard page that picks one picture of an image list; writes the index, renews nothing.
#include <cstdint>

#include <wx/arrstr.h>

#include "Wizard/kbWizardPage.h"

class wxImageList;
class wxListCtrl;
class wxListEvent;

class kbWizardPageBitmap : public kbWizardPage
{
public:
    /// The image list is not owned and must outlive the page.
    kbWizardPageBitmap(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                       std::int32_t* selected, const wxString& label, const wxArrayString& items,
                       wxImageList* images, const wxString& caption);

    wxListCtrl* GetListCtrl() const { return m_List; }

private:
    void OnItemSelected(wxListEvent& event);

    wxListCtrl* m_List;
    wxImageList* m_Images;
    std::int32_t* m_Selected;
};
