/*
 * Counts timer intervals against a duration and hands the fraction reached to SetProgress; a
 * duration of zero means idle.
 */
#include "Canvas/kbAnimatedValue.h"

#include <wx/timer.h>

void kbAnimatedValue::Start(int durationMs)
{
    m_Elapsed = 0;
    m_Duration = durationMs;
    m_Running = true;
}

bool kbAnimatedValue::Step(wxTimerEvent& event)
{
    return Step(event.GetTimer().GetInterval());
}

bool kbAnimatedValue::Step(int intervalMs)
{
    if (m_Duration == 0)
    {
        return false;
    }
    m_Elapsed += intervalMs;
    // At 50 ms a step, a 120 ms animation reports about 0.42, 0.83 and 1.25.
    SetProgress(static_cast<float>(m_Elapsed) / static_cast<float>(m_Duration));
    if (m_Elapsed >= m_Duration)
    {
        m_Duration = 0;
        m_Elapsed = 0;
        m_Running = false;
    }
    return true;
}
