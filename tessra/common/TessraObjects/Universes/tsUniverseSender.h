#pragma once
// One source of DMX on a universe: its address, its last data, its priority and how long it
// lives without packets. Owned by its universe, which guards every field except the network
// item under its own lock; the network item is set and read on the user-interface thread.
#include <array>
#include <cstdint>

struct tsReceiverCacheEntry;
class kbObjectWithProperties;

struct tsUniverseSender
{
    static constexpr int ArtNetCountdown = 7;
    static constexpr int SacnCountdown = 5;

    /// The network item with the source's address, or null; not owned.
    kbObjectWithProperties* networkItem = nullptr;
    /// Once-a-second steps left before the record goes.
    std::int32_t countdown = ArtNetCountdown;
    std::uint32_t address = 0; ///< host order
    /// sACN priority of the last packet; -1 Art-Net and Veldcast, 0 port output reports.
    std::int32_t priority = -1;
    /// The receive thread's cache entry that selected the record; null for port reports.
    tsReceiverCacheEntry* receiverEntry = nullptr;
    /// Behind the fields every packet writes: a steady stream leaves it untouched.
    std::array<std::uint8_t, 512> data{};
};
