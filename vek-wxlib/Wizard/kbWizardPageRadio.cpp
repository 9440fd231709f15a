/*
 * Lets the user pick one index from a radio box, by mouse or by arrow keys. OnRadio handles the
 * control's own event, while OnChar moves the selection itself; both store the index first and
 * then renew the following pages. Without choices no box is made, m_Radio stays null and both
 * handlers test for that.
 */
#include "Wizard/kbWizardPageRadio.h"

#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

kbWizardPageRadio::kbWizardPageRadio(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                                     std::int32_t* selected, const wxString& label,
                                     const wxArrayString& choices, const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Selected(selected)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxALL, 5);
    if (!choices.empty())
    {
        // Nine choices stay in one column and ten make two; hidden items count too.
        const int columns = choices.size() < 10 ? 1 : 2;
        m_Radio = new wxRadioBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 choices, columns, wxRA_SPECIFY_COLS, wxDefaultValidator,
                                 "radioBox");
        sizer->Add(m_Radio, 0, wxALL, 5);
        for (std::size_t i = 0; i < choices.size(); ++i)
        {
            if (choices[i] == "_dummy_")
            {
                m_Radio->Show(static_cast<unsigned>(i), false);
            }
        }
        // The sign is tested before the cast, as -1 would turn into a huge unsigned number.
        if (*m_Selected >= 0 && static_cast<std::size_t>(*m_Selected) < choices.size())
        {
            m_Radio->SetSelection(*m_Selected);
        }
        // Key events do not travel up to the parent window, so the box needs its own binding
        // besides the page's.
        m_Radio->Bind(wxEVT_CHAR, &kbWizardPageRadio::OnChar, this);
    }
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    Bind(wxEVT_RADIOBOX, &kbWizardPageRadio::OnRadio, this);
    Bind(wxEVT_CHAR, &kbWizardPageRadio::OnChar, this);
}

void kbWizardPageRadio::OnRadio(wxCommandEvent&)
{
    if (m_Radio == nullptr)
    {
        return;
    }
    *m_Selected = m_Radio->GetSelection();
    RebuildNextPages();
}

void kbWizardPageRadio::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (m_Radio == nullptr || (key != WXK_UP && key != WXK_DOWN))
    {
        // Other keys go on to their normal handling.
        event.Skip();
        return;
    }
    const int count = static_cast<int>(m_Radio->GetCount());
    const int step = key == WXK_UP ? -1 : 1;
    int at = m_Radio->GetSelection();
    // Hidden "_dummy_" items are stepped over.
    for (int tries = 0; tries < count; ++tries)
    {
        // Adding count keeps the remainder from going negative: with 4 items, Up from 0 gives (0 -
        // 1 + 4) % 4 = 3. If 3 is hidden, the next try gives 2. When no item is visible, count
        // steps lead back to the start.
        at = (at + step + count) % count;
        if (m_Radio->IsItemShown(static_cast<unsigned>(at)))
        {
            break;
        }
    }
    // SetSelection raises no radio event, so the index is stored and the pages are renewed here.
    m_Radio->SetSelection(at);
    *m_Selected = at;
    RebuildNextPages();
}
