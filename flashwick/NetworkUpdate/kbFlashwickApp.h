#pragma once
// The updater's application object. User-interface thread only.
#include <memory>

#include <wx/app.h>

class kbAcn;
class kbScreenFit;

class kbFlashwickFrame;

class kbFlashwickApp : public wxApp
{
public:
    kbFlashwickApp();
    ~kbFlashwickApp() override;

    bool OnInit() override;
    int OnExit() override;

private:
    kbFlashwickFrame* m_Frame = nullptr;
    /// The ACN endpoint: there from start-up to exit, with no socket and no component.
    std::unique_ptr<kbAcn> m_Acn;
    /// Keeps every dialog on the screen.
    std::unique_ptr<kbScreenFit> m_ScreenFit;
};

wxDECLARE_APP(kbFlashwickApp);
