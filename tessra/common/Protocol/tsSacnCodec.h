#pragma once
// sACN (E1.31) data packets: one parser per layer (root, framing, DMP), and one call that
// chains them. Pure functions on bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class tsSacnError
{
    None,
    TooShort,       ///< shorter than the fixed part of a layer
    BadId,          ///< preamble, post-amble or packet identifier wrong
    BadFlags,       ///< root flags not 0x7
    LengthMismatch, ///< a declared length beyond the bytes present
    BadVector,      ///< a layer's vector is not a DMX data packet's
    BadDmp,         ///< address type, first address, increment or count wrong
    BadStartCode,   ///< not a null start code (alternate start codes are not levels)
    OutOfRange,     ///< universe outside 1-63999
    BadPriority,    ///< priority above 200, outside the range of the standard
};

struct tsSacnRoot
{
    std::uint32_t vector = 0;
    std::size_t framingOffset = 0; ///< where the framing layer starts
    std::size_t end = 0;           ///< the root PDU's end, at most the datagram's size
};

struct tsSacnFraming
{
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 0;
    std::size_t dmpOffset = 0;
};

struct tsSacnDmx
{
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 0;
    std::uint16_t count = 0; ///< values, at most 512
    std::array<std::uint8_t, 512> values{};
};

/// A data packet's fields with its levels left where they are in the datagram: valid only as
/// long as the datagram's bytes.
struct tsSacnDmxView
{
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::uint8_t options = 0;
    std::uint16_t universe = 0;
    std::span<const std::uint8_t> values; ///< at most 512
};

class tsSacnCodec
{
public:
    static constexpr std::uint16_t Port = 5568;
    static constexpr std::uint16_t MinUniverse = 1;
    static constexpr std::uint16_t MaxUniverse = 63999;
    static constexpr std::uint8_t MaxPriority = 200;
    // Framing options bits.
    static constexpr std::uint8_t OptionPreviewData = 0x80;
    static constexpr std::uint8_t OptionStreamTerminated = 0x40;
    static constexpr std::uint8_t OptionForceSynchronization = 0x20;

    static tsSacnError ParseRoot(std::span<const std::uint8_t> data, tsSacnRoot& out);
    static tsSacnError ParseFraming(std::span<const std::uint8_t> data, const tsSacnRoot& root,
                                    tsSacnFraming& out);
    /// The whole data packet: root, framing and DMP layers, levels copied out.
    static tsSacnError ParseDataPacket(std::span<const std::uint8_t> data, tsSacnDmx& out);
    /// The same checks, the levels not copied (a receive path that stores them itself).
    static tsSacnError ParseDataPacket(std::span<const std::uint8_t> data, tsSacnDmxView& out);
    /// The universe where a data packet with the usual layer sizes holds it, unchecked (0 when
    /// too short): a guess for fetching ahead, never for handling.
    static std::uint16_t PeekUniverse(std::span<const std::uint8_t> data)
    {
        constexpr std::size_t At = 113;
        return data.size() >= At + 2 ? static_cast<std::uint16_t>((data[At] << 8) | data[At + 1])
                                     : std::uint16_t{0};
    }

    /// The multicast group of a universe, 239.255.H.L, host order.
    static std::uint32_t UniverseGroup(std::uint16_t universe);

    /// A data packet as a sender writes it (for test peers and benchmarks).
    static std::vector<std::uint8_t> BuildDataPacket(std::uint16_t universe, std::uint8_t priority,
                                                     std::uint8_t sequence,
                                                     std::span<const std::uint8_t> values,
                                                     std::uint8_t options = 0);
};
