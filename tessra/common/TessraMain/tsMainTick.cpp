#include "TessraMain/tsMainTick.h"

#include "platform/Clock.h"

tsMainTick::tsMainTick(const platform::Clock& clock) : m_clock(clock)
{
}

void tsMainTick::Start(int displayIndex, int displayCount)
{
    m_lastTickMs = m_clock.NowMs();
    m_displayIndex = displayIndex;
    m_displayCount = displayCount;
}

tsTickDuties tsMainTick::Tick(int displayIndex, int displayCount)
{
    tsTickDuties duties;
    const std::uint64_t now = m_clock.NowMs();
    // Differences of the low words stay right across their wrap.
    duties.elapsedMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                 static_cast<std::uint32_t>(m_lastTickMs));
    m_lastTickMs = now;

    duties.firstTick = m_firstTickPending;
    m_firstTickPending = false;

    m_secondSum += duties.elapsedMs;
    m_fiveSecondSum += duties.elapsedMs;

    // The wait counts timer intervals, not elapsed time, as the tick is nominal here.
    if (m_displayWaitMs > 0)
    {
        m_displayWaitMs -= IntervalMs;
        if (m_displayWaitMs <= 0)
        {
            m_displayWaitMs = 0;
            duties.reapplyDockArt = true;
        }
    }
    if (displayIndex != m_displayIndex || displayCount != m_displayCount)
    {
        m_displayIndex = displayIndex;
        m_displayCount = displayCount;
        m_displayWaitMs = DisplayWaitMs;
    }

    if (m_secondSum >= 1000)
    {
        duties.everySecond = true;
        m_secondSum = 0; // the remainder is dropped, not carried over
    }
    if (m_fiveSecondSum >= 5000)
    {
        duties.everyFiveSeconds = true;
        m_fiveSecondSum = 0;
    }
    return duties;
}
