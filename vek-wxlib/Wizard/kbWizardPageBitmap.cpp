/*
 * Lets the user pick one picture from a list with a row for each image. Row number, image number
 * and the value written to *m_Selected are the same index. The caller's variable supplies the
 * initial selection and receives each later one, so it must outlive the page.
 */
#include "Wizard/kbWizardPageBitmap.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

kbWizardPageBitmap::kbWizardPageBitmap(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                                       std::int32_t* selected, const wxString& label,
                                       const wxArrayString& items, wxImageList* images,
                                       const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Images(images), m_Selected(selected)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxTOP, 10);
    m_List = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    sizer->Add(m_List, 1, wxALL | wxEXPAND, 5);
    // Hands the caption sizer to the page's sizer, which deletes it from then on.
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);

    m_List->InsertColumn(0, wxGetTranslation("Bitmap"), wxLIST_FORMAT_LEFT);
    // SetImageList leaves ownership with the caller, so the images must outlive the list. A null
    // list gives no rows.
    m_List->SetImageList(m_Images, wxIMAGE_LIST_SMALL);
    const int count = m_Images != nullptr ? m_Images->GetImageCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        // A short text list leaves the remaining pictures unnamed instead of reading past it.
        const wxString text = static_cast<std::size_t>(i) < items.size() ? items[i] : wxString();
        m_List->InsertItem(i, text, i);
    }
    // An index outside the rows, such as -1 or 5 with five pictures, selects nothing and stays
    // unchanged.
    if (*m_Selected >= 0 && *m_Selected < count)
    {
        m_List->SetItemState(*m_Selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_List->EnsureVisible(*m_Selected);
    }
    // Done after the rows are in, because the width is measured from their contents.
    m_List->SetColumnWidth(0, wxLIST_AUTOSIZE);
    Bind(wxEVT_LIST_ITEM_SELECTED, &kbWizardPageBitmap::OnItemSelected, this);
}

void kbWizardPageBitmap::OnItemSelected(wxListEvent& event)
{
    *m_Selected = static_cast<std::int32_t>(event.GetIndex());
}
