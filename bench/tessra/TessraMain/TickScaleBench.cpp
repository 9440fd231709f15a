// The interface thread's periodic passes and the web remote's requests against the pool's
// size: a show of 200 fixtures with an RDM UID (20 of them waiting for their device, the
// others matched to online devices), 100 plain fixtures, a group and the start's pool
// listeners installed (bench/tessra/StartListeners.h), among N other objects (a light
// stand-in half of the kind "Draw Object", half "RDM Device": a walk of the pool pays for each,
// whatever it is). Each figure should stay flat from 1,000 to 100,000 objects, as the bare
// hash lookup of PoolScaleBench does; the WholePool figures are the same work done as the
// passes did it before (a filter or a cast of every object), measured in the same run.
// TickScaleRdmMatchPass/N: the five-second RDM match check (tsFixtureRdmWatch::Run).
// TickScaleRdmMatchWholePool/N: the same check from two filters of the whole pool.
// TickScaleQzNotePass/N: the Q!Z note manager's pass with nothing waiting (OnTimer).
// TickScaleWholePoolCast/N: one cast of every object, what that pass did four times.
// TickScaleHolderOf/N: the holder of a fixture ID no fixture holds (an ID edit to a free one).
// TickScaleHolderOfWholePool/N: the same from a walk of the whole pool.
// TickScaleWebFixtureList/N: the web remote's fixture list ("/filteredlist.xml").
// TickScaleWebFixtureListWholePool/N: the same list from the filter of the whole pool.
// TickScaleWebFindFixture/N: the fixture of an ID ("/macros.xml", "/command.xml").
#include <cstdint>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Control/tsWebRemoteShow.h"
#include "Object/kbPool.h"
#include "QzLink/tsQRNoteManager.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureRdmWatch.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "tessra/PoolScaleSupport.h"
#include "tessra/StartListeners.h"

namespace
{
constexpr int MatchedFixtures = 180;
constexpr int WaitingFixtures = 20;
constexpr int PlainFixtures = 100;
constexpr unsigned FreeId = 99999;

tsRdmDevice* MakeDevice(std::uint32_t serial)
{
    auto* device = new tsRdmDevice();
    device->SetUid({0x12, 0x34, static_cast<std::uint8_t>(serial >> 24),
                    static_cast<std::uint8_t>(serial >> 16), static_cast<std::uint8_t>(serial >> 8),
                    static_cast<std::uint8_t>(serial)});
    return device;
}

struct Show
{
    explicit Show(std::int64_t others)
    {
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        gSettings.SaveRDMMatch.Set(true);
        gRdmDevicesDiscovered = true;
        SetDebugPrintSink([](const wxString&) {});
        tsNetworkItem::Services() = tsNetworkItemServices();
        listeners = std::make_unique<bench_support::StartListeners>(&pool);
        unsigned id = 1;
        for (int i = 0; i < MatchedFixtures + WaitingFixtures; ++i)
        {
            auto* fixture = new tsFixture();
            fixture->SetId(id++);
            pool.Add(fixture, true);
            const auto serial = static_cast<std::uint32_t>(i + 1);
            if (i < MatchedFixtures)
            {
                tsRdmDevice* device = MakeDevice(serial);
                pool.Add(device, true);
                device->CheckFixtureMatch(fixture, false, false, false);
            }
            else
            {
                // Remembered from the show file: waits for a device that never comes.
                fixture->SetRdmUidText(wxString::Format("1234-%08X*", serial), true);
                fixture->SetRdmUid(0x123400000000ull | serial);
            }
        }
        for (int i = 0; i < PlainFixtures; ++i)
        {
            auto* fixture = new tsFixture();
            fixture->SetId(id++);
            pool.Add(fixture, true);
        }
        lastFixture = id - 1;
        pool.Add(new tsGroup(), true);
        for (std::int64_t i = 0; i < others; ++i)
        {
            pool.Add(new bench_support::PoolFiller(i % 2 == 0 ? "Draw Object" : "RDM Device"),
                     true);
        }
        watch.SetPool(&pool);
    }
    ~Show()
    {
        listeners.reset();
        pool.Clear(false, true);
        tsNetworkItem::Services() = tsNetworkItemServices();
    }
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    kbPool pool;
    std::unique_ptr<bench_support::StartListeners> listeners;
    tsFixtureRdmWatch watch;
    unsigned lastFixture = 0;
};

using bench_support::WarmUp;
constexpr auto Report = bench_support::ReportPoolScale;

void BM_TickScaleRdmMatchPass(benchmark::State& state)
{
    Show show(state.range(0));
    WarmUp([&] { show.watch.Run(); });
    for (auto _ : state)
    {
        show.watch.Run();
    }
    state.counters["looked_at"] = static_cast<double>(show.watch.LastLooked());
    Report(state);
}
BENCHMARK(BM_TickScaleRdmMatchPass)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_TickScaleRdmMatchWholePool(benchmark::State& state)
{
    Show show(state.range(0));
    for (auto _ : state)
    {
        kbObjectWithPropertiesPool fixtures;
        show.pool.GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
        kbObjectWithPropertiesPool devices;
        show.pool.GetFilteredObjects(&devices, "GenericDescription==RDM Device");
        for (kbObjectWithProperties* object : fixtures)
        {
            if (auto* fixture = dynamic_cast<tsFixture*>(object))
            {
                fixture->UpdateRdmMatchState(devices);
            }
        }
    }
    Report(state);
}
BENCHMARK(BM_TickScaleRdmMatchWholePool)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_TickScaleQzNotePass(benchmark::State& state)
{
    Show show(state.range(0));
    tsQRNoteManager notes(&show.pool);
    WarmUp([&] { notes.MatchRdmDevices(); });
    for (auto _ : state)
    {
        notes.OnTimer(tsQRNoteManager::PassMs);
        notes.MatchRdmDevices();
    }
    Report(state);
}
BENCHMARK(BM_TickScaleQzNotePass)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_TickScaleWholePoolCast(benchmark::State& state)
{
    Show show(state.range(0));
    for (auto _ : state)
    {
        std::vector<tsRdmDevice*> devices;
        for (kbObjectWithProperties* object : show.pool.GetObjects())
        {
            if (auto* device = dynamic_cast<tsRdmDevice*>(object))
            {
                devices.push_back(device);
            }
        }
        benchmark::DoNotOptimize(devices.data());
    }
    Report(state);
}
BENCHMARK(BM_TickScaleWholePoolCast)->Arg(1000)->Arg(10000)->Arg(100000);

tsFixture* FirstFixture(kbPool& pool)
{
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        if (auto* fixture = dynamic_cast<tsFixture*>(object))
        {
            return fixture;
        }
    }
    return nullptr;
}

void BM_TickScaleHolderOf(benchmark::State& state)
{
    Show show(state.range(0));
    tsFixture* owner = FirstFixture(show.pool);
    auto& id = dynamic_cast<kbUIntProperty&>(*owner->FindProperty("GenericID"));
    id.SetPool(&show.pool);
    WarmUp([&] { benchmark::DoNotOptimize(id.HolderOf(FreeId)); });
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(id.HolderOf(FreeId));
    }
    Report(state);
}
BENCHMARK(BM_TickScaleHolderOf)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_TickScaleHolderOfWholePool(benchmark::State& state)
{
    Show show(state.range(0));
    tsFixture* owner = FirstFixture(show.pool);
    const kbProperty* self = owner->FindProperty("GenericID");
    for (auto _ : state)
    {
        kbObjectWithProperties* holder = nullptr;
        for (kbObjectWithProperties* object : show.pool.GetObjects())
        {
            if (object == owner || typeid(*object) != typeid(*owner))
            {
                continue;
            }
            const auto* other =
                dynamic_cast<const kbUIntProperty*>(object->FindProperty(self->GetName()));
            if (other != nullptr && other != self && other->GetValue() == FreeId)
            {
                holder = object;
                break;
            }
        }
        benchmark::DoNotOptimize(holder);
    }
    Report(state);
}
BENCHMARK(BM_TickScaleHolderOfWholePool)->Arg(1000)->Arg(10000)->Arg(100000);

void WebList(benchmark::State& state, const std::string& filter)
{
    Show show(state.range(0));
    tsWebRemoteShow remote(&show.pool);
    WarmUp([&]
           { benchmark::DoNotOptimize(remote.FilterObjects(tsWebRemoteKind::Fixture, filter)); });
    std::size_t rows = 0;
    for (auto _ : state)
    {
        rows = remote.FilterObjects(tsWebRemoteKind::Fixture, filter).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    Report(state);
}

void BM_TickScaleWebFixtureList(benchmark::State& state)
{
    WebList(state, "GenericDescription==Fixture");
}
BENCHMARK(BM_TickScaleWebFixtureList)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_TickScaleWebFixtureListWholePool(benchmark::State& state)
{
    // A condition written twice: only the filter of every object answers it.
    WebList(state, "GenericDescription==Fixture+GenericDescription==Fixture");
}
BENCHMARK(BM_TickScaleWebFixtureListWholePool)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_TickScaleWebFindFixture(benchmark::State& state)
{
    Show show(state.range(0));
    tsWebRemoteShow remote(&show.pool);
    WarmUp([&] { benchmark::DoNotOptimize(remote.FindFixture(show.lastFixture)); });
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(remote.FindFixture(show.lastFixture));
    }
    Report(state);
}
BENCHMARK(BM_TickScaleWebFindFixture)->Arg(1000)->Arg(10000)->Arg(100000);
} // namespace
