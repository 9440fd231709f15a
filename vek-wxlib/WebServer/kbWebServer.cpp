/*
 * Accepts connections, passes socket events to the connection they belong to, and has generated
 * answers made on one worker thread. Admit gives each accepted socket a serial, by which socket
 * events and finished answers later find the connection in m_Connections. Submit queues a job
 * under its peer; RunWorker makes the text and posts it back with CallAfter. m_Connections and
 * m_Unanswered belong to the UI thread, while m_JobMutex guards m_Jobs and m_Stopping. A closed
 * connection stays in the map until its queued deletion reaches OnConnectionClosed.
 */
#include "WebServer/kbWebServer.h"

#include <sys/socket.h>
#include <vector>

#include <wx/log.h>

#include "WebServer/kbWebServerConnection.h"
#include "WebServer/kbWebServerEvents.h"
#include "platform/AdapterTable.h"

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
    // The bind address is still empty here, so a port given to the constructor is opened on every
    // interface; SetBindAddress takes effect at the next SetPort.
    if (port != 0)
    {
        SetPort(port);
    }
}

kbWebServer::~kbWebServer()
{
    // The worker posts its answers to this handler: it ends before the handler does, and
    // the base class drops what it posted last.
    StopWorker();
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
    // The old listener goes first, so the same port can be opened again. If opening fails, there
    // is no listener and GetPort gives 0.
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
    // The toolkit listens with a queue of 5: a burst of connections from one peer then makes
    // every other client's connect wait for the kernel's retry, a second or more. Calling
    // listen again only lengthens the queue.
    ::listen(static_cast<int>(listener->GetSocket()), SOMAXCONN);
    listener->SetEventHandler(*this, kListenerId);
    listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
    listener->Notify(true);
    m_Listener = listener;
    wxIPV4address local;
    m_Port = listener->GetLocal(local) ? local.Service() : port;
    // StopListening leaves the timer running, so connections that are still open keep their
    // deadlines.
    if (!m_Timer.IsRunning())
    {
        m_Timer.Start(500);
    }
    wxLogDebug("WebServer Socket OK!");
}

void kbWebServer::OnListenerEvent(wxSocketEvent& event)
{
    // A notification queued before StopListening may arrive when m_Listener is already null.
    if (event.GetSocketEvent() != wxSOCKET_CONNECTION || m_Listener == nullptr)
    {
        return;
    }
    // One notification may stand for several waiting clients; a bounded number per turn of
    // the loop: the toolkit notifies again while more are waiting.
    for (std::size_t i = 0; i < m_Pacer.Limits().perTurn; ++i)
    {
        wxSocketBase* client = m_Listener->Accept(false);
        if (client == nullptr)
        {
            break;
        }
        Admit(client);
    }
}

void kbWebServer::Admit(wxSocketBase* client)
{
    std::uint32_t peer = 0;
    wxIPV4address address;
    if (client->GetPeer(address))
    {
        platform::ParseIpv4(address.IPAddress().utf8_string(), peer);
    }
    if (!m_Pacer.Take(peer, m_Clock.NowMs()))
    {
        client->Destroy();
        return;
    }
    // open and byIndex grow together, so the index in admission.evict names the same connection in
    // both. Closed connections awaiting deletion are left out and are neither counted nor evicted.
    std::vector<kbConnectionRules::Entry> open;
    std::vector<kbWebServerConnection*> byIndex;
    for (const auto& [serial, connection] : m_Connections)
    {
        if (!connection->IsClosed())
        {
            open.push_back({connection->GetPeer(), connection->GetAcceptedMs(),
                            connection->GetLastActivityMs(), connection->IsReplying()});
            byIndex.push_back(connection);
        }
    }
    const kbConnectionRules::Admission admission = kbConnectionRules::Admit(open, peer, m_Limits);
    if (!admission.accept)
    {
        client->Destroy();
        return;
    }
    if (admission.evict)
    {
        byIndex[*admission.evict]->Close();
    }
    client->SetFlags(wxSOCKET_NOWAIT);
    const std::uintptr_t serial = m_NextSerial++;
    auto* connection = new kbWebServerConnection(this, client, serial, peer);
    m_Connections[serial] = connection;
    client->SetClientData(reinterpret_cast<void*>(serial));
    client->SetEventHandler(*this, kClientId);
    client->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_LOST_FLAG);
    client->Notify(true);
    // Bytes may already be waiting; reading now costs nothing when there are none.
    connection->OnReadable();
}

void kbWebServer::OnClientEvent(wxSocketEvent& event)
{
    // Serials start at 1, so an event with null client data matches nothing.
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

// The connection is deleted here and not in Close, which runs inside the connection's own methods.
// The search is by pointer, so one that is no longer in the map is not deleted again.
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
    std::vector<kbWebServerConnection*> expired;
    for (const auto& [serial, connection] : m_Connections)
    {
        if (!connection->IsClosed() &&
            kbConnectionRules::Expired({connection->GetPeer(), connection->GetAcceptedMs(),
                                        connection->GetLastActivityMs(), connection->IsReplying()},
                                       now, m_Limits))
        {
            expired.push_back(connection);
        }
    }
    // Close calls the owner's handler at once, so it runs only after the walk over m_Connections
    // has ended.
    for (kbWebServerConnection* connection : expired)
    {
        connection->Close();
    }
}

void kbWebServer::OnTimer(wxTimerEvent&)
{
    CloseIdleConnections();
}

bool kbWebServer::HasOwnPendingEvents()
{
    // The worker may be posting at this moment, so the list is read under the handler's own lock.
    // The list is null until a first event is queued.
    wxCriticalSectionLocker lock(m_pendingEventsLock);
    return m_pendingEvents != nullptr && !m_pendingEvents->IsEmpty();
}

std::size_t kbWebServer::ServePending()
{
    // Bounded: an event may post another (a closed connection its deletion), never a chain
    // without end, but a caller on a timer must not be held by one either.
    constexpr std::size_t Most = 64;
    std::size_t handled = 0;
    while (handled < Most && HasOwnPendingEvents())
    {
        // One call handles one event, so handled counts events; those beyond 64 wait for the next
        // turn.
        ProcessPendingEvents();
        ++handled;
    }
    return handled;
}

std::vector<std::uint32_t> kbWebServer::LocalAddresses() const
{
    if (m_LocalAddresses)
    {
        return m_LocalAddresses();
    }
    // Read afresh: an address the show network hands out later counts at once.
    std::vector<std::uint32_t> addresses;
    for (const platform::AdapterAddress& adapter : platform::GetAdapterTable())
    {
        addresses.push_back(adapter.address);
    }
    return addresses;
}

// UI thread only. The count covers queued jobs, the running one and answers not yet handed over,
// so with 8 outstanding the ninth is refused even if the queue is shorter. It falls only in the
// callback that RunWorker posts to this same thread, and so needs no lock.
bool kbWebServer::Submit(std::uintptr_t serial, std::uint32_t peer, const wxString& path,
                         std::function<std::string()> make)
{
    std::size_t& unanswered = m_Unanswered[peer];
    if (unanswered >= kMaxPendingPerPeer)
    {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_JobMutex);
        if (m_Stopping)
        {
            return false;
        }
        m_Jobs[peer].push_back({serial, peer, path.utf8_string(), std::move(make)});
    }
    ++unanswered;
    // The worker starts with the first job, which is already queued, so a notification sent before
    // it waits is not needed.
    if (!m_Worker.joinable())
    {
        m_Worker = std::thread([this] { RunWorker(); });
    }
    m_JobReady.notify_one();
    return true;
}

void kbWebServer::RunWorker()
{
    while (true)
    {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_JobMutex);
            m_JobReady.wait(lock, [this] { return m_Stopping || !m_Jobs.empty(); });
            if (m_Stopping)
            {
                return;
            }
            // The next peer after the one served last: each waiting peer in turn.
            auto it = m_Jobs.upper_bound(m_LastPeer);
            // With peers 10, 20 and 30 waiting and 20 served last, upper_bound finds 30; after 30
            // it finds the end, which wraps to 10.
            if (it == m_Jobs.end())
            {
                it = m_Jobs.begin();
            }
            m_LastPeer = it->first;
            job = std::move(it->second.front());
            it->second.pop_front();
            // A peer's queue in m_Jobs is never left empty: the wait condition and front() rely on
            // it.
            if (it->second.empty())
            {
                m_Jobs.erase(it);
            }
        }
        std::string text;
        try
        {
            // Made outside the lock, so a slow answer does not hold up Submit on the UI thread.
            text = job.make();
        }
        catch (const std::exception&)
        {
            // The empty text is still posted, so the peer's count falls and the waiting connection
            // gets its answer.
            text.clear();
        }
        CallAfter(
            [this, serial = job.serial, peer = job.peer, path = std::move(job.path),
             text = std::move(text)]
            {
                // The count falls whether or not the connection still exists; otherwise closed
                // connections would use up the peer's 8 places for good.
                const auto waiting = m_Unanswered.find(peer);
                if (waiting != m_Unanswered.end() && --waiting->second == 0)
                {
                    m_Unanswered.erase(waiting);
                }
                const auto it = m_Connections.find(serial);
                if (it != m_Connections.end())
                {
                    it->second->DeliverLater(wxString::FromUTF8(path), text);
                }
            });
    }
}

// Jobs still queued are dropped, but a running make is waited for and so delays the destructor.
// m_Stopping is set under the lock, or the worker could test it and then miss the wake-up. It is
// not reset: Submit refuses from then on.
void kbWebServer::StopWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_JobMutex);
        m_Stopping = true;
    }
    m_JobReady.notify_all();
    if (m_Worker.joinable())
    {
        m_Worker.join();
    }
}
