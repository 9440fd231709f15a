/*
 * Builds a modal form of one text field and one choice list beside an icon, and records which
 * button closed it. The constructor lays everything out with nested sizers and binds OnButton on
 * the dialog itself, where button clicks arrive by propagation from the child buttons. The child
 * controls belong to the dialog, so the pointers it hands out are valid only while it lives.
 */
#include "Dialog/kbTextWithOptionsDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

kbTextWithOptionsDialog::kbTextWithOptionsDialog(wxWindow* parent, wxWindowID id,
                                                 const wxString& caption, const wxString& textLabel,
                                                 const wxArrayString& choices,
                                                 const wxString& choiceLabel,
                                                 const wxString& initialText, const wxBitmap& icon)
    : wxDialog(parent, id, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // Without a usable icon a 32 by 32 bitmap holds the place, so the column keeps its position.
    top->Add(new wxStaticBitmap(this, wxID_ANY, icon.IsOk() ? icon : wxBitmap(32, 32),
                                wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
             0, wxALL, 15);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    textRow->Add(new wxStaticText(this, wxID_ANY, textLabel, wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText"),
                 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_Text = new wxTextCtrl(this, wxID_ANY, initialText, wxDefaultPosition, wxSize(300, -1), 0,
                            wxDefaultValidator, "text");
    textRow->Add(m_Text, 0, wxALL, 5);
    column->Add(textRow, 0, wxALL, 5);
    auto* choiceRow = new wxBoxSizer(wxHORIZONTAL);
    choiceRow->Add(new wxStaticText(this, wxID_ANY, choiceLabel), 0,
                   wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_Choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, choices, 0,
                            wxDefaultValidator, "choice");
    choiceRow->Add(m_Choice, 0, wxALL, 5);
    column->Add(choiceRow, 0, wxALL, 5);
    column->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    top->Add(column, 1, wxALL, 5);
    SetSizerAndFit(top);
    top->SetSizeHints(this);
    Centre(wxBOTH);
    // With the initial text selected, the first typed character replaces it.
    m_Text->SelectAll();
    Bind(wxEVT_BUTTON, &kbTextWithOptionsDialog::OnButton, this);
}

void kbTextWithOptionsDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_OK)
    {
        m_Recorded = 4;
    }
    else if (event.GetId() == wxID_CANCEL)
    {
        m_Recorded = 16;
    }
    // Without Skip the event would stop here, and wxDialog's own handling of OK and Cancel would
    // not end the modal loop.
    event.Skip();
}
