/*
 * Builds one row of controls for a manufacturer-specific parameter and runs its modal dialog. The
 * constructor settles the title from the parameter, CreateControls puts title, description and
 * button into the caller's window, and the button leads to OnGetSet. While the dialog runs, a flag
 * blocks a second one and makes OnResponse report answers as taken. When it closes, the flag is
 * cleared and then the panel is told. A row without a parameter keeps a placeholder title and
 * creates no controls.
 */
#include "Panes/tsControlPanelRdmMakerParameter.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "Dialog/tsRdmParameterDialogs.h"
#include "Object/kbObject.h"
#include "Panes/tsCPButton.h"
#include "Panes/tsControlPanelRdmDevice.h"
#include "Protocol/tsRdmMessage.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "TessraObjects/Rdm/tsRdmPidLibrary.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

// Generates the list's node code; it needs wx/listimpl.cpp included above and the complete row
// class.
WX_DEFINE_LIST(tsControlPanelManSpecificParameterList);

wxIMPLEMENT_DYNAMIC_CLASS(tsControlPanelManSpecificParameter, wxEvtHandler);

namespace
{
// One opener shared by every row. The function-local static is built on first use, so it exists
// however early SetDialogOpener is called.
tsControlPanelManSpecificParameter::DialogOpener& RdmRowDialogOpenerStore()
{
    static tsControlPanelManSpecificParameter::DialogOpener opener;
    return opener;
}
} // namespace

void tsControlPanelManSpecificParameter::SetDialogOpener(DialogOpener opener)
{
    RdmRowDialogOpenerStore() = std::move(opener);
}

tsControlPanelManSpecificParameter::tsControlPanelManSpecificParameter()
    : m_Title("Manufacturer Specific PID: -")
{
}

tsControlPanelManSpecificParameter::tsControlPanelManSpecificParameter(
    tsControlPanelRdmDevice* panel, tsRdmDevice* device, tsRdmManuafacturerSpecificPid* parameter)
    : m_Parameter(parameter), m_Device(device), m_Panel(panel)
{
    if (parameter == nullptr)
    {
        m_Title = "Manufacturer Specific PID: -";
        return;
    }
    const wxString name =
        parameter->libraryDescription != nullptr ? parameter->libraryDescription->name : wxString();
    // Without a library name the title carries just the PID in hexadecimal, so 0x8001 gives
    // "Manufacturer Specific PID: 8001".
    if (name.empty())
    {
        m_Title = wxString::Format("Manufacturer Specific PID: %X", parameter->pid);
        return;
    }
    m_Title = "Manufacturer Specific PID: " + name + wxString::Format(" (%X)", parameter->pid);
    // Underscores become spaces for display: the name FAN_MODE with PID 0x8001 reads "Manufacturer
    // Specific PID: FAN MODE (8001)".
    m_Title.Replace("_", " ");
}

// Returns -1 for a row without a parameter, so callers must check for it before using the result
// as a PID.
int tsControlPanelManSpecificParameter::GetPid() const
{
    return m_Parameter != nullptr ? m_Parameter->pid : -1;
}

wxSizer* tsControlPanelManSpecificParameter::CreateControls(wxWindow* parent)
{
    if (m_Parameter == nullptr)
    {
        return nullptr;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* titleLine = new wxBoxSizer(wxHORIZONTAL);
    auto* title = new wxStaticText(parent, wxID_STATIC, m_Title);
    title->SetForegroundColour(GetTextColour());
    title->SetFont(GetAppFont(-1));
    titleLine->Add(title, 0, 0, 0);
    sizer->Add(titleLine, 0, wxEXPAND | wxTOP, 5);

    // With an empty description no text control is made and GetDescriptionText stays null.
    if (!m_Parameter->description.empty())
    {
        m_DescriptionText = new wxStaticText(parent, wxID_ANY, m_Parameter->description);
        m_DescriptionText->SetFont(GetAppFont(-1));
        m_DescriptionText->SetForegroundColour(GetTextColour());
        sizer->Add(m_DescriptionText, 0, wxALL, 4);
    }

    auto* buttonLine = new wxBoxSizer(wxHORIZONTAL);
    m_Button = new tsCPButton(parent, GetSetId, _("Get/Set"), static_cast<int>(140 * gScaleFactor));
    buttonLine->Add(m_Button, 0, 0, 0);
    sizer->Add(buttonLine, 0, wxLEFT, 5);
    m_Button->Bind(wxEVT_BUTTON, &tsControlPanelManSpecificParameter::OnGetSet, this, GetSetId);
    return sizer;
}

bool tsControlPanelManSpecificParameter::OnResponse(const std::vector<std::uint8_t>&)
{
    // The open dialog listens to the device itself; handing it the answer again would show
    // it twice.
    return m_Parameter != nullptr && m_DialogOpen;
}

void tsControlPanelManSpecificParameter::OnGetSet(wxCommandEvent&)
{
    if (m_Parameter == nullptr || m_Device == nullptr || m_DialogOpen)
    {
        return;
    }
    // Set before the dialog opens because a modal dialog keeps dispatching events: a further click
    // or an incoming answer can reach this row before the call below returns.
    m_DialogOpen = true;
    wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    int code = 0;
    // An empty opener tests false and selects the real dialog, whose closing is counted as code 1.
    if (const DialogOpener& opener = RdmRowDialogOpenerStore())
    {
        code = opener(parent, *m_Device, *m_Parameter);
    }
    else
    {
        tsRdmParameterDialogs::OpenParameterDialog(parent, *m_Device, *m_Parameter);
        code = 1;
    }
    if (code != 0)
    {
        DebugPrint("Dialog Closed\n");
    }
    // Cleared before the panel is told, so a rebuild run from that call finds no open dialog here.
    // The call stays last because a rebuild may replace the rows; touch no member after it.
    m_DialogOpen = false;
    if (m_Panel != nullptr)
    {
        m_Panel->OnRowDialogClosed();
    }
}
