#pragma once
// Veldcast channel blocks: a small header and run-length encoded levels. Pure functions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class tsVeldcastError
{
    None,
    TooShort,       ///< shorter than the fixed header
    BadId,          ///< not 0x80 0x8F
    LengthMismatch, ///< encoded length negative or beyond the bytes present
    OutOfRange,     ///< start channel 0, or a universe above 128
};

struct tsVeldcastFrame
{
    std::uint16_t universe = 0;     ///< 1-128
    std::uint16_t firstChannel = 0; ///< 0-511 within the universe
    std::uint16_t count = 0;        ///< channels the sender announced
    std::array<std::uint8_t, 512> values{}; ///< this block's channels, zero elsewhere
};

class tsVeldcastCodec
{
public:
    static constexpr std::uint16_t Port = 2501;
    static constexpr std::uint16_t MaxUniverse = 128;

    static tsVeldcastError ParsePacket(std::span<const std::uint8_t> data, tsVeldcastFrame& out);

    /// Expands run-length items into out from firstChannel on, at most count channels, never
    /// past the end of out. Returns the channels written.
    static std::size_t DecodeRunLength(std::span<std::uint8_t> out,
                                       std::span<const std::uint8_t> encoded,
                                       std::size_t firstChannel, std::size_t count);

    /// A block as a sender writes it, levels encoded as runs and literals.
    static std::vector<std::uint8_t> BuildPacket(std::uint16_t startChannel,
                                                 std::span<const std::uint8_t> values);
};
