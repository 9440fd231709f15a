#pragma once
// The updater's application object. User-interface thread only.
#include <wx/app.h>

class kbFlashwickFrame;

class kbFlashwickApp : public wxApp
{
public:
    bool OnInit() override;

private:
    kbFlashwickFrame* m_Frame = nullptr;
};

wxDECLARE_APP(kbFlashwickApp);
