// Firmware images from arbitrary bytes through the loader, with a key of its own: an accepted
// image starts 55 AA, lies within the size limits, and its blocks carry zeros past its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Update/kbFirmwareImage.h"
#include "Update/kbUpdateCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kbDescrambleKey key;
    key.key = 0x01020304u;
    key.constants = {3u, 5u, 7u, 0u, 40u, 9u, 11u, 13u, 2u, 17u, 19u};
    kbFirmwareImage image;
    if (image.Accept(std::vector<std::uint8_t>(data, data + size), key) !=
        kbFirmwareImageError::None)
        return 0;
    const auto bytes = image.Bytes();
    if (bytes.size() < kbFirmwareImage::MinBytes || bytes.size() > kbFirmwareImage::MaxBytes ||
        bytes[0] != 0x55 || bytes[1] != 0xAA)
        std::abort();
    const std::size_t lastOffset = (image.BlockCount() - 1) * kbUpdate::BlockSize;
    const auto last = kbUpdate::BuildBlock(bytes, lastOffset);
    const std::size_t used = bytes.size() - lastOffset;
    if (!std::all_of(last.begin() + 14 + static_cast<long>(used), last.end(),
                     [](std::uint8_t b) { return b == 0; }))
        std::abort();
    return 0;
}
