#include "List/kbSliceTimer.h"

#include <algorithm>
#include <deque>

#include <wx/app.h>

namespace
{
struct SliceTurns
{
    std::deque<kbSliceTimer*> waiting;
    kbSliceTimer* started = nullptr; ///< its slice is due
    bool posted = false;
};

SliceTurns& Turns()
{
    static SliceTurns turns;
    return turns;
}
} // namespace

kbSliceTimer::~kbSliceTimer()
{
    Leave();
}

void kbSliceTimer::Leave()
{
    SliceTurns& turns = Turns();
    turns.waiting.erase(std::remove(turns.waiting.begin(), turns.waiting.end(), this),
                        turns.waiting.end());
    if (turns.started == this)
    {
        turns.started = nullptr;
        PostServe();
    }
}

void kbSliceTimer::StartAfterIdle()
{
    wxTimer::Stop();
    Leave();
    if (wxTheApp == nullptr)
    {
        // No loop to be idle: as a plain timer.
        StartOnce(1);
        return;
    }
    Turns().waiting.push_back(this);
    PostServe();
}

void kbSliceTimer::Stop()
{
    Leave();
    wxTimer::Stop();
}

void kbSliceTimer::Notify()
{
    SliceTurns& turns = Turns();
    if (turns.started == this)
    {
        turns.started = nullptr;
    }
    wxTimer::Notify();
    PostServe();
}

void kbSliceTimer::PostServe()
{
    SliceTurns& turns = Turns();
    if (turns.posted || turns.waiting.empty() || wxTheApp == nullptr)
    {
        return;
    }
    // Posted events are handled in idle time. The timer, not the posted event, runs the
    // slice: the loop looks at its window and sockets between timers, while it handles every
    // posted event, the ones posted meanwhile too, before it looks again.
    turns.posted = true;
    wxTheApp->CallAfter([] { ServeNext(); });
}

void kbSliceTimer::ServeNext()
{
    SliceTurns& turns = Turns();
    turns.posted = false;
    if (turns.started != nullptr || turns.waiting.empty())
    {
        return; // the started one's slice hands the turn on
    }
    turns.started = turns.waiting.front();
    turns.waiting.pop_front();
    turns.started->StartOnce(1);
}
