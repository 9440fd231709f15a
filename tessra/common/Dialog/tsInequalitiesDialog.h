#pragma once
// The modeless "Inequalities Detected" question of one device: what to do when the device's
// configuration differs from the show (Program, Read, Program All, Dismiss), with the list of
// settings waiting to be written. A button stores its answer as the return code and hides the
// dialog; the close box answers Dismiss. "Show" runs the show hook and keeps the dialog open.
// Owned by its parent; GUI thread only.
#include <functional>

#include <wx/arrstr.h>

#include "Dialog/tsBaseDialog.h"

class wxListBox;

class tsInequalitiesDialog : public tsBaseDialog
{
public:
    static constexpr int AnswerProgram = 2;
    static constexpr int AnswerRead = 8;
    static constexpr int AnswerDismiss = 16;
    static constexpr int AnswerProgramAll = 240;

    tsInequalitiesDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxString& message, const wxArrayString& differences,
                         std::function<void()> show = {});

    wxArrayString GetDifferences() const;

private:
    void Answer(int code);

    wxListBox* m_List = nullptr;
    std::function<void()> m_Show;
};
