/*
 * Exchanges show files and fixture libraries between stations on the local network, as server and
 * client at once. Timer ticks announce this station by broadcast, and OnDiscovery records the
 * latest other station heard. For a peer that connects, OnAccept admits it, OnConnection gathers
 * its request, and Serve and Pump write the reply as fast as the socket takes it. To fetch,
 * RequestDownload asks the user and connects, SendRequest and HandleReceivePacket run the
 * transfer, and FinishDownload applies the result. m_State and m_Countdown steer the fetching
 * side; a Served object holds the progress of one accepted connection. States are compared with <
 * and >=, so their order matters.
 */
#include "Exchange/tsFileUploader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/app.h>
#include <wx/socket.h>

#include "Dialog/kbMessageSink.h"
#include "Object/kbObject.h"
#include "WebServer/kbConnectionRules.h"
#include "platform/AdapterTable.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "Settings/tsPathSettingsStore.h"
#include "Show/tsShow.h"
#include "Settings/tsSettings.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

namespace fx = tsFileExchange;
using fx::State;

wxBEGIN_EVENT_TABLE(tsFileUploader, wxEvtHandler)
    EVT_TIMER(tsFileUploader::TimerId, tsFileUploader::OnTimer)
    EVT_SOCKET(tsFileUploader::DiscoveryId, tsFileUploader::OnSocketEvent)
    EVT_SOCKET(tsFileUploader::ListenerId, tsFileUploader::OnSocketEvent)
    EVT_SOCKET(tsFileUploader::ConnectionId, tsFileUploader::OnSocketEvent)
    EVT_SOCKET(tsFileUploader::ClientId, tsFileUploader::OnSocketEvent)
wxEND_EVENT_TABLE()

namespace
{
std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}
wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text);
}

/// realpath, empty when the path does not resolve.
std::string Resolve(const std::string& path)
{
    // realpath writes up to PATH_MAX bytes into a buffer passed by the caller, so this size is the
    // required minimum.
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr)
    {
        return {};
    }
    return buffer;
}

// Compares text only, so both paths must be resolved first. With folder "/lib", "/lib/a.txt" is
// inside, while "/library/a.txt" is not, because the character after the prefix is 'r' and not a
// slash.
bool Inside(const std::string& resolved, const std::string& folder)
{
    return !folder.empty() && resolved.size() > folder.size() + 1 &&
           resolved.compare(0, folder.size(), folder) == 0 && resolved[folder.size()] == '/';
}

// "/a/b.txt" gives "/a", "/b.txt" gives "/", and a bare "b.txt" gives "." so that a path can still
// be built from it.
std::string FolderOf(const std::string& path)
{
    const std::size_t cut = path.rfind('/');
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

/// The whole file, or false when it cannot be read whole or is larger than the cap.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, std::size_t cap)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    struct stat st{};
    // The checks use the open descriptor, so they describe the very file that is read below, even
    // if the path is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::uint64_t>(st.st_size) <= cap;
    if (ok)
    {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < out.size())
        {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            // End of file before the size taken from fstat means the file shrank, and that counts
            // as failure. An empty file skips the loop and succeeds with no bytes.
            ok = n > 0;
            done += ok ? static_cast<std::size_t>(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}

bool MakeFolder(const wxString& folder)
{
    // A folder that exists already is a success; otherwise missing parents are created along with
    // it.
    return wxFileName::DirExists(folder) ||
           wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

void Append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

tsFileUploader::Dialogs DefaultDialogs()
{
    tsFileUploader::Dialogs d;
    d.ask = [](const wxString& caption, const wxString& text, const wxString& yes,
               const wxString& no) {
        wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
        wxMessageDialog dialog(parent, text, caption, wxYES_NO | wxCANCEL | wxCENTRE);
        dialog.SetYesNoCancelLabels(yes, no, _("Cancel"));
        // RequestDownload compares the answer with wxYES and wxCANCEL, so the dialog's wxID_ codes
        // are translated here. Closing the box without a choice counts as cancel.
        switch (dialog.ShowModal())
        {
        case wxID_YES:
            return static_cast<int>(wxYES);
        case wxID_NO:
            return static_cast<int>(wxNO);
        default:
            return static_cast<int>(wxCANCEL);
        }
    };
    d.pickFolder = [](const wxString& title) {
        wxWindow* parent = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
        wxDirDialog dialog(parent, title, wxString(), wxDD_DEFAULT_STYLE);
        // An empty string tells the caller that no folder was chosen.
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    // One progress dialog at a time; it only tells that a transfer is under way.
    auto progress = std::make_shared<wxProgressDialog*>(nullptr);
    // Both progress functions hold the same shared pointer, so endProgress finds the dialog that
    // beginProgress made, also after the functions have been copied. A null pointer inside means
    // that no dialog is up.
    d.beginProgress = [progress](const wxString& title, const wxString& text) {
        if (*progress == nullptr)
        {
            *progress = new wxProgressDialog(title, text, 100, nullptr,
                                             wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        }
        (*progress)->Show();
        (*progress)->Pulse(text);
    };
    d.endProgress = [progress] {
        if (*progress != nullptr)
        {
            (*progress)->Destroy();
            *progress = nullptr;
        }
    };
    return d;
}
} // namespace

// One accepted connection: the request being read and the reply being written.
class tsFileUploader::Served
{
public:
    Served(wxSocketBase* socket, std::uint32_t peer, std::uint64_t order)
        : socket(socket), peer(peer), order(order)
    {
    }

    // Served does not destroy the socket itself: CloseServed and the uploader's destructor do
    // that, then drop the entry.
    wxSocketBase* socket;
    // IPv4 address in host byte order, as ParseIpv4 delivers it.
    std::uint32_t peer;
    std::uint64_t order; ///< accept order: the oldest unfinished one is evicted first
    // Single bytes that arrive do not reset it, unlike idleMs, so a peer cannot hold its place by
    // sending its request slowly.
    int requestMs = 0;   ///< time spent waiting for the current request
    // Collects a request over several reads and holds at most RequestSize bytes, since
    // OnConnection asks just for what is still missing.
    std::vector<std::uint8_t> request;
    // While true no further request is read and requestMs stands still; Pump clears it when the
    // last byte has been written.
    bool replying = false;
    fx::Request kind = fx::Request::Unknown;
    std::vector<std::string> files;
    std::size_t nextFile = 0;
    // Holds the reply's opening bytes or one file with its headers, so a large library is not in
    // memory all at once.
    std::vector<std::uint8_t> out;
    std::size_t written = 0;
    // Reset whenever bytes move in either direction; Tick closes the connection when it reaches
    // TimeoutMs.
    int idleMs = 0;
};

// The files of one reply: each goes into a temporary file of the target folder and takes
// its name only when it arrived whole, so a broken transfer never leaves half a file.
// A file that would replace the open show's file is kept beside it under a name that says
// where it came from: the open show's questions come later, and its file must still be there.
class tsFileUploader::Download : public fx::FileSink
{
public:
    Download(wxString folder, wxString openShow, wxString server)
        : m_Folder(std::move(folder)), m_OpenShow(std::move(openShow)), m_Server(std::move(server))
    {
    }
    // Dropping a Download in the middle of a file closes and deletes the temporary file; files
    // that were already renamed stay.
    ~Download() override { Abort(); }

    // HandleReceivePacket feeds it the received bytes together with this object as the sink, and
    // it calls BeginFile, FileData and EndFile in return.
    fx::ReplyReader reader;

    bool BeginFile(const std::string& name, std::uint32_t length) override
    {
        // Gives up a file that was begun but not ended, so at most one descriptor and one
        // temporary file exist.
        Abort();
        DebugPrint("Started Downloading " + FromUtf8(name) + "\n");
        wxLogDebug("Downloading %u BYTES", length);
        if (!MakeFolder(m_Folder))
        {
            return false;
        }
        const std::string folder = Utf8(m_Folder);
        m_Final = folder + "/" + name;
        if (IsOpenShow(m_Final))
        {
            m_Final = BesideName(folder, name);
            if (m_Final.empty())
            {
                return false;
            }
            m_KeptBeside = true;
        }
        // The temporary file lies in the target folder itself, because rename cannot move a file
        // to another file system.
        m_Temp = folder + "/.download-XXXXXX";
        // mkstemp writes the real name over the X characters, so m_Temp then names the file that
        // exists and can be unlinked later.
        m_Fd = ::mkstemp(m_Temp.data());
        if (m_Fd < 0)
        {
            // The pattern names no file of ours, so Abort must not try to unlink it.
            m_Temp.clear();
            return false;
        }
        // mkstemp creates the file for its owner alone. The umask can be read only by setting it,
        // so it is put back at once; a mask of 022 then gives the usual 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_Fd, 0666 & ~mask);
        return true;
    }
    bool FileData(std::span<const std::uint8_t> bytes) override
    {
        while (!bytes.empty())
        {
            // write may take fewer bytes than offered; the span shrinks by what was taken and the
            // loop offers the rest.
            const ssize_t n = ::write(m_Fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
                return false;
            }
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
        return true;
    }
    bool EndFile() override
    {
        DebugPrint("Finished Downloading " + FromUtf8(reader.CurrentName()) + "\n");
        const int fd = m_Fd;
        // Forgotten before the close, so a later Abort does not close the same number again, which
        // might belong to another file by then.
        m_Fd = -1;
        // close can still report a write error, so it is checked before the file gets its final
        // name. rename replaces an existing file of that name in one step.
        if (::close(fd) != 0 || ::rename(m_Temp.c_str(), m_Final.c_str()) != 0)
        {
            ::unlink(m_Temp.c_str());
            m_Temp.clear();
            return false;
        }
        m_Temp.clear();
        DebugPrint(FromUtf8(m_Final) + "\n");
        // Set only after the rename, so after several files it names the last one that really
        // arrived.
        m_Stored = m_Final;
        return true;
    }
    /// The path the last file was stored at.
    const std::string& Stored() const { return m_Stored; }
    /// True when a file was kept beside the open show's file.
    bool KeptBeside() const { return m_KeptBeside; }
    // May be called at any time and repeatedly: the descriptor and the name are each reset once
    // dealt with.
    void Abort()
    {
        if (m_Fd >= 0)
        {
            ::close(m_Fd);
            m_Fd = -1;
        }
        if (!m_Temp.empty())
        {
            ::unlink(m_Temp.c_str());
            m_Temp.clear();
        }
    }

private:
    bool IsOpenShow(const std::string& path) const
    {
        if (m_OpenShow.empty())
        {
            return false;
        }
        const std::string open = Utf8(m_OpenShow);
        // Resolved paths are compared so that a symbolic link or another spelling of the folder
        // still leads to the same file.
        const std::string a = Resolve(path);
        const std::string b = Resolve(open);
        if (!a.empty() && !b.empty())
        {
            return a == b;
        }
        // A show whose file is gone still saves there.
        wxFileName x(FromUtf8(path));
        wxFileName y(m_OpenShow);
        x.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        y.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        return x.GetFullPath() == y.GetFullPath();
    }
    /// "stage (from 198.18.0.2).tsl", then "stage (from 198.18.0.2, 2).tsl" and on: the
    /// first that does not exist yet.
    std::string BesideName(const std::string& folder, const std::string& name) const
    {
        // The last dot splits the name: "a.b.tsl" gives "a.b" and ".tsl". With no dot, or only a
        // leading one, the whole name is the stem and the extension is empty.
        const std::size_t dot = name.rfind('.');
        const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
        const std::string from = " (from " + Utf8(m_Server);
        for (int n = 1; n < 1000; ++n)
        {
            const std::string path = folder + "/" + stem + from +
                                     (n == 1 ? std::string() : ", " + std::to_string(n)) + ")" +
                                     ext;
            // lstat does not follow links, so a link that points nowhere still counts as taken.
            // Errors other than ENOENT do not prove the name free either.
            struct stat st{};
            if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
            {
                return path;
            }
        }
        // With 999 names taken the search gives up, and BeginFile turns the empty path into a
        // failed download.
        return {};
    }

    wxString m_Folder;
    wxString m_OpenShow;
    wxString m_Server;
    // Empty whenever there is no temporary file to delete.
    std::string m_Temp;
    std::string m_Final;
    std::string m_Stored;
    // Stays true for the rest of the download once set; FinishDownload uses it to tell the user
    // about the other name.
    bool m_KeptBeside = false;
    int m_Fd = -1;
};

tsFileUploader::tsFileUploader(const tsShow& show, Hooks hooks)
    : tsFileUploader(show, std::move(hooks), Dialogs(), Ports())
{
}

tsFileUploader::tsFileUploader(const tsShow& show, Hooks hooks, Dialogs dialogs, Ports ports)
    : m_Show(show), m_Hooks(std::move(hooks)), m_Dialogs(std::move(dialogs)),
      m_Ports(std::move(ports)), m_Timer(this, TimerId)
{
    const Dialogs defaults = DefaultDialogs();
    if (!m_Dialogs.ask)
    {
        m_Dialogs.ask = defaults.ask;
    }
    if (!m_Dialogs.pickFolder)
    {
        m_Dialogs.pickFolder = defaults.pickFolder;
    }
    // The two default functions share one dialog pointer, so they are replaced as a pair; mixing
    // one with a caller's function would leave a dialog that nobody closes.
    if (!m_Dialogs.beginProgress || !m_Dialogs.endProgress)
    {
        m_Dialogs.beginProgress = defaults.beginProgress;
        m_Dialogs.endProgress = defaults.endProgress;
    }

    wxIPV4address bind;
    bind.AnyAddress();
    bind.Service(m_Ports.discovery);
    auto* discovery =
        new wxDatagramSocket(bind, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR | wxSOCKET_BROADCAST);
    if (!discovery->IsOk())
    {
        // Saved at once, because showing the message may change errno before it is printed.
        const int error = errno;
        kbShowMessage(_("Error initializing FileUploader socket.\nPlease make sure FileUploader "
                        "or another copy of Tessra is not running.\nAnother solution might be "
                        "to switch of your Firewall and restart your computer."),
                      _("Message"));
        std::cerr << "Failed to bind FileUploader:" << std::strerror(error) << std::endl;
        discovery->Destroy();
        // Without the discovery socket neither the listener nor the timer is set up, so this
        // station does not announce, serve or fetch.
        return;
    }
    m_Discovery = discovery;
    m_Discovery->SetEventHandler(*this, DiscoveryId);
    m_Discovery->SetNotify(wxSOCKET_INPUT_FLAG);
    m_Discovery->Notify(true);

    wxIPV4address listen;
    listen.AnyAddress();
    listen.Service(m_Ports.server);
    auto* listener = new wxSocketServer(listen, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR);
    if (!listener->IsOk())
    {
        kbShowMessage(_("Problem starting the FileUploader listener"), _("Message"));
        // Not fatal: the timer still starts, so other stations can be found and fetched from,
        // though nothing is served.
        listener->Destroy();
    }
    else
    {
        // The toolkit listens with a queue of 5, which a few slow peers fill for everyone.
        ::listen(static_cast<int>(listener->GetSocket()), SOMAXCONN);
        m_Listener = listener;
        m_Listener->SetEventHandler(*this, ListenerId);
        m_Listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
        m_Listener->Notify(true);
    }
    m_Timer.Start(TimerPeriodMs, wxTIMER_CONTINUOUS);
}

tsFileUploader::~tsFileUploader()
{
    // Stopped first so that no tick works on sockets that are being taken down.
    m_Timer.Stop();
    if (m_Discovery != nullptr)
    {
        DebugPrint("FileUploader Socket Destroyed..\n");
        // Destroy may delete the socket later, so its events are switched off first; they would
        // otherwise be sent to a handler that no longer exists.
        m_Discovery->Notify(false);
        m_Discovery->Destroy();
    }
    if (m_Listener != nullptr)
    {
        m_Listener->Notify(false);
        m_Listener->Destroy();
    }
    for (auto& [socket, served] : m_Served)
    {
        socket->Notify(false);
        socket->Destroy();
    }
    m_Served.clear();
    if (m_Client != nullptr)
    {
        m_Client->Notify(false);
        m_Client->Destroy();
    }
    m_Download.reset();
    EndProgress();
}

void tsFileUploader::Log(const wxString& text)
{
    if (m_Hooks.log)
    {
        m_Hooks.log(text);
    }
    else
    {
        DebugPrint(text + "\n");
    }
}

bool tsFileUploader::IsLocalPeer(std::uint32_t address) const
{
    // IsReachable lets address 0 pass; nothing is ever fetched from or served to it.
    return address != 0 && tsNetworkItem::IsReachable(address);
}

void tsFileUploader::OnTimer(wxTimerEvent&)
{
    Tick();
}

// One timer step: announces, ages the served connections and the refusal log, then advances the
// fetching side. A pause stops the announcing and the fetching clock, but peers already connected
// are still timed.
void tsFileUploader::Tick()
{
    if (!m_Paused && m_Discovery != nullptr)
    {
        Announce();
    }
    // Counts ticks and not the real clock; LogRefusal stamps its entries with it.
    m_ElapsedMs += TimerPeriodMs;
    // A served peer that goes quiet is let go, and so is one that trickles its request.
    std::vector<wxSocketBase*> idle;
    // Sockets are collected first and closed later, because CloseServed erases from m_Served and
    // would break the loop over it. Each goes into one list only, so the lookup of a slow socket
    // below still finds its entry.
    std::vector<wxSocketBase*> slow;
    for (auto& [socket, served] : m_Served)
    {
        served->idleMs += TimerPeriodMs;
        served->requestMs += served->replying ? 0 : TimerPeriodMs;
        if (served->idleMs >= TimeoutMs)
        {
            idle.push_back(socket);
        }
        else if (served->requestMs >= RequestTimeoutMs)
        {
            slow.push_back(socket);
        }
    }
    for (wxSocketBase* socket : idle)
    {
        Log("FileUploader connection closed after 30 s without traffic");
        CloseServed(socket);
    }
    for (wxSocketBase* socket : slow)
    {
        LogRefusal(m_Served[socket]->peer,
                   "FileUploader connection closed: no whole request within 5 s");
        CloseServed(socket);
    }
    // Dropping an old entry lets the next refusal of that peer be logged again.
    for (auto it = m_RefusalLogged.begin(); it != m_RefusalLogged.end();)
    {
        it = m_ElapsedMs >= it->second + RefusalLogMs ? m_RefusalLogged.erase(it) : std::next(it);
    }

    // While the user is being asked, ticks keep coming through the dialog's own event loop, and
    // the countdown waits for the answer.
    if (m_Paused || m_Discovery == nullptr || m_State == State::Asking)
    {
        return;
    }
    m_Countdown -= TimerPeriodMs;
    if (m_Countdown < 1)
    {
        // OnDiscovery renews the countdown with each accepted announcement, so running out means
        // the server has gone silent. From Connecting on, it means that the transfer got stuck.
        if (m_State == State::ServerKnown)
        {
            m_State = State::Idle;
        }
        else if (m_State >= State::Connecting)
        {
            FinishDownload(false);
        }
    }
    // FinishDownload leaves the state at Idle, so the custom library is requested only after a new
    // announcement has made a server known again.
    if (m_FollowUp && m_State == State::ServerKnown)
    {
        // Cleared before the request so that one fixture library leads to one attempt, whatever
        // its outcome.
        m_FollowUp = false;
        // Only the station that the fixture library came from is asked.
        if (m_ServerAddress == m_FollowUpServer)
        {
            RequestDownload(true, true);
        }
    }
}

void tsFileUploader::Announce()
{
    const auto& block = fx::IdentityBlock();
    const auto list = gBroadcastAddresses.Snapshot();
    for (const std::string& address : *list)
    {
        for (std::uint16_t port : m_Ports.announce)
        {
            wxIPV4address to;
            // An address that cannot be converted is passed over and the others still get the
            // announcement.
            if (!to.Hostname(FromUtf8(address)))
            {
                continue;
            }
            to.Service(port);
            // The result is not looked at: an announcement that got lost is made good by the next
            // tick.
            m_Discovery->SendTo(to, block.data(), static_cast<wxUint32>(block.size()));
        }
    }
}

void tsFileUploader::OnSocketEvent(wxSocketEvent& event)
{
    switch (event.GetId())
    {
    case DiscoveryId:
        OnDiscovery();
        break;
    case ListenerId:
        if (event.GetSocketEvent() == wxSOCKET_CONNECTION)
        {
            OnAccept();
        }
        else
        {
            Log("Unexpected FileUploader socket event");
        }
        break;
    case ConnectionId:
        OnConnection(event);
        break;
    case ClientId:
        OnClient(event);
        break;
    default:
        break;
    }
}

void tsFileUploader::OnDiscovery()
{
    if (m_Discovery == nullptr)
    {
        return;
    }
    std::array<std::uint32_t, 10> tableOrder{};
    GetAdapterAddresses(tableOrder);
    // Larger than a datagram that fits one Ethernet frame; IsAnnouncement judges just the bytes
    // that arrived.
    std::array<std::uint8_t, 1536> buffer{};
    // One notification may stand for several datagrams; a bounded number per event.
    for (int i = 0; i < 64; ++i)
    {
        wxIPV4address from;
        m_Discovery->RecvFrom(from, buffer.data(), static_cast<wxUint32>(buffer.size()));
        const std::size_t count = m_Discovery->LastReadCount();
        // The socket does not wait, so an empty queue shows up as an error or a count of zero and
        // ends the loop.
        if (m_Discovery->Error() || count == 0)
        {
            return;
        }
        std::uint32_t sender = 0;
        if (!platform::ParseIpv4(Utf8(from.IPAddress()), sender))
        {
            continue;
        }
        bool own = false;
        for (std::uint32_t local : tableOrder)
        {
            // Our own broadcasts come back to this socket and must not make this station its own
            // server. The table is in network byte order and sender in host order, hence the
            // ntohl; zeros are empty slots.
            own = own || (local != 0 && ntohl(local) == sender);
        }
        if (own || !fx::IsAnnouncement(std::span(buffer).first(count)) || !IsLocalPeer(sender))
        {
            continue;
        }
        if (m_ServerAddress != from.IPAddress())
        {
            DebugPrint("FileUploader server " + from.IPAddress() + "\n");
        }
        // The station heard last wins, even while a dialog is open, which is why RequestDownload
        // works with its own copy.
        m_ServerAddress = from.IPAddress();
        // During a transfer the state and the countdown are left alone, or announcements would
        // keep a stuck download alive.
        if (m_State == State::Idle || m_State == State::ServerKnown)
        {
            m_State = State::ServerKnown;
            m_Countdown = TimeoutMs;
        }
    }
}

void tsFileUploader::OnAccept()
{
    if (m_Listener == nullptr)
    {
        return;
    }
    bool any = false;
    // A bounded number per turn of the loop: the toolkit notifies again while more wait, and
    // the window answers in between however fast a peer connects.
    for (std::size_t turn = 0; turn < m_Pacer.Limits().perTurn; ++turn)
    {
        // Does not wait: null means that no further connection is queued.
        wxSocketBase* socket = m_Listener->Accept(false);
        if (socket == nullptr)
        {
            break;
        }
        // Set for refused peers too, so the message at the end appears only when there was nothing
        // to accept at all.
        any = true;
        // Stays 0 when the address cannot be read, and IsLocalPeer refuses 0.
        std::uint32_t peer = 0;
        wxIPV4address address;
        if (!socket->GetPeer(address) || !platform::ParseIpv4(Utf8(address.IPAddress()), peer) ||
            !IsLocalPeer(peer))
        {
            LogRefusal(peer, "FileUploader connection refused: " + address.IPAddress() +
                                 " is not on a local subnet");
            socket->Destroy();
            continue;
        }
        // The rate is checked after the subnet, so peers from elsewhere do not reach the pacer.
        if (!m_Pacer.Take(peer, platform::SteadyClock::Instance().NowMs()))
        {
            LogRefusal(peer, "FileUploader connection refused: too many connections from " +
                                 address.IPAddress());
            socket->Destroy();
            continue;
        }
        // open and bySlot are filled in the same order: the index that Admit returns for eviction
        // refers to open and finds its socket in bySlot.
        std::vector<kbConnectionRules::Entry> open;
        std::vector<wxSocketBase*> bySlot;
        for (const auto& [s, served] : m_Served)
        {
            open.push_back({served->peer, served->order, 0, served->replying});
            bySlot.push_back(s);
        }
        kbConnectionRules::Limits limits;
        limits.maxConnections = MaxConnections;
        limits.maxPerPeer = MaxPerPeer;
        const kbConnectionRules::Admission admission =
            kbConnectionRules::Admit(open, peer, limits);
        if (!admission.accept)
        {
            LogRefusal(peer, "FileUploader connection refused: too many connections from " +
                                 address.IPAddress());
            socket->Destroy();
            continue;
        }
        // The evicted connection goes before the new one is added, so the number of connections
        // does not rise above what Admit allowed.
        if (admission.evict)
        {
            CloseServed(bySlot[*admission.evict]);
        }
        socket->SetFlags(wxSOCKET_NOWAIT);
        socket->SetEventHandler(*this, ConnectionId);
        socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_LOST_FLAG);
        socket->Notify(true);
        // The growing number gives the age of a connection; the map is ordered by socket pointer
        // and says nothing about it.
        m_Served[socket] = std::make_unique<Served>(socket, peer, ++m_AcceptCount);
    }
    if (!any)
    {
        Log("Could not accept new FileUploader connection");
    }
}

void tsFileUploader::LogRefusal(std::uint32_t peer, const wxString& text)
{
    // try_emplace keeps the time of the first refusal, so a peer that tries without pause is still
    // logged again once its entry expires.
    const auto [it, fresh] = m_RefusalLogged.try_emplace(peer, m_ElapsedMs);
    // Bounded: a sweep of many addresses logs no more than this many lines a minute.
    if (fresh && m_RefusalLogged.size() <= 256)
    {
        Log(text + " (further refusals of this peer within a minute not logged)");
    }
    else if (fresh)
    {
        // The new entry that brings the size to 257 is taken out again, so the map stays at 256
        // until Tick removes old ones.
        m_RefusalLogged.erase(it);
    }
}

// Destroys the Served object as well, so a caller holding a reference to it must return without
// touching it again. An unknown socket is ignored.
void tsFileUploader::CloseServed(wxSocketBase* socket)
{
    const auto it = m_Served.find(socket);
    if (it == m_Served.end())
    {
        return;
    }
    socket->Notify(false);
    socket->Destroy();
    m_Served.erase(it);
}

void tsFileUploader::OnConnection(wxSocketEvent& event)
{
    wxSocketBase* socket = event.GetSocket();
    const auto it = m_Served.find(socket);
    // An event can still be queued when its connection is closed, so the pointer is only looked up
    // here and not used until it is found.
    if (it == m_Served.end())
    {
        return;
    }
    Served& served = *it->second;
    switch (event.GetSocketEvent())
    {
    case wxSOCKET_LOST:
        CloseServed(socket);
        return;
    case wxSOCKET_OUTPUT:
        if (served.replying)
        {
            // May destroy served, so nothing may follow but the return.
            Pump(served);
        }
        return;
    case wxSOCKET_INPUT:
        break;
    default:
        return;
    }
    // A request is served whole before the next one is read; its bytes wait in the kernel.
    while (!served.replying)
    {
        std::array<std::uint8_t, fx::RequestSize> buffer{};
        // Asks just for the missing bytes, so the start of a following request is not swallowed
        // with this one.
        const std::size_t want = fx::RequestSize - served.request.size();
        socket->Read(buffer.data(), static_cast<wxUint32>(want));
        const std::size_t count = socket->LastReadCount();
        // Nothing more to read for now; a partial request stays in served.request until the next
        // input event.
        if (count == 0)
        {
            return;
        }
        served.idleMs = 0;
        served.request.insert(served.request.end(), buffer.begin(),
                              buffer.begin() + static_cast<long>(count));
        if (served.request.size() < fx::RequestSize)
        {
            continue;
        }
        const fx::Request request = fx::ParseRequest(served.request);
        served.request.clear();
        Serve(served, request);
        // Serve may have closed the connection, leaving served dangling, so the map is asked
        // before the loop condition reads it again.
        if (m_Served.find(socket) == m_Served.end())
        {
            return;
        }
    }
}

// Lists the files of a library reply: the main file, the files it includes from its own folder,
// then the extra files that exist. An unreadable main file gives an empty list, while a missing
// include is logged and left out.
std::vector<std::string> tsFileUploader::ListLibraryFiles(const std::string& mainFile,
                                                          bool mainLibrary)
{
    std::vector<std::uint8_t> text;
    if (!ReadWhole(mainFile, text, fx::MaxFileLength))
    {
        return {};
    }
    std::vector<std::string> files = {mainFile};
    const std::string base = FolderOf(mainFile);
    const std::string folder = Resolve(base);
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    for (const std::string& raw : fx::ParseIncludes(view))
    {
        // The library text is in code page 1252 while the file system calls get UTF-8, so an
        // included name with an accent would not be found unconverted.
        std::string name = platform::Cp1252ToUtf8(raw);
        for (char& c : name)
        {
            // Includes may be written with backslashes: "sub\a.txt" becomes "sub/a.txt".
            c = c == '\\' ? '/' : c;
        }
        // Resolving removes ".." and follows links, so Inside judges the place where the file
        // really lies: "../x.txt" ends up outside the folder and is not sent.
        const std::string resolved = Resolve(base + "/" + name);
        if (resolved.empty())
        {
            Log("FileUploader: included file \"" + FromUtf8(name) + "\" not found");
        }
        else if (!Inside(resolved, folder))
        {
            Log("FileUploader: include \"" + FromUtf8(name) +
                "\" leaves the library folder, not sent");
        }
        else
        {
            files.push_back(resolved);
        }
    }
    // The custom library's reader needs its test file as much as the main one does.
    const wxString main = FromUtf8(mainFile);
    // The GDTF request passes false here, so its reply carries the main file and its includes
    // alone.
    if (mainLibrary && (main == gSettings.FixtureLibraryLocation ||
                        main == gSettings.CustomFixtureLibraryLocation))
    {
        for (const char* extra : {"test.txt", "parameter.txt", "ManufacturerSpecificPIDs.xml"})
        {
            const std::string path = folder + "/" + extra;
            struct stat st{};
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            {
                files.push_back(path);
            }
        }
    }
    return files;
}

// Prepares the whole reply before sending any of it: served.out gets the opening bytes and
// served.files what Pump is to read later. As Pump runs at the end, served may no longer exist on
// return.
void tsFileUploader::Serve(Served& served, fx::Request request)
{
    served.kind = request;
    served.files.clear();
    served.nextFile = 0;
    served.out.clear();
    served.written = 0;
    const auto notAvailable = fx::EncodeHeader(0, fx::TypeNotAvailable);
    std::string mainFile;
    switch (request)
    {
    case fx::Request::Patchlist:
    {
        const wxString path = m_Show.Path();
        if (path.empty())
        {
            Append(served.out, notAvailable);
        }
        else
        {
            // A show file reply has no count in front; it goes straight to the name and data of
            // its one file.
            served.files.push_back(Utf8(path));
        }
        break;
    }
    case fx::Request::Library:
        mainFile = Utf8(gSettings.FixtureLibraryLocation);
        break;
    case fx::Request::CustomLib:
        mainFile = Utf8(gSettings.CustomFixtureLibraryLocation);
        break;
    case fx::Request::Gdtf:
    {
        const wxFileName library(gSettings.FixtureLibraryLocation);
        if (!gSettings.FixtureLibraryLocation.empty())
        {
            // The GDTF file has the library's name but lies in a subfolder: "/lib/fixture.txt"
            // leads to "/lib/GDTF/fixture.txt".
            mainFile = Utf8(library.GetPath() + "/GDTF/" + library.GetFullName());
        }
        break;
    }
    case fx::Request::Unknown:
        Append(served.out, notAvailable);
        break;
    }
    if (request != fx::Request::Patchlist && request != fx::Request::Unknown)
    {
        struct stat st{};
        std::vector<std::string> files;
        // A missing file is answered as not available without a log line; one that exists but
        // cannot be read is logged.
        if (!mainFile.empty() && ::stat(mainFile.c_str(), &st) == 0)
        {
            files = ListLibraryFiles(mainFile, request != fx::Request::Gdtf);
            if (files.empty())
            {
                Log("Error opening FileUploader fixture.txt");
            }
        }
        // The count travels in a single byte, so a longer list has to be refused before the cast
        // below would cut it.
        if (files.size() > fx::MaxLibraryFiles)
        {
            Log(wxString::Format("FileUploader: the library has %zu files, more than a reply "
                                 "can announce; sent as not available",
                                 files.size()));
            files.clear();
        }
        if (files.empty())
        {
            Append(served.out, notAvailable);
        }
        else
        {
            Append(served.out, fx::EncodeHeader(1, fx::TypeLibrary));
            served.out.push_back(static_cast<std::uint8_t>(files.size()));
            served.files = std::move(files);
        }
    }
    // Set before Pump, which clears it again if the whole reply goes out at once.
    served.replying = true;
    Pump(served);
}

// Writes until the reply is complete or the socket takes no more, and goes on at the next output
// event from served.written. A file is read once everything before it has been sent.
void tsFileUploader::Pump(Served& served)
{
    wxSocketBase* socket = served.socket;
    while (true)
    {
        if (served.written == served.out.size())
        {
            served.out.clear();
            served.written = 0;
            if (served.nextFile == served.files.size())
            {
                if (!served.files.empty())
                {
                    DebugPrint(served.kind == fx::Request::Patchlist
                                   ? "Sending Patchlist Done!\n"
                                   : "Sending Fixture Library Done!\n");
                }
                served.replying = false;
                // The time limit for a request starts anew with the next one on the same
                // connection.
                served.requestMs = 0;
                served.files.clear();
                // A request that came meanwhile waits in the kernel: read it now.
                wxSocketEvent next(ConnectionId);
                // The input notification may have come and gone while the reply was being sent, so
                // one is queued by hand. If the connection closes before it is handled,
                // OnConnection does not find it and drops the event.
                next.m_event = wxSOCKET_INPUT;
                next.SetEventObject(socket);
                AddPendingEvent(next);
                return;
            }
            const std::string& path = served.files[served.nextFile++];
            DebugPrint("Sending File: " + FromUtf8(path) + "\n");
            wxLogDebug("Sending File: %s", FromUtf8(path));
            std::vector<std::uint8_t> data;
            if (!ReadWhole(path, data, fx::MaxFileLength))
            {
                // Never a header that the data do not match: the reply stops here.
                Log("FileUploader: \"" + FromUtf8(path) + "\" could not be read whole; reply stopped");
                // Closing is the way to tell the peer, since the reply has no mark for a file that
                // failed.
                CloseServed(socket);
                return;
            }
            // Only the part after the last slash is sent. Its length is taken after the
            // conversion, because an accented letter has two bytes in UTF-8 but one in code page
            // 1252.
            const std::string name =
                platform::Utf8ToCp1252(path.substr(path.rfind('/') + 1));
            Append(served.out, fx::EncodeHeader(static_cast<std::uint32_t>(name.size()),
                                                fx::TypeName));
            served.out.insert(served.out.end(), name.begin(), name.end());
            Append(served.out, fx::EncodeHeader(static_cast<std::uint32_t>(data.size()),
                                                fx::TypeData));
            served.out.insert(served.out.end(), data.begin(), data.end());
        }
        socket->Write(served.out.data() + served.written,
                      static_cast<wxUint32>(served.out.size() - served.written));
        const std::size_t count = socket->LastWriteCount();
        // The socket may take just a part, so the count decides where the next write goes on.
        served.written += count;
        if (count > 0)
        {
            served.idleMs = 0;
        }
        if (served.written < served.out.size())
        {
            // A full send buffer is normal here; another error ends the reply.
            if (socket->Error() && socket->LastError() != wxSOCKET_WOULDBLOCK)
            {
                Log("FileUploader: sending failed; reply stopped");
                CloseServed(socket);
            }
            // Otherwise the next writable notification goes on.
            return;
        }
    }
}

// ---------------------------------------------------------------- the fetching side

void tsFileUploader::RequestShowFile()
{
    RequestDownload(false, false);
}

void tsFileUploader::RequestFixtureLibrary()
{
    // A new command replaces a follow-up still waiting; it is armed again only by a
    // fixture library that arrived.
    m_FollowUp = false;
    RequestDownload(true, false);
}

// Starts one of three downloads: the show file, the fixture library, or the custom library that
// follows it. The custom one asks nothing and uses the folder and the answer given for the fixture
// library.
void tsFileUploader::RequestDownload(bool library, bool custom)
{
    if (m_State == State::Idle)
    {
        kbShowMessage(_("No server found on the network"), _("Message"));
        return;
    }
    // Covers open dialogs as well as a running transfer, so a second command cannot start over the
    // first.
    if (m_State >= State::Asking)
    {
        kbShowMessage(_("The server is busy, try again later"), _("Message"));
        return;
    }
    std::uint32_t server = 0;
    // Checked again because the adapter settings may have changed since the announcement came in.
    if (!platform::ParseIpv4(Utf8(m_ServerAddress), server) || !IsLocalPeer(server))
    {
        kbShowMessage(_("The server (IP: ") + m_ServerAddress +
                          ") is unreachable, please check you IP settings",
                      _("Message"));
        return;
    }
    // The dialogs below let other events through, and OnDiscovery may then store another station;
    // the copy keeps the one the user was asked about.
    const wxString address = m_ServerAddress;
    m_Library = library;
    m_Custom = custom;
    // Has to be set before the first dialog opens: it holds Tick's countdown and turns away
    // further requests.
    m_State = State::Asking;
    wxString title;
    wxString text;
    if (library && !custom)
    {
        const int answer = m_Dialogs.ask(_("Download Fixture Library"),
                                         _("Download from: ") + address + "?",
                                         _("Download and set Path"), _("Download"));
        if (answer == wxCANCEL)
        {
            // Back to the state before the question, so the server stays known and its countdown
            // goes on from where it stood.
            m_State = State::ServerKnown;
            return;
        }
        // True means that the library path is to be set as well; FinishDownload reads it, also for
        // the custom library.
        m_Answer = answer == wxYES;
        const wxString folder = m_Dialogs.pickFolder("Choose location");
        if (folder.empty())
        {
            m_State = State::ServerKnown;
            return;
        }
        m_ChosenFolder = folder;
        m_TargetFolder = folder + wxFileName::GetPathSeparator() + "Fixture Library";
        // Created before connecting, so a folder that cannot be made is reported without bothering
        // the server.
        if (!MakeFolder(m_TargetFolder))
        {
            m_State = State::ServerKnown;
            kbShowMessage(_("Downloading File Failed.."), _("Message"));
            return;
        }
        m_FixtureLibraryFolder = m_TargetFolder;
        title = "Downloading Fixture Library";
        text = "Getting Library Information";
    }
    else if (library)
    {
        // This folder is not created here but by BeginFile, so it does not appear if the server
        // has no custom library.
        m_TargetFolder =
            m_ChosenFolder + wxFileName::GetPathSeparator() + "Custom Fixture Library";
        m_CustomLibraryFolder = m_TargetFolder;
        title = "Downloading Custom Fixture Library";
        text = "Getting Custom Library Information";
    }
    else
    {
        const int answer = m_Dialogs.ask(_("Download tsl file"), _("Download from: ") + address + "?",
                                         _("Download and open"), _("Download"));
        if (answer == wxCANCEL)
        {
            m_State = State::ServerKnown;
            return;
        }
        m_Answer = answer == wxYES;
        const wxString folder = m_Dialogs.pickFolder("Choose location");
        if (folder.empty())
        {
            m_State = State::ServerKnown;
            return;
        }
        m_TargetFolder = folder;
        title = "Downloading tsl file";
        text = "Getting File Information";
    }
    m_State = State::Connecting;
    // Puts back the confirmed address in case an announcement replaced it during the dialogs.
    m_ServerAddress = address;
    // The open show's path is taken now and does not follow a change during the transfer.
    m_Download = std::make_unique<Download>(m_TargetFolder, m_Show.Path(), address);
    if (m_Client != nullptr)
    {
        m_Client->Notify(false);
        m_Client->Destroy();
    }
    m_Client = new wxSocketClient(wxSOCKET_NOWAIT);
    m_Client->SetEventHandler(*this, ClientId);
    m_Client->SetNotify(wxSOCKET_CONNECTION_FLAG | wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    m_Client->Notify(true);
    wxIPV4address to;
    to.Hostname(address);
    to.Service(m_Ports.remoteServer);
    // Returns at once; the outcome arrives in OnClient as a connection or a lost event, or the
    // countdown ends the attempt.
    m_Client->Connect(to, false);
    m_Countdown = TimeoutMs;
    m_ProgressShown = true;
    m_Dialogs.beginProgress(title, text);
}

void tsFileUploader::OnClient(wxSocketEvent& event)
{
    // Events of a client that has been replaced may still be queued and must not act on the
    // current one.
    if (event.GetSocket() != m_Client || m_Client == nullptr)
    {
        return;
    }
    switch (event.GetSocketEvent())
    {
    case wxSOCKET_CONNECTION:
        if (m_State == State::Connecting)
        {
            DebugPrint("Socket Connection\n");
            SendRequest();
        }
        break;
    case wxSOCKET_INPUT:
        if (m_Client->IsConnected())
        {
            HandleReceivePacket();
        }
        break;
    case wxSOCKET_LOST:
        // What arrived before the close is still read; a reply cut short fails now rather
        // than after the time-out.
        HandleReceivePacket();
        // HandleReceivePacket may have finished the download already; the state is Idle then and
        // no failure is reported.
        if (m_State >= State::Connecting)
        {
            FinishDownload(false);
        }
        break;
    default:
        break;
    }
}

void tsFileUploader::SendRequest()
{
    fx::Request request = fx::Request::Patchlist;
    if (m_Library)
    {
        request = m_Custom ? fx::Request::CustomLib : fx::Request::Library;
        m_Download->reader.StartLibrary();
    }
    else
    {
        m_Download->reader.StartShowFile();
    }
    // The reader is started before anything is sent, so a quick reply already finds m_State past
    // Connecting and is not dropped.
    m_State = m_Download->reader.GetState();
    const auto bytes = fx::EncodeRequest(request);
    m_Client->Write(bytes.data(), static_cast<wxUint32>(bytes.size()));
    // The rest of a partly written request is not sent later, so the download fails here.
    if (m_Client->LastWriteCount() < bytes.size())
    {
        FinishDownload(false);
    }
}

void tsFileUploader::HandleReceivePacket()
{
    if (m_Client == nullptr)
    {
        return;
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (m_Client != nullptr)
    {
        m_Client->Read(buffer.data(), static_cast<wxUint32>(buffer.size()));
        const std::size_t count = m_Client->LastReadCount();
        if (count == 0)
        {
            return;
        }
        if (m_State < State::AwaitingShowFile || m_Download == nullptr)
        {
            continue; // nothing was asked: dropped
        }
        // Renewed with each piece, so the limit applies to silence and not to the length of the
        // whole transfer.
        m_Countdown = TimeoutMs;
        fx::ReplyReader& reader = m_Download->reader;
        // The reader calls back into m_Download to store files; a sink call that returns false is
        // how a disk error enters the transfer.
        const fx::Outcome outcome = reader.Feed(std::span(buffer).first(count), *m_Download);
        m_State = reader.GetState();
        switch (outcome)
        {
        case fx::Outcome::Pending:
            break;
        case fx::Outcome::Done:
            // FinishDownload destroys m_Download and the reader inside it, so the loop must not go
            // on.
            FinishDownload(true);
            return;
        case fx::Outcome::Failed:
            wxLogDebug("FileUploader download failed (%d)", static_cast<int>(reader.GetFault()));
            FinishDownload(false);
            return;
        case fx::Outcome::NotAvailable:
            if (m_Library && m_Custom)
            {
                // No custom library there: nothing to point at.
                FinishDownload(true);
                return;
            }
            // Handled apart from FinishDownload because the transfer did not fail: the user gets a
            // message saying that the server has nothing to send.
            m_Client->Notify(false);
            m_Client->Destroy();
            m_Client = nullptr;
            m_Download.reset();
            m_State = State::Idle;
            m_FollowUp = false;
            EndProgress();
            kbShowMessage(m_Library ? _("No Fixture Library loaded in the server")
                                    : _("No file loaded in the server"),
                          _("Message"));
            return;
        }
    }
}

void tsFileUploader::EndProgress()
{
    if (m_ProgressShown && m_Dialogs.endProgress)
    {
        // Cleared before the call, so further calls do nothing; the destructor and the ways a
        // download can end may all come through here.
        m_ProgressShown = false;
        m_Dialogs.endProgress();
    }
}

// Ends a transfer in either case: takes down the client, frees the download, closes the progress
// window and resets the state, in that order. Only then come messages and hooks, which may let
// other events run.
void tsFileUploader::FinishDownload(bool success)
{
    if (m_Client != nullptr)
    {
        m_Client->Notify(false);
        m_Client->Discard();
        m_Client->Destroy();
        m_Client = nullptr;
    }
    DebugPrint("Discard and Close\n");
    // The name, the stored path and the flag are copied out here because the reset below destroys
    // their owner.
    const wxString name =
        m_Download != nullptr ? FromUtf8(m_Download->reader.CurrentName()) : wxString();
    const wxString stored = m_Download != nullptr ? FromUtf8(m_Download->Stored()) : wxString();
    const bool keptBeside = m_Download != nullptr && m_Download->KeptBeside();
    m_Download.reset(); // a file cut short goes with its temporary file
    EndProgress();
    m_State = State::Idle;
    if (!success)
    {
        m_FollowUp = false;
        kbShowMessage(_("Downloading File Failed.."), _("Message"));
        return;
    }
    const wxString sep(wxFileName::GetPathSeparator());
    if (m_Library)
    {
        if (!m_Custom)
        {
            // Armed even when the user chose a plain download, so the custom library is fetched
            // alongside in both cases.
            m_FollowUp = true;
            m_FollowUpServer = m_ServerAddress;
        }
        if (!m_Answer)
        {
            return;
        }
        if (m_Custom)
        {
            // The folder is made when a first file begins, so if it is missing no custom library
            // has arrived and the setting stays as it is.
            if (!wxFileName::DirExists(m_CustomLibraryFolder))
            {
                return;
            }
            const wxString main = m_CustomLibraryFolder + sep + "fixture.txt";
            // Prefers fixture.txt; without it the setting points at the file received last.
            gSettings.CustomFixtureLibraryLocation =
                wxFileName::FileExists(main) ? main : m_CustomLibraryFolder + sep + name;
        }
        else
        {
            gSettings.FixtureLibraryLocation = m_FixtureLibraryFolder + sep + "fixture.txt";
        }
        // Runs after the new path is in gSettings and before the reload hook.
        tsPathSettingsStore::Run();
        if (m_Hooks.reloadLibrary)
        {
            m_Hooks.reloadLibrary();
        }
        return;
    }
    // The stored path can differ from folder plus name when the file was kept beside the open
    // show, so it takes precedence.
    const wxString path = stored.empty() ? m_TargetFolder + sep + name : stored;
    if (keptBeside)
    {
        Log("FileUploader: the show file from " + m_ServerAddress + " was kept as \"" + path +
            "\" beside the open show");
        // The message is for a plain download; otherwise the hook below receives the changed path
        // directly.
        if (!m_Answer)
        {
            kbShowMessage(wxString::Format(_("The open show has the same file name: the show "
                                             "file from %s was kept as \"%s\"."),
                                           m_ServerAddress, wxFileName(path).GetFullName()),
                          _("Message"));
        }
    }
    if (m_Answer && m_Hooks.openShow)
    {
        // Comes last, with the state already Idle and the client gone, so nothing of the transfer
        // is touched after the hook returns.
        m_Hooks.openShow(path);
    }
}
