#include "Wizard/kbWizardPageSpinCtrl.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

kbWizardPageSpinCtrl::kbWizardPageSpinCtrl(kbWizard* wizard, int nextPageId,
                                           kbWizardPage* previous, std::int32_t* number,
                                           const wxString& label, int minimum, int maximum,
                                           const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Number(number), m_Minimum(minimum),
      m_Maximum(maximum)
{
    // Clamped, so the stored number always matches what the control can show.
    *m_Number = std::clamp<std::int32_t>(*m_Number, minimum, std::max(minimum, maximum));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                              "staticText"),
             0, wxTOP, 10);
    m_Spin = new wxSpinCtrl(this, wxID_ANY, wxString::Format("%d", *m_Number), wxDefaultPosition,
                            wxDefaultSize, wxSP_ARROW_KEYS | wxSP_WRAP, minimum, maximum, 0,
                            "wxSpinCtrl");
    m_Spin->SetValue(*m_Number);
    row->Add(m_Spin, 0, wxALL, 5);
    sizer->Add(row, 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    Bind(wxEVT_TEXT, &kbWizardPageSpinCtrl::OnText, this);
    Bind(wxEVT_SPINCTRL, &kbWizardPageSpinCtrl::OnText, this);
}

void kbWizardPageSpinCtrl::OnText(wxCommandEvent& event)
{
    std::int32_t value = m_Spin->GetValue();
    // While the user types, the control's value is still the old one (it takes the text only
    // when the entry is left): the text itself is read, and a text out of range is not taken.
    long typed = 0;
    if (event.GetEventType() == wxEVT_TEXT && event.GetString().ToLong(&typed))
    {
        if (typed < m_Minimum || typed > m_Maximum)
        {
            return;
        }
        value = static_cast<std::int32_t>(typed);
    }
    // The spin event follows the text event for the same change: renew only once.
    if (event.GetEventType() == wxEVT_SPINCTRL && value == *m_Number)
    {
        return;
    }
    *m_Number = value;
    RebuildNextPages();
}
