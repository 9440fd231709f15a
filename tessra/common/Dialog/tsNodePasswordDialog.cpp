/*
 * Ok, Enter, Cancel and the close box all end in Answer, which stores a code and hides the window
 * without destroying it. The text therefore outlives the answer: the owner reads the code, then
 * the password, and only then clears the field.
 */
#include "Dialog/tsNodePasswordDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

tsNodePasswordDialog::tsNodePasswordDialog(wxWindow* parent, wxWindowID id,
                                           const wxString& caption, const wxString& prompt)
    : tsBaseDialog(parent, id, caption)
{
    // The controls are the panel's children, so the panel's own sizer lays them out: in the
    // dialog's sizer the panel covered them and the natural size had no room for the buttons.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_Panel, wxID_ANY, prompt), 0, wxALL, 8);
    // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, which is bound below.
    m_Text = new wxTextCtrl(m_Panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    m_Text->SetMaxLength(8);
    sizer->Add(m_Text, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(m_Panel, wxID_ANY, _("Ok"));
    auto* cancel = new wxButton(m_Panel, wxID_ANY, _("Cancel"));
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(AnswerOk); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Answer(0); });
    m_Text->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Answer(AnswerOk); });
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(cancel, 0, wxALL, 4);
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 4);
    m_Panel->SetSizer(sizer);
    // The event is not skipped, so closing only hides the window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Answer(0); });
    // An unanswered prompt has the same code as a cancelled one; only its visibility tells them
    // apart.
    SetReturnCode(0);
    FitDialog();
}

wxString tsNodePasswordDialog::GetPassword() const
{
    return m_Text->GetValue();
}

void tsNodePasswordDialog::ClearPassword()
{
    m_Text->Clear();
}

void tsNodePasswordDialog::Answer(int code)
{
    // The code is stored before hiding, so whatever reacts to the hidden window reads the final
    // answer.
    SetReturnCode(code);
    Hide();
}
