#pragma once
// The timer between the slices of a view's long fill. The next slice is due only after the
// toolkit's idle time, which comes last, after input, timers and painting; and the views
// that fill at once take turns, one slice per turn of the loop. A timer due again at once
// after every slice left no idle time, and the toolkit holds a window's events (the window
// manager's pings among them) from the start of a frame until that frame is painted: a fill
// of 100,000 rows kept the window from answering until it ended. The slices of several
// views in one turn would add up to a long one. User-interface thread only.
#include <wx/timer.h>

class kbSliceTimer : public wxTimer
{
public:
    using wxTimer::wxTimer;
    ~kbSliceTimer() override;
    kbSliceTimer(const kbSliceTimer&) = delete;
    kbSliceTimer& operator=(const kbSliceTimer&) = delete;

    /// The timer fires once, after the toolkit's next idle time and the slices of the timers
    /// that waited before it.
    void StartAfterIdle();
    /// Stops the timer, and its wait for its turn.
    void Stop() override;
    /// Sends the timer event (the slice), then hands the turn on.
    void Notify() override;

private:
    static void ServeNext();
    static void PostServe();
    void Leave();
};
