#include "NetworkUpdate/kbFlashwickApp.h"

#include <wx/sysopt.h>

#include "Dialog/kbAppSignals.h"
#include "NetworkUpdate/kbFlashwickFrame.h"

bool kbFlashwickApp::OnInit()
{
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    m_Frame = new kbFlashwickFrame();
    SetTopWindow(m_Frame);
    m_Frame->Show();
    kbInstallCloseOnSignal();
    return true;
}
