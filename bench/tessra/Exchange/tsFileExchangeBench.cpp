// A library of 200 files, 100 MB in all, fetched from one station by another over loopback,
// against a plain TCP copy of the same files (one connection, each file read whole, sent,
// and written on the other side) in the same run. Target: the exchange within 2x of the
// plain copy. Needs a display (the exchange runs on the toolkit's sockets); run it in a
// private network namespace:
//   scripts/netns xvfb-run -a build/bin/bench_tessra --benchmark_filter=LibraryExchange
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/socket.h>

#include "BenchGui.h"
#include "Exchange/tsFileUploader.h"
#include "Settings/tsSettings.h"
#include "Show/tsShow.h"
#include "Socket/tsLocalNetwork.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"

namespace
{
// One of these is the main file fixture.txt; the other 199 are the maker files it includes.
constexpr int kFiles = 200;
constexpr std::size_t kFileSize = 500 * 1000; // 100 MB in all
// Differs from ports 31001 to 31004 of the two stations, which still exist while the plain copy
// runs.
constexpr std::uint16_t kPlainPort = 31010;

// The toolkit, the sockets and an active event loop to pump.
wxGUIEventLoop* StartLoop()
{
    // The static pair makes the set-up run once per process. If the first try finds no display,
    // loop stays null and later calls return that null without trying again.
    static wxGUIEventLoop* loop = nullptr;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        if (bench_support::StartGui())
        {
            wxSocketBase::Initialize();
            loop = new wxGUIEventLoop();
            wxEventLoopBase::SetActive(loop);
        }
    }
    return loop;
}

// Runs the loop on the calling thread until done() holds or ms milliseconds have passed. The
// condition is tested before the clock, so one that already holds returns true without dispatching
// anything. The deadline is looked at once per turn, so a slow handler can overrun it.
template <typename F> bool PumpUntil(wxGUIEventLoop* loop, F&& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        // Delivers events queued on handlers, which are kept apart from the native queue drained
        // below.
        wxTheApp->ProcessPendingEvents();
        if (!loop->Pending())
        {
            // Sleeps only when nothing waits, so that polling does not take a whole core; the
            // pause is tiny against a transfer of 100 MB.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        while (loop->Pending())
        {
            loop->Dispatch();
        }
    }
    return true;
}

std::string MakeFolder(const std::string& under, const char* name)
{
    const std::string path = under + "/" + name;
    ::mkdir(path.c_str(), 0700);
    return path;
}

// Writes the maker files first, collecting an include line for each, then the main file that names
// them all. Returns the folder, not the main file's path.
std::string MakeLibrary(const std::string& root)
{
    const std::string lib = MakeFolder(root, "lib");
    std::string main;
    std::string data(kFileSize, 'x');
    for (int i = 0; i < kFiles - 1; ++i)
    {
        const std::string name = "maker" + std::to_string(i) + ".txt";
        // Neighbouring files differ in their first byte: file 0 starts with 'a', file 1 with 'b',
        // and file 26 with 'a' again.
        data[0] = static_cast<char>('a' + i % 26);
        std::ofstream(lib + "/" + name, std::ios::binary) << data;
        main += "#include = \"" + name + "\"\n";
    }
    // The 199 include lines come to 5,064 bytes, so this only pads with newlines and cuts nothing;
    // the main file ends up as large as the others.
    main.resize(kFileSize, '\n');
    std::ofstream(lib + "/fixture.txt", std::ios::binary) << main;
    return lib;
}

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The reference: the same files over one TCP connection, length-prefixed, each read whole
// on the sending side and written on the receiving side.
double PlainCopySeconds(const std::vector<std::string>& files, const std::string& out)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets the next iteration bind the same port while the last connection still lingers in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(kPlainPort);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::listen(listener, 1);
    // The socket already listens here, so the connect below can succeed before the thread reaches
    // accept. The time covers the connection, reading, sending and writing.
    const auto start = std::chrono::steady_clock::now();
    // Captures by reference, so the thread must be joined before this function returns.
    std::thread sender([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        for (const std::string& path : files)
        {
            const std::vector<char> data = ReadAll(path);
            // The prefix goes out in host byte order, as both ends are on the same machine.
            const std::uint32_t size = static_cast<std::uint32_t>(data.size());
            ::send(c, &size, sizeof size, MSG_NOSIGNAL);
            // One send may take only part of the data, so the loop goes on from the bytes already
            // accepted.
            for (std::size_t done = 0; done < data.size();)
            {
                const ssize_t n = ::send(c, data.data() + done, data.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
        }
        ::close(c);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    std::vector<char> buffer(64 * 1024);
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        std::uint32_t size = 0;
        // MSG_WAITALL keeps the four-byte prefix from arriving in pieces; end of stream or an
        // error gives another count and ends the copy.
        if (::recv(fd, &size, sizeof size, MSG_WAITALL) != sizeof size)
        {
            break;
        }
        // Files are named by their index, and O_TRUNC lets each iteration write over the last
        // one's.
        const int file = ::open((out + "/" + std::to_string(i)).c_str(),
                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        while (size > 0)
        {
            // The cap keeps a read from running into the next file's prefix. With full reads,
            // 500,000 bytes take seven of 65,536 and an eighth capped at 41,248.
            const ssize_t n = ::recv(fd, buffer.data(), std::min<std::size_t>(size, buffer.size()), 0);
            if (n <= 0)
            {
                break;
            }
            if (::write(file, buffer.data(), static_cast<std::size_t>(n)) != n)
            {
                break;
            }
            size -= static_cast<std::uint32_t>(n);
        }
        ::close(file);
    }
    sender.join();
    ::close(fd);
    ::close(listener);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both stations live in this process and are served by the one loop, so pumping for the fetcher's
// state also drives the server.
void BM_LibraryExchange(benchmark::State& state)
{
    wxGUIEventLoop* loop = StartLoop();
    if (loop == nullptr)
    {
        state.SkipWithError("no display");
        return;
    }
    // mkdtemp writes the unique name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/bench-exchange-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    const std::string lib = MakeLibrary(root);
    // Both stations see a single loopback adapter, and the broadcast address below is loopback
    // too.
    tsNetworkItem::Services().localAdapters = [](std::vector<std::uint32_t>& a,
                                                 std::vector<std::uint32_t>& m) {
        a = {0x7F000001};
        m = {0xFF000000};
    };
    gBroadcastAddresses.Publish({"127.0.0.1"});
    gSettings.FixtureLibraryLocation = wxString::FromUTF8(lib + "/fixture.txt");
    gSettings.CustomFixtureLibraryLocation.clear();

    const tsShow show; // none open
    tsFileUploader::Hooks hooks;
    hooks.openShow = [](const wxString&) {};
    hooks.reloadLibrary = [] {};
    hooks.log = [](const wxString&) {};
    tsFileUploader::Dialogs dialogs;
    const std::string into = MakeFolder(root, "fetched");
    // Fixed answers stand in for the dialogs, so no transfer waits for a user.
    dialogs.ask = [](const wxString&, const wxString&, const wxString&, const wxString&) {
        return static_cast<int>(wxNO);
    };
    dialogs.pickFolder = [&into](const wxString&) { return wxString::FromUTF8(into); };
    dialogs.beginProgress = [](const wxString&, const wxString&) {};
    dialogs.endProgress = [] {};
    // The ports pair the stations one way: the server announces to 31002, where the fetcher
    // listens, and the fetcher's remoteServer is the server's 31003. The fetcher announces to
    // nobody.
    tsFileUploader::Ports serverPorts;
    serverPorts.discovery = 31001;
    serverPorts.announce = {31002};
    serverPorts.server = 31003;
    tsFileUploader server(show, hooks, dialogs, serverPorts);
    tsFileUploader::Ports fetcherPorts;
    fetcherPorts.discovery = 31002;
    fetcherPorts.announce = {};
    fetcherPorts.server = 31004;
    fetcherPorts.remoteServer = 31003;
    tsFileUploader fetcher(show, hooks, dialogs, fetcherPorts);

    std::vector<std::string> files = {lib + "/fixture.txt"};
    for (int i = 0; i < kFiles - 1; ++i)
    {
        files.push_back(lib + "/maker" + std::to_string(i) + ".txt");
    }
    const std::string plainOut = MakeFolder(root, "plain");
    double exchange = 0;
    double plain = 0;
    for (auto _ : state)
    {
        // Each iteration needs the server known again before it can ask; this wait is not timed.
        if (!PumpUntil(loop, [&] { return fetcher.GetState() == tsFileExchange::State::ServerKnown; },
                       5000))
        {
            state.SkipWithError("the fetching station heard nothing");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        fetcher.RequestDownload(true, false);
        const bool done = PumpUntil(
            loop, [&] { return fetcher.GetState() == tsFileExchange::State::Idle; }, 60000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done)
        {
            state.SkipWithError("the transfer did not end");
            break;
        }
        exchange += seconds;
        // Runs after the exchange's clock has stopped, and only its own sum takes the result.
        plain += PlainCopySeconds(files, plainOut);
        state.SetIterationTime(seconds);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0)
    {
        state.counters["exchange_s"] = exchange / n;
        state.counters["plain_tcp_s"] = plain / n;
        // For example, 0.3 s against 0.2 s gives 1.5, within the target of 2.
        state.counters["ratio"] = plain > 0 ? exchange / plain : 0;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles *
                            static_cast<std::int64_t>(kFileSize));
    std::system(("rm -rf '" + root + "'").c_str());
}
// Manual time counts only the seconds handed to SetIterationTime, leaving out discovery and the
// plain copy.
BENCHMARK(BM_LibraryExchange)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
