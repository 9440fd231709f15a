// The grid cells of an input port.
#include "CustomProperties/tsInputPortProperty.h"

// Adds nothing to the grid and returns null, so the caller has no cell to keep or pass on.
wxPGProperty* tsInputPortProperty::AddPropertyToPropertyGrid(wxPropertyGridInterface*)
{
    return nullptr;
}

bool tsInputPortProperty::SetValueFromPGProperty(wxPGProperty*, kbProperty*)
{
    return false;
}

void tsInputPortProperty::UpdatePGProperty(wxPGProperty*) {}

void tsInputPortProperty::ShowCells(wxPGProperty*) {}
