#include "TessraMain/tsTessrav4App.h"

#include <wx/image.h>
#include <wx/socket.h>

#include "Dialog/kbAppSignals.h"
#include "TessraMain/tsMainFrame.h"
#include "platform/ConfigStore.h"

bool tsTessrav4App::OnInit()
{
    wxImage::AddHandler(new wxPNGHandler);
    wxSocketBase::Initialize();
    platform::InstallConfigStore("VEK lighting", "Tessrav4");
    m_mainFrame = new tsMainFrame();
    SetTopWindow(m_mainFrame);
    m_mainFrame->Show();
    kbInstallCloseOnSignal();
    return true;
}

int tsTessrav4App::OnExit()
{
    delete wxConfigBase::Set(nullptr);
    return wxApp::OnExit();
}
