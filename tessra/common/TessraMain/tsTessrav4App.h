#pragma once
// The main program's application object. User-interface thread only.
#include <wx/app.h>

class tsMainFrame;

class tsTessrav4App : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;

private:
    tsMainFrame* m_mainFrame = nullptr;
};

wxDECLARE_APP(tsTessrav4App);
