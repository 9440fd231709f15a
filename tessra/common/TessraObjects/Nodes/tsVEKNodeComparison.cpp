// The configuration compare of the maker's devices: the "Inequalities Detected" question after
// a failed verify, and the answers of the device's windows.
#include "TessraObjects/Nodes/tsVEKNodeComparison.h"

#include <wx/intl.h>

#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"

void tsVEKNodeComparison::TickProgramAllWindow(long elapsedMs)
{
    int& window = tsVEKNode::NodeServices().programAllMs;
    if (window > 0)
    {
        window -= static_cast<int>(elapsedMs);
    }
}

void tsVEKNodeComparison::OnOperationFailed(int value)
{
    if (!m_Dismissed && !m_Shown)
    {
        m_Value = value;
        m_Pending = true;
    }
}

void tsVEKNodeComparison::Tick()
{
    ProcessClosedDialogs();
    if (m_Pending)
    {
        AskConfigurationDifference();
    }
}

wxString tsVEKNodeComparison::Title() const
{
    wxString title = _("Inequalities Detected for '") + m_Node.GetName() + "'";
    if (!m_Node.m_IdProperty.HasFlag(0x2) && m_Node.GetId() != 0)
    {
        title += " (ID: " + m_Node.m_IdProperty.GetDisplayText() + ")";
    }
    return title;
}

wxString tsVEKNodeComparison::Text() const
{
    wxString message = "To (re)program the network node press [Program]\nTo read the current "
                       "configuration press [Read]\nOtherwise press [Dismiss]";
    if (m_Value != 0)
    {
        message += "\nCause could be a difference in firmware. Please update if necessary";
    }
    return message;
}

void tsVEKNodeComparison::AskConfigurationDifference()
{
    tsVEKNodeServices& services = tsVEKNode::NodeServices();
    if (services.programAllMs > 0)
    {
        m_Pending = false;
        m_Node.StartWriteConfig(true);
        return;
    }
    // Nor while this device's password prompt waits: that answer decides the write first.
    if (services.comparisonOpen || m_Node.Session().IsPasswordPromptOpen())
    {
        return; // asked again on a later tick
    }
    m_Pending = false;
    if (services.dialogs == nullptr)
    {
        AnswerDialog(tsVEKNodeDialogs::Programming, tsVEKNodeDialogs::AnswerDismiss);
        return;
    }
    wxArrayString differences;
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device == &m_Node)
        {
            differences.Add(entry.lookupName.empty() ? entry.key : entry.lookupName);
        }
    }
    services.comparisonOpen = true;
    m_Shown = true;
    services.dialogs->AskProgramming(m_Node, Title(), Text(), differences);
}

void tsVEKNodeComparison::AnswerDialog(int window, int answer, const wxString& text)
{
    m_ClosedDialogs.push_back({window, answer, text});
}

void tsVEKNodeComparison::ProcessClosedDialogs()
{
    if (m_ClosedDialogs.empty())
    {
        return;
    }
    std::vector<ClosedDialog> closed;
    closed.swap(m_ClosedDialogs);
    for (ClosedDialog& dialog : closed)
    {
        switch (dialog.window)
        {
        case tsVEKNodeDialogs::PasswordPrompt:
            m_Node.Session().PasswordAnswered();
            if (dialog.answer == tsVEKNodeDialogs::AnswerOk)
            {
                // Kept in memory only: a password typed at the prompt is not stored at rest.
                gSettings.Password = dialog.text;
                m_Node.StartWriteConfig(false);
            }
            else
            {
                m_Node.EndOperation(false, 0);
            }
            break;
        case tsVEKNodeDialogs::Programming:
            switch (dialog.answer)
            {
            case tsVEKNodeDialogs::AnswerProgram:
                m_Node.StartWriteConfig(false);
                break;
            case tsVEKNodeDialogs::AnswerRead:
                m_Node.StartReadConfig();
                break;
            case tsVEKNodeDialogs::AnswerProgramAll:
                m_Node.StartWriteConfig(false);
                tsVEKNode::NodeServices().programAllMs = 5000;
                break;
            default:
                m_Dismissed = true;
                break;
            }
            if (m_Shown)
            {
                tsVEKNode::NodeServices().comparisonOpen = false;
            }
            m_Shown = false;
            break;
        default:
            break;
        }
        dialog.text.clear();
    }
}
