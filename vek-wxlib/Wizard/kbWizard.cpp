/*
 * Runs a chain of pages as a modal wizard, sized by the screen's resolution. Run asks the factory
 * for the first page, whose constructor pulls in the rest, so the chain exists before RunWizard
 * shows it. Whenever a page appears, OnPageShown gives the forward button the focus.
 */
#include "Wizard/kbWizard.h"

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/translation.h>

#include "Wizard/kbWizardPage.h"

kbWizard::kbWizard(wxWindow* parent, const wxString& title, const wxBitmap& bitmap)
    : wxWizard(parent, wxID_ANY, title, bitmap, wxDefaultPosition,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &kbWizard::OnPageShown, this);
    wxScreenDC screen;
    m_Scale = static_cast<float>(screen.GetPPI().GetWidth()) / 100.0f;
    // At 96 pixels per inch the scale is 0.96 and the side 259 (259.2 cut off).
    const int side = static_cast<int>(m_Scale * 270.0f);
    wxWizard::SetPageSize(wxSize(side, side)); // scaled once, here
}

kbWizard::~kbWizard() = default;

wxArrayString kbWizard::TranslatedChoices(std::initializer_list<const char*> texts)
{
    wxArrayString out;
    for (const char* t : texts)
    {
        out.Add(wxGetTranslation(t));
    }
    return out;
}

void kbWizard::SetPageSize(const wxSize& size)
{
    wxWizard::SetPageSize(wxSize(static_cast<int>(size.GetWidth() * m_Scale),
                                 static_cast<int>(size.GetHeight() * m_Scale)));
}

bool kbWizard::Run()
{
    kbWizardPage* first = CreateWizardPage(FirstPageId, nullptr);
    if (first == nullptr)
    {
        return false;
    }
    // The result is dropped: Run returns true after Cancel too, and callers check GetReturnCode().
    RunWizard(first);
    return true;
}

void kbWizard::OnPageShown(wxWizardEvent&)
{
    // Looked up in the wizard itself, so no window of the parent's tree becomes the default.
    if (auto* forward = dynamic_cast<wxButton*>(FindWindow(wxID_FORWARD)); forward != nullptr)
    {
        forward->SetDefault();
        forward->SetFocus();
    }
}
