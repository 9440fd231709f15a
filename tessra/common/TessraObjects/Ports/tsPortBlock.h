#pragma once

// The fields at the same place in every port kind's block of a node configuration.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tsPortBlock
{
inline constexpr std::size_t TypeOffset = 9;
inline constexpr std::size_t ModeOffset = 11;

/// True when the block holds size bytes at offset: a short block is never read past its end.
inline bool Reaches(std::span<const std::uint8_t> block, std::size_t offset, std::size_t size)
{
    return block.size() >= offset + size;
}
} // namespace tsPortBlock
