#pragma once
// The undo copy of a port kind's settings: the port's settings with the softpatch generation
// the base keeps and the RDM mode its RDM devices keep, and back. A copy keeps the port's own
// name: its place on the device and its element in the show are the port's.
#include <wx/string.h>

#include "Object/kbProperty.h"
#include "TessraObjects/Ports/tsPortRdmDevices.h"

namespace tsPortSettingsCopy
{
template <class Settings> Settings With(Settings settings, int generation, int rdmMode)
{
    settings.generation = generation;
    settings.rdmMode = rdmMode;
    return settings;
}

/// Takes a copy of the same kind; false (nothing changed) for a copy of another kind.
template <class Settings>
bool Take(const kbValueCopy* copy, Settings& value, int& generation, tsPortRdmDevices& rdm)
{
    const auto* own = dynamic_cast<const kbValueCopyOf<Settings>*>(copy);
    if (own == nullptr)
    {
        return false;
    }
    const wxString name = value.portName;
    value = own->value;
    value.portName = name;
    generation = own->value.generation;
    rdm.SetMode(own->value.rdmMode);
    return true;
}
} // namespace tsPortSettingsCopy
