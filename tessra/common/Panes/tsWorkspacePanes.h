#pragma once
// What the main window builds of the workspace at start-up: the pool-bound property grid
// (which becomes gPropertyGrid and the grid of every object list page) and the tab panel "0"
// with its default pages. The caller docks both (see AddToDockingManager). User-interface
// thread only.
#include <wx/string.h>

class kbPool;
class tsPropertyGridWithPool;
class tsTabPanel;
class wxAuiManager;
class wxWindow;

class tsWorkspacePanes
{
public:
    /// Docking pane names.
    static constexpr const char* PropertyGridPane = "PropertyGrid";
    static constexpr const char* MainTabPanelPane = "0";

    /// Creates the grid on parent over pool, sets gPropertyGrid, and hands pool and grid to
    /// the tab panels for their object list pages. Call after the pool exists, before any
    /// document object is made (objects take gPropertyGrid as their owner grid).
    static tsPropertyGridWithPool* CreatePropertyGrid(wxWindow* parent, kbPool* pool);
    /// Creates the main window's tab panel, named by GetFreeTabPanelName of parent's children
    /// ("0"), with "Plan View" (when that page kind is in the program), "Fixtures",
    /// "Universes" and "Network Items"; the first of them is selected.
    static tsTabPanel* CreateMainTabPanel(wxWindow* parent);
    /// Adds the default pages to a panel (the default layout).
    static void AddDefaultPages(tsTabPanel& panel);
    /// Docks the grid on the right and the panel as the centre pane without close button.
    static void AddToDockingManager(wxAuiManager& manager, tsPropertyGridWithPool* grid,
                                    tsTabPanel* panel);
};
