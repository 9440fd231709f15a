#pragma once
// What the RDM benchmarks share: the program's settings with RDM switched on, and the
// scripted responder of eight device types that answers every request at once.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <wx/init.h>

#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "Protocol/tsRdmMessage.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"

namespace rdm_bench
{
/// The device types behind the responders: the last UID byte modulo this.
constexpr int DeviceTypes = 8;
using Bytes = std::vector<std::uint8_t>;

/// wx once, the settings' defaults with RDM on and logging off, no device types, and the
/// network items' services reset with pool as theirs.
inline void SetUp(kbPool& pool)
{
    static wxInitializer init;
    gSettings.SetDefaults();
    gSettings.LogEnable = false;
    gSettings.RdmMode2 = 1;
    gRdmEnabled = true;
    SetDebugPrintSink([](const wxString&) {});
    gRdmLibDeviceList.Clear();
    tsNetworkItem::Services() = tsNetworkItemServices();
}

/// Drops the device types and the network items' services (after the pool is cleared).
inline void TearDown()
{
    gRdmLibDeviceList.Clear();
    tsNetworkItem::Services() = tsNetworkItemServices();
}

inline Bytes Word(unsigned v)
{
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

/// What a responder of the request's device type answers: an ACK from its sub-START code
/// on, without the checksum. It lists nine parameters, eight slots, one sensor and eight
/// personalities.
inline Bytes ResponderAnswer(std::span<const std::uint8_t> request)
{
    const std::uint16_t pid = RdmU16(request, tsRdm::OffsetPid);
    const auto model =
        static_cast<std::uint8_t>(request[tsRdm::OffsetDestination + 5] % DeviceTypes);
    Bytes data;
    switch (pid)
    {
    case 0x0060:
        data = {0x01, 0x00, 0x00, model, 0x01, 0x01, 0, 1, 0, 0, 0, 8, 1, 3, 0, 1, 0, 0, 2};
        break;
    case 0x0050:
        for (unsigned p :
             {0x0080u, 0x0081u, 0x0082u, 0x00E1u, 0x0120u, 0x0121u, 0x0200u, 0x0600u, 0x0403u})
        {
            const Bytes b = Word(p);
            data.insert(data.end(), b.begin(), b.end());
        }
        break;
    case 0x00E1:
        data = {request[tsRdm::OffsetData], 0, 8, 'M', 'o', 'd', 'e'};
        break;
    case 0x0121:
        data = {request[tsRdm::OffsetData], request[tsRdm::OffsetData + 1], 'S', 'l', 'o', 't'};
        break;
    case 0x0200:
        data = {request[tsRdm::OffsetData], 0, 1, 0, 0, 0, 0, 100, 0, 0, 0, 80, 0, 'T'};
        break;
    case 0x0120:
        for (std::uint8_t s = 0; s < 8; ++s)
        {
            data.insert(data.end(), {0, s, 0, 0x01, 0x01});
        }
        break;
    case 0x0600:
    case 0x0403:
        data = {1};
        break;
    default:
        data = {'T', 'e', 'x', 't'};
        break;
    }
    Bytes m(tsRdm::OffsetData + data.size(), 0);
    m[0] = tsRdm::SubStartCode;
    m[tsRdm::OffsetLength] = static_cast<std::uint8_t>(tsRdm::MinimumLength + data.size());
    std::copy_n(request.begin() + tsRdm::OffsetDestination, 6, m.begin() + tsRdm::OffsetSource);
    m[tsRdm::OffsetResponseType] = tsRdm::Ack;
    m[tsRdm::OffsetSubDevice] = request[tsRdm::OffsetSubDevice];
    m[tsRdm::OffsetSubDevice + 1] = request[tsRdm::OffsetSubDevice + 1];
    m[tsRdm::OffsetCommandClass] =
        static_cast<std::uint8_t>(request[tsRdm::OffsetCommandClass] + 1);
    m[tsRdm::OffsetPid] = request[tsRdm::OffsetPid];
    m[tsRdm::OffsetPid + 1] = request[tsRdm::OffsetPid + 1];
    m[tsRdm::OffsetDataLength] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), m.begin() + tsRdm::OffsetData);
    return m;
}
/// The responders behind Art-Net nodes: the ArtRdm answer to an ArtRdm request; none for
/// anything else.
inline std::optional<Bytes> ArtRdmAnswer(std::span<const std::uint8_t> datagram)
{
    std::span<const std::uint8_t> request;
    if (tsArtNetCodec::ParseArtRdm(datagram, request) != tsArtNetError::None)
    {
        return std::nullopt;
    }
    Bytes answer = ResponderAnswer(request);
    answer.insert(answer.end(), 2, 0); // checksum, not read
    return tsArtNetCodec::BuildArtRdm(0, answer);
}
/// A node port's discovery reply that names device d (of any number up to 2^21; its type the
/// last UID byte modulo DeviceTypes).
inline Bytes DiscoveryReply(int d)
{
    Bytes reply(10, 0);
    reply[7] = 0xB1;
    reply[9] = 1;
    reply.insert(reply.end(), {0x12, 0x34, static_cast<std::uint8_t>(d >> 16),
                               static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d >> 3),
                               static_cast<std::uint8_t>(d % DeviceTypes), 7, 0});
    return reply;
}
} // namespace rdm_bench
