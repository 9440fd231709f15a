#pragma once
// One row of the RDM device panel for a manufacturer-specific parameter of the device's type:
// its title, its description and a "Get/Set" button that opens the parameter's dialog. The row
// is no window; its controls live in the panel's scrolling area. The dialog receives the
// parameter's answers itself while it is open; the row only knows whether one is open.
// User-interface thread only.
#include <functional>

#include <wx/event.h>
#include <wx/list.h>

class tsControlPanelRdmDevice;
class tsCPButton;
class tsRdmDevice;
class wxSizer;
class wxStaticText;
struct tsRdmManuafacturerSpecificPid;

class tsControlPanelManSpecificParameter : public wxEvtHandler
{
public:
    static constexpr int GetSetId = 7001;
    /// Shows the parameter's dialog modally and returns when it closes (the return code).
    using DialogOpener =
        std::function<int(wxWindow* parent, tsRdmDevice& device, tsRdmManuafacturerSpecificPid&)>;
    /// Tests replace the modal dialog; an empty opener restores the real one.
    static void SetDialogOpener(DialogOpener opener);

    tsControlPanelManSpecificParameter();
    tsControlPanelManSpecificParameter(tsControlPanelRdmDevice* panel, tsRdmDevice* device,
                                       tsRdmManuafacturerSpecificPid* parameter);

    /// The row's controls in parent, in a new vertical sizer; none without a parameter.
    virtual wxSizer* CreateControls(wxWindow* parent);
    /// An answer to the row's parameter: true when its dialog is open and so takes it.
    bool OnResponse(const std::vector<std::uint8_t>& response);

    const wxString& GetTitle() const { return m_Title; }
    int GetPid() const;
    bool IsDialogOpen() const { return m_DialogOpen; }
    wxStaticText* GetDescriptionText() const { return m_DescriptionText; }
    tsCPButton* GetButton() const { return m_Button; }
    /// The device went away: the button does nothing from now on.
    void ForgetDevice() { m_Device = nullptr; }

private:
    void OnGetSet(wxCommandEvent& event);

    wxString m_Title;
    wxStaticText* m_DescriptionText = nullptr;
    tsCPButton* m_Button = nullptr;
    tsRdmManuafacturerSpecificPid* m_Parameter = nullptr;
    tsRdmDevice* m_Device = nullptr;
    tsControlPanelRdmDevice* m_Panel = nullptr;
    bool m_DialogOpen = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsControlPanelManSpecificParameter);
};

WX_DECLARE_LIST(tsControlPanelManSpecificParameter, tsControlPanelManSpecificParameterList);
