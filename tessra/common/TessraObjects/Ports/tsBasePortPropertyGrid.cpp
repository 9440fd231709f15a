// The universe cells that every port kind shows in the grid.
#include "TessraObjects/Ports/tsBasePortProperty.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

void tsBasePortProperty::SetUniverseFromCell(const wxPGProperty* cell, int& number, int& type)
{
    if (cell != nullptr)
    {
        const wxString text = cell->GetValueAsString().Strip(wxString::both);
        SetUniverseFromText(text == _("- None") ? wxString("-") : text, number, type);
    }
}
