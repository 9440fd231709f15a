/*
 * Hands one fuzzer input to the console parsers in turn and ignores what they return, so a finding
 * shows only as a crash or a sanitizer report.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsConsoleCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::uint32_t console = 0;
    tsConsoleCodec::CheckMA2(bytes, 0x0A000001u);
    std::uint32_t address = 0;
    tsConsoleCodec::ParseMA2Address(bytes, address);
    tsConsoleCodec::ParseMA3(bytes, console);
    std::uint16_t type = 0;
    tsConsoleCodec::ParseMA2Type(bytes, type);
    tsMA2SessionName session;
    tsConsoleCodec::ParseMA2SessionName(bytes, session);
    tsMA2ConsolePacket packet;
    tsConsoleCodec::ParseMA2ConsolePacket(bytes, packet);
    tsMA2ConsoleStatus status;
    tsConsoleCodec::ParseMA2ConsoleStatus(bytes, status);
    tsMA3ConsolePacket newer;
    tsConsoleCodec::ParseMA3ConsolePacket(bytes, newer);
    // data[0] exists only when size is above 0; the argument can reach 255 whatever the size, so
    // it may exceed the input's length.
    tsConsoleCodec::ReadText(bytes, size > 0 ? data[0] : 0);
    return 0;
}
