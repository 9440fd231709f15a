/*
 * Pins down the text helpers of the web server with literal inputs: splitting and decoding
 * queries, checking paths, choosing content types, building reply headers and judging a Host
 * value. Several tests are tables whose rows run under SCOPED_TRACE, so a failure names its row.
 * Expected replies are compared down to their CR LF and byte counts. The helpers are called
 * directly here, without a server or a connection.
 */
#include "WebServer/kbHttpText.h"

#include <gtest/gtest.h>

namespace
{
TEST(kbHttpText, QuerySplittingStopsAtTheFirstEmptyPair)
{
    struct Case
    {
        const char* query;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    // The split is at the first '=' alone, so "a=b=c" gives a with "b=c". A missing or empty value
    // still makes a pair, but an empty piece between two '&' ends the list and drops b=2.
    const Case cases[] = {
        {"a=1", {{"a", "1"}}},
        {"a=1&&b=2", {{"a", "1"}}},
        {"&a=1", {}},
        {"flag", {{"flag", ""}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"a=1&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"x=%20+y", {{"x", "%20+y"}}},
        {"", {}},
        {"a=1&", {{"a", "1"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query);
        const auto pairs = kbHttpText::SplitQuery(c.query);
        ASSERT_EQ(pairs.size(), c.pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            EXPECT_EQ(pairs[i].key, c.pairs[i].first);
            EXPECT_EQ(pairs[i].value, c.pairs[i].second);
        }
    }
}

TEST(kbHttpText, PercentDecodingKeepsPlusAndMalformedEscapes)
{
    EXPECT_EQ(kbHttpText::PercentDecode("Spot%20left"), "Spot left");
    EXPECT_EQ(kbHttpText::PercentDecode("a+b"), "a+b");
    // The literal is cut in two because a hex escape takes in the hex digits that follow it: the e
    // would become part of \x9F.
    EXPECT_EQ(kbHttpText::PercentDecode("Gr%C3%BC%C3%9Fe"), "Gr\xC3\xBC\xC3\x9F"
                                                            "e");
    EXPECT_EQ(kbHttpText::PercentDecode("100%"), "100%");
    EXPECT_EQ(kbHttpText::PercentDecode("%2"), "%2");
    // A malformed escape stays as it is and decoding goes on behind it, so %41 still becomes A.
    EXPECT_EQ(kbHttpText::PercentDecode("%zz%41"), "%zzA");
}

TEST(kbHttpText, OnlyPlainPathsBelowTheRootAreLookedUp)
{
    EXPECT_EQ(kbHttpText::CheckedRelativePath("/index.htm"), "index.htm");
    EXPECT_EQ(kbHttpText::CheckedRelativePath("/img/logo.png"), "img/logo.png");
    // Two dots matter just as a whole path segment; inside a name they are ordinary characters.
    EXPECT_EQ(kbHttpText::CheckedRelativePath("/a..b.htm"), "a..b.htm");
    // An empty result means refused. Escaped dots and slashes are refused rather than decoded, so
    // the path that was checked is the same text that is later looked up.
    for (const char* bad : {"", "/", "index.htm", "-old/secret.txt", "/..", "/../x", "/a/../x",
                            "/a/..", "..", "/./index.htm", "//etc/passwd", "/a//b", "/a\\..\\b",
                            "/%2e%2e/x", "/a%2Fb", "/a%5cb", "/a\tb", "/dir/"})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(kbHttpText::CheckedRelativePath(bad), "");
    }
    // The length is given because the string would otherwise end at the NUL and "/a" would be
    // tested instead.
    EXPECT_EQ(kbHttpText::CheckedRelativePath(std::string("/a\0b", 4)), "");
}

TEST(kbHttpText, ContentTypeFollowsTheCaseSensitiveExtensionTable)
{
    // Unknown, upper-case and missing extensions fall back to text/plain. In "/a.b/c" the dot
    // belongs to a directory and is no extension.
    const std::pair<const char*, const char*> table[] = {
        {"/index.htm", "text/html"}, {"/a.txt", "text/plain"},
        {"/a.css", "text/css"},      {"/a.js", "text/javascript"},
        {"/a.xml", "text/xml"},      {"/a.gif", "image/gif"},
        {"/a.jpg", "image/jpeg"},    {"/a.png", "image/png"},
        {"/a.ico", "image/ico"},     {"/page.html", "text/plain"},
        {"/LOGO.PNG", "text/plain"}, {"/a.HTM", "text/plain"},
        {"/a.jpeg", "text/plain"},   {"/noext", "text/plain"},
        {"/a.b/c", "text/plain"},    {"./Web/filteredlist.xml", "text/xml"},
    };
    for (const auto& [path, type] : table)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(kbHttpText::ContentType(path), type);
    }
}

TEST(kbHttpText, NotFoundReplyCarriesItsCodeAndThe79ByteBody)
{
    const std::string& reply = kbHttpText::NotFoundReply();
    const auto split = reply.find("\r\n\r\n");
    ASSERT_NE(split, std::string::npos);
    EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.1 404 Not Found");
    const std::string body = reply.substr(split + 4);
    EXPECT_EQ(body.size(), 79u);
    // 77 characters of markup and the closing CR LF make the 79 that Content-Length announces.
    EXPECT_EQ(body,
              "<html><head><title>Not Found</title></head><body>file not found</body></html>\r\n");
    EXPECT_NE(reply.find("\r\nContent-Length: 79\r\n"), std::string::npos);
    EXPECT_EQ(reply.find("Date:"), std::string::npos);
}

TEST(kbHttpText, HeaderLinesComeInOrderWithPragmaForXml)
{
    // The zone is pinned so that the expected hours hold whatever the machine's own setting is. It
    // stays set for later tests in this process.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-12-15 04:05:06 UTC, a Tuesday.
    const std::time_t when = 1797307506;
    EXPECT_EQ(kbHttpText::FormatDate(when), "Tuesday, 15 December 2026 at 04:05:06");
    EXPECT_EQ(kbHttpText::OkHeader("/a.htm", 12, when),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 12\r\n"
              "Date: Tuesday, 15 December 2026 at 04:05:06\r\nConnection: close\r\n\r\n");
    const std::string xml = kbHttpText::OkHeader("/a.xml", 3, when);
    EXPECT_EQ(xml.substr(0, xml.find("Content-Length")),
              "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nPragma: no-cache\r\n");
    // The day of the month is padded with a space.
    EXPECT_EQ(kbHttpText::FormatDate(1796447106), "Saturday,  5 December 2026 at 05:05:06");
}
} // namespace

namespace
{
TEST(kbHttpText, HostMustNameThisMachine)
{
    // This machine: 198.18.0.1 on the show network, 10.0.0.5 on a second adapter.
    const std::vector<std::uint32_t> local = {0xC6120001, 0x0A000005};
    struct Case
    {
        const char* host;
        bool allowed;
    };
    // Loopback and localhost are accepted although the list does not hold them. The port is not
    // compared with the server's own, but it has to be a number in range: 99999, "80a" and an
    // empty port are refused.
    const Case cases[] = {
        {"198.18.0.1", true},
        {"198.18.0.1:8080", true},
        {"10.0.0.5:80", true},
        {"127.0.0.1", true},
        {"127.0.0.1:8080", true},
        {"localhost", true},
        {"LocalHost:8080", true},
        // A name a browser resolved here for another site, or an address of another host.
        {"show.example", false},
        {"show.example:8080", false},
        {"198.18.0.2", false},
        {"127.0.0.2", false},
        {"localhost.", false},
        {"localhost.example", false},
        {"", false},
        {":8080", false},
        {"198.18.0.1:", false},
        {"198.18.0.1:99999", false},
        {"198.18.0.1:80a", false},
        {"198.18.0.1:80:80", false},
        {"198.18.0.256", false},
        {"198.18.0", false},
        {"0xC6120001", false},
        {"[::1]:8080", false},
        {"198.18.0.1 ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(kbHttpText::IsLocalHost(c.host, local), c.allowed);
    }
    // With no known addresses a numeric address is refused, not let through.
    EXPECT_FALSE(kbHttpText::IsLocalHost("198.18.0.1", {}));
}

TEST(kbHttpText, RefusalsAreWholeReplies)
{
    // Content-Length 11 is the nine letters of the word and its CR LF.
    EXPECT_EQ(kbHttpText::StatusReply(403),
              "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n"
              "Connection: close\r\n\r\nForbidden\r\n");
    const std::string busy = kbHttpText::StatusReply(503);
    EXPECT_EQ(busy.substr(0, busy.find("\r\n")), "HTTP/1.1 503 Service Unavailable");
}
} // namespace
