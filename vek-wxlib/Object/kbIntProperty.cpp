/*
 * Gives the signed integer its grid cell, its grid edit and its display text. An edit is first
 * offered to FreeForEdit and only then stored by SetValue, which may wrap or step it.
 */
#include "Object/kbIntProperty.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbIntProperty, kbObject);

wxPGProperty* kbIntProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface* page)
{
    auto* cell = new wxIntProperty(GetLabel(), GetName(), m_Value);
    if (page != nullptr)
    {
        page->Append(cell);
        page->SetPropertyEditor(cell, wxPGEditor_SpinCtrl);
    }
    return cell;
}

bool kbIntProperty::SetValueFromPGProperty(wxPGProperty* cell, kbProperty* previous)
{
    if (cell == nullptr)
    {
        return false;
    }
    // An emptied cell counts as 0.
    const long long entered = cell->GetValue().IsNull() ? 0 : cell->GetValue().GetLong();
    // SetValue raises m_Changed; the flag is put back afterwards, so a grid edit leaves it as it
    // was.
    const bool changed = m_Changed;
    (void)previous;
    if (!FreeForEdit(static_cast<std::int32_t>(entered)))
    {
        // The cell shows the kept value again.
        return true;
    }
    SetValue(static_cast<std::int32_t>(entered));
    m_Changed = changed;
    // With range 1 to 10 and 5 stored, entering 11 stores 1 and returns true, as the cell no
    // longer matches.
    return static_cast<long long>(m_Value) != entered;
}

wxString kbIntProperty::GetValueText(int) const
{
    return wxString::Format("%d", m_Value);
}
