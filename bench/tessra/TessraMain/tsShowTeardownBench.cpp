// The document's teardown at exit (and at File > New): the pool of a large show emptied as the
// main window empties it (tsShowClear, with the universe list listening and the universes'
// and fixtures' services installed as at start-up), then the pool itself deleted, against
// deleting the same kind of objects bare, one after the other, in the same run
// (`ratio_to_bare`). `exit_ms`: the same pool emptied as the program's end empties it
// (tsShowClear::Ending::Program: the fixtures are left to the operating system; they are
// freed here after the clock stops). /16000/0: 16,000 sACN universes. /5000/100000: 100,000
// fixtures of 24 parameters, 20 to a universe of 5,000 (as an import leaves them). Target:
// under 2 s.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "tessra/ImportBenchShow.h"
#include "Object/kbPool.h"
#include "TessraMain/tsShowClear.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"

namespace
{
constexpr int kParameters = 24;
constexpr int kPerUniverse = 20;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct TeardownShow
{
    TeardownShow(int universeCount, int fixtureCount)
        : show(std::string()), universes(universeCount), fixtures(fixtureCount)
    {
        for (int p = 0; p < kParameters; ++p)
        {
            auto parameter = std::make_shared<kbLibParameter>();
            parameter->SetName(wxString::Format("Channel %d", p + 1));
            library.AddParameter(parameter);
        }
    }

    /// Fills the show's pool; with bare, only the list of objects, outside any pool.
    std::vector<kbObjectWithProperties*> Fill(bool bare)
    {
        std::vector<kbObjectWithProperties*> made;
        std::vector<tsUniverse*> madeUniverses;
        for (int u = 1; u <= universes; ++u)
        {
            auto* universe = new tsUniverse;
            universe->SetName(wxString::Format("Universe %d", u));
            universe->SetUniverseNumber(static_cast<std::uint32_t>(u));
            universe->ApplyType();
            if (!bare)
            {
                show.pool.Add(universe, true, true);
            }
            made.push_back(universe);
            madeUniverses.push_back(universe);
        }
        for (int f = 0; f < fixtures; ++f)
        {
            auto* fixture = new tsFixture;
            fixture->SetId(static_cast<unsigned>(f + 1));
            fixture->SetLibraryFixture(&library);
            const std::size_t u = static_cast<std::size_t>(f / kPerUniverse) % madeUniverses.size();
            fixture->GetPatch().PatchPartToUniverse(
                0, *madeUniverses[u], wxString::Format("%d", (f % kPerUniverse) * kParameters + 1));
            if (!bare)
            {
                show.pool.Add(fixture, false, true);
            }
            made.push_back(fixture);
        }
        return made;
    }

    bench_support::ImportBenchShow show;
    kbLibFixture library;
    int universes;
    int fixtures;
};

void BM_ShowTeardown(benchmark::State& state)
{
    static wxInitializer init;
    TeardownShow rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double showTime = 0;
    double bareTime = 0;
    double exitTime = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.Fill(false);
        state.ResumeTiming();
        auto t = std::chrono::steady_clock::now();
        tsShowClear::DeleteObjects(rig.show.pool);
        showTime += Seconds(t);
        state.PauseTiming();
        std::vector<kbObjectWithProperties*> bare = rig.Fill(true);
        state.ResumeTiming();
        t = std::chrono::steady_clock::now();
        for (kbObjectWithProperties* object : bare)
        {
            delete object;
        }
        bareTime += Seconds(t);
        state.PauseTiming();
        // The bare fixtures' patches found none of the bare universes in the show's list and
        // made universes of their own in the pool: gone before the next pool is timed.
        tsShowClear::DeleteObjects(rig.show.pool);
        std::vector<kbObjectWithProperties*> left = rig.Fill(false);
        // Fill makes the universes first.
        left.erase(left.begin(), left.begin() + rig.universes);
        state.ResumeTiming();
        t = std::chrono::steady_clock::now();
        tsShowClear::DeleteObjects(rig.show.pool, tsShowClear::Ending::Program);
        exitTime += Seconds(t);
        state.PauseTiming();
        for (kbObjectWithProperties* object : left)
        {
            delete object;
        }
        state.ResumeTiming();
    }
    state.counters["teardown_ms"] =
        benchmark::Counter(showTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["bare_ms"] =
        benchmark::Counter(bareTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_bare"] = showTime / bareTime;
    state.counters["exit_ms"] =
        benchmark::Counter(exitTime * 1000, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(BM_ShowTeardown)
    ->Args({16000, 0})
    ->Args({5000, 100000})
    ->Args({1000, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
