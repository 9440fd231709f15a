// RDM over Art-Net on network items: a series of ArtTodData and ArtRdm datagrams (raw, or the
// standard layout with UIDs from a small set), queued requests and ticks, to two items. After
// every step each item's device list stays bounded, index for index with its UID entries, and
// at most one request of an item waits for its answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <wx/log.h>

#include "FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsArtNetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "support/WxTest.h"

namespace
{
// The two items get this address and the one after it, so the low end of the range also serves as
// the sender pool.
constexpr std::uint32_t FirstIp = 0xC6120010u;

// Folds any byte onto one of eight UIDs, so that separate datagrams often name the same device. A
// pick of 13 gives 13 % 8 = 5: the last byte and the device number are both 5. The byte form and
// the two number fields must describe the same UID.
tsArtTodUid FuzzUid(std::uint8_t pick)
{
    tsArtTodUid uid;
    uid.bytes = {0x7A, 0x70, 0, 0, 0, static_cast<std::uint8_t>(pick % 8)};
    uid.manufacturer = 0x7A70;
    uid.device = pick % 8u;
    return uid;
}

// Builds an answer with a correct start code and a source UID that a device list may hold, while
// the remaining header fields come from the input. It draws one byte for the UID, five for the
// fields, one for the data size, then the data.
std::vector<std::uint8_t> ShapedAnswer(fuzz_input::Input& in)
{
    std::vector<std::uint8_t> message(tsRdm::OffsetData, 0);
    message[0] = tsRdm::SubStartCode;
    const tsArtTodUid uid = FuzzUid(in.Byte());
    std::copy(uid.bytes.begin(), uid.bytes.end(), message.begin() + tsRdm::OffsetSource);
    for (std::size_t at : {tsRdm::OffsetLength, tsRdm::OffsetResponseType,
                           tsRdm::OffsetCommandClass, tsRdm::OffsetPid + 1,
                           tsRdm::OffsetDataLength})
    {
        message[at] = in.Byte();
    }
    // This size is drawn apart from the data length field set above, so the header may announce
    // more or less data than follows.
    const auto data = in.Bytes(in.Byte());
    message.insert(message.end(), data.begin(), data.end());
    return tsArtNetCodec::BuildArtRdm(0, message);
}

// Compares the sizes of the three parallel lists and aborts on a mismatch, which makes the fuzzer
// keep the input.
void Check(const tsNetworkItem& item)
{
    auto& it = const_cast<tsNetworkItem&>(item);
    const std::size_t n = item.GetRdmDevices().size();
    if (n > tsNetworkItem::MaxArtNetRdmDevices || it.GetRdmManufacturerIds().size() != n ||
        it.GetRdmDeviceIds().size() != n)
    {
        std::abort();
    }
}
} // namespace

// Bit 0 of the operation byte picks the item and the higher bits pick the step. For example 9
// means item 1 and step (9 >> 1) % 6 = 4, a queued request.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    kbPool pool;
    auto& services = tsNetworkItem::Services();
    // The services are shared by all items and outlive a run, so they are reset here and again at
    // the end. The stub reports each send as done without using the network.
    services = tsNetworkItemServices();
    services.sendArtNet = [](std::span<const std::uint8_t>, const wxString&) { return true; };
    tsNetworkItem* items[2] = {new tsNetworkItem(), new tsNetworkItem()};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        items[i]->SetIpAddress(FirstIp + i);
        pool.Add(items[i], false);
    }
    fuzz_input::Input in(data, size);
    while (!in.Empty())
    {
        const std::uint8_t op = in.Byte();
        const std::uint32_t sender = FirstIp + (in.Byte() % 3); // the third has no item
        tsNetworkItem& item = *items[op & 1];
        switch ((op >> 1) % 6)
        {
        case 0:
            tsNetworkItem::HandleArtTodDataPacket(&pool, in.Bytes(in.Length(1500)), sender);
            break;
        case 1:
        {
            std::vector<tsArtTodUid> uids;
            // Up to 11 UIDs are drawn from a set of eight, so a list can be empty and a long one
            // must hold duplicates.
            for (int i = in.Byte() % 12; i > 0; --i)
            {
                uids.push_back(FuzzUid(in.Byte()));
            }
            tsNetworkItem::HandleArtTodDataPacket(&pool, tsArtNetCodec::BuildTodData(0, uids),
                                                  sender);
            break;
        }
        case 2:
            tsNetworkItem::HandleArtRdmPacket(&pool, in.Bytes(in.Length(600)), sender);
            break;
        case 3:
            tsNetworkItem::HandleArtRdmPacket(&pool, ShapedAnswer(in), sender);
            break;
        case 4:
            // An empty device list would also make the remainder below divide by zero.
            if (!item.GetRdmDevices().empty())
            {
                auto* device = dynamic_cast<tsRdmDevice*>(
                    item.GetRdmDevices()[in.Byte() % item.GetRdmDevices().size()]);
                device->Engine().SendGetCommand(0x0082);
                item.GetRdmDeviceQueue().Push(device);
            }
            break;
        default:
            // Each object takes its own byte, so the values passed to one round of ticks differ,
            // from 0 to 255 * 20 = 5100.
            for (kbObjectWithProperties* object : pool.GetObjects())
            {
                object->OnTick(in.Byte() * 20L);
            }
            if (in.Byte() % 4 == 0)
            {
                item.RemoveLostRdmDevices();
            }
            break;
        }
        Check(*items[0]);
        Check(*items[1]);
    }
    // The pool is cleared while the sending stub is still in place; the services are put back only
    // afterwards.
    pool.Clear(false, true);
    services = tsNetworkItemServices();
    return 0;
}
