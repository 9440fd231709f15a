#pragma once
// The common frame of the application's own dialogs: one content panel in the dialog colours
// (black text on grey) and one vertical main sizer, plus one call that sizes the dialog to its
// content. Derived dialogs and code that fills the panel directly both use it. GUI thread only.
#include <wx/dialog.h>

class wxBoxSizer;
class wxPanel;

class tsBaseDialog : public wxDialog
{
public:
    /// Creates no window; for classes that create theirs later.
    tsBaseDialog() = default;
    tsBaseDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    ~tsBaseDialog() override;
    /// The second step of a dialog made without a window: the window and its panel.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    /// Installs the main sizer (replacing any other) and fits the dialog to its content; the
    /// fitted size becomes the minimum size.
    void FitDialog();
    /// A hidden dialog and its controls take no idle time: some live hidden all the time (the
    /// settings dialog), and the toolkit walks every window after every event otherwise.
    /// Shown again, the next idle time updates it.
    bool SendIdleEvents(wxIdleEvent& event) override;

    wxPanel* m_Panel = nullptr;
    wxBoxSizer* m_MainSizer = nullptr;
};
