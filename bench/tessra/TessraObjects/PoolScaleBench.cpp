// The interface thread's per-datagram and per-tick lookups against the pool's size: 30 nodes
// of the maker and four VLANs among N other objects (RDM devices, fixtures: a light stand-in
// of the kind "RDM Device" here, as only their number matters to a lookup). Each figure should
// stay flat from 1,000 to 100,000 objects, as the bare hash lookup of the same run does.
// PoolScaleMakerDatagram/N: a reply of the maker's protocol from an address no item has.
// PoolScaleItemFind/N: the network item of an address, right after the pool grew by one.
// PoolScaleSharedSender/N: a node hears of a new sender name (the shared-address check).
// PoolScaleVlanList/N: the VLAN list the five-second duty broadcasts.
// PoolScalePortControl/N: a fixture patched to a node's port writes a channel (each value
// change of a fade): the nodes of the given ID are looked for among the pool's items.
// PoolScaleKindFilter/N: the pool's list of one kind ("GenericDescription==Network Item"),
// as the item lists and panels ask for it; PoolScaleKindFilterWalk/N, the reference, is the
// filter's own walk of every object for the same list (what the pool did before).
// PoolScaleHashLookup/N: the reference, a plain hash lookup among N entries.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbPool.h"
#include "Object/kbPoolFilter.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/NetworkItems/tsNetworkItemTexts.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Switches/tsVLAN.h"
#include "tessra/PoolScaleSupport.h"

namespace
{
constexpr int Nodes = 30;
constexpr int Vlans = 4;
constexpr std::uint32_t FirstNode = 0xC6120010u; // 198.18.0.16
constexpr std::uint32_t Stranger = 0xC61200F0u;  // 198.18.0.240

using Filler = bench_support::PoolFiller;

struct Show
{
    explicit Show(std::int64_t others)
    {
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        tsNetworkItem::Services() = tsNetworkItemServices();
        dispatcher.Attach(&pool);
        // The nodes first, as a show loads them; the devices found behind them follow.
        for (int n = 0; n < Nodes; ++n)
        {
            auto* node = new tsVEKNode();
            node->SetIpAddress(FirstNode + static_cast<std::uint32_t>(n));
            node->SetIpAddressText(FormatIpAddress(FirstNode + static_cast<std::uint32_t>(n)));
            node->AppendSender(FirstNode + static_cast<std::uint32_t>(n), "Node", 0, 0);
            pool.Add(node, true);
        }
        for (int v = 1; v <= Vlans; ++v)
        {
            auto* vlan = new tsVLAN(&pool);
            vlan->SetVlanId(v);
            pool.Add(vlan, true);
        }
        for (std::int64_t i = 0; i < others; ++i)
        {
            pool.Add(new Filler(), true);
        }
    }
    ~Show()
    {
        dispatcher.Detach();
        pool.Clear(false, true);
        tsNetworkItem::Services() = tsNetworkItemServices();
    }
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    kbPool pool;
    tsVEKNodeDispatcher dispatcher;
};

using bench_support::WarmUp;
constexpr auto Report = bench_support::ReportPoolScale;

void BM_PoolScaleMakerDatagram(benchmark::State& state)
{
    Show show(state.range(0));
    // A read reply (not a poll, not a switch report) from an address no item of the show has.
    std::vector<std::uint8_t> reply(64, 0);
    reply[0] = 'V';
    reply[7] = 0x21;
    WarmUp([&] { show.dispatcher.RoutePacket(reply, 0x21, Stranger); });
    for (auto _ : state)
    {
        show.dispatcher.RoutePacket(reply, 0x21, Stranger);
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleMakerDatagram)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScaleItemFind(benchmark::State& state)
{
    Show show(state.range(0));
    WarmUp([&show]
           { benchmark::DoNotOptimize(tsNetworkItemLookup::Find(&show.pool, FirstNode, 0, 0)); });
    for (auto _ : state)
    {
        state.PauseTiming();
        show.pool.Add(new Filler(), true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            tsNetworkItemLookup::Find(&show.pool, FirstNode + Nodes - 1, 0, 0));
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleItemFind)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScaleSharedSender(benchmark::State& state)
{
    Show show(state.range(0));
    WarmUp(
        [&show] {
            benchmark::DoNotOptimize(tsNetworkItem::FlagSharedSenderAddress(&show.pool, Stranger));
        });
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tsNetworkItem::FlagSharedSenderAddress(&show.pool, Stranger));
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleSharedSender)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScaleVlanList(benchmark::State& state)
{
    Show show(state.range(0));
    WarmUp([&] { benchmark::DoNotOptimize(tsVLAN::PoolVlans(&show.pool)); });
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tsVLAN::PoolVlans(&show.pool));
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleVlanList)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScalePortControl(benchmark::State& state)
{
    Show show(state.range(0));
    tsFixtureShowContext context(&show.pool);
    constexpr int NoSuchNode = 9999;
    WarmUp([&] { benchmark::DoNotOptimize(context.SetPortControlValue(NoSuchNode, 0, 0, 255)); });
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(context.SetPortControlValue(NoSuchNode, 0, 0, 255));
    }
    Report(state);
}
BENCHMARK(BM_PoolScalePortControl)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScaleKindFilter(benchmark::State& state)
{
    Show show(state.range(0));
    kbObjectWithPropertiesPool items;
    WarmUp([&] { show.pool.GetFilteredObjects(&items, "GenericDescription==Network Item"); });
    for (auto _ : state)
    {
        items.clear();
        show.pool.GetFilteredObjects(&items, "GenericDescription==Network Item");
        benchmark::DoNotOptimize(items.data());
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleKindFilter)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScaleKindFilterWalk(benchmark::State& state)
{
    Show show(state.range(0));
    kbObjectWithPropertiesPool items;
    for (auto _ : state)
    {
        items.clear();
        show.pool.GetFilter().FilterInto(items, "GenericDescription==Network Item");
        benchmark::DoNotOptimize(items.data());
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleKindFilterWalk)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PoolScaleHashLookup(benchmark::State& state)
{
    std::vector<std::unique_ptr<Filler>> objects;
    std::unordered_map<std::uint32_t, kbObjectWithProperties*> byAddress;
    for (std::int64_t i = 0; i < state.range(0); ++i)
    {
        objects.push_back(std::make_unique<Filler>());
        byAddress.emplace(FirstNode + static_cast<std::uint32_t>(i), objects.back().get());
    }
    const auto last = FirstNode + static_cast<std::uint32_t>(state.range(0) - 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(byAddress.find(last));
    }
    Report(state);
}
BENCHMARK(BM_PoolScaleHashLookup)->Arg(1000)->Arg(10000)->Arg(100000);
} // namespace
