#pragma once
// The first entry of a list of RDM devices that carries a UID, found in one probe rather
// than a walk: every answer names its device by source UID, and a port or node may hold
// hundreds of them. The list stays the order; the index names each UID's first entry by
// pointer, so that a removal moves nothing else in it. The list's owner keeps it in step, on
// the thread that changes the list.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class tsRdmDevice;

class tsRdmUidIndex
{
public:
    struct Hit
    {
        /// The list's entry, as its owner keeps it; null when the UID is not listed.
        const void* entry = nullptr;
        /// The entry as an RDM device; null for an entry that is not one.
        tsRdmDevice* device = nullptr;
    };

    /// The six UID bytes as one number; 0 when fewer than six are given.
    static std::uint64_t Key(std::span<const std::uint8_t> uid)
    {
        if (uid.size() < 6)
        {
            return 0;
        }
        return (std::uint64_t{uid[0]} << 40) | (std::uint64_t{uid[1]} << 32) |
               (std::uint64_t{uid[2]} << 24) | (std::uint64_t{uid[3]} << 16) |
               (std::uint64_t{uid[4]} << 8) | std::uint64_t{uid[5]};
    }

    void Clear();
    /// Adds the entry, to be added after every entry already held: a UID already held
    /// keeps its earlier entry.
    void Add(std::uint64_t key, const void* entry, tsRdmDevice* device);
    /// Forgets the UID when entry is the one held for it. The owner then adds the next
    /// entry of the list with that UID, if there is one.
    void Remove(std::uint64_t key, const void* entry);
    /// Inline: every answer asks.
    Hit Find(std::uint64_t key) const
    {
        if (m_Slots.empty())
        {
            return {};
        }
        for (std::size_t s = SlotOf(key);; s = (s + 1) & m_Mask)
        {
            const Slot& slot = m_Slots[s];
            if (slot.entry == nullptr || slot.key == key)
            {
                return {slot.entry, slot.device};
            }
        }
    }
    std::size_t Size() const { return m_Count; }

private:
    struct Slot
    {
        std::uint64_t key = 0;
        const void* entry = nullptr; ///< null: an empty slot
        tsRdmDevice* device = nullptr;
    };
    std::size_t SlotOf(std::uint64_t key) const
    {
        // Fibonacci hashing: UIDs of one maker differ in their low bytes only.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
    }
    void Grow();

    std::vector<Slot> m_Slots;
    std::size_t m_Mask = 0;
    std::size_t m_Count = 0;
    int m_Shift = 64;
};
