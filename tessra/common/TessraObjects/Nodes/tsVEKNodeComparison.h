#pragma once
// The "Inequalities Detected" question of one device of the maker: asked at a tick after a
// verify found differences, one at a time program-wide, and not again once dismissed until
// the device is programmed or its password checked. It also queues the answers of the
// device's other windows (the password prompt), which the device acts on at its next tick.
// Owned by its device; user-interface thread only.
#include <vector>

#include <wx/string.h>

class tsVEKNode;

class tsVEKNodeComparison
{
public:
    explicit tsVEKNodeComparison(tsVEKNode& node) : m_Node(node) {}
    tsVEKNodeComparison(const tsVEKNodeComparison&) = delete;
    tsVEKNodeComparison& operator=(const tsVEKNodeComparison&) = delete;

    /// The main timer's share of the "Program All" window.
    static void TickProgramAllWindow(long elapsedMs);

    /// An operation ended failed (a verify found differences, or went unanswered, or the
    /// password prompt was cancelled): the question is asked at the next tick, unless it is
    /// open or was dismissed; a value other than 0 (no answer) adds the firmware hint.
    void OnOperationFailed(int value);
    /// A new write or password check: a dismissed question may come again.
    void ClearDismissed() { m_Dismissed = false; }
    /// The tick's share: the answers of closed windows, then a pending question.
    void Tick();
    /// An answer of one of the device's windows (tsVEKNodeDialogs); acted on at the next tick.
    void AnswerDialog(int window, int answer, const wxString& text = wxString());

    /// The question's title: the name, and the ID unless it is 0 or hidden.
    wxString Title() const;
    /// The question's text, with the firmware hint when the failed operation asked for it.
    wxString Text() const;
    bool IsPending() const { return m_Pending; }
    bool IsShown() const { return m_Shown; }
    bool IsDismissed() const { return m_Dismissed; }

private:
    void ProcessClosedDialogs();
    void AskConfigurationDifference();

    tsVEKNode& m_Node;
    bool m_Pending = false;
    int m_Value = 0;
    bool m_Dismissed = false;
    bool m_Shown = false;
    struct ClosedDialog
    {
        int window;
        int answer;
        wxString text;
    };
    std::vector<ClosedDialog> m_ClosedDialogs;
};
