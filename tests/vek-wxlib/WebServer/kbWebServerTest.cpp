/*
 * Runs a real web server on a loopback port inside the test's event loop and checks both the bytes
 * its clients receive and what its owner is told. WebServerTest builds a web root in a temporary
 * directory, and RecordingOwner receives the request and closed events and can answer with text.
 * Clients run on other threads while the test thread pumps events, since the server does its work
 * there. A fake clock drives the deadlines, so a test advances it instead of waiting. Many tests
 * finish with Drained, which waits until the server holds no connection.
 */
#include "WebServer/kbWebServer.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <filesystem>
#include <fstream>
#include <random>

#include <wx/app.h>
#include <wx/log.h>

#include "WebServer/kbHttpText.h"
#include "WebServer/kbWebServerConnection.h"
#include "WebServer/kbWebServerEvents.h"
#include "support/ConnectFlood.h"
#include "support/FakeClock.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "vek-wxlib/WebServer/WebClient.h"

namespace
{
namespace fs = std::filesystem;
using testing_support::PumpUntil;

// Every request that expects an answer names this machine.
const std::string kHost = "Host: 127.0.0.1\r\n";

// Records every request and answers the ones it was told to.
class RecordingOwner : public wxEvtHandler
{
public:
    RecordingOwner()
    {
        Bind(kbEVT_WEBSERVER_REQUEST, &RecordingOwner::OnRequest, this);
        Bind(kbEVT_WEBSERVER_CLOSED, [this](wxCommandEvent&) { ++closed; });
    }
    // Copies what the tests look at out of the connection, which the server may have freed by the
    // time they look. The two counters add up over a test, while the texts describe the latest
    // request.
    void OnRequest(wxCommandEvent& event)
    {
        auto* c = dynamic_cast<kbWebServerConnection*>(event.GetEventObject());
        ASSERT_NE(c, nullptr);
        ++requests;
        path = c->GetPath().utf8_string();
        filePath = c->GetFilePath().utf8_string();
        keys.clear();
        values.clear();
        for (std::size_t i = 0; i < c->GetQueryKeys().size(); ++i)
        {
            keys.push_back(c->GetQueryKeys()[i].utf8_string());
            values.push_back(c->GetQueryValues()[i].utf8_string());
        }
        // With no text set the connection is left alone and the server goes on to serve the file
        // from the root.
        if (!replyText.empty())
        {
            c->SetReply(wxString::FromUTF8(replyPath), wxString::FromUTF8(replyText));
        }
    }
    int requests = 0;
    int closed = 0;
    std::string path, filePath;
    std::vector<std::string> keys, values;
    // The path gives the reply its content type and need not name an existing file.
    std::string replyPath, replyText;
};

class WebServerTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // The base class may skip the test, which does not leave this function by itself. TearDown
        // copes with a server that was not created.
        if (IsSkipped())
        {
            return;
        }
        m_Root = m_Temp.File("Web");
        fs::create_directories(m_Root + "/sub");
        // Shares its first letters with the root "Web", so a check that compares bare prefixes
        // would take "Web-old/secret.txt" for a file below the root.
        fs::create_directories(m_Temp.File("Web-old"));
        fs::create_directories(m_Temp.File("outside"));
        Write("index.htm", "<html>index</html>");
        Write("sub/page.htm", "page");
        for (const char* name : {"a.txt", "a.css", "a.js", "a.xml", "a.gif", "a.jpg", "a.png",
                                 "a.ico", "page.html", "LOGO.PNG", "a.HTM", "noext"})
        {
            // Each file holds its own name, so a body shows which file was served.
            Write(name, name);
        }
        std::ofstream(m_Temp.File("Web-old/secret.txt")) << "secret";
        std::ofstream(m_Temp.File("outside/secret.txt")) << "secret";
        // Links that lie inside the root but lead out of it; requests for them have to end as not
        // found.
        fs::create_symlink(m_Temp.File("outside/secret.txt"), m_Root + "/link.txt");
        fs::create_directory_symlink(m_Temp.File("outside"), m_Root + "/linkdir");
        m_Server =
            std::make_unique<kbWebServer>(&m_Owner, 6000, wxString::FromUTF8(m_Root), 0, m_Clock);
        m_Server->SetBindAddress("127.0.0.1");
        // Port 0 has the system pick a free port, read back below, so parallel runs do not
        // collide. The bind address is set first so that this listener is on loopback.
        m_Server->SetPort(0);
        ASSERT_TRUE(m_Server->IsListening());
        m_Port = m_Server->GetPort();
        ASSERT_NE(m_Port, 0);
    }
    void TearDown() override
    {
        // The server goes first; the pumping then delivers what is still queued while the owner
        // exists.
        m_Server.reset();
        testing_support::PumpEvents(0);
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Root + "/" + name, std::ios::binary) << text;
    }
    // Pumps while it waits, because connections are released by events on this thread.
    bool Drained()
    {
        return PumpUntil([&] { return m_Server->GetConnectionCount() == 0; }, 5000);
    }

    testing_support::TempDir m_Temp;
    testing_support::FakeClock m_Clock;
    std::string m_Root;
    RecordingOwner m_Owner;
    // Declared after the owner, the clock and the directory, so it is destroyed before them.
    std::unique_ptr<kbWebServer> m_Server;
    unsigned short m_Port = 0;
};

TEST_F(WebServerTest, RootServesIndexAsHtmlWithTheHeadersInOrder)
{
    const auto reply = webtest::Get(m_Port, "/");
    ASSERT_TRUE(reply.connected);
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_EQ(reply.body, "<html>index</html>");
    const std::string& h = reply.header;
    EXPECT_EQ(h.substr(0, h.find("\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(webtest::HeaderValue(h, "Content-Type"), "text/html");
    EXPECT_EQ(webtest::HeaderValue(h, "Content-Length"), "18");
    EXPECT_EQ(webtest::HeaderValue(h, "Connection"), "close");
    EXPECT_FALSE(webtest::HeaderValue(h, "Date").empty());
    EXPECT_LT(h.find("Content-Type"), h.find("Content-Length"));
    EXPECT_LT(h.find("Content-Length"), h.find("Date"));
    EXPECT_LT(h.find("Date"), h.find("Connection"));
    // The owner sees the path after "/" has been turned into the index page, not the text the
    // client sent.
    EXPECT_EQ(m_Owner.path, "/index.htm");
    EXPECT_EQ(m_Owner.filePath, m_Root + "/index.htm");
    EXPECT_TRUE(Drained());
    // One connection gives one closed event.
    EXPECT_EQ(m_Owner.closed, 1);
}

TEST_F(WebServerTest, CurlSeesTheSameReply)
{
    // The shell lookup decides whether the test can run at all; a machine without curl skips it.
    if (std::system("command -v curl >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "curl is not installed";
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(m_Port);
    // curl has to run off this thread as well: a plain blocking call would stop the event loop
    // that is to answer it.
    const std::string out = webtest::RunPumping("curl -s -i --max-time 10 " + url + "/");
    EXPECT_NE(out.find("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 18\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\r\n\r\n<html>index</html>"), std::string::npos);
    const std::string missing = webtest::RunPumping(
        "curl -s -o /dev/null -w '%{http_code} %{size_download}' " + url + "/x.htm");
    // The second number is the size of the not-found body, 79 bytes, as another client counts it.
    EXPECT_EQ(missing, "404 79");
}

TEST_F(WebServerTest, ExtensionTableDecidesTheContentType)
{
    const std::pair<const char*, const char*> table[] = {
        {"/a.txt", "text/plain"},       {"/a.css", "text/css"},   {"/a.js", "text/javascript"},
        {"/a.xml", "text/xml"},         {"/a.gif", "image/gif"},  {"/a.jpg", "image/jpeg"},
        {"/a.png", "image/png"},        {"/a.ico", "image/ico"},  {"/page.html", "text/plain"},
        {"/LOGO.PNG", "text/plain"},    {"/a.HTM", "text/plain"}, {"/noext", "text/plain"},
        {"/sub/page.htm", "text/html"},
    };
    for (const auto& [path, type] : table)
    {
        SCOPED_TRACE(path);
        const auto reply = webtest::Get(m_Port, path);
        EXPECT_EQ(webtest::HeaderValue(reply.header, "Content-Type"), type);
        EXPECT_EQ(reply.header.find("Pragma: no-cache") != std::string::npos,
                  std::string(type) == "text/xml");
    }
}

TEST_F(WebServerTest, MissingFilesAndEveryWayOutOfTheRootAreNotFound)
{
    // Comparing the whole reply shows that a refused path looks the same to a client as a missing
    // file.
    const std::string notFound =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 79\r\n\r\n"
        "<html><head><title>Not Found</title></head><body>file not found</body></html>\r\n";
    // The list mixes directories, climbing paths, links and escapes. "/%69ndex.htm" would decode
    // to an existing file and is still not found, since paths are not decoded.
    for (const char* target :
         {"/missing.htm", "/sub", "/sub/", "/../Web-old/secret.txt", "/sub/../index.htm", "/..",
          "..", "-old/secret.txt", "/%2e%2e/Web-old/secret.txt", "/sub%2Fpage.htm",
          "/sub\\..\\index.htm", "/link.txt", "/linkdir/secret.txt", "/./index.htm", "//index.htm",
          "/index.htm/", "/%69ndex.htm"})
    {
        SCOPED_TRACE(target);
        const auto reply = webtest::Get(m_Port, target);
        EXPECT_EQ(reply.raw, notFound);
        EXPECT_TRUE(reply.closedByServer);
    }
    EXPECT_TRUE(Drained());
}

TEST_F(WebServerTest, QueryIsSplitButNotDecoded)
{
    struct Case
    {
        const char* target;
        std::vector<std::string> keys;
        std::vector<std::string> values;
    };
    // "/x.xml" does not exist in the root, yet the owner gets its query: the request event comes
    // before the file is looked up. Keys and values are parallel lists, so a repeated k keeps both
    // entries in order.
    const Case cases[] = {
        {"/?a=1", {"a"}, {"1"}},
        {"/x.xml?a=1&&b=2", {"a"}, {"1"}},
        {"/x.xml?&a=1", {}, {}},
        {"/x.xml?flag", {"flag"}, {""}},
        {"/x.xml?a=b=c", {"a"}, {"b=c"}},
        {"/x.xml?k=%20+%C3%BC&k=2", {"k", "k"}, {"%20+%C3%BC", "2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        webtest::Get(m_Port, c.target);
        EXPECT_EQ(m_Owner.keys, c.keys);
        EXPECT_EQ(m_Owner.values, c.values);
    }
    // The query is cut off before "/" is turned into the index page, so it does not hinder that
    // step.
    webtest::Get(m_Port, "/?a=1");
    EXPECT_EQ(m_Owner.path, "/index.htm");
}

TEST_F(WebServerTest, LinesSplitAcrossReadsAreAssembledOnce)
{
    const std::string longHeader = "X-Long: " + std::string(3000, 'x') + "\r\n";
    // The cuts fall inside the query, between CR and LF, and within a long header line. The owner
    // still has to see a single request.
    const auto reply =
        webtest::Fetch(m_Port, {"GET /a.txt?q=", "1 HTTP/1.1\r", "\n", kHost, longHeader.substr(0, 1500),
                                longHeader.substr(1500), "\r", "\n"});
    EXPECT_EQ(reply.body, "a.txt");
    EXPECT_EQ(m_Owner.requests, 1);
    EXPECT_EQ(m_Owner.path, "/a.txt");
    EXPECT_EQ(m_Owner.values, std::vector<std::string>{"1"});
}

TEST_F(WebServerTest, TextReplyCountsUtf8Bytes)
{
    m_Owner.replyPath = m_Root + "/answer.xml";
    m_Owner.replyText = "<a>Gr\xC3\xBC\xC3\x9F"
                        "e</a>";
    const auto reply = webtest::Get(m_Port, "/answer.xml");
    EXPECT_EQ(reply.body, m_Owner.replyText);
    // Counted in bytes: 3 for the opening tag, 7 for the word with its two two-byte letters, and 4
    // for the closing tag make 14, where characters would give 12.
    EXPECT_EQ(webtest::HeaderValue(reply.header, "Content-Length"), "14");
    EXPECT_EQ(webtest::HeaderValue(reply.header, "Content-Type"), "text/xml");
    EXPECT_EQ(webtest::HeaderValue(reply.header, "Pragma"), "no-cache");
}

TEST_F(WebServerTest, LargeFileAndLargeTextArriveWhole)
{
    // More than one send is likely to take, and not a round number, so a lost or repeated last
    // block would show. The fixed seed makes the content the same in each run.
    std::string big(3 * 1024 * 1024 + 517, '\0');
    std::mt19937 random(7);
    for (char& c : big)
    {
        c = static_cast<char>(random());
    }
    Write("big.png", big);
    const auto reply = webtest::Fetch(m_Port, {"GET /big.png HTTP/1.1\r\n" + kHost + "\r\n"}, 20000);
    EXPECT_TRUE(reply.closedByServer);
    EXPECT_EQ(webtest::HeaderValue(reply.header, "Content-Length"), std::to_string(big.size()));
    EXPECT_EQ(reply.body.size(), big.size());
    // Compared as a plain truth value so that a failure does not print three megabytes.
    EXPECT_TRUE(reply.body == big);

    m_Owner.replyPath = "/t.txt";
    m_Owner.replyText = std::string(200000, 'y');
    const auto text = webtest::Get(m_Port, "/t.txt");
    EXPECT_EQ(text.body, m_Owner.replyText);
    EXPECT_TRUE(Drained());
}

TEST_F(WebServerTest, OtherMethodsGetNoReplyAndAreFreedWhenThePeerLeaves)
{
    // The request has no Host line either and still draws no 403: the method is looked at first.
    // The client gives up after 300 ms and closes, which is what frees the connection.
    const auto reply = webtest::Fetch(m_Port, {"POST / HTTP/1.1\r\n\r\n"}, 300);
    EXPECT_TRUE(reply.raw.empty());
    EXPECT_FALSE(reply.closedByServer);
    EXPECT_EQ(m_Owner.requests, 0);
    // The client has gone; the lost notification frees the connection.
    EXPECT_TRUE(Drained());
}

TEST_F(WebServerTest, IdleAndOversizedConnectionsAreClosed)
{
    std::atomic<bool> done{false};
    webtest::Reply idle;
    std::thread client(
        [&]
        {
            // The blank line is missing, so the request stays unfinished and the connection has
            // nothing to answer.
            idle = webtest::Exchange(m_Port, {"GET /index.htm HTTP/1.1\r\n"}, 8000);
            done = true;
        });
    // The server has to have taken the connection before the clock moves; otherwise its accept
    // time would already include the advance.
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetConnectionCount() == 1; }, 5000));
    m_Server->CloseIdleConnections();
    EXPECT_EQ(m_Server->GetConnectionCount(), 1u); // not idle yet
    // One past the limit, because a connection exactly at its limit is still kept.
    m_Clock.Advance(m_Server->GetLimits().idleTimeoutMs + 1);
    m_Server->CloseIdleConnections();
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 8000));
    client.join();
    EXPECT_TRUE(idle.closedByServer);
    EXPECT_TRUE(idle.raw.empty());
    EXPECT_TRUE(Drained());

    // A single header line of 40000 characters goes over what the reader takes. The connection is
    // closed without a reply and the owner hears nothing.
    const std::string huge =
        "GET /index.htm HTTP/1.1\r\nX: " + std::string(40000, 'z') + "\r\n\r\n";
    const auto oversized = webtest::Fetch(m_Port, {huge});
    EXPECT_TRUE(oversized.closedByServer);
    EXPECT_TRUE(oversized.raw.empty());
    EXPECT_EQ(m_Owner.requests, 0);
    EXPECT_TRUE(Drained());
}

TEST_F(WebServerTest, ConnectionsBeyondThePeerCapAreRefused)
{
    kbWebServer::Limits limits = m_Server->GetLimits();
    limits.maxPerPeer = 2;
    // Set while no connection is open, so the new cap applies to the holders from the first one
    // on.
    m_Server->SetLimits(limits);
    std::atomic<int> finished{0};
    std::vector<std::thread> holders;
    for (int i = 0; i < 2; ++i)
    {
        holders.emplace_back(
            [&]
            {
                // Holds its place with an unfinished request for 1.5 seconds and then leaves.
                webtest::Exchange(m_Port, {"GET /index.htm HTTP/1.1\r\n"}, 1500);
                ++finished;
            });
    }
    // Both places have to be taken first, or the next request could still slip in under the cap.
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetConnectionCount() == 2; }, 5000));
    const auto refused = webtest::Get(m_Port, "/index.htm");
    EXPECT_TRUE(refused.closedByServer);
    // A connection over the cap is closed without any reply, unlike the 503 for too many waiting
    // answers.
    EXPECT_TRUE(refused.raw.empty());
    EXPECT_TRUE(PumpUntil([&] { return finished.load() == 2; }, 5000));
    for (auto& h : holders)
    {
        h.join();
    }
    EXPECT_TRUE(Drained());
    // The peer's places are free again once its holders have gone.
    EXPECT_EQ(webtest::Get(m_Port, "/a.txt").body, "a.txt");
}

// With every place taken by requests that never end, a newcomer still gets its answer: the
// connection that has waited longest is closed for it.
TEST_F(WebServerTest, WhenFullTheOldestUnfinishedRequestMakesRoom)
{
    kbWebServer::Limits limits = m_Server->GetLimits();
    limits.maxConnections = 2;
    m_Server->SetLimits(limits);
    std::vector<std::future<webtest::Reply>> holders;
    for (int i = 0; i < 2; ++i)
    {
        holders.push_back(std::async(std::launch::async,
                                     [&] {
                                         return webtest::Exchange(
                                             m_Port, {"GET /index.htm HTTP/1.1\r\n"}, 3000);
                                     }));
        // Waiting for each holder in turn makes the first one the older for certain, and the clock
        // step gives the two different accept times; with equal times the choice would be open.
        ASSERT_TRUE(PumpUntil([&] { return m_Server->GetConnectionCount() == std::size_t(i) + 1; },
                              5000));
        m_Clock.Advance(10);
    }
    EXPECT_EQ(webtest::Get(m_Port, "/a.txt").body, "a.txt");
    // The first holder was closed for it, the second one is still waiting.
    ASSERT_TRUE(PumpUntil(
        [&] { return holders[0].wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000));
    EXPECT_TRUE(holders[0].get().closedByServer);
    // A timeout status here means that the second holder's exchange is still running, so one
    // connection was given up and not both.
    EXPECT_EQ(holders[1].wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    PumpUntil(
        [&] { return holders[1].wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000);
    // This holder ends by its own three-second limit, and by then the pumping above has let the
    // server see it leave.
    holders[1].get();
    EXPECT_TRUE(Drained());
}

// A client that sends its request a byte at a time, each byte well within the idle limit, is
// still closed once the whole request has taken longer than the request deadline.
TEST_F(WebServerTest, TricklingRequestIsCutOffAtTheRequestDeadline)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> closed{false};
    std::thread trickler(
        [&]
        {
            // Uses its own socket because the test has to notice the moment when sending fails,
            // which Exchange does not report.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(m_Port);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            {
                // About 10000 bytes at 20 ms apiece last some 200 seconds, so the text does not
                // run out before the deadline is tested.
                const std::string request = "GET /index.htm HTTP/1.1\r\nX-Slow: " +
                                            std::string(10000, 'x');
                for (std::size_t i = 0; i < request.size() && !stop; ++i)
                {
                    // Sending fails once the closing has reached this side, which can be a byte or
                    // more later; hence the wait for the flag further down.
                    if (::send(fd, &request[i], 1, MSG_NOSIGNAL) != 1)
                    {
                        closed = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            ::close(fd);
        });
    ASSERT_TRUE(PumpUntil([&] { return m_Server->GetConnectionCount() == 1; }, 5000));
    // Three quarter steps leave the request inside its deadline and the fourth, one longer, takes
    // it past.
    const std::uint64_t step = m_Server->GetLimits().requestTimeoutMs / 4;
    for (int i = 0; i < 3; ++i)
    {
        m_Clock.Advance(step);
        // A condition that is never true pumps for the full 100 ms. About five bytes arrive in
        // that time and renew the connection's last activity.
        PumpUntil([] { return false; }, 100); // bytes arrive meanwhile
        m_Server->CloseIdleConnections();
        EXPECT_EQ(m_Server->GetConnectionCount(), 1u) << "closed after " << (i + 1) * step;
    }
    m_Clock.Advance(step + 1);
    PumpUntil([] { return false; }, 100);
    m_Server->CloseIdleConnections();
    EXPECT_TRUE(Drained());
    EXPECT_TRUE(PumpUntil([&] { return closed.load(); }, 5000));
    // Ends the sending loop even if no send failed, so that join returns.
    stop = true;
    trickler.join();
    EXPECT_EQ(m_Owner.requests, 0);
}

TEST_F(WebServerTest, RequestsThatDoNotNameThisMachineAreForbidden)
{
    m_Server->SetLocalAddressSource([] { return std::vector<std::uint32_t>{0xC6120001}; });
    const std::string forbidden = kbHttpText::StatusReply(403);
    struct Case
    {
        const char* what;
        std::string headers;
        bool answered;
    };
    // Two Host lines are refused although the first one alone would pass; otherwise it would be
    // open which of them counts.
    const Case cases[] = {
        {"loopback with port", "Host: 127.0.0.1:8080\r\n", true},
        {"the show network address", "Host: 198.18.0.1\r\n", true},
        {"localhost", "Host: localhost:8080\r\n", true},
        {"a rebound name", "Host: show.example:8080\r\n", false},
        {"another host", "Host: 198.18.0.2\r\n", false},
        {"no Host line", "", false},
        {"two Host lines", "Host: 127.0.0.1\r\nHost: show.example\r\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The counter runs on across the rows, so each row is judged by the difference.
        const int before = m_Owner.requests;
        const auto reply =
            webtest::Fetch(m_Port, {"GET /a.txt HTTP/1.1\r\n" + c.headers + "\r\n"});
        EXPECT_TRUE(reply.closedByServer);
        if (c.answered)
        {
            EXPECT_EQ(reply.body, "a.txt");
            EXPECT_EQ(m_Owner.requests, before + 1);
        }
        else
        {
            EXPECT_EQ(reply.raw, forbidden);
            EXPECT_EQ(m_Owner.requests, before); // the owner never sees it
        }
    }
    EXPECT_TRUE(Drained());
}

// Answers made on the worker thread: the event loop serves other clients meanwhile, answers
// go out when they are ready, and beyond the bound of waiting answers a request is refused
// at once (503) instead of piling up.
TEST_F(WebServerTest, AnswersMadeLaterDoNotHoldTheEventLoop)
{
    std::promise<void> release;
    // A shared future can be waited on by several answers, and each callback keeps its own copy.
    std::shared_future<void> released = release.get_future().share();
    m_Owner.Bind(kbEVT_WEBSERVER_REQUEST,
                 [&](wxCommandEvent& event)
                 {
                     // This handler was bound later and therefore runs before the recording one.
                     // Without Skip the event would end here and the requests would not be
                     // counted.
                     event.Skip();
                     auto* c = dynamic_cast<kbWebServerConnection*>(event.GetEventObject());
                     if (c->GetPath() == "/slow.xml")
                     {
                         c->SetReplyLater("/slow.xml",
                                          [released]
                                          {
                                              // Holds the worker until the test lets go, so the
                                              // answers stay waiting for as long as the checks
                                              // below need.
                                              released.wait();
                                              return std::string("<made>later</made>");
                                          });
                     }
                 });
    std::vector<std::future<webtest::Reply>> slow;
    // Fills this peer's bound exactly; the next late answer is the first one over it.
    for (std::size_t i = 0; i < kbWebServer::kMaxPendingPerPeer; ++i)
    {
        slow.push_back(std::async(std::launch::async,
                                  [&]
                                  {
                                      return webtest::Exchange(
                                          m_Port, {"GET /slow.xml HTTP/1.1\r\n" + kHost + "\r\n"},
                                          10000);
                                  }));
    }
    // The owner has to have seen all of them first, or the request meant to be refused could still
    // get a place.
    ASSERT_TRUE(PumpUntil([&] { return m_Owner.requests == int(slow.size()); }, 5000));
    // Answered while the slow ones are still being made.
    EXPECT_EQ(webtest::Get(m_Port, "/a.txt").body, "a.txt");
    const auto busy = webtest::Get(m_Port, "/slow.xml");
    EXPECT_EQ(busy.raw, kbHttpText::StatusReply(503));
    // The 503 came while the first answer was still held back, so it did not wait for the worker.
    EXPECT_EQ(slow[0].wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release.set_value();
    for (auto& f : slow)
    {
        ASSERT_TRUE(PumpUntil(
            [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
        const auto reply = f.get();
        EXPECT_EQ(reply.body, "<made>later</made>");
        // The type follows the path handed to SetReplyLater; no such file exists in the root.
        EXPECT_EQ(webtest::HeaderValue(reply.header, "Content-Type"), "text/xml");
    }
    EXPECT_TRUE(Drained());
    // The bound counts waiting answers only: once they are out, later ones are taken again.
    EXPECT_EQ(webtest::Get(m_Port, "/slow.xml").body, "<made>later</made>");
}

// The bound of waiting answers is each peer's own: one peer with all its answers waiting
// leaves the others theirs, and the worker takes the peers in turn.
TEST_F(WebServerTest, WaitingAnswersAreBoundPerPeerAndServedInTurn)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The list is filled on the worker thread and read on the test thread, so both sides take the
    // mutex.
    std::mutex orderMutex;
    std::vector<std::string> order;
    m_Owner.Bind(kbEVT_WEBSERVER_REQUEST,
                 [&](wxCommandEvent& event)
                 {
                     event.Skip();
                     auto* c = dynamic_cast<kbWebServerConnection*>(event.GetEventObject());
                     const std::string who = c->GetPeer() == 0x7F000001 ? "busy" : "other";
                     c->SetReplyLater("/list.xml",
                                      [released, who, &orderMutex, &order]
                                      {
                                          released.wait();
                                          std::lock_guard lock(orderMutex);
                                          order.push_back(who);
                                          return "<list>" + who + "</list>";
                                      });
                 });
    const auto ask = [&](std::uint32_t source)
    {
        return std::async(std::launch::async,
                          [this, source]
                          {
                              return webtest::Exchange(
                                  m_Port, {"GET /list.xml HTTP/1.1\r\n" + kHost + "\r\n"},
                                  10000, 30, source);
                          });
    };
    std::vector<std::future<webtest::Reply>> busy;
    for (std::size_t i = 0; i < kbWebServer::kMaxPendingPerPeer; ++i)
    {
        busy.push_back(ask(0x7F000001));
    }
    // With the bound reached for certain, the refusal below cannot depend on which thread
    // connected first.
    ASSERT_TRUE(PumpUntil([&] { return m_Owner.requests == int(busy.size()); }, 5000));
    // The busy peer is at its bound; three other peers are not.
    auto refused = ask(0x7F000001);
    std::vector<std::future<webtest::Reply>> others;
    for (std::uint32_t peer : {0x7F000002u, 0x7F000003u, 0x7F000004u})
    {
        others.push_back(ask(peer));
    }
    ASSERT_TRUE(PumpUntil(
        [&] { return refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000));
    EXPECT_EQ(refused.get().raw, kbHttpText::StatusReply(503));
    // The 4 are the refused request and the three other peers: the owner sees the refused one too,
    // since the refusal comes from its call of SetReplyLater.
    ASSERT_TRUE(PumpUntil([&] { return m_Owner.requests == int(busy.size()) + 4; }, 5000));
    // Let go after every answer is queued; if it came earlier, the order would depend on when the
    // clients arrived.
    release.set_value();
    for (auto* list : {&busy, &others})
    {
        for (auto& f : *list)
        {
            ASSERT_TRUE(PumpUntil(
                [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                5000));
            EXPECT_NE(f.get().body.find("<list>"), std::string::npos);
        }
    }
    // The first busy answer was under way; the other peers' came right after it, not after
    // all of the busy peer's.
    std::lock_guard lock(orderMutex);
    ASSERT_EQ(order.size(), busy.size() + others.size());
    EXPECT_EQ(order.front(), "busy");
    // Looks at the first four entries. The first is "busy", so the three behind it all have to be
    // "other" for the count to be 3.
    EXPECT_EQ(std::count(order.begin(), order.begin() + 1 + static_cast<long>(others.size()),
                         "other"),
              static_cast<long>(others.size()));
    EXPECT_TRUE(Drained());
}

// However fast one peer connects, connections are taken a bounded number per turn of the
// loop, and beyond its share per second a peer's connections are closed at once: a client
// that connects once still gets its answer.
TEST_F(WebServerTest, AConnectFloodIsTakenInTurnsAndOthersAreStillServed)
{
    // Held in an optional so that the test can end the flood at a chosen point with reset.
    std::optional<testing_support::ConnectFlood> flood;
    flood.emplace(m_Port, 0x7F000005);
    // The other client starts when the flood is well under way, not while it is still building up.
    ASSERT_TRUE(PumpUntil([&] { return flood->Connects() > 500; }, 10000));
    auto answer = std::async(std::launch::async,
                             [this]
                             {
                                 return webtest::Exchange(
                                     m_Port, {"GET /a.txt HTTP/1.1\r\n" + kHost + "\r\n"}, 5000,
                                     30, 0x7F000006);
                             });
    ASSERT_TRUE(PumpUntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000));
    EXPECT_EQ(answer.get().body, "a.txt");
    flood.reset();
    // Waits longer than Drained would, since connections left over from the flood still have to be
    // taken and closed.
    EXPECT_TRUE(PumpUntil([&] { return m_Server->GetConnectionCount() == 0; }, 15000));
}

// A main loop kept busy has no idle time, and the toolkit hands out posted events only
// then: what the sockets and the worker posted is served by the owner's own call instead,
// and a long queue does not hold that caller.
TEST_F(WebServerTest, PostedEventsAreServedWithoutTheToolkitsIdleTime)
{
    m_Owner.Bind(kbEVT_WEBSERVER_REQUEST,
                 [&](wxCommandEvent& event)
                 {
                     event.Skip();
                     auto* c = dynamic_cast<kbWebServerConnection*>(event.GetEventObject());
                     if (c->GetPath() == "/later.xml")
                     {
                         c->SetReplyLater("/later.xml", [] { return std::string("<made/>"); });
                     }
                 });
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_NE(app, nullptr);
    // From here until the resume the toolkit holds posted events back. Just EXPECT checks stand in
    // between, because a failed ASSERT would leave the test with the events still suspended.
    app->SuspendProcessingOfPendingEvents();
    const auto ready = [](std::future<webtest::Reply>& f)
    { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    auto unserved = std::async(std::launch::async, [&] { return webtest::Get(m_Port, "/a.txt"); });
    // A counter-check: without ServePending the request has to stay unanswered for 300 ms. The
    // result is kept and judged after the resume.
    const bool answeredWithoutServing = PumpUntil([&] { return ready(unserved); }, 300);

    std::size_t served = 0;
    const auto serve = [&]
    {
        served += m_Server->ServePending();
        // Returns true so that the condition goes on to the future, which makes each turn of the
        // pumping serve once.
        return true;
    };
    EXPECT_TRUE(PumpUntil([&] { return serve() && ready(unserved); }, 5000));
    auto later = std::async(std::launch::async, [&] { return webtest::Get(m_Port, "/later.xml"); });
    EXPECT_TRUE(PumpUntil([&] { return serve() && ready(later); }, 5000));
    app->ResumeProcessingOfPendingEvents();
    EXPECT_FALSE(answeredWithoutServing) << "idle time was not withheld: the test shows nothing";
    EXPECT_EQ(unserved.get().body, "a.txt");
    EXPECT_EQ(later.get().body, "<made/>");
    EXPECT_GT(served, 0u);

    int calls = 0;
    for (int i = 0; i < 100; ++i)
    {
        // Queues calls on the server itself. Nothing pumps between here and ServePending, so the
        // toolkit does not deliver them first.
        m_Server->CallAfter([&calls] { ++calls; });
    }
    const std::size_t first = m_Server->ServePending();
    EXPECT_LT(first, 100u);
    // The returned number has to match the calls that really ran, since the loop below relies on
    // it reaching 0 when the queue is empty.
    EXPECT_EQ(calls, static_cast<int>(first));
    while (m_Server->ServePending() > 0)
    {
    }
    EXPECT_EQ(calls, 100);
    EXPECT_TRUE(Drained());
}

TEST_F(WebServerTest, BusyPortLeavesTheServerWithoutListener)
{
    class Capture : public wxLog
    {
    public:
        std::string text;

    protected:
        void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
        {
            text += msg.utf8_string() + "\n";
        }
    };
    auto* capture = new Capture;
    // The former target is handed back and not deleted, so it can be put back below; after that
    // the capture belongs to the test, which deletes it.
    wxLog* old = wxLog::SetActiveTarget(capture);
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    wxLog::SetVerbose(true);
    RecordingOwner other;
    kbWebServer second(&other, 6000, wxString::FromUTF8(m_Root));
    second.SetBindAddress("127.0.0.1");
    // The fixture's server already listens on this address and port, so opening the second
    // listener has to fail.
    second.SetPort(m_Port);
    // Brings out messages that are still buffered before the text is copied and the target is
    // swapped back.
    wxLog::FlushActive();
    const std::string text = capture->text;
    wxLog::SetActiveTarget(old);
    wxLog::SetLogLevel(oldLevel);
    delete capture;
    EXPECT_FALSE(second.IsListening());
    // Port 0 tells the caller that there is no listener, rather than naming the port that was
    // asked for.
    EXPECT_EQ(second.GetPort(), 0);
#if wxDEBUG_LEVEL >= 1
    EXPECT_NE(text.find("Starting WebServer.."), std::string::npos) << text;
    EXPECT_NE(text.find("WebServer Socket Error.."), std::string::npos) << text;
#endif
    // The first server still answers.
    EXPECT_EQ(webtest::Get(m_Port, "/a.txt").body, "a.txt");
}

TEST_F(WebServerTest, TenThousandRequestsLeaveNoConnectionBehind)
{
    // One peer asking as fast as it can: its share per second is not what is tested here.
    m_Server->SetAcceptLimits({16, 1000000});
    // Taken with the listener already open, so the comparison at the end covers just what the
    // requests added.
    const int fdsBefore = webtest::OpenFdCount();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2500;
    std::atomic<int> ok{0}, failed{0}, finished{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t)
    {
        clients.emplace_back(
            [&]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    // No pause is needed for a single part. The timeout is per request, so one
                    // that hangs is counted as failed and the thread goes on.
                    const auto r =
                        webtest::Exchange(m_Port, {"GET /index.htm HTTP/1.1\r\n" + kHost + "\r\n"}, 5000, 0);
                    (r.body == "<html>index</html>" && r.closedByServer ? ok : failed)++;
                }
                ++finished;
            });
    }
    // All 10000 requests, 2500 from each of 4 threads, are served by this one pumping call.
    EXPECT_TRUE(PumpUntil([&] { return finished.load() == kThreads; }, 240000));
    for (auto& c : clients)
    {
        c.join();
    }
    EXPECT_EQ(ok.load(), kThreads * kPerThread);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_TRUE(Drained());
    // Closed sockets are released at idle time.
    EXPECT_TRUE(PumpUntil([&] { return webtest::OpenFdCount() <= fdsBefore; }, 5000))
        << webtest::OpenFdCount() << " open, " << fdsBefore << " before";
}
} // namespace
