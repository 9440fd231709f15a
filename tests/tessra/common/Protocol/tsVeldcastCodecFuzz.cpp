/*
 * Feeds arbitrary bytes to the packet parser and ignores both its error and frame.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsVeldcastCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tsVeldcastFrame frame;
    tsVeldcastCodec::ParsePacket(std::span<const std::uint8_t>(data, size), frame);
    return 0;
}
