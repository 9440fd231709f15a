// RDM answers over Art-Net at scale: 16 other makers' Art-Net nodes with 32 responders each
// (512 devices), each answering a GET DEVICE_LABEL as ArtRdm.
// ArtRdmAnswers: the 512 answers through the items' handler, as the user-interface thread
// takes them (item by address, device by source UID, the device's answer handling).
// ArtRdmParseOnly: the same datagrams through the Art-Net and RDM parsers alone.
// Target: ns_per_answer of the first within 3x of the second.
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsRdmMessage.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"

namespace
{
// The item index and the device index each go into one byte of a UID, so neither this count nor
// the next may pass 256 without UIDs repeating.
constexpr int Items = 16;
constexpr int DevicesPerItem = 32;
constexpr std::uint32_t FirstAddress = 0xC6120010u;
using Bytes = std::vector<std::uint8_t>;

// Shared set-up of both benchmarks: a pool of items whose devices already exist, and one
// ready-made answer per device, so that the timed loops build nothing.
struct ArtRdmRig
{
    ArtRdmRig()
    {
        // Static, so the toolkit is initialised by the first rig and stays up for later ones.
        static wxInitializer init;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        SetDebugPrintSink([](const wxString&) {});
        tsNetworkItem::Services() = tsNetworkItemServices();
        for (int i = 0; i < Items; ++i)
        {
            auto* item = new tsNetworkItem();
            const std::uint32_t address = FirstAddress + static_cast<std::uint32_t>(i);
            item->SetIpAddress(address);
            pool.Add(item, false);
            std::vector<tsArtTodUid> uids;
            for (int d = 0; d < DevicesPerItem; ++d)
            {
                // Byte 3 carries the item and byte 5 the device: item 2, device 5 gives 7A 70 00
                // 02 00 05.
                tsArtTodUid uid;
                uid.bytes = {0x7A, 0x70, 0, static_cast<std::uint8_t>(i), 0,
                             static_cast<std::uint8_t>(d)};
                uids.push_back(uid);
                // Zero-filled up to the data, so fields not set below stay 0; the label is
                // appended after them.
                Bytes message(tsRdm::OffsetData, 0);
                const Bytes label = {'S', 'p', 'o', 't', ' ', static_cast<std::uint8_t>('A' + d % 26)};
                message[0] = tsRdm::SubStartCode;
                // The RDM length leaves out the two checksum bytes, which are pushed further down.
                message[tsRdm::OffsetLength] =
                    static_cast<std::uint8_t>(tsRdm::MinimumLength + label.size());
                std::copy(uid.bytes.begin(), uid.bytes.end(),
                          message.begin() + tsRdm::OffsetSource);
                message[tsRdm::OffsetCommandClass] = tsRdm::GetCommandResponse;
                // Low byte of the big-endian parameter ID; the high byte stays 0, giving 0x0082,
                // DEVICE_LABEL.
                message[tsRdm::OffsetPid + 1] = 0x82;
                message[tsRdm::OffsetDataLength] = static_cast<std::uint8_t>(label.size());
                message.insert(message.end(), label.begin(), label.end());
                message.push_back(0); // checksum, not read
                message.push_back(0);
                answers.push_back(tsArtNetCodec::BuildArtRdm(0, message));
                senders.push_back(address);
            }
            // Needs the item in the pool with its address set. The table announces the same UIDs
            // the answers bear as source, so the devices are there to be found by them.
            tsNetworkItem::HandleArtTodDataPacket(&pool, tsArtNetCodec::BuildTodData(0, uids),
                                                  address);
        }
    }
    ~ArtRdmRig()
    {
        pool.Clear(false, true);
        // The services outlive the rig, so the next one must not inherit them.
        tsNetworkItem::Services() = tsNetworkItemServices();
    }

    kbPool pool;
    // Parallel to senders: answers[i] comes from the node at senders[i].
    std::vector<Bytes> answers;
    std::vector<std::uint32_t> senders;
};

void BM_ArtRdmAnswers(benchmark::State& state)
{
    ArtRdmRig rig;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < rig.answers.size(); ++i)
        {
            tsNetworkItem::HandleArtRdmPacket(&rig.pool, rig.answers[i], rig.senders[i]);
        }
    }
    // The rate is answers times iterations over time, and kInvert turns it into seconds per
    // answer: 512 answers in 256 us give 500 ns.
    state.counters["ns_per_answer"] = benchmark::Counter(
        static_cast<double>(rig.answers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArtRdmAnswers)->Unit(benchmark::kMicrosecond);

void BM_ArtRdmParseOnly(benchmark::State& state)
{
    // The same rig as above, so both benchmarks read identical datagrams; pool and senders go
    // unused in the loop.
    ArtRdmRig rig;
    for (auto _ : state)
    {
        for (const Bytes& datagram : rig.answers)
        {
            std::span<const std::uint8_t> message;
            tsArtNetCodec::ParseArtRdm(datagram, message);
            tsRdmAnswer answer;
            // The result and the answer are both kept alive, or the compiler could drop the
            // parsing being timed.
            benchmark::DoNotOptimize(ParseRdmAnswer(message, answer));
            benchmark::DoNotOptimize(answer);
        }
    }
    state.counters["ns_per_answer"] = benchmark::Counter(
        static_cast<double>(rig.answers.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArtRdmParseOnly)->Unit(benchmark::kMicrosecond);
} // namespace
