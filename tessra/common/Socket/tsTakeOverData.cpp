/*
 * Stores a value per channel and source, folds them into one frame and tells whether that frame
 * differs from the one last handed out. Setting and clearing touch just the per-source data; the
 * merge is worked out afresh whenever it is asked for. Only TakeForSending moves the last-sent
 * copy, so a change stays reported until it is taken or undone.
 */
#include "Socket/tsTakeOverData.h"

#include <algorithm>

namespace
{
// Whose value wins a channel that several sources set.
constexpr int MergeOrder[4] = {tsTakeOverData::Control, tsTakeOverData::Primary,
                               tsTakeOverData::Secondary, tsTakeOverData::Tertiary};
} // namespace

void tsTakeOverData::SetSourceValue(int channel, int value, int source)
{
    if (channel < 0 || channel >= Channels || source < 0 || source > 3 || value < -1 || value > 255)
    {
        return;
    }
    const auto s = static_cast<std::size_t>(source);
    const auto c = static_cast<std::size_t>(channel);
    // Channel 10 is bit 2 (0x04) of mask byte 1.
    const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
    std::lock_guard lock(m_Mutex);
    if (m_Block == nullptr)
    {
        // Without channels every one is clear already.
        if (value < 0)
        {
            return;
        }
        m_Block = std::make_unique<Block>();
    }
    auto& mask = m_Block->masks[s];
    if (value < 0)
    {
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] & ~bit);
        m_Block->values[s][c] = 0;
    }
    else
    {
        // The mask bit marks the channel as taken over, not the value, so a channel held at 0
        // differs from a clear one.
        mask[c / 8] = static_cast<std::uint8_t>(mask[c / 8] | bit);
        m_Block->values[s][c] = static_cast<std::uint8_t>(value);
    }
}

void tsTakeOverData::ClearSource(int source)
{
    if (source < 0 || source > 3)
    {
        return;
    }
    std::lock_guard lock(m_Mutex);
    // The block is kept, and with it the last-sent copy, so the next TakeOverChanged still notices
    // that channels were released.
    if (m_Block != nullptr)
    {
        m_Block->masks[static_cast<std::size_t>(source)].fill(0);
        m_Block->values[static_cast<std::size_t>(source)].fill(0);
    }
}

void tsTakeOverData::ClearAll()
{
    for (int s = 0; s < 4; ++s)
    {
        // ClearSource takes the lock itself and the mutex is not recursive, so it must not be held
        // around this loop.
        ClearSource(s);
    }
}

bool tsTakeOverData::HasTakeOver() const
{
    std::lock_guard lock(m_Mutex);
    if (m_Block == nullptr)
    {
        return false;
    }
    for (const Mask& mask : m_Block->masks)
    {
        if (std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0; }))
        {
            return true;
        }
    }
    return false;
}

// The caller holds m_Mutex. The merged mask is the OR of the four source masks.
void tsTakeOverData::MergeLocked(Values& values, Mask& mask) const
{
    mask.fill(0);
    if (m_Block == nullptr)
    {
        values.fill(0);
        return;
    }
    for (const Mask& m : m_Block->masks)
    {
        for (std::size_t i = 0; i < mask.size(); ++i)
        {
            mask[i] = static_cast<std::uint8_t>(mask[i] | m[i]);
        }
    }
    for (std::size_t c = 0; c < values.size(); ++c)
    {
        values[c] = 0;
        const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
        // The first source in the order that has the bit wins, whatever the size of its value:
        // with Primary at 200 and Control at 0 the merged value is 0.
        for (int s : MergeOrder)
        {
            const auto k = static_cast<std::size_t>(s);
            if ((m_Block->masks[k][c / 8] & bit) != 0)
            {
                values[c] = m_Block->values[k][c];
                break;
            }
        }
    }
}

bool tsTakeOverData::TakeOverChanged()
{
    std::lock_guard lock(m_Mutex);
    if (m_Block == nullptr)
    {
        // Nothing set, nothing sent: the merge and the last sent copy are both clear.
        return false;
    }
    Block& b = *m_Block;
    MergeLocked(b.merged, b.mergedMask);
    // Both are compared because a channel newly taken over at 0 changes the mask but leaves the
    // merged values as they were.
    return b.merged != b.lastSent || b.mergedMask != b.lastSentMask;
}

void tsTakeOverData::TakeForSending(Values& values, Mask& mask)
{
    std::lock_guard lock(m_Mutex);
    if (m_Block == nullptr)
    {
        MergeLocked(values, mask);
        return;
    }
    Block& b = *m_Block;
    MergeLocked(b.merged, b.mergedMask);
    b.lastSent = b.merged;
    b.lastSentMask = b.mergedMask;
    values = b.merged;
    mask = b.mergedMask;
}

void tsTakeOverData::Merged(Values& values, Mask& mask) const
{
    std::lock_guard lock(m_Mutex);
    MergeLocked(values, mask);
}
