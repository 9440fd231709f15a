/*
 * Feeds arbitrary bytes to the sACN data packet parser and ignores its result.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsSacnCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tsSacnDmx dmx;
    tsSacnCodec::ParseDataPacket(std::span<const std::uint8_t>(data, size), dmx);
    return 0;
}
