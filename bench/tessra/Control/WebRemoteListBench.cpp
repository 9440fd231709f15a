// "/filteredlist.xml" of the universes over shows of 1,000 and 16,000 universes (types mixed,
// numbers out of order, so the list is really sorted). Reports the time per listed universe
// of the whole answer and of the part the user-interface thread does (the snapshot); the
// rest, writing the XML, runs on the web server's worker.
// Target: the time per universe at 16,000 within 3x of that at 1,000 (the list is linear,
// n log n for the sort).
// Run in a private network namespace (scripts/netns): universes may join multicast groups.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Control/tsWebRemoteShow.h"
#include "Control/tsWebServerController.h"
#include "Object/kbPool.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
const std::vector<std::string> kKeys = {"filter"};
const std::vector<std::string> kValues = {"GenericDescription==Universe"};

struct Show
{
    explicit Show(int universes)
    {
        std::mt19937 random(11);
        std::vector<int> numbers(static_cast<std::size_t>(universes));
        for (int i = 0; i < universes; ++i)
        {
            numbers[static_cast<std::size_t>(i)] = i;
        }
        std::shuffle(numbers.begin(), numbers.end(), random);
        for (int i = 0; i < universes; ++i)
        {
            auto* universe = new tsUniverse;
            const int type = i % 2; // sACN and Art-Net
            universe->SetUniverseType(type);
            universe->SetUniverseNumber(
                static_cast<std::uint32_t>(numbers[static_cast<std::size_t>(i)] / 2 + 1));
            universe->SetName(wxString::Format("Universe %d", i));
            pool.Add(universe, false);
        }
        show = std::make_unique<tsWebRemoteShow>(&pool);
        controller = std::make_unique<tsWebServerController>(*show, "/nonexistent");
    }
    ~Show()
    {
        controller.reset();
        show.reset();
        pool.Clear(false, true);
    }
    kbPool pool;
    std::unique_ptr<tsWebRemoteShow> show;
    std::unique_ptr<tsWebServerController> controller;
};

void PerObject(benchmark::State& state, int universes)
{
    state.counters["per_object"] = benchmark::Counter(
        universes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FilteredListAnswer(benchmark::State& state)
{
    static wxInitializer init;
    const int universes = static_cast<int>(state.range(0));
    Show show(universes);
    for (auto _ : state)
    {
        auto xml = show.controller->Answer("/filteredlist.xml", kKeys, kValues);
        benchmark::DoNotOptimize(xml);
        if (!xml || xml->size() < static_cast<std::size_t>(universes) * 40)
        {
            state.SkipWithError("short answer");
            break;
        }
    }
    PerObject(state, universes);
}
BENCHMARK(BM_FilteredListAnswer)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_FilteredListSnapshot(benchmark::State& state)
{
    static wxInitializer init;
    const int universes = static_cast<int>(state.range(0));
    Show show(universes);
    for (auto _ : state)
    {
        auto snapshot = show.controller->SnapshotList(kKeys, kValues);
        benchmark::DoNotOptimize(snapshot);
    }
    PerObject(state, universes);
}
BENCHMARK(BM_FilteredListSnapshot)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);
} // namespace
