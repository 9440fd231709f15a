#pragma once
// The main window. User-interface thread only.
#include <wx/frame.h>

class tsMainFrame : public wxFrame
{
public:
    tsMainFrame();
};
