#pragma once
// The station file exchange: announces this station once a second on UDP 2405 and 24583 to
// every broadcast address, learns other stations from their announcements on 24583, serves
// the fixture libraries and the open show on TCP 3009 to hosts of a local subnet, and
// fetches them from the station heard last. Owned by the main window; user-interface thread
// only (everything runs from its timer and socket events).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "platform/HookSlot.h"
#include "Protocol/tsFileExchangeCodec.h"
#include "WebServer/kbConnectionRules.h"

class tsShow;
class wxDatagramSocket;
class wxProgressDialog;
class wxSocketBase;
class wxSocketClient;
class wxSocketEvent;
class wxSocketServer;

class tsFileUploader : public wxEvtHandler
{
public:
    static constexpr int TimerId = 6000;
    static constexpr int DiscoveryId = 6001;
    static constexpr int ListenerId = 6002;
    static constexpr int ConnectionId = 6003;
    static constexpr int ClientId = 6004;
    static constexpr int TimerPeriodMs = 1000;
    static constexpr int TimeoutMs = 30000;
    /// Served connections at once; when all are taken the oldest one still sending its
    /// request gives way, and a new one is refused only when every one is replying.
    static constexpr std::size_t MaxConnections = 16;
    /// Connections one peer address may hold at once (a station asks one thing at a time).
    static constexpr std::size_t MaxPerPeer = 4;
    /// A request must arrive whole this long after the accept (or after the previous
    /// reply), however it trickles.
    static constexpr int RequestTimeoutMs = 5000;
    /// A refusal is logged once per peer in this time.
    static constexpr int RefusalLogMs = 60000;

    /// What the exchange needs of the program; the main window fills them.
    struct Hooks
    {
        /// Opens a received show.
        std::function<void(const wxString& path)> openShow;
        /// Reloads the program's fixture library after its location changed.
        std::function<void()> reloadLibrary;
        /// Logs what a peer caused; empty: DebugPrint.
        std::function<void(const wxString& text)> log;
    };

    /// The dialogs of a download; the defaults are the toolkit's. A test scripts them.
    struct Dialogs
    {
        /// wxYES for the first button, wxNO for the second, wxCANCEL.
        std::function<int(const wxString& caption, const wxString& text, const wxString& yes,
                          const wxString& no)>
            ask;
        /// The chosen folder, empty when the dialog was not confirmed.
        std::function<wxString(const wxString& title)> pickFolder;
        std::function<void(const wxString& title, const wxString& text)> beginProgress;
        std::function<void()> endProgress;
    };

    /// Ports and where the fetching side connects; tests move them off the fixed ones.
    struct Ports
    {
        std::uint16_t discovery = tsFileExchange::DiscoveryPort;
        std::vector<std::uint16_t> announce = {tsFileExchange::AnnouncePort,
                                               tsFileExchange::DiscoveryPort};
        std::uint16_t server = tsFileExchange::ServerPort;
        std::uint16_t remoteServer = tsFileExchange::ServerPort;
    };

    /// The toolkit's dialogs on the fixed ports. show is the open show (its file path is
    /// offered and sent); it outlives the uploader.
    tsFileUploader(const tsShow& show, Hooks hooks);
    tsFileUploader(const tsShow& show, Hooks hooks, Dialogs dialogs, Ports ports);
    ~tsFileUploader() override;
    tsFileUploader(const tsFileUploader&) = delete;
    tsFileUploader& operator=(const tsFileUploader&) = delete;

    /// False when the discovery socket could not be made: the exchange does nothing.
    bool IsActive() const { return m_Discovery != nullptr; }
    bool IsServing() const { return m_Listener != nullptr; }
    /// Set while network input is suspended: no announcement, no time-out.
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }

    // The fetching side
    /// "Synchronize .tsl File".
    void RequestShowFile();
    /// "Synchronize Fixture Library"; the custom library follows once it has arrived.
    void RequestFixtureLibrary();
    void RequestDownload(bool library, bool custom);
    void FinishDownload(bool success);

    tsFileExchange::State GetState() const { return m_State; }
    const wxString& GetServerAddress() const { return m_ServerAddress; }
    bool HasFollowUp() const { return m_FollowUp; }
    /// One pass of the 1 s timer (tests call it directly).
    void Tick();

    /// The files of a library reply for the main file path: the main file, its includes
    /// inside its folder and, for the fixture and the custom library, the extra files
    /// that exist. Includes
    /// that leave the folder or do not exist are left out and logged. Empty when the main file
    /// cannot be read.
    std::vector<std::string> ListLibraryFiles(const std::string& mainFile, bool mainLibrary);

private:
    class Served;
    class Download;

    void Log(const wxString& text);
    void Announce();
    void OnTimer(wxTimerEvent& event);
    void OnSocketEvent(wxSocketEvent& event);
    void OnDiscovery();
    void OnAccept();
    void OnConnection(wxSocketEvent& event);
    void OnClient(wxSocketEvent& event);
    void Serve(Served& served, tsFileExchange::Request request);
    void Pump(Served& served);
    void CloseServed(wxSocketBase* socket);
    /// Logs a refused connection of peer unless one was logged for it in the last minute.
    void LogRefusal(std::uint32_t peer, const wxString& text);
    void HandleReceivePacket();
    void SendRequest();
    bool IsLocalPeer(std::uint32_t address) const;
    void EndProgress();

    const tsShow& m_Show;
    Hooks m_Hooks;
    Dialogs m_Dialogs;
    Ports m_Ports;
    // A toolkit timer of its own, not on the main timer's beat: its handler may open a
    // message box, which on the beat would hold the main timer for as long as it is open.
    wxTimer m_Timer;
    wxDatagramSocket* m_Discovery = nullptr;
    wxSocketServer* m_Listener = nullptr;
    wxSocketClient* m_Client = nullptr;
    std::map<wxSocketBase*, std::unique_ptr<Served>> m_Served;
    /// A station asks a few things a second; a flood of connects is closed at once.
    kbConnectionRules::AcceptPacer m_Pacer{{16, 8}};
    std::uint64_t m_AcceptCount = 0;
    /// The time of the last refusal logged per peer, in the timer's milliseconds.
    std::map<std::uint32_t, std::uint64_t> m_RefusalLogged;
    std::uint64_t m_ElapsedMs = 0;
    bool m_Paused = false;

    // Download state
    tsFileExchange::State m_State = tsFileExchange::State::Idle;
    int m_Countdown = 0;
    wxString m_ServerAddress;
    wxString m_ChosenFolder;
    wxString m_TargetFolder;
    wxString m_FixtureLibraryFolder;
    wxString m_CustomLibraryFolder;
    bool m_Answer = false;
    bool m_Library = false;
    bool m_Custom = false;
    bool m_FollowUp = false;
    /// The station that the follow-up is to ask.
    wxString m_FollowUpServer;
    bool m_ProgressShown = false;
    std::unique_ptr<Download> m_Download;

    platform::HookSlot m_OpenShowSlot{"tsFileUploader::Hooks.openShow",
                                      [this] { return bool(m_Hooks.openShow); }};
    platform::HookSlot m_ReloadSlot{"tsFileUploader::Hooks.reloadLibrary",
                                    [this] { return bool(m_Hooks.reloadLibrary); }};

    wxDECLARE_EVENT_TABLE();
};
