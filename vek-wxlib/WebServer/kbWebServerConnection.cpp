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
    : m_Server(server), m_Socket(socket), m_LastActivity(server->NowMs())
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
            if (m_Socket->Error() && m_Socket->LastError() != wxSOCKET_WOULDBLOCK)
            {
                Close();
            }
            return;
        }
        m_LastActivity = m_Server->NowMs();
        Feed(chunk, count);
    }
}

void kbWebServerConnection::Feed(const char* data, std::size_t size)
{
    const kbWebServer::Limits& limits = m_Server->GetLimits();
    for (std::size_t i = 0; i < size && !m_Closed && !m_Replying; ++i)
    {
        const char c = data[i];
        if (++m_RequestBytes > limits.maxRequestBytes)
        {
            Close();
            return;
        }
        // LF ends a line and CR is dropped, so CR LF split over two reads, or a client that
        // sends bare LF, gives the same lines.
        if (c == '\n')
        {
            std::string line;
            line.swap(m_Line);
            HandleLine(line);
        }
        else if (c != '\r')
        {
            m_Line.push_back(c);
        }
    }
}

void kbWebServerConnection::HandleLine(const std::string& line)
{
    if (line.empty())
    {
        if (!m_RequestLine.empty())
        {
            RequestComplete();
            m_RequestLine.clear();
            m_RequestBytes = 0;
        }
        return;
    }
    if (m_RequestLine.empty())
    {
        m_RequestLine = line;
        m_HeaderLines.clear();
        return;
    }
    if (m_HeaderLines.size() >= m_Server->GetLimits().maxHeaderLines)
    {
        Close();
        return;
    }
    m_HeaderLines.push_back(wxString::FromUTF8(platform::Cp1252ToUtf8(line)));
}

void kbWebServerConnection::RequestComplete()
{
    // The request line is 8-bit text; browsers send anything else percent-encoded.
    const std::string request = platform::Cp1252ToUtf8(m_RequestLine);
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
    m_Method = wxString::FromUTF8(method);
    m_Version = wxString::FromUTF8(version);
    m_Path = wxString::FromUTF8(url.substr(0, question));
    m_QueryKeys.clear();
    m_QueryValues.clear();
    for (const auto& pair : kbHttpText::SplitQuery(query))
    {
        m_QueryKeys.push_back(wxString::FromUTF8(pair.key));
        m_QueryValues.push_back(wxString::FromUTF8(pair.value));
    }
    HandleRequest();
}

void kbWebServerConnection::HandleRequest()
{
    // Other methods get no reply; the idle limit or the peer's close frees the connection.
    if (m_Method != "GET")
    {
        return;
    }
    if (m_File >= 0)
    {
        ::close(m_File);
        m_File = -1;
    }
    if (m_Path == "/")
    {
        m_Path = "/index.htm";
    }
    m_FilePath = m_Server->GetRoot() + m_Path;
    const wxString requested = m_Path;
    m_ReplyText.clear();
    wxCommandEvent event(kbEVT_WEBSERVER_REQUEST, m_Server->GetId());
    event.SetEventObject(this);
    if (wxEvtHandler* owner = m_Server->GetOwner())
    {
        owner->ProcessEvent(event);
    }
    if (m_Closed)
    {
        return;
    }
    if (!m_ReplyText.empty())
    {
        const wxScopedCharBuffer utf8 = m_ReplyText.utf8_str();
        m_Pending.assign(utf8.data(), utf8.length());
        m_PendingAt = 0;
        m_ReplyText.clear();
        StartReply(
            kbHttpText::OkHeader(m_Path.utf8_string(), m_Pending.size(), std::time(nullptr)));
        return;
    }
    m_Path = requested;
    StartFileReply();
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
    m_File = fd;
    StartReply(kbHttpText::OkHeader(m_Path.utf8_string(), static_cast<std::size_t>(info.st_size),
                                    info.st_mtime));
}

void kbWebServerConnection::StartReply(std::string header)
{
    m_Replying = true;
    m_Pending.insert(0, header);
    m_PendingAt = 0;
    m_Buffered = 0;
    m_Written = 0;
    Pump();
}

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
    while (m_Replying && !m_Closed)
    {
        if (m_Written == m_Buffered && !Refill())
        {
            Close();
            return;
        }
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
    m_Closed = true;
    m_Replying = false;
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
    auto* event = new wxCommandEvent(kbEVT_CONNECTION_CLOSED, -1);
    event->SetEventObject(this);
    m_Server->QueueEvent(event);
}
