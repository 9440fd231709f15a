/*
 * Makes the heading's cell and appends it before any collapse, because Collapse acts on a cell the
 * page holds. Without a page the cell is only returned.
 */
#include "Object/kbCategoryProperty.h"

#include <wx/propgrid/propgrid.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbCategoryProperty, kbObject);

wxPGProperty* kbCategoryProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxPropertyCategory(GetLabel(), GetName());
    if (page != nullptr)
    {
        page->Append(cell);
        if (!m_CategoryExpanded)
        {
            page->Collapse(cell);
        }
    }
    return cell;
}
