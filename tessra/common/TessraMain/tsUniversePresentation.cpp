/*
 * Hands tsUniverse the callbacks through which its canvas opens as a page of the tab panel, and
 * replaces them with empty ones again.
 */
#include "TessraMain/tsUniversePresentation.h"

#include "Canvas/tsUniverseCanvas.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/Universes/tsUniverse.h"

void InstallUniversePresentation(kbPool* pool, std::function<wxWindow*()> tabPanel)
{
    tsUniverse::Presentation presentation;
    presentation.tabPanel = std::move(tabPanel);
    // The callback keeps pool as a bare pointer, so pool must outlive the installed presentation.
    presentation.openUniverseView =
        [pool](wxWindow* window, tsUniverse& universe, const wxString& title, int index)
    {
        auto* panel = dynamic_cast<tsTabPanel*>(window);
        if (panel == nullptr)
        {
            return;
        }
        auto* page = new tsUniverseCanvas(panel, wxID_ANY, title, &universe, pool);
        panel->AddPage(page, title, index);
    };
    tsUniverse::SetPresentation(std::move(presentation));
}

void ClearUniversePresentation()
{
    tsUniverse::SetPresentation({});
}
