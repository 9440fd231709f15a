#pragma once
// The library editor's application object. User-interface thread only.
#include <wx/app.h>

class tsQuillbookApp : public wxApp
{
public:
    bool OnInit() override;
};

wxDECLARE_APP(tsQuillbookApp);
