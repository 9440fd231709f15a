#pragma once
// The program's one millisecond time base (gUniverseTimer): a worker that wakes every 5 ms
// and stores the milliseconds elapsed since the clock was made. Receive threads stamp frames
// with it and universes rate them by it. It reads a steady clock, so a change of the wall
// clock moves nothing. While paused it sleeps and the value stands still; the first update
// after a pause jumps to the full time since the start. Nobody reading it for IdleTurns turns
// puts the worker to sleep as well: the next read then brings the value up to date itself and
// wakes the worker, so a quiet program is not woken 200 times a second for nothing. While a
// receive thread drains densely it drives the value after each batch and the worker rests,
// looking in only now and then in case a driver is held up; the last driver to go back to
// blocking hands the value back to the worker at once. Every writer reads the source under
// one lock and a driver stores only a later value, so the value never goes backwards.
// Start, Stop and SetPaused are for the user-interface thread; GetElapsed and NowMs for any
// thread, without a lock.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "Socket/tsDrivenClock.h"
#include "platform/Clock.h"
#include "platform/ThreadList.h"

class tsClockThread : public platform::Clock, public tsDrivenClock, public platform::ExitHook
{
public:
    static constexpr int DefaultPriority = 90;
    static constexpr std::chrono::milliseconds Period{5};
    /// Turns without a read after which the worker sleeps until the next read.
    static constexpr int IdleTurns = 10;
    /// How often a driven worker looks whether its drivers still move the value.
    static constexpr std::chrono::milliseconds DrivenCheck{100};

    /// The clock is not owned and must outlive this object; the start time is taken now.
    explicit tsClockThread(const platform::Clock& clock = platform::SteadyClock::Instance());
    ~tsClockThread() override;
    tsClockThread(const tsClockThread&) = delete;
    tsClockThread& operator=(const tsClockThread&) = delete;

    /// Starts the worker; false when it runs already.
    bool Start(int priority = DefaultPriority);
    /// Asks the worker to end, wakes it from a pause or a sleep and waits for it.
    void Stop();
    /// Asks the worker to end and wakes it, without waiting.
    void RequestStop();
    bool IsRunning() const { return m_Thread.joinable(); }

    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused.load(); }

    /// Milliseconds since the start, as of the last update (0 before the first); wraps after
    /// about 49.7 days, so readers compare differences as unsigned.
    std::int32_t GetElapsed() const
    {
        NoteRead();
        return m_Elapsed.load(std::memory_order_relaxed);
    }
    /// The elapsed value as a platform clock, for code that takes one.
    std::uint64_t NowMs() const override { return static_cast<std::uint32_t>(GetElapsed()); }
    /// Drivers take the value over from the worker (any thread). Paused or stopped, a drive
    /// leaves the value still.
    void BeginDriving() override;
    void Drive() override;
    void EndDriving() override;

    /// How many updates the worker (or a read that woke it) has made, drives not counted;
    /// lets a waiter see that a turn happened.
    std::uint64_t GetUpdateCount() const { return m_Updates.load(); }
    /// True while the worker sleeps for want of readers.
    bool IsDormant() const { return m_Dormant.load(); }

private:
    void Run(int priority);
    void Update() const;
    /// True when the value lags the source by a period or more; m_WaitMutex held.
    bool Lags() const;
    // Two relaxed loads on the receive path; the lock only for the first read after a sleep.
    void NoteRead() const
    {
        if (!m_Read.load(std::memory_order_relaxed))
        {
            m_Read.store(true, std::memory_order_relaxed);
        }
        if (m_Dormant.load(std::memory_order_acquire))
        {
            Wake();
        }
    }
    void Wake() const;

    const platform::Clock& m_Clock;
    const std::uint64_t m_StartMs;
    mutable std::atomic<std::int32_t> m_Elapsed{0};
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_Stop{false};
    mutable std::atomic<std::uint64_t> m_Updates{0};
    mutable std::atomic<bool> m_Read{false};
    mutable std::atomic<bool> m_Dormant{false};
    int m_Drivers = 0; // guarded by m_WaitMutex
    mutable std::mutex m_WaitMutex;
    mutable std::condition_variable m_Wait;
    std::thread m_Thread;
};

/// The application's clock, or null before the main window made it (and when start-up stopped
/// early). User-interface readers test it for null.
using tsUniverseTimer = tsClockThread;
extern tsUniverseTimer* gUniverseTimer;
