/*
 * Turns the progress its base class reports into a value on a straight line from start to target.
 */
#include "Canvas/kbAnimatedFloat.h"

void kbAnimatedFloat::SetProgress(float fraction)
{
    if (fraction >= 1.0F)
    {
        // Assigned outright, so rounding in the delta cannot leave the value beside the target.
        m_Current = m_Target;
    }
    else
    {
        m_Current = m_Start + fraction * m_Delta;
    }
}

void kbAnimatedFloat::AnimateTo(float target, int durationMs)
{
    m_Start = m_Current;
    m_Target = target;
    if (durationMs != 0)
    {
        Start(durationMs);
        m_Delta = target - m_Current;
    }
    else
    {
        m_Current = target;
    }
}

void kbAnimatedFloat::Set(float value)
{
    m_Current = value;
    m_Start = value;
    m_Target = value;
}
