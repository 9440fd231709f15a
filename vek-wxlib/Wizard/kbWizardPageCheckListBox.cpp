/*
 * The page mirrors a 32-bit mask in a list of boxes, item i standing for bit i. The constructor
 * ticks the boxes from the mask; from then on data flows the other way, as a tick event reaches
 * OnCheck, which rewrites the mask and then renews the following pages.
 */
#include "Wizard/kbWizardPageCheckListBox.h"

#include <algorithm>

#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
constexpr std::size_t MaxItems = 31; // bits of a positive 32-bit mask
}

kbWizardPageCheckListBox::kbWizardPageCheckListBox(kbWizard* wizard, int nextPageId,
                                                   kbWizardPage* previous, std::int32_t* mask,
                                                   const wxString& label,
                                                   const wxArrayString& items,
                                                   const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Mask(mask)
{
    wxArrayString shown;
    for (std::size_t i = 0; i < std::min(items.size(), MaxItems); ++i)
    {
        shown.push_back(items[i]);
    }
    // Counted from the shortened list, so the loops over the boxes stay inside the control: 40
    // items give 31 boxes and a count of 31.
    m_Count = static_cast<std::int32_t>(shown.size());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxALL, 5);
    m_List = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(250, 200), shown, 0,
                                wxDefaultValidator, "listBox");
    sizer->Add(m_List, 0, wxALL | wxEXPAND, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    for (std::int32_t i = 0; i < m_Count; ++i)
    {
        // A mask of 5 ticks items 0 and 2.
        m_List->Check(static_cast<unsigned>(i), (*m_Mask & (std::int32_t{1} << i)) != 0);
    }
    Bind(wxEVT_CHECKLISTBOX, &kbWizardPageCheckListBox::OnCheck, this);
}

void kbWizardPageCheckListBox::OnCheck(wxCommandEvent&)
{
    // Rebuilt from zero: ticks on items 0 and 3 give 1 + 8 = 9, and bits at m_Count or above are
    // dropped at the first change.
    std::int32_t mask = 0;
    for (std::int32_t i = 0; i < m_Count; ++i)
    {
        if (m_List->IsChecked(static_cast<unsigned>(i)))
        {
            mask += std::int32_t{1} << i;
        }
    }
    *m_Mask = mask;
    RebuildNextPages();
}
