#pragma once
// The editor's main window. User-interface thread only.
#include <wx/frame.h>

class tsQuillbookFrame : public wxFrame
{
public:
    tsQuillbookFrame();
};
