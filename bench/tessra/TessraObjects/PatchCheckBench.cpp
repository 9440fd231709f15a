// The patch check of a show of 2,000 fixtures of 16 channels each, 30 to a universe of the
// show's list (67 sACN universes), against sorting the same (universe, address) pairs with
// std::sort in the same run (`ratio_to_sort`; target within 10x). /0 is a sound patch; /1
// patches every fixture onto the channels of the one before it, so every second one overlaps
// (1,000 messages of 16 shared channels each).
#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Object/kbPool.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureShowContext.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "TessraObjects/Patch/tsPatchCheck.h"
#include "TessraObjects/Patch/tsPatchProperty.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
constexpr int kFixtures = 2000;
constexpr int kChannels = 16;
constexpr int kPerUniverse = 30;

struct PatchShow
{
    explicit PatchShow(bool doubled) : context(&pool)
    {
        tsFixtureContext::Install(&context);
        const int universes = (kFixtures + kPerUniverse - 1) / kPerUniverse;
        for (int u = 1; u <= universes; ++u)
        {
            auto* universe = new tsUniverse(false, 0);
            universe->SetUniverseType(0);
            universe->SetUniverseNumber(static_cast<std::uint32_t>(u));
            pool.Add(universe, false);
            universeList.push_back(universe);
        }
        wxArrayString names;
        names.Add("All");
        for (int f = 0; f < kFixtures; ++f)
        {
            auto* fixture = new tsFixture;
            fixture->SetId(static_cast<unsigned>(f + 1));
            fixture->GetPatch().SetParts(fixture, names, {kChannels}, 0);
            tsPatchProperty* part = fixture->GetPatch().GetPart(0);
            const int slot = doubled ? f / 2 : f;
            part->m_Mode = tsPatchProperty::PatchToUniverse;
            part->m_UniverseType = 0;
            part->m_Universe = slot / kPerUniverse + 1;
            part->m_Address = (slot % kPerUniverse) * kChannels + 1;
            pool.Add(fixture, false);
            pairs.emplace_back(part->m_Universe, part->m_Address);
        }
        // The pool holds the fixtures in ID order; the pairs to sort are shuffled the same way
        // every run.
        std::reverse(pairs.begin(), pairs.end());
        std::rotate(pairs.begin(), pairs.begin() + static_cast<long>(pairs.size() / 3),
                    pairs.end());
    }
    ~PatchShow()
    {
        pool.Clear(false, true);
        tsFixtureContext::Install(nullptr);
    }
    kbPool pool;
    tsFixtureShowContext context;
    kbObjectWithPropertiesPool universeList;
    std::vector<std::pair<int, int>> pairs;
};

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_PatchCheck(benchmark::State& state)
{
    static wxInitializer init;
    PatchShow show(state.range(0) != 0);
    // A first run lets the universes' channel lists take their memory.
    std::size_t found = tsPatchCheck::Run(show.pool.GetObjects(), show.universeList).size();
    double checkTime = 0;
    double sortTime = 0;
    for (auto _ : state)
    {
        auto t = std::chrono::steady_clock::now();
        found = tsPatchCheck::Run(show.pool.GetObjects(), show.universeList).size();
        checkTime += Seconds(t);
        std::vector<std::pair<int, int>> pairs = show.pairs;
        t = std::chrono::steady_clock::now();
        std::sort(pairs.begin(), pairs.end());
        sortTime += Seconds(t);
        benchmark::DoNotOptimize(pairs.data());
    }
    state.counters["check_us"] =
        benchmark::Counter(checkTime * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["sort_us"] =
        benchmark::Counter(sortTime * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_sort"] = checkTime / sortTime;
    state.counters["messages"] = static_cast<double>(found);
}
} // namespace

BENCHMARK(BM_PatchCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
