#pragma once
// The main program's application object and the registry of its worker threads. The event
// loop and OnInit run on the user-interface thread; the thread list is guarded by its lock
// and may be used from any thread.
#include <functional>
#include <string>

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

    /// Enters a worker in the list and starts it there (platform::ThreadList::StartThread).
    bool StartThread(const void* worker, std::string name, const std::function<bool()>& start,
                     std::function<void()> requestEnd);
    /// Called by a worker from its exit; a worker not listed leaves the list as it was.
    void RemoveThread(const void* worker);

    platform::ThreadList& GetThreads() { return m_Threads; }

private:
    void OnFirstIdle(wxIdleEvent& event);

    platform::ThreadList m_Threads;
    tsMainFrame* m_MainFrame = nullptr;
};

wxDECLARE_APP(tsTessrav4App);
