// RDM devices at scale: 8 device types spread over 128 node ports, an instant scripted
// responder behind every port (answers go back as the port's reply would).
// RdmIdleTick/N: one 50 ms tick of N devices that have read their parameters; reports the
// cost per device. Target: at 4,096 within 1.5x of that at 256.
// RdmFullRefresh/N: N new devices read their parameters; reports the port turns the refresh
// took against the longest port's request count (one request per port per turn is the
// floor), and the requests of the devices that fill their type record and of those that
// only copy it. Targets: turns within 1.2x of the floor; the others send only their share.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

#include "RdmBenchSupport.h"

namespace
{
constexpr int Ports = 128;
using rdm_bench::Bytes;

struct Rig
{
    explicit Rig(int devices)
    {
        rdm_bench::SetUp(pool);
        node = std::make_unique<tsVEKNode>();
        sent.resize(Ports);
        for (int p = 0; p < Ports; ++p)
        {
            auto port = std::make_unique<tsOutputPortProperty>();
            port->Init(node.get(), "Output", "Port", 2, 0, true, 0);
            port->Rdm().SetActive(true);
            port->Rdm().SetMode(1);
            port->Rdm().SetPacketSender(
                [this, p](std::span<const std::uint8_t> packet)
                {
                    pending.push_back({p, rdm_bench::ResponderAnswer(packet.subspan(10))});
                    ++sent[p];
                });
            ports.push_back(std::move(port));
        }
        for (int d = 0; d < devices; ++d)
        {
            ports[d % Ports]->Rdm().HandleDiscoveryReply(rdm_bench::DiscoveryReply(d));
        }
        for (auto& port : ports)
        {
            port->Rdm().Tick(tsBasePortProperty::RdmHoldOffMs);
        }
    }
    ~Rig()
    {
        ports.clear();
        pool.Clear(false, true);
        node.reset();
        rdm_bench::TearDown();
    }
    void Tick()
    {
        for (kbObjectWithProperties* object : pool.GetObjects())
        {
            object->OnTick(50);
        }
    }
    // One turn of every port (the take-over thread's 5 ms), answers delivered at once.
    void Turn()
    {
        for (auto& port : ports)
        {
            port->Rdm().RunTurn();
        }
        std::vector<std::pair<int, Bytes>> answers;
        answers.swap(pending);
        for (auto& [p, a] : answers)
        {
            Bytes reply(10, 0);
            reply.insert(reply.end(), a.begin(), a.end());
            ports[static_cast<std::size_t>(p)]->Rdm().HandleResponse(reply);
        }
        ++turns;
    }
    bool Done() const
    {
        for (kbObjectWithProperties* object : pool.GetObjects())
        {
            auto* d = static_cast<tsRdmDevice*>(object);
            if (d->Engine().GetRefreshStage() != 0 || d->Engine().HasPendingRequest() ||
                d->Engine().GetRequestState() != 0)
            {
                return false;
            }
        }
        return true;
    }
    void RefreshAll()
    {
        // A tick every 10 turns: the main timer's 50 ms against the take-over thread's 5 ms.
        for (int i = 0; i < 200000 && !Done(); ++i)
        {
            if (i % 10 == 0)
            {
                Tick();
            }
            Turn();
        }
    }

    kbPool pool;
    std::unique_ptr<tsVEKNode> node;
    std::vector<std::unique_ptr<tsOutputPortProperty>> ports;
    std::vector<std::pair<int, Bytes>> pending;
    std::vector<long> sent;
    long turns = 0;
};

void BM_RdmIdleTick(benchmark::State& state)
{
    Rig rig(static_cast<int>(state.range(0)));
    rig.RefreshAll();
    for (auto _ : state)
    {
        rig.Tick();
    }
    state.counters["ns_per_device"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RdmIdleTick)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_RdmFullRefresh(benchmark::State& state)
{
    double ratio = 0;
    double turns = 0;
    double floor = 0;
    double fillers = 0;
    double copiers = 0;
    for (auto _ : state)
    {
        Rig rig(static_cast<int>(state.range(0)));
        rig.RefreshAll();
        long busiest = 0;
        for (long s : rig.sent)
        {
            busiest = std::max(busiest, s);
        }
        ratio = static_cast<double>(rig.turns) / static_cast<double>(busiest);
        turns = static_cast<double>(rig.turns);
        floor = static_cast<double>(busiest);
        long fill = 0;
        long copy = 0;
        int fillCount = 0;
        for (kbObjectWithProperties* object : rig.pool.GetObjects())
        {
            auto* d = static_cast<tsRdmDevice*>(object);
            (d->Engine().FillsTypeRecord() ? fill : copy) +=
                static_cast<long>(d->Engine().GetResponseCount());
            fillCount += d->Engine().FillsTypeRecord() ? 1 : 0;
        }
        fillers = static_cast<double>(fill) / std::max(1, fillCount);
        copiers = static_cast<double>(copy) /
                  std::max<long>(1, static_cast<long>(rig.pool.GetCount()) - fillCount);
    }
    state.counters["turns_per_floor"] = ratio;
    state.counters["turns"] = turns;
    state.counters["floor"] = floor;
    state.counters["requests_per_filler"] = fillers;
    state.counters["requests_per_other"] = copiers;
}
BENCHMARK(BM_RdmFullRefresh)->Arg(256)->Arg(4096)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
