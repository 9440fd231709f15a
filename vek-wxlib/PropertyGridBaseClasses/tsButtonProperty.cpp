/*
 * Gets its button by choosing the text-and-button editor; OnEvent then singles out wxEVT_BUTTON
 * for the owning property, and with a null owner a click has no effect.
 */
#include "PropertyGridBaseClasses/tsButtonProperty.h"

#include <wx/propgrid/propgrid.h>

#include "Object/kbProperty.h"

tsButtonProperty::tsButtonProperty(kbProperty* owner, const wxString& label, const wxString& name)
    : wxStringProperty(label, name, wxString()), m_Owner(owner)
{
}

const wxPGEditor* tsButtonProperty::DoGetEditorClass() const
{
    return wxPGEditor_TextCtrlAndButton;
}

bool tsButtonProperty::OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON && m_Owner != nullptr)
    {
        m_Owner->OnButtonClicked(grid, window, event);
    }
    return true;
}
