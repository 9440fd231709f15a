#include "TessraMain/tsProgramWizards.h"

#include "Canvas/tsTabPanelWizard.h"
#include "Dialog/tsUniverseWizard.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsObjectWizards.h"
#include "TessraObjects/Universes/tsUniverse.h"

void InstallProgramWizards(kbPool* pool)
{
    tsObjectWizards::Installed().universe =
        [pool](wxWindow* parent) -> std::optional<tsUniverseWizardResult>
    {
        auto* wizard = new tsUniverseWizard(parent, pool);
        std::optional<tsUniverseWizardResult> result;
        if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
        {
            result.emplace();
            result->count = wizard->m_Count;
            result->universe = wizard->FillUniverse();
        }
        // A cancelled wizard's template goes with it.
        wizard->Destroy();
        return result;
    };
    // New tabs and new panels: the wizard's pages are children of the panel they go into.
    tsTabPanel::SetTabWizard(
        [pool](tsTabPanel& panel, wxWindow*) -> wxWindow*
        {
            auto* wizard = new tsTabPanelWizard(&panel, pool);
            wxWindow* page = nullptr;
            if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
            {
                page = wizard->CreatePage();
            }
            wizard->Destroy();
            return page;
        });
}

void ClearProgramWizards()
{
    tsObjectWizards::Installed().universe = nullptr;
    tsTabPanel::SetTabWizard(nullptr);
}
