#include "NetworkUpdate/kbFlashwickApp.h"

#include <wx/sysopt.h>

#include "Dialog/kbAppSignals.h"
#include "NetworkUpdate/kbFlashwickFrame.h"

bool kbFlashwickApp::OnInit()
{
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    m_frame = new kbFlashwickFrame();
    SetTopWindow(m_frame);
    m_frame->Show();
    kbInstallCloseOnSignal();
    return true;
}
