// The main timer's 50 ms walk (tsPoolTicker::Tick) over a show of N fixtures with nothing to
// do (no macro, test or fade), once the first walks learnt they are idle; the fixtures are
// allocated one by one, as a loaded show's are. Target: flat from 1,000 to 100,000 (the walk
// reads one small entry per object and touches no idle fixture).
// PoolTickIdleFixtures/N: one walk.
// PoolTickIdleFixturesOneFading/N: one walk while one fixture in the middle fades.
// PoolTickEveryFixture/N: every fixture's OnTick, what the walk did before, in the same run.
#include <cstdint>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "tessra/PoolScaleSupport.h"

namespace
{
struct IdleShow
{
    explicit IdleShow(std::int64_t fixtures)
    {
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* o)
                                             { ticker.WakeObject(o); });
        for (std::int64_t i = 0; i < fixtures; ++i)
        {
            auto* fixture = new tsFixture();
            fixture->SetId(static_cast<unsigned>(i + 1));
            pool.Add(fixture, false);
        }
        ticker.SetPool(&pool);
        ticker.Tick(50);
        ticker.Tick(50);
    }
    ~IdleShow()
    {
        kbObjectWithProperties::SetTickWaker({});
        pool.Clear(false, true);
    }
    IdleShow(const IdleShow&) = delete;
    IdleShow& operator=(const IdleShow&) = delete;

    kbPool pool;
    tsPoolTicker ticker;
};

void BM_PoolTickIdleFixtures(benchmark::State& state)
{
    IdleShow show(state.range(0));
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
    IdleShow show(state.range(0));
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

void BM_PoolTickEveryFixture(benchmark::State& state)
{
    IdleShow show(state.range(0));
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
