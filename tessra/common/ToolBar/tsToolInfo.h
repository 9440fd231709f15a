#pragma once
// The description from which the tool bar makes one of its standard tools.
#include <wx/colour.h>
#include <wx/string.h>

struct tsToolInfo
{
    int id = -1;
    wxString label;
    wxString image; ///< file name inside Resources/
    bool enabled = true;
    wxColour colour;
    wxColour disabledColour;
    int key = -1;
};
