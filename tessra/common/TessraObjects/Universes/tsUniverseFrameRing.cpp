/*
 * Stores the recent frames of a universe in a ring of fixed capacity and keeps the rings together
 * within one memory budget. Allocate sets the capacity and charges the bytes, Write fills the
 * slots in turn and replaces the oldest when full, and History reads backwards from a position.
 * The budget counters are atomic, but the ring methods take no lock, so callers must keep a ring
 * from being used by several threads at once.
 */
#include "TessraObjects/Universes/tsUniverseFrameRing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// Frames come from calloc and go back through free with no constructor or destructor run, which
// only suits such types.
static_assert(std::is_trivially_copyable_v<tsUniverseFrame> &&
              std::is_trivially_destructible_v<tsUniverseFrame>);

namespace
{
tsUniverseFrame* ZeroedFrames(std::uint64_t frames)
{
    return static_cast<tsUniverseFrame*>(
        std::calloc(static_cast<std::size_t>(frames), sizeof(tsUniverseFrame)));
}

// 2 GiB for every ring together: about 90 universes at the longest log time.
std::atomic<std::uint64_t> g_budgetBytes{2ull << 30};
std::atomic<std::uint64_t> g_allocatedBytes{0};

bool Charge(std::uint64_t bytes)
{
    std::uint64_t now = g_allocatedBytes.load();
    do
    {
        // Subtracting from the budget avoids an overflow in now + bytes: with a budget of 100 and
        // 70 in use, 40 is refused because 70 exceeds 60.
        if (bytes > g_budgetBytes.load() || now > g_budgetBytes.load() - bytes)
        {
            return false;
        }
    } while (!g_allocatedBytes.compare_exchange_weak(now, now + bytes));
    return true;
}
} // namespace

void tsUniverseFrameRing::FreeFrames::operator()(tsUniverseFrame* frames) const noexcept
{
    std::free(frames);
}

tsUniverseFrameRing::tsUniverseFrameRing()
{
    Allocate(1);
}

tsUniverseFrameRing::~tsUniverseFrameRing()
{
    Release();
}

void tsUniverseFrameRing::Release()
{
    m_Frames.reset();
    g_allocatedBytes -= m_Charged;
    m_Charged = 0;
    m_Capacity = 0;
    m_Stored = 0;
    m_WriteIndex = 0;
    m_Current = 0;
}

bool tsUniverseFrameRing::Allocate(std::uint64_t capacity)
{
    // The old frames go first, so their bytes are free for the new ring, but the stored history is
    // lost even if the request is refused.
    Release();
    bool granted = capacity >= 1 && capacity <= MaxFrames;
    std::uint64_t frames = granted ? capacity : 1;
    // The one-frame ring of every universe is not counted, so it can never be refused.
    const std::uint64_t bytes = frames > 1 ? frames * sizeof(tsUniverseFrame) : 0;
    if (bytes > 0 && !Charge(bytes))
    {
        granted = false;
        frames = 1;
    }
    else
    {
        m_Charged = bytes;
    }
    m_Frames.reset(ZeroedFrames(frames));
    // When memory runs out the charge is returned and a single frame is tried. A false result
    // therefore still leaves a usable ring.
    if (m_Frames == nullptr && frames > 1)
    {
        g_allocatedBytes -= m_Charged;
        m_Charged = 0;
        granted = false;
        frames = 1;
        m_Frames.reset(ZeroedFrames(1));
    }
    if (m_Frames == nullptr)
    {
        throw std::bad_alloc();
    }
    m_Capacity = static_cast<std::uint32_t>(frames);
    return granted;
}

void tsUniverseFrameRing::Swap(tsUniverseFrameRing& other) noexcept
{
    std::swap(m_Frames, other.m_Frames);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_Stored, other.m_Stored);
    std::swap(m_WriteIndex, other.m_WriteIndex);
    std::swap(m_Current, other.m_Current);
    // The charge moves with the memory it stands for, so each ring later returns the right amount.
    std::swap(m_Charged, other.m_Charged);
}

void tsUniverseFrameRing::Write(std::int32_t stamp, std::span<const std::uint8_t> values)
{
    const std::size_t count = std::min<std::size_t>(values.size(), 512);
    tsUniverseFrame& frame = m_Frames[m_WriteIndex];
    frame.stamp = stamp;
    std::memcpy(frame.values.data(), values.data(), count);
    // Shorter input is padded with zeros, so no values of the overwritten frame remain.
    std::memset(frame.values.data() + count, 0, 512 - count);
    if (m_Stored < m_Capacity)
    {
        ++m_Stored;
    }
    m_Current = m_WriteIndex;
    if (++m_WriteIndex >= m_Capacity)
    {
        m_WriteIndex = 0;
    }
}

void tsUniverseFrameRing::WriteAgain(std::int32_t stamp, std::span<const std::uint8_t> values)
{
    // Only the stamp changes here, so values must equal those of the stored frame.
    if (m_Capacity == 1 && m_Stored == 1)
    {
        m_Frames[0].stamp = stamp;
        return;
    }
    Write(stamp, values);
}

const tsUniverseFrame* tsUniverseFrameRing::History(std::uint32_t back,
                                                    std::uint32_t position) const
{
    if (m_Frames == nullptr || back >= m_Stored || position >= m_Capacity)
    {
        return nullptr;
    }
    // With capacity 5, position 1 and back 2 the index is -2, which wraps to 3. As back is below
    // the capacity, one addition is enough.
    std::int64_t index = static_cast<std::int64_t>(position) - back - 1;
    if (index < 0)
    {
        index += m_Capacity;
    }
    return &m_Frames[static_cast<std::size_t>(index)];
}

std::uint64_t tsUniverseFrameRing::BudgetBytes()
{
    return g_budgetBytes.load();
}

void tsUniverseFrameRing::SetBudgetBytes(std::uint64_t bytes)
{
    // A lower budget frees nothing already allocated; it only affects later charges.
    g_budgetBytes = bytes;
}

std::uint64_t tsUniverseFrameRing::AllocatedBytes()
{
    return g_allocatedBytes.load();
}
