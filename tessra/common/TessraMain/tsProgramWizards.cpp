#include "TessraMain/tsProgramWizards.h"

#include "Dialog/tsUniverseWizard.h"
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
}

void ClearProgramWizards()
{
    tsObjectWizards::Installed().universe = nullptr;
}
