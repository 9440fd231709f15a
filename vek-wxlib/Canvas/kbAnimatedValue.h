#pragma once
// Timing of one animation that its owner steps from its own timer (the canvas's 50 ms timer);
// the value moves linearly by the timer's configured interval, not by measured time.
// User-interface thread only.
#include "Object/kbObject.h"

class wxTimerEvent;

class kbAnimatedValue : public kbObject
{
public:
    kbAnimatedValue() = default;
    ~kbAnimatedValue() override = default;

    /// Reached progress in [0, 1] (1 or more: at the target).
    virtual void SetProgress(float fraction) = 0;

    void Start(int durationMs);
    /// Advances by the interval of the timer that sent the event; false when idle.
    bool Step(wxTimerEvent& event);
    /// Advances by intervalMs; false when idle (true also on the last step).
    bool Step(int intervalMs);

    bool IsRunning() const { return m_Running; }
    int GetDuration() const { return m_Duration; }
    int GetElapsed() const { return m_Elapsed; }

protected:
    int m_Duration = 0; ///< ms; 0 means idle
    int m_Elapsed = 0;  ///< ms counted in the running animation
    bool m_Running = false;
};
