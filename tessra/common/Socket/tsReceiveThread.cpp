#include "Socket/tsReceiveThread.h"

#include <chrono>
#include <cstdio>

#include "Socket/tsStandardBaseSocket.h"
#include "platform/ThreadPriority.h"
#include "Object/kbObject.h"

namespace
{
constexpr std::size_t BatchSlots = 64;
// A 1536-byte receive buffer less one byte: longer datagrams arrive cut to 1535 bytes.
constexpr std::size_t SlotSize = 1535;
constexpr int ReceiveTimeoutMs = 500;
constexpr auto ErrorBackoff = std::chrono::milliseconds(100);
} // namespace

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

void tsReceiveThread::Stop()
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
    while (!m_Stop)
    {
        const int n = receiver.Receive(batch, ReceiveTimeoutMs);
        if (n < 0)
        {
            // Shut down, or a socket error: never spin on it.
            std::unique_lock lock(m_WaitMutex);
            m_Wait.wait_for(lock, ErrorBackoff, [this] { return m_Stop.load(); });
            continue;
        }
        std::lock_guard lock(m_Handling);
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            ++m_Received;
            if (m_Paused)
            {
                continue;
            }
            if (m_SourcePort != 0 && batch.From(k).port != m_SourcePort)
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
