#pragma once
// The built-in arrangement of the main window's panes as a docking-manager perspective: the
// tab panel "0" in the centre, the resource tree on the left, tool bar, properties and control
// on the right, the log at the bottom; the chat is not named and so ends hidden.
// Pure text; any thread.
#include <wx/string.h>

class tsDefaultLayout
{
public:
    /// Every sized value times scale, truncated toward zero; the fixed floating positions
    /// are not scaled.
    static wxString Perspective(float scale);
};
