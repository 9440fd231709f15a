#pragma once
// A small HTTP/1.1 server for the web remote: GET only, one request per connection. Every
// complete request goes to the owner first (kbEVT_WEBSERVER_REQUEST, synchronous), which may
// answer with generated text; otherwise the file under the document root is sent.
// Runs on the UI thread only: sockets are non-blocking toolkit sockets driven by the main loop.
// Owns its listening socket and its connections; the owner outlives the server.
#include <cstdint>
#include <map>
#include <string>

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include "platform/Clock.h"

class kbWebServerConnection;

class kbWebServer : public wxEvtHandler
{
public:
    /// Bounds that keep one peer from holding memory or connections for long.
    struct Limits
    {
        std::size_t maxRequestBytes = 16384; ///< request line and header lines together
        std::size_t maxHeaderLines = 100;
        std::uint64_t idleTimeoutMs = 10000; ///< no byte in or out for this long closes
        std::size_t maxConnections = 64;
    };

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

    void SetRoot(const wxString& root) { m_Root = root; }
    const wxString& GetRoot() const { return m_Root; }
    wxEvtHandler* GetOwner() const { return m_Owner; }
    int GetId() const { return m_Id; }
    std::uint64_t NowMs() const { return m_Clock.NowMs(); }

    /// Connections not yet deleted (open or waiting for their queued deletion).
    std::size_t GetConnectionCount() const { return m_Connections.size(); }
    /// Closes every connection idle for longer than the limit; the timer calls it each second.
    void CloseIdleConnections();

private:
    void OnListenerEvent(wxSocketEvent& event);
    void OnClientEvent(wxSocketEvent& event);
    void OnConnectionClosed(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    wxEvtHandler* m_Owner;
    int m_Id;
    wxString m_Root;
    wxString m_BindAddress;
    platform::Clock& m_Clock;
    Limits m_Limits;
    wxSocketServer* m_Listener = nullptr;
    unsigned short m_Port = 0;
    wxTimer m_Timer;
    // Keyed by a serial that travels as socket client data, so a late socket event for a
    // connection that is already gone finds nothing.
    std::map<std::uintptr_t, kbWebServerConnection*> m_Connections;
    std::uintptr_t m_NextSerial = 1;

    wxDECLARE_EVENT_TABLE();
};
