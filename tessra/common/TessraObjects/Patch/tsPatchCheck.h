#pragma once
// The show's patch check: fixture IDs used twice, parts that run past channel 512, unpatched
// parts and channels of one universe that two fixtures use. It refills every universe's
// per-channel lists of fixture IDs and changes nothing else. User-interface thread only.
#include <vector>

#include <wx/string.h>

#include "Object/kbObjectWithPropertiesPool.h"

class tsPatchCheck
{
public:
    /// Walks objects in their order; only objects of exactly the fixture class count, so a
    /// derived kind is left out. Returns the messages in the order found, none for a sound
    /// patch.
    static std::vector<wxString> Run(const kbObjectWithPropertiesPool& objects,
                                     const kbObjectWithPropertiesPool& universes);
};
