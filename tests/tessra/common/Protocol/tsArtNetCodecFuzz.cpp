/*
 * Feeds arbitrary bytes to the Art-Net parsers and traps when an accepted packet claims more than
 * the input holds.
 */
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
    tsArtTodData tod;
    // Each UID takes 6 bytes, so an accepted list must end within the input.
    if (tsArtNetCodec::ParseTodData(bytes, tod) == tsArtNetError::None &&
        tsArtNetCodec::TodDataUidOffset + 6 * tod.uids.size() > size)
    {
        __builtin_trap();
    }
    tsArtTodRequest request;
    if (tsArtNetCodec::ParseTodRequest(bytes, request) == tsArtNetError::None &&
        24 + request.portAddresses.size() > size)
    {
        __builtin_trap();
    }
    std::span<const std::uint8_t> rdm;
    // The returned span points into the input and must reach exactly to its end.
    if (tsArtNetCodec::ParseArtRdm(bytes, rdm) == tsArtNetError::None &&
        rdm.data() + rdm.size() != bytes.data() + size)
    {
        __builtin_trap();
    }
    return 0;
}
