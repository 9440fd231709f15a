/*
 * Shows a single text field and passes each edit to a string property, then renews the following
 * pages. The initial text is only displayed, so the property keeps its own value until the first
 * edit.
 */
#include "Wizard/kbWizardPageTextCtrl.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Object/kbStringProperty.h"

kbWizardPageTextCtrl::kbWizardPageTextCtrl(kbWizard* wizard, int nextPageId,
                                           kbWizardPage* previous, const wxString& label,
                                           const wxString& initialText, kbStringProperty* text,
                                           const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Property(text)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxTOP, 7);
    m_Text = new wxTextCtrl(this, 6000, initialText, wxDefaultPosition, wxSize(250, -1), 0,
                            wxDefaultValidator, "text");
    sizer->Add(m_Text, 0, wxALL | wxEXPAND, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    // With everything selected, the first typed character replaces the preset text.
    m_Text->SelectAll();
    // The lambda calls the virtual OnText, so an override in a derived class receives the event.
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { OnText(e); }, 6000);
}

void kbWizardPageTextCtrl::OnText(wxCommandEvent& event)
{
    if (event.GetId() != 6000)
    {
        return;
    }
    // The property may be null; the edit then only renews the pages.
    if (m_Property != nullptr)
    {
        m_Property->SetValue(m_Text->GetValue());
    }
    RebuildNextPages();
}
