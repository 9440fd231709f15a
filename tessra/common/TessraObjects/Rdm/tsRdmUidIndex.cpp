#include "TessraObjects/Rdm/tsRdmUidIndex.h"

#include <utility>

void tsRdmUidIndex::Clear()
{
    m_Slots.clear();
    m_Mask = 0;
    m_Count = 0;
    m_Shift = 64;
}

void tsRdmUidIndex::Add(std::uint64_t key, const void* entry, tsRdmDevice* device)
{
    if (entry == nullptr)
    {
        return;
    }
    if ((m_Count + 1) * 2 > m_Slots.size())
    {
        Grow();
    }
    for (std::size_t s = SlotOf(key);; s = (s + 1) & m_Mask)
    {
        Slot& slot = m_Slots[s];
        if (slot.entry == nullptr)
        {
            slot = Slot{key, entry, device};
            ++m_Count;
            return;
        }
        if (slot.key == key)
        {
            return;
        }
    }
}

void tsRdmUidIndex::Remove(std::uint64_t key, const void* entry)
{
    if (m_Slots.empty() || entry == nullptr)
    {
        return;
    }
    std::size_t hole = SlotOf(key);
    while (m_Slots[hole].entry != nullptr && m_Slots[hole].key != key)
    {
        hole = (hole + 1) & m_Mask;
    }
    if (m_Slots[hole].entry != entry)
    {
        return;
    }
    // Linear probing without tombstones: each later slot of the run moves into the hole
    // unless its home lies cyclically after the hole, so no probe meets a gap too early.
    for (std::size_t next = (hole + 1) & m_Mask; m_Slots[next].entry != nullptr;
         next = (next + 1) & m_Mask)
    {
        const std::size_t home = SlotOf(m_Slots[next].key);
        const bool stays = hole <= next ? (hole < home && home <= next)
                                        : (hole < home || home <= next);
        if (!stays)
        {
            m_Slots[hole] = m_Slots[next];
            hole = next;
        }
    }
    m_Slots[hole] = Slot{};
    --m_Count;
}

void tsRdmUidIndex::Grow()
{
    // At most half full, so that a probe ends at an empty slot within a few steps.
    std::vector<Slot> old = std::exchange(m_Slots, {});
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    m_Slots.assign(size, Slot{});
    m_Mask = size - 1;
    m_Shift = 64;
    for (std::size_t n = size; n > 1; n >>= 1)
    {
        --m_Shift;
    }
    m_Count = 0;
    for (const Slot& slot : old)
    {
        if (slot.entry != nullptr)
        {
            Add(slot.key, slot.entry, slot.device);
        }
    }
}
