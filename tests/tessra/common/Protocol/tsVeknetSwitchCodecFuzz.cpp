// libFuzzer entry: every switch reply parser of the maker's protocol over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Protocol/tsVeknetSwitchCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    tsSwitchReply reply;
    (void)tsVeknetSwitchCodec::ParseReply(bytes, reply);
    tsSwitchGlobals globals;
    (void)tsVeknetSwitchCodec::ParseGlobals(bytes, globals);
    (void)tsVeknetSwitchCodec::ParseZelBlock(bytes, globals);
    tsSwitchUnitInfo info;
    (void)tsVeknetSwitchCodec::ParseUnitInfo(bytes, info);
    std::vector<std::uint8_t> ports;
    (void)tsVeknetSwitchCodec::ParseStatusPorts(bytes, ports);
    tsSwitchLinkReport report;
    (void)tsVeknetSwitchCodec::ParseLinkReport(bytes, report);
    tsSwitchCableTest test;
    (void)tsVeknetSwitchCodec::ParseCableTest(bytes, test);
    // What was read is written back: the writer must take what the parser gave.
    std::vector<std::uint8_t> out(size);
    (void)tsVeknetSwitchCodec::WriteGlobals(out, globals,
                                            size >= tsVeknetSwitchCodec::ZelBlockSize);
    return 0;
}
