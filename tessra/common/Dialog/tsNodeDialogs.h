#pragma once
// The program's windows for the devices of the maker (tsVEKNodeDialogs): the "Inequalities
// Detected" question (whose "Show" lists the differences with both values), the masked
// password prompt and messages, all modeless. A 50 ms timer,
// running while any of them is open, hands the answers of closed windows to their devices
// and destroys the windows. The main window owns it and installs it in
// tsVEKNode::NodeServices().dialogs. GUI thread only.
#include <vector>

#include <wx/event.h>

#include "Object/kbBeatTimer.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"

class wxWindow;

class tsNodeDialogs : public wxEvtHandler, public tsVEKNodeDialogs
{
public:
    /// parent: the windows' parent.
    explicit tsNodeDialogs(wxWindow* parent);
    ~tsNodeDialogs() override;

    void AskProgramming(tsVEKNode& node, const wxString& title, const wxString& message,
                        const wxArrayString& differences) override;
    void AskPassword(tsVEKNode& node, const wxString& caption, const wxString& prompt) override;
    void ShowMessage(tsVEKNode& node, const wxString& caption, const wxString& text) override;
    void CloseProgramming(tsVEKNode& node) override;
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
    /// Destroys the device's open windows that the test picks.
    template <class Pick> void Close(tsVEKNode& node, Pick pick);
    void RestUnlessOpen();
    void ShowDifferences(tsVEKNode& node);

    wxWindow* m_Parent;
    std::vector<Open> m_Open;
    kbBeatTimer m_Timer;
};
