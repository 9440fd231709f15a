#include "TessraObjects/Rdm/tsRdmUidIndex.h"

#include <utility>

void tsRdmUidIndex::Clear()
{
    m_Slots.clear();
    m_Count = 0;
    m_Shift = 64;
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
