// RDM answers through the maker's nodes at scale: 2 nodes x 8 output ports x 32 responders
// (512 devices found by discovery replies), each answering a GET DEVICE_LABEL (0xB2).
// VEKNodeRdmAnswers: the 512 answers through the node's reply handling, as the user-interface
// thread takes them (node, port by index, device by source UID, the device's answer handling).
// VEKNodeRdmParseOnly: the same answers through the maker's header and RDM parsers alone.
// Target: ns_per_answer of the first within 3x of the second.
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Protocol/tsRdmMessage.h"
#include "Protocol/tsVeknetCodec.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

namespace
{
// The rig builds nodes, ports and devices in process, with a stub in place of the network send,
// and prepares one RDM answer datagram for each device. Discovery tables go through HandleReply
// first, because an answer finds its device by the source UID that discovery made known. One
// benchmark then feeds the answers to the nodes, while the other only parses the same bytes.
// Services and settings are global, so the rig sets them before it makes a node and resets the
// services when it goes.
constexpr int Nodes = 2;
constexpr int PortsPerNode = 8;
constexpr int DevicesPerPort = 32;
constexpr std::uint32_t FirstNode = 0xC6120020u;
using Bytes = std::vector<std::uint8_t>;

class BenchNode : public tsVEKNode
{
public:
    BenchNode() { m_Rdm.SetCapable(true); }
};

// Builds a zeroed datagram with the maker's header and the port index in byte 8, so size must be
// at least 9. Fields the caller leaves alone stay 0.
Bytes NodeReply(std::uint16_t opcode, std::size_t size, int port)
{
    Bytes p(size, 0);
    tsVeknetCodec::WriteHeader(p, opcode);
    tsVeknetCodec::WriteMagicAndVersion(p);
    p[8] = static_cast<std::uint8_t>(port);
    return p;
}

// answers and targets run in parallel: answers[i] belongs to the node in targets[i]. The node
// pointers are good only until the destructor clears the pool.
struct VEKNodeRdmRig
{
    VEKNodeRdmRig()
    {
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        gRdmEnabled = true;
        SetDebugPrintSink([](const wxString&) {});
        tsNetworkItem::Services() = tsNetworkItemServices();
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        // Replaces the default send with one that reports success and drops the datagram, so the
        // requests made below succeed without a socket.
        tsVEKNode::NodeServices().send = [](std::span<const std::uint8_t>, std::uint32_t)
        { return true; };
        for (int n = 0; n < Nodes; ++n)
        {
            auto* node = new BenchNode();
            const std::uint32_t address = FirstNode + static_cast<std::uint32_t>(n);
            node->SetIpAddress(address);
            for (int p = 0; p < PortsPerNode; ++p)
            {
                auto port = std::make_unique<tsOutputPortProperty>();
                port->Init(node, "Output", wxString::Format("Port%d", p + 1), 2, 0, true, p);
                port->Rdm().SetMode(1);
                node->Ports().Add(std::move(port));
            }
            pool.Add(node, false);
            node->RefreshSender(address, "n", 0, 0);
            node->OnTick(1000);
            node->OnReadComplete();
            for (int p = 0; p < PortsPerNode; ++p)
            {
                Bytes table = NodeReply(0x80B1, tsVeknetCodec::RdmDiscoverySize, p);
                table[9] = DevicesPerPort;
                for (int d = 0; d < DevicesPerPort; ++d)
                {
                    // The node, port and device indexes make each UID unique: node 1, port 3,
                    // device 5 gives 7F F0 01 03 00 05. The table and the answer must carry the
                    // same six bytes, or the answer would match no device.
                    const Bytes uid{0x7F, 0xF0, static_cast<std::uint8_t>(n),
                                    static_cast<std::uint8_t>(p), 0, static_cast<std::uint8_t>(d)};
                    // Entries are 8 bytes apart from byte 10, the first 6 being the UID. The last
                    // one, d = 31, starts at 10 + 248 = 258.
                    std::copy(uid.begin(), uid.end(), table.begin() + 10 + 8 * d);
                    table[10 + 8 * static_cast<std::size_t>(d) + 6] = 7;
                    Bytes answer = NodeReply(0x80B2, tsBasePortProperty::RdmPacketBytes, p);
                    const Bytes label = {'S', 'p', 'o', 't', ' ', static_cast<std::uint8_t>('A' + d % 26)};
                    answer[10] = tsRdm::SubStartCode;
                    // The RDM message starts at byte 10 of the datagram, hence the 10 before each
                    // offset. Its length counts the label too: MinimumLength + 6 for "Spot A".
                    answer[10 + tsRdm::OffsetLength] =
                        static_cast<std::uint8_t>(tsRdm::MinimumLength + label.size());
                    std::copy(uid.begin(), uid.end(), answer.begin() + 10 + tsRdm::OffsetSource);
                    answer[10 + tsRdm::OffsetCommandClass] = tsRdm::GetCommandResponse;
                    // Low byte of the big-endian PID 0x0082; the high byte is already 0.
                    answer[10 + tsRdm::OffsetPid + 1] = 0x82;
                    answer[10 + tsRdm::OffsetDataLength] = static_cast<std::uint8_t>(label.size());
                    std::copy(label.begin(), label.end(), answer.begin() + 10 + tsRdm::OffsetData);
                    answers.push_back(answer);
                    targets.push_back(node);
                }
                // The request goes first, so that the table comes in as the reply to a discovery
                // of this port.
                node->Rdm().SendDiscoveryRequest(p);
                node->HandleReply(table, address);
            }
            // The node's kept request is an RDM request: answers are taken as its replies.
            Bytes request = NodeReply(0x00B2, tsBasePortProperty::RdmPacketBytes, 0);
            // Sent after the last port's discovery, since a later discovery request would take its
            // place as the kept one. This single request on port 0 serves the answers of all eight
            // ports.
            node->Rdm().SendPacket(request);
            nodes.push_back(node);
        }
    }
    ~VEKNodeRdmRig()
    {
        // The nodes go while the stubbed services are still in place; only then are the defaults
        // put back.
        pool.Clear(false, true);
        tsNetworkItem::Services() = tsNetworkItemServices();
        tsVEKNode::NodeServices() = tsVEKNodeServices();
        gRdmEnabled = false;
    }

    kbPool pool;
    std::vector<BenchNode*> nodes;
    std::vector<Bytes> answers;
    std::vector<BenchNode*> targets;
};

void BM_VEKNodeRdmAnswers(benchmark::State& state)
{
    VEKNodeRdmRig rig;
    std::size_t devices = 0;
    for (const BenchNode* node : rig.nodes)
    {
        devices += node->GetRdmDevices().size();
    }
    // With a device missing, its answers would take a shorter path and the time would look better
    // than it is. The full count is 2 x 8 x 32 = 512.
    if (devices != Nodes * PortsPerNode * DevicesPerPort)
    {
        state.SkipWithError("discovery did not make every device");
        return;
    }
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < rig.answers.size(); ++i)
        {
            // The same labels come in on each pass, so from the second pass on an answer brings no
            // new text.
            rig.targets[i]->HandleReply(rig.answers[i], rig.targets[i]->GetIpAddress());
        }
    }
    // The value is in seconds despite the counter's name: 128 us for a pass of 512 answers gives
    // 2.5e-7, which is 250 ns.
    state.counters["ns_per_answer"] = benchmark::Counter(
        static_cast<double>(rig.answers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VEKNodeRdmAnswers)->Unit(benchmark::kMicrosecond);

void BM_VEKNodeRdmParseOnly(benchmark::State& state)
{
    VEKNodeRdmRig rig;
    for (auto _ : state)
    {
        for (const Bytes& datagram : rig.answers)
        {
            std::uint16_t opcode = 0;
            benchmark::DoNotOptimize(tsVeknetCodec::ParseHeader(datagram, opcode));
            tsRdmAnswer answer;
            // Skips the 10 bytes before the RDM message, the offset at which the rig wrote it.
            benchmark::DoNotOptimize(
                ParseRdmAnswer(std::span<const std::uint8_t>(datagram).subspan(10), answer));
            benchmark::DoNotOptimize(answer);
        }
    }
    state.counters["ns_per_answer"] = benchmark::Counter(
        static_cast<double>(rig.answers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VEKNodeRdmParseOnly)->Unit(benchmark::kMicrosecond);
} // namespace
