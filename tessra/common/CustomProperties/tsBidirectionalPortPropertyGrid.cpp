// The grid cells of a bidirectional port.
#include "CustomProperties/tsBidirectionalPortProperty.h"

void tsBidirectionalPortProperty::RefreshCells(wxPGProperty*) {}

// Builds no cell, so the caller gets null in place of a property.
wxPGProperty* tsBidirectionalPortProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface*)
{
    return nullptr;
}

bool tsBidirectionalPortProperty::SetValueFromPGProperty(wxPGProperty*, kbProperty*)
{
    // The flag is set whatever cell is passed, since neither argument is read; the result is still
    // false.
    m_GridChanged = true;
    return false;
}

void tsBidirectionalPortProperty::UpdatePGProperty(wxPGProperty*) {}

bool tsBidirectionalPortProperty::OnButtonClicked(wxPropertyGrid*, wxWindow*, wxEvent&)
{
    return false;
}
