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
#include "platform/Cp1252.h"

namespace
{
constexpr std::size_t kPiece = 1024;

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
    if (CanonicalPath(wanted) != wanted)
    {
        return -1;
    }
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

kbWebServerConnection::kbWebServerConnection(kbWebServer* server, wxSocketBase* socket)
    : m_server(server), m_socket(socket), m_lastActivity(server->NowMs())
{
}

kbWebServerConnection::~kbWebServerConnection()
{
    if (m_file >= 0)
    {
        ::close(m_file);
    }
    if (m_socket != nullptr)
    {
        m_socket->Notify(false);
        m_socket->SetClientData(nullptr);
        m_socket->Destroy();
    }
}

void kbWebServerConnection::OnReadable()
{
    char chunk[kPiece];
    while (!m_closed && !m_replying)
    {
        m_socket->Read(chunk, sizeof chunk);
        const std::size_t count = m_socket->LastReadCount();
        if (count == 0)
        {
            if (m_socket->Error() && m_socket->LastError() != wxSOCKET_WOULDBLOCK)
            {
                Close();
            }
            return;
        }
        m_lastActivity = m_server->NowMs();
        Feed(chunk, count);
    }
}

void kbWebServerConnection::Feed(const char* data, std::size_t size)
{
    const kbWebServer::Limits& limits = m_server->GetLimits();
    for (std::size_t i = 0; i < size && !m_closed && !m_replying; ++i)
    {
        const char c = data[i];
        if (++m_requestBytes > limits.maxRequestBytes)
        {
            Close();
            return;
        }
        // LF ends a line and CR is dropped, so CR LF split over two reads, or a client that
        // sends bare LF, gives the same lines.
        if (c == '\n')
        {
            std::string line;
            line.swap(m_line);
            HandleLine(line);
        }
        else if (c != '\r')
        {
            m_line.push_back(c);
        }
    }
}

void kbWebServerConnection::HandleLine(const std::string& line)
{
    if (line.empty())
    {
        if (!m_requestLine.empty())
        {
            RequestComplete();
            m_requestLine.clear();
            m_requestBytes = 0;
        }
        return;
    }
    if (m_requestLine.empty())
    {
        m_requestLine = line;
        m_headerLines.clear();
        return;
    }
    if (m_headerLines.size() >= m_server->GetLimits().maxHeaderLines)
    {
        Close();
        return;
    }
    m_headerLines.push_back(wxString::FromUTF8(platform::Cp1252ToUtf8(line)));
}

void kbWebServerConnection::RequestComplete()
{
    // The request line is 8-bit text; browsers send anything else percent-encoded.
    const std::string request = platform::Cp1252ToUtf8(m_requestLine);
    const auto space = request.find(' ');
    const std::string method = request.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : request.substr(space + 1);
    const auto space2 = rest.find(' ');
    const std::string url = rest.substr(0, space2);
    const std::string version =
        space2 == std::string::npos ? std::string() : rest.substr(space2 + 1);
    const auto question = url.find('?');
    const std::string query =
        question == std::string::npos ? std::string() : url.substr(question + 1);
    m_method = wxString::FromUTF8(method);
    m_version = wxString::FromUTF8(version);
    m_path = wxString::FromUTF8(url.substr(0, question));
    m_queryKeys.clear();
    m_queryValues.clear();
    for (const auto& pair : kbHttpText::SplitQuery(query))
    {
        m_queryKeys.push_back(wxString::FromUTF8(pair.key));
        m_queryValues.push_back(wxString::FromUTF8(pair.value));
    }
    HandleRequest();
}

void kbWebServerConnection::HandleRequest()
{
    // Other methods get no reply; the idle limit or the peer's close frees the connection.
    if (m_method != "GET")
    {
        return;
    }
    if (m_file >= 0)
    {
        ::close(m_file);
        m_file = -1;
    }
    if (m_path == "/")
    {
        m_path = "/index.htm";
    }
    m_filePath = m_server->GetRoot() + m_path;
    const wxString requested = m_path;
    m_replyText.clear();
    wxCommandEvent event(kbEVT_WEBSERVER_REQUEST, m_server->GetId());
    event.SetEventObject(this);
    if (wxEvtHandler* owner = m_server->GetOwner())
    {
        owner->ProcessEvent(event);
    }
    if (m_closed)
    {
        return;
    }
    if (!m_replyText.empty())
    {
        const wxScopedCharBuffer utf8 = m_replyText.utf8_str();
        m_pending.assign(utf8.data(), utf8.length());
        m_pendingAt = 0;
        m_replyText.clear();
        StartReply(
            kbHttpText::OkHeader(m_path.utf8_string(), m_pending.size(), std::time(nullptr)));
        return;
    }
    m_path = requested;
    StartFileReply();
}

void kbWebServerConnection::SetReply(const wxString& path, const wxString& text)
{
    m_path = path;
    m_replyText = text;
}

void kbWebServerConnection::StartFileReply()
{
    const std::string relative = kbHttpText::CheckedRelativePath(m_path.utf8_string());
    struct stat info
    {
    };
    const int fd =
        relative.empty() ? -1 : OpenInsideRoot(m_server->GetRoot().utf8_string(), relative, info);
    if (fd < 0)
    {
        StartReply(kbHttpText::NotFoundReply());
        return;
    }
    m_file = fd;
    StartReply(kbHttpText::OkHeader(m_path.utf8_string(), static_cast<std::size_t>(info.st_size),
                                    info.st_mtime));
}

void kbWebServerConnection::StartReply(std::string header)
{
    m_replying = true;
    m_pending.insert(0, header);
    m_pendingAt = 0;
    m_buffered = 0;
    m_written = 0;
    Pump();
}

bool kbWebServerConnection::Refill()
{
    m_buffered = 0;
    m_written = 0;
    if (m_pendingAt < m_pending.size())
    {
        const std::size_t n = std::min(kPiece, m_pending.size() - m_pendingAt);
        std::memcpy(m_buffer, m_pending.data() + m_pendingAt, n);
        m_pendingAt += n;
        m_buffered = n;
        if (m_pendingAt == m_pending.size())
        {
            m_pending.clear();
            m_pendingAt = 0;
        }
        return true;
    }
    if (m_file >= 0)
    {
        const ssize_t n = ::read(m_file, m_buffer, kPiece);
        if (n > 0)
        {
            m_buffered = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
        {
            return Refill();
        }
        ::close(m_file);
        m_file = -1;
    }
    return false;
}

void kbWebServerConnection::Pump()
{
    // A short write only pauses the pump until the next writable notification; the idle
    // limit ends a peer that stops reading, so nothing is cut short and the loop never sleeps.
    while (m_replying && !m_closed)
    {
        if (m_written == m_buffered && !Refill())
        {
            Close();
            return;
        }
        m_socket->Write(m_buffer + m_written, static_cast<wxUint32>(m_buffered - m_written));
        const std::size_t count = m_socket->LastWriteCount();
        if (count > 0)
        {
            m_written += count;
            m_lastActivity = m_server->NowMs();
        }
        if (m_written < m_buffered)
        {
            if (m_socket->Error() && m_socket->LastError() != wxSOCKET_WOULDBLOCK)
            {
                Close();
            }
            return;
        }
    }
}

void kbWebServerConnection::OnWritable()
{
    Pump();
}

void kbWebServerConnection::OnLost()
{
    // The peer may close its sending side and still read the reply under way.
    if (!m_replying)
    {
        Close();
    }
}

void kbWebServerConnection::Close()
{
    if (m_closed)
    {
        return;
    }
    m_closed = true;
    m_replying = false;
    if (m_file >= 0)
    {
        ::close(m_file);
        m_file = -1;
    }
    if (m_socket != nullptr)
    {
        m_socket->Notify(false);
    }
    if (wxEvtHandler* owner = m_server->GetOwner())
    {
        wxCommandEvent closed(kbEVT_WEBSERVER_CLOSED, m_server->GetId());
        closed.SetEventObject(this);
        owner->ProcessEvent(closed);
    }
    auto* event = new wxCommandEvent(kbEVT_CONNECTION_CLOSED, -1);
    event->SetEventObject(this);
    m_server->QueueEvent(event);
}
