// The configuration compare of the maker's devices: the "Inequalities Detected" question after
// a failed verify, and the answers of the device's windows.
#include "TessraObjects/Nodes/tsVEKNodeComparison.h"

#include <algorithm>

#include <wx/intl.h>

#include "Devices/tsPortSettings.h"
#include "Object/kbEnumProperty.h"
#include "Protocol/tsVeknetPortBlock.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Base/tsUpdatePropList.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeDialogs.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Ports/tsPortUniverseCells.h"
#include "TessraObjects/Universes/tsUniverseAddress.h"

namespace
{
// Any other type code is shown as disabled on a two-way port and as "-" on a port of one
// direction.
constexpr std::uint8_t ComparedInputType = 1;
constexpr std::uint8_t ComparedOutputType = 2;

// The code carries both number and type. The name formatted from them stands in when the display
// text is empty.
wxString ComparedUniverseText(std::uint16_t code)
{
    const tsVeknetUniverse universe = tsVeknetPortBlock::DecodeUniverseCode(code);
    const wxString text = tsPortUniverseCells::GetUniverseDisplayText(universe.number, universe.type);
    return !text.empty() ? text : tsUniverseAddress::FormatName(universe.type, universe.number);
}

// Read from the block alone, in the words of the port's own text: parsing the block into the
// port would join the device's universes and add them to the show.
wxString DevicePortText(const tsBasePortProperty& port, std::span<const std::uint8_t> block)
{
    using enum tsOutputSettings::Mode;
    const tsVeknetPortReply reply = tsVeknetPortBlock::ParsePortReply(block);
    const bool both = port.GetKind() == tsBasePortProperty::BidirectionalKind;
    // Without both type and mode nothing can be told about the port, so the row shows the same "-"
    // as an unknown value.
    if (!reply.type || !reply.mode)
    {
        return "-";
    }
    if (*reply.type == ComparedInputType)
    {
        wxString text = both ? _("Input") + " | " : wxString();
        return reply.primary ? text + ComparedUniverseText(*reply.primary) : text + _("Disabled");
    }
    if (*reply.type != ComparedOutputType)
    {
        return both ? _("Disabled") : wxString("-");
    }
    const int mode = tsOutputPortProperty::ModeFromDeviceCode(*reply.mode);
    wxString text = (both ? _("Output") + " | " : wxString()) +
                    wxGetTranslation(tsOutputPortProperty::ModeLabel(mode));
    // This relies on the order of the modes: up to OutZero, or beyond Softpatch, the label stands
    // alone. Above Single a second universe follows, so such an output on a two-way port reads
    // "Output | mode | first | second".
    if (mode <= OutZero || mode > Softpatch || !reply.primary)
    {
        return text;
    }
    text += " | " + ComparedUniverseText(*reply.primary);
    if (mode > Single && reply.secondary)
    {
        text += " | " + ComparedUniverseText(*reply.secondary);
    }
    return text;
}
} // namespace

void tsVEKNodeComparison::TickProgramAllWindow(long elapsedMs)
{
    int& window = tsVEKNode::NodeServices().programAllMs;
    if (window > 0)
    {
        window -= static_cast<int>(elapsedMs);
    }
}

// Does nothing while the question is open or dismissed, and then keeps the earlier m_Value too, so
// the text of an open question still fits the failure that raised it.
void tsVEKNodeComparison::OnOperationFailed(int value)
{
    if (!m_Dismissed && !m_Shown)
    {
        m_Value = value;
        m_Pending = true;
        // The question is asked from Tick, so the node has to be told that it needs ticks.
        m_Node.WantTicks();
    }
}

// Answers go first: closing this device's question or password prompt can clear what blocks a
// pending question, which may then be asked in the same tick.
void tsVEKNodeComparison::Tick()
{
    ProcessClosedDialogs();
    if (m_Pending)
    {
        AskConfigurationDifference();
    }
}

void tsVEKNodeComparison::NoteDeviceValue(const wxString& key, const wxString& text)
{
    // The empty block marks this value as plain text for Differences. A second note for the same
    // key replaces the first.
    m_DeviceValues[key] = {text, {}};
}

// A value that is not among the choices is shown as its number, so that an unknown device setting
// is still visible.
wxString tsVEKNodeComparison::ChoiceText(const kbEnumProperty& property, int value)
{
    const int at = property.GetChoices().Index(value);
    return at != wxNOT_FOUND ? property.GetChoices().GetLabel(static_cast<unsigned>(at))
                             : wxString::Format("%d", value);
}

void tsVEKNodeComparison::NoteDevicePort(const wxString& key, std::span<const std::uint8_t> block)
{
    m_DeviceValues[key] = {wxString(), std::vector<std::uint8_t>(block.begin(), block.end())};
}

// The rows come from the update list, not from m_DeviceValues: a noted value whose key is no
// longer waiting to be written gives no row, and a waiting key without a noted value shows "-" for
// the device.
std::vector<tsVEKNodeDifference> tsVEKNodeComparison::Differences() const
{
    std::vector<tsVEKNodeDifference> rows;
    for (const tsUpdateProp& entry : gUpdatePropList.Entries())
    {
        if (entry.device != &m_Node)
        {
            continue;
        }
        tsVEKNodeDifference row;
        // Ports are looked up first, since a port shows its value text and a plain property its
        // display text. A key that finds neither falls back to the list's lookup name, then to the
        // key itself.
        const tsBasePortProperty* port = m_Node.FindPortProperty(entry.key);
        const kbProperty* property =
            port != nullptr ? port : static_cast<const kbProperty*>(m_Node.FindProperty(entry.key));
        row.property = property != nullptr ? property->GetLabel()
                                           : (entry.lookupName.empty() ? entry.key : entry.lookupName);
        row.station = port != nullptr       ? port->GetValueText()
                      : property != nullptr ? property->GetDisplayText()
                                            : wxString("-");
        row.device = "-";
        if (const auto at = m_DeviceValues.find(entry.key); at != m_DeviceValues.end())
        {
            // A block can only be put into words with its port at hand, because the port's kind
            // decides the wording. Without the port the stored text is used, which is empty for a
            // block.
            row.device = !at->second.block.empty() && port != nullptr
                             ? DevicePortText(*port, at->second.block)
                             : at->second.text;
        }
        // Example: both sides read "Output | Single | 1" while another byte of the block differs.
        // Without the suffix the row would show two equal values as a difference.
        if (port != nullptr && row.device == row.station)
        {
            // The port's text names mode and universes only; the rest of its block differs.
            row.device += _(" (other settings differ)");
        }
        rows.push_back(row);
    }
    return rows;
}

// The noted values, the base block and a pending question all describe the device before the
// write, so they go even when no window is open.
void tsVEKNodeComparison::OnWritten()
{
    m_DeviceValues.clear();
    m_LastBlock.clear();
    m_Pending = false;
    if (!m_Shown)
    {
        return;
    }
    // Answered by the write: the window would go on asking about settings now in the device.
    tsVEKNodeServices& services = tsVEKNode::NodeServices();
    if (services.dialogs != nullptr)
    {
        services.dialogs->CloseProgramming(m_Node);
    }
    // An answer already queued for the closed question would otherwise start another write or read
    // at the next tick. Password answers stay in the queue.
    std::erase_if(m_ClosedDialogs, [](const ClosedDialog& closed)
                  { return closed.window == tsVEKNodeDialogs::Programming; });
    services.comparisonOpen = false;
    m_Shown = false;
}

// Calls for a verify only when an earlier name from the same source is known, the new one differs
// from it and from the show's name, and the device is idle. With "A" heard and "A" in the show, a
// reply naming "B" starts one verify; further replies with "B" start none, because "B" is then the
// last name.
void tsVEKNodeComparison::OnReportedName(NameSource source, const wxString& name)
{
    const tsVEKNode::Operation operation = m_Node.Session().GetOperation();
    // A connection test or a password change holds the device: the change waits for the next
    // reply after it.
    if (operation != tsVEKNode::Idle && operation != tsVEKNode::Read &&
        operation != tsVEKNode::Verify && operation != tsVEKNode::Write)
    {
        return;
    }
    ReportedName& last = m_Reported[source];
    const bool changed = last.heard && name != last.name;
    // Stored in all four accepted operations, so a name that arrives during our own write becomes
    // the base and is not taken for a foreign change afterwards.
    last = {name, true};
    // Our own write renames the device, a read or verify on its way sees the change itself,
    // and a device coming back is verified anyway.
    if (changed && name != m_Node.GetName() && operation == tsVEKNode::Idle)
    {
        VerifyChangedDevice();
    }
}

// After ForgetConfigBlock or Reset the base is empty, so the first block is only stored. The
// comparison covers length as well as content: a shorter or longer block counts as changed.
void tsVEKNodeComparison::OnConfigBlock(std::span<const std::uint8_t> block)
{
    const bool changed =
        !m_LastBlock.empty() && !std::equal(block.begin(), block.end(), m_LastBlock.begin(),
                                            m_LastBlock.end());
    m_LastBlock.assign(block.begin(), block.end());
    if (changed && m_Node.Session().GetOperation() == tsVEKNode::Idle)
    {
        VerifyChangedDevice();
    }
}

void tsVEKNodeComparison::VerifyChangedDevice()
{
    // A device that is not online is left alone, and a dismissed question stays dismissed.
    if (m_Node.GetStatus() != tsNetworkItemStatus::Online)
    {
        return;
    }
    // Another station changed the device: a new difference is asked about even if the last
    // question was dismissed.
    m_Dismissed = false;
    m_Node.StartVerifyConfig();
}

wxString tsVEKNodeComparison::Title() const
{
    wxString title = _("Inequalities Detected for '") + m_Node.GetName() + "'";
    // Flag 0x2 on the ID property keeps the ID out of the title, as does an ID of 0.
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

// comparisonOpen and programAllMs are shared by all devices, while m_Pending belongs to this one.
// Several devices can therefore wait at once, and the first to tick after the open question closes
// asks next.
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
        // m_Pending stays set here, which keeps HasTickWork true until the question can be asked.
        return; // asked again on a later tick
    }
    m_Pending = false;
    if (services.dialogs == nullptr)
    {
        // With no windows installed the dismissal is queued like a user's answer and sets
        // m_Dismissed at the next tick, so later failures do not ask again.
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
    // Both flags are set before the window is asked for, so the question already counts as open
    // during that call.
    services.comparisonOpen = true;
    m_Shown = true;
    services.dialogs->AskProgramming(m_Node, Title(), Text(), differences);
}

void tsVEKNodeComparison::AnswerDialog(int window, int answer, const wxString& text)
{
    m_ClosedDialogs.push_back({window, answer, text});
    m_Node.WantTicks();
}

// Handles each queued answer in the order it came. Every answer to the programming question other
// than Program, Read and Program All counts as a dismissal.
void tsVEKNodeComparison::ProcessClosedDialogs()
{
    if (m_ClosedDialogs.empty())
    {
        return;
    }
    std::vector<ClosedDialog> closed;
    // StartWriteConfig, StartReadConfig and EndOperation run inside the loop. Taking the queue out
    // first means that an answer added meanwhile goes to the next tick and leaves the iteration
    // valid.
    closed.swap(m_ClosedDialogs);
    for (ClosedDialog& dialog : closed)
    {
        switch (dialog.window)
        {
        case tsVEKNodeDialogs::PasswordPrompt:
            // The session leaves its prompt state before the write starts or the operation ends,
            // whichever answer came.
            m_Node.Session().PasswordAnswered();
            if (dialog.answer == tsVEKNodeDialogs::AnswerOk)
            {
                // Kept in memory only: a password typed at the prompt is not stored at rest.
                gSettings.Password = dialog.text;
                m_Node.StartWriteConfig(false);
            }
            else
            {
                // A cancelled prompt ends the operation as failed with value 0, which adds no
                // firmware hint to a question that follows.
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
                // Opens the shared window of 5000 ms, in which other devices with a pending
                // question are written without asking.
                tsVEKNode::NodeServices().programAllMs = 5000;
                break;
            default:
                m_Dismissed = true;
                break;
            }
            // The program-wide flag is freed only by the device that set it; a dismissal queued
            // without a window leaves another device's open question alone.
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

void tsVEKNodeComparison::Reset()
{
    m_Pending = false;
    m_Value = 0;
    m_Dismissed = false;
    m_Shown = false;
    m_ClosedDialogs.clear();
    m_DeviceValues.clear();
    // Clearing the heard mark as well makes the next name from each source a new base instead of a
    // change.
    m_Reported[0] = ReportedName();
    m_Reported[1] = ReportedName();
    m_LastBlock.clear();
}
