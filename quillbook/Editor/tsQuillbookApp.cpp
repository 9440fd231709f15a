#include "Editor/tsQuillbookApp.h"

#include "Dialog/kbAppSignals.h"
#include "Dialog/kbScreenFit.h"
#include "Editor/tsQuillbookFrame.h"

tsQuillbookApp::tsQuillbookApp() = default;

tsQuillbookApp::~tsQuillbookApp() = default;

bool tsQuillbookApp::OnInit()
{
    m_ScreenFit = std::make_unique<kbScreenFit>();
    // First: a box of the start-up must end on a close signal too.
    kbInstallCloseOnSignal();
    const kbCloseDeferral starting(true);
    m_Frame = new tsQuillbookFrame();
    SetTopWindow(m_Frame);
    // Shown maximised, as Tessrav4's window is: on a bare X server (no window manager) GTK drew
    // the menus of a window that does not fill the screen as black boxes.
    m_Frame->Maximize(true);
    m_Frame->Show();
    m_StartSizeCheck.Bind(wxEVT_TIMER,
                          [this](wxTimerEvent&)
                          {
                              if (GetTopWindow() == m_Frame && m_Frame != nullptr)
                              {
                                  m_Frame->FillScreenUnlessMaximized();
                              }
                          });
    m_StartSizeCheck.StartOnce(1000);
    return true;
}

int tsQuillbookApp::OnExit()
{
    m_ScreenFit.reset();
    return wxApp::OnExit();
}
