#include "Socket/tsReceiveThread.h"

#include <chrono>
#include <cstdio>
#include <iterator>

#include "Socket/tsStandardBaseSocket.h"
#include "platform/HookSlot.h"
#include "platform/ThreadPriority.h"
#include "Object/kbObject.h"

namespace
{
// Room for a few milliseconds of a big show (4,000 universes at 44 Hz is 176 a millisecond).
constexpr std::size_t BatchSlots = 256;
// A 1536-byte receive buffer less one byte: longer datagrams arrive cut to 1535 bytes.
constexpr std::size_t SlotSize = 1535;
constexpr int ReceiveTimeoutMs = 500;
constexpr auto ErrorBackoff = std::chrono::milliseconds(100);
// While data flows densely the socket is drained once a millisecond instead of waking for
// every datagram; a drain that finds at most one datagram means the flow is sparse or over,
// and the thread blocks again until data comes.
constexpr auto DrainPause = std::chrono::milliseconds(1);
constexpr int SparseDrain = 1;
// Datagrams between the steps of a look ahead and the handling: a memory fetch takes about
// as long as handling a few datagrams.
constexpr std::size_t StepGap = 4;
constexpr tsFetchStep Steps[] = {tsFetchStep::Entry, tsFetchStep::Fields, tsFetchStep::Targets};
constexpr std::size_t StepCount = std::size(Steps);

std::atomic<tsDrivenClock*> gDrivenClock{nullptr};
const platform::HookSlot kDrivenClockSlot("tsReceiveThread::DrivenClock",
                                          [] { return gDrivenClock.load() != nullptr; });
} // namespace

void tsReceiveThread::SetDrivenClock(tsDrivenClock* clock)
{
    gDrivenClock.store(clock, std::memory_order_release);
}

tsDrivenClock* tsReceiveThread::DrivenClock()
{
    return gDrivenClock.load(std::memory_order_acquire);
}

void tsReceiveThread::DriveClock(bool drive)
{
    if (!drive)
    {
        if (m_Driven != nullptr)
        {
            m_Driven->EndDriving();
            m_Driven = nullptr;
        }
        return;
    }
    if (m_Driven == nullptr)
    {
        m_Driven = DrivenClock();
        if (m_Driven == nullptr)
        {
            return;
        }
        m_Driven->BeginDriving();
    }
    m_Driven->Drive();
}

tsReceiveThread::tsReceiveThread(tsStandardBaseSocket& socket, std::string name)
    : m_Socket(socket), m_Name(std::move(name))
{
}

tsReceiveThread::~tsReceiveThread()
{
    Stop();
    DebugPrint(wxString::FromUTF8(m_Name) + " Thread Distructed\n");
}

bool tsReceiveThread::Start(int priority)
{
    if (!m_Socket.IsOpen() || m_Thread.joinable())
    {
        return false;
    }
    m_Stop = false;
    m_Thread = std::thread([this, priority] { Run(priority); });
    return true;
}

void tsReceiveThread::RequestStop()
{
    if (!m_Thread.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_WaitMutex);
        m_Stop = true;
    }
    m_Wait.notify_all();
    m_Socket.Shutdown();
}

void tsReceiveThread::Stop()
{
    if (!m_Thread.joinable())
    {
        return;
    }
    RequestStop();
    m_Thread.join();
}

void tsReceiveThread::SetPaused(bool paused)
{
    m_Paused = paused;
    // Waits out the batch in hand, so a pause is complete when this returns.
    std::lock_guard lock(m_Handling);
}

void tsReceiveThread::Run(int priority)
{
    platform::TrySetCurrentThreadPriority(priority);
    platform::DatagramBatch batch(BatchSlots, SlotSize);
    platform::DatagramReceiver& receiver = m_Socket.Receiver();
    bool draining = false;
    while (!m_Stop)
    {
        const int n = receiver.Receive(batch, draining ? 0 : ReceiveTimeoutMs);
        if (n < 0)
        {
            // Shut down, or a socket error: never spin on it.
            draining = false;
            DriveClock(false);
            std::unique_lock lock(m_WaitMutex);
            m_Wait.wait_for(lock, ErrorBackoff, [this] { return m_Stop.load(); });
            continue;
        }
        if (n > 0)
        {
            // A batch read while draining: the frames about to be stamped need a current clock.
            DriveClock(draining && n > SparseDrain && !m_Paused);
            HandleBatch(batch);
        }
        if (batch.Count() == batch.Capacity())
        {
            draining = true; // more is waiting: read on at once
            continue;
        }
        if (draining && n <= SparseDrain)
        {
            draining = false;
            DriveClock(false);
            continue;
        }
        if (n > 0)
        {
            // After a wake-up, see whether more follows before blocking again.
            draining = true;
            std::this_thread::sleep_for(DrainPause);
        }
    }
    DriveClock(false);
    RunExitHook();
}

void tsReceiveThread::HandleBatch(const platform::DatagramBatch& batch)
{
    std::lock_guard lock(m_Handling);
    const std::size_t n = batch.Count();
    m_Received += n;
    if (m_Paused)
    {
        return;
    }
    const auto wanted = [&](std::size_t k)
    { return (m_SourcePort == 0 || batch.From(k).port == m_SourcePort) && !batch.Data(k).empty(); };
    const auto lookAhead = [&](std::size_t k, tsFetchStep step)
    {
        if (k < n && wanted(k))
        {
            LookAhead(batch.Data(k), step);
        }
    };
    // The first datagrams of the batch go through the steps at once, in order.
    for (std::size_t s = 0; s < StepCount; ++s)
    {
        for (std::size_t k = 0; k < StepGap * (StepCount - s); ++k)
        {
            lookAhead(k, Steps[s]);
        }
    }
    for (std::size_t k = 0; k < n; ++k)
    {
        for (std::size_t s = 0; s < StepCount; ++s)
        {
            lookAhead(k + StepGap * (StepCount - s), Steps[s]);
        }
        if (wanted(k))
        {
            HandleDatagram(batch.Data(k), batch.From(k).address);
        }
    }
}
