/*
 * Edits a text and a number on one page, the text going into a property and the number into a
 * caller's integer. One handler serves both controls and tells them apart by window id, 6000 for
 * the text and 6001 for the number. The ids given at creation must therefore match those tested in
 * OnText.
 */
#include "Wizard/kbWizardPageTextAndSpinCtrl.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Object/kbStringProperty.h"

// The upper bound passed to clamp is never below the lower one, which clamp requires: a range of 5
// to 3 is treated as 5 to 5. The initial text is only displayed; the property is not written until
// an edit.
kbWizardPageTextAndSpinCtrl::kbWizardPageTextAndSpinCtrl(
    kbWizard* wizard, int nextPageId, kbWizardPage* previous, const wxString& textLabel,
    const wxString& initialText, kbStringProperty* text, std::int32_t* number,
    const wxString& numberLabel, int minimum, int maximum, const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Property(text), m_Number(number)
{
    *m_Number = std::clamp<std::int32_t>(*m_Number, minimum, std::max(minimum, maximum));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, textLabel, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxTOP, 7);
    m_Text = new wxTextCtrl(this, 6000, initialText, wxDefaultPosition, wxSize(250, -1), 0,
                            wxDefaultValidator, "text");
    sizer->Add(m_Text, 0, wxALL | wxEXPAND, 5);
    // The label above the spin control, as with the text: beside it, the toolkit's wide spin
    // buttons ran past the page's right edge.
    sizer->Add(new wxStaticText(this, wxID_ANY, numberLabel, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxTOP, 7);
    m_Spin = new wxSpinCtrl(this, 6001, wxString::Format("%d", *m_Number), wxDefaultPosition,
                            wxDefaultSize, wxSP_ARROW_KEYS | wxSP_WRAP, minimum, maximum, 0,
                            "wxSpinCtrl");
    // The control is created with an initial value of 0, so the real number is set explicitly.
    m_Spin->SetValue(*m_Number);
    sizer->Add(m_Spin, 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    m_Text->SelectAll();
    Bind(wxEVT_TEXT, &kbWizardPageTextAndSpinCtrl::OnText, this);
}

void kbWizardPageTextAndSpinCtrl::OnText(wxCommandEvent& event)
{
    // Without a property the typed text is not stored, yet the pages are still renewed.
    if (event.GetId() == 6000 && m_Property != nullptr)
    {
        m_Property->SetValue(m_Text->GetValue());
    }
    else if (event.GetId() == 6001)
    {
        *m_Number = m_Spin->GetValue();
    }
    RebuildNextPages();
}
