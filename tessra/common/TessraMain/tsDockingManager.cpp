#include "TessraMain/tsDockingManager.h"

#include <wx/aui/floatpane.h>
#include <wx/dcclient.h>
#include <wx/region.h>

tsDockingManager::tsDockingManager(wxWindow* managedWindow, unsigned int flags)
    : wxAuiManager(managedWindow, flags)
{
    // Bound, not in a table: bound handlers come before the base class's table.
    Bind(wxEVT_PAINT, &tsDockingManager::OnPaint, this);
}

wxAuiFloatingFrame* tsDockingManager::CreateFloatingFrame(wxWindow* parent,
                                                          const wxAuiPaneInfo& pane)
{
    wxAuiFloatingFrame* frame = wxAuiManager::CreateFloatingFrame(parent, pane);
    if (frame != nullptr)
    {
        frame->SetExtraStyle(frame->GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    }
    return frame;
}

bool tsDockingManager::ReachesOwnSurface(const wxWindow& window, const wxRegion& region)
{
    wxRegion bare(region);
    for (const wxWindow* child : window.GetChildren())
    {
        // Floating panes and dialogs are windows of their own, not on this surface.
        if (child->IsShown() && !child->IsTopLevel())
        {
            bare.Subtract(child->GetRect());
        }
    }
    return !bare.IsEmpty();
}

void tsDockingManager::OnPaint(wxPaintEvent&)
{
    wxWindow* window = GetManagedWindow();
    if (window == nullptr)
    {
        return;
    }
    wxPaintDC dc(window);
    if (ReachesOwnSurface(*window, window->GetUpdateRegion()))
    {
        Render(&dc);
    }
}
