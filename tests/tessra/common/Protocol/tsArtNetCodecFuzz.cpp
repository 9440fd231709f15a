#include <cstddef>
#include <cstdint>
#include <span>

#include "Protocol/tsArtNetCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    tsArtDmx dmx;
    tsArtNetCodec::ParseArtDmx(bytes, dmx);
    tsArtPollReplyCopy reply;
    tsArtNetCodec::ParsePollReply(bytes, reply);
    return 0;
}
