/*
 * Keeps a caller's string equal to the entry shown in a drop-down list. The constructor settles
 * the string on an existing choice, and OnChoice later copies the new selection into it before the
 * following pages are renewed. The string is written through a pointer, so it must live as long as
 * the page.
 */
#include "Wizard/kbWizardPageChoice.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

kbWizardPageChoice::kbWizardPageChoice(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                                       wxString* text, const wxString& label,
                                       const wxArrayString& choices, const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Text(text), m_Choices(choices)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxALL, 5);
    m_Choice = new wxChoice(this, 6000, wxDefaultPosition, wxDefaultSize, m_Choices, 0,
                            wxDefaultValidator, "choice");
    sizer->Add(m_Choice, 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    // The match is case-sensitive. With choices "Red" and "Blue", a stored "blue" is not found, so
    // "Red" is selected and written back; with no choices the stored text becomes empty.
    const int found = m_Choices.Index(*m_Text, true);
    if (found != wxNOT_FOUND)
    {
        m_Choice->SetSelection(found);
    }
    else if (!m_Choices.empty())
    {
        m_Choice->SetSelection(0);
    }
    *m_Text = m_Choice->GetStringSelection();
    Bind(wxEVT_CHOICE, &kbWizardPageChoice::OnChoice, this);
}

void kbWizardPageChoice::OnChoice(wxCommandEvent&)
{
    *m_Text = m_Choice->GetStringSelection();
    RebuildNextPages();
}
