#pragma once
// The program's windows for the devices of the maker (tsVEKNodeDialogs): the "Inequalities
// Detected" question, the masked password prompt and messages, all modeless. A 50 ms timer,
// running while any of them is open, hands the answers of closed windows to their devices
// and destroys the windows. The main window owns it and installs it in
// tsVEKNode::NodeServices().dialogs. GUI thread only.
#include <functional>
#include <vector>

#include <wx/event.h>
#include <wx/timer.h>

#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"

class wxWindow;

class tsNodeDialogs : public wxEvtHandler, public tsVEKNodeDialogs
{
public:
    /// parent: the windows' parent; showUpdateList: the question's "Show" button.
    explicit tsNodeDialogs(wxWindow* parent, std::function<void()> showUpdateList = {});
    ~tsNodeDialogs() override;

    void AskProgramming(tsVEKNode& node, const wxString& title, const wxString& message,
                        const wxArrayString& differences) override;
    void AskPassword(tsVEKNode& node, const wxString& caption, const wxString& prompt) override;
    void ShowMessage(tsVEKNode& node, const wxString& caption, const wxString& text) override;
    void Forget(tsVEKNode& node) override;

    /// Hands the answers of the closed windows to their devices.
    void TakeClosedDialogs();
    std::size_t GetOpenCount() const { return m_Open.size(); }
    bool IsWatching() const { return m_Timer.IsRunning(); }
    static constexpr int WatchMs = 50;
    /// The first open window of the device with the window id, or null.
    wxWindow* FindWindow(const tsVEKNode& node, int window) const;

private:
    struct Open
    {
        tsVEKNode* node;
        wxWindow* window;
        int id;
    };
    void Add(tsVEKNode& node, wxWindow* window, int id);
    void RestUnlessOpen();

    wxWindow* m_Parent;
    std::function<void()> m_ShowUpdateList;
    std::vector<Open> m_Open;
    wxTimer m_Timer;
};
