// The configuration compare of tsVEKNode: the "Inequalities Detected" question after a failed
// verify, and the answers of the device's windows.
#include "TessraObjects/Nodes/tsVEKNode.h"

#include <wx/intl.h>

#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"

// programAllMs is shared by all devices. The last step may take it below zero, for example from
// 200 with 300 elapsed to -100, so its readers test for greater than 0 rather than for 0.
void tsVEKNode::TickProgramAllWindow(long elapsedMs)
{
    int& window = NodeServices().programAllMs;
    if (window > 0)
    {
        window -= static_cast<int>(elapsedMs);
    }
}

wxString tsVEKNode::GetComparisonTitle() const
{
    wxString title = _("Inequalities Detected for '") + GetName() + "'";
    if (!m_IdProperty.HasFlag(0x2) && GetId() != 0)
    {
        title += " (ID: " + m_IdProperty.GetDisplayText() + ")";
    }
    return title;
}

wxString tsVEKNode::GetComparisonMessage() const
{
    wxString message = "To (re)program the network node press [Program]\nTo read the current "
                       "configuration press [Read]\nOtherwise press [Dismiss]";
    if (m_ComparisonValue != 0)
    {
        message += "\nCause could be a difference in firmware. Please update if necessary";
    }
    return message;
}

// Ends in one of four ways: a write without asking while the Program All window runs, a wait for a
// later call, a queued dismissal when no windows are installed, or the question itself.
// m_ComparisonPending stays set only for the wait, which is what brings the question back.
void tsVEKNode::AskConfigurationDifference()
{
    tsVEKNodeServices& services = NodeServices();
    if (services.programAllMs > 0)
    {
        m_ComparisonPending = false;
        StartWriteConfig(true);
        return;
    }
    // Nor while this device's password prompt waits: that answer decides the write first.
    if (services.comparisonOpen || m_Session.IsPasswordPromptOpen())
    {
        return; // asked again on a later tick
    }
    m_ComparisonPending = false;
    if (services.dialogs == nullptr)
    {
        // Without windows the question counts as dismissed, through the same queue as a real
        // answer. m_ComparisonShown is still false here, so the program-wide flag stays untouched.
        AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerDismiss);
        return;
    }
    wxArrayString differences;
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device == this)
        {
            differences.Add(entry.lookupName.empty() ? entry.key : entry.lookupName);
        }
    }
    services.comparisonOpen = true;
    m_ComparisonShown = true;
    services.dialogs->AskProgramming(*this, GetComparisonTitle(), GetComparisonMessage(),
                                     differences);
}

// Only queues the answer; ProcessClosedDialogs acts on it, so a window never starts a write or
// read from inside its own handler.
void tsVEKNode::AnswerDialog(int window, int answer, const wxString& text)
{
    m_ClosedDialogs.push_back({window, answer, text});
}

void tsVEKNode::ProcessClosedDialogs()
{
    if (m_ClosedDialogs.empty())
    {
        return;
    }
    // The swap empties the member first: an answer queued while these are handled waits for the
    // next call and cannot disturb the loop.
    std::vector<ClosedDialog> closed;
    closed.swap(m_ClosedDialogs);
    for (ClosedDialog& dialog : closed)
    {
        switch (dialog.window)
        {
        case tsVEKNodeDialogs::PasswordPrompt:
            m_Session.PasswordAnswered();
            if (dialog.answer == tsVEKNodeDialogs::AnswerOk)
            {
                // Kept in memory only: a password typed at the prompt is not stored at rest.
                gSettings.Password = dialog.text;
                StartWriteConfig(false);
            }
            else
            {
                EndOperation(false, 0);
            }
            break;
        case tsVEKNodeDialogs::Programming:
            switch (dialog.answer)
            {
            case tsVEKNodeDialogs::AnswerProgram:
                StartWriteConfig(false);
                break;
            case tsVEKNodeDialogs::AnswerRead:
                StartReadConfig();
                break;
            case tsVEKNodeDialogs::AnswerProgramAll:
                StartWriteConfig(false);
                // For the next 5000 ms AskConfigurationDifference programs a differing device
                // without asking.
                NodeServices().programAllMs = 5000;
                break;
            default:
                m_ComparisonDismissed = true;
                break;
            }
            // Only the device whose question is open may free the program-wide flag; a dismissal
            // queued without a window must not release another device's question.
            if (m_ComparisonShown)
            {
                NodeServices().comparisonOpen = false;
            }
            m_ComparisonShown = false;
            break;
        default:
            break;
        }
        dialog.text.clear();
    }
}
