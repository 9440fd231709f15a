/*
 * Reads the bytes of one connection, turns them into a request and writes the reply piece by
 * piece. OnReadable feeds the reader; HandleRequest asks the owner and starts a refusal, a later
 * answer, a text or a file; StartReply, Refill and Pump then send it. m_Replying stops further
 * reading, and m_Waiting holds the pump until the worker's text arrives through DeliverLater. The
 * end of a reply closes the connection, and Close only queues the deletion, so the object outlives
 * that call.
 */
#include "WebServer/kbWebServerConnection.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WebServer/kbHttpText.h"
#include "WebServer/kbWebServer.h"
#include "WebServer/kbWebServerEvents.h"

namespace
{
constexpr std::size_t kPiece = 1024;

// Resolves links, "." and "..", and gives an empty string when realpath fails, as for a missing
// file.
std::string CanonicalPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
    {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Opens root/relative only when it is a regular file reached without any link, so nothing
// outside the document root can be served. Returns -1 otherwise.
int OpenInsideRoot(const std::string& root, const std::string& relative, struct stat& info)
{
    const std::string realRoot = CanonicalPath(root);
    if (realRoot.empty() || relative.empty())
    {
        return -1;
    }
    const std::string wanted = realRoot + "/" + relative;
    // A link below the root changes the resolved path: if "/srv/www/a" points to "/etc",
    // "/srv/www/a/x" resolves to "/etc/x" and differs. The root itself may be a link, since it was
    // resolved first.
    if (CanonicalPath(wanted) != wanted)
    {
        return -1;
    }
    // O_NOFOLLOW refuses a link put in place of the last component since the check. O_NONBLOCK
    // keeps a named pipe from holding the UI thread before fstat rules it out.
    const int fd = ::open(wanted.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

kbWebServerConnection::kbWebServerConnection(kbWebServer* server, wxSocketBase* socket,
                                             std::uintptr_t serial, std::uint32_t peer)
    : m_Server(server), m_Socket(socket), m_Serial(serial), m_Peer(peer),
      m_Reader({server->GetLimits().maxRequestBytes, server->GetLimits().maxHeaderLines}),
      m_Accepted(server->NowMs()), m_LastActivity(m_Accepted)
{
}

kbWebServerConnection::~kbWebServerConnection()
{
    if (m_File >= 0)
    {
        ::close(m_File);
    }
    if (m_Socket != nullptr)
    {
        m_Socket->Notify(false);
        m_Socket->SetClientData(nullptr);
        m_Socket->Destroy();
    }
}

void kbWebServerConnection::OnReadable()
{
    char chunk[kPiece];
    while (!m_Closed && !m_Replying)
    {
        m_Socket->Read(chunk, sizeof chunk);
        const std::size_t count = m_Socket->LastReadCount();
        if (count == 0)
        {
            // Would-block only means that no more bytes are here yet; other errors end the
            // connection.
            if (m_Socket->Error() && m_Socket->LastError() != wxSOCKET_WOULDBLOCK)
            {
                Close();
            }
            return;
        }
        m_LastActivity = m_Server->NowMs();
        std::size_t at = 0;
        // Feed stops at the end of a request, so one chunk may need several calls. If a request
        // without a reply takes 300 of 1024 bytes, the other 724 are fed after Next(); once a
        // reply starts, the rest is dropped.
        while (at < count && !m_Closed && !m_Replying)
        {
            at += m_Reader.Feed(chunk + at, count - at);
            switch (m_Reader.GetState())
            {
            case kbHttpRequestReader::State::Complete:
                RequestComplete();
                m_Reader.Next();
                break;
            case kbHttpRequestReader::State::TooLarge:
                Close();
                return;
            case kbHttpRequestReader::State::Reading:
                break;
            }
        }
    }
}

void kbWebServerConnection::RequestComplete()
{
    // Copied because Next() clears the reader's request, while GetHeader can still be asked later.
    m_Request = m_Reader.GetRequest();
    m_Method = wxString::FromUTF8(m_Request.method);
    m_Version = wxString::FromUTF8(m_Request.version);
    m_Path = wxString::FromUTF8(m_Request.path);
    m_QueryKeys.clear();
    m_QueryValues.clear();
    for (const auto& pair : m_Request.query)
    {
        m_QueryKeys.push_back(wxString::FromUTF8(pair.key));
        m_QueryValues.push_back(wxString::FromUTF8(pair.value));
    }
    m_HeaderLines.clear();
    for (const std::string& line : m_Request.headerLines)
    {
        m_HeaderLines.push_back(wxString::FromUTF8(line));
    }
    HandleRequest();
}

// An absent header and a repeated one both give an empty string.
wxString kbWebServerConnection::GetHeader(const wxString& name) const
{
    const std::vector<std::string> values = m_Request.HeaderValues(name.utf8_string());
    return values.size() == 1 ? wxString::FromUTF8(values.front()) : wxString();
}

bool kbWebServerConnection::HostAllowed() const
{
    // Exactly one Host line, naming this machine: a page whose name was made to resolve
    // here (DNS rebinding) still sends its own name.
    const std::vector<std::string> hosts = m_Request.HeaderValues("Host");
    return hosts.size() == 1 && kbHttpText::IsLocalHost(hosts.front(), m_Server->LocalAddresses());
}

// Picks the reply in a fixed order: the Host refusal, the owner's refusal, its later answer, its
// text, and last the file. The owner must answer inside ProcessEvent, since the fields are reset
// just before it and read just after.
void kbWebServerConnection::HandleRequest()
{
    // Other methods get no reply; the request deadline or the peer's close frees the
    // connection.
    if (m_Method != "GET")
    {
        return;
    }
    if (m_File >= 0)
    {
        ::close(m_File);
        m_File = -1;
    }
    if (m_Server->IsHostChecked() && !HostAllowed())
    {
        StartReply(kbHttpText::StatusReply(403));
        return;
    }
    if (m_Path == "/")
    {
        m_Path = "/index.htm";
    }
    m_FilePath = m_Server->GetRoot() + m_Path;
    // SetReply changes m_Path even with an empty text, which counts as no answer; the file is then
    // looked up by the path kept here.
    const wxString requested = m_Path;
    m_ReplyText.clear();
    m_MakeLater = nullptr;
    m_Refusal = 0;
    wxCommandEvent event(kbEVT_WEBSERVER_REQUEST, m_Server->GetId());
    event.SetEventObject(this);
    if (wxEvtHandler* owner = m_Server->GetOwner())
    {
        owner->ProcessEvent(event);
    }
    // The connection may have been closed during the event; a reply started now would set
    // m_Replying again on a closed one.
    if (m_Closed)
    {
        return;
    }
    if (m_Refusal != 0)
    {
        StartReply(kbHttpText::StatusReply(m_Refusal));
        return;
    }
    if (m_MakeLater)
    {
        // Both flags are set before Submit: m_Replying so that no further request is read and
        // OnLost does not close, m_Waiting so that DeliverLater accepts the text.
        m_Replying = true;
        m_Waiting = true;
        if (!m_Server->Submit(m_Serial, m_Peer, m_Path, std::move(m_MakeLater)))
        {
            m_Waiting = false;
            StartReply(kbHttpText::StatusReply(503));
        }
        // A moved-from function has an unspecified state, so it is emptied explicitly.
        m_MakeLater = nullptr;
        return;
    }
    if (!m_ReplyText.empty())
    {
        const wxScopedCharBuffer utf8 = m_ReplyText.utf8_str();
        m_ReplyText.clear();
        StartTextReply(std::string(utf8.data(), utf8.length()));
        return;
    }
    m_Path = requested;
    StartFileReply();
}

void kbWebServerConnection::SetReplyLater(const wxString& path, std::function<std::string()> make)
{
    m_Path = path;
    m_ReplyText.clear();
    m_MakeLater = std::move(make);
}

void kbWebServerConnection::DeliverLater(const wxString& path, const std::string& text)
{
    if (m_Closed || !m_Waiting)
    {
        return;
    }
    m_Waiting = false;
    m_Path = path;
    m_LastActivity = m_Server->NowMs();
    StartTextReply(text);
}

void kbWebServerConnection::StartTextReply(const std::string& utf8)
{
    m_Pending = utf8;
    m_PendingAt = 0;
    // The length is taken while m_Pending holds the body alone; StartReply then puts the header in
    // front. A 500-byte text with a 150-byte header makes 650 pending bytes and a Content-Length
    // of 500.
    StartReply(kbHttpText::OkHeader(m_Path.utf8_string(), m_Pending.size(), std::time(nullptr)));
}

void kbWebServerConnection::SetReply(const wxString& path, const wxString& text)
{
    m_Path = path;
    m_ReplyText = text;
}

void kbWebServerConnection::StartFileReply()
{
    const std::string relative = kbHttpText::CheckedRelativePath(m_Path.utf8_string());
    struct stat info
    {
    };
    const int fd =
        relative.empty() ? -1 : OpenInsideRoot(m_Server->GetRoot().utf8_string(), relative, info);
    if (fd < 0)
    {
        StartReply(kbHttpText::NotFoundReply());
        return;
    }
    // Set before StartReply, whose pump may reach the file at once. The length comes from the
    // opened file, and the date is its modification time.
    m_File = fd;
    StartReply(kbHttpText::OkHeader(m_Path.utf8_string(), static_cast<std::size_t>(info.st_size),
                                    info.st_mtime));
}

// header may be a whole reply, as from StatusReply. Otherwise the body follows it, from m_Pending
// for a text or from m_File for a file.
void kbWebServerConnection::StartReply(std::string header)
{
    m_Replying = true;
    m_Pending.insert(0, header);
    m_PendingAt = 0;
    m_Buffered = 0;
    m_Written = 0;
    Pump();
}

// Loads the next piece into m_Buffer, first from m_Pending and then from m_File; false means both
// are used up. 2500 pending bytes go as 1024, 1024 and 452.
bool kbWebServerConnection::Refill()
{
    m_Buffered = 0;
    m_Written = 0;
    if (m_PendingAt < m_Pending.size())
    {
        const std::size_t n = std::min(kPiece, m_Pending.size() - m_PendingAt);
        std::memcpy(m_Buffer, m_Pending.data() + m_PendingAt, n);
        m_PendingAt += n;
        m_Buffered = n;
        if (m_PendingAt == m_Pending.size())
        {
            m_Pending.clear();
            m_PendingAt = 0;
        }
        return true;
    }
    if (m_File >= 0)
    {
        const ssize_t n = ::read(m_File, m_Buffer, kPiece);
        if (n > 0)
        {
            m_Buffered = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
        {
            return Refill();
        }
        ::close(m_File);
        m_File = -1;
    }
    return false;
}

void kbWebServerConnection::Pump()
{
    // A short write only pauses the pump until the next writable notification; the idle
    // limit ends a peer that stops reading, so nothing is cut short and the loop never sleeps.
    while (m_Replying && !m_Waiting && !m_Closed)
    {
        if (m_Written == m_Buffered && !Refill())
        {
            Close();
            return;
        }
        // After a short write of 600 of 1024 bytes, the next call sends the remaining 424 from
        // offset 600.
        m_Socket->Write(m_Buffer + m_Written, static_cast<wxUint32>(m_Buffered - m_Written));
        const std::size_t count = m_Socket->LastWriteCount();
        if (count > 0)
        {
            m_Written += count;
            m_LastActivity = m_Server->NowMs();
        }
        if (m_Written < m_Buffered)
        {
            if (m_Socket->Error() && m_Socket->LastError() != wxSOCKET_WOULDBLOCK)
            {
                Close();
            }
            return;
        }
    }
}

// A writable event before a reply starts does nothing, since Pump checks m_Replying.
void kbWebServerConnection::OnWritable()
{
    Pump();
}

void kbWebServerConnection::OnLost()
{
    // The peer may close its sending side and still read the reply under way.
    if (!m_Replying)
    {
        Close();
    }
}

void kbWebServerConnection::Close()
{
    if (m_Closed)
    {
        return;
    }
    // Set before the owner's handler runs, so a nested Close returns at once and sends no second
    // event.
    m_Closed = true;
    m_Replying = false;
    m_Waiting = false;
    if (m_File >= 0)
    {
        ::close(m_File);
        m_File = -1;
    }
    if (m_Socket != nullptr)
    {
        m_Socket->Notify(false);
    }
    if (wxEvtHandler* owner = m_Server->GetOwner())
    {
        wxCommandEvent closed(kbEVT_WEBSERVER_CLOSED, m_Server->GetId());
        closed.SetEventObject(this);
        owner->ProcessEvent(closed);
    }
    // Deletion is queued because callers such as OnReadable still use members after Close returns.
    // The socket is destroyed only with the object, and QueueEvent takes ownership of the event.
    auto* event = new wxCommandEvent(kbEVT_CONNECTION_CLOSED, -1);
    event->SetEventObject(this);
    m_Server->QueueEvent(event);
}
