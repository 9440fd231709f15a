#include "Socket/tsReceiveThread.h"

#include <chrono>
#include <cstdio>

#include "Socket/tsStandardBaseSocket.h"
#include "platform/ThreadPriority.h"

namespace
{
constexpr std::size_t BatchSlots = 64;
constexpr std::size_t SlotSize = 1536;
constexpr int ReceiveTimeoutMs = 500;
constexpr auto ErrorBackoff = std::chrono::milliseconds(100);
} // namespace

tsReceiveThread::tsReceiveThread(tsStandardBaseSocket& socket, std::string name)
    : m_socket(socket), m_name(std::move(name))
{
}

tsReceiveThread::~tsReceiveThread()
{
    Stop();
    std::printf("%s Thread Distructed\n", m_name.c_str());
}

bool tsReceiveThread::Start(int priority)
{
    if (!m_socket.IsOpen() || m_thread.joinable())
    {
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this, priority] { Run(priority); });
    return true;
}

void tsReceiveThread::Stop()
{
    if (!m_thread.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_waitMutex);
        m_stop = true;
    }
    m_wait.notify_all();
    m_socket.Shutdown();
    m_thread.join();
}

void tsReceiveThread::SetPaused(bool paused)
{
    m_paused = paused;
    // Waits out the batch in hand, so a pause is complete when this returns.
    std::lock_guard lock(m_handling);
}

void tsReceiveThread::Run(int priority)
{
    platform::TrySetCurrentThreadPriority(priority);
    platform::DatagramBatch batch(BatchSlots, SlotSize);
    platform::DatagramReceiver& receiver = m_socket.Receiver();
    while (!m_stop)
    {
        const int n = receiver.Receive(batch, ReceiveTimeoutMs);
        if (n < 0)
        {
            // Shut down, or a socket error: never spin on it.
            std::unique_lock lock(m_waitMutex);
            m_wait.wait_for(lock, ErrorBackoff, [this] { return m_stop.load(); });
            continue;
        }
        std::lock_guard lock(m_handling);
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            ++m_received;
            if (m_paused)
            {
                continue;
            }
            if (m_sourcePort != 0 && batch.From(k).port != m_sourcePort)
            {
                continue;
            }
            const auto data = batch.Data(k);
            if (!data.empty())
            {
                HandleDatagram(data, batch.From(k).address);
            }
        }
    }
}
