#pragma once

// The fields at the same place in every port kind's block of a node configuration.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tsPortBlock
{
inline constexpr std::size_t TypeOffset = 9;
inline constexpr std::size_t ModeOffset = 11;
// Shared by the input, output and bidirectional blocks.
inline constexpr std::size_t PrimaryOffset = 12;
inline constexpr std::size_t PriorityOffset = 14;
inline constexpr std::size_t PrimaryShiftOffset = 14;
inline constexpr std::size_t RateOffset = 16;
inline constexpr std::size_t SecondaryOffset = 20;
inline constexpr std::size_t SecondaryShiftOffset = 22;
inline constexpr std::size_t FlexOrTertiaryOffset = 26;
inline constexpr std::size_t TableOffset = 28;
inline constexpr std::size_t ResendOffset = 156;
inline constexpr std::size_t HoldOffset = 158;

/// True when the block holds size bytes at offset: a short block is never read past its end.
inline bool Reaches(std::span<const std::uint8_t> block, std::size_t offset, std::size_t size)
{
    return block.size() >= offset + size;
}
} // namespace tsPortBlock
