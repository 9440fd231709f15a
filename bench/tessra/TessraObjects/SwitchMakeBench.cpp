// What a switch of each model costs to make and delete, as a report from a stranger makes one
// (tsVEKNodeDispatcher): the factory by class name, then the delete. Reports the time and the
// heap blocks per switch (blocks_per_switch, counted by this program's operator new).
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include <wx/init.h>

#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"

namespace
{
std::atomic<long> gBlocks{0};

const char* const SwitchClasses[] = {
    "tsVEKSwitchDov",     "tsVEKSwitchPim",     "tsVEKSwitchTamo",       "tsVEKSwitchAsterZel",
    "tsVEKSwitchBrynZel", "tsVEKSwitchZelCove", "tsVEKSwitchAsterZelV2", "tsVEKSwitchBrynZelV2"};

void SwitchMake(benchmark::State& state)
{
    static wxInitializer init;
    gSettings.SetDefaults();
    gSettings.LogEnable = false;
    tsNetworkItem::Services() = tsNetworkItemServices();
    const wxString className = SwitchClasses[state.range(0)];
    // The first switch of a model may record what later ones share: not measured.
    delete tsNetworkItemFactory::CreateByClassName(className);
    const long before = gBlocks.load();
    for (auto _ : state)
    {
        tsVEKNode* item = tsNetworkItemFactory::CreateByClassName(className);
        benchmark::DoNotOptimize(item);
        delete item;
    }
    state.SetLabel(className.ToStdString());
    state.counters["blocks_per_switch"] = benchmark::Counter(
        static_cast<double>(gBlocks.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(SwitchMake)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
} // namespace

// Counts the heap blocks this program takes with new (the sized delete and new[] come here).
void* operator new(std::size_t size)
{
    gBlocks.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
    {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
