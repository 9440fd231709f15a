/*
 * Replaces the network with two in-memory queues under one mutex: SendTo appends to the sent list,
 * and Receive drains the inbox that Inject and InjectAll fill. Receive sleeps on a condition
 * variable that injections and Shutdown signal. Nothing resets the shutdown flag, so later
 * receives return -1 even with datagrams still queued.
 */
#include "support/FakeDatagramSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testing_support
{
bool FakeDatagramSocket::SendTo(platform::Endpoint to, std::span<const std::uint8_t> data)
{
    std::lock_guard lock(m_Mutex);
    if (std::find(m_Failing.begin(), m_Failing.end(), to.address) != m_Failing.end())
    {
        return false;
    }
    m_Sent.push_back({to, {data.begin(), data.end()}});
    return true;
}

int FakeDatagramSocket::Receive(platform::DatagramBatch& batch, int timeoutMs)
{
    std::unique_lock lock(m_Mutex);
    batch.SetCount(0);
    // A negative timeout waits up to an hour. The predicate is tested before sleeping, so a
    // datagram injected earlier is taken at once; after a timeout the loop finds nothing and the
    // result is 0.
    m_Ready.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 3600000 : timeoutMs),
                     [this] { return m_Shutdown || !m_Inbox.empty(); });
    if (m_Shutdown)
    {
        return -1;
    }
    std::size_t n = 0;
    while (!m_Inbox.empty() && n < batch.Capacity())
    {
        auto& [from, data] = m_Inbox.front();
        const std::size_t size = std::min(data.size(), batch.SlotSize());
        // An empty datagram still takes a slot, but its data() may be null, so memcpy is skipped.
        if (size > 0)
        {
            std::memcpy(batch.Slot(n), data.data(), size);
        }
        batch.Set(n, size, from, data.size() > batch.SlotSize());
        // from and data refer into the front entry, so it may go only after Set has used them.
        m_Inbox.pop_front();
        ++n;
    }
    batch.SetCount(n);
    return static_cast<int>(n);
}

void FakeDatagramSocket::Shutdown()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Shutdown = true;
    }
    m_Ready.notify_all();
}

void FakeDatagramSocket::Inject(platform::Endpoint from, std::vector<std::uint8_t> data)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Inbox.emplace_back(from, std::move(data));
    }
    m_Ready.notify_all();
}

void FakeDatagramSocket::InjectAll(platform::Endpoint from,
                                   std::vector<std::vector<std::uint8_t>> datagrams)
{
    {
        std::lock_guard lock(m_Mutex);
        for (auto& data : datagrams)
        {
            m_Inbox.emplace_back(from, std::move(data));
        }
    }
    m_Ready.notify_all();
}

std::vector<SentDatagram> FakeDatagramSocket::Sent() const
{
    std::lock_guard lock(m_Mutex);
    return m_Sent;
}

void FakeDatagramSocket::ClearSent()
{
    std::lock_guard lock(m_Mutex);
    m_Sent.clear();
}
} // namespace testing_support
