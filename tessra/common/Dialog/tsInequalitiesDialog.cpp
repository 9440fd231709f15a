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
    : tsBaseDialog(parent, id, title), m_Show(std::move(show))
{
    m_MainSizer->Add(new wxStaticText(m_Panel, wxID_ANY, message), 0, wxALL, 8);
    m_List = new wxListBox(m_Panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, differences);
    m_MainSizer->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const struct
    {
        const char* label;
        int code;
    } rows[] = {{"Program", AnswerProgram},
                {"Read", AnswerRead},
                {"Program All", AnswerProgramAll},
                {"Dismiss", AnswerDismiss},
                {"Show", 0}};
    for (const auto& row : rows)
    {
        auto* button = new wxButton(m_Panel, wxID_ANY, wxGetTranslation(row.label));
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
        buttons->Add(button, 0, wxALL, 4);
    }
    m_MainSizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 4);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Answer(AnswerDismiss); });
    SetReturnCode(AnswerDismiss);
    FitDialog();
}

wxArrayString tsInequalitiesDialog::GetDifferences() const
{
    return m_List->GetStrings();
}

void tsInequalitiesDialog::Answer(int code)
{
    SetReturnCode(code);
    Hide();
}
