#pragma once
// The port output data report (opcode 0x80) of a simulated device: what a port sends, asked
// for while a view of the port is open. Request: 10 bytes, port at 8. Report: 602 bytes, port
// at 8, the primary, secondary, tertiary and control source addresses at 10, 14, 18 and 22
// (big-endian), the 512 values from 26 and the 64-byte channel mask from 538.
#include <cstdint>
#include <span>
#include <vector>

struct NodeSimOutput
{
    static constexpr std::uint8_t Code = 0x80;
    static constexpr std::size_t RequestSize = 10;
    static constexpr std::size_t ReportSize = 602;
    static constexpr std::size_t ValuesAt = 26;
    static constexpr std::size_t MaskAt = 538;

    /// The value the simulated port sends on channel (0-511): a ramp that differs per port,
    /// never 0, so a view shows every channel.
    static std::uint8_t Value(int port, int channel);
    /// The report of a port whose primary source is sourceAddress (host order).
    static std::vector<std::uint8_t> Report(int port, std::uint32_t sourceAddress);
};
