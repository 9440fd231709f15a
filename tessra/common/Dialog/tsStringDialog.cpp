/*
 * Lays out an icon, a prompt and a text field above OK and Cancel, and offers Ask for modal use in
 * one call. Ask builds the dialog on the stack, runs it and reads the field before the dialog goes
 * out of scope.
 */
#include "Dialog/tsStringDialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Theme/tsDrawingResources.h"

tsStringDialog::tsStringDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxString& prompt, const wxString& text, bool masked)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    // Fixed pixel sizes: this dialog does not follow the display scale.
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(GetAppIconXpm()), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmap"),
               0, wxALL, 15);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 0, wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(row, 0, wxALL, 5);
    row->Add(new wxStaticText(this, wxID_ANY, prompt, wxDefaultPosition, wxDefaultSize, 0,
                              "staticText"),
             0, wxALL, 5);
    m_Text = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, wxSize(300, -1),
                            masked ? wxTE_PASSWORD : 0, wxDefaultValidator, "text");
    row->Add(m_Text, 0, wxALL, 5);
    inner->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, 0, 0);
    // Typing replaces the initial text.
    m_Text->SelectAll();
    SetSizerAndFit(outer);
    Centre(wxBOTH);
    // wxID_ANY routes both OK and Cancel to the one handler, which tells them apart by ID.
    Bind(wxEVT_BUTTON, &tsStringDialog::OnButton, this, wxID_ANY);
}

bool tsStringDialog::Ask(wxWindow* parent, const wxString& title, const wxString& prompt,
                         wxString& text, bool masked)
{
    tsStringDialog dialog(parent, wxID_ANY, title, prompt, text, masked);
    // The modal result is wxID_OK, not the wxOK that OnButton stored, because the standard
    // handling overwrites the return code. On any other result text is left as it was.
    if (dialog.ShowModal() != wxID_OK)
    {
        return false;
    }
    text = dialog.GetValue();
    return true;
}

wxString tsStringDialog::GetValue() const
{
    return m_Text->GetValue();
}

// Runs before the dialog's own button handling, so the code stored here lasts only when that
// handling does not set another. Other button IDs leave the code alone.
void tsStringDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_OK)
    {
        SetReturnCode(wxOK);
    }
    else if (event.GetId() == wxID_CANCEL)
    {
        SetReturnCode(wxCANCEL);
    }
    // The standard handling ends or hides the dialog.
    event.Skip();
}
