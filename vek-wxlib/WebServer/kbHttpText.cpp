/*
 * Checks and takes apart the texts of a request and builds the texts of a reply.
 * CheckedRelativePath turns a request path into one relative to the document root, or into an
 * empty string that callers must treat as a refusal. OkHeader joins ContentType and FormatDate
 * into a header alone, while StatusReply and NotFoundReply return header and body together. The
 * functions share no changing state.
 */
#include "WebServer/kbHttpText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "platform/AdapterTable.h"

namespace kbHttpText
{
namespace
{
// Gives 0 to 15 for a digit of either case ('f' is 5 + 10 = 15) and -1 otherwise, which
// PercentDecode takes as a malformed escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr std::array<const char*, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
} // namespace

std::vector<QueryPair> SplitQuery(std::string_view query)
{
    std::vector<QueryPair> pairs;
    while (!query.empty())
    {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.empty())
        {
            break;
        }
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". Without one, eq is
        // npos and the key is the whole pair.
        const auto eq = pair.find('=');
        QueryPair p;
        p.key = std::string(pair.substr(0, eq));
        if (eq != std::string_view::npos)
        {
            p.value = std::string(pair.substr(eq + 1));
        }
        pairs.push_back(std::move(p));
        if (amp == std::string_view::npos)
        {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return pairs;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must lie inside the text: for "%41", 0 + 2 < 3 holds and the result is 4 *
        // 16 + 1 = 65, "A"; "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0)
            {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Skips the two digits, and the loop's own step skips the percent sign. Decoded
                // bytes are not scanned again: "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string CheckedRelativePath(std::string_view path)
{
    if (path.size() < 2 || path.front() != '/')
    {
        return {};
    }
    for (const char c : path)
    {
        // Plain char may be signed: without the cast the bytes of UTF-8 letters would be negative
        // and be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\' || c == '%')
        {
            return {};
        }
    }
    std::string_view rest = path.substr(1);
    while (true)
    {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // An empty segment covers a trailing slash as well as "//": "/a/" leaves "" after the last
        // separator.
        if (segment.empty() || segment == "." || segment == "..")
        {
            return {};
        }
        if (slash == std::string_view::npos)
        {
            break;
        }
        rest.remove_prefix(slash + 1);
    }
    return std::string(path.substr(1));
}

std::string ContentType(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos)
    {
        return "text/plain";
    }
    const std::string_view ext = last.substr(dot + 1);
    if (ext == "htm")
    {
        return "text/html";
    }
    if (ext == "css")
    {
        return "text/css";
    }
    if (ext == "js")
    {
        return "text/javascript";
    }
    if (ext == "xml")
    {
        return "text/xml";
    }
    if (ext == "gif")
    {
        return "image/gif";
    }
    if (ext == "jpg")
    {
        return "image/jpeg";
    }
    if (ext == "png")
    {
        return "image/png";
    }
    if (ext == "ico")
    {
        return "image/ico";
    }
    return "text/plain";
}

// tm_year counts from 1900 and tm_mon from 0, so the fields 124 and 2 print as March 2024. A
// one-digit day is padded with a space.
std::string FormatDate(std::time_t when)
{
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[96];
    // Names are written by hand so that the program's locale never changes them.
    std::snprintf(buf, sizeof buf, "%s, %2d %s %04d at %02d:%02d:%02d",
                  kDays[static_cast<std::size_t>(tm.tm_wday % 7)], tm.tm_mday,
                  kMonths[static_cast<std::size_t>(tm.tm_mon % 12)], tm.tm_year + 1900, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return buf;
}

std::string OkHeader(std::string_view path, std::size_t length, std::time_t date)
{
    const std::string type = ContentType(path);
    std::string h = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n";
    if (type == "text/xml")
    {
        h += "Pragma: no-cache\r\n";
    }
    h += "Content-Length: " + std::to_string(length) + "\r\n";
    h += "Date: " + FormatDate(date) + "\r\n";
    h += "Connection: close\r\n\r\n";
    return h;
}

const std::string& NotFoundReply()
{
    // The length 79 is written by hand and includes the closing line break, so it must change with
    // the body.
    static const std::string reply =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 79\r\n\r\n"
        "<html><head><title>Not Found</title></head><body>file not found</body></html>\r\n";
    return reply;
}
// Statuses other than 403 and 503 become 400, so number and reason match. The length is counted
// from the body: "Forbidden" and its line break make 11.
std::string StatusReply(int status)
{
    const char* reason = "Bad Request";
    switch (status)
    {
    case 403:
        reason = "Forbidden";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    default:
        status = 400;
        break;
    }
    const std::string body = std::string(reason) + "\r\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

bool IsLocalHost(std::string_view host, const std::vector<std::uint32_t>& localAddresses)
{
    // The first colon is taken, so an IPv6 literal such as "[::1]" leaves ":1]" as its port and is
    // refused.
    const auto colon = host.find(':');
    if (colon != std::string_view::npos)
    {
        const std::string_view port = host.substr(colon + 1);
        // At most five digits reach stoul, so it cannot throw; "99999" passes the digit check and
        // is refused as above 65535.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoul(std::string(port)) > 65535)
        {
            return false;
        }
        host = host.substr(0, colon);
    }
    std::string name(host);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (name == "localhost")
    {
        return true;
    }
    std::uint32_t address = 0;
    if (!platform::ParseIpv4(name, address))
    {
        return false;
    }
    constexpr std::uint32_t kLoopback = 0x7F000001;
    return address == kLoopback ||
           std::find(localAddresses.begin(), localAddresses.end(), address) != localAddresses.end();
}
} // namespace kbHttpText
