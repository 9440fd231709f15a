/*
 * Keeps the modeless windows that belong to nodes and brings their answers back to the node. Add
 * records a window with its node and id, shows it and starts a timer; on each tick
 * TakeClosedDialogs looks for windows that are no longer shown and passes their return code to the
 * node's Comparison(). Windows closed by the program instead, through Close, are destroyed without
 * an answer. The entries hold plain pointers to the nodes, so Forget has to be called before a
 * node is destroyed.
 */
#include "Dialog/tsNodeDialogs.h"

#include <algorithm>

#include "Dialog/kbMessageDialog.h"
#include "Dialog/tsNodeDifferencesDialog.h"
#include "Dialog/tsProgramNodeDialog.h"
#include "Object/kbObject.h"
#include "Dialog/tsNodePasswordDialog.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

tsNodeDialogs::tsNodeDialogs(wxWindow* parent) : m_Parent(parent), m_Timer(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeClosedDialogs(); });
}

tsNodeDialogs::~tsNodeDialogs()
{
    m_Timer.Stop();
    for (const Open& open : m_Open)
    {
        open.window->Destroy();
    }
}

void tsNodeDialogs::Add(tsVEKNode& node, wxWindow* window, int id)
{
    m_Open.push_back({&node, window, id});
    // Must be visible before the next tick, which takes a hidden window for one the user has
    // closed.
    window->Show();
    // Only open windows are watched: an idle timer would wake the program 20 times a second.
    if (!m_Timer.IsRunning())
    {
        m_Timer.Start(WatchMs);
    }
}

template <class Pick> void tsNodeDialogs::Close(tsVEKNode& node, Pick pick)
{
    std::erase_if(m_Open,
                  [&](const Open& open)
                  {
                      if (open.node != &node || !pick(open))
                      {
                          return false;
                      }
                      open.window->Destroy();
                      return true;
                  });
    RestUnlessOpen();
}

void tsNodeDialogs::RestUnlessOpen()
{
    if (m_Open.empty())
    {
        m_Timer.Stop();
    }
}

void tsNodeDialogs::AskProgramming(tsVEKNode& node, const wxString& title,
                                   const wxString& message, const wxArrayString&)
{
    // "Show" lists the differences as they stand when it is pressed; the window goes away
    // with the device (Forget), so the device outlives every press. The list is modeless:
    // a modal loop inside the question's handler could see the question destroyed under it
    // (a write that ends meanwhile closes it).
    Add(node,
        new tsProgramNodeDialog(m_Parent, Programming, title, message,
                                [this, &node] { ShowDifferences(node); }),
        Programming);
}

void tsNodeDialogs::ShowDifferences(tsVEKNode& node)
{
    const std::vector<tsVEKNodeDifference> rows = node.Comparison().Differences();
    for (const tsVEKNodeDifference& row : rows)
    {
        DebugPrint("Differences for '" + node.GetName() + "': " + row.property + ": '" +
                   row.station + "' here, '" + row.device + "' in the device\n");
    }
    // Replaces this node's older list, so one list per node is open; lists of other nodes stay. If
    // that empties m_Open the timer stops, and Add starts it again.
    Close(node, [](const Open& open) { return open.id == Differences; });
    Add(node, new tsNodeDifferencesDialog(m_Parent, node.GetName(), rows), Differences);
}

void tsNodeDialogs::AskPassword(tsVEKNode& node, const wxString& caption, const wxString& prompt)
{
    Add(node, new tsNodePasswordDialog(m_Parent, PasswordPrompt, caption, prompt),
        PasswordPrompt);
}

// A plain message is answered like a question: once closed, its id and return code reach
// AnswerDialog too.
void tsNodeDialogs::ShowMessage(tsVEKNode& node, const wxString& caption, const wxString& text)
{
    Add(node,
        new kbMessageDialog(m_Parent, Message, caption, text, wxOK,
                            kbMessageDialog::GetDefaultPicture()),
        Message);
}

void tsNodeDialogs::CloseProgramming(tsVEKNode& node)
{
    // The list goes with the question it was opened from; a password prompt or message of the same
    // node stays open.
    Close(node, [](const Open& open) { return open.id == Programming || open.id == Differences; });
}

void tsNodeDialogs::Forget(tsVEKNode& node)
{
    Close(node, [](const Open&) { return true; });
}

// A window the user has just closed is still found until the next tick removes its entry.
wxWindow* tsNodeDialogs::FindWindow(const tsVEKNode& node, int window) const
{
    for (const Open& open : m_Open)
    {
        if (open.node == &node && open.id == window)
        {
            return open.window;
        }
    }
    return nullptr;
}

void tsNodeDialogs::TakeClosedDialogs()
{
    // Closed entries are first moved out of m_Open and answered afterwards. An answer may open or
    // close windows through this object, which would change m_Open in the middle of erase_if.
    std::vector<Open> closed;
    std::erase_if(m_Open,
                  [&](const Open& open)
                  {
                      if (open.window->IsShown())
                      {
                          return false;
                      }
                      closed.push_back(open);
                      return true;
                  });
    for (const Open& open : closed)
    {
        auto* dialog = static_cast<wxDialog*>(open.window);
        // The list of differences asks nothing, so it is destroyed without an answer.
        if (open.id == Differences)
        {
            dialog->Destroy();
            continue;
        }
        wxString text;
        if (auto* prompt = dynamic_cast<tsNodePasswordDialog*>(dialog))
        {
            text = prompt->GetPassword();
            prompt->ClearPassword();
        }
        // The return code is read while the dialog still exists; the text is empty for everything
        // but a password prompt.
        open.node->Comparison().AnswerDialog(open.id, dialog->GetReturnCode(), text);
        dialog->Destroy();
    }
    // Checked after the answers, since one of them may have added a window that still needs the
    // timer.
    RestUnlessOpen();
}
