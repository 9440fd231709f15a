/*
 * Parses each fuzzer input as one PSN packet and discards the result.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsPsnCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tsPsnPacket packet;
    tsPsnCodec::Parse(std::span<const std::uint8_t>(data, size), packet);
    return 0;
}
