#include "TessraObjects/Universes/tsClockThread.h"

#include "platform/ThreadPriority.h"

tsUniverseTimer* gUniverseTimer = nullptr;

tsClockThread::tsClockThread(const platform::Clock& clock)
    : m_clock(clock), m_startMs(clock.NowMs())
{
}

tsClockThread::~tsClockThread()
{
    Stop();
}

bool tsClockThread::Start(int priority)
{
    if (m_thread.joinable())
    {
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this, priority] { Run(priority); });
    return true;
}

void tsClockThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_stop = true;
    }
    m_wait.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
    {
        m_thread.join();
    }
}

void tsClockThread::SetPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        m_paused = paused;
    }
    m_wait.notify_all();
}

void tsClockThread::Update()
{
    const std::uint64_t now = m_clock.NowMs();
    // Truncated to 32 bits on purpose: readers work with differences.
    m_elapsed.store(static_cast<std::int32_t>(static_cast<std::uint32_t>(now - m_startMs)),
                    std::memory_order_relaxed);
    ++m_updates;
}

void tsClockThread::Run(int priority)
{
    platform::TrySetCurrentThreadPriority(priority);
    std::unique_lock<std::mutex> lock(m_waitMutex);
    while (!m_stop)
    {
        if (m_paused)
        {
            // A paused clock sleeps until it is resumed or ended.
            m_wait.wait(lock, [this] { return m_stop.load() || !m_paused.load(); });
            continue;
        }
        m_wait.wait_for(lock, Period, [this] { return m_stop.load() || m_paused.load(); });
        if (m_stop || m_paused)
        {
            continue;
        }
        Update();
    }
    lock.unlock();
    if (m_exitHook)
    {
        m_exitHook();
    }
}
