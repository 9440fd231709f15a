#pragma once
// The bookkeeping of the main window's 50 ms timer: elapsed time, the one- and five-second
// duties and the wait after a display change. Owns no window, so it runs under a fake clock.
// User-interface thread only.
#include <cstdint>

namespace platform
{
class Clock;
}

struct tsTickDuties
{
    std::int32_t elapsedMs = 0;
    bool firstTick = false;
    bool everySecond = false;
    bool everyFiveSeconds = false;
    /// The display arrangement settled 2000 ms ago: apply the docking art again.
    bool reapplyDockArt = false;
};

class tsMainTick
{
public:
    static constexpr int IntervalMs = 50;
    static constexpr int DisplayWaitMs = 2000;

    /// The clock is not owned and must outlive this object.
    explicit tsMainTick(const platform::Clock& clock);

    /// Takes the current time as the previous tick and the display arrangement as known.
    void Start(int displayIndex, int displayCount);
    /// One tick; the display values are those found now.
    tsTickDuties Tick(int displayIndex, int displayCount);

    std::int32_t SecondSum() const { return m_SecondSum; }
    std::int32_t FiveSecondSum() const { return m_FiveSecondSum; }

private:
    const platform::Clock& m_Clock;
    std::uint64_t m_LastTickMs = 0;
    std::int32_t m_SecondSum = 0;
    std::int32_t m_FiveSecondSum = 0;
    std::int32_t m_DisplayWaitMs = 0;
    int m_DisplayIndex = 0;
    int m_DisplayCount = 0;
    bool m_FirstTickPending = true;
};
