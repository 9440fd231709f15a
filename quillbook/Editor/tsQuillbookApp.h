#pragma once
// The library editor's application object. User-interface thread only.
#include <wx/app.h>
#include <wx/timer.h>

class tsQuillbookFrame;

class tsQuillbookApp : public wxApp
{
public:
    bool OnInit() override;

private:
    tsQuillbookFrame* m_Frame = nullptr;
    /// A second after the start: was the maximised window granted?
    wxTimer m_StartSizeCheck;
};

wxDECLARE_APP(tsQuillbookApp);
