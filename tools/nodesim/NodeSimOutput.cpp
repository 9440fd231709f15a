/*
 * Builds the whole report from port and source alone, with no stored state, so a test can predict
 * each byte.
 */
#include "NodeSimOutput.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::array<std::uint8_t, 6> OutputFraming{0x00, 0x36, 0x93, 0x16, 0x00, 0x01};
}

std::uint8_t NodeSimOutput::Value(int port, int channel)
{
    // Port 0 runs from 1 to 255 and wraps to 1 at channel 255; port 1 starts at 33.
    return static_cast<std::uint8_t>(1 + (channel + 32 * port) % 255);
}

std::vector<std::uint8_t> NodeSimOutput::Report(int port, std::uint32_t sourceAddress)
{
    std::vector<std::uint8_t> p(ReportSize, 0);
    std::copy(OutputFraming.begin(), OutputFraming.end(), p.begin());
    p[6] = 0x80; // reply
    p[7] = Code;
    p[8] = static_cast<std::uint8_t>(port);
    for (std::size_t i = 0; i < 4; ++i)
    {
        p[10 + i] = static_cast<std::uint8_t>(sourceAddress >> (24 - 8 * i));
    }
    for (int c = 0; c < 512; ++c)
    {
        p[ValuesAt + static_cast<std::size_t>(c)] = Value(port, c);
    }
    // Sets all 512 mask bits, one per channel.
    std::fill(p.begin() + static_cast<std::ptrdiff_t>(MaskAt), p.end(), 0xFF);
    return p;
}
