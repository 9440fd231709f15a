#pragma once
// What the DMX receive threads need of a universe object and of the pool that holds them.
// Universe objects implement tsDmxUniverseTarget; the receive threads call it from their own
// thread, so an implementation takes its own universe lock inside each call.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

class tsDmxUniverseTarget;

enum class tsUniverseType : int
{
    Sacn = 0,
    ArtNet = 1,
    Veldcast = 2,
};

/// The steps in which a receive thread fetches a datagram's memory ahead of its handling,
/// some datagrams apart: the thread's own entry for its destination, the universe's fields
/// that entry names, what those fields point to.
enum class tsFetchStep
{
    Entry,
    Fields,
    Targets,
};

/// One receiver cache entry: the last sender seen for a universe number and the universe.
/// A sender record may keep a pointer to its entry; entries live as long as their receiver.
/// The universe resets lastSender (to 0, so the next packet selects a sender again) from the
/// user-interface thread while the receive thread reads it, hence the atomic.
struct tsReceiverCacheEntry
{
    tsReceiverCacheEntry() = default;
    tsReceiverCacheEntry(const tsReceiverCacheEntry& other)
        : lastSender(other.lastSender.load(std::memory_order_relaxed)), universe(other.universe),
          hotFields(other.hotFields)
    {
    }
    tsReceiverCacheEntry& operator=(const tsReceiverCacheEntry& other)
    {
        lastSender.store(other.lastSender.load(std::memory_order_relaxed),
                         std::memory_order_relaxed);
        universe = other.universe;
        hotFields = other.hotFields;
        return *this;
    }

    std::atomic<std::uint32_t> lastSender{0}; ///< host order
    tsDmxUniverseTarget* universe = nullptr;
    /// The universe's ReceiveHotFields, taken when the universe was found.
    std::span<const std::byte> hotFields;
};

class tsDmxUniverseTarget
{
public:
    virtual ~tsDmxUniverseTarget() = default;
    /// Makes the sender with this address current (a new record for a new address).
    virtual void SelectSender(std::uint32_t sender, tsReceiverCacheEntry& entry) = 0;
    virtual void ReceiveArtDmx(std::uint32_t sender, std::uint8_t sequence,
                               std::span<const std::uint8_t> values) = 0;
    virtual void ReceiveSacn(std::uint32_t sender, std::uint8_t priority,
                             std::span<const std::uint8_t> values, std::uint8_t sequence) = 0;
    virtual void ReceiveVeldcast(std::uint32_t sender, std::span<const std::uint8_t> values) = 0;
    /// The source announced its end: forget it now rather than when it ages out.
    virtual void EndSender(std::uint32_t sender) = 0;

    // A receive thread fetches the memory of a datagram's universe into the cache while it
    // handles the datagrams before it, so a frame's stores do not wait for memory one after
    // another. Both only hint: nothing is read or written through them.
    /// The fields every received frame touches, stable for the object's life.
    virtual std::span<const std::byte> ReceiveHotFields() const noexcept { return {}; }
    /// Fetches where the next frame will be written (the current sender's record, the ring's
    /// next frame); any thread, lock-free.
    virtual void PrefetchReceive() const noexcept {}
};

/// The receive threads' lookup of universes by number and type. Called from receive threads:
/// an implementation reads the universe list under its own lock.
class tsUniverseDirectory
{
public:
    virtual ~tsUniverseDirectory() = default;
    virtual tsDmxUniverseTarget* Find(std::uint32_t number, tsUniverseType type) = 0;
};
