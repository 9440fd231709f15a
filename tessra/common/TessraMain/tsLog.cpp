/*
 * Takes log lines from the user-interface thread or others, shows them newest first in a virtual
 * list and holds floods back. AddMessage and AddResolvedMessage both lead to AddLines, which turns
 * sender and text into plain rows and passes them to AddRows on the main thread. AddRows shows a
 * new line at once, counts its repeats in m_Bursts and counts lines of too many different senders
 * in m_Overflow. While anything is counted a timer runs FlushCoalesced, which turns the counts
 * into summary rows. The list reads m_Rows directly, so its item count must be set again after
 * each change.
 */
#include "TessraMain/tsLog.h"
#include "platform/FileWrite.h"
#include "Dialog/kbMessageSink.h"
#include "Object/kbPeerText.h"

#include <algorithm>
#include <cstdio>

#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/thread.h>

#include "Theme/tsDrawingResources.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbProperty.h"
#include "Object/kbObject.h"
#include "platform/Clock.h"
#include "platform/ResourceLocator.h"

// The rows as the list asks for them; the log owns them.
class tsLogList final : public wxListCtrl
{
public:
    tsLogList(wxWindow* parent, const std::deque<tsLogRow>& rows)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxNO_BORDER, wxDefaultValidator, "listCtrl"),
          m_Rows(rows)
    {
        m_Attr.SetTextColour(::GetTextColour());
    }

    wxString OnGetItemText(long item, long column) const override
    {
        // The control can ask for a row that no longer exists between a change to the rows and the
        // next SetItemCount; it then gets empty text.
        if (item < 0 || static_cast<std::size_t>(item) >= m_Rows.size())
        {
            return wxString();
        }
        const tsLogRow& row = m_Rows[static_cast<std::size_t>(item)];
        switch (column)
        {
        case 0:
            return row.message;
        case 1:
            return row.sender;
        case 2:
            return row.type;
        default:
            return row.time;
        }
    }

    wxItemAttr* OnGetItemAttr(long) const override { return &m_Attr; }

private:
    const std::deque<tsLogRow>& m_Rows;
    // Mutable because the const callback must hand out a non-const pointer. One attribute serves
    // all rows.
    mutable wxItemAttr m_Attr;
};

wxIMPLEMENT_DYNAMIC_CLASS(tsLog, wxPanel);

namespace
{
std::uint64_t SteadyNowMs()
{
    return platform::SteadyClock::Instance().NowMs();
}

// "N more log lines of other senders within a second: 2 "Lost" (Universe), ...", the most
// frequent kinds first.
wxString OverflowSummary(int total, const std::map<std::pair<wxString, wxString>, int>& kinds)
{
    // Holds pointers to the map's keys, which stay valid because the map is not changed here.
    std::vector<std::pair<int, const std::pair<wxString, wxString>*>> order;
    for (const auto& [kind, count] : kinds)
    {
        order.emplace_back(count, &kind);
    }
    // Stable, so kinds with equal counts keep the map's order, by type and then by message.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    wxString text = wxString::Format("%d more log lines of other senders within a second", total);
    int others = total;
    for (std::size_t i = 0; i < order.size() && i < std::size_t(tsLog::MaxSummaryKinds); ++i)
    {
        const auto& [type, message] = *order[i].second;
        text += wxString::Format("%s%d \"%s\"", i == 0 ? ": " : ", ", order[i].first, message);
        if (!type.empty())
        {
            text += " (" + type + ")";
        }
        others -= order[i].first;
    }
    // What the named kinds do not cover: with a total of 10 and 7 lines among the kinds named, the
    // text ends in ", 3 of other kinds".
    if (others > 0 && order.size() > std::size_t(tsLog::MaxSummaryKinds))
    {
        text += wxString::Format(", %d of other kinds", others);
    }
    return text;
}
} // namespace

tsLog::tsLog() : m_Now(SteadyNowMs) {}

tsLog::tsLog(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_Now(SteadyNowMs)
{
    Build();
}

tsLog::~tsLog() = default;

void tsLog::Build()
{
    SetDarkBackground(this);
    SetTextForeground(this);
    m_List = new tsLogList(this, m_Rows);
    m_List->SetBackgroundColour(::GetBackgroundColour());
    m_List->SetForegroundColour(::GetTextColour());
    m_List->AppendColumn(_("Message"), wxLIST_FORMAT_LEFT, 200);
    m_List->AppendColumn(_("Sender"), wxLIST_FORMAT_LEFT, 180);
    m_List->AppendColumn(_("Type"), wxLIST_FORMAT_LEFT, 180);
    m_List->AppendColumn(_("Time"), wxLIST_FORMAT_LEFT, 180);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_List, 1, wxEXPAND, 0);
    SetSizer(sizer);

    // The alert ships beside the program; the current folder is never searched. Without the
    // file, alerts stay silent and nothing is said.
    const wxString alert = platform::ResourceDir() + "/logAlert.wav";
    if (wxFileName::FileExists(alert))
    {
        m_Sound = std::make_unique<wxSound>();
        if (!m_Sound->Create(alert))
        {
            DebugPrint("Sound not loaded..\n");
            m_Sound.reset();
        }
    }

    Bind(wxEVT_CONTEXT_MENU, &tsLog::OnContextMenu, this);
    m_List->Bind(wxEVT_CONTEXT_MENU, &tsLog::OnContextMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Clear(); }, ClearLogId);
    Bind(wxEVT_MENU, &tsLog::OnExport, this, ExportLogId);
    // AddRows starts the timer only when it has an owner, so this must be set before any line can
    // be summarised by time.
    m_BurstTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushCoalesced(m_Now()); });
}

// Closes each burst whose time is up, and the overflow count once its second is over. nowMs must
// not lie before a stored start: the difference is unsigned and would wrap to a huge value.
void tsLog::FlushCoalesced(std::uint64_t nowMs)
{
    std::vector<tsLogRow> rows;
    bool alert = false;
    for (auto it = m_Bursts.begin(); it != m_Bursts.end();)
    {
        Burst& burst = it->second;
        if (nowMs - burst.startMs < CoalesceMs)
        {
            ++it;
            continue;
        }
        // The first line of a burst was shown when it came, so only repeats need a row. A line
        // that came four times has more == 3 and gives "(and 3 more lines within a second)", with
        // the time of the last one.
        if (burst.more > 0)
        {
            tsLogRow row = burst.last;
            row.message += burst.more == 1
                               ? wxString(" (and 1 more line within a second)")
                               : wxString::Format(" (and %d more lines within a second)",
                                                  burst.more);
            rows.push_back(row);
            alert = alert || burst.alert;
        }
        it = m_Bursts.erase(it);
    }
    if (m_Overflow > 0 && nowMs - m_SecondStartMs >= CoalesceMs)
    {
        rows.push_back({OverflowSummary(m_Overflow, m_OverflowKinds), wxString(), wxString(),
                        tsLogText::FormatTime(wxDateTime::Now())});
        m_OverflowKinds.clear();
        alert = alert || m_OverflowAlert;
        m_Overflow = 0;
        m_OverflowAlert = false;
        m_SecondStartMs = nowMs;
        m_SendersThisSecond.clear();
    }
    // The timer must go on while a younger burst is still open, or its repeats would never be
    // reported.
    if (m_Bursts.empty() && m_Overflow == 0)
    {
        m_BurstTimer.Stop();
    }
    if (!rows.empty())
    {
        for (const tsLogRow& row : rows)
        {
            DebugPrint("Log: " + row.message + "\n");
            m_Rows.push_front(row);
        }
        if (m_List != nullptr)
        {
            m_List->SetItemCount(static_cast<long>(m_Rows.size()));
            m_List->Refresh();
        }
        // One sound for the whole flush, however many rows ask for it. The counter goes up even
        // when no sound file was loaded.
        if (alert && m_SoundEnabled && m_SoundEnabled())
        {
            if (m_Sound)
            {
                m_Sound->Play(wxSOUND_ASYNC);
            }
            ++m_AlertsSounded;
        }
    }
}

// A property the sender lacks gives no value at all, which differs from a property with an empty
// text.
tsLogSender tsLog::DescribeSender(const kbObjectWithProperties& sender)
{
    const auto valueOf = [&sender](const wxString& name) -> std::optional<wxString>
    {
        if (const kbProperty* property = sender.FindProperty(name))
        {
            return property->GetValueText(0);
        }
        return std::nullopt;
    };
    return {valueOf("GenericName"), valueOf("GenericDescription"), valueOf("Item Type")};
}

void tsLog::AddMessage(wxString text, const kbObjectWithProperties* sender, bool alert)
{
    if (sender == nullptr)
    {
        AddLines(text, nullptr, alert);
        return;
    }
    // The sender is read here on the calling thread and not kept, so it needs to live only until
    // this call returns.
    const tsLogSender described = DescribeSender(*sender);
    AddLines(text, &described, alert);
}

void tsLog::AddResolvedMessage(const wxString& text, const tsLogSender& sender, bool alert)
{
    AddLines(text, &sender, alert);
}

void tsLog::AddLines(const wxString& text, const tsLogSender* sender, bool alert)
{
    if (text.empty())
    {
        return;
    }
    // Everything is resolved now: the sender may be gone by the time the rows are shown.
    // Names and texts of peers end up in these lines: a control character in one is shown
    // escaped, never let through to the list or an exported file.
    const wxString senderName =
        sender != nullptr ? kbEscapePeerText(tsLogText::SenderName(*sender)) : wxString();
    const wxString senderType =
        sender != nullptr ? kbEscapePeerText(tsLogText::SenderType(*sender)) : wxString();
    std::vector<tsLogRow> rows;
    for (const wxString& line : tsLogText::SplitLines(text))
    {
        rows.push_back({kbEscapePeerText(line), senderName, senderType,
                        tsLogText::FormatTime(wxDateTime::Now())});
    }
    if (wxIsMainThread())
    {
        AddRows(rows, alert);
    }
    else
    {
        // Rows travel as copies to the user-interface thread, so this thread never touches the row
        // list or the burst counts.
        CallAfter([this, rows, alert]() { AddRows(rows, alert); });
    }
}

void tsLog::AddRows(const std::vector<tsLogRow>& all, bool alert)
{
    std::vector<tsLogRow> rows;
    const std::uint64_t now = m_Now();
    for (const tsLogRow& row : all)
    {
        // Rows with neither sender nor type, such as the program's own messages, are never held
        // back or counted.
        if (row.sender.empty() && row.type.empty())
        {
            rows.push_back(row);
            continue;
        }
        // This inserts an empty entry when there is none, so each path below must fill it, erase
        // it or leave through the flush.
        const auto [burst, first] = m_Bursts.try_emplace({row.sender, row.type, row.message});
        if (!first && now - burst->second.startMs < CoalesceMs)
        {
            ++burst->second.more;
            burst->second.last = row;
            burst->second.alert = burst->second.alert || alert;
            continue;
        }
        // The burst has run out but the timer has not reported it yet. The flush writes its
        // summary and erases the entry, so the iterator is dead from here on; the repeated call
        // then finds no entry and treats the row as new.
        if (!first && burst->second.more > 0)
        {
            FlushCoalesced(now);
            AddRows({row}, alert);
            continue;
        }
        // While an overflow is waiting, the second is not restarted here: FlushCoalesced must
        // report the count first, and it restarts the second itself.
        if (now - m_SecondStartMs >= CoalesceMs && m_Overflow == 0)
        {
            m_SecondStartMs = now;
            m_SendersThisSecond.clear();
        }
        const std::pair<wxString, wxString> sender{row.sender, row.type};
        // A sender already seen in this second still gets through when the limit is reached; only
        // further senders are counted.
        if (m_SendersThisSecond.count(sender) == 0 &&
            m_SendersThisSecond.size() >= static_cast<std::size_t>(MaxSendersPerSecond))
        {
            // The row is not shown, so its entry must go too, or the next equal line would count
            // as a repeat of something nobody saw.
            m_Bursts.erase(burst);
            ++m_Overflow;
            // Cutting the message keeps the summary short, and long messages that share their
            // first 60 characters count as one kind.
            ++m_OverflowKinds[{row.type, row.message.Left(60)}];
            m_OverflowAlert = m_OverflowAlert || alert;
            continue;
        }
        m_SendersThisSecond.insert(sender);
        // The alert flag starts as false because this line sounds its own alert below; the flag is
        // for the repeats held back later.
        burst->second = Burst{now, 0, row, false};
        rows.push_back(row);
    }
    if ((!m_Bursts.empty() || m_Overflow > 0) && !m_BurstTimer.IsRunning() &&
        m_BurstTimer.GetOwner() != nullptr)
    {
        // Four checks per window, so a summary appears about a quarter of a window late at most.
        m_BurstTimer.Start(static_cast<int>(CoalesceMs / 4));
    }
    if (rows.empty())
    {
        return;
    }
    for (const tsLogRow& row : rows)
    {
        // The developer trace carries the log too, for whoever runs the program without a view.
        DebugPrint("Log: " + row.message + "\n");
        // Added at the front one by one, so the last line of a message with several lines stands
        // at the top.
        m_Rows.push_front(row);
    }
    if (!rows.empty())
    {
        m_List->SetItemCount(static_cast<long>(m_Rows.size()));
        m_List->Refresh();
    }
    // One sound for the batch. When every row was held back the function has already returned, and
    // the alert waits for the summary.
    if (alert && m_SoundEnabled && m_SoundEnabled())
    {
        if (m_Sound)
        {
            m_Sound->Play(wxSOUND_ASYNC);
        }
        ++m_AlertsSounded;
    }
}

void tsLog::Clear()
{
    // Only the rows shown are dropped. Counts still held back stay, so a summary of earlier lines
    // can appear after clearing.
    m_Rows.clear();
    m_List->SetItemCount(0);
    m_List->Refresh();
}

int tsLog::RowCount() const
{
    return static_cast<int>(m_Rows.size());
}

// Index 0 is the newest row; an index out of range gives an empty row.
tsLogRow tsLog::Row(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_Rows.size())
    {
        return {};
    }
    return m_Rows[static_cast<std::size_t>(index)];
}

bool tsLog::ExportTo(const wxString& path) const
{
    std::string text;
    // Lines go out in the order of the list, newest first, and the file is written in one call
    // after the whole text is built.
    for (int i = 0; i < RowCount(); ++i)
    {
        text += tsLogText::ExportLine(Row(i)).utf8_string();
    }
    return platform::ReplaceFile(std::string(path.fn_str()), text);
}

void tsLog::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(ClearLogId, _("Clear Log"), wxString());
    menu.Append(ExportLogId, _("Export Log"), wxString());
    PopupMenu(&menu);
}

void tsLog::OnExport(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Save log as"), wxString(), wxString(),
                        "Tessra v4 log(*.txt)|*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
    {
        return;
    }
    ExportReported(tsLogText::ExportPath(dialog.GetPath()));
}

// Tells the user about a failure and also returns it; success is silent.
bool tsLog::ExportReported(const wxString& path) const
{
    if (ExportTo(path))
    {
        return true;
    }
    kbShowMessage(wxString::Format(_("The log could not be written to %s."), path), _("Message"),
                  wxOK | wxICON_ERROR);
    return false;
}
