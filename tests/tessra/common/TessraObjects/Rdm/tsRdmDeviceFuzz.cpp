// Answers of any shape handed to an RDM device, with ticks between them: nothing reads past
// an answer, the device's numbers stay within their ranges, its queue stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <wx/log.h>

#include "Object/kbObject.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Rdm/tsRdmLibDevice.h"
#include "support/WxTest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    SetDebugPrintSink([](const wxString&) {});
    kbPool pool;
    tsNetworkItem::Services() = tsNetworkItemServices();
    {
        auto* device = new tsRdmDevice();
        device->SetUid({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC});
        pool.Add(device, false);
        // Each step: a length byte, then that many bytes of one answer (the first bytes of
        // the header are filled in, so that most steps reach the parameter handlers).
        std::size_t at = 0;
        while (at < size)
        {
            const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
            std::vector<std::uint8_t> message(data + at + 1, data + at + 1 + length);
            at += 1 + length;
            if (message.size() > 22 && (message[0] & 1) != 0)
            {
                message[1] = static_cast<std::uint8_t>(std::min<std::size_t>(message.size() + 1, 255));
                message[22] = static_cast<std::uint8_t>(std::min<std::size_t>(message.size() - 23, 231));
                message[19] = (message[19] & 1) != 0 ? 0x21 : 0x31;
            }
            // A DEVICE_INFO answer makes as many devices as it claims sub-devices (up to 512,
            // milliseconds under the sanitizers): a few here, so that the rest of the answers
            // get the time; the cap has its own test. Its footprint stays within the 512 slots
            // a universe has: a type record of 65,535 slots is megabytes per answer.
            constexpr std::size_t FootprintAt = 23 + 10;
            constexpr std::size_t SubDeviceCountAt = 23 + 16;
            if (message.size() > SubDeviceCountAt + 1 && message[20] == 0x00 && message[21] == 0x60)
            {
                const unsigned footprint =
                    static_cast<unsigned>(message[FootprintAt] << 8 | message[FootprintAt + 1]) %
                    513;
                message[FootprintAt] = static_cast<std::uint8_t>(footprint >> 8);
                message[FootprintAt + 1] = static_cast<std::uint8_t>(footprint & 0xFF);
                message[SubDeviceCountAt] = 0;
                message[SubDeviceCountAt + 1] &= 0x07;
            }
            device->Engine().HandleResponse(message);
            device->OnTick(message.empty() ? 1000 : message[0] * 10);
            if (device->Engine().GetQueuedCount() > 512 || device->Engine().GetRefreshStage() < 0 ||
                device->Engine().GetRefreshStage() > 6 || device->Engine().GetState() < 0 ||
                device->Engine().GetState() > 4)
            {
                std::abort();
            }
        }
        for (kbObjectWithProperties* object : pool.GetObjects())
        {
            if (auto* d = dynamic_cast<tsRdmDevice*>(object); d != nullptr && d->IsSubDevice())
            {
                d->OnTick(50);
            }
        }
        pool.Clear(false, true);
    }
    gRdmLibDeviceList.Clear();
    tsNetworkItem::Services() = tsNetworkItemServices();
    SetDebugPrintSink({});
    return 0;
}
