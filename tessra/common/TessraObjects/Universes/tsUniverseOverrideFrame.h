#pragma once
// The channel overrides of one universe as a universe hands them to the maker's nodes.
#include <array>
#include <cstdint>

struct tsUniverseOverrideFrame
{
    std::int32_t number = 0;
    std::int32_t type = 0;
    std::array<std::uint8_t, 512> flags{}; ///< 1 = the channel's override is set
    std::array<std::uint8_t, 512> values{};
};
