/*
 * Connects the places that want a wizard (object commands, tab panels and fixtures) to the dialogs
 * that do the work, through callbacks held by tsObjectWizards::Installed(), tsTabPanel and
 * tsFixture. A runner that handles its own dialog creates it, runs it, takes the result out on OK
 * and only then lets the dialog go. The callbacks capture the pool as a plain pointer, so both
 * clear functions have to run before that pool is destroyed.
 */
#include "TessraMain/tsProgramWizards.h"

#include "Canvas/tsCanvas.h"
#include "Canvas/tsFilterCanvas.h"
#include "Canvas/tsTabPanelWizard.h"
#include "Dialog/tsAutoGroupWizard.h"
#include "Dialog/tsFixtureWizard.h"
#include "Dialog/tsNetworkItemWizard.h"
#include "Dialog/tsSceneWizard.h"
#include "Dialog/tsUniverseWizard.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsObjectWizards.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Scenes/tsScene.h"
#include "TessraObjects/Universes/tsUniverse.h"

void InstallProgramWizards(kbPool* pool)
{
    tsObjectWizards::Installed().universe =
        [pool](wxWindow* parent,
               const tsUniverseWizardOffer& offer) -> std::optional<tsUniverseWizardResult>
    {
        auto* wizard = new tsUniverseWizard(parent, pool);
        wizard->SetOffer(offer.count, offer.first);
        std::optional<tsUniverseWizardResult> result;
        // Both conditions have to hold; otherwise the optional stays empty and the caller gets no
        // universe.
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
                // CreatePage reads the wizard, so it comes before Destroy; after a cancel the
                // runner returns null.
                page = wizard->CreatePage();
            }
            wizard->Destroy();
            return page;
        });
    tsObjectWizards::Installed().fixture =
        [pool](wxWindow* parent) -> std::optional<tsFixtureWizardResult>
    {
        // With false here the count, patch text and group name are read back too; replaceWizard
        // passes true and takes only the fixture.
        auto* wizard = new tsFixtureWizard(parent, false, nullptr, pool);
        std::optional<tsFixtureWizardResult> result;
        if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
        {
            result.emplace();
            result->count = wizard->m_Count;
            result->patch = wizard->m_PatchText.GetValue();
            result->group = wizard->m_GroupName.GetValue();
            result->fixture = wizard->GetNewFixture();
        }
        wizard->Destroy();
        return result;
    };
    tsObjectWizards::Installed().networkItems = [pool](wxWindow* parent)
    { return tsNetworkItemWizard::RunAdd(parent, pool); };
    tsObjectWizards::Installed().autoGroups = [pool](wxWindow* parent)
    {
        auto* wizard = new tsAutoGroupWizard(parent);
        if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
        {
            // Nothing is returned to the caller: the wizard puts the groups into the pool itself,
            // and only after OK.
            wizard->CreateGroups(pool);
        }
        wizard->Destroy();
    };
}

void ClearProgramWizards()
{
    tsObjectWizards::Installed().universe = nullptr;
    tsTabPanel::SetTabWizard(nullptr);
    tsObjectWizards::Installed().fixture = nullptr;
    tsObjectWizards::Installed().autoGroups = nullptr;
    tsObjectWizards::Installed().networkItems = nullptr;
}

// tabPanel is a function and not a pointer, so the panel is looked up each time a view opens.
void InstallFixturePresentation(kbPool* pool, std::function<wxWindow*()> tabPanel)
{
    tsFixture::Presentation presentation;
    presentation.openView = [pool, tabPanel](tsFixture& fixture)
    {
        // Covers three cases with one null: no function given, no panel at the moment, or a window
        // of another class.
        auto* panel = dynamic_cast<tsTabPanel*>(tabPanel ? tabPanel() : nullptr);
        if (panel == nullptr || pool == nullptr)
        {
            return;
        }
        panel->Freeze();
        auto* page = new tsFilterCanvas(panel, wxID_ANY, pool, fixture.GetTreeLabel(), wxString());
        page->GetView()->m_ShowGrid = false;
        page->GetView()->CenterOnObject(&fixture);
        panel->AddPage(page, wxString(), -2);
        panel->Thaw();
    };
    presentation.replaceWizard = [pool](wxWindow* parent,
                                        const wxString& title) -> std::unique_ptr<tsFixture>
    {
        auto* wizard = new tsFixtureWizard(parent, true, nullptr, pool);
        // An empty title leaves the one the dialog gave itself.
        if (!title.empty())
        {
            wizard->SetTitle(title);
        }
        std::unique_ptr<tsFixture> replacement;
        if (wizard->Run() && wizard->GetReturnCode() == wxID_OK)
        {
            // Ownership passes to the caller; a cancelled wizard gives a null pointer.
            replacement = wizard->GetNewFixture();
        }
        wizard->Destroy();
        return replacement;
    };
    presentation.sceneWizard = [](wxWindow* parent) -> kbObjectWithProperties*
    {
        // This dialog lives on the stack: ApplyToScene in the return expression still runs before
        // it is destroyed.
        tsSceneWizard wizard(parent, nullptr);
        wizard.m_Selection = tsSceneWizard::SelectedFixtures;
        wizard.Run();
        return wizard.GetReturnCode() == wxID_OK ? wizard.ApplyToScene() : nullptr;
    };
    tsFixture::SetPresentation(std::move(presentation));
}

void ClearFixturePresentation()
{
    // The empty presentation also drops the captured pool pointer and the tabPanel function.
    tsFixture::SetPresentation({});
}
