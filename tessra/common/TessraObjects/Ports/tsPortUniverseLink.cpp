#include "TessraObjects/Ports/tsPortUniverseLink.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

void tsPortUniverseLink::SetFromText(const wxString& text, int& number, int& type) const
{
    Leave(number, type);
    int newType = -1;
    int newNumber = -1;
    if (!ParseUniverseText(text.Strip(wxString::both), newType, newNumber))
    {
        return;
    }
    number = newNumber;
    type = newType;
    Join(number, type);
}

void tsPortUniverseLink::SetFromCell(const wxPGProperty* cell, int& number, int& type) const
{
    if (cell != nullptr)
    {
        const wxString text = cell->GetValueAsString().Strip(wxString::both);
        SetFromText(text == _("- None") ? wxString("-") : text, number, type);
    }
}

void tsPortUniverseLink::Join(int number, int type) const
{
    if (m_Owner == nullptr || number == -1 || type == -1)
    {
        return;
    }
    if (tsUniverse* universe = tsUniverse::FindOrCreate(number, type))
    {
        universe->AddFixture(m_Owner, true);
    }
}

void tsPortUniverseLink::Leave(int number, int type) const
{
    if (m_Owner == nullptr || number == -1 || type == -1)
    {
        return;
    }
    if (tsUniverse* universe = tsUniverse::Find(number, type))
    {
        universe->RemoveFixture(m_Owner, true);
    }
}
