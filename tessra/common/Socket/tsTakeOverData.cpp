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
    const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
    std::lock_guard lock(m_Mutex);
    if (value < 0)
    {
        m_Masks[s][c / 8] = static_cast<std::uint8_t>(m_Masks[s][c / 8] & ~bit);
        m_Values[s][c] = 0;
    }
    else
    {
        m_Masks[s][c / 8] = static_cast<std::uint8_t>(m_Masks[s][c / 8] | bit);
        m_Values[s][c] = static_cast<std::uint8_t>(value);
    }
}

void tsTakeOverData::ClearSource(int source)
{
    if (source < 0 || source > 3)
    {
        return;
    }
    std::lock_guard lock(m_Mutex);
    m_Masks[static_cast<std::size_t>(source)].fill(0);
    m_Values[static_cast<std::size_t>(source)].fill(0);
}

void tsTakeOverData::ClearAll()
{
    for (int s = 0; s < 4; ++s)
    {
        ClearSource(s);
    }
}

bool tsTakeOverData::HasTakeOver() const
{
    std::lock_guard lock(m_Mutex);
    for (const Mask& mask : m_Masks)
    {
        if (std::any_of(mask.begin(), mask.end(), [](std::uint8_t b) { return b != 0; }))
        {
            return true;
        }
    }
    return false;
}

void tsTakeOverData::MergeLocked(Values& values, Mask& mask) const
{
    mask.fill(0);
    for (const Mask& m : m_Masks)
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
        for (int s : MergeOrder)
        {
            const auto k = static_cast<std::size_t>(s);
            if ((m_Masks[k][c / 8] & bit) != 0)
            {
                values[c] = m_Values[k][c];
                break;
            }
        }
    }
}

bool tsTakeOverData::TakeOverChanged()
{
    std::lock_guard lock(m_Mutex);
    MergeLocked(m_Merged, m_MergedMask);
    return m_Merged != m_LastSent || m_MergedMask != m_LastSentMask;
}

void tsTakeOverData::TakeForSending(Values& values, Mask& mask)
{
    std::lock_guard lock(m_Mutex);
    MergeLocked(m_Merged, m_MergedMask);
    m_LastSent = m_Merged;
    m_LastSentMask = m_MergedMask;
    values = m_Merged;
    mask = m_MergedMask;
}

void tsTakeOverData::Merged(Values& values, Mask& mask) const
{
    std::lock_guard lock(m_Mutex);
    MergeLocked(values, mask);
}
