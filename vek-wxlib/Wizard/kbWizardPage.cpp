#include "Wizard/kbWizardPage.h"

#include <cstdio>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Wizard/kbWizard.h"

kbWizardPage::kbWizardPage(kbWizard* wizard, int nextPageId, kbWizardPage* previous,
                           const wxString& caption)
    : wxWizardPage(wizard), m_Wizard(wizard), m_NextPageId(nextPageId), m_PrevPage(previous)
{
    if (wizard->m_BuildDepth < kbWizard::MaxChainLength)
    {
        ++wizard->m_BuildDepth;
        m_NextPage = wizard->CreateWizardPage(nextPageId, this);
        --wizard->m_BuildDepth;
    }
    else
    {
        std::fputs("Wizard page chain too long, cut off.\n", stdout);
    }
    m_CaptionSizer = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText");
    m_CaptionSizer->Add(text, 0, wxTOP, 10);
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { OnKey(e); });
    // Key-down events of the page's controls do not travel to the page; the hook does.
    Bind(wxEVT_CHAR_HOOK, &kbWizardPage::OnCharHook, this);
}

kbWizardPage::~kbWizardPage()
{
    // A page that lays out without its caption never hands the sizer to its own sizer,
    // which would otherwise delete it with the window.
    wxSizer* own = GetSizer();
    if (own == nullptr || own->GetItem(m_CaptionSizer, true) == nullptr)
    {
        delete m_CaptionSizer;
    }
}

wxWizardPage* kbWizardPage::GetPrev() const
{
    return m_PrevPage;
}

wxWizardPage* kbWizardPage::GetNext() const
{
    return m_NextPage;
}

void kbWizardPage::OnKey(wxKeyEvent& event)
{
    if (event.GetUnicodeKey() == 13 && EnterAdvances())
    {
        PressNext();
        return;
    }
    event.Skip();
}

void kbWizardPage::OnCharHook(wxKeyEvent& event)
{
    if (event.GetUnicodeKey() == 13)
    {
        OnKey(event);
        return;
    }
    event.Skip();
}

void kbWizardPage::PressNext()
{
    wxWindow* parent = GetParent();
    wxWindow* forward = parent != nullptr ? parent->FindWindow(wxID_FORWARD) : nullptr;
    if (forward == nullptr)
    {
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
    click.SetEventObject(forward);
    GetEventHandler()->ProcessEvent(click); // travels up to the wizard
}

void kbWizardPage::RebuildNextPages()
{
    if (m_NextPage != nullptr)
    {
        // Drop the pages after the next one, last first.
        while (m_NextPage->m_NextPage != nullptr)
        {
            kbWizardPage* last = m_NextPage;
            while (last->m_NextPage != nullptr)
            {
                last = last->m_NextPage;
            }
            last->m_PrevPage->m_NextPage = nullptr;
            last->Destroy();
        }
    }
    kbWizardPage* answer = m_Wizard->CreateWizardPage(m_NextPageId, this);
    if (answer != nullptr && answer != m_NextPage)
    {
        kbWizardPage* former = m_NextPage;
        m_NextPage = answer;
        // Deleted at once, so nothing keeps pointing at values the factory has replaced.
        if (former != nullptr)
        {
            former->Destroy();
        }
    }
}
