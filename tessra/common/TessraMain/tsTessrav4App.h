#pragma once
// The main program's application object and the registry of its worker threads. The event
// loop and OnInit run on the user-interface thread; the thread list is guarded by its lock
// and may be used from any thread.
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>

class tsMainFrame;

class tsTessrav4App : public wxApp
{
public:
    bool OnInit() override;
    bool OnExceptionInMainLoop() override;

    /// Enters a created thread in the list and starts it (priority 0 to 100, -1 default).
    bool StartThread(wxThread* thread, int priority = -1);
    /// Called by a thread from its exit; a thread not listed leaves the list as it was.
    void RemoveThread(wxThread* thread);

    wxCriticalSection& GetThreadLock() { return m_ThreadLock; }

private:
    void OnFirstIdle(wxIdleEvent& event);

    std::vector<wxThread*> m_Threads;
    wxCriticalSection m_ThreadLock;
    tsMainFrame* m_MainFrame = nullptr;
};

wxDECLARE_APP(tsTessrav4App);
