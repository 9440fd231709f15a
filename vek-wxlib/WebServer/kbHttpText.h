#pragma once
// The wx-free pieces of the web server: query splitting, path checks, content types and
// reply headers. Pure functions, callable from any thread.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace kbHttpText
{
struct QueryPair
{
    std::string key;
    std::string value;
};

/// Splits "a=1&b=2" into pairs in order; stops at the first empty pair, so nothing after
/// "&&" or a leading "&" is read. A pair without "=" is a key with an empty value.
std::vector<QueryPair> SplitQuery(std::string_view query);

/// Decodes "%XX" escapes as bytes; "+" stays a plus sign. A malformed escape is kept as it is.
std::string PercentDecode(std::string_view text);

/// The path relative to the document root when it may be looked up, else empty: it must
/// start with "/", hold no "." or ".." segment, no empty segment, no backslash, no control
/// character and no "%" escape (so no encoded separator or dot reaches the file system).
std::string CheckedRelativePath(std::string_view path);

/// Content type by the extension of the path's last component (case-sensitive).
std::string ContentType(std::string_view path);

/// "%A, %e %B %Y at %R:%S" in local time with English names.
std::string FormatDate(std::time_t when);

/// The 200 header: status, type, length, date, "Connection: close", empty line.
std::string OkHeader(std::string_view path, std::size_t length, std::time_t date);

/// The whole Not Found reply, header and 79-byte body.
const std::string& NotFoundReply();

/// A whole short refusal ("403 Forbidden", "503 Service Unavailable"), with a one-line body.
std::string StatusReply(int status);

/// True when a Host header value names this machine: "localhost" (any case) or a dotted
/// IPv4 address that is 127.0.0.1 or one of localAddresses (host byte order), with or
/// without ":port". A name a browser resolved elsewhere (DNS rebinding) is refused.
bool IsLocalHost(std::string_view host, const std::vector<std::uint32_t>& localAddresses);
} // namespace kbHttpText
