#pragma once
// A time base that busy receive threads keep up to date themselves while they drain a socket,
// so its own worker need not wake every few milliseconds meanwhile. Every call is for a
// driver's own thread; BeginDriving and EndDriving come in pairs.
class tsDrivenClock
{
public:
    virtual ~tsDrivenClock() = default;
    /// From now on this thread moves the value after each batch; the worker may rest.
    virtual void BeginDriving() = 0;
    /// Brings the value up to date, as the worker's own turn would.
    virtual void Drive() = 0;
    /// The thread goes back to blocking: the worker takes the value over again.
    virtual void EndDriving() = 0;
};
