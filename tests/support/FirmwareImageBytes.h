#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support
{
// The size a firmware image's header takes: magic, platform at 30, version at 36.
constexpr std::size_t kFirmwareHeaderBytes = 40;

// A plain (unscrambled) firmware image of `size` bytes: a byte pattern with the header fields
// set. An image shorter than its header is the first bytes of a full one, so a too-short case
// never writes a field past its end.
inline std::vector<std::uint8_t> FirmwareImageBytes(std::size_t size, std::uint16_t platform,
                                                    std::array<std::uint8_t, 4> version,
                                                    std::uint8_t step = 13, std::uint8_t start = 5)
{
    std::vector<std::uint8_t> b(std::max(size, kFirmwareHeaderBytes));
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * step + start);
    b[0] = 0x55;
    b[1] = 0xAA;
    b[30] = static_cast<std::uint8_t>(platform >> 8);
    b[31] = static_cast<std::uint8_t>(platform);
    std::copy(version.begin(), version.end(), b.begin() + 36);
    b.resize(size);
    return b;
}
} // namespace testing_support
