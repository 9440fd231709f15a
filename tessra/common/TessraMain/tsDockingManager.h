#pragma once
// The main window's docking manager. The toolkit asks the managed window to paint whenever
// a pane below it repaints, and the stock manager then draws every caption, border and sash
// again, though the panes cover all that was asked for: a flood of universes repainting the
// tree and the log kept the user-interface thread busy with it. This one draws only when
// part of the window's own surface is to be painted.
#include <wx/aui/framemanager.h>

class tsDockingManager : public wxAuiManager
{
public:
    explicit tsDockingManager(wxWindow* managedWindow = nullptr,
                              unsigned int flags = wxAUI_MGR_DEFAULT);

    /// True when some of the region lies outside every shown child of the window (the
    /// region in the window's client coordinates).
    static bool ReachesOwnSurface(const wxWindow& window, const wxRegion& region);

    /// A floating pane's frame; it takes idle events (it follows its drag in them) also where
    /// only the windows that ask for them get any.
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;

private:
    void OnPaint(wxPaintEvent& event);
};
