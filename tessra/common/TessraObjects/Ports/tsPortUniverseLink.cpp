/*
 * Keeps a port's owner listed in the universe the port uses while the user changes that universe
 * by text or grid cell. A change is checked completely first, then the owner leaves the old
 * universe, the caller's number and type are overwritten, and the owner joins the new one. Without
 * an owner, or with number or type -1, joining and leaving do nothing.
 */
#include "TessraObjects/Ports/tsPortUniverseLink.h"

#include <wx/intl.h>
#include <wx/propgrid/property.h>

#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

bool tsPortUniverseLink::Reads(const wxString& text)
{
    int type = -1;
    int number = -1;
    const wxString t = text.Strip(wxString::both);
    return t == _("- None") ||
           (ParseUniverseText(t, type, number) &&
            (number == -1 || IsUniverseNumberInRange(type, number)));
}

bool tsPortUniverseLink::SetFromText(const wxString& text, int& number, int& type) const
{
    int newType = -1;
    int newNumber = -1;
    const wxString t = text.Strip(wxString::both);
    // Everything that can reject the text runs before Leave, so a failure changes nothing. The
    // translated "- None" is handed to the parser as "-".
    if (!Reads(t) || !ParseUniverseText(t == _("- None") ? wxString("-") : t, newType, newNumber))
    {
        return false;
    }
    // Needs the old number and type, so it must run before they are overwritten.
    Leave(number, type);
    number = newNumber;
    type = newType;
    Join(number, type);
    return true;
}

bool tsPortUniverseLink::SetFromCell(const wxPGProperty* cell, int& number, int& type) const
{
    return cell != nullptr && SetFromText(cell->GetValueAsString(), number, type);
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
    // Uses Find, not FindOrCreate as in Join, so that leaving does not create a universe merely to
    // remove the owner from it.
    if (tsUniverse* universe = tsUniverse::Find(number, type))
    {
        universe->RemoveFixture(m_Owner, true);
    }
}
