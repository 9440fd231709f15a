/*
 * Builds the property grid and the main tab panel with its default pages, and docks both in a
 * wxAuiManager. The grid comes first: creating it also sets gPropertyGrid and hands the pool and
 * the grid to tsTabPanel, which the list pages made later rely on. No state is kept here, so the
 * caller holds the returned pointers and passes them to the docking step, where a null one is left
 * out.
 */
#include "Panes/tsWorkspacePanes.h"

#include <wx/aui/framemanager.h>

#include "Theme/tsScaleFactor.h"
#include "Panes/tsPropertyGridWithPool.h"
#include "Settings/tsGlobals.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"

tsPropertyGridWithPool* tsWorkspacePanes::CreatePropertyGrid(wxWindow* parent, kbPool* pool)
{
    auto* grid = new tsPropertyGridWithPool(parent, pool);
    gPropertyGrid = grid;
    tsTabPanel::SetDocument(pool, grid);
    return grid;
}

tsTabPanel* tsWorkspacePanes::CreateMainTabPanel(wxWindow* parent)
{
    auto* panel = new tsTabPanel(parent, wxID_ANY, "1000");
    panel->SetName(GetFreeTabPanelName(parent->GetChildren()));
    AddDefaultPages(*panel);
    return panel;
}

void tsWorkspacePanes::AddDefaultPages(tsTabPanel& panel)
{
    struct Page
    {
        const char* name;
        const char* kind;
        const char* filter;
    };
    const Page pages[] = {
        {"Plan View", tsPageKind::FilterCanvas, ""},
        {"Fixtures", tsPageKind::FilterList, "GenericDescription==Fixture"},
        {"Universes", tsPageKind::FilterList, "GenericDescription==Universe"},
        {"Network Items", tsPageKind::FilterList, "GenericDescription==Network Item"},
    };
    for (const Page& page : pages)
    {
        tsTabInfo info;
        info.m_Name = wxGetTranslation(page.name);
        info.m_PageKind = page.kind;
        info.m_Filter = page.filter;
        panel.CreatePage(info, -1);
    }
    // A page kind the program lacks may add no page, so the panel is asked for its count instead
    // of trusting the table. With one page or none the selection is left alone.
    if (panel.GetPageCount() > 1)
    {
        panel.SetSelection(0);
    }
}

void tsWorkspacePanes::AddToDockingManager(wxAuiManager& manager, tsPropertyGridWithPool* grid,
                                           tsTabPanel* panel)
{
    // The scale factor in whole percent: at 1.5 this is 150, and the grid's best width becomes 320
    // * 150 / 100 = 480.
    const int s100 = static_cast<int>(100 * gScaleFactor);
    if (grid != nullptr)
    {
        manager.AddPane(grid, wxAuiPaneInfo()
                                  .Name(PropertyGridPane)
                                  .Caption(_("Properties"))
                                  .Right()
                                  .BestSize(320 * s100 / 100, -1));
    }
    if (panel != nullptr)
    {
        manager.AddPane(panel, wxAuiPaneInfo()
                                   .Name(panel->GetName())
                                   .CenterPane()
                                   .CloseButton(false)
                                   .PinButton(false));
    }
}
