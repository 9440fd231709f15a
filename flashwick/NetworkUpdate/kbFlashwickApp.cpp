/*
 * Creates the program's long-lived objects in OnInit and releases the two it owns in OnExit,
 * before wxApp::OnExit runs.
 */
#include "NetworkUpdate/kbFlashwickApp.h"

#include <wx/sysopt.h>

#include "Dialog/kbAppSignals.h"
#include "Dialog/kbScreenFit.h"
#include "Library/acn/kbAcn.h"
#include "NetworkUpdate/kbFlashwickFrame.h"

kbFlashwickApp::kbFlashwickApp() = default;

// Defaulted here and not in the header because the unique_ptr members need kbAcn and kbScreenFit
// as complete types.
kbFlashwickApp::~kbFlashwickApp() = default;

bool kbFlashwickApp::OnInit()
{
    m_Acn = std::make_unique<kbAcn>();
    m_ScreenFit = std::make_unique<kbScreenFit>();
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    // First: a box of the start-up must end on a close signal too.
    kbInstallCloseOnSignal();
    {
        // Lives for this block only: it covers building and showing the frame and ends before
        // OnInit returns.
        const kbCloseDeferral starting(true);
        m_Frame = new kbFlashwickFrame();
        SetTopWindow(m_Frame);
        m_Frame->Show();
    }
    return true;
}

int kbFlashwickApp::OnExit()
{
    m_Acn.reset();
    m_ScreenFit.reset();
    return wxApp::OnExit();
}
