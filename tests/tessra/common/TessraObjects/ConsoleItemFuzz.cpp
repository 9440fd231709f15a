// The console listeners' packet handlers on the user-interface thread: datagrams of both
// protocols from a few senders (raw, or with a valid type field so that the bytes reach the
// items' handlers), with the clock moving and ticks between them. The held-back list and the
// pool stay within their bounds; every item keeps a status the program knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <wx/log.h>

#include "FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsConsoleCodec.h"
#include "TessraObjects/Consoles/tsConsoleItemList.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "TessraObjects/Consoles/tsMANetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "support/FakeClock.h"
#include "support/WxTest.h"

namespace
{
constexpr std::size_t ItemLimit = 6;
constexpr std::size_t MA2TypeOffset = 8; // the older protocol's 16-bit type, little-endian

void Check(const kbPool& pool)
{
    if (gConsoleList.size() > MaxHeldConsoles || pool.GetCount() > ItemLimit)
    {
        std::abort();
    }
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        auto* item = dynamic_cast<tsMANetworkItem*>(object);
        if (item != nullptr && (item->GetStatus() < 0 || item->GetStatus() > 7))
        {
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    kbPool pool;
    tsNetworkItem::Services() = tsNetworkItemServices();
    tsNetworkItemLookup::SetPollReplyItemLimit(ItemLimit);
    testing_support::FakeClock clock{1'000'000};
    {
        tsMA2Socket ma2;
        tsMA3Socket ma3;
        ma2.SetClock(&clock);
        ma3.SetClock(&clock);
        ma2.AttachPool(&pool);
        ma3.AttachPool(&pool);
        fuzz_input::Input in(data, size);
        while (!in.Empty())
        {
            const std::uint8_t op = in.Byte();
            const std::uint32_t sender = 0xC0A80000u | (in.Byte() % 8);
            std::vector<std::uint8_t> packet = in.Bytes(in.Length(1535));
            switch (op % 4)
            {
            case 0:
                ma2.HandlePacket(packet, sender);
                break;
            case 1: // an older packet of a known type
                if (packet.size() >= MA2TypeOffset + 2)
                {
                    const std::uint16_t types[] = {tsConsoleCodec::MA2SessionNameType,
                                                   tsConsoleCodec::MA2ConsolePacketType,
                                                   tsConsoleCodec::MA2ConsoleStatusType};
                    const std::uint16_t type = types[op / 4 % 3];
                    packet[MA2TypeOffset] = static_cast<std::uint8_t>(type);
                    packet[MA2TypeOffset + 1] = static_cast<std::uint8_t>(type >> 8);
                }
                ma2.HandlePacket(packet, sender);
                break;
            case 2:
                ma3.HandlePacket(packet, sender);
                break;
            default: // time passes: held consoles may enter the pool, items age
                clock.Advance(static_cast<std::uint64_t>(in.Byte()) * 100);
                for (kbObjectWithProperties* object : pool.GetObjects())
                {
                    object->OnTick(1000);
                }
                break;
            }
            Check(pool);
        }
        ma2.DetachPool();
        ma3.DetachPool();
    }
    DeleteHeldConsoles();
    pool.Clear(false, true);
    tsNetworkItemLookup::SetPollReplyItemLimit(tsNetworkItemLookup::DefaultPollReplyItemLimit);
    tsNetworkItem::Services() = tsNetworkItemServices();
    return 0;
}
