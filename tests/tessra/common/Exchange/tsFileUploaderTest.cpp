/*
 * Drives the file exchange over real loopback sockets, with serving and fetching stations in one
 * process on one event loop. A test makes stations through the fixture, then pumps the loop until
 * a state, message or reply appears, because nothing is served while the test thread blocks. The
 * server side is also checked by plain clients that read replies into Collected, and the fetching
 * side by a scripted peer on its own thread. Hooks and dialogs write into the fixture's vectors,
 * which the tests compare. Global settings and network services are replaced before stations are
 * made and put back after they are destroyed.
 */
#include "Exchange/tsFileUploader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "support/ConnectFlood.h"
#include "support/ScriptedMessageSink.h"
#include "Settings/tsSettings.h"
#include "Show/tsShow.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

namespace
{
namespace fx = tsFileExchange;
using testing_support::PumpUntil;
using testing_support::ScriptedMessageSink;
using testing_support::TempDir;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kLoopbackNet = 0x7F000001;

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file exists.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteFile(const std::string& path, const std::string& data)
{
    // The temporary stream closes at the end of the statement, so the data is in the file before
    // the next step asks a station to read it. An existing file is truncated.
    std::ofstream(path, std::ios::binary) << data;
}
bool Exists(const std::string& path)
{
    struct stat st{};
    // lstat does not follow links, so a dangling symbolic link counts as existing too.
    return ::lstat(path.c_str(), &st) == 0;
}
// Counts through ls -A, which lists dot files as well, so a leftover hidden temporary file is
// noticed. A folder that does not exist gives 0. The path is put between single quotes and must
// not contain one itself.
std::size_t CountEntries(const std::string& folder)
{
    std::size_t n = 0;
    FILE* p = ::popen(("ls -A '" + folder + "' 2>/dev/null | wc -l").c_str(), "r");
    if (p != nullptr)
    {
        if (std::fscanf(p, "%zu", &n) != 1)
        {
            n = 0;
        }
        ::pclose(p);
    }
    return n;
}
// The length is whatever the caller claims and is not tied to any payload, which lets tests
// announce 0xFFFFFFFF bytes and send none.
Bytes Header(std::uint32_t length, std::uint16_t type)
{
    const auto h = fx::EncodeHeader(length, type);
    return Bytes(h.begin(), h.end());
}
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
    {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}
// A well-formed file: a name record followed by a data record, each with its true length. The name
// ".." with the body "payload" gives lengths 2 and 7.
Bytes FileMessages(const std::string& name, const std::string& body)
{
    return Concat({Header(static_cast<std::uint32_t>(name.size()), fx::TypeName), Text(name),
                   Header(static_cast<std::uint32_t>(body.size()), fx::TypeData), Text(body)});
}

// The server runs on this thread's loop: the handshake waits on another thread, or a full
// accept queue (a flood) is never drained while this one waits to get in.
int ConnectTo(std::uint16_t port, std::uint32_t from = 0)
{
    // Port and address are captured by value, so the connecting thread shares no variables with
    // this frame.
    auto connected =
        std::async(std::launch::async, [=] { return testing_support::ConnectFrom(port, from); });
    // The zero-second wait only polls the future; between polls the loop runs and lets the server
    // accept.
    testing_support::PumpUntil(
        [&] { return connected.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        35000);
    // If the pump gave up first, get() still blocks until the connecting thread returns.
    return connected.get();
}

// The records of a reply as a plain client reads them.
struct Collected : fx::FileSink
{
    bool BeginFile(const std::string& name, std::uint32_t) override
    {
        // A name sent twice is listed twice here, while its content starts again from empty.
        order.push_back(name);
        files[name].clear();
        return true;
    }
    bool FileData(std::span<const std::uint8_t> bytes) override
    {
        // Data belongs to the file begun last, so BeginFile must have been called before;
        // order.back() on an empty vector is undefined.
        files[order.back()].append(bytes.begin(), bytes.end());
        return true;
    }
    bool EndFile() override { return true; }
    // Keeps arrival order and repeats, both of which the map below would lose.
    std::vector<std::string> order;
    std::map<std::string, std::string> files;
};

// Sends a request to the server on port and reads the reply while the toolkit runs.
fx::Outcome Ask(std::uint16_t port, fx::Request request, bool library, Collected& out,
                bool* closedWithoutReply = nullptr, std::uint32_t from = 0)
{
    const int fd = ConnectTo(port, from);
    if (fd < 0)
    {
        // This return leaves closedWithoutReply untouched, so callers must initialise their flag.
        return fx::Outcome::Failed;
    }
    const auto wire = fx::EncodeRequest(request);
    // The encoded request is ten bytes long, and a short send fails the test here rather than as a
    // puzzling time-out later.
    EXPECT_EQ(10, ::send(fd, wire.data(), wire.size(), 0));
    fx::ReplyReader reader;
    // Library replies and show replies are read differently, so the caller states which form to
    // expect; the reader is not told the request.
    library ? reader.StartLibrary() : reader.StartShowFile();
    bool closed = false;
    PumpUntil(
        [&] {
            std::uint8_t buffer[4096];
            // The read must not block: the server answering it runs on this same thread, inside
            // PumpUntil.
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // Zero means the peer closed in an orderly way. With no data waiting recv returns -1,
            // and the loop simply goes on.
            if (n == 0)
            {
                closed = true;
            }
            if (n > 0)
            {
                reader.Feed(std::span(buffer, static_cast<std::size_t>(n)), out);
            }
            return closed || reader.GetOutcome() != fx::Outcome::Pending;
        },
        5000);
    ::close(fd);
    // True only if the peer closed while the reader was still waiting for a result. A reply that
    // finished before the close does not count.
    if (closedWithoutReply != nullptr)
    {
        *closedWithoutReply = closed && reader.GetOutcome() == fx::Outcome::Pending;
    }
    return reader.GetOutcome();
}

class tsFileUploaderTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // When the base class skips the test nothing has been saved yet, and TearDown uses the
        // same check to avoid restoring empty values.
        if (IsSkipped())
        {
            return;
        }
        m_SavedServices = tsNetworkItem::Services();
        // The /8 mask makes the whole of 127.x.x.x local, so tests can use several loopback
        // addresses as distinct local peers.
        SetLocalNet(kLoopbackNet, 0xFF000000);
        m_SavedLibrary = gSettings.FixtureLibraryLocation;
        m_SavedCustom = gSettings.CustomFixtureLibraryLocation;
        // Announcements go to loopback instead of the real network's broadcast addresses.
        gBroadcastAddresses.Publish({"127.0.0.1"});
    }
    void TearDown() override
    {
        // Stations go first, because their hooks write into this fixture and they use the services
        // and settings restored below. The short pump then lets events still queued run out.
        m_Uploaders.clear();
        testing_support::PumpEvents(50);
        if (!IsSkipped())
        {
            tsNetworkItem::Services() = m_SavedServices;
            gSettings.FixtureLibraryLocation = m_SavedLibrary;
            gSettings.CustomFixtureLibraryLocation = m_SavedCustom;
            gBroadcastAddresses.Publish({});
        }
    }
    // Swaps the function that lists the local adapters. Tests also call this after Make and expect
    // the running station to judge peers by the new subnet.
    static void SetLocalNet(std::uint32_t address, std::uint32_t mask)
    {
        tsNetworkItem::Services().localAdapters = [address, mask](std::vector<std::uint32_t>& a,
                                                                  std::vector<std::uint32_t>& m) {
            a = {address};
            m = {mask};
        };
    }

    // A library folder: main file with includes (one inside a subfolder, hostile ones), an
    // extra file, and a custom library beside it.
    void MakeLibrary()
    {
        // The library sits one level below the temporary folder so that "../outside.txt" names a
        // file that really exists. Its absence from a reply then shows a refusal, not a failed
        // read.
        const std::string lib = m_Lib.Path() + "/lib";
        ::mkdir(lib.c_str(), 0700);
        ::mkdir((lib + "/sub").c_str(), 0700);
        // Mixes CRLF and LF line ends and uses a backslash in the subfolder include, so the parser
        // has to cope with each of them.
        WriteFile(lib + "/fixture.txt", "[Library]\r\n#include \"a.txt\"\r\n#include \"sub\\b.txt\"\n"
                                        "#include \"../../../../../../../../../../etc/passwd\"\n#include \"../outside.txt\"\n"
                                        "#include \"missing.txt\"\n");
        WriteFile(lib + "/a.txt", "fixture a");
        // Far larger than the 4096-byte buffer in Ask, so the file has to arrive over many reads.
        WriteFile(lib + "/sub/b.txt", std::string(200000, 'b'));
        // No include line names test.txt, yet the replies are expected to carry it as the last
        // file.
        WriteFile(lib + "/test.txt", "test file");
        WriteFile(m_Lib.Path() + "/outside.txt", "secret");
        gSettings.FixtureLibraryLocation = wxString::FromUTF8(lib + "/fixture.txt");
        const std::string custom = m_Lib.Path() + "/custom";
        ::mkdir(custom.c_str(), 0700);
        WriteFile(custom + "/fixture.txt", "#include \"mine.txt\"\n");
        WriteFile(custom + "/mine.txt", "my fixture");
        WriteFile(custom + "/test.txt", "custom test");
        gSettings.CustomFixtureLibraryLocation = wxString::FromUTF8(custom + "/fixture.txt");
    }

    // Builds a station whose hooks only record what they are asked to do. Without showPath it uses
    // m_Show, so several stations in a test may share that show. The returned reference is valid
    // until m_Uploaders is cleared; later calls do not move the station, as the vector holds
    // pointers.
    tsFileUploader& Make(tsFileUploader::Ports ports, tsFileUploader::Dialogs dialogs = {},
                         const wxString* showPath = nullptr)
    {
        tsFileUploader::Hooks hooks;
        const tsShow* shown = &m_Show;
        if (showPath != nullptr)
        {
            // Held by pointer so that the show's address stays the same when the vector grows.
            m_OtherShows.push_back(std::make_unique<tsShow>());
            m_OtherShows.back()->SetPath(*showPath);
            shown = m_OtherShows.back().get();
        }
        hooks.openShow = [this](const wxString& path) { m_Opened.push_back(path); };
        hooks.reloadLibrary = [this] { ++m_Reloads; };
        hooks.log = [this](const wxString& text) { m_Logged.push_back(text); };
        // Only the two progress callbacks get an empty default; ask and pickFolder stay as the
        // caller left them.
        if (!dialogs.beginProgress)
        {
            dialogs.beginProgress = [](const wxString&, const wxString&) {};
            dialogs.endProgress = [] {};
        }
        m_Uploaders.push_back(
            std::make_unique<tsFileUploader>(*shown, std::move(hooks), std::move(dialogs), ports));
        return *m_Uploaders.back();
    }
    // Spreads one number over separate ports: 30101 serves on 30101, listens on 30201 and
    // announces to 30301. A station therefore does not announce to its own discovery port, and a
    // test that wants a fetcher to hear it overrides announce.
    static tsFileUploader::Ports ServerPorts(std::uint16_t server)
    {
        tsFileUploader::Ports p;
        p.discovery = static_cast<std::uint16_t>(server + 100);
        p.announce = {static_cast<std::uint16_t>(server + 200)};
        p.server = server;
        return p;
    }
    // Searches the lines of every station made in the test since it began, not just those of the
    // latest one.
    bool LoggedContaining(const std::string& part) const
    {
        for (const wxString& line : m_Logged)
        {
            if (line.utf8_string().find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    // A station that fetches: hears announcements on discovery, asks remoteServer.
    tsFileUploader& Fetcher(std::uint16_t discovery, std::uint16_t remoteServer,
                            const std::string& folder, int answer = wxYES,
                            const wxString* showPath = nullptr)
    {
        tsFileUploader::Ports p;
        p.discovery = discovery;
        // With no announce port this station stays silent, so in the pair only the server is
        // discovered.
        p.announce = {};
        // Its own server port must differ from the remote one, since both stations live in this
        // process: discovery 30206 gives 30207, while the server asked is on 30106.
        p.server = static_cast<std::uint16_t>(discovery + 1);
        p.remoteServer = remoteServer;
        tsFileUploader::Dialogs d;
        d.ask = [this, answer](const wxString& caption, const wxString& text, const wxString& yes,
                               const wxString&) {
            // Joins the parts with bars so that a test can compare the whole question as one
            // string.
            m_Asked.push_back(caption + "|" + text + "|" + yes);
            return answer;
        };
        d.pickFolder = [folder](const wxString&) { return wxString::FromUTF8(folder); };
        return Make(p, d, showPath);
    }

    tsNetworkItemServices m_SavedServices;
    wxString m_SavedLibrary;
    wxString m_SavedCustom;
    // m_Lib holds what the serving side offers and m_Target receives the downloads, so a file
    // found in m_Target was transferred unless the test wrote it there.
    TempDir m_Lib;
    TempDir m_Target;
    // The open show of the stations made without a path of their own.
    tsShow m_Show;
    std::vector<std::unique_ptr<tsShow>> m_OtherShows;
    std::vector<wxString> m_Opened;
    std::vector<wxString> m_Logged;
    std::vector<wxString> m_Asked;
    int m_Reloads = 0;
    // Declared last and so destroyed first, before the shows and vectors that the stations and
    // their hooks refer to.
    std::vector<std::unique_ptr<tsFileUploader>> m_Uploaders;
};

TEST_F(tsFileUploaderTest, ServesLibraryInsideItsFolderOnly)
{
    MakeLibrary();
    tsFileUploader& server = Make(ServerPorts(30101));
    ASSERT_TRUE(server.IsActive());
    ASSERT_TRUE(server.IsServing());
    Collected got;
    ASSERT_EQ(fx::Outcome::Done, Ask(30101, fx::Request::Library, true, got));
    // sub/b.txt is sent under its bare name, and the include of missing.txt is passed over without
    // spoiling the reply.
    EXPECT_EQ((std::vector<std::string>{"fixture.txt", "a.txt", "b.txt", "test.txt"}), got.order);
    EXPECT_EQ(std::string(200000, 'b'), got.files["b.txt"]);
    EXPECT_EQ(0u, got.files.count("passwd"));
    EXPECT_EQ(0u, got.files.count("outside.txt"));
    // The log lines show that the two files were left out for leaving the folder, not because they
    // could not be read.
    EXPECT_TRUE(LoggedContaining("etc/passwd\" leaves the library folder"));
    EXPECT_TRUE(LoggedContaining("../outside.txt\" leaves the library folder"));

    // The custom library brings its own test file.
    Collected custom;
    // A second connection to the same server, which shows that one finished reply does not end its
    // service.
    ASSERT_EQ(fx::Outcome::Done, Ask(30101, fx::Request::CustomLib, true, custom));
    EXPECT_EQ((std::vector<std::string>{"fixture.txt", "mine.txt", "test.txt"}), custom.order);
    EXPECT_EQ("custom test", custom.files["test.txt"]);
}

TEST_F(tsFileUploaderTest, NotAvailableReplies)
{
    MakeLibrary();
    Make(ServerPorts(30102));
    // Each case asks for something the server cannot offer. m_Show has no path yet, which is what
    // makes the Patchlist case fail here and succeed further down.
    const struct
    {
        const char* what;
        fx::Request request;
        bool library;
    } cases[] = {
        {"no show open", fx::Request::Patchlist, false},
        {"unknown request", fx::Request::Unknown, false},
        {"no GDTF folder", fx::Request::Gdtf, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Collected got;
        EXPECT_EQ(fx::Outcome::NotAvailable, Ask(30102, c.request, c.library, got));
    }
    // A library of more files than the count byte holds is not sent half announced.
    std::string main;
    // One byte counts to 255, so 256 included files are too many even before the main file is
    // added.
    for (int i = 0; i < 256; ++i)
    {
        const std::string name = "f" + std::to_string(i) + ".txt";
        WriteFile(m_Lib.Path() + "/lib/" + name, "x");
        main += "#include \"" + name + "\"\n";
    }
    // Replaces the main file under a running server; the expected refusal depends on the library
    // being read anew for the request.
    WriteFile(m_Lib.Path() + "/lib/fixture.txt", main);
    Collected got;
    EXPECT_EQ(fx::Outcome::NotAvailable, Ask(30102, fx::Request::Library, true, got));
    EXPECT_TRUE(LoggedContaining("more than a reply can announce"));

    // The open show goes as it lies on disk.
    m_Show.SetPath(wxString::FromUTF8(m_Lib.Path() + "/show.tsl"));
    WriteFile(m_Lib.Path() + "/show.tsl", "<Tessra version=\"4.0\"/>");
    Collected show;
    EXPECT_EQ(fx::Outcome::Done, Ask(30102, fx::Request::Patchlist, false, show));
    EXPECT_EQ("<Tessra version=\"4.0\"/>", show.files["show.tsl"]);
}

TEST_F(tsFileUploaderTest, PeersOutsideTheLocalSubnetAreRefused)
{
    MakeLibrary();
    Make(ServerPorts(30103));
    SetLocalNet(0x0A000001, 0xFF000000); // 10.0.0.1/8: loopback is no local subnet now
    Collected got;
    bool closed = false;
    // The outcome is not checked, because a refused peer gets no reply at all; the flag tells that
    // silent close apart from a time-out.
    Ask(30103, fx::Request::Library, true, got, &closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(got.order.empty());
    EXPECT_TRUE(LoggedContaining("not on a local subnet"));
}

// Slow peers cannot take the exchange from others: one host holds a few connections, a
// trickled request is cut off after its deadline however it trickles, when every place is
// taken the oldest unfinished one gives way, and refusals are logged once per peer.
TEST_F(tsFileUploaderTest, TricklingPeersLeaveRoomForOthers)
{
    MakeLibrary();
    tsFileUploader& server = Make(ServerPorts(30104));
    const auto countLogged = [this](const std::string& part) {
        return std::count_if(m_Logged.begin(), m_Logged.end(), [&](const wxString& line) {
            return line.utf8_string().find(part) != std::string::npos;
        });
    };
    // Only an orderly close makes recv return 0. On an open connection with nothing to read it
    // returns -1, so the check does not block.
    const auto isClosed = [](int fd) {
        std::uint8_t b = 0;
        return ::recv(fd, &b, 1, MSG_DONTWAIT) == 0;
    };
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i)
    {
        slow.push_back(ConnectTo(30104, kLoopbackNet));
        ASSERT_GE(slow.back(), 0);
        ASSERT_EQ(1, ::send(slow.back(), "\x01", 1, 0));
    }
    testing_support::PumpEvents(200);
    int held = 0;
    for (int fd : slow)
        held += isClosed(fd) ? 0 : 1;
    EXPECT_EQ(held, static_cast<int>(tsFileUploader::MaxPerPeer));
    // Many connections were turned away but only one line may be logged, or a busy peer could fill
    // the log.
    EXPECT_EQ(countLogged("too many connections from 127.0.0.1"), 1);

    Collected got;
    EXPECT_EQ(fx::Outcome::Done,
              Ask(30104, fx::Request::Library, true, got, nullptr, kLoopbackNet + 1));
    EXPECT_EQ("fixture a", got.files["a.txt"]);

    // Four peers fill every place; a fifth still gets served, the oldest waiting one closes.
    std::vector<int> fill;
    for (std::uint32_t host = 10; host < 14; ++host)
        for (std::size_t i = 0; i < tsFileUploader::MaxPerPeer; ++i)
            fill.push_back(ConnectTo(30104, kLoopbackNet - 1 + host));
    testing_support::PumpEvents(200);
    Collected other;
    EXPECT_EQ(fx::Outcome::Done,
              Ask(30104, fx::Request::Library, true, other, nullptr, kLoopbackNet + 20));
    int evicted = 0;
    for (int fd : slow)
        evicted += isClosed(fd) ? 1 : 0;
    // The count includes connections already refused in the first step. More than 36 of 40 means
    // that at most three of the slow ones are still open.
    EXPECT_GT(evicted, 36) << "the oldest waiting connections gave way";

    // The deadline runs from the accept, not from the last byte.
    for (int second = 0; second < tsFileUploader::RequestTimeoutMs / 1000; ++second)
    {
        for (int fd : fill)
            ::send(fd, "\x01", 1, MSG_DONTWAIT);
        testing_support::PumpEvents(20);
        server.Tick();
    }
    testing_support::PumpEvents(100);
    for (int fd : fill)
        EXPECT_TRUE(isClosed(fd));
    for (int fd : slow)
        ::close(fd);
    for (int fd : fill)
        ::close(fd);
}

// A peer that connects as fast as it can holds neither the interface thread nor the places
// of others: connections are taken a few per turn of the loop, the flooding peer's beyond its
// share per second are closed at once, and a station asking meanwhile is served.
TEST_F(tsFileUploaderTest, AConnectFloodNeitherHoldsTheLoopNorShutsOthersOut)
{
    MakeLibrary();
    Make(ServerPorts(30110));
    testing_support::ConnectFlood flood(30110, kLoopbackNet + 4);
    // The longest time between two turns of the loop while the flood runs.
    long longestMs = 0;
    auto last = std::chrono::steady_clock::now();
    const auto until = last + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until)
    {
        testing_support::PumpEvents(1);
        const auto now = std::chrono::steady_clock::now();
        // Keeps the worst gap, not the average, since a single long stall is what would freeze the
        // interface.
        longestMs = std::max<long>(
            longestMs,
            std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
    }
    // Guards the next check: the short gaps mean something only if connections really came in
    // quickly, here over 100 a second for two seconds.
    EXPECT_GT(flood.Connects(), 200);
    EXPECT_LT(longestMs, 500) << flood.Connects() << " connects";
    Collected got;
    EXPECT_EQ(fx::Outcome::Done,
              Ask(30110, fx::Request::Library, true, got, nullptr, kLoopbackNet + 5));
    EXPECT_EQ("fixture a", got.files["a.txt"]);
    EXPECT_TRUE(LoggedContaining("too many connections from 127.0.0.5"));
}

TEST_F(tsFileUploaderTest, OnlyIdentityDatagramsFromLocalPeersAnnounce)
{
    tsFileUploader::Ports p;
    p.discovery = 30204;
    p.announce = {};
    p.server = 30104;
    tsFileUploader& station = Make(p);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(30204);
    to.sin_addr.s_addr = htonl(kLoopbackNet);
    // Pumps for a fixed time because the first two datagrams should change nothing, which leaves
    // no state to wait for.
    auto send = [&](const Bytes& datagram) {
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
        testing_support::PumpEvents(150);
    };
    // Breaks one condition at a time: here the sender is local but the content is wrong, next the
    // content is right but the sender is not local. Only the last datagram meets both.
    send(Text("x"));
    EXPECT_EQ(fx::State::Idle, station.GetState());
    SetLocalNet(0x0A000001, 0xFF000000);
    const auto& id = fx::IdentityBlock();
    send(Bytes(id.begin(), id.end()));
    EXPECT_EQ(fx::State::Idle, station.GetState()); // an unreachable sender changes nothing
    EXPECT_TRUE(station.GetServerAddress().empty());
    {
        // The sink catches the message box in this block, so the request can be made without a
        // user to dismiss it.
        ScriptedMessageSink sink;
        station.RequestShowFile();
        ASSERT_EQ(1u, sink.Shown().size());
        EXPECT_EQ("No server found on the network", sink.Shown()[0].text);
    }
    SetLocalNet(kLoopbackNet, 0xFF000000);
    send(Bytes(id.begin(), id.end()));
    EXPECT_EQ(fx::State::ServerKnown, station.GetState());
    EXPECT_EQ("127.0.0.1", station.GetServerAddress());
    ::close(fd);
}

TEST_F(tsFileUploaderTest, AnnouncesOncePerSecondUnlessPaused)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(30305);
    at.sin_addr.s_addr = htonl(kLoopbackNet);
    // Bound before the station exists, so its first announcement cannot be lost.
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at));
    tsFileUploader::Ports p;
    p.discovery = 30205;
    p.announce = {30305};
    p.server = 30105;
    tsFileUploader& station = Make(p);
    // Empties the socket's queue, so each call returns only what came since the last one. The
    // buffer is 64 bytes and a longer datagram would be cut to that.
    auto received = [fd] {
        std::vector<Bytes> got;
        std::uint8_t buffer[64];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        {
            got.emplace_back(buffer, buffer + n);
        }
        return got;
    };
    // The test calls Tick itself and never runs the event loop, so no timer adds announcements and
    // the count is exact.
    station.Tick();
    const auto first = received();
    ASSERT_EQ(1u, first.size());
    const auto& id = fx::IdentityBlock();
    EXPECT_EQ(Bytes(id.begin(), id.end()), first[0]);
    station.SetPaused(true);
    station.Tick();
    EXPECT_TRUE(received().empty());
    ::close(fd);
}

TEST_F(tsFileUploaderTest, FixtureLibraryThenCustomLibraryArriveAndAreSet)
{
    MakeLibrary();
    const wxString customBefore = gSettings.CustomFixtureLibraryLocation;
    tsFileUploader::Ports serverPorts = ServerPorts(30106);
    // Points the server's announcements at the fetcher's discovery port; the default of server +
    // 200 is the same number, but here the link between the two is visible.
    serverPorts.announce = {30206};
    Make(serverPorts);
    tsFileUploader& fetcher = Fetcher(30206, 30106, m_Target.Path());
    // Nothing is sent by hand: the server's own periodic announcement has to arrive, hence a wait
    // of several seconds.
    ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::ServerKnown; }, 3000));
    ScriptedMessageSink sink;
    fetcher.RequestFixtureLibrary();
    ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::Idle; }, 5000));
    EXPECT_TRUE(sink.Shown().empty());
    const std::string folder = m_Target.Path() + "/Fixture Library";
    EXPECT_EQ("fixture a", ReadFile(folder + "/a.txt"));
    EXPECT_EQ(std::string(200000, 'b'), ReadFile(folder + "/b.txt"));
    EXPECT_EQ("test file", ReadFile(folder + "/test.txt"));
    // The four are fixture.txt, a.txt, b.txt and test.txt; b.txt lies directly in the folder
    // because the subfolder is not rebuilt.
    EXPECT_EQ(4u, CountEntries(folder)); // no temporary file left, nothing from outside
    EXPECT_FALSE(Exists(m_Target.Path() + "/passwd"));
    EXPECT_EQ(wxString::FromUTF8(folder + "/fixture.txt"), gSettings.FixtureLibraryLocation);
    EXPECT_EQ(1, m_Reloads);
    ASSERT_EQ(1u, m_Asked.size());
    EXPECT_EQ("Download Fixture Library|Download from: 127.0.0.1?|Download and set Path",
              m_Asked[0]);
    // After the first download the custom library is only armed. Its path must not change until
    // its files have arrived.
    EXPECT_TRUE(fetcher.HasFollowUp());
    EXPECT_EQ(customBefore, gSettings.CustomFixtureLibraryLocation);

    // The next announcement brings the custom library from the same station, unasked.
    ASSERT_TRUE(PumpUntil([&] { return !fetcher.HasFollowUp(); }, 3000));
    // Accepts ServerKnown as well as Idle, relying on the order of the enum: another announcement
    // may move the station on from Idle between two polls.
    ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() <= fx::State::ServerKnown; }, 5000));
    const std::string custom = m_Target.Path() + "/Custom Fixture Library";
    EXPECT_EQ("my fixture", ReadFile(custom + "/mine.txt"));
    EXPECT_EQ(wxString::FromUTF8(custom + "/fixture.txt"), gSettings.CustomFixtureLibraryLocation);
    EXPECT_EQ(2, m_Reloads);
    // Still the single question from the first download, which shows that the follow-up used the
    // earlier answer.
    EXPECT_EQ(1u, m_Asked.size());
    EXPECT_TRUE(sink.Shown().empty());
}

TEST_F(tsFileUploaderTest, ShowFileArrivesAndOpensOrReportsNoShow)
{
    tsFileUploader::Ports serverPorts = ServerPorts(30107);
    serverPorts.announce = {30207};
    Make(serverPorts);
    tsFileUploader& fetcher = Fetcher(30207, 30107, m_Target.Path());
    ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::ServerKnown; }, 3000));
    {
        ScriptedMessageSink sink;
        fetcher.RequestShowFile();
        ASSERT_TRUE(PumpUntil([&] { return !sink.Shown().empty(); }, 5000));
        EXPECT_EQ("No file loaded in the server", sink.Shown()[0].text);
        // A finished request forgets the server, so the second attempt below has to wait for a new
        // announcement before it can ask.
        EXPECT_EQ(fx::State::Idle, fetcher.GetState());
        EXPECT_FALSE(fetcher.HasFollowUp());
    }
    // Both stations share m_Show, so this is the open show of each. The file lies in m_Lib and the
    // download goes to m_Target, so the equal names do not collide.
    m_Show.SetPath(wxString::FromUTF8(m_Lib.Path() + "/gala.tsl"));
    WriteFile(m_Lib.Path() + "/gala.tsl", "<Tessra/>");
    ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::ServerKnown; }, 3000));
    ScriptedMessageSink sink;
    fetcher.RequestShowFile();
    ASSERT_TRUE(PumpUntil([&] { return !m_Opened.empty(); }, 5000));
    EXPECT_EQ(wxString::FromUTF8(m_Target.Path() + "/gala.tsl"), m_Opened[0]);
    EXPECT_EQ("<Tessra/>", ReadFile(m_Target.Path() + "/gala.tsl"));
    EXPECT_TRUE(sink.Shown().empty());
}

// The fetching station has a show of the same name open in the folder it picks: its file
// stays as it is and the incoming one lands beside it, whichever answer was given and however
// many times it comes.
TEST_F(tsFileUploaderTest, IncomingShowNeverReplacesTheOpenShowsFile)
{
    // m_Show belongs to the serving side here; each fetcher gets its own open show through the
    // path in its case.
    m_Show.SetPath(wxString::FromUTF8(m_Lib.Path() + "/stage.tsl"));
    WriteFile(m_Lib.Path() + "/stage.tsl", "<Tessra>theirs</Tessra>");
    const std::string mine = m_Target.Path() + "/stage.tsl";
    WriteFile(mine, "<Tessra>mine</Tessra>");
    WriteFile(m_Target.Path() + "/other.tsl", "<Tessra>other</Tessra>");
    // The order of the cases matters, because the files stay in m_Target: the first download takes
    // the plain "from" name, the second finds it taken and gets 2, the third gets 3. The folder x
    // in the longer path does not exist, so asking the file system to resolve that path would
    // fail. The last case replaces stage.tsl, which is allowed since another show is open.
    const struct
    {
        const char* what;
        wxString open; // the fetcher's open show
        int answer;
        const char* lands;
    } cases[] = {
        {"download", wxString::FromUTF8(mine), wxNO, "stage (from 127.0.0.1).tsl"},
        {"download and open", wxString::FromUTF8(mine), wxYES, "stage (from 127.0.0.1, 2).tsl"},
        {"through a longer path", wxString::FromUTF8(m_Target.Path() + "/./x/../stage.tsl"), wxNO,
         "stage (from 127.0.0.1, 3).tsl"},
        {"another show open", wxString::FromUTF8(m_Target.Path() + "/other.tsl"), wxNO,
         "stage.tsl"},
    };
    std::uint16_t port = 30120;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++port;
        tsFileUploader::Ports serverPorts = ServerPorts(port);
        serverPorts.announce = {static_cast<std::uint16_t>(port + 200)};
        Make(serverPorts);
        tsFileUploader& fetcher = Fetcher(static_cast<std::uint16_t>(port + 200), port,
                                          m_Target.Path(), c.answer, &c.open);
        ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::ServerKnown; }, 3000));
        // Filled by earlier cases, so it is emptied for the count below to cover this case alone.
        m_Opened.clear();
        ScriptedMessageSink sink;
        fetcher.RequestShowFile();
        ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::Idle; }, 5000));
        const std::string landed = m_Target.Path() + "/" + c.lands;
        EXPECT_EQ("<Tessra>theirs</Tessra>", ReadFile(landed));
        const bool beside = std::string(c.lands) != "stage.tsl";
        if (beside)
        {
            EXPECT_EQ("<Tessra>mine</Tessra>", ReadFile(mine));
            EXPECT_TRUE(LoggedContaining("was kept as"));
        }
        if (c.answer == wxYES)
        {
            ASSERT_EQ(1u, m_Opened.size());
            EXPECT_EQ(wxString::FromUTF8(landed), m_Opened[0]);
            EXPECT_TRUE(sink.Shown().empty());
        }
        else
        {
            EXPECT_TRUE(m_Opened.empty());
            // With the answer wxNO nothing is opened, so a message is the user's only way to learn
            // the changed name. A file that kept its name needs no message.
            ASSERT_EQ(beside ? 1u : 0u, sink.Shown().size());
            if (beside)
            {
                EXPECT_NE(std::string::npos,
                          sink.Shown()[0].text.utf8_string().find(c.lands));
            }
        }
        // Destroys both stations of this case, so they no longer announce or listen when the next
        // pair starts.
        m_Uploaders.clear();
        testing_support::PumpEvents(20);
    }
}

// A peer on the server port that answers with the bytes given, in chunks of the given size.
class HostileServer
{
public:
    // Binds and listens before the thread starts, so a client that connects at once is queued
    // instead of refused. It serves a single connection.
    HostileServer(std::uint16_t port, Bytes reply, std::size_t chunk)
    {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(kLoopbackNet);
        EXPECT_EQ(0, ::bind(m_Fd, reinterpret_cast<sockaddr*>(&at), sizeof at));
        ::listen(m_Fd, 1);
        m_Thread = std::thread([this, reply = std::move(reply), chunk] {
            const int c = ::accept(m_Fd, nullptr, nullptr);
            if (c < 0)
            {
                return;
            }
            // Turns off the merging of small writes, so a chunk of one byte can travel as a
            // segment of its own.
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Reads the full ten-byte request before answering, so the reply does not overtake the
            // question.
            std::uint8_t request[10];
            ::recv(c, request, sizeof request, MSG_WAITALL);
            for (std::size_t at = 0; at < reply.size() && !m_Stop; at += chunk)
            {
                ::send(c, reply.data() + at, std::min(chunk, reply.size() - at), MSG_NOSIGNAL);
                // The pause keeps tiny chunks apart; larger ones are sent without delay.
                if (chunk < 8)
                {
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                }
            }
            // Holds the connection open after the last byte. The client sees no close, so a reply
            // that is cut short can end only by the client's own time-out.
            while (!m_Stop)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::close(c);
        });
    }
    ~HostileServer()
    {
        // Set before the shutdown so that the thread's loops end, while the shutdown wakes an
        // accept that no client answered. The socket is closed only after the join, when the
        // thread no longer uses it.
        m_Stop = true;
        ::shutdown(m_Fd, SHUT_RDWR);
        m_Thread.join();
        ::close(m_Fd);
    }

private:
    int m_Fd = -1;
    // Atomic because the destructor sets it on one thread while the serving thread reads it.
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

TEST_F(tsFileUploaderTest, HostileRepliesFailWithoutLeavingFiles)
{
    // Replies with ok set must produce exactly the file in lands; the others must leave nothing.
    // "../../x.tsl" is reduced to its last part, while ".." leaves no usable name. The cut case
    // announces 100 bytes and sends 11.
    const struct
    {
        const char* what;
        Bytes reply;
        std::size_t chunk;
        bool ok;
        const char* lands;
    } cases[] = {
        {"length 0xFFFFFFFF",
         Concat({Header(4, fx::TypeName), Text("a.ts"), Header(0xFFFFFFFF, fx::TypeData)}), 64,
         false, nullptr},
        {"huge name", Header(0xFFFFFFFF, fx::TypeName), 64, false, nullptr},
        {"traversing name", FileMessages("../../x.tsl", "payload"), 64, true, "x.tsl"},
        {"name of dots", FileMessages("..", "payload"), 64, false, nullptr},
        {"one byte per segment", FileMessages("slow.tsl", std::string(300, 's')), 1, true,
         "slow.tsl"},
        {"cut inside the data", Concat({Header(1, fx::TypeName), Text("c"), Header(100, fx::TypeData),
                                        Text("only a part")}),
         64, false, nullptr},
    };
    std::uint16_t port = 30400;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++port;
        TempDir target;
        // The target is one level inside the temporary folder, so that a file written beside it
        // shows up in the count at the end of the case.
        const std::string folder = target.Path() + "/in";
        ::mkdir(folder.c_str(), 0700);
        HostileServer peer(port, c.reply, c.chunk);
        tsFileUploader& fetcher =
            Fetcher(static_cast<std::uint16_t>(port + 200), port, folder, wxNO);
        // It hears an announcement from loopback.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port + 200));
        to.sin_addr.s_addr = htonl(kLoopbackNet);
        // The scripted peer does not announce itself, so the test sends the identity datagram on
        // its behalf.
        const auto& id = fx::IdentityBlock();
        ::sendto(fd, id.data(), id.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(fd);
        ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::ServerKnown; }, 2000));
        ScriptedMessageSink sink;
        fetcher.RequestShowFile();
        if (c.ok)
        {
            ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::Idle; }, 8000));
            EXPECT_TRUE(sink.Shown().empty());
            EXPECT_TRUE(Exists(folder + "/" + c.lands));
            EXPECT_EQ(1u, CountEntries(folder));
        }
        else
        {
            // The cut reply ends by the time-out; the rest at once.
            for (int i = 0; i < 31 && sink.Shown().empty(); ++i)
            {
                PumpUntil([&] { return !sink.Shown().empty(); }, 100);
                if (sink.Shown().empty())
                {
                    fetcher.Tick();
                }
            }
            ASSERT_EQ(1u, sink.Shown().size());
            EXPECT_EQ("Downloading File Failed..", sink.Shown()[0].text);
            // The data received before the failure must be gone too, not just the final file name.
            EXPECT_EQ(0u, CountEntries(folder));
        }
        EXPECT_EQ(1u, CountEntries(target.Path())); // nothing beside the target folder
        EXPECT_TRUE(m_Opened.empty());
        m_Uploaders.clear();
    }
}

TEST_F(tsFileUploaderTest, BusyAndCancelledRequests)
{
    tsFileUploader::Ports serverPorts = ServerPorts(30108);
    serverPorts.announce = {30208};
    Make(serverPorts);
    tsFileUploader& fetcher = Fetcher(30208, 30108, m_Target.Path(), wxCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return fetcher.GetState() == fx::State::ServerKnown; }, 3000));
    ScriptedMessageSink sink;
    fetcher.RequestFixtureLibrary();
    // Cancelling keeps the known server, so the user can ask again without waiting for another
    // announcement.
    EXPECT_EQ(fx::State::ServerKnown, fetcher.GetState());
    EXPECT_FALSE(fetcher.HasFollowUp()); // a cancelled command arms nothing
    EXPECT_TRUE(sink.Shown().empty());
    EXPECT_FALSE(Exists(m_Target.Path() + "/Fixture Library"));

    // A second command while the question is open is told that the station is busy.
    tsFileUploader::Ports p;
    p.discovery = 30209;
    p.announce = {};
    p.server = 30210;
    p.remoteServer = 30108;
    // The question callback needs the station it belongs to, which exists only after Make. The
    // pointer is filled in before any request can call the callback.
    tsFileUploader* nested = nullptr;
    std::vector<wxString> inner;
    tsFileUploader::Dialogs d;
    d.ask = [&](const wxString&, const wxString&, const wxString&, const wxString&) {
        // A sink of its own catches the message raised inside the question, and its texts are
        // copied out because it ends with the callback.
        ScriptedMessageSink busy;
        nested->RequestShowFile();
        for (const kbMessageRequest& r : busy.Shown())
        {
            inner.push_back(r.text);
        }
        return static_cast<int>(wxCANCEL);
    };
    d.pickFolder = [](const wxString&) { return wxString(); };
    nested = &Make(p, d);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(30209);
    to.sin_addr.s_addr = htonl(kLoopbackNet);
    const auto& id = fx::IdentityBlock();
    ::sendto(fd, id.data(), id.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    ASSERT_TRUE(PumpUntil([&] { return nested->GetState() == fx::State::ServerKnown; }, 2000));
    nested->RequestFixtureLibrary();
    // Exactly one message: the inner request is refused at once and does not open a second
    // question, which would call this callback again without end.
    EXPECT_EQ((std::vector<wxString>{"The server is busy, try again later"}), inner);
    EXPECT_EQ(fx::State::ServerKnown, nested->GetState());
}
} // namespace
