// The replies the updater reads, from arbitrary bytes: an info reply down to the bare header and
// a screen image reply; every field stays within the datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "Update/kbUpdateCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    if (const auto info = kbUpdate::ParseInfoReply(input, kbUpdate::HeaderSize))
    {
        if (info->name.size() > 24 || info->firmware.size() > 126)
            std::abort();
        if (size < 44 && info->configuredAddress != 0)
            std::abort();
        if (size < 186 && info->gateway != 0)
            std::abort();
    }
    if (const auto screen = kbUpdate::ParseScreenReply(input))
    {
        const auto* end = input.data() + input.size();
        if (screen->pixels.data() < input.data() ||
            screen->pixels.data() + screen->pixels.size() > end)
            std::abort();
        if ((screen->width + 7u) / 8u * ((screen->height + 7u) / 8u * 8u) >
            kbUpdate::MaxScreenBitmap)
            std::abort();
    }
    return 0;
}
