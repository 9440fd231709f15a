/*
 * Walks a menu's items in order and builds one line of text, calling itself for each submenu.
 */
#include "Canvas/tsMenuTrace.h"

#include <wx/menu.h>

wxString tsMenuTrace::Describe(const wxMenu& menu)
{
    wxString text;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        if (item->IsSeparator())
        {
            continue;
        }
        // The text is still empty after leading separators, so no bar comes before the first
        // entry.
        if (!text.empty())
        {
            text << " | ";
        }
        text << item->GetItemLabelText();
        if (!item->IsEnabled())
        {
            text << " (disabled)";
        }
        if (const wxMenu* sub = item->GetSubMenu())
        {
            text << " [" << Describe(*sub) << "]";
        }
    }
    return text;
}
