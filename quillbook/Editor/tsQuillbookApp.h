#pragma once
// The library editor's application object. User-interface thread only.
#include <memory>

#include <wx/app.h>
#include <wx/timer.h>

class kbScreenFit;
class tsQuillbookFrame;

class tsQuillbookApp : public wxApp
{
public:
    tsQuillbookApp();
    ~tsQuillbookApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    tsQuillbookFrame* m_Frame = nullptr;
    /// A second after the start: was the maximised window granted?
    wxTimer m_StartSizeCheck;
    /// Keeps every dialog on the screen.
    std::unique_ptr<kbScreenFit> m_ScreenFit;
};

wxDECLARE_APP(tsQuillbookApp);
