// The patch import's services and its menu command.
#include <wx/filedlg.h>

#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Dialog/kbMessageSink.h"
#include "Dialog/tsPickFixtures.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportRun.h"
#include "ImportFile/tsPickUniverses.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMainFrame.h"

namespace
{
wxString AskOpenPath(wxWindow* parent, const wxString& message, const wxString& wildcard)
{
    wxFileDialog dialog(parent, message, wxString(), wxString(), wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}
} // namespace

void tsMainFrame::InstallImportServices()
{
    tsImportServices& services = tsImportServices::Get();
    services.pickFixtures = [](wxWindow* parent, const wxString& title, const wxArrayString& keys,
                               const wxArrayString& targets)
    {
        tsPickFixtures picker(parent, title, keys, targets, false);
        picker.ShowModal();
        return picker.pickedFixtures;
    };
    services.pickUniverses = &tsPickUniverses::Pick;
    services.placeNewObject = [this](kbObjectWithProperties* object)
    {
        if (auto* placed = dynamic_cast<kbCanvasObjectWithProperties*>(object))
        {
            const tsPlanPosition at = PlaceNewObject(tsPlacement::Kind::Fixture);
            placed->SetPosition(at.x, at.y, false);
        }
    };
    services.log = [](const wxString& text)
    {
        if (gLog != nullptr)
        {
            gLog->AddMessage(text, nullptr, false);
        }
    };
}

void tsMainFrame::ReleaseImportServices()
{
    tsImportServices::Get() = {};
}

void tsMainFrame::OnImportPatch(wxCommandEvent&)
{
    const wxString patch =
        AskOpenPath(this, _("Select Patch File"), "patch file(*.csv)|*.csv");
    if (patch.empty())
    {
        return;
    }
    if (!patch.EndsWith(".csv"))
    {
        kbShowMessage("No valid Patch file selected.", "Message", wxOK | wxCENTRE);
        return;
    }
    wxString adjustment = AskOpenPath(this, _("Select Adjustment File"),
                                      "Tessra v4 adjustment file(*.adj)|*.adj");
    if (adjustment.empty())
    {
        // No adjustment file yet: the user teaches the layout first, then it is saved.
        tsImportCSV teach(this, patch, wxString());
        if (teach.ShowModal() != wxID_OK)
        {
            return;
        }
        adjustment = teach.SaveAdjustmentFile();
        if (adjustment.empty())
        {
            kbShowMessage("No adjustment file selected.", "Message", wxOK | wxCENTRE);
            return;
        }
    }
    tsImportCSV import(this, patch, adjustment);
    import.RunImport();
}
