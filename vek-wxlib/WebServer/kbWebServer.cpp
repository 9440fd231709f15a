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
    : m_Owner(owner), m_Id(id), m_Root(root), m_Clock(clock), m_Timer(this, kTimerId)
{
    if (port != 0)
    {
        SetPort(port);
    }
}

kbWebServer::~kbWebServer()
{
    m_Timer.Stop();
    StopListening();
    for (auto& [serial, connection] : m_Connections)
    {
        delete connection;
    }
    m_Connections.clear();
}

void kbWebServer::StopListening()
{
    if (m_Listener != nullptr)
    {
        m_Listener->Notify(false);
        m_Listener->Destroy();
        m_Listener = nullptr;
    }
    m_Port = 0;
}

void kbWebServer::SetPort(unsigned short port)
{
    StopListening();
    wxLogDebug("Starting WebServer..");
    wxIPV4address address;
    if (m_BindAddress.empty())
    {
        address.AnyAddress();
    }
    else
    {
        address.Hostname(m_BindAddress);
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
    m_Listener = listener;
    wxIPV4address local;
    m_Port = listener->GetLocal(local) ? local.Service() : port;
    if (!m_Timer.IsRunning())
    {
        m_Timer.Start(1000);
    }
    wxLogDebug("WebServer Socket OK!");
}

void kbWebServer::OnListenerEvent(wxSocketEvent& event)
{
    if (event.GetSocketEvent() != wxSOCKET_CONNECTION || m_Listener == nullptr)
    {
        return;
    }
    // One notification may stand for several waiting clients.
    while (wxSocketBase* client = m_Listener->Accept(false))
    {
        if (m_Connections.size() >= m_Limits.maxConnections)
        {
            client->Destroy();
            continue;
        }
        client->SetFlags(wxSOCKET_NOWAIT);
        const std::uintptr_t serial = m_NextSerial++;
        auto* connection = new kbWebServerConnection(this, client);
        m_Connections[serial] = connection;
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
    const auto it = m_Connections.find(serial);
    if (it == m_Connections.end() || it->second->IsClosed())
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
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        if (it->second == connection)
        {
            m_Connections.erase(it);
            delete connection;
            return;
        }
    }
}

void kbWebServer::CloseIdleConnections()
{
    const std::uint64_t now = m_Clock.NowMs();
    std::vector<kbWebServerConnection*> idle;
    for (const auto& [serial, connection] : m_Connections)
    {
        if (!connection->IsClosed() &&
            now - connection->GetLastActivityMs() > m_Limits.idleTimeoutMs)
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
