// A 1 MiB image written to a simulated device over loopback through the updater's socket and
// state machine, against bare request/answer round trips of the same sizes between the same
// kind of sockets in the same run. Target: time per block within 1.5x of a bare round trip.
//   build/bin/bench_flashwick
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>

#include "NetworkUpdate/kbUpdateDevice.h"
#include "NetworkUpdate/kbUpdateSocket.h"
#include "NodeSimUpdater.h"
#include "Object/kbPool.h"
#include "Update/kbUpdateCodec.h"
#include "UpdateRoundTrip.h"
#include "platform/DatagramSocket.h"

namespace
{
using update_bench::Bound;
using update_bench::DeviceAddress;
using update_bench::Loopback;
using update_bench::Responder;

constexpr std::size_t ImageBytes = 1024 * 1024;
constexpr std::uint16_t Platform = 7;

void BM_BareRoundTrip(benchmark::State& state)
{
    update_bench::BareRoundTrip(state);
}
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(4096);

// Sets up the pool, the socket over loopback and the image; runs the whole update and times
// the writing state alone (the 5 s settle after connect is protocol, not cost).
void BM_UploadOneMiB(benchmark::State& state)
{
    wxInitializer wx;
    NodeSimUpdater::Options options;
    options.name = "Bench";
    options.platform = Platform;
    options.address = DeviceAddress;
    auto simulator = std::make_shared<NodeSimUpdater>(options);
    Responder device = update_bench::SimulatedDevice(simulator);
    auto transport = Bound(Loopback, 0);
    if (!device.Ok() || !transport)
    {
        state.SkipWithError("loopback sockets");
        return;
    }
    const wxString image = update_bench::WriteImage(Platform, ImageBytes);
    kbPool pool;
    gDevicePool = &pool;
    double writingSeconds = 0.0;
    std::size_t blocks = 0;
    // One transfer is the measurement (Iterations(1)): the socket takes the transport.
    const int fd = transport->Fd();
    for (auto _ : state)
    {
        kbUpdateSocket socket(nullptr, std::move(transport));
        socket.SetFileChooser([&](wxWindow*, const wxString&) { return image; });
        socket.SendInfoRequest(DeviceAddress);
        kbUpdateDevice* target = nullptr;
        for (int i = 0; i < 1000 && target == nullptr; ++i)
        {
            socket.ReceivePending();
            target = FindDeviceByIp(DeviceAddress);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (target == nullptr || (target->SetSelected(true, true), !socket.LoadFirmware()))
        {
            state.SkipWithError("the device did not answer or the image was refused");
            break;
        }
        // Waits on the socket as the program's receive thread does, and ticks only when a
        // millisecond passes without a datagram, so a block answered in time is never resent.
        auto writingSince = std::chrono::steady_clock::now();
        bool writing = false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (socket.GetState() != kbUpdateSocket::Idle && std::chrono::steady_clock::now() < limit)
        {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 1) <= 0 || socket.ReceivePending() == 0)
            {
                socket.Tick();
            }
            if (!writing && socket.GetState() == kbUpdateSocket::Writing)
            {
                writing = true;
                writingSince = std::chrono::steady_clock::now();
            }
            else if (writing && socket.GetState() != kbUpdateSocket::Writing)
            {
                writingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                               writingSince)
                                     .count();
                writing = false;
                blocks = socket.WriteOffset() / 256;
            }
        }
        state.SetIterationTime(writingSeconds);
        pool.Clear(false, true, false);
    }
    gDevicePool = nullptr;
    wxRemoveFile(image);
    state.counters["blocks"] = double(blocks);
    state.counters["us_per_block"] = blocks > 0 ? writingSeconds * 1e6 / double(blocks) : 0.0;
    state.counters["received_bytes"] = double(simulator->Image().size());
}
BENCHMARK(BM_UploadOneMiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace
