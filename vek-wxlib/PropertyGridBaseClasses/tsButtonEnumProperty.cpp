/*
 * A drop-down cell with a button whose click is handled by the owning property: OnEvent picks out
 * wxEVT_BUTTON, passes it to the owner and drops it when the owner is null.
 */
#include "PropertyGridBaseClasses/tsButtonEnumProperty.h"

#include <wx/propgrid/propgrid.h>

#include "Object/kbProperty.h"

tsButtonEnumProperty::tsButtonEnumProperty(kbProperty* owner, const wxString& label,
                                           const wxString& name)
    : wxEnumProperty(label, name), m_Owner(owner)
{
}

const wxPGEditor* tsButtonEnumProperty::DoGetEditorClass() const
{
    return wxPGEditor_ChoiceAndButton;
}

bool tsButtonEnumProperty::OnEvent(wxPropertyGrid* grid, wxWindow* window, wxEvent& event)
{
    if (event.GetEventType() == wxEVT_BUTTON && m_Owner != nullptr)
    {
        m_Owner->OnButtonClicked(grid, window, event);
    }
    return true;
}
