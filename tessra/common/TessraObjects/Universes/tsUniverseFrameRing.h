#pragma once
// The time-stamped history of one universe's channel values: a ring of frames, each a
// millisecond stamp and 512 channel bytes, of at least one frame. Every ring's size is
// bounded, alone and all rings together, so a long log time cannot exhaust memory; a refused
// size leaves a ring of one frame. Not locked: the owning universe guards it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

// Plain bytes, so a ring may be made zeroed by calloc.
struct tsUniverseFrame
{
    std::int32_t stamp = 0; ///< clock milliseconds
    std::array<std::uint8_t, 512> values{};
};

class tsUniverseFrameRing
{
public:
    /// 1000 s of 44 frames a second, the longest log time the settings allow.
    static constexpr std::uint64_t MaxFrames = 44000;

    tsUniverseFrameRing();
    ~tsUniverseFrameRing();
    tsUniverseFrameRing(const tsUniverseFrameRing&) = delete;
    tsUniverseFrameRing& operator=(const tsUniverseFrameRing&) = delete;

    /// A ring of capacity frames, all zero. False when the size is refused (above MaxFrames,
    /// beyond the budget of all rings, or the allocation failed): the ring then has one frame.
    bool Allocate(std::uint64_t capacity);
    void Swap(tsUniverseFrameRing& other) noexcept;

    /// Stores values (at most 512, the rest of the frame zero) as the newest frame.
    void Write(std::int32_t stamp, std::span<const std::uint8_t> values);
    /// Stores the newest frame's values again (the caller compared them): a ring of one
    /// frame only takes the new stamp, a longer one a frame as Write stores it.
    void WriteAgain(std::int32_t stamp, std::span<const std::uint8_t> values);

    std::uint32_t Capacity() const { return m_Capacity; }
    std::uint32_t StoredCount() const { return m_Stored; }
    std::uint32_t WriteIndex() const { return m_WriteIndex; }
    /// Where the next Write goes; null without frames.
    const tsUniverseFrame* Next() const
    {
        return m_Frames != nullptr ? &m_Frames[m_WriteIndex] : nullptr;
    }
    /// The frame written last (the first frame before any write).
    const tsUniverseFrame& Current() const { return m_Frames[m_Current]; }
    /// The frame at position - back - 1 (wrapped), or null when back is not below the count.
    const tsUniverseFrame* History(std::uint32_t back, std::uint32_t position) const;

    /// Bytes that all rings together may hold, and what they hold now.
    static std::uint64_t BudgetBytes();
    static void SetBudgetBytes(std::uint64_t bytes);
    static std::uint64_t AllocatedBytes();

private:
    void Release();

    struct FreeFrames
    {
        void operator()(tsUniverseFrame* frames) const noexcept;
    };
    /// Zeroed by the allocator (calloc): the pages of a long ring are not touched, and so
    /// not resident, until frames are written into them.
    std::unique_ptr<tsUniverseFrame[], FreeFrames> m_Frames;
    std::uint32_t m_Capacity = 0;
    std::uint32_t m_Stored = 0;
    std::uint32_t m_WriteIndex = 0;
    std::uint32_t m_Current = 0;
    /// What this ring counts against the budget.
    std::uint64_t m_Charged = 0;
};
