/*
 * Lays out one row of label and entry field for each text asked, with OK and Cancel below. The
 * entry pointers are kept in label order, and GetValues and ClearValues walk that list. The window
 * owns the controls; the list merely refers to them.
 */
#include "Dialog/tsMultiStringDialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

namespace
{
int Scaled(int pixels)
{
    // The cast cuts the fraction off: 15 pixels at a factor of 1.25 are 18.75 and become 18.
    return static_cast<int>(static_cast<float>(pixels) * gScaleFactor);
}
} // namespace

tsMultiStringDialog::tsMultiStringDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxArrayString& labels, bool masked)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(GetAppIconXpm()), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmap"),
               0, wxALL, Scaled(15));
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 0, wxALL, Scaled(5));
    for (const wxString& label : labels)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        inner->Add(row, 0, wxALL, Scaled(5));
        row->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                  "staticText"),
                 0, wxALL, Scaled(5));
        // One flag masks every entry; there is no mix of hidden and readable fields.
        auto* text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition,
                                    wxSize(Scaled(300), -1), masked ? wxTE_PASSWORD : 0,
                                    wxDefaultValidator, "text");
        row->Add(text, 0, wxALL, Scaled(5));
        m_Texts.push_back(text);
    }
    inner->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, 0, 0);
    SetSizerAndFit(outer);
    Centre(wxBOTH);
    // An empty label list leaves no entry to focus, and front() on an empty vector is undefined.
    if (!m_Texts.empty())
    {
        m_Texts.front()->SetFocus();
    }
}

tsMultiStringDialog::~tsMultiStringDialog()
{
    // The entries are still alive here, as the base class destroys child windows after this body
    // has run.
    ClearValues();
}

wxArrayString tsMultiStringDialog::GetValues() const
{
    wxArrayString values;
    for (const wxTextCtrl* text : m_Texts)
    {
        values.Add(text->GetValue());
    }
    return values;
}

void tsMultiStringDialog::ClearValues()
{
    for (wxTextCtrl* text : m_Texts)
    {
        // Unlike SetValue, ChangeValue sends no text event, so clearing triggers no handlers.
        text->ChangeValue(wxString());
    }
}
