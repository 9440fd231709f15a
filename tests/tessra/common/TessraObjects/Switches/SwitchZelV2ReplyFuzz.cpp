// TLV replies (command 192) to the V2 gigabit switch's read, verify and write: fuzzed
// sequence numbers, declared lengths that may lie about the datagram, and bodies spread over
// several datagrams. The reassembly reads inside each datagram and stays under its cap, and
// the walk of a reply reads inside the reassembled bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <wx/log.h>

#include "../FuzzInput.h"
#include "Object/kbPool.h"
#include "Protocol/tsVeknetCodec.h"
#include "TessraObjects/NetworkItems/tsNetworkItemStatus.h"
#include "TessraObjects/Switches/tsVEKSwitchZel.h"
#include "support/WxTest.h"

namespace
{
constexpr std::uint32_t Address = 0x0A000121u;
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
    // The switch is some 150 kB, past what the sanitizer's allocator keeps in its pools: each
    // one made on the heap is fresh pages from the kernel. It is made in the same place each time.
    alignas(tsVEKSwitchBrynZelV2) static std::byte storage[sizeof(tsVEKSwitchBrynZelV2)];
    auto* bryn = new (storage) tsVEKSwitchBrynZelV2();
    bryn->SetIpAddress(Address);
    pool.Add(bryn, false);
    bryn->RefreshSender(Address, "b", 0, 0);
    bryn->SetStatus(tsNetworkItemStatus::Online);

    fuzz_input::Input in(data, size);
    while (!in.Empty())
    {
        const std::uint8_t step = in.Byte();
        if (bryn->Session().GetOperation() == tsVEKNode::Idle)
        {
            switch (step % 3)
            {
            case 0:
                bryn->StartReadConfig();
                break;
            case 1:
                bryn->StartVerifyConfig();
                break;
            default:
                bryn->StartWriteConfig((step & 0x40) != 0);
                break;
            }
        }
        const int datagrams = 1 + (step >> 6);
        for (int k = 0; k < datagrams && !in.Empty(); ++k)
        {
            std::vector<std::uint8_t> packet(24, 0);
            tsVeknetCodec::WriteHeader(packet, 0x00C0);
            packet[8] = in.Byte() & 0x03; // few sequence numbers, so fragments join
            packet[9] = 0;
            const auto body = in.Bytes(in.Length(1400));
            const std::size_t declared = (step & 0x20) != 0 ? in.Length(1300) : body.size();
            packet[22] = static_cast<std::uint8_t>(declared >> 8);
            packet[23] = static_cast<std::uint8_t>(declared & 0xFF);
            packet.insert(packet.end(), body.begin(), body.end());
            bryn->HandleReply(packet, Address);
            if (bryn->Session().TlvBuffer().size() > tsVEKNode::TlvCapacityMax)
            {
                std::abort();
            }
        }
        if ((step & 0x10) != 0)
        {
            bryn->OnTick(600);
        }
    }
    pool.Remove(bryn, false);
    bryn->~tsVEKSwitchBrynZelV2();
    pool.Clear(false, true);
    tsVEKNode::NodeServices() = tsVEKNodeServices();
    tsNetworkItem::Services() = tsNetworkItemServices();
    return 0;
}
