#pragma once
// One button of the tool bar: its look, its state and, for tool objects, the tool it runs.
// The window pointers are valid only between two layouts of the bar.
#include <wx/colour.h>
#include <wx/string.h>

class kbObjectWithProperties;
class tsButton;
class tsToolBarTool;
class wxStaticText;

struct tsToolBarItem
{
    int id = -1;
    tsButton* button = nullptr;
    wxStaticText* caption = nullptr;
    wxColour faceColour;
    wxColour disabledColour;
    wxColour activeColour;
    wxColour iconColour;
    wxString iconPath;
    wxString label;
    wxColour captionColour;
    bool enabled = true;
    bool shown = true;
    int key = -1;
    bool toggle = false;
    bool active = false;
    int angle = 0;
    bool animated = false;
    tsToolBarTool* tool = nullptr;
    /// The tool's pool object, kept so that its removal can be matched without asking it.
    kbObjectWithProperties* poolObject = nullptr;
};
