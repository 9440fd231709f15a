/*
 * Ties a combo box, editable or read-only, to a caller's string. The constructor settles the
 * starting text and then binds the handlers, so setting the first selection cannot reach OnChange.
 * Afterwards both list picks and typing run through OnChange, which stores the text before
 * renewing the following pages.
 */
#include "Wizard/kbWizardPageComboBox.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

kbWizardPageComboBox::kbWizardPageComboBox(kbWizard* wizard, int nextPageId,
                                           kbWizardPage* previous, wxString* text,
                                           const wxString& label, const wxArrayString& choices,
                                           const wxString& caption, bool readOnly)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Text(text), m_ReadOnly(readOnly),
      m_Choices(choices)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxALL, 5);
    m_Combo = new wxComboBox(this, wxID_ANY, *m_Text, wxDefaultPosition, wxDefaultSize,
                             m_Choices, readOnly ? wxCB_READONLY : 0, wxDefaultValidator,
                             "comboBox");
    sizer->Add(m_Combo, 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    // Text that is not among the choices gives way to the first one, even in an editable box; the
    // initial text of an editable box survives only when the list is empty.
    const int found = m_Choices.Index(*m_Text, true);
    if (found != wxNOT_FOUND)
    {
        m_Combo->SetSelection(found);
    }
    else if (!m_Choices.empty())
    {
        m_Combo->SetSelection(0);
    }
    *m_Text = m_Combo->GetValue();
    Bind(wxEVT_COMBOBOX, &kbWizardPageComboBox::OnChange, this);
    Bind(wxEVT_TEXT, &kbWizardPageComboBox::OnChange, this);
    m_Combo->Bind(wxEVT_KEY_DOWN, &kbWizardPageComboBox::OnKeyDown, this);
}

void kbWizardPageComboBox::OnChange(wxCommandEvent&)
{
    *m_Text = m_Combo->GetValue();
    RebuildNextPages();
}

void kbWizardPageComboBox::OnKeyDown(wxKeyEvent& event)
{
    // An event that is not skipped ends here, so a read-only box does not act on key presses
    // itself.
    if (!m_ReadOnly)
    {
        event.Skip();
    }
}
