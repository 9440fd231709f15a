// The main timer's 50 ms walk (tsPoolTicker::Tick) over a show of N fixtures with nothing to
// do (no macro, test or fade), once the first walks learnt they are idle; the fixtures are
// allocated one by one, as a loaded show's are. Target: flat from 1,000 to 100,000 (the walk
// reads one small entry per object and touches no idle fixture).
// PoolTickIdleFixtures/N: one walk.
// PoolTickIdleFixturesOneFading/N: one walk while one fixture in the middle fades.
// PoolTickEveryFixture/N: every fixture's OnTick, what the walk did before, in the same run.
// PoolTickIdleRdmDevices/N, PoolTickIdleTools/N, PoolTickIdleNetworkItems/N: one walk over N
// objects of the kind with nothing to do but wait for a timeout far ahead (online RDM devices
// read and heard, tools with no question open, items nobody sends for).
// PoolTickIdleNodes/N: the same over N of the maker's nodes and switches, every model by turns,
// none on the network (their RDM cycle and discovery timers run; at the largest rig 30).
// PoolTickRestingUniverses/N/moving: one walk over N sACN universes that each receive a steady
// stream (the same frame, fed untimed after their once-a-second steps, which come together on
// one untimed walk of every 20) and rest between the steps; moving 1: one universe's values move
// before every walk, so every walk asks the resting ones for new values.
// Target: flat in N when nothing moves.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "tessra/PoolScaleSupport.h"

namespace
{
/// N objects made by make(i), walked until the ones that can go idle did.
struct IdleKind
{
    IdleKind(std::int64_t count, const std::function<kbObjectWithProperties*(std::int64_t)>& make)
    {
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* o)
                                             { ticker.WakeObject(o); });
        for (std::int64_t i = 0; i < count; ++i)
        {
            pool.Add(make(i), false);
        }
        ticker.SetPool(&pool);
        for (int i = 0; i < 3; ++i)
        {
            ticker.Tick(50);
        }
    }
    ~IdleKind()
    {
        kbObjectWithProperties::SetTickWaker({});
        pool.Clear(false, true);
    }
    IdleKind(const IdleKind&) = delete;
    IdleKind& operator=(const IdleKind&) = delete;

    kbPool pool;
    tsPoolTicker ticker;
};

/// N fixtures with nothing to do, allocated one by one as a loaded show's are.
IdleKind IdleShow(std::int64_t fixtures)
{
    return IdleKind(fixtures,
                    [](std::int64_t i)
                    {
                        auto* fixture = new tsFixture();
                        fixture->SetId(static_cast<unsigned>(i + 1));
                        return fixture;
                    });
}

void BM_PoolTickIdleFixtures(benchmark::State& state)
{
    IdleKind show = IdleShow(state.range(0));
    for (auto _ : state)
    {
        show.ticker.Tick(50);
        benchmark::DoNotOptimize(show.ticker.LastTicked());
    }
    state.counters["ticked"] = static_cast<double>(show.ticker.LastTicked());
    bench_support::ReportPoolScale(state);
}
BENCHMARK(BM_PoolTickIdleFixtures)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_PoolTickIdleFixturesOneFading(benchmark::State& state)
{
    IdleKind show = IdleShow(state.range(0));
    auto* fading =
        static_cast<tsFixture*>(show.pool.GetObjects()[show.pool.GetObjects().size() / 2]);
    for (auto _ : state)
    {
        fading->ExtendFadeTime(1000);
        show.ticker.Tick(50);
        benchmark::DoNotOptimize(show.ticker.LastTicked());
    }
    state.counters["ticked"] = static_cast<double>(show.ticker.LastTicked());
    bench_support::ReportPoolScale(state);
}
BENCHMARK(BM_PoolTickIdleFixturesOneFading)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

template <typename Make> void WalkIdle(benchmark::State& state, Make make)
{
    IdleKind kind(state.range(0), make);
    for (auto _ : state)
    {
        kind.ticker.Tick(50);
        benchmark::DoNotOptimize(kind.ticker.LastTicked());
    }
    state.counters["ticked"] = static_cast<double>(kind.ticker.LastTicked());
    bench_support::ReportPoolScale(state);
}

void BM_PoolTickIdleRdmDevices(benchmark::State& state)
{
    WalkIdle(state,
             [](std::int64_t i)
             {
                 auto* device = new tsRdmDevice();
                 device->SetUid(tsRdmUid{0x12, 0x34, static_cast<std::uint8_t>(i >> 24),
                                         static_cast<std::uint8_t>(i >> 16),
                                         static_cast<std::uint8_t>(i >> 8),
                                         static_cast<std::uint8_t>(i)});
                 // Its refresh asked and heard from (the answers are another bench's): no
                 // request left, and lost only after the run.
                 device->Engine().RequestRefresh();
                 device->OnTick(50);
                 device->Engine().ClearRequests();
                 device->Engine().SetLostCountdown(std::numeric_limits<int>::max());
                 return device;
             });
}
BENCHMARK(BM_PoolTickIdleRdmDevices)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_PoolTickIdleTools(benchmark::State& state)
{
    WalkIdle(state, [](std::int64_t) { return new tsToolObject(); });
}
BENCHMARK(BM_PoolTickIdleTools)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PoolTickIdleNetworkItems(benchmark::State& state)
{
    WalkIdle(state, [](std::int64_t) { return new tsNetworkItem(); });
}
BENCHMARK(BM_PoolTickIdleNetworkItems)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_PoolTickIdleNodes(benchmark::State& state)
{
    WalkIdle(state,
             [](std::int64_t i)
             {
                 const auto models = tsNetworkItemFactory::Models();
                 tsVEKNode* node = tsNetworkItemFactory::CreateModel(
                     models[static_cast<std::size_t>(i) % models.size()]);
                 node->SetIpAddress(0xC6120000u + static_cast<std::uint32_t>(i % 200 + 20));
                 return node;
             });
}
BENCHMARK(BM_PoolTickIdleNodes)->Arg(30)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

/// N sACN universes, each fed by its own sender, in a pool the ticker walks.
struct ReceivingUniverses
{
    explicit ReceivingUniverses(std::int64_t count)
    {
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        tsUniverseServices services;
        services.wakeUniverse = [this](tsUniverse* u) { ticker.Wake(u); };
        services.showNewValues = [this](tsUniverse* u) { ticker.ShowValues(u); };
        services.log = [](const wxString&, const kbObjectWithProperties*, bool) {};
        tsUniverse::SetServices(services);
        entries.resize(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
        {
            auto* u = new tsUniverse();
            u->SetUniverseType(tsUniverseTypes::Sacn);
            u->SetUniverseNumber(static_cast<std::uint32_t>(i + 1));
            u->ApplyType();
            pool.Add(u, false);
            universes.push_back(u);
        }
        ticker.SetPool(&pool);
    }
    ~ReceivingUniverses()
    {
        pool.Clear(false, true);
        tsUniverse::SetServices({});
    }
    ReceivingUniverses(const ReceivingUniverses&) = delete;
    ReceivingUniverses& operator=(const ReceivingUniverses&) = delete;

    /// One frame each, the same every time.
    void Feed()
    {
        const std::vector<std::uint8_t> values(512, 9);
        for (std::size_t i = 0; i < universes.size(); ++i)
        {
            const auto source = 0x0A000001u + static_cast<std::uint32_t>(i);
            if (entries[i].lastSender != source)
            {
                universes[i]->SelectSender(source, entries[i]);
                entries[i].lastSender = source;
            }
            universes[i]->ReceiveSacn(source, 100, values, 0);
        }
    }

    kbPool pool;
    tsPoolTicker ticker;
    std::vector<tsUniverse*> universes;
    std::vector<tsReceiverCacheEntry> entries;
};

void BM_PoolTickRestingUniverses(benchmark::State& state)
{
    ReceivingUniverses show(state.range(0));
    const bool moving = state.range(1) != 0;
    // Three seconds in: every universe detected, its rate settled, resting.
    for (int i = 1; i <= 60; ++i)
    {
        show.ticker.Tick(50);
        if (i % 20 == 0)
        {
            show.Feed();
        }
    }
    tsUniverse* mover = show.universes[show.universes.size() / 2];
    const std::vector<std::uint8_t> moved(512, 1);
    tsReceiverCacheEntry& moverEntry = show.entries[show.universes.size() / 2];
    std::uint8_t value = 0;
    long walk = 0; // since the last steps
    std::size_t ticked = 0;
    for (auto _ : state)
    {
        if (++walk % 20 == 0)
        {
            state.PauseTiming();
            show.ticker.Tick(50); // the once-a-second steps
            show.Feed();
            ++walk;
            state.ResumeTiming();
        }
        if (moving)
        {
            std::vector<std::uint8_t> frame = moved;
            frame[0] = ++value;
            mover->ReceiveSacn(moverEntry.lastSender, 100, frame, 0);
        }
        show.ticker.Tick(50);
        ticked += show.ticker.LastTicked();
    }
    state.counters["ticked"] = static_cast<double>(ticked) /
                               static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    bench_support::ReportPoolScale(state);
}
BENCHMARK(BM_PoolTickRestingUniverses)
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({16000, 0})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Args({16000, 1})
    ->Iterations(4000) // each 20th walk's untimed steps cost N universes' ticks
    ->Unit(benchmark::kMicrosecond);

void BM_PoolTickEveryFixture(benchmark::State& state)
{
    IdleKind show = IdleShow(state.range(0));
    for (auto _ : state)
    {
        for (kbObjectWithProperties* object : show.pool.GetObjects())
        {
            object->OnTick(50);
        }
    }
    bench_support::ReportPoolScale(state);
}
BENCHMARK(BM_PoolTickEveryFixture)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
} // namespace
