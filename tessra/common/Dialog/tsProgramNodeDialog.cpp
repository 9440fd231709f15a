#include "Dialog/tsProgramNodeDialog.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "Dialog/kbFocusOnShow.h"
#include "Theme/tsDrawingResources.h"

tsProgramNodeDialog::tsProgramNodeDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxString& message, std::function<void()> show)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP, "dialog"),
      m_Show(std::move(show))
{
    // Fixed pixel sizes: this dialog does not follow the display scale.
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(GetAppIconXpm()), wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmap"),
               0, wxALL, 15);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 0, wxALL, 5);
    inner->Add(new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0,
                                "staticText"),
               0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(buttons, 0, wxALL, 5);
    const auto add = [&](wxWindowID buttonId, const char* label)
    {
        auto* button = new wxButton(this, buttonId, wxGetTranslation(label), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "button");
        buttons->Add(button, 0, wxALL, 5);
        return button;
    };
    add(wxID_YESTOALL, "Program All");
    buttons->AddStretchSpacer(1);
    wxButton* program = add(wxID_YES, "Program");
    add(wxID_NO, "Read");
    add(wxID_HELP, "Show");
    // The toolkit turns the close box and Escape into a press of the Cancel-id button.
    add(wxID_CANCEL, "Dismiss");
    SetSizerAndFit(outer);
    Centre(wxBOTH);
    program->SetDefault();
    SetReturnCode(AnswerDismiss);
    Bind(wxEVT_BUTTON, &tsProgramNodeDialog::OnButton, this, wxID_ANY);
    // Enter answers "Program" only while the default button holds the focus.
    kbFocusOnShow(this, program);
}

void tsProgramNodeDialog::OnButton(wxCommandEvent& event)
{
    int code = 0;
    switch (event.GetId())
    {
    case wxID_HELP:
        if (m_Show)
        {
            m_Show();
        }
        return;
    case wxID_CANCEL:
        code = AnswerDismiss;
        break;
    case wxID_YES:
        code = AnswerProgram;
        break;
    case wxID_NO:
        code = AnswerRead;
        break;
    case wxID_YESTOALL:
        code = AnswerProgramAll;
        break;
    default:
        return;
    }
    // Not skipped: the standard handling would end the dialog with the button's id.
    SetReturnCode(code);
    Hide();
}
