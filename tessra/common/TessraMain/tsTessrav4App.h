#pragma once
// The main program's application object and the registry of its worker threads. The event
// loop and OnInit run on the user-interface thread; the thread list is guarded by its lock
// and may be used from any thread.
#include <wx/app.h>
#include <wx/apptrait.h>

#include "platform/ThreadList.h"

class tsMainFrame;

/// Installs the program's renderer: every control the toolkit draws natively is drawn
/// through it from the first one on.
class tsTraits : public wxGUIAppTraits
{
public:
    wxRendererNative* CreateRenderer() override;
};

class tsTessrav4App : public wxApp
{
public:
    bool OnInit() override;
    bool OnExceptionInMainLoop() override;
    wxAppTraits* CreateTraits() override;

private:
    void OnFirstIdle(wxIdleEvent& event);

    /// Every worker thread enters it as it starts (through the main window) and leaves it from
    /// its exit; it outlives the window.
    platform::ThreadList m_Threads;
    tsMainFrame* m_MainFrame = nullptr;
};

wxDECLARE_APP(tsTessrav4App);
