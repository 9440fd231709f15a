/*
 * Pairs a button with a read-only text field that shows the chosen path. A click opens the file
 * dialog in OnSelectFile, and an accepted file goes to ApplyPath, the one place that writes the
 * caller's string after construction. Cancelling changes nothing and renews nothing.
 */
#include "Wizard/kbWizardPageFileSelect.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

kbWizardPageFileSelect::kbWizardPageFileSelect(kbWizard* wizard, int nextPageId,
                                               kbWizardPage* previous, const wxString& label,
                                               const wxString& filter, wxString* path,
                                               const wxString& caption)
    : kbWizardPage(wizard, nextPageId, previous, caption), m_Path(path), m_Label(label),
      m_Filter(filter)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxTOP, 7);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_Button = new wxButton(this, 6001, wxGetTranslation("Select File"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "button");
    row->Add(m_Button, 0, wxALL, 5);
    // Read-only, so the user cannot type a path that bypasses the dialog's check that the file
    // exists.
    m_Text = new wxTextCtrl(this, 6000, *m_Path, wxDefaultPosition, wxSize(250, 20),
                            wxTE_READONLY, wxDefaultValidator, "text");
    row->Add(m_Text, 0, wxALL | wxEXPAND, 5);
    sizer->Add(row, 0, wxALL, 5);
    sizer->Add(m_CaptionSizer, 0, wxALL, 5);
    SetSizer(sizer);
    m_Button->Bind(wxEVT_BUTTON, &kbWizardPageFileSelect::OnSelectFile, this, 6001);
}

void kbWizardPageFileSelect::ApplyPath(const wxString& path)
{
    *m_Path = path;
    // ChangeValue raises no text event, so the renewal is called explicitly below, once the new
    // path is both stored and shown.
    m_Text->ChangeValue(path);
    RebuildNextPages();
}

void kbWizardPageFileSelect::OnSelectFile(wxCommandEvent&)
{
    // The page's label doubles as the dialog title; the empty strings preset neither a folder nor
    // a file name.
    wxFileDialog dialog(this, m_Label, wxString(), wxString(), m_Filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (dialog.ShowModal() == wxID_OK)
    {
        ApplyPath(dialog.GetPath());
    }
}
