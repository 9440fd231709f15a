#pragma once
// The main timer stops while a modal question is open and runs again as it did before.
#include <wx/timer.h>

namespace tsTimerPause
{
/// Stops the timer; true when it was running.
inline bool Pause(wxTimer& timer)
{
    const bool running = timer.IsRunning();
    timer.Stop();
    return running;
}

/// Starts the timer again when run; a timer that never ran (the maker's socket failed) stays off.
inline void Resume(wxTimer& timer, bool run)
{
    if (run && timer.GetInterval() > 0)
    {
        timer.Start(-1, wxTIMER_CONTINUOUS);
    }
}
} // namespace tsTimerPause
