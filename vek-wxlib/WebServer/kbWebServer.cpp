#include "WebServer/kbWebServer.h"

#include <vector>

#include <wx/log.h>

#include "WebServer/kbWebServerConnection.h"
#include "WebServer/kbWebServerEvents.h"

namespace
{
constexpr int kListenerId = 6100;
constexpr int kClientId = 6101;
constexpr int kTimerId = 6102;
} // namespace

wxBEGIN_EVENT_TABLE(kbWebServer, wxEvtHandler) EVT_SOCKET(kListenerId, kbWebServer::OnListenerEvent)
    EVT_SOCKET(kClientId, kbWebServer::OnClientEvent)
        EVT_COMMAND(wxID_ANY, kbEVT_CONNECTION_CLOSED, kbWebServer::OnConnectionClosed)
            EVT_TIMER(kTimerId, kbWebServer::OnTimer) wxEND_EVENT_TABLE()

                kbWebServer::kbWebServer(wxEvtHandler* owner, int id, const wxString& root,
                                         unsigned short port, platform::Clock& clock)
    : m_owner(owner), m_id(id), m_root(root), m_clock(clock), m_timer(this, kTimerId)
{
    if (port != 0)
    {
        SetPort(port);
    }
}

kbWebServer::~kbWebServer()
{
    m_timer.Stop();
    StopListening();
    for (auto& [serial, connection] : m_connections)
    {
        delete connection;
    }
    m_connections.clear();
}

void kbWebServer::StopListening()
{
    if (m_listener != nullptr)
    {
        m_listener->Notify(false);
        m_listener->Destroy();
        m_listener = nullptr;
    }
    m_port = 0;
}

void kbWebServer::SetPort(unsigned short port)
{
    StopListening();
    wxLogDebug("Starting WebServer..");
    wxIPV4address address;
    if (m_bindAddress.empty())
    {
        address.AnyAddress();
    }
    else
    {
        address.Hostname(m_bindAddress);
    }
    address.Service(port);
    auto* listener = new wxSocketServer(address, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR);
    if (!listener->IsOk())
    {
        listener->Destroy();
        wxLogDebug("WebServer Socket Error..");
        return;
    }
    listener->SetEventHandler(*this, kListenerId);
    listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
    listener->Notify(true);
    m_listener = listener;
    wxIPV4address local;
    m_port = listener->GetLocal(local) ? local.Service() : port;
    if (!m_timer.IsRunning())
    {
        m_timer.Start(1000);
    }
    wxLogDebug("WebServer Socket OK!");
}

void kbWebServer::OnListenerEvent(wxSocketEvent& event)
{
    if (event.GetSocketEvent() != wxSOCKET_CONNECTION || m_listener == nullptr)
    {
        return;
    }
    // One notification may stand for several waiting clients.
    while (wxSocketBase* client = m_listener->Accept(false))
    {
        if (m_connections.size() >= m_limits.maxConnections)
        {
            client->Destroy();
            continue;
        }
        client->SetFlags(wxSOCKET_NOWAIT);
        const std::uintptr_t serial = m_nextSerial++;
        auto* connection = new kbWebServerConnection(this, client);
        m_connections[serial] = connection;
        client->SetClientData(reinterpret_cast<void*>(serial));
        client->SetEventHandler(*this, kClientId);
        client->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_LOST_FLAG);
        client->Notify(true);
        // Bytes may already be waiting; reading now costs nothing when there are none.
        connection->OnReadable();
    }
}

void kbWebServer::OnClientEvent(wxSocketEvent& event)
{
    const auto serial = reinterpret_cast<std::uintptr_t>(event.GetClientData());
    const auto it = m_connections.find(serial);
    if (it == m_connections.end() || it->second->IsClosed())
    {
        return;
    }
    kbWebServerConnection* connection = it->second;
    switch (event.GetSocketEvent())
    {
    case wxSOCKET_INPUT:
        connection->OnReadable();
        break;
    case wxSOCKET_OUTPUT:
        connection->OnWritable();
        break;
    case wxSOCKET_LOST:
        connection->OnLost();
        break;
    default:
        break;
    }
}

void kbWebServer::OnConnectionClosed(wxCommandEvent& event)
{
    auto* connection = dynamic_cast<kbWebServerConnection*>(event.GetEventObject());
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
    {
        if (it->second == connection)
        {
            m_connections.erase(it);
            delete connection;
            return;
        }
    }
}

void kbWebServer::CloseIdleConnections()
{
    const std::uint64_t now = m_clock.NowMs();
    std::vector<kbWebServerConnection*> idle;
    for (const auto& [serial, connection] : m_connections)
    {
        if (!connection->IsClosed() &&
            now - connection->GetLastActivityMs() > m_limits.idleTimeoutMs)
        {
            idle.push_back(connection);
        }
    }
    for (kbWebServerConnection* connection : idle)
    {
        connection->Close();
    }
}

void kbWebServer::OnTimer(wxTimerEvent&)
{
    CloseIdleConnections();
}
