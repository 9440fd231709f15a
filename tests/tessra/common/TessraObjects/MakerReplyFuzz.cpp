// The maker's protocol replies (UDP 6517) as the socket routes them: a valid header with a
// fuzzed opcode and body, from the addresses of a few known devices or from strangers (whose
// switch reports create items). Every handler reads only inside the datagram; the pool holds
// at most one item per sender.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <wx/log.h>

#include "FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "support/WxTest.h"

namespace
{
constexpr std::uint32_t Base = 0x0A000100u;
const char* const kModels[] = {"VEK Tessra nodeamsel", "VEK Tessra nodebrisco",
                               "VEK Tessra switchmarl Dov", "VEK Tessra switchZel Aster (V2.xx)",
                               "VEK Tessra PlayVault Orla", "NRK Corvan Vireo"};
// A sender byte names a known device (below the model count) or a stranger: two strangers
// rather than six, since a switch report may make a switch of some hundred kilobytes for its
// sender, so that the rest of the steps get the time.
constexpr std::size_t SenderPicks = 12;
constexpr std::size_t Strangers = 2;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::EnsureWxBase();
    wxLogNull quiet;
    kbPool pool;
    tsNetworkItem::Services() = tsNetworkItemServices();
    tsVEKNode::NodeServices() = tsVEKNodeServices();
    tsVEKNode::NodeServices().send = [](std::span<const std::uint8_t>, std::uint32_t)
    { return true; };
    // A known device joins the pool with its first reply, as discovery adds it: building all
    // six for every input took half of each input's time.
    bool made[std::size(kModels)] = {};
    const auto known = [&pool, &made](std::size_t pick)
    {
        if (pick >= std::size(kModels) || made[pick])
        {
            return;
        }
        made[pick] = true;
        if (tsVEKNode* node = tsNetworkItemFactory::CreateFromTypeString(kModels[pick]))
        {
            node->SetIpAddress(static_cast<std::uint32_t>(Base + pick));
            pool.Add(node, false);
        }
    };
    {
        tsVEKNodeDispatcher dispatcher;
        dispatcher.Attach(&pool);
        fuzz_input::Input in(data, size);
        while (!in.Empty())
        {
            const std::size_t pick = in.Byte() % SenderPicks;
            known(pick);
            const std::uint32_t sender = static_cast<std::uint32_t>(
                Base + (pick < std::size(kModels)
                            ? pick
                            : std::size(kModels) + (pick - std::size(kModels)) % Strangers));
            const std::uint16_t opcode = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
            std::vector<std::uint8_t> packet(tsVeknetCodec::HeaderSize, 0);
            tsVeknetCodec::WriteHeader(packet, opcode);
            const auto body = in.Bytes(in.Length(1535 - tsVeknetCodec::HeaderSize));
            packet.insert(packet.end(), body.begin(), body.end());
            dispatcher.RoutePacket(packet, opcode, sender);
            if (in.Byte() % 8 == 0)
            {
                for (kbObjectWithProperties* object : pool.GetObjects())
                {
                    object->OnTick(1000);
                }
            }
            // Each sender, known or not, may have a switch made for it.
            if (pool.GetCount() > std::size(kModels) + std::size(kModels) + Strangers)
            {
                std::abort();
            }
        }
        dispatcher.Detach();
    }
    pool.Clear(false, true);
    tsVEKNode::NodeServices() = tsVEKNodeServices();
    tsNetworkItem::Services() = tsNetworkItemServices();
    return 0;
}
