#include "TessraObjects/Rdm/tsRdmUidIndex.h"

#include <utility>

std::uint64_t tsRdmUidIndex::Key(std::span<const std::uint8_t> uid)
{
    if (uid.size() < 6)
    {
        return 0;
    }
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 6; ++i)
    {
        key = (key << 8) | uid[i];
    }
    return key;
}

void tsRdmUidIndex::Clear()
{
    m_Slots.clear();
    m_Count = 0;
    m_Shift = 64;
}

std::size_t tsRdmUidIndex::SlotOf(std::uint64_t key) const
{
    // Fibonacci hashing: UIDs of one maker differ in their low bytes only.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_Shift);
}

void tsRdmUidIndex::Add(std::uint64_t key, int position, tsRdmDevice* device)
{
    if ((m_Count + 1) * 2 > m_Slots.size())
    {
        Grow();
    }
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t s = SlotOf(key);; s = (s + 1) & mask)
    {
        Slot& slot = m_Slots[s];
        if (slot.position < 0)
        {
            slot = Slot{key, device, position};
            ++m_Count;
            return;
        }
        if (slot.key == key)
        {
            return;
        }
    }
}

tsRdmUidIndex::Hit tsRdmUidIndex::Find(std::uint64_t key) const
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

void tsRdmUidIndex::Grow()
{
    // At most half full, so that a probe ends at an empty slot within a few steps.
    std::vector<Slot> old = std::exchange(m_Slots, {});
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    m_Slots.assign(size, Slot{});
    m_Shift = 64;
    for (std::size_t n = size; n > 1; n >>= 1)
    {
        --m_Shift;
    }
    m_Count = 0;
    for (const Slot& slot : old)
    {
        if (slot.position >= 0)
        {
            Add(slot.key, slot.position, slot.device);
        }
    }
}
