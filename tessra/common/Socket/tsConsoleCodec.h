#pragma once
// The checks the console receive threads make before a console datagram goes to the
// user-interface thread; the console items read the rest. Pure functions.
#include <cstddef>
#include <cstdint>
#include <span>

enum class tsConsoleError
{
    None,
    TooShort,       ///< no room for the fields read here
    AddressMismatch, ///< older protocol: the console address is not the sender's
    OtherType,      ///< newer protocol: a packet type that is not handled
};

class tsConsoleCodec
{
public:
    static constexpr std::uint16_t MA2Port = 29998;
    static constexpr std::uint16_t MA3Port = 30020;
    static constexpr std::size_t MA2MaxCopy = 1032;
    static constexpr std::size_t MA3MaxCopy = 1040;
    static constexpr std::uint16_t MA3ConsolePacket = 0x8108;

    /// Older protocol: the address at offset 0 (network order) must be the sender's.
    static tsConsoleError CheckMA2(std::span<const std::uint8_t> data, std::uint32_t sender);
    /// Newer protocol: type 0x8108 at offset 2; the console address (offset 8) comes out.
    static tsConsoleError ParseMA3(std::span<const std::uint8_t> data,
                                   std::uint32_t& consoleAddress);
};
