/*
 * Feeds request text to the reader in pieces of several sizes and checks the requests that come
 * out and the state it ends in. ReadAll shows the loop the reader expects: feed, advance by the
 * count taken, and on Complete take the request and call Next before feeding the rest. The tests
 * vary piece size, header lines and limits around that loop.
 */
#include "WebServer/kbHttpRequestReader.h"

#include <gtest/gtest.h>

namespace
{
using State = kbHttpRequestReader::State;

// Feeds text in pieces of at most step bytes and collects every complete request.
std::vector<kbHttpRequest> ReadAll(kbHttpRequestReader& reader, const std::string& text,
                                   std::size_t step, State* last = nullptr)
{
    std::vector<kbHttpRequest> requests;
    std::size_t at = 0;
    while (at < text.size() && reader.GetState() != State::TooLarge)
    {
        const std::size_t piece = std::min(step, text.size() - at);
        std::size_t used = 0;
        while (used < piece && reader.GetState() != State::TooLarge)
        {
            // Feed may take less than it was offered, because it stops where a request ends; the
            // remaining bytes belong to the next request.
            used += reader.Feed(text.data() + at + used, piece - used);
            if (reader.GetState() == State::Complete)
            {
                requests.push_back(reader.GetRequest());
                reader.Next();
            }
        }
        at += piece;
    }
    // Lets a caller tell a reader that gave up (TooLarge) from one still waiting for bytes
    // (Reading).
    if (last != nullptr)
    {
        *last = reader.GetState();
    }
    return requests;
}

TEST(kbHttpRequestReader, SameRequestWhateverThePieces)
{
    // Starts with an empty line, which is skipped, and ends with a request that has bare LF line
    // ends and no version. The padded header value has to come out trimmed.
    const std::string text = "\r\nGET /filteredlist.xml?filter=a%20b&x HTTP/1.1\r\n"
                             "Host: 198.18.0.1:8080\r\nX-Tessra-Remote:  1 \r\n\r\n"
                             "POST /a\n\n";
    for (const std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, text.size()})
    {
        SCOPED_TRACE(step);
        kbHttpRequestReader reader;
        const auto requests = ReadAll(reader, text, step);
        ASSERT_EQ(requests.size(), 2u);
        const kbHttpRequest& r = requests[0];
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, "/filteredlist.xml");
        EXPECT_EQ(r.version, "HTTP/1.1");
        ASSERT_EQ(r.query.size(), 2u);
        EXPECT_EQ(r.query[0].value, "a%20b");
        EXPECT_EQ(r.query[1].key, "x");
        EXPECT_EQ(r.headerLines.size(), 2u);
        EXPECT_EQ(r.HeaderValues("host"), std::vector<std::string>{"198.18.0.1:8080"});
        EXPECT_EQ(r.HeaderValues("X-TESSRA-REMOTE"), std::vector<std::string>{"1"});
        // Names are compared whole, so the Host line does not answer for a longer name.
        EXPECT_TRUE(r.HeaderValues("Hostname").empty());
        EXPECT_EQ(requests[1].method, "POST");
        EXPECT_EQ(requests[1].version, "");
    }
}

TEST(kbHttpRequestReader, EveryHeaderLineOfANameCounts)
{
    kbHttpRequestReader reader;
    const auto requests =
        ReadAll(reader, "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\nHost:\r\n\r\n", 64);
    ASSERT_EQ(requests.size(), 1u);
    // The empty third value is kept, so a caller can see that a name was repeated.
    EXPECT_EQ(requests[0].HeaderValues("Host"), (std::vector<std::string>{"a", "b", ""}));
}

TEST(kbHttpRequestReader, LimitsEndTheReading)
{
    struct Case
    {
        const char* what;
        std::string text;
        State state;
    };
    kbHttpRequestReader::Limits limits;
    limits.maxBytes = 100;
    limits.maxHeaderLines = 3;
    // In the third row no line is over 100 bytes, but 16 for the request line, 5 for the short
    // line and 90 more make 111. The last row has exactly the three header lines allowed.
    const Case cases[] = {
        {"bytes of one line", "GET /" + std::string(200, 'a'), State::TooLarge},
        {"header lines", "GET / HTTP/1.1\r\na: 1\r\nb: 2\r\nc: 3\r\nd: 4\r\n\r\n", State::TooLarge},
        {"bytes counted from the request line, not per line",
         "GET / HTTP/1.1\r\n" + std::string(3, 'h') + "\r\n" + std::string(90, 'x'),
         State::TooLarge},
        {"within both", "GET / HTTP/1.1\r\na: 1\r\nb: 2\r\nc: 3\r\n\r\n", State::Reading},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        kbHttpRequestReader reader(limits);
        State last{};
        const auto requests = ReadAll(reader, c.text, 5, &last);
        EXPECT_EQ(last, c.state);
        EXPECT_EQ(requests.size(), c.state == State::TooLarge ? 0u : 1u);
    }
    // A new request starts a new count.
    kbHttpRequestReader reader(limits);
    // Each request takes 28 bytes, so ten make 280, well over the limit of 100 if the count were
    // not restarted by Next.
    std::string many;
    for (int i = 0; i < 10; ++i)
    {
        many += "GET /" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    State last{};
    EXPECT_EQ(ReadAll(reader, many, 13, &last).size(), 10u);
    EXPECT_EQ(last, State::Reading);
}
} // namespace
