#pragma once
// The updater's main window. User-interface thread only.
#include <wx/frame.h>

class kbFlashwickFrame : public wxFrame
{
public:
    kbFlashwickFrame();
};
