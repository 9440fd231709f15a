#pragma once
// Shared load of the receive benchmarks: N universes of 512 levels sent at a frame rate over
// loopback to the Art-Net or sACN receive thread, with the receive thread's CPU time measured
// as the process's less the sender's (the calling thread). RunBare takes the same load with
// the least a receiver must do (the yardstick, as tools/ref-receiver does it).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <time.h>

#include "../../tools/ref-receiver/BareDrain.h"
#include "Socket/tsACNReceiveThread.h"
#include "Socket/tsAcnSocket.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"

namespace receive_load
{
inline double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class NoEvents final : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t, tsUniverseType) override {}
    void ArtPollReply(const tsArtPollReplyCopy&, std::uint32_t) override {}
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
};

/// One data packet for each universe 1..n.
inline std::vector<std::vector<std::uint8_t>> BuildPackets(std::size_t n, bool sacn)
{
    std::vector<std::vector<std::uint8_t>> packets;
    const std::vector<std::uint8_t> levels(512, 0x55);
    for (std::size_t u = 1; u <= n; ++u)
    {
        packets.push_back(
            sacn ? tsSacnCodec::BuildDataPacket(static_cast<std::uint16_t>(u), 100, 0, levels)
                 : tsArtNetCodec::BuildArtDmx(static_cast<std::uint16_t>(u), 0, levels));
    }
    return packets;
}

struct Result
{
    bool started = false; ///< false: the receive port is taken
    std::uint64_t sent = 0;
    double rxCpuSeconds = 0;
    std::uint64_t kernelDelivered = 0;
};

/// Sends every packet once per frame for the given number of frames, then waits 200 ms for
/// the receive thread to drain and stops it.
/// Sends every packet once per frame to the port on loopback; the CPU time of the other
/// threads of the process meanwhile, and 200 ms after for them to drain, goes to result.
inline void SendFrames(Result& result, std::uint16_t port,
                       const std::vector<std::vector<std::uint8_t>>& packets, int fps, int frames)
{
    platform::UdpSocket sender;
    sender.Open({});
    const platform::Endpoint to{0x7F000001u, port};
    const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double self0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    auto next = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
    {
        for (const auto& p : packets)
        {
            result.sent += sender.SendTo(to, p) ? 1 : 0;
        }
        next += std::chrono::microseconds(1000000 / fps);
        std::this_thread::sleep_until(next);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    result.rxCpuSeconds = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) -
                          (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - self0);
}

/// The bare receiver: one thread drains the socket every millisecond as tools/ref-receiver
/// does. kernelDelivered counts the frames it kept.
inline Result RunBare(bool sacn, const std::vector<std::vector<std::uint8_t>>& packets, int fps,
                      int frames)
{
    Result result;
    platform::UdpSocket socket;
    platform::UdpSocket::Options options;
    options.port = sacn ? tsSacnCodec::Port : tsArtNetSocket::Port;
    if (!socket.Open(options))
    {
        return result;
    }
    result.started = true;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> kept{0};
    std::thread worker(
        [&]
        {
            BareDrain drain(sacn);
            std::uint64_t count = 0, bad = 0;
            const timespec pause{0, 1000000};
            while (!stop)
            {
                count += drain.Drain(socket.Fd(), bad);
                kept.store(count, std::memory_order_relaxed);
                ::nanosleep(&pause, nullptr);
            }
        });
    SendFrames(result, options.port, packets, fps, frames);
    stop = true;
    worker.join();
    result.kernelDelivered = kept.load();
    return result;
}

inline Result Run(bool sacn, tsUniverseDirectory& directory,
                  const std::vector<std::vector<std::uint8_t>>& packets, int fps, int frames)
{
    Result result;
    NoEvents events;
    tsArtNetSocket art;
    std::unique_ptr<tsAcnSocket> acn;
    std::unique_ptr<tsReceiveThread> thread;
    if (sacn)
    {
        acn = std::make_unique<tsAcnSocket>(std::vector<std::uint32_t>{});
        thread = std::make_unique<tsACNReceiveThread>(*acn, directory, events);
    }
    else
    {
        art.Open();
        thread = std::make_unique<tsArtNetReceiveThread>(art, directory, events);
    }
    if (!thread->Start())
    {
        return result;
    }
    result.started = true;
    SendFrames(result, sacn ? tsSacnCodec::Port : tsArtNetSocket::Port, packets, fps, frames);
    result.kernelDelivered = thread->Received();
    thread->Stop();
    return result;
}
} // namespace receive_load
