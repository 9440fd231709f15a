// The main window's RDM discovery and matching commands, the device list page it offers,
// the periodic re-link of remembered matches and the QR-code export's questions.
#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/richmsgdlg.h>

#include "Dialog/kbMessageSink.h"
#include "Dialog/tsRDMManualMatch.h"
#include "Dialog/tsRDMMatchWizard.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "ToolBar/tsToolBar.h"

namespace
{
// Mode 0 forbids RDM. The user is told here, so a caller that gets false just returns.
bool RdmAllowedByPreferences()
{
    if (gSettings.RdmMode2.Get() != 0)
    {
        return true;
    }
    kbShowMessage(_("RDM Is disabled in the Preferences."), "Whoops!", wxOK | wxCENTRE);
    return false;
}

std::optional<tsRdmDevice::QrExportStyle> AskQrStyle()
{
    wxRichMessageDialog dialog(
        nullptr,
        "Choose your style!\n\nUse inverted when printing on a black tape.\nThe printed result "
        "will be a normal QR code, which also can be scanned with Android devices.",
        "Export QR-Codes", wxYES_NO | wxCANCEL);
    dialog.ShowCheckBox("Include Fixture Number, Universe and Address", false);
    // The labels fill the Yes, No and Cancel roles in that order, so the button reading "Cancel"
    // answers wxID_NO and gives no style. "Normal" with the box ticked gives inverted false and
    // caption true.
    dialog.SetYesNoCancelLabels("&Normal", "&Cancel", "&Inverted");
    const int answer = dialog.ShowModal();
    if (answer == wxID_NO)
    {
        return std::nullopt;
    }
    tsRdmDevice::QrExportStyle style;
    // Escape and the close box answer in the cancel role, which is "Inverted".
    style.inverted = answer == wxID_CANCEL;
    style.caption = dialog.IsCheckBoxChecked();
    return style;
}

// An empty string means that no folder was chosen.
wxString AskQrFolder()
{
    wxDirDialog dialog(nullptr, "Select a folder for the QR-codes", wxString());
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}
} // namespace

void tsMainFrame::InstallRdmHooks()
{
    // Button events climb from a child window to its parents, so a press in the tool bar arrives
    // here. The two ids are the ones EnableRdmDiscoveryTools switches.
    Bind(wxEVT_BUTTON, &tsMainFrame::OnRdmDiscovery, this, 6093);
    Bind(wxEVT_BUTTON, &tsMainFrame::OnRdmAdditionalDiscovery, this, 6094);
    tsRdmDevice::QrExportDialogs& dialogs = tsRdmDevice::GetQrExportDialogs();
    dialogs.askStyle = AskQrStyle;
    dialogs.askFolder = AskQrFolder;
}

void tsMainFrame::ReleaseRdmHooks()
{
    // Assigning an empty object clears both questions at once.
    tsRdmDevice::GetQrExportDialogs() = {};
}

// Follows gRdmEnabled and must be called after each change of it, as ShowRdmToolState does.
// Without a tool bar it does nothing.
void tsMainFrame::EnableRdmDiscoveryTools()
{
    if (auto* bar = static_cast<tsToolBar*>(m_ToolBar))
    {
        bar->EnableTool(6093, gRdmEnabled);
        bar->EnableTool(6094, gRdmEnabled);
        bar->RequestLayout();
    }
}

// Differs from the additional discovery only in the first flag, true here and false there. The
// preference is checked before anything starts.
void tsMainFrame::OnRdmDiscovery(wxCommandEvent&)
{
    if (RdmAllowedByPreferences())
    {
        StartRdmDiscoveryForUser(&m_Show->Pool(), true, false, false);
    }
}

void tsMainFrame::OnRdmAdditionalDiscovery(wxCommandEvent&)
{
    if (RdmAllowedByPreferences())
    {
        StartRdmDiscoveryForUser(&m_Show->Pool(), false, false, false);
    }
}

// The wizard must outlive Run, because the matching reads the user's choices from it. Destroy is
// called whatever the answer, so a cancelled wizard goes too and leaves the pool unmatched.
void tsMainFrame::OnAutoMatchFixtures(wxCommandEvent&)
{
    auto* wizard = new tsRDMMatchWizard(this);
    wizard->Run();
    if (wizard->GetReturnCode() == wxID_OK)
    {
        RdmMatchFixtures(*wizard, m_Show->Pool());
    }
    wizard->Destroy();
}

void tsMainFrame::OnManualMatchFixtures(wxCommandEvent&)
{
    tsRDMManualMatch dialog(this, _("Manual match discovered RDM Devices"), &m_Show->Pool());
    dialog.ShowModal();
}

// The page is a filter list that shows the objects whose GenericDescription equals "RDM Device".
void tsMainFrame::OpenRdmDeviceListPage()
{
    tsTabInfo info;
    info.m_PageKind = tsPageKind::FilterList;
    info.m_Name = "RDM Device List";
    info.m_Filter = "GenericDescription==RDM Device";
    info.m_ViewOptions = 1;
    if (auto* panel = dynamic_cast<tsTabPanel*>(GetTabPanel()))
    {
        panel->CreatePage(info, -1);
        return;
    }
    // Reached when GetTabPanel gives no tsTabPanel; the page then goes to the first tab panel
    // found through m_Aui.
    OpenPageInFirstTabPanel(m_Aui, info);
}
