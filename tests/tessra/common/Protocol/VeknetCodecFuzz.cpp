// libFuzzer entry: every parser of the maker's protocol over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsVeknetCodec.h"

// Hands the same bytes to one parser after another and drops each verdict, so a single input
// reaches them all even when its header is refused. No result is compared: a failure shows only as
// a crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    std::uint16_t opcode = 0;
    (void)tsVeknetCodec::ParseHeader(bytes, opcode);
    tsVeknetSwitchReport report;
    (void)tsVeknetCodec::ParseSwitchReport(bytes, report);
    tsVeknetChatMessage chat;
    (void)tsVeknetCodec::ParseChatMessage(bytes, chat);
    tsVeknetDeviceReply reply;
    (void)tsVeknetCodec::ParseDeviceReply(bytes, reply);
    tsVeknetNodeConfig config;
    (void)tsVeknetCodec::ParseNodeConfig(bytes, config);
    (void)tsVeknetCodec::ParsePortStatusReport(bytes);
    tsVeknetTlvFragment fragment;
    (void)tsVeknetCodec::ParseTlvFragment(bytes, fragment);
    std::uint64_t stamp = 0;
    (void)tsVeknetCodec::ParseConnectionTestEcho(bytes, stamp);
    return 0;
}
