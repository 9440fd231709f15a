#pragma once
// The docked chat between the stations on one network: a list of messages (time, sender,
// message), a text field with "Send" and "Call", "Typing.." rows while another operator
// types, a red and white flash when another station calls. Packets go out and come in
// through the maker's protocol socket. Text from other stations is shown as plain text of
// bounded length, at a bounded rate per station; calls cannot keep the panel flashing.
// User-interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/timer.h>

#include "Object/kbBeatTimer.h"
#include "Socket/tsVeknetSocket.h"

class wxListCtrl;
class wxSound;
class wxTextCtrl;

namespace platform
{
class Clock;
}

class tsChatPanel : public wxPanel
{
public:
    static constexpr int ClearId = 6000;
    static constexpr int ExportId = 6001;
    static constexpr int SendId = 6002;
    static constexpr int CallId = 6003;
    static constexpr int TimerId = 6004;
    static constexpr int TimerStepMs = 300;
    static constexpr int CallAlertMs = 3000;
    static constexpr int TypingHoldMs = 1000;
    /// Longest shown message and sender name, in characters.
    static constexpr std::size_t MaxTextChars = 256;
    static constexpr std::size_t MaxUserChars = 20;
    /// Per station: a burst of this many messages, then one more per refill period.
    static constexpr int MessageBurst = 10;
    static constexpr int MessageRefillMs = 500;
    /// A station's next call starts a flash only this long after its previous one.
    static constexpr int CallQuietMs = 10000;
    /// The same message from the same station within this time is a copy (sent to every
    /// address of the broadcast list) and shown once.
    static constexpr int DuplicateWindowMs = 2000;
    /// Rows kept; the oldest go first.
    static constexpr int MaxRows = 2000;
    /// "Typing.." rows shown at once; a further sender's notice takes the oldest one's place,
    /// so names made up by a peer cannot fill the list.
    static constexpr std::size_t MaxTypingSenders = 16;

    tsChatPanel();
    /// The socket (not owned) may be null: nothing is sent. The clock defaults to the steady
    /// clock.
    tsChatPanel(wxWindow* parent, wxWindowID id, tsVeknetSocket* socket,
                const platform::Clock* clock = nullptr);
    ~tsChatPanel() override;

    /// Points the socket's chat hooks at this panel.
    void AttachHooks(tsVeknetSocket::Hooks& hooks);

    void OnMessageReceived(const tsVeknetChatMessage& message, std::uint32_t sender);
    void OnTypingReceived(const tsVeknetChatMessage& message);
    /// A call from a station; flashes unless that station called a moment ago.
    void OnCallReceived(std::uint32_t sender);
    void StartCallAlert() { m_CallAlertMs = CallAlertMs; }
    void AddRow(const wxString& message, const wxString& sender, const wxColour& colour);
    void RemoveTypingRow(const wxString& sender);
    void SendMessage();
    void SendTyping(bool typing);
    /// One timer step of stepMs (the timer calls it every 300 ms).
    void Step(int stepMs);

    /// "time sender message\n" per row.
    std::string ExportText() const;
    /// Writes the export to path ("*.txt" appended when missing); false when it cannot.
    bool ExportTo(const wxString& path) const;
    /// ExportTo with a box naming the file when the write failed.
    bool ExportReported(const wxString& path) const;
    void Export();
    void ClearRows();

    /// Plain text of a received field: control and direction characters dropped, cut to max.
    static wxString SanitizeText(const std::string& utf8, std::size_t maxChars);

    int GetMessageCounter() const { return m_Counter; }
    int GetTypingMs() const { return m_TypingMs; }
    int GetCallAlertMs() const { return m_CallAlertMs; }
    const std::vector<wxString>& GetTypingList() const { return m_Typing; }
    /// The alert sound was found beside the program and loaded.
    bool HasAlertSound() const { return m_Sound != nullptr; }
    int RowCount() const;
    wxString RowText(int row, int column) const;
    wxColour RowColour(int row) const;
    std::uint64_t DroppedMessages() const { return m_Dropped; }
    int AlertsPlayed() const { return m_Alerts; }
    wxTextCtrl* GetTextField() const { return m_Text; }
    wxListCtrl* GetList() const { return m_List; }
    wxTimer& GetTimer() { return m_Timer; }

private:
    struct Station
    {
        double tokens = MessageBurst;
        std::uint64_t refilledAt = 0;
        std::uint64_t lastCallAt = 0;
        bool called = false;
        // Recent accepted messages: (counter, text, when).
        struct Recent
        {
            std::uint8_t number;
            std::string text;
            std::uint64_t at;
        };
        std::vector<Recent> recent;
    };

    void OnSend(wxCommandEvent& event);
    void OnCall(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void SetFlashColour(const wxColour& colour);
    bool TakeToken(Station& station, std::uint64_t now);

    wxListCtrl* m_List = nullptr;
    wxTextCtrl* m_Text = nullptr;
    tsVeknetSocket* m_Socket = nullptr;
    const platform::Clock* m_Clock = nullptr;
    std::unique_ptr<wxSound> m_Sound;
    kbBeatTimer m_Timer;
    int m_Counter = -1;
    int m_TypingMs = 0;
    int m_CallAlertMs = 0;
    std::vector<wxString> m_Typing;
    std::map<std::uint32_t, Station> m_Stations;
    std::uint64_t m_Dropped = 0;
    int m_Alerts = 0;
    bool m_MenuOpen = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsChatPanel);
};

/// The program's chat panel (null until the main window made it).
extern tsChatPanel* gChatPanel;
