#pragma once
// One consistent copy of what a universe shows: taken under the universe's lock, read after
// it is released (views, the web remote).
#include <array>
#include <cstdint>

struct tsUniverseSnapshot
{
    std::int32_t status = 0;
    /// The frame stored last.
    std::array<std::uint8_t, 512> data{};
    /// The active sender's data (sACN: the highest priority), zero without senders.
    std::array<std::uint8_t, 512> activeData{};
    std::array<std::uint8_t, 512> overrideValues{};
    std::array<std::uint8_t, 512> overrideFlags{};
    bool hasActiveSender = false;
    std::uint32_t activeAddress = 0;
    std::int32_t activePriority = -1;
    std::int32_t senderCount = 0;
    std::int32_t lastFrameLength = 0;
    std::int32_t framesPerSecond = 0;
    std::uint32_t generation = 0;
};
