#pragma once
// A small HTTP/1.1 server for the web remote: GET only, one request per connection. Every
// complete request goes to the owner first (kbEVT_WEBSERVER_REQUEST, synchronous), which may
// answer with generated text; otherwise the file under the document root is sent.
// Runs on the UI thread: sockets are non-blocking toolkit sockets driven by the main loop, so
// no client can hold it; answers the owner makes with SetReplyLater are made on one worker
// thread of the server. Owns its listening socket, its connections and its worker; the owner
// outlives the server.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/event.h>
#include <wx/socket.h>

#include "Object/kbBeatTimer.h"
#include "WebServer/kbConnectionRules.h"
#include "platform/Clock.h"

class kbWebServerConnection;

class kbWebServer : public wxEvtHandler
{
public:
    /// Bounds that keep one peer from holding memory or connections for long.
    using Limits = kbConnectionRules::Limits;
    /// Answers of one peer waiting for the worker beyond this many are refused with 503; the
    /// worker takes the peers' answers in turn, so a busy peer never crowds out the others.
    static constexpr std::size_t kMaxPendingPerPeer = 8;

    /// Listens at once when port is not 0. root is prefixed to request paths.
    kbWebServer(wxEvtHandler* owner, int id, const wxString& root, unsigned short port = 0,
                platform::Clock& clock = platform::SteadyClock::Instance());
    ~kbWebServer() override;
    kbWebServer(const kbWebServer&) = delete;
    kbWebServer& operator=(const kbWebServer&) = delete;

    /// (Re)opens the listening socket on every IPv4 interface (or the bind address); port 0
    /// picks a free port. Open connections are not affected. Failure shows in the debug log.
    void SetPort(unsigned short port);
    /// Closes the listening socket; open connections finish their replies.
    void StopListening();
    bool IsListening() const { return m_Listener != nullptr; }
    /// The port actually listened on, 0 when not listening.
    unsigned short GetPort() const { return m_Port; }

    /// Listen on this IPv4 address instead of every interface (tests use "127.0.0.1").
    void SetBindAddress(const wxString& address) { m_BindAddress = address; }
    void SetLimits(const Limits& limits) { m_Limits = limits; }
    const Limits& GetLimits() const { return m_Limits; }
    void SetAcceptLimits(const kbConnectionRules::AcceptLimits& limits)
    {
        m_Pacer = kbConnectionRules::AcceptPacer(limits);
    }

    void SetRoot(const wxString& root) { m_Root = root; }
    const wxString& GetRoot() const { return m_Root; }
    wxEvtHandler* GetOwner() const { return m_Owner; }
    int GetId() const { return m_Id; }
    std::uint64_t NowMs() const { return m_Clock.NowMs(); }

    /// Refuses (403) requests whose Host line does not name this machine; on by default.
    void SetHostChecked(bool checked) { m_HostChecked = checked; }
    bool IsHostChecked() const { return m_HostChecked; }
    /// This machine's IPv4 addresses (host order) for the Host check; the adapter table
    /// unless a test sets another source.
    void SetLocalAddressSource(std::function<std::vector<std::uint32_t>()> source)
    {
        m_LocalAddresses = std::move(source);
    }
    std::vector<std::uint32_t> LocalAddresses() const;

    /// Connections not yet deleted (open or waiting for their queued deletion).
    std::size_t GetConnectionCount() const { return m_Connections.size(); }
    /// Closes every connection past its request or idle deadline; the timer calls it twice
    /// a second.
    void CloseIdleConnections();

    /// Runs make on the worker thread and hands its text to the connection of serial, if it
    /// is still open; false (nothing queued) when too many answers of peer are waiting.
    bool Submit(std::uintptr_t serial, std::uint32_t peer, const wxString& path,
                std::function<std::string()> make);

    /// Handles what the sockets and the worker have posted to the server so far, as the
    /// toolkit does in its idle time. Idle time comes after every timer and every repaint: a
    /// main loop kept busy (a flood of new universes) has none for seconds, so the owner also
    /// calls this from its own timer. UI thread; returns the events handled.
    std::size_t ServePending();

private:
    void OnListenerEvent(wxSocketEvent& event);
    void OnClientEvent(wxSocketEvent& event);
    void OnConnectionClosed(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void Admit(wxSocketBase* client);
    bool HasOwnPendingEvents();
    void RunWorker();
    void StopWorker();

    struct Job
    {
        std::uintptr_t serial = 0;
        std::uint32_t peer = 0;
        std::string path; // UTF-8: no wxString crosses threads
        std::function<std::string()> make;
    };

    wxEvtHandler* m_Owner;
    int m_Id;
    wxString m_Root;
    wxString m_BindAddress;
    platform::Clock& m_Clock;
    Limits m_Limits;
    kbConnectionRules::AcceptPacer m_Pacer;
    wxSocketServer* m_Listener = nullptr;
    unsigned short m_Port = 0;
    kbBeatTimer m_Timer;
    // Keyed by a serial that travels as socket client data, so a late socket event for a
    // connection that is already gone finds nothing.
    std::map<std::uintptr_t, kbWebServerConnection*> m_Connections;
    std::uintptr_t m_NextSerial = 1;
    bool m_HostChecked = true;
    std::function<std::vector<std::uint32_t>()> m_LocalAddresses;

    std::mutex m_JobMutex;
    std::condition_variable m_JobReady;
    std::map<std::uint32_t, std::deque<Job>> m_Jobs; ///< per peer
    std::uint32_t m_LastPeer = 0;                    ///< whose job the worker took last
    std::map<std::uint32_t, std::size_t> m_Unanswered; ///< queued or running, UI thread only
    bool m_Stopping = false;
    std::thread m_Worker;

    wxDECLARE_EVENT_TABLE();
};
