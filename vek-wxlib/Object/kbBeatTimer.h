#pragma once
// One beat for the periodic timers of the views. Every timer that fires wakes the program,
// and after every wake the toolkit makes an idle pass over all windows: a dozen timers of
// 50 to 500 ms cost more of an idle program than anything they do. A timer that runs every
// kbBeat::BeatMs anyway (the main window's) leads: it calls kbBeat::Lead on each tick, and
// every kbBeatTimer whose interval is a whole number of beats rests its own timer and fires
// on the beat instead, with the same event to the same owner. When the beats stop (the
// leader is paused or gone), each follower's own timer takes over again after a few missed
// beats, at most kbBeat::LeadEndsWithinMs after the last one. User-interface thread only.
#include <wx/timer.h>

class kbBeatTimer : public wxTimer
{
public:
    kbBeatTimer() = default;
    explicit kbBeatTimer(wxEvtHandler* owner, int id = wxID_ANY) : wxTimer(owner, id) {}
    ~kbBeatTimer() override;

    bool Start(int milliseconds = -1, bool oneShot = wxTIMER_CONTINUOUS) override;
    void Stop() override;
    /// Started and not stopped, whether its own timer or the beat fires it.
    bool IsRunning() const { return m_Following || wxTimer::IsRunning(); }
    /// Fired by the beat now; its own timer rests.
    bool IsFollowingBeat() const { return m_Following; }

private:
    friend struct kbBeatState;
    bool m_Following = false;
    int m_SinceFiredMs = 0;
};

namespace kbBeat
{
inline constexpr int BeatMs = 50;
/// Beats missed before the followers' own timers take over.
inline constexpr int MissedBeats = 3;
/// How long the beats run before the watch that ends a lead is armed anew: making a toolkit
/// timer afresh on every beat costs an idle program more than the beat's own work.
inline constexpr int WatchRearmMs = 500;
/// A lead whose beats stop ends no sooner than MissedBeats beats after the last one and no
/// later than this (plus the event loop's own lateness).
inline constexpr int LeadEndsWithinMs = WatchRearmMs + BeatMs * MissedBeats;
/// The leading timer's handler calls it on each of its ticks, every BeatMs.
void Lead();
/// Whether a leader beats now.
bool IsLeading();
} // namespace kbBeat
