/*
 * Builds a question box from a message, a list of differences and one table of five buttons. Four
 * of the buttons and the close box go through Answer, which stores a code and hides the window;
 * the fifth runs the caller's hook and leaves the box up. The dialog is hidden and not destroyed,
 * so its owner can read the return code afterwards.
 */
#include "Dialog/tsInequalitiesDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

tsInequalitiesDialog::tsInequalitiesDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxString& message,
                                           const wxArrayString& differences,
                                           std::function<void()> show)
    : tsBaseDialog(parent, id, title, wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP, "dialog"),
      m_Show(std::move(show))
{
    m_MainSizer->Add(new wxStaticText(m_Panel, wxID_ANY, message), 0, wxALL, 8);
    m_List = new wxListBox(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, differences);
    m_MainSizer->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The toolkit's ids: Escape presses the Cancel-id button ("Dismiss").
    const struct
    {
        const char* label;
        wxWindowID id;
        int code;
    } rows[] = {{"Program All", wxID_YESTOALL, AnswerProgramAll},
                {"Program", wxID_YES, AnswerProgram},
                {"Read", wxID_NO, AnswerRead},
                {"Show", wxID_HELP, 0},
                {"Dismiss", wxID_CANCEL, AnswerDismiss}};
    // Filled in by the loop when it meets the wxID_YES row; the default button and focus calls
    // further down depend on that row being in the table.
    wxButton* program = nullptr;
    for (const auto& row : rows)
    {
        auto* button = new wxButton(m_Panel, row.id, wxGetTranslation(row.label),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "button");
        // Copied because the table is local to the constructor, while the handler runs long after
        // it has returned.
        const int code = row.code;
        button->Bind(wxEVT_BUTTON,
                     [this, code](wxCommandEvent&)
                     {
                         if (code == 0)
                         {
                             if (m_Show)
                             {
                                 m_Show();
                             }
                             return;
                         }
                         Answer(code);
                     });
        buttons->Add(button, 0, wxALL, 5);
        if (row.id == wxID_YESTOALL)
        {
            // The stretch after Program All pushes the other four buttons to the right, away from
            // the most far-reaching answer.
            buttons->AddStretchSpacer(1);
        }
        if (row.id == wxID_YES)
        {
            program = button;
        }
    }
    m_MainSizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Answer(AnswerDismiss); });
    // Stands as the return code until a button gives another answer.
    SetReturnCode(AnswerDismiss);
    FitDialog();
    // Enter answers "Program": the default button holds the focus, not the list.
    program->SetDefault();
    SetDefaultItem(program);
    program->SetFocus();
    // The dialog can be hidden and shown again, so the focus is put back on Program at each
    // showing.
    Bind(wxEVT_SHOW,
         [program](wxShowEvent& event)
         {
             if (event.IsShown())
             {
                 program->SetFocus();
             }
             event.Skip();
         });
}

wxArrayString tsInequalitiesDialog::GetDifferences() const
{
    return m_List->GetStrings();
}

void tsInequalitiesDialog::Answer(int code)
{
    // The code is stored first, so whoever reacts to the hiding already finds the answer.
    SetReturnCode(code);
    Hide();
}
