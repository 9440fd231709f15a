/*
 * Assembles HTTP requests from bytes that arrive in pieces of any size. Feed collects characters
 * into a line and calls EndLine at each LF; EndLine stores the request line, then the header
 * lines, and at the empty line builds the finished request. Reading then stops until Next is
 * called.
 */
#include "WebServer/kbHttpRequestReader.h"

#include <cctype>

#include "platform/Cp1252.h"

namespace
{
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        // The cast matters because tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
        {
            return false;
        }
    }
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    {
        text.remove_suffix(1);
    }
    return text;
}
} // namespace

// Gives one value per matching line, in the order received, so repeated headers stay separate.
// Lines without a colon are passed over.
std::vector<std::string> kbHttpRequest::HeaderValues(std::string_view name) const
{
    std::vector<std::string> values;
    for (const std::string& line : headerLines)
    {
        const auto colon = line.find(':');
        if (colon != std::string::npos &&
            SameName(Trimmed(std::string_view(line).substr(0, colon)), name))
        {
            values.emplace_back(Trimmed(std::string_view(line).substr(colon + 1)));
        }
    }
    return values;
}

// Returns how many bytes were used. It stops right after the LF that completes a request, so the
// caller must keep the rest and feed it again after Next.
std::size_t kbHttpRequestReader::Feed(const char* data, std::size_t size)
{
    std::size_t taken = 0;
    while (taken < size && m_State == State::Reading)
    {
        const char c = data[taken++];
        // Counts CR, LF and skipped empty lines too, so a client cannot send empty lines without
        // end.
        if (++m_Bytes > m_Limits.maxBytes)
        {
            m_State = State::TooLarge;
            break;
        }
        // LF ends a line and CR is dropped, so CR LF split over two reads, or a client that
        // sends bare LF, gives the same lines.
        if (c == '\n')
        {
            EndLine();
        }
        else if (c != '\r')
        {
            m_Line.push_back(c);
        }
    }
    return taken;
}

void kbHttpRequestReader::EndLine()
{
    std::string line;
    line.swap(m_Line);
    if (line.empty())
    {
        // Empty lines before a request line are skipped.
        if (m_RequestLine.empty())
        {
            return;
        }
        const std::string request = platform::Cp1252ToUtf8(m_RequestLine);
        const auto space = request.find(' ');
        m_Request = {};
        // Without a space, find gives npos and substr takes the whole line as the method. "GET
        // /a?x=1 HTTP/1.1" splits into GET, /a, the query x=1 and HTTP/1.1.
        m_Request.method = request.substr(0, space);
        const std::string rest =
            space == std::string::npos ? std::string() : request.substr(space + 1);
        const auto space2 = rest.find(' ');
        const std::string target = rest.substr(0, space2);
        m_Request.version = space2 == std::string::npos ? std::string() : rest.substr(space2 + 1);
        const auto question = target.find('?');
        m_Request.path = target.substr(0, question);
        if (question != std::string::npos)
        {
            m_Request.query = kbHttpText::SplitQuery(std::string_view(target).substr(question + 1));
        }
        // Hands the lines over without copying and leaves m_HeaderLines empty, since m_Request was
        // reset above.
        m_Request.headerLines.swap(m_HeaderLines);
        m_RequestLine.clear();
        m_State = State::Complete;
        return;
    }
    // An empty m_RequestLine means that no request has begun, so this line is the request line and
    // does not count towards maxHeaderLines.
    if (m_RequestLine.empty())
    {
        m_RequestLine.swap(line);
        m_HeaderLines.clear();
        return;
    }
    if (m_HeaderLines.size() >= m_Limits.maxHeaderLines)
    {
        m_State = State::TooLarge;
        return;
    }
    m_HeaderLines.push_back(platform::Cp1252ToUtf8(line));
}

void kbHttpRequestReader::Next()
{
    // Only a complete request can be followed by another; TooLarge stays, and Feed then takes
    // nothing more.
    if (m_State != State::Complete)
    {
        return;
    }
    m_Request = {};
    // The byte limit applies to each request, not to the whole connection.
    m_Bytes = 0;
    m_State = State::Reading;
}
