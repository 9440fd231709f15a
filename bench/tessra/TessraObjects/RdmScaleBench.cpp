// The interface thread at the largest RDM rig: 30 nodes of the maker with N RDM responders
// each behind four output ports (2,000: 60,000 devices; an Art-Net item takes 1,024 at most),
// the pool listeners of the program's start installed, the main timer's walk (tsPoolTicker)
// every 50 ms, a reply of the maker's protocol from an unknown address on every tick, and the
// five-second duties' VLAN and universe lists.
// RdmScaleLongestBlock/N: from the ports' discovery replies until every device read its
// parameters (the take-over thread's port turns, ten per tick, are not the interface thread's
// and are left out), then 10 s of ticks with nothing new. Reports longest_block_ms, the
// longest the interface thread was busy at a time (one tick, one answer or one duty; target:
// under 200 ms at 60,000 devices), apart for the discovery and the steady ticks after it
// (steady_longest_ms), and the steady tick's cost per pool object (steady_ns_per_object, flat
// from 100 to 2,000 devices per node when the tick's work does not grow with the pool). The
// responders answer at once.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Object/kbPool.h"
#include "TessraMain/tsNetworkInput.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "TessraObjects/Universes/tsUniverse.h"

#include "RdmBenchSupport.h"
#include "tessra/StartListeners.h"

namespace rdm_scale_bench
{
namespace
{
constexpr int Nodes = 30;
constexpr std::uint32_t FirstNode = 0xC6120040u; // 198.18.0.64
constexpr std::uint32_t Stranger = 0xC61200F0u;  // 198.18.0.240
constexpr int PortsPerNode = 4;
constexpr int TickMs = 50;
constexpr int SteadyTicks = 200;
using rdm_bench::Bytes;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}


struct ScaleRig
{
    explicit ScaleRig(int perNode) : perNode(perNode)
    {
        rdm_bench::SetUp(pool);
        // As the main window does: what starts work for an idle object wakes it.
        kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* o)
                                             { ticker.WakeObject(o); });
        listeners = std::make_unique<bench_support::StartListeners>(&pool);
        for (int v = 1; v <= 4; ++v)
        {
            auto* vlan = new tsVLAN(&pool);
            vlan->SetVlanId(v);
            pool.Add(vlan, true);
        }
        for (int u = 1; u <= 16; ++u)
        {
            auto* universe = new tsUniverse;
            universe->SetUniverseNumber(static_cast<std::uint32_t>(u));
            universe->ApplyType();
            pool.Add(universe, true);
        }
        for (int n = 0; n < Nodes; ++n)
        {
            auto* node = new tsVEKNode();
            node->SetIpAddress(FirstNode + static_cast<std::uint32_t>(n));
            node->SetIpAddressText(FormatIpAddress(FirstNode + static_cast<std::uint32_t>(n)));
            pool.Add(node, true);
            for (int p = 0; p < PortsPerNode; ++p)
            {
                auto port = std::make_unique<tsOutputPortProperty>();
                port->Init(node, "Output", "Port", 2, 0, true, 0);
                port->Rdm().SetActive(true);
                port->Rdm().SetMode(1);
                const std::size_t at = ports.size();
                port->Rdm().SetPacketSender(
                    [this, at](std::span<const std::uint8_t> packet)
                    { pending.push_back({at, rdm_bench::ResponderAnswer(packet.subspan(10))}); });
                ports.push_back(std::move(port));
            }
        }
        makerReply.assign(64, 0);
        makerReply[0] = 'V';
        makerReply[7] = 0x21;
        ticker.SetPool(&pool);
    }
    ~ScaleRig()
    {
        ports.clear();
        listeners.reset();
        kbObjectWithProperties::SetTickWaker({});
        pool.Clear(false, true);
        rdm_bench::TearDown();
    }
    ScaleRig(const ScaleRig&) = delete;
    ScaleRig& operator=(const ScaleRig&) = delete;

    bool AllRead() const
    {
        if (!pending.empty())
        {
            return false;
        }
        for (kbObjectWithProperties* object : pool.GetObjects())
        {
            auto* d = dynamic_cast<tsRdmDevice*>(object);
            if (d != nullptr &&
                (d->Engine().GetRefreshStage() != 0 || d->Engine().HasPendingRequest() ||
                 d->Engine().GetRequestState() != 0))
            {
                return false;
            }
        }
        return true;
    }

    /// One stretch of the interface thread's work.
    template <typename Work> Clock::duration Slice(Work&& work)
    {
        const auto start = Clock::now();
        work();
        const Clock::duration took = Clock::now() - start;
        longest = std::max(longest, took);
        return took;
    }

    /// One 50 ms step of the main timer as the program runs it, then the take-over thread's
    /// ten port turns, each answer handled on its own; the tick's own time.
    Clock::duration Step(int tick)
    {
        const Clock::duration took = Slice(
            [&]
            {
                listeners->dispatcher.RoutePacket(makerReply, 0x21, Stranger);
                ticker.Tick(TickMs);
            });
        if (tick % 100 == 0)
        {
            Slice(
                [&]
                {
                    benchmark::DoNotOptimize(tsVLAN::PoolVlans(&pool));
                    benchmark::DoNotOptimize(tsNetworkInput::UniverseRecords(&pool));
                });
        }
        for (int turn = 0; turn < 10; ++turn)
        {
            for (auto& port : ports)
            {
                port->Rdm().RunTurn();
            }
            std::vector<std::pair<std::size_t, Bytes>> answers;
            answers.swap(pending);
            for (auto& [p, a] : answers)
            {
                Bytes reply(10, 0);
                reply.insert(reply.end(), a.begin(), a.end());
                Slice([&] { ports[p]->Rdm().HandleResponse(reply); });
            }
        }
        return took;
    }

    /// Discovery until every device read its parameters; false when it did not end.
    bool Discover()
    {
        int d = 0;
        for (auto& port : ports)
        {
            for (int k = 0; k < perNode / PortsPerNode; ++k)
            {
                const Bytes reply = rdm_bench::DiscoveryReply(d++);
                Slice([&] { port->Rdm().HandleDiscoveryReply(reply); });
            }
        }
        for (auto& port : ports)
        {
            port->Rdm().Tick(tsBasePortProperty::RdmHoldOffMs);
        }
        for (int tick = 0; tick < 20000; ++tick)
        {
            longestTick = std::max(longestTick, Step(tick));
            if (tick % 20 == 19 && AllRead())
            {
                ticks = tick + 1;
                return true;
            }
        }
        return false;
    }

    int perNode;
    kbPool pool;
    std::unique_ptr<bench_support::StartListeners> listeners;
    tsPoolTicker ticker;
    std::vector<std::unique_ptr<tsOutputPortProperty>> ports;
    std::vector<std::pair<std::size_t, Bytes>> pending;
    Bytes makerReply;
    int ticks = 0;
    Clock::duration longest{};
    /// The longest tick of the discovery (the rest of its longest block is answers).
    Clock::duration longestTick{};
};

void BM_RdmScaleLongestBlock(benchmark::State& state)
{
    const int perNode = static_cast<int>(state.range(0));
    double longest = 0;
    double discoveryLongest = 0;
    double discoveryTick = 0;
    double steadyLongest = 0;
    double steadyNs = 0;
    double discoveryMs = 0;
    int ticks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto rig = std::make_unique<ScaleRig>(perNode);
        state.ResumeTiming();
        const auto start = Clock::now();
        if (!rig->Discover())
        {
            state.SkipWithError("the discovery did not end");
            return;
        }
        discoveryMs = Ms(Clock::now() - start);
        discoveryLongest = std::max(discoveryLongest, Ms(rig->longest));
        discoveryTick = std::max(discoveryTick, Ms(rig->longestTick));
        ticks = rig->ticks;
        Clock::duration steady{};
        Clock::duration steadyMax{};
        for (int tick = 0; tick < SteadyTicks; ++tick)
        {
            const Clock::duration took = rig->Step(rig->ticks + tick);
            steady += took;
            steadyMax = std::max(steadyMax, took);
        }
        steadyLongest = std::max(steadyLongest, Ms(steadyMax));
        steadyNs = std::chrono::duration<double, std::nano>(steady).count() / SteadyTicks /
                   static_cast<double>(rig->pool.GetCount());
        longest = std::max(longest, Ms(rig->longest));
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["devices"] = Nodes * perNode;
    state.counters["longest_block_ms"] = longest;
    state.counters["discovery_longest_ms"] = discoveryLongest;
    state.counters["discovery_longest_tick_ms"] = discoveryTick;
    state.counters["steady_longest_ms"] = steadyLongest;
    state.counters["steady_ns_per_object"] = steadyNs;
    state.counters["discovery_ms"] = discoveryMs;
    state.counters["discovery_ticks"] = ticks;
}
BENCHMARK(BM_RdmScaleLongestBlock)
    ->Arg(100)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace
} // namespace rdm_scale_bench
