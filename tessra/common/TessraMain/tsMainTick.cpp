#include "TessraMain/tsMainTick.h"

#include "platform/Clock.h"

tsMainTick::tsMainTick(const platform::Clock& clock) : m_Clock(clock)
{
}

void tsMainTick::Start(int displayIndex, int displayCount)
{
    m_LastTickMs = m_Clock.NowMs();
    m_DisplayIndex = displayIndex;
    m_DisplayCount = displayCount;
}

tsTickDuties tsMainTick::Tick(int displayIndex, int displayCount)
{
    tsTickDuties duties;
    const std::uint64_t now = m_Clock.NowMs();
    // Differences of the low words stay right across their wrap.
    duties.elapsedMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                 static_cast<std::uint32_t>(m_LastTickMs));
    m_LastTickMs = now;

    duties.firstTick = m_FirstTickPending;
    m_FirstTickPending = false;

    m_SecondSum += duties.elapsedMs;
    m_FiveSecondSum += duties.elapsedMs;

    // The wait counts timer intervals, not elapsed time, as the tick is nominal here.
    if (m_DisplayWaitMs > 0)
    {
        m_DisplayWaitMs -= IntervalMs;
        if (m_DisplayWaitMs <= 0)
        {
            m_DisplayWaitMs = 0;
            duties.reapplyDockArt = true;
        }
    }
    if (displayIndex != m_DisplayIndex || displayCount != m_DisplayCount)
    {
        m_DisplayIndex = displayIndex;
        m_DisplayCount = displayCount;
        m_DisplayWaitMs = DisplayWaitMs;
    }

    if (m_SecondSum >= 1000)
    {
        duties.everySecond = true;
        m_SecondSum = 0; // the remainder is dropped, not carried over
    }
    if (m_FiveSecondSum >= 5000)
    {
        duties.everyFiveSeconds = true;
        m_FiveSecondSum = 0;
    }
    return duties;
}
