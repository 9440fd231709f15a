// A 1 MiB image written to a simulated device over loopback through Tessrav4's firmware
// update channel (tsUpdateSocket and its state machine), against bare request/answer round
// trips of the same sizes between the same kind of sockets in the same run. Target: time
// per block within 1.5x of a bare round trip.
//   build/bin/bench_tessra-update
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <wx/filename.h>
#include <wx/app.h>
#include <wx/init.h>

#include "NodeSimUpdater.h"
#include "Object/kbPool.h"
#include "TessraMain/tsUpdateSocket.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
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
constexpr std::uint16_t Platform = 262; // a model the program knows by its device type

void BM_TessraBareRoundTrip(benchmark::State& state)
{
    update_bench::BareRoundTrip(state);
}
BENCHMARK(BM_TessraBareRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(4096);

// A device of the show, selected, in a pool and network-item list of its own; the whole
// update runs and the writing state alone is timed (the erase settle is protocol, not cost).
void BM_TessraUploadOneMiB(benchmark::State& state)
{
    wxInitializer wx;
    NodeSimUpdater::Options options;
    options.name = "Bench";
    options.platform = Platform;
    options.address = DeviceAddress;
    auto simulator = std::make_shared<NodeSimUpdater>(options);
    Responder device = update_bench::SimulatedDevice(simulator);
    // The channel scans by broadcast before it uploads.
    auto transport = Bound(Loopback, 0, true);
    if (!device.Ok() || !transport)
    {
        state.SkipWithError("loopback sockets");
        return;
    }
    const wxString image = update_bench::WriteImage(Platform, ImageBytes);
    kbPool pool;
    tsSingleTypeList items(nullptr, "Network Item", &pool);
    pool.AddReference(&items);
    double writingSeconds = 0.0;
    std::size_t blocks = 0;
    // One transfer is the measurement (Iterations(1)): the channel takes the transport.
    for (auto _ : state)
    {
        tsUpdateSocket channel(nullptr, std::move(transport), &pool, &items);
        tsUpdateSocket::Hooks hooks;
        hooks.broadcasts = [] { return std::vector<std::uint32_t>{}; };
        hooks.chooseFirmwareFile = [&](const wxString&, const wxString&) { return image; };
        channel.SetHooks(std::move(hooks));
        tsVEKNode* node = tsVEKNode::CreateFromDeviceType(Platform);
        node->SetIpAddress(DeviceAddress);
        node->SetIpAddressText("127.0.0.2");
        node->Model().ChannelInfo().serial = options.serial;
        node->Model().ChannelInfo().platform = Platform;
        pool.Add(node, true);
        node->SetSelected(true, false);
        if (!channel.IsOpen() || !channel.UpdateFirmware())
        {
            state.SkipWithError("the channel did not open or refused the update");
            break;
        }
        // The channel's watcher posts each datagram to it, as in the program; this loop is the
        // user-interface thread: it handles what was posted at once and ticks only when a
        // millisecond passes without one, so a block answered in time is never resent.
        auto writingSince = std::chrono::steady_clock::now();
        bool writing = false;
        bool written = false;
        auto lastTick = std::chrono::steady_clock::now();
        // The channel is idle for a tick between its scan and the upload.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!(written && !channel.IsBusy()) && std::chrono::steady_clock::now() < limit)
        {
            const auto now = std::chrono::steady_clock::now();
            if (wxTheApp != nullptr && wxTheApp->HasPendingEvents())
            {
                wxTheApp->ProcessPendingEvents();
                lastTick = now;
            }
            else if (now - lastTick >= std::chrono::milliseconds(1))
            {
                channel.Tick();
                lastTick = now;
            }
            else
            {
                std::this_thread::yield();
            }
            const bool inWrite = channel.GetState() == tsUpdateSocket::Write;
            if (!writing && inWrite)
            {
                writing = true;
                writingSince = std::chrono::steady_clock::now();
            }
            else if (writing && !inWrite)
            {
                writingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                               writingSince)
                                     .count();
                writing = false;
                written = true;
                blocks = (simulator->Image().size() + 255) / 256;
            }
        }
        state.SetIterationTime(writingSeconds);
        pool.Clear(false, true);
    }
    pool.RemoveReference(&items);
    tsNetworkItem::Services() = tsNetworkItemServices();
    wxRemoveFile(image);
    state.counters["blocks"] = double(blocks);
    state.counters["us_per_block"] = blocks > 0 ? writingSeconds * 1e6 / double(blocks) : 0.0;
    state.counters["received_bytes"] = double(simulator->Image().size());
}
BENCHMARK(BM_TessraUploadOneMiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
} // namespace
