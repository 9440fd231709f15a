#pragma once
// What the tool bar needs of a tool object of the show: its look and its action. Declared
// beside the tool objects, which implement it; the bar never owns one.
#include <wx/colour.h>
#include <wx/string.h>

class kbObjectWithProperties;
class wxWindow;

class tsToolBarTool
{
public:
    virtual ~tsToolBarTool() = default;

    virtual wxString GetToolName() const = 0;
    /// The icon file as the show names it; resolved inside Resources/ only.
    virtual wxString GetSvgImageName() const = 0;
    virtual wxColour GetButtonColour() const = 0;
    virtual wxColour GetImageColour() const = 0;
    /// Runs the tool; parent is the window that dialogs of the tool belong to. False when it
    /// ran nothing (a question opened, or nothing to act on).
    virtual bool Execute(wxWindow* parent) = 0;
    /// The pool object behind the tool (removed from the pool when the tool is deleted).
    virtual kbObjectWithProperties* GetPoolObject() = 0;
};
