#pragma once
// The application log pane: one list of rows, newest first, with Clear and Export in its
// context menu. The main window owns it (as a child window) and publishes it as gLog.
// AddMessage may be called from any thread; everything else on the user-interface thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <wx/panel.h>

#include "Object/kbBeatTimer.h"
#include "TessraMain/tsLogText.h"
#include "platform/HookSlot.h"

class tsLogList;
class wxSound;
class wxContextMenuEvent;
class kbObjectWithProperties;

class tsLog : public wxPanel
{
public:
    static constexpr int ClearLogId = 6000;
    static constexpr int ExportLogId = 6001;

    tsLog();
    tsLog(wxWindow* parent, wxWindowID id);
    ~tsLog() override;

    /// One row per line of the text, each inserted on top, with the sender's name and kind
    /// (none for a null sender). A call off the user-interface thread is queued and its rows
    /// appear in call order; the sender is read before the call returns.
    void AddMessage(wxString text, const kbObjectWithProperties* sender = nullptr,
                    bool alert = false);
    /// The same with the sender's texts already read.
    void AddResolvedMessage(const wxString& text, const tsLogSender& sender, bool alert = false);

    /// What the log shows of an object: its "GenericName", "GenericDescription", "Item Type".
    static tsLogSender DescribeSender(const kbObjectWithProperties& sender);
    void Clear();

    /// Writes every row, top to bottom; false when the file cannot be written.
    bool ExportTo(const wxString& path) const;
    /// ExportTo with a box naming the file when the write failed.
    bool ExportReported(const wxString& path) const;

    /// Whether an alert may sound; the main window ties it to the UseLogSound setting.
    void SetSoundEnabled(std::function<bool()> enabled) { m_SoundEnabled = std::move(enabled); }
    /// How many alerts started the sound (the sound itself cannot be observed headless).
    int AlertsSounded() const { return m_AlertsSounded; }
    /// The alert sound was found beside the program and loaded.
    bool HasAlertSound() const { return m_Sound != nullptr; }

    int RowCount() const;
    tsLogRow Row(int index) const;

    /// An object's repeated lines are coalesced: the first of a text in a second is shown, its
    /// repeats in that second become one line with their count when the second is over, so a
    /// flood of joining and leaving peers cannot bury the log.
    static constexpr std::uint64_t CoalesceMs = 1000;
    /// Senders whose first line is shown within one second; the lines of further senders in
    /// that second (a flood of peers joining and leaving) become one summary line with their
    /// count per kind, so the log stays at a few lines a second.
    static constexpr int MaxSendersPerSecond = 3;
    /// Kinds named in the summary line; the rest are counted together.
    static constexpr int MaxSummaryKinds = 4;
    /// Writes the counted lines of every second that is over at nowMs (the timer does it).
    void FlushCoalesced(std::uint64_t nowMs);
    /// The clock of the coalescing (tests set their own).
    void SetClock(std::function<std::uint64_t()> now) { m_Now = std::move(now); }

private:
    void Build();
    void AddLines(const wxString& text, const tsLogSender* sender, bool alert);
    void AddRows(const std::vector<tsLogRow>& rows, bool alert);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnExport(wxCommandEvent& event);

    // Newest first. The list shows them without copies (a virtual list): a burst of thousands
    // of lines, every universe of a flood going offline at once, costs no row insertions.
    std::deque<tsLogRow> m_Rows;
    tsLogList* m_List = nullptr;
    std::unique_ptr<wxSound> m_Sound;
    std::function<bool()> m_SoundEnabled;
    platform::HookSlot m_SoundSlot{"tsLog::SoundEnabled", [this] { return bool(m_SoundEnabled); }};
    int m_AlertsSounded = 0;

    struct Burst
    {
        std::uint64_t startMs = 0;
        int more = 0;
        tsLogRow last;
        bool alert = false;
    };
    /// Per sender (name and type) and text: the second under way. Only a repeated text is
    /// coalesced, so an object's distinct lines (a loop found, then back) all show.
    std::map<std::tuple<wxString, wxString, wxString>, Burst> m_Bursts;
    std::function<std::uint64_t()> m_Now;
    kbBeatTimer m_BurstTimer;
    std::uint64_t m_SecondStartMs = 0;
    /// The senders (name and type) whose lines were shown in the second under way.
    std::set<std::pair<wxString, wxString>> m_SendersThisSecond;
    int m_Overflow = 0;
    /// The held back lines of the second by kind (the sender's type and the text).
    std::map<std::pair<wxString, wxString>, int> m_OverflowKinds;
    bool m_OverflowAlert = false;

    wxDECLARE_DYNAMIC_CLASS(tsLog);
};
