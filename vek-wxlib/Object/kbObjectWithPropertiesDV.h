#pragma once
// An object with properties that list and tree views show as a row.
#include <wx/colour.h>

#include "Object/kbObjectWithProperties.h"

class kbObjectWithPropertiesDV : public kbObjectWithProperties
{
public:
    explicit kbObjectWithPropertiesDV(kbPropertyGridLink* ownerGrid = nullptr)
        : kbObjectWithProperties(ownerGrid)
    {
    }

    /// False: the view's default colour.
    virtual bool GetRowColour(void*, wxColour&) { return false; }
    virtual wxString GetTreeLabel() { return wxString(); }
};
