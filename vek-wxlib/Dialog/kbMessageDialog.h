#pragma once
// The class library's message box: an optional picture, a message and a row of buttons
// chosen by the message-box style bits (wxNO, wxCANCEL, wxYES, wxOK). A button stores its
// style bit as the return code and hides the dialog (ending a modal run), so the dialog also
// works modeless inside a kbDialogHandler. GUI thread only.
#include <wx/dialog.h>

class wxBoxSizer;
class wxPanel;

class kbMessageDialog : public wxDialog
{
public:
    /// picture: XPM data or null. The dialog is created hidden.
    kbMessageDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                    const wxString& message, long style, const char* const* picture = nullptr);
    ~kbMessageDialog() override;

    /// Results stored by the buttons, in the toolkit's message-box style values.
    static constexpr int ResultYes = 2;
    static constexpr int ResultOk = 4;
    static constexpr int ResultNo = 8;
    static constexpr int ResultCancel = 16;
    static constexpr int ResultApply = 32;
    static constexpr int ResultClose = 64;
    static constexpr int ResultHelp = 4096;

    /// The picture the default message sink shows (XPM data, not owned; null for none).
    static void SetDefaultPicture(const char* const* picture);
    static const char* const* GetDefaultPicture();

private:
    void Answer(int result);
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    wxPanel* m_Panel = nullptr;
    wxBoxSizer* m_TopSizer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
