// Receive throughput: a sender feeds N universes at 44 frames a second over loopback to the
// Art-Net or sACN receive thread; reports frames delivered / sent and the receive thread's
// CPU time per frame. Target: 2,000 universes with every frame delivered.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <time.h>

#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"

namespace
{
double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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

class NoEvents final : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t, tsUniverseType) override {}
    void ArtPollReply(const tsArtPollReplyCopy&, std::uint32_t) override {}
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
};

template <bool Sacn> void BM_Receive(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    constexpr int Fps = 44;
    constexpr int Frames = 88;
    std::atomic<std::uint64_t> frames{0};
    Directory dir(n);
    for (auto& u : dir.universes)
    {
        u.frames = &frames;
    }
    NoEvents events;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::uint8_t> levels(512, 0x55);
    for (std::size_t u = 1; u <= n; ++u)
    {
        packets.push_back(Sacn ? tsSacnCodec::BuildDataPacket(static_cast<std::uint16_t>(u), 100,
                                                              0, levels)
                               : tsArtNetCodec::BuildArtDmx(static_cast<std::uint16_t>(u), 0,
                                                            levels));
    }
    for (auto _ : state)
    {
        frames = 0;
        tsArtNetSocket art;
        std::unique_ptr<tsAcnSocket> acn;
        std::unique_ptr<tsReceiveThread> thread;
        if (Sacn)
        {
            acn = std::make_unique<tsAcnSocket>(std::vector<std::uint32_t>{});
            thread = std::make_unique<tsACNReceiveThread>(*acn, dir, events);
        }
        else
        {
            art.Open();
            thread = std::make_unique<tsArtNetReceiveThread>(art, dir, events);
        }
        if (!thread->Start())
        {
            state.SkipWithError("the receive port is taken");
            return;
        }
        platform::UdpSocket sender;
        sender.Open({});
        const platform::Endpoint to{0x7F000001u, Sacn ? tsSacnCodec::Port : tsArtNetSocket::Port};
        const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double self0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        auto next = std::chrono::steady_clock::now();
        std::uint64_t sent = 0;
        for (int f = 0; f < Frames; ++f)
        {
            for (const auto& p : packets)
            {
                sent += sender.SendTo(to, p) ? 1 : 0;
            }
            next += std::chrono::microseconds(1000000 / Fps);
            std::this_thread::sleep_until(next);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const double rxCpu = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) -
                             (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - self0);
        thread->Stop();
        const double delivered = static_cast<double>(frames.load());
        state.counters["delivered_per_sent"] = delivered / static_cast<double>(sent);
        state.counters["rx_cpu_us_per_frame"] =
            delivered > 0 ? rxCpu * 1e6 / delivered : 0.0;
        state.counters["frames_sent"] = static_cast<double>(sent);
    }
}
} // namespace

BENCHMARK(BM_Receive<false>)->Name("ArtNetReceive")->Arg(500)->Arg(2000)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Receive<true>)->Name("SacnReceive")->Arg(500)->Arg(2000)->Iterations(1)->UseRealTime();
