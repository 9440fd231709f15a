#pragma once
// The modeless, masked password prompt of a device ("Enter the password", "Wrong Password"):
// Ok stores answer 4 and hides the dialog, Cancel and the close box store 0. The text is read
// once by the owner and never shown or logged. Owned by its parent; GUI thread only.
#include "Dialog/tsBaseDialog.h"

class wxTextCtrl;

class tsNodePasswordDialog : public tsBaseDialog
{
public:
    static constexpr int AnswerOk = 4;

    tsNodePasswordDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                         const wxString& prompt);

    wxString GetPassword() const;
    /// Empties the field once the answer was taken.
    void ClearPassword();

private:
    void Answer(int code);

    wxTextCtrl* m_Text = nullptr;
};
