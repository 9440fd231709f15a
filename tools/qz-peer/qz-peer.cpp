// tessra-qz-peer: the companion application's end of the qzLink link, for lab tests.
//   tessra-qz-peer poll --to ADDR                     poll (0x0001), waits for the reply (0x0002)
//   tessra-qz-peer uids --to ADDR UID:FIXTURE ...     UID list (0x0010), waits for the echo
//                  [--count N]                         (0x8010); --count lies in byte 10
//   tessra-qz-peer announce --to ADDR [--every MS --for S]    announcement (0x0030)
//   tessra-qz-peer note --to ADDR --uid TEXT --fixture N --text TEXT [--stamp MS]
//                  [--show NAME] [--user NAME]         note (0x0031), waits for its ack (0x8031)
//   tessra-qz-peer app --for S [--ack|--no-ack] [--announce-to ADDR [--every MS]]
//                  binds 8225, prints every note; --ack answers each to the sender's 8224
//   tessra-qz-peer raw --to ADDR --port P --hex HEX   any bytes; prints what comes back
//   tessra-qz-peer listen [--port P] --for S          prints every datagram to port P (8224)
// Options of every sending command: --port P (destination, 8224), --bind P (the local port:
// 8224, where the program answers; 0 for any), --magic TEXT, --version N, --opcode OP,
// --length N (cut or zero-pad the datagram). Of every command: --timeout S or --for S (3),
// --await OP (the opcode that counts), --expect N (how many must arrive; 0: none may),
// --linger MS (500: how long to go on listening once they did), --dump (hex of each datagram).
// stdout: one "recv op=0x.... len=N from=A:P magic=".." version=N ..." line per datagram
// received; stderr: "listening on UDP port P" once bound, what was sent and a closing count.
// Exit 0 when what was expected came, 1 when not, 2 on a bad command line, 3 when the socket
// cannot be opened or a send fails.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "QzPeerBytes.h"
#include "platform/AdapterTable.h"
#include "platform/DatagramSocket.h"

using namespace qzpeer;

namespace
{
constexpr std::uint16_t LinkPort = 8224;
constexpr std::uint16_t AppPort = 8225;

volatile std::sig_atomic_t g_Stop = 0;

void OnSignal(int)
{
    g_Stop = 1;
}

struct Options
{
    std::string command;
    std::optional<std::uint32_t> to;
    std::optional<std::uint16_t> port;
    std::optional<std::uint16_t> bind;
    double seconds = 3.0;
    std::optional<int> awaitOp; ///< -1: any opcode
    std::optional<long> expect;
    long lingerMs = 500;
    bool dump = false;
    Header header;
    std::optional<std::uint16_t> opcode;
    std::optional<std::size_t> length;
    // uids
    std::vector<UidEntry> entries;
    std::optional<unsigned> count;
    // note
    std::string uid = "N/A";
    std::uint16_t fixture = 0;
    std::string text;
    std::optional<std::string> stamp;
    std::string show;
    std::string user;
    // app, announce
    bool ack = false;
    std::optional<std::uint32_t> announceTo;
    std::optional<long> everyMs;
    // raw
    Bytes raw;
    bool haveRaw = false;
};

bool Number(const std::string& text, unsigned long maximum, unsigned long& out, int base = 10)
{
    char* end = nullptr;
    if (text.empty() || text[0] == '-')
    {
        return false;
    }
    const unsigned long v = std::strtoul(text.c_str(), &end, base);
    if (*end != '\0' || v > maximum)
    {
        return false;
    }
    out = v;
    return true;
}

bool Seconds(const std::string& text, double& out)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0.0) || v > 86400.0)
    {
        return false;
    }
    out = v;
    return true;
}

bool Address(const std::string& text, std::optional<std::uint32_t>& out)
{
    std::uint32_t a = 0;
    if (!platform::ParseIpv4(text, a))
    {
        return false;
    }
    out = a;
    return true;
}

bool Entry(const std::string& text, UidEntry& out)
{
    const auto colon = text.rfind(':');
    unsigned long fixture = 0;
    if (colon == std::string::npos || !Number(text.substr(colon + 1), 65535, fixture))
    {
        return false;
    }
    const auto uid = ParseUid(text.substr(0, colon));
    if (!uid)
    {
        return false;
    }
    out.uid = *uid;
    out.fixture = static_cast<std::uint16_t>(fixture);
    return true;
}

// One option and its value; false with a message on anything it does not know or accept.
bool Parse(int argc, char** argv, Options& o)
{
    if (argc < 2)
    {
        return false;
    }
    o.command = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string k = argv[i];
        if (k == "--ack" || k == "--no-ack")
        {
            o.ack = k == "--ack";
            continue;
        }
        if (k == "--dump")
        {
            o.dump = true;
            continue;
        }
        if (k.rfind("--", 0) != 0)
        {
            UidEntry e;
            if (o.command != "uids" || !Entry(k, e))
            {
                std::fprintf(stderr, "tessra-qz-peer: bad argument %s\n", k.c_str());
                return false;
            }
            o.entries.push_back(e);
            continue;
        }
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "tessra-qz-peer: %s needs a value\n", k.c_str());
            return false;
        }
        const std::string v = argv[++i];
        unsigned long n = 0;
        bool ok = true;
        if (k == "--to")
            ok = Address(v, o.to);
        else if (k == "--announce-to")
            ok = Address(v, o.announceTo);
        else if (k == "--port" && (ok = Number(v, 65535, n) && n != 0))
            o.port = static_cast<std::uint16_t>(n);
        else if (k == "--bind" && (ok = Number(v, 65535, n)))
            o.bind = static_cast<std::uint16_t>(n);
        else if (k == "--timeout" || k == "--for")
            ok = Seconds(v, o.seconds);
        else if (k == "--await" && (ok = Number(v, 0xffff, n, 0)))
            o.awaitOp = static_cast<int>(n);
        else if (k == "--expect" && (ok = Number(v, 100000, n)))
            o.expect = static_cast<long>(n);
        else if (k == "--linger" && (ok = Number(v, 600000, n)))
            o.lingerMs = static_cast<long>(n);
        else if (k == "--every" && (ok = Number(v, 600000, n) && n != 0))
            o.everyMs = static_cast<long>(n);
        else if (k == "--magic")
            o.header.magic = v;
        else if (k == "--version" && (ok = Number(v, 0xffff, n, 0)))
            o.header.version = static_cast<std::uint16_t>(n);
        else if (k == "--opcode" && (ok = Number(v, 0xffff, n, 0)))
            o.opcode = static_cast<std::uint16_t>(n);
        else if (k == "--length" && (ok = Number(v, 65507, n)))
            o.length = n;
        else if (k == "--count" && (ok = Number(v, 255, n)))
            o.count = static_cast<unsigned>(n);
        else if (k == "--uid")
            ok = ParseUid(o.uid = v).has_value();
        else if (k == "--fixture" && (ok = Number(v, 65535, n)))
            o.fixture = static_cast<std::uint16_t>(n);
        else if (k == "--text")
            o.text = v;
        else if (k == "--stamp")
            ok = Number(v, 99999999999999ul, n) && (o.stamp = v, true);
        else if (k == "--show")
            o.show = v;
        else if (k == "--user")
            o.user = v;
        else if (k == "--hex")
        {
            const auto bytes = ParseHex(v);
            ok = bytes.has_value();
            if (ok)
            {
                o.raw = *bytes;
                o.haveRaw = true;
            }
        }
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "tessra-qz-peer: bad option %s %s\n", k.c_str(), v.c_str());
            return false;
        }
    }
    return true;
}

std::string EndpointText(platform::Endpoint e)
{
    return platform::Ipv4ToString(e.address) + ":" + std::to_string(e.port);
}

std::string NowStamp()
{
    using namespace std::chrono;
    return std::to_string(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The datagram a sending command sends, before --opcode and --length change it.
std::optional<Bytes> Build(const Options& o)
{
    if (o.command == "poll")
        return BuildPoll(o.header);
    if (o.command == "announce")
        return BuildAnnounce(o.header);
    if (o.command == "uids")
    {
        if (o.entries.size() > UidListEntries)
        {
            std::fprintf(stderr, "tessra-qz-peer: a UID list holds %zu entries at most\n",
                         UidListEntries);
            return std::nullopt;
        }
        return BuildUidList(o.header, o.entries,
                            static_cast<std::uint8_t>(o.count.value_or(o.entries.size())));
    }
    if (o.command == "note")
    {
        Note note;
        note.uid = *ParseUid(o.uid);
        note.fixture = o.fixture;
        note.stamp = o.stamp.value_or(NowStamp());
        note.text = o.text;
        note.show = o.show;
        note.user = o.user;
        return BuildNote(o.header, note);
    }
    if (o.command == "raw")
    {
        if (!o.haveRaw)
        {
            std::fprintf(stderr, "tessra-qz-peer: raw needs --hex\n");
            return std::nullopt;
        }
        return o.raw;
    }
    return std::nullopt;
}

struct Run
{
    platform::UdpSocket socket;
    int awaitOp = -1; ///< -1: any datagram counts
    long expect = -1; ///< -1: nothing need arrive
    bool stopEarly = true;
    long counted = 0;
    bool sendFailed = false;
};

bool Send(Run& run, platform::Endpoint to, const Bytes& data)
{
    const bool ok = run.socket.SendTo(to, data);
    std::fprintf(stderr, "%s op=0x%04x len=%zu to=%s\n", ok ? "sent" : "send failed", Opcode(data),
                 data.size(), EndpointText(to).c_str());
    run.sendFailed = run.sendFailed || !ok;
    return ok;
}

// Receives and prints until the time is up, or lingerMs after the expected count arrived;
// periodic (when set) is called at once and then every everyMs.
template <typename OnDatagram, typename Periodic>
void Listen(Run& run, const Options& o, OnDatagram onDatagram, Periodic periodic, long everyMs)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto end = start + std::chrono::milliseconds(static_cast<long>(o.seconds * 1000.0));
    auto nextSend = start;
    bool lingering = false;
    platform::DatagramBatch batch(16, 2048);
    while (g_Stop == 0)
    {
        auto now = clock::now();
        if (everyMs > 0 && now >= nextSend && now < end)
        {
            periodic();
            nextSend += std::chrono::milliseconds(everyMs);
        }
        if (now >= end)
        {
            break;
        }
        auto until = end;
        if (everyMs > 0 && nextSend < until)
        {
            until = nextSend;
        }
        // Short slices keep a signal from waiting for the whole time-out.
        const long ms = std::min<long>(
            100, std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1);
        const int n = run.socket.Receive(batch, static_cast<int>(ms));
        if (n < 0)
        {
            break;
        }
        for (int i = 0; i < n; ++i)
        {
            const auto data = batch.Data(static_cast<std::size_t>(i));
            const auto from = batch.From(static_cast<std::size_t>(i));
            std::printf("%s%s\n", Describe(data, EndpointText(from), o.dump).c_str(),
                        batch.Truncated(static_cast<std::size_t>(i)) ? " truncated" : "");
            std::fflush(stdout);
            if (run.awaitOp < 0 || Opcode(data) == run.awaitOp)
            {
                ++run.counted;
            }
            onDatagram(data, from);
        }
        if (run.stopEarly && !lingering && run.expect > 0 && run.counted >= run.expect)
        {
            lingering = true;
            end = std::min(end, clock::now() + std::chrono::milliseconds(o.lingerMs));
        }
    }
}

int Finish(const Run& run)
{
    bool ok = !run.sendFailed;
    if (run.expect == 0)
        ok = ok && run.counted == 0;
    else if (run.expect > 0)
        ok = ok && run.counted >= run.expect;
    char what[32];
    if (run.awaitOp < 0)
        std::snprintf(what, sizeof what, "datagrams");
    else
        std::snprintf(what, sizeof what, "op 0x%04x", run.awaitOp);
    std::string wanted = "none needed";
    if (run.expect == 0)
        wanted = "none may come";
    else if (run.expect > 0)
        wanted = "expected at least " + std::to_string(run.expect);
    std::fprintf(stderr, "received %ld %s, %s: %s\n", run.counted, what, wanted.c_str(),
                 ok ? "ok" : "FAILED");
    if (run.sendFailed)
        return 3;
    return ok ? 0 : 1;
}

bool Open(Run& run, std::uint16_t port)
{
    platform::UdpSocket::Options options;
    options.port = port;
    options.reuseAddress = true;
    options.broadcast = true;
    options.receiveBufferBytes = 0;
    if (!run.socket.Open(options))
    {
        std::fprintf(stderr, "tessra-qz-peer: cannot bind UDP port %u: %s\n", port,
                     run.socket.LastError().c_str());
        return false;
    }
    // Scripts wait for this line before they send to a peer started in the background.
    std::fprintf(stderr, "listening on UDP port %u\n", run.socket.LocalPort());
    return true;
}

void Usage()
{
    std::fprintf(stderr, "usage: tessra-qz-peer poll|uids|announce|note|app|raw|listen [options]\n"
                         "  see the head of tools/qz-peer/qz-peer.cpp for every option\n");
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!Parse(argc, argv, o))
    {
        Usage();
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    const bool app = o.command == "app";
    const bool listen = o.command == "listen";
    Run run;
    run.awaitOp = o.awaitOp.value_or(-1);
    run.expect = o.expect.value_or(-1);

    if (app || listen)
    {
        run.stopEarly = false;
        if (app)
        {
            run.awaitOp = o.awaitOp.value_or(OpNote);
            run.expect = o.expect.value_or(1);
        }
        const std::uint16_t port = app ? AppPort : o.port.value_or(LinkPort);
        if (!Open(run, o.bind.value_or(port)))
        {
            return 3;
        }
        const Bytes announce = BuildAnnounce(o.header);
        const platform::Endpoint announceTo{o.announceTo.value_or(0), LinkPort};
        const auto onDatagram = [&](std::span<const std::uint8_t> d, platform::Endpoint from)
        {
            if (app && o.ack && Opcode(d) == OpNote)
            {
                Send(run, {from.address, o.port.value_or(LinkPort)}, WithOpcode(d, OpNoteAck));
            }
        };
        const long every = app && o.announceTo ? o.everyMs.value_or(2000) : 0;
        Listen(
            run, o, onDatagram, [&] { Send(run, announceTo, announce); }, every);
        return Finish(run);
    }

    static const char* const sending[] = {"poll", "uids", "announce", "note", "raw"};
    bool known = false;
    for (const char* c : sending)
    {
        known = known || o.command == c;
    }
    if (!known)
    {
        Usage();
        return 2;
    }
    if (!o.to)
    {
        std::fprintf(stderr, "tessra-qz-peer: %s needs --to ADDR\n", o.command.c_str());
        return 2;
    }
    if (o.command == "raw" && !o.port)
    {
        std::fprintf(stderr, "tessra-qz-peer: raw needs --port P\n");
        return 2;
    }
    auto built = Build(o);
    if (!built)
    {
        return 2;
    }
    Bytes data = std::move(*built);
    if (o.opcode)
    {
        data = WithOpcode(data, *o.opcode);
    }
    if (o.length)
    {
        data.resize(*o.length, 0);
    }
    if (o.command == "poll")
        run.awaitOp = o.awaitOp.value_or(OpPollReply);
    else if (o.command == "uids")
        run.awaitOp = o.awaitOp.value_or(OpUidListEcho);
    else if (o.command == "note")
        run.awaitOp = o.awaitOp.value_or(OpNoteAck);
    if (o.command == "poll" || o.command == "uids" || o.command == "note")
    {
        run.expect = o.expect.value_or(1);
    }
    else if (o.awaitOp && !o.expect)
    {
        run.expect = 1;
    }

    // Announcements come back as notes to 8225, never to the announcing socket: any port does.
    const std::uint16_t bindPort = o.bind.value_or(o.command == "announce" ? 0 : LinkPort);
    if (!Open(run, bindPort))
    {
        return 3;
    }
    const platform::Endpoint to{*o.to, o.port.value_or(LinkPort)};
    if (o.command == "announce")
    {
        if (!o.everyMs)
        {
            Send(run, to, data);
            return Finish(run);
        }
        run.stopEarly = false;
        Listen(
            run, o, [](std::span<const std::uint8_t>, platform::Endpoint) {},
            [&] { Send(run, to, data); }, *o.everyMs);
        return Finish(run);
    }
    if (!Send(run, to, data))
    {
        return Finish(run);
    }
    Listen(
        run, o, [](std::span<const std::uint8_t>, platform::Endpoint) {}, [] {}, 0);
    return Finish(run);
}
