#pragma once
// The modeless question of a device of the maker whose configuration differs from the show:
// Program All, Program (the default), Read, Show and Dismiss. An answer button stores its
// message-box code as the return code and hides the dialog (it never ends a modal loop); the
// close box and Escape answer Dismiss. "Show" runs the show hook and keeps the dialog open and
// unanswered. Owned by its parent; GUI thread only.
#include <functional>

#include <wx/dialog.h>

class tsProgramNodeDialog : public wxDialog
{
public:
    static constexpr int AnswerProgram = 2;      // wxYES
    static constexpr int AnswerRead = 8;         // wxNO
    static constexpr int AnswerDismiss = 16;     // wxCANCEL, also before any answer
    static constexpr int AnswerProgramAll = 240; // wxYES | wxNO | wxCANCEL | wxHELP

    tsProgramNodeDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                        const wxString& message, std::function<void()> show = {});

private:
    void OnButton(wxCommandEvent& event);

    std::function<void()> m_Show;
};
