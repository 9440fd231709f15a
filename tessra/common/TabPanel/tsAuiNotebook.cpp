/*
 * The two-argument constructor and run-time creation both go through Create, which makes the
 * toolkit window first and sets art, dock colours and strip height only once that has succeeded.
 */
#include "TabPanel/tsAuiNotebook.h"

#include <wx/aui/dockart.h>
#include <wx/settings.h>

#include "Theme/tsScaleFactor.h"
#include "TabPanel/tsAuiTabArt.h"

wxIMPLEMENT_DYNAMIC_CLASS(tsAuiNotebook, wxAuiNotebook);

tsAuiNotebook::tsAuiNotebook(wxWindow* parent, wxWindowID id)
{
    Create(parent, id);
}

bool tsAuiNotebook::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxAuiNotebook::Create(parent, id, wxDefaultPosition, wxDefaultSize, NotebookStyle))
    {
        return false;
    }
    SetArtProvider(new tsAuiTabArt());
    const wxColour desktop = wxSystemSettings::GetColour(wxSYS_COLOUR_DESKTOP);
    m_mgr.GetArtProvider()->SetColour(wxAUI_DOCKART_BORDER_COLOUR, desktop);
    m_mgr.GetArtProvider()->SetColour(wxAUI_DOCKART_SASH_COLOUR, desktop);
    // The cast drops the fraction: at scale 1.5 the height is 52, not 52.5.
    SetTabCtrlHeight(static_cast<int>(35 * gScaleFactor));
    return true;
}
