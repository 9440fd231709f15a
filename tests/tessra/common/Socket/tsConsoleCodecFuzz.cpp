/*
 * Feeds libFuzzer's arbitrary bytes to both console parsers and ignores their results, because
 * only crashes and sanitizer reports count.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Socket/tsConsoleCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::uint32_t console = 0;
    tsConsoleCodec::CheckMA2(bytes, 0x0A000001u);
    tsConsoleCodec::ParseMA3(bytes, console);
    return 0;
}
