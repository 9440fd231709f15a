// libFuzzer entry: the poll-reply fields that device discovery reads.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsNetworkItemPollReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tsNetworkItemPollReply reply;
    if (tsNetworkItemPollReply::Parse(std::span<const std::uint8_t>(data, size), reply))
    {
        (void)tsNetworkItemPollReply::HasBrandToken(reply.longName);
        (void)tsNetworkItemPollReply::DeviceId(reply.longName);
        for (const int address : reply.RdmPortAddresses())
        {
            // An address is either -1 or within 0 to 0x7FFF. Any other value would pass silently,
            // so the trap turns it into a crash, which libFuzzer reports together with the input
            // that caused it.
            if (address < -1 || address > 0x7FFF)
            {
                __builtin_trap();
            }
        }
    }
    return 0;
}
