#include "Socket/tsBaseSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Socket/tsStandardBaseSocket.h"

tsBaseSocket::tsBaseSocket(Notify notify, int identifier)
    : m_transport(std::make_unique<platform::UdpSocket>()), m_notify(std::move(notify)),
      m_identifier(identifier)
{
    m_udp = static_cast<platform::UdpSocket*>(m_transport.get());
}

tsBaseSocket::tsBaseSocket(std::unique_ptr<platform::DatagramSocket> transport, Notify notify,
                           int identifier)
    : m_transport(std::move(transport)), m_notify(std::move(notify)), m_identifier(identifier)
{
}

tsBaseSocket::~tsBaseSocket()
{
    Close();
}

bool tsBaseSocket::Init(std::uint16_t localPort, std::uint16_t destinationPort, bool reuse)
{
    m_destinationPort = destinationPort != 0 ? destinationPort : localPort;
    if (m_udp != nullptr)
    {
        platform::UdpSocket::Options options;
        options.port = localPort;
        options.reuseAddress = reuse;
        if (!m_udp->Open(options))
        {
            return false;
        }
    }
    m_open = true;
    m_stop = false;
    m_watcher = std::thread([this] { Watch(); });
    return true;
}

void tsBaseSocket::Close()
{
    if (m_watcher.joinable())
    {
        m_stop = true;
        m_transport->Shutdown();
        m_watcher.join();
    }
}

void tsBaseSocket::Watch()
{
    platform::DatagramBatch batch(32, 1536);
    while (!m_stop)
    {
        const int n = m_transport->Receive(batch, 500);
        if (n < 0)
        {
            if (!m_stop)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            continue;
        }
        if (n == 0)
        {
            continue;
        }
        bool wasEmpty = false;
        {
            std::lock_guard lock(m_mutex);
            wasEmpty = m_queue.empty();
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                if (m_queue.size() >= MaxQueued)
                {
                    break; // the reader is behind: drop rather than grow without bound
                }
                const auto d = batch.Data(k);
                m_queue.emplace_back(batch.From(k).address,
                                     std::vector<std::uint8_t>(d.begin(), d.end()));
            }
        }
        // One notification per burst: the handler drains the queue.
        if (wasEmpty && m_notify)
        {
            m_notify(m_identifier);
        }
    }
}

std::size_t tsBaseSocket::ReceiveFrom(std::uint8_t* buffer, std::size_t size,
                                      std::uint32_t& sender)
{
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
    {
        return 0;
    }
    auto& [from, data] = m_queue.front();
    const std::size_t n = std::min(size, data.size());
    if (n > 0)
    {
        std::memcpy(buffer, data.data(), n);
    }
    sender = from;
    m_queue.pop_front();
    return n;
}

bool tsBaseSocket::SendTo(std::span<const std::uint8_t> data, const std::string& address,
                          std::uint16_t port)
{
    std::uint32_t to = 0;
    if (!tsStandardBaseSocket::ParseAddress(address, to))
    {
        return false;
    }
    std::lock_guard lock(m_mutex);
    return m_open && m_transport->SendTo({to, port != 0 ? port : m_destinationPort}, data);
}

bool tsBaseSocket::SendToList(std::span<const std::uint8_t> data,
                              const std::vector<std::string>& addresses)
{
    bool all = true;
    for (const std::string& a : addresses)
    {
        all = SendTo(data, a) && all;
    }
    return all;
}
