// Info replies and firmware images from arbitrary bytes: fields stay within the input and the
// descrambler gives its input back when applied twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Update/kbFirmwareImage.h"
#include "Update/kbUpdateCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    kbUpdate::ReplyCommand(input);
    if (const auto info = kbUpdate::ParseInfoReply(input))
    {
        if (info->name.size() > size || info->firmware.size() > size)
            std::abort();
    }
    std::vector<std::uint8_t> bytes(input.begin(), input.end());
    DescrambleFirmwareImage({}, bytes.data(), bytes.size());
    DescrambleFirmwareImage({}, bytes.data(), bytes.size());
    if (!std::equal(bytes.begin(), bytes.end(), input.begin()))
        std::abort();
    kbFirmwareImage image;
    if (image.Accept(bytes) == kbFirmwareImageError::None)
    {
        for (std::size_t offset = 0; offset < image.Size(); offset += 256)
            kbUpdate::BuildBlock(image.Bytes(), offset);
    }
    return 0;
}
