#pragma once
// The console protocols' datagrams as far as this program reads them: the receive threads'
// checks before a datagram goes to the user-interface thread, and the fields that the console
// listeners and items take from it. Pure functions; texts come out as trimmed UTF-8.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class tsConsoleError
{
    None,
    TooShort,        ///< no room for the fields read here
    AddressMismatch, ///< older protocol: the console address is not the sender's
    OtherType,       ///< a packet type that is not handled
};

/// Older protocol, session name (type 0x38).
struct tsMA2SessionName
{
    std::uint8_t sessionByte = 0; ///< session number less 1
    std::string name;
};

/// Older protocol, console packet (type 0xB0).
struct tsMA2ConsolePacket
{
    std::uint32_t address = 0;
    std::uint8_t sessionByte = 0; ///< session number less 1; NoSession when in none
    std::string name;
};

/// Older protocol, console status (type 0xE0).
struct tsMA2ConsoleStatus
{
    std::uint32_t address = 0;
    std::uint32_t secondAddress = 0;
};

/// Newer protocol, console packet (type 0x8108).
struct tsMA3ConsolePacket
{
    std::uint32_t address = 0;
    std::uint8_t slot = 0;
    bool inSession = false; ///< neither session field is all zero
    std::string sessionName;
    std::string locationName;
    std::string showName;
    std::string consoleName;
    std::array<std::uint8_t, 6> mac{};
};

class tsConsoleCodec
{
public:
    static constexpr std::uint16_t MA2Port = 29998;
    static constexpr std::uint16_t MA3Port = 30020;
    static constexpr std::size_t MA2MaxCopy = 1032;
    static constexpr std::size_t MA3MaxCopy = 1040;
    static constexpr std::uint16_t MA3ConsolePacket = 0x8108;
    static constexpr std::uint16_t MA2SessionNameType = 0x38;
    static constexpr std::uint16_t MA2ConsolePacketType = 0xB0;
    static constexpr std::uint16_t MA2ConsoleStatusType = 0xE0;
    static constexpr std::uint8_t MA2NoSession = 0x3F;

    /// Older protocol: the address at offset 0 (network order) must be the sender's.
    static tsConsoleError CheckMA2(std::span<const std::uint8_t> data, std::uint32_t sender);
    /// Newer protocol: type 0x8108 at offset 2; the console address (offset 8) comes out.
    static tsConsoleError ParseMA3(std::span<const std::uint8_t> data,
                                   std::uint32_t& consoleAddress);

    /// Older protocol: the console address at offset 0 (network order), every type has it.
    static tsConsoleError ParseMA2Address(std::span<const std::uint8_t> data,
                                          std::uint32_t& address);
    /// Older protocol: the packet type at offset 8 (little-endian).
    static tsConsoleError ParseMA2Type(std::span<const std::uint8_t> data, std::uint16_t& type);
    static tsConsoleError ParseMA2SessionName(std::span<const std::uint8_t> data,
                                              tsMA2SessionName& out);
    static tsConsoleError ParseMA2ConsolePacket(std::span<const std::uint8_t> data,
                                                tsMA2ConsolePacket& out);
    static tsConsoleError ParseMA2ConsoleStatus(std::span<const std::uint8_t> data,
                                                tsMA2ConsoleStatus& out);
    /// Every field that the newer console item reads; the type is checked as ParseMA3 does.
    static tsConsoleError ParseMA3ConsolePacket(std::span<const std::uint8_t> data,
                                                tsMA3ConsolePacket& out);

    /// A text field: UTF-32 big-endian from offset up to a zero character or the end of the
    /// data (a partial last character is dropped), invalid characters as U+FFFD, then white
    /// space removed at both ends. Empty when offset is past the end.
    static std::string ReadText(std::span<const std::uint8_t> data, std::size_t offset);
};
