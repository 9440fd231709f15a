// The universe receive path. UniverseStore: one frame into a universe in process (lock, the
// copy of 512 bytes into the ring, the compare with the sender's last values and their copy
// when they moved, activity pass when on), spread over N universes so the caches see a show;
// the third argument 1: a value moves with every frame, 0: a steady stream. UniverseReceive: a
// sender feeds N real universes at 44 frames a second over loopback to the Art-Net or sACN receive
// thread through the universe-list lookup; reports frames stored / sent, the receive thread's CPU
// per frame and the memory of one universe. Target: 2,000 universes, nothing lost that the kernel
// delivered, CPU per frame no worse than the receive benchmark's counting universes
// (bench/tessra/Socket/tsReceiveBench.cpp). UniverseReceiveVsBare: the same load in one run first
// to the bare receiver (one thread, recvmmsg, the codec and one copy of the levels) and then to the
// receive thread with real universes; ratio_to_bare is the receive path's CPU per frame over the
// bare one's. Target: within 1.3 at 2,000 and 4,000 universes.
#include <memory>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <wx/init.h>

#include "../ReceiveLoad.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseListDirectory.h"

namespace
{
void EnsureWx()
{
    static wxInitializer init;
    gSettings.SetDefaults();
    gSettings.LogEnable = false; // one frame per universe; logging costs 44 * 516 B a second
}

// Heap bytes in use (freed memory that malloc keeps would hide growth in the resident size).
double HeapBytes()
{
    return static_cast<double>(::mallinfo2().uordblks);
}

// A show of n universes 1..n of one type with their list and its lock.
struct Show
{
    Show(std::size_t n, int type)
    {
        EnsureWx();
        const double before = HeapBytes();
        for (std::size_t i = 1; i <= n; ++i)
        {
            auto u = std::make_unique<tsUniverse>();
            u->SetUniverseType(type);
            u->SetUniverseNumber(static_cast<std::uint32_t>(i));
            list.push_back(u.get());
            universes.push_back(std::move(u));
        }
        bytesPerUniverse = (HeapBytes() - before) / static_cast<double>(n);
    }
    std::uint64_t Stored() const
    {
        std::uint64_t sum = 0;
        for (const auto& u : universes)
        {
            sum += u->GetGeneration();
        }
        return sum;
    }
    std::vector<std::unique_ptr<tsUniverse>> universes;
    kbObjectWithPropertiesPool list;
    std::mutex lock;
    tsUniverseListDirectory directory{list, [this] { lock.lock(); }, [this] { lock.unlock(); }};
    double bytesPerUniverse = 0;
};

void BM_UniverseStore(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool activity = state.range(1) != 0;
    const bool moving = state.range(2) != 0;
    Show show(n, tsUniverseTypes::Sacn);
    std::vector<tsReceiverCacheEntry> entries(n);
    std::vector<std::uint8_t> levels(512, 0x55);
    for (std::size_t i = 0; i < n; ++i)
    {
        show.universes[i]->SelectSender(0xC6120002u, entries[i]);
        show.universes[i]->SetActivityTracking(activity);
    }
    std::size_t i = 0;
    std::uint8_t v = 0;
    for (auto _ : state)
    {
        ++v;
        if (moving)
        {
            levels[0] = v;
        }
        show.universes[i]->ReceiveSacn(0xC6120002u, 100, levels, v);
        if (++i == n)
        {
            i = 0;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["bytes_per_universe"] = show.bytesPerUniverse;
}

template <bool Sacn> void BM_UniverseReceive(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Show show(n, Sacn ? tsUniverseTypes::Sacn : tsUniverseTypes::ArtNet);
    const auto packets = receive_load::BuildPackets(n, Sacn);
    for (auto _ : state)
    {
        const std::uint64_t stored0 = show.Stored();
        const auto run = receive_load::Run(Sacn, show.directory, packets, 44, 88);
        if (!run.started)
        {
            state.SkipWithError("the receive port is taken");
            return;
        }
        const double kernelDelivered = static_cast<double>(run.kernelDelivered);
        const double stored = static_cast<double>(show.Stored() - stored0);
        state.counters["stored_per_sent"] = stored / static_cast<double>(run.sent);
        state.counters["stored_per_received"] =
            kernelDelivered > 0 ? stored / kernelDelivered : 0.0;
        state.counters["rx_cpu_us_per_frame"] = stored > 0 ? run.rxCpuSeconds * 1e6 / stored : 0.0;
        state.counters["frames_sent"] = static_cast<double>(run.sent);
        state.counters["bytes_per_universe"] = show.bytesPerUniverse;
    }
}
template <bool Sacn> void BM_UniverseReceiveVsBare(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Show show(n, Sacn ? tsUniverseTypes::Sacn : tsUniverseTypes::ArtNet);
    const auto packets = receive_load::BuildPackets(n, Sacn);
    constexpr int Fps = 44, Frames = 132;
    // A first short run takes every universe into the receive cache, as a running show has.
    receive_load::Run(Sacn, show.directory, packets, Fps, 4);
    for (auto _ : state)
    {
        const auto bare = receive_load::RunBare(Sacn, packets, Fps, Frames);
        const std::uint64_t stored0 = show.Stored();
        const auto run = receive_load::Run(Sacn, show.directory, packets, Fps, Frames);
        if (!bare.started || !run.started)
        {
            state.SkipWithError("the receive port is taken");
            return;
        }
        const double stored = static_cast<double>(show.Stored() - stored0);
        const double kept = static_cast<double>(bare.kernelDelivered);
        const double program = stored > 0 ? run.rxCpuSeconds * 1e6 / stored : 0.0;
        const double reference = kept > 0 ? bare.rxCpuSeconds * 1e6 / kept : 0.0;
        state.counters["us_per_frame"] = program;
        state.counters["bare_us_per_frame"] = reference;
        state.counters["ratio_to_bare"] = reference > 0 ? program / reference : 0.0;
        state.counters["lost"] = static_cast<double>(run.sent) - stored;
        state.counters["socket_lost"] =
            static_cast<double>(run.sent) - static_cast<double>(run.kernelDelivered);
        state.counters["bare_lost"] = static_cast<double>(bare.sent) - kept;
    }
}
} // namespace

BENCHMARK(BM_UniverseStore)
    ->Name("UniverseStore")
    ->Args({1, 0, 1})
    ->Args({2000, 0, 1})
    ->Args({2000, 0, 0})
    ->Args({2000, 1, 1});
BENCHMARK(BM_UniverseReceive<false>)
    ->Name("UniverseArtNetReceive")
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_UniverseReceive<true>)
    ->Name("UniverseSacnReceive")
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_UniverseReceiveVsBare<true>)
    ->Name("UniverseSacnReceiveVsBare")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_UniverseReceiveVsBare<false>)
    ->Name("UniverseArtNetReceiveVsBare")
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime();
