// Play and Release of one scene over 2,000 fixtures of 24 parameters each, against setting
// the same values on the same parameters directly (SetControlValue, then the release of the
// Controlled layer). The fixtures are in a show pool of their own and unpatched, so what is
// measured is the scene's walk (pool filter, ID lookups, records) on top of the layer work.
// Target: Play and Release each within 3x of the direct calls.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Scenes/tsScene.h"

namespace
{
// One shared show feeds four benchmarks, which time setting and releasing 48,000 parameter values
// (2,000 x 24), once through the scene and once parameter by parameter. Each iteration pairs a set
// with a release and keeps one of the two out of the timing, so the next iteration starts from the
// same state. Both routes take their values from the scene's own records, which keeps their
// results comparable.
constexpr int kFixtures = 2000;
constexpr int kParameters = 24;

// Member order matters: context takes the address of pool, so pool is declared first and destroyed
// after it. The raw pointers in fixtures are a second view of what the pool was given.
struct SceneShow
{
    SceneShow() : context(&pool)
    {
        tsFixtureContext::Install(&context);
        for (int p = 0; p < kParameters; ++p)
        {
            auto parameter = std::make_shared<kbLibParameter>();
            parameter->SetName(wxString::Format("Channel %d", p + 1));
            library.AddParameter(parameter);
        }
        for (int f = 0; f < kFixtures; ++f)
        {
            auto* fixture = new tsFixture;
            fixture->SetId(static_cast<unsigned>(f + 1));
            fixture->SetLibraryFixture(&library);
            pool.Add(fixture, false);
            fixtures.push_back(fixture);
            tsSceneFixture record;
            record.fixtureId = f + 1;
            for (int p = 0; p < kParameters; ++p)
            {
                // Fixture index 250, parameter 10 gives 260 % 256 = 4. Values stay in 0..255 and
                // so never meet the -1 that BM_DirectRelease writes.
                record.values.push_back((f + p) % 256);
            }
            scene.AddRecord(std::move(record));
        }
    }
    ~SceneShow()
    {
        // Empties the pool while the context is still installed and the library, which the
        // fixtures point to, still exists.
        pool.Clear(false, true);
        tsFixtureContext::Install(nullptr);
    }
    kbPool pool;
    tsFixtureShowContext context;
    kbLibFixture library;
    tsScene scene;
    std::vector<tsFixture*> fixtures;
};

SceneShow& Show()
{
    // Declared before show, so it is destroyed after it: wxWidgets outlives the fixtures.
    static wxInitializer init;
    static SceneShow show;
    return show;
}

void PerParameter(benchmark::State& state)
{
    // An inverted rate, so the counter holds seconds per parameter: a Play of 4.8 ms over 48,000
    // parameters reads as 100 ns.
    state.counters["per_parameter"] =
        benchmark::Counter(kFixtures * kParameters, benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_ScenePlay(benchmark::State& state)
{
    SceneShow& show = Show();
    for (auto _ : state)
    {
        show.scene.Play(0);
        state.PauseTiming();
        show.scene.Release(0);
        state.ResumeTiming();
    }
    PerParameter(state);
}
BENCHMARK(BM_ScenePlay)->Unit(benchmark::kMillisecond);

void BM_SceneRelease(benchmark::State& state)
{
    SceneShow& show = Show();
    for (auto _ : state)
    {
        state.PauseTiming();
        show.scene.Play(0);
        state.ResumeTiming();
        show.scene.Release(0);
    }
    PerParameter(state);
}
BENCHMARK(BM_SceneRelease)->Unit(benchmark::kMillisecond);

void BM_DirectSetControlValue(benchmark::State& state)
{
    SceneShow& show = Show();
    const tsSceneFixtureList& records = show.scene.GetRecords();
    for (auto _ : state)
    {
        for (std::size_t f = 0; f < show.fixtures.size(); ++f)
        {
            const tsFixtureParameterList& parameters = show.fixtures[f]->GetParameters();
            for (std::size_t p = 0; p < parameters.size(); ++p)
            {
                // Fixtures, records and parameters are matched by index alone, so a library with
                // more than kParameters channels would read past the end of values.
                parameters[p]->SetControlValue(records[f].values[p], 0);
            }
        }
        state.PauseTiming();
        show.scene.Release(0);
        state.ResumeTiming();
    }
    PerParameter(state);
}
BENCHMARK(BM_DirectSetControlValue)->Unit(benchmark::kMillisecond);

void BM_DirectRelease(benchmark::State& state)
{
    SceneShow& show = Show();
    for (auto _ : state)
    {
        state.PauseTiming();
        show.scene.Play(0);
        state.ResumeTiming();
        for (tsFixture* fixture : show.fixtures)
        {
            for (const auto& parameter : fixture->GetParameters())
            {
                // Here -1 takes the control value away instead of setting a level.
                parameter->SetControlValue(-1, 0);
            }
        }
    }
    PerParameter(state);
}
BENCHMARK(BM_DirectRelease)->Unit(benchmark::kMillisecond);
} // namespace
