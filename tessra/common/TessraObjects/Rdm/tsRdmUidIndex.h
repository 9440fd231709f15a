#pragma once
// Where a UID stands in a list of RDM devices, found in one probe rather than a walk: every
// answer names its device by source UID, and a port or node may hold hundreds of them. The
// list stays the order; the index keeps each UID's first position and is rebuilt when a
// position moves. The list's owner keeps it in step, on the thread that changes the list.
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
        int position = -1;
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
    /// Adds the entry at position; a UID already held keeps its earlier position.
    void Add(std::uint64_t key, int position, tsRdmDevice* device);
    /// The first position of the UID, or position -1. Inline: every answer asks.
    Hit Find(std::uint64_t key) const
    {
        if (m_Slots.empty())
        {
            return {};
        }
        const std::size_t mask = m_Slots.size() - 1;
        for (std::size_t s = SlotOf(key);; s = (s + 1) & mask)
        {
            const Slot& slot = m_Slots[s];
            if (slot.position < 0)
            {
                return {};
            }
            if (slot.key == key)
            {
                return {slot.position, slot.device};
            }
        }
    }
    std::size_t Size() const { return m_Count; }

private:
    struct Slot
    {
        std::uint64_t key = 0;
        tsRdmDevice* device = nullptr;
        int position = -1;
    };
    std::size_t SlotOf(std::uint64_t key) const
    {
        // Fibonacci hashing: UIDs of one maker differ in their low bytes only.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
    }
    void Grow();

    std::vector<Slot> m_Slots;
    std::size_t m_Count = 0;
    int m_Shift = 64;
};
