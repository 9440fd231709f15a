/*
 * Moves UDP datagrams from a transport to an owner that reads them at its own pace. Init starts a
 * thread running Watch, which appends each burst to m_Queue and notifies the owner; ReceiveFrom
 * takes them out one at a time, oldest first. Sends go straight to the transport under the same
 * mutex as the queue. Close stops the thread and is also run by the destructor.
 */
#include "Socket/tsBaseSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Socket/tsStandardBaseSocket.h"

tsBaseSocket::tsBaseSocket(Notify notify, int identifier)
    : m_Transport(std::make_unique<platform::UdpSocket>()), m_Notify(std::move(notify)),
      m_Identifier(identifier)
{
    // The cast holds because the transport was made as a UdpSocket just above. With a transport
    // handed in, m_Udp stays null and Init skips the opening and the broadcast option.
    m_Udp = static_cast<platform::UdpSocket*>(m_Transport.get());
}

tsBaseSocket::tsBaseSocket(std::unique_ptr<platform::DatagramSocket> transport, Notify notify,
                           int identifier)
    : m_Transport(std::move(transport)), m_Notify(std::move(notify)), m_Identifier(identifier)
{
}

tsBaseSocket::~tsBaseSocket()
{
    Close();
}

bool tsBaseSocket::Init(std::uint16_t localPort, std::uint16_t destinationPort, bool reuse)
{
    m_DestinationPort = destinationPort != 0 ? destinationPort : localPort;
    if (m_Udp != nullptr)
    {
        platform::UdpSocket::Options options;
        options.port = localPort;
        options.reuseAddress = reuse;
        options.broadcast = false;
        if (!m_Udp->Open(options))
        {
            return false;
        }
        // Unicast still works without broadcast: the owner reports it and goes on.
        m_BroadcastFailed = !m_Udp->SetBroadcast(true);
    }
    m_Open = true;
    // Cleared before the thread starts, or a Watch that follows an earlier Close would end at
    // once.
    m_Stop = false;
    m_Watcher = std::thread([this] { Watch(); });
    return true;
}

void tsBaseSocket::Close()
{
    // Not joinable when Init failed or Close already ran, so a repeated call does nothing. m_Stop
    // is set before Shutdown so that a Receive ended by it finds the flag up and the loop ends
    // without the pause.
    if (m_Watcher.joinable())
    {
        m_Stop = true;
        m_Transport->Shutdown();
        m_Watcher.join();
    }
}

void tsBaseSocket::Watch()
{
    // A 1536-byte buffer less one byte, as every receive loop: longer datagrams arrive cut
    // to 1535 bytes.
    platform::DatagramBatch batch(32, 1535);
    while (!m_Stop)
    {
        const int n = m_Transport->Receive(batch, 500);
        if (n < 0)
        {
            if (!m_Stop)
            {
                // Keeps a lasting receive error from turning the loop into a busy spin.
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
            std::lock_guard lock(m_Mutex);
            wasEmpty = m_Queue.empty();
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                // The newest datagrams are the ones lost: with 4090 queued, a burst of 10 adds 6
                // and drops 4.
                if (m_Queue.size() >= MaxQueued)
                {
                    break; // the reader is behind: drop rather than grow without bound
                }
                const auto d = batch.Data(k);
                m_Queue.emplace_back(batch.From(k).address,
                                     std::vector<std::uint8_t>(d.begin(), d.end()));
            }
        }
        // One notification per burst: the handler drains the queue.
        if (wasEmpty && m_Notify)
        {
            // Called after the lock is released, as a handler that reads at once from this call
            // would otherwise block on m_Mutex.
            m_Notify(m_Identifier);
        }
    }
}

std::size_t tsBaseSocket::ReceiveFrom(std::uint8_t* buffer, std::size_t size,
                                      std::uint32_t& sender)
{
    std::lock_guard lock(m_Mutex);
    if (m_Queue.empty())
    {
        return 0;
    }
    auto& [from, data] = m_Queue.front();
    // A datagram longer than the buffer is cut, and its tail is lost with the pop below.
    const std::size_t n = std::min(size, data.size());
    if (n > 0)
    {
        std::memcpy(buffer, data.data(), n);
    }
    sender = from;
    m_Queue.pop_front();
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
    return SendTo(data, to, port);
}

bool tsBaseSocket::SendTo(std::span<const std::uint8_t> data, std::uint32_t address,
                          std::uint16_t port)
{
    std::lock_guard lock(m_Mutex);
    return m_Open && m_Transport->SendTo({address, port != 0 ? port : m_DestinationPort}, data);
}

bool tsBaseSocket::SendToList(std::span<const std::uint8_t> data,
                              const std::vector<std::string>& addresses)
{
    bool all = true;
    for (const std::string& a : addresses)
    {
        // SendTo stands before the &&, so an earlier failure does not skip the remaining
        // addresses.
        all = SendTo(data, a) && all;
    }
    return all;
}
