// Receive throughput: a sender feeds N universes at 44 frames a second over loopback to the
// Art-Net or sACN receive thread; reports frames delivered / sent and the receive thread's
// CPU time per frame. Target: 2,000 universes with every frame delivered.
#include <atomic>
#include <vector>

#include <benchmark/benchmark.h>

#include "../ReceiveLoad.h"

namespace
{
// Counts frames; the receive thread's CPU is the process's less the sender's (this thread).
class CountingUniverse final : public tsDmxUniverseTarget
{
public:
    void SelectSender(std::uint32_t, tsReceiverCacheEntry&) override {}
    void ReceiveArtDmx(std::uint32_t, std::uint8_t, std::span<const std::uint8_t> v) override
    {
        Count(v);
    }
    void ReceiveSacn(std::uint32_t, std::uint8_t, std::span<const std::uint8_t> v,
                     std::uint8_t) override
    {
        Count(v);
    }
    void ReceiveVeldcast(std::uint32_t, std::span<const std::uint8_t> v) override { Count(v); }
    void EndSender(std::uint32_t) override {}
    std::atomic<std::uint64_t>* frames = nullptr;

private:
    void Count(std::span<const std::uint8_t> v)
    {
        benchmark::DoNotOptimize(v.data());
        frames->fetch_add(1, std::memory_order_relaxed);
    }
};

class Directory final : public tsUniverseDirectory
{
public:
    explicit Directory(std::size_t n) : universes(n + 1) {}
    tsDmxUniverseTarget* Find(std::uint32_t number, tsUniverseType) override
    {
        return number < universes.size() ? &universes[number] : nullptr;
    }
    std::vector<CountingUniverse> universes;
};

template <bool Sacn> void BM_Receive(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::atomic<std::uint64_t> frames{0};
    Directory dir(n);
    for (auto& u : dir.universes)
    {
        u.frames = &frames;
    }
    const auto packets = receive_load::BuildPackets(n, Sacn);
    for (auto _ : state)
    {
        frames = 0;
        const auto run = receive_load::Run(Sacn, dir, packets, 44, 88);
        if (!run.started)
        {
            state.SkipWithError("the receive port is taken");
            return;
        }
        const double delivered = static_cast<double>(frames.load());
        state.counters["delivered_per_sent"] = delivered / static_cast<double>(run.sent);
        state.counters["rx_cpu_us_per_frame"] =
            delivered > 0 ? run.rxCpuSeconds * 1e6 / delivered : 0.0;
        state.counters["frames_sent"] = static_cast<double>(run.sent);
    }
}
} // namespace

BENCHMARK(BM_Receive<false>)
    ->Name("ArtNetReceive")
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_Receive<true>)->Name("SacnReceive")->Arg(500)->Arg(2000)->Iterations(1)->UseRealTime();
