// Device discovery from poll replies: a series of replies (raw, or the standard layout with
// fuzzed names, OEM code and MAC) from a few senders, with liveness ticks between them. After
// every step the pool holds at most the discovery limit of items, each with a bounded sender
// list and name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include <wx/log.h>

#include "FuzzInput.h"
#include "Object/kbPool.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "support/WxTest.h"

namespace
{
constexpr std::size_t ItemLimit = 8;

std::vector<std::uint8_t> Shaped(fuzz_input::Input& in)
{
    std::vector<std::uint8_t> p(239, 0);
    std::memcpy(p.data(), "Art-Net", 8);
    p[9] = 0x21;
    p[20] = in.Byte() % 2 != 0 ? 0 : in.Byte(); // often a foreign OEM code
    p[21] = in.Byte();
    for (std::size_t at : {std::size_t{26}, std::size_t{44}})
    {
        const auto text = in.Bytes(in.Byte() % 70);
        std::copy(text.begin(), text.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (in.Byte() % 4 == 0)
    {
        const char* brand = "VEK Tessra ID: ";
        std::memcpy(p.data() + 44, brand, std::strlen(brand));
    }
    p[206] = in.Byte() % 3;
    p[211] = in.Byte() % 4;
    p.resize(207 + in.Byte() % 40);
    return p;
}

void Check(const kbPool& pool)
{
    std::size_t items = 0;
    for (kbObjectWithProperties* object : pool.GetObjects())
    {
        auto* item = dynamic_cast<tsNetworkItem*>(object);
        if (item == nullptr)
        {
            continue;
        }
        ++items;
        const std::size_t longestName =
            tsNetworkItem::MaxSenders * (tsNetworkItem::MaxSenderNameLength + 3);
        if (item->GetSenders().size() > tsNetworkItem::MaxSenders ||
            item->GetName().length() > longestName)
        {
            std::abort();
        }
    }
    if (items > ItemLimit)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    kbPool pool;
    auto& services = tsNetworkItem::Services();
    services = tsNetworkItemServices();
    tsNetworkItemLookup::SetPollReplyItemLimit(ItemLimit);
    fuzz_input::Input in(data, size);
    while (!in.Empty())
    {
        const std::uint8_t op = in.Byte();
        const std::uint32_t sender = 0xC6120000u | (in.Byte() % 4);
        switch (op % 3)
        {
        case 0:
            tsNetworkItemLookup::ProcessArtPollReply(&pool, sender, in.Bytes(in.Length(1535)));
            break;
        case 1:
            tsNetworkItemLookup::ProcessArtPollReply(&pool, sender, Shaped(in));
            break;
        default: // liveness steps: senders age out and statuses move
            for (int i = in.Byte() % 10; i > 0; --i)
            {
                for (kbObjectWithProperties* object : pool.GetObjects())
                {
                    object->OnTick(tsNetworkItem::LivenessStepMs);
                }
            }
            break;
        }
        Check(pool);
    }
    pool.Clear(false, true);
    tsNetworkItemLookup::SetPollReplyItemLimit(tsNetworkItemLookup::DefaultPollReplyItemLimit);
    services = tsNetworkItemServices();
    return 0;
}
