// RDM discovery through other makers' Art-Net nodes at scale: 4,096 responders behind 16
// nodes (256 each, 8 device types), instant scripted answers.
// ArtRdmDiscoveryToFullList: from the nodes' tables of devices (ArtTodData) to every device
// having read its parameters, as the program runs it on its user-interface thread: the 50 ms
// tick of every pool object, and each arriving datagram handled on its own, in arrival order.
// In the same run, the same ToD and answer datagrams through the Art-Net and RDM parsers
// alone. Reports discovery_ms, decode_ms, ratio_to_decode (target: within 3x) and
// longest_slice_ms, the longest the interface thread was busy at a time (one tick or one
// datagram; target: at most 50 ms), tables_ms, the share of the tables (the devices made),
// and responders_ms, what making the responders' answers costs. The timed discovery takes
// the answers a first discovery recorded, each handed out only for the very request that
// asked for it: what is timed is the station's work, not the fake network's. What is left of
// the network's part, finding the recorded answer for each request sent (network_ms), is
// timed around each send and taken out of discovery_ms and the slices. unscripted counts the
// requests the recording did not foresee, answered within the timed run (0).
// decode_ms is one pass over the datagrams after the discovery, as the station meets each
// once; decode_warm_ms, the fastest of three more passes, shows how much of it is the cache.
#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsRdmMessage.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmDeviceHooks.h"

#include "RdmBenchSupport.h"

namespace art_rdm_discovery_bench
{
namespace
{
constexpr int Nodes = 16;
constexpr int PerNode = 256;
constexpr std::uint32_t FirstNode = 0xC6120020u;
using rdm_bench::Bytes;
using Clock = std::chrono::steady_clock;

struct Datagram
{
    Bytes bytes;
    std::uint32_t sender = 0;
    bool tod = false;
};

struct Sent
{
    Bytes datagram;
    wxString address;
};

/// A request the first discovery sent and what the responders answered to it.
struct Exchange
{
    Sent request;
    std::optional<Datagram> answer;
};

/// The responders behind the nodes: the ArtRdm answer to an ArtRdm request.
std::optional<Datagram> Respond(std::span<const std::uint8_t> datagram, const wxString& address)
{
    std::optional<Bytes> answer = rdm_bench::ArtRdmAnswer(datagram);
    if (!answer)
    {
        return std::nullopt;
    }
    return Datagram{std::move(*answer), ParseIpAddress(address), false};
}

struct DiscoveryRig
{
    DiscoveryRig()
    {
        rdm_bench::SetUp(pool);
        tsNetworkItem::Services().sendArtNet =
            [this](std::span<const std::uint8_t> datagram, const wxString& address)
        {
            const auto start = Clock::now();
            Answer(datagram, address);
            network += Clock::now() - start;
            return true;
        };
        tsRdmDeviceHooks::Get().deviceFound = [this](tsRdmDevice&) { ++found; };
        for (int n = 0; n < Nodes; ++n)
        {
            auto* item = new tsNetworkItem();
            const std::uint32_t address = FirstNode + static_cast<std::uint32_t>(n);
            item->SetIpAddress(address);
            item->SetIpAddressText(FormatIpAddress(address));
            pool.Add(item, false);
            items.push_back(item);
            std::vector<tsArtTodUid> uids;
            for (int d = 0; d < PerNode; ++d)
            {
                uids.push_back(tsArtTodUid::Make(0x7A70, static_cast<std::uint32_t>((n << 16) | d)));
            }
            // A table of more than 200 UIDs comes in blocks of 200.
            for (std::size_t from = 0; from < uids.size(); from += 200)
            {
                const std::size_t count = std::min<std::size_t>(200, uids.size() - from);
                tables.push_back({tsArtNetCodec::BuildTodData(
                                      0, std::span<const tsArtTodUid>(uids).subspan(from, count)),
                                  address, true});
            }
        }
    }
    ~DiscoveryRig()
    {
        tsRdmDeviceHooks::Get().deviceFound = nullptr;
        pool.Clear(false, true);
        rdm_bench::TearDown();
    }

    /// The network's side of a send: the recorded answer (or a fresh one) queued to arrive.
    void Answer(std::span<const std::uint8_t> datagram, const wxString& address)
    {
        if (sent != nullptr)
        {
            sent->push_back({Bytes(datagram.begin(), datagram.end()), address});
        }
        std::optional<Datagram> answer;
        if (script != nullptr && next < script->size() &&
            std::ranges::equal((*script)[next].request.datagram, datagram) &&
            (*script)[next].request.address == address)
        {
            answer = std::move((*script)[next++].answer);
        }
        else
        {
            if (script != nullptr)
            {
                ++unscripted;
            }
            answer = Respond(datagram, address);
        }
        if (answer)
        {
            ++requests;
            arriving.push_back(std::move(*answer));
        }
    }

    bool AllRead()
    {
        if (found < Nodes * PerNode || !arriving.empty())
        {
            return false;
        }
        return std::all_of(items.begin(), items.end(), [](tsNetworkItem* item) {
            return item->GetArtRdmInFlight() == nullptr &&
                   item->GetRdmDeviceQueue().GetCount() == 0;
        });
    }

    /// One stretch of the interface thread's work, without the network's part of it.
    template <typename Work> void Slice(Work&& work)
    {
        const auto start = Clock::now();
        const Clock::duration before = network;
        work();
        longest = std::max(longest, Clock::now() - start - (network - before));
    }

    /// Discovery until every device read its parameters; false when it did not end.
    bool Run(std::vector<Datagram>* handled)
    {
        const auto start = Clock::now();
        for (const Datagram& table : tables)
        {
            Slice([&] { tsNetworkItem::HandleArtTodDataPacket(&pool, table.bytes, table.sender); });
            if (handled != nullptr)
            {
                handled->push_back(table);
            }
        }
        tablesTime = Clock::now() - start - network;
        for (int tick = 0; tick < 20000; ++tick)
        {
            Slice(
                [&]
                {
                    for (kbObjectWithProperties* object : pool.GetObjects())
                    {
                        object->OnTick(50);
                    }
                });
            // Each answer is an event of its own; those it causes queue behind it.
            while (!arriving.empty())
            {
                Datagram answer = std::move(arriving.front());
                arriving.pop_front();
                Slice([&]
                      { tsNetworkItem::HandleArtRdmPacket(&pool, answer.bytes, answer.sender); });
                if (handled != nullptr)
                {
                    handled->push_back(std::move(answer));
                }
            }
            if (AllRead())
            {
                ticks = tick + 1;
                return true;
            }
        }
        return false;
    }

    kbPool pool;
    std::vector<tsNetworkItem*> items;
    std::vector<Datagram> tables;
    std::deque<Datagram> arriving;
    /// Where the datagrams the station sends are kept (none: not kept).
    std::vector<Sent>* sent = nullptr;
    /// The answers made beforehand, in the order of the requests (none: made when asked).
    std::vector<Exchange>* script = nullptr;
    std::size_t next = 0;
    int unscripted = 0;
    int found = 0;
    int requests = 0;
    int ticks = 0;
    Clock::duration longest{};
    Clock::duration tablesTime{};
    /// Time spent in the network's side of the sends (Answer).
    Clock::duration network{};
};

/// The responders' answers to a discovery's requests, in their order, and what making them
/// cost (in ms).
double Script(std::vector<Sent>& sent, std::vector<Exchange>& script)
{
    script.clear();
    script.reserve(sent.size());
    const auto start = Clock::now();
    for (Sent& s : sent)
    {
        std::optional<Datagram> answer = Respond(s.datagram, s.address);
        script.push_back({std::move(s), std::move(answer)});
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double DecodeMs(const std::vector<Datagram>& datagrams)
{
    const auto start = Clock::now();
    for (const Datagram& d : datagrams)
    {
        if (d.tod)
        {
            tsArtTodData tod;
            benchmark::DoNotOptimize(tsArtNetCodec::ParseTodData(d.bytes, tod));
            benchmark::DoNotOptimize(tod);
        }
        else
        {
            std::span<const std::uint8_t> message;
            tsArtNetCodec::ParseArtRdm(d.bytes, message);
            tsRdmAnswer answer;
            benchmark::DoNotOptimize(ParseRdmAnswer(message, answer));
            benchmark::DoNotOptimize(answer);
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ArtRdmDiscoveryToFullList(benchmark::State& state)
{
    double discovery = 0;
    double decode = 0;
    double decodeWarm = 0;
    double respond = 0;
    double network = 0;
    double longest = 0;
    double tables = 0;
    int requests = 0;
    int ticks = 0;
    int unscripted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Datagram> handled;
        std::vector<Sent> sent;
        {
            // The datagrams of one discovery, for the parsers' and the responders' shares.
            DiscoveryRig first;
            first.sent = &sent;
            if (!first.Run(&handled))
            {
                state.SkipWithError("the discovery did not end");
                return;
            }
        }
        std::vector<Exchange> script;
        respond += Script(sent, script);
        auto* rig = new DiscoveryRig();
        rig->script = &script;
        state.ResumeTiming();
        const auto start = Clock::now();
        const bool ended = rig->Run(nullptr);
        // The network's part is taken out: the answers' search stands for the devices.
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - start - rig->network).count();
        state.PauseTiming();
        if (!ended)
        {
            state.SkipWithError("the discovery did not end");
            delete rig;
            return;
        }
        discovery += ms;
        decode += DecodeMs(handled);
        decodeWarm += std::min({DecodeMs(handled), DecodeMs(handled), DecodeMs(handled)});
        unscripted += rig->unscripted;
        longest = std::max(longest,
                           std::chrono::duration<double, std::milli>(rig->longest).count());
        tables += std::chrono::duration<double, std::milli>(rig->tablesTime).count();
        network += std::chrono::duration<double, std::milli>(rig->network).count();
        requests = rig->requests;
        ticks = rig->ticks;
        delete rig;
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["discovery_ms"] = discovery / runs;
    state.counters["decode_ms"] = decode / runs;
    state.counters["decode_warm_ms"] = decodeWarm / runs;
    state.counters["ratio_to_decode"] = decode > 0 ? discovery / decode : 0;
    state.counters["responders_ms"] = respond / runs;
    state.counters["network_ms"] = network / runs;
    state.counters["longest_slice_ms"] = longest;
    state.counters["tables_ms"] = tables / runs;
    state.counters["requests"] = requests;
    state.counters["ticks"] = ticks;
    state.counters["unscripted"] = unscripted;
}
BENCHMARK(BM_ArtRdmDiscoveryToFullList)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
} // namespace art_rdm_discovery_bench
