// The patch import's services and its menu command.
#include <algorithm>

#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Dialog/kbMessageSink.h"
#include "Dialog/tsPickFixtures.h"
#include "ImportFile/tsImportFileWizard.h"
#include "ImportFile/tsImportProgressWindow.h"
#include "ImportFile/tsImportRun.h"
#include "ImportFile/tsPickUniverses.h"
#include "Settings/tsGlobals.h"
#include "Show/tsShow.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsMainFrame.h"

// Hands the patch import a set of functions that reach the main window's show, plan, log and
// progress display, and runs the import from its menu command. The functions sit in one shared
// tsImportServices object, and several of them capture this window, so installing and releasing
// form a pair around the window's life. The import command itself only drives the wizard; the
// wizard does the work on the show's pool.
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
    services.pickUniverses = [this](wxWindow* parent, const wxString& title,
                                    const wxArrayString& keys, const wxArrayString& targets)
    { return tsPickUniverses::Pick(&GetShow().Pool(), parent, title, keys, targets); };
    services.placeNewObject = [this](kbObjectWithProperties* object)
    {
        // Objects that have no place on a canvas fail this cast, so they use up no plan position.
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
    services.addUniverses = [this](wxWindow* parent, int count, int first)
    { return AddImportUniversesFromWizard(parent, count, first); };
    services.openProgress = [this](const wxString& title) -> std::unique_ptr<tsImportProgress>
    { return std::make_unique<tsImportProgressWindow>(this, title, wxString()); };
    services.serveWhileBusy = [this] { ServeWebRemote(); };
}

void tsMainFrame::ReleaseImportServices()
{
    // Assigning an empty value drops the stored functions, so none that captured this window can
    // be called after it is gone.
    tsImportServices::Get() = {};
}

void tsMainFrame::OnImportPatch(wxCommandEvent&)
{
    auto* wizard = new tsImportFileWizard(this, m_Config);
    if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
    {
        // RunImport is a method of the wizard, so the wizard must live until it returns; Destroy
        // comes after it.
        wizard->RunImport(GetShow().Pool());
    }
    // Its end remembers the adjustment file, also after Cancel.
    wizard->Destroy();
}
