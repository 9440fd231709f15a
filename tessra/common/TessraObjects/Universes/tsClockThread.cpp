#include "TessraObjects/Universes/tsClockThread.h"

#include "platform/HookSlot.h"
#include "platform/ThreadPriority.h"

tsUniverseTimer* gUniverseTimer = nullptr;

namespace
{
// Started once the maker's socket opened; a start that ended early runs without it.
const platform::HookSlot kTimerSlot("gUniverseTimer", [] { return gUniverseTimer != nullptr; });
} // namespace

tsClockThread::tsClockThread(const platform::Clock& clock)
    : m_Clock(clock), m_StartMs(clock.NowMs())
{
}

tsClockThread::~tsClockThread()
{
    Stop();
}

bool tsClockThread::Start(int priority)
{
    if (m_Thread.joinable())
    {
        return false;
    }
    m_Stop = false;
    m_Thread = std::thread([this, priority] { Run(priority); });
    return true;
}

void tsClockThread::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        m_Stop = true;
    }
    m_Wait.notify_all();
}

void tsClockThread::Stop()
{
    RequestStop();
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
    {
        m_Thread.join();
    }
}

void tsClockThread::SetPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        m_Paused = paused;
    }
    m_Wait.notify_all();
}

void tsClockThread::Wake() const
{
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        if (!m_Dormant || m_Paused || m_Stop)
        {
            return;
        }
        // The reader must not get the value from before the sleep.
        Update();
        m_Dormant = false;
    }
    m_Wait.notify_all();
}

void tsClockThread::BeginDriving()
{
    bool wasDormant = false;
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        ++m_Drivers;
        // A driven value is current: readers need not wake the worker.
        wasDormant = m_Dormant.load();
        m_Dormant = false;
    }
    // A dormant worker waits without a timeout: woken, it looks in on the drivers.
    if (wasDormant)
    {
        m_Wait.notify_all();
    }
}

void tsClockThread::EndDriving()
{
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        if (m_Drivers > 0)
        {
            --m_Drivers;
        }
        if (m_Drivers > 0)
        {
            return;
        }
    }
    m_Wait.notify_all();
}

void tsClockThread::Drive()
{
    std::lock_guard<std::mutex> lock(m_WaitMutex);
    if (m_Paused || m_Stop)
    {
        return;
    }
    // Truncated to 32 bits on purpose: readers work with differences, and so does this test
    // for a later value.
    const auto now = static_cast<std::uint32_t>(m_Clock.NowMs() - m_StartMs);
    const auto ahead = now - static_cast<std::uint32_t>(m_Elapsed.load(std::memory_order_relaxed));
    if (ahead != 0 && ahead < 0x80000000U)
    {
        m_Elapsed.store(static_cast<std::int32_t>(now), std::memory_order_relaxed);
    }
}

bool tsClockThread::Lags() const
{
    const auto now = static_cast<std::uint32_t>(m_Clock.NowMs() - m_StartMs);
    const auto behind = now - static_cast<std::uint32_t>(m_Elapsed.load(std::memory_order_relaxed));
    return behind >= static_cast<std::uint32_t>(Period.count());
}

void tsClockThread::Update() const
{
    const std::uint64_t now = m_Clock.NowMs();
    // Truncated to 32 bits on purpose: readers work with differences. The worker's value is
    // stored as it is, so even a jump of more than half the range after a long pause lands.
    m_Elapsed.store(static_cast<std::int32_t>(static_cast<std::uint32_t>(now - m_StartMs)),
                    std::memory_order_relaxed);
    ++m_Updates;
}

void tsClockThread::Run(int priority)
{
    platform::TrySetCurrentThreadPriority(priority);
    std::unique_lock<std::mutex> lock(m_WaitMutex);
    int unread = 0;
    while (!m_Stop)
    {
        if (m_Paused)
        {
            // A paused clock sleeps until it is resumed or ended.
            m_Wait.wait(lock, [this] { return m_Stop.load() || !m_Paused.load(); });
            unread = 0;
            continue;
        }
        if (m_Drivers > 0)
        {
            // The drivers keep the value; look in now and then for one that is held up.
            m_Wait.wait_for(lock, DrivenCheck,
                            [this] { return m_Stop.load() || m_Paused.load() || m_Drivers == 0; });
            if (!m_Stop && !m_Paused && m_Drivers > 0 && Lags())
            {
                Update();
            }
            unread = 0;
            continue;
        }
        if (unread >= IdleTurns)
        {
            // Checked and set under the lock that Wake takes, so no read is missed.
            m_Dormant = true;
            m_Wait.wait(lock, [this]
                        { return m_Stop.load() || m_Paused.load() || !m_Dormant.load(); });
            m_Dormant = false;
            unread = 0;
            continue;
        }
        m_Wait.wait_for(lock, Period,
                        [this] { return m_Stop.load() || m_Paused.load() || m_Drivers > 0; });
        if (m_Stop || m_Paused || m_Drivers > 0)
        {
            continue;
        }
        Update();
        unread = m_Read.exchange(false, std::memory_order_relaxed) ? 0 : unread + 1;
    }
    m_Dormant = false;
    lock.unlock();
    RunExitHook();
}
