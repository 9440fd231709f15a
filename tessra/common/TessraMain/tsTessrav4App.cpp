#include "TessraMain/tsTessrav4App.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/socket.h>
#include <wx/sysopt.h>

#include "Dialog/kbAppSignals.h"
#include "TabPanel/tsRendererNative.h"
#include "TessraMain/tsMainFrame.h"
#include "Object/kbObject.h"

bool tsTessrav4App::OnInit()
{
    wxImage::AddHandler(new wxPNGHandler);
    if (!wxSocketBase::Initialize())
    {
        wxFAIL_MSG("wxSocketBase::Initialize()");
    }
    wxSystemOptions::SetOption("mac.listctrl.always_use_generic", 1);
    // Installed first: a box of the start-up (a port taken, the last show's question) must
    // end on a close signal too; the window closes once the main loop runs.
    kbInstallCloseOnSignal();
    {
        const kbCloseDeferral starting(true);
        m_MainFrame = tsMainFrame::StartUp(nullptr, &m_Threads);
        m_MainFrame->SetCloseEndsProgram(true);
        SetTopWindow(m_MainFrame);
    }
    DebugPrint(wxString::Format("wxWidgets %d.%d.%d\n", wxMAJOR_VERSION, wxMINOR_VERSION,
                                wxRELEASE_NUMBER));
    // Test hook for start-up timing: close as soon as the window has come to rest.
    const char* exitOnIdle = std::getenv("TESSRA_EXIT_ON_IDLE");
    if (exitOnIdle != nullptr && std::strcmp(exitOnIdle, "1") == 0)
    {
        Bind(wxEVT_IDLE, &tsTessrav4App::OnFirstIdle, this);
    }
    return true;
}

void tsTessrav4App::OnFirstIdle(wxIdleEvent& event)
{
    event.Skip();
    Unbind(wxEVT_IDLE, &tsTessrav4App::OnFirstIdle, this);
    if (m_MainFrame != nullptr)
    {
        m_MainFrame->Close(true);
    }
}

bool tsTessrav4App::OnExceptionInMainLoop()
{
    wxLogDebug("Unhandled Exception. Trying to ignore and continue!");
    return true;
}

wxAppTraits* tsTessrav4App::CreateTraits()
{
    return new tsTraits;
}

wxRendererNative* tsTraits::CreateRenderer()
{
    return new tsRendererNative;
}
