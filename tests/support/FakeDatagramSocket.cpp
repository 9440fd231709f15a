#include "support/FakeDatagramSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testing_support
{
bool FakeDatagramSocket::SendTo(platform::Endpoint to, std::span<const std::uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    if (std::find(m_failing.begin(), m_failing.end(), to.address) != m_failing.end())
    {
        return false;
    }
    m_sent.push_back({to, {data.begin(), data.end()}});
    return true;
}

int FakeDatagramSocket::Receive(platform::DatagramBatch& batch, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    batch.SetCount(0);
    m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 3600000 : timeoutMs),
                     [this] { return m_shutdown || !m_inbox.empty(); });
    if (m_shutdown)
    {
        return -1;
    }
    std::size_t n = 0;
    while (!m_inbox.empty() && n < batch.Capacity())
    {
        auto& [from, data] = m_inbox.front();
        const std::size_t size = std::min(data.size(), batch.SlotSize());
        if (size > 0)
        {
            std::memcpy(batch.Slot(n), data.data(), size);
        }
        batch.Set(n, size, from, data.size() > batch.SlotSize());
        m_inbox.pop_front();
        ++n;
    }
    batch.SetCount(n);
    return static_cast<int>(n);
}

void FakeDatagramSocket::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
    }
    m_ready.notify_all();
}

void FakeDatagramSocket::Inject(platform::Endpoint from, std::vector<std::uint8_t> data)
{
    {
        std::lock_guard lock(m_mutex);
        m_inbox.emplace_back(from, std::move(data));
    }
    m_ready.notify_all();
}

std::vector<SentDatagram> FakeDatagramSocket::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void FakeDatagramSocket::ClearSent()
{
    std::lock_guard lock(m_mutex);
    m_sent.clear();
}
} // namespace testing_support
