#pragma once
// A UDP endpoint shared by the user-interface thread and workers: every receive and every send
// is serialised by the socket's mutex. A watcher thread takes datagrams off the socket into a
// bounded queue and calls the notify function (the owner posts a socket event with the
// identifier from it); the owner's handler then reads with ReceiveFrom until it returns 0.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/DatagramSocket.h"

class tsBaseSocket
{
public:
    using Notify = std::function<void(int identifier)>;

    tsBaseSocket(Notify notify, int identifier);
    /// Over a transport the caller made (tests).
    tsBaseSocket(std::unique_ptr<platform::DatagramSocket> transport, Notify notify,
                 int identifier);
    virtual ~tsBaseSocket();
    tsBaseSocket(const tsBaseSocket&) = delete;
    tsBaseSocket& operator=(const tsBaseSocket&) = delete;

    /// Binds every local address at localPort, broadcast on, and starts the watcher; false
    /// (and no watcher) when the socket could not be made. A socket that refused broadcast
    /// is still open (BroadcastFailed).
    bool Init(std::uint16_t localPort, std::uint16_t destinationPort, bool reuse);
    bool IsOpen() const { return m_Open; }
    bool BroadcastFailed() const { return m_BroadcastFailed; }
    int Identifier() const { return m_Identifier; }

    /// One queued datagram, at most size bytes; 0 when none is waiting.
    std::size_t ReceiveFrom(std::uint8_t* buffer, std::size_t size, std::uint32_t& sender);
    /// port 0: the destination port. False when the address is not dotted IPv4 text or the
    /// system refused the send.
    bool SendTo(std::span<const std::uint8_t> data, const std::string& address,
                std::uint16_t port = 0);
    /// The address in host byte order.
    bool SendTo(std::span<const std::uint8_t> data, std::uint32_t address, std::uint16_t port = 0);
    /// Every address is tried; false when any send failed.
    bool SendToList(std::span<const std::uint8_t> data, const std::vector<std::string>& addresses);
    bool SendBroadcast(std::span<const std::uint8_t> data,
                       const std::vector<std::string>& broadcastAddresses)
    {
        return SendToList(data, broadcastAddresses);
    }
    /// Stops the watcher and waits for it.
    void Close();
    /// Notifies the owner once more: a handler that left datagrams queued (it reads a bounded
    /// number per turn of the loop) calls it, as the watcher notifies only an empty queue.
    void NotifyAgain()
    {
        if (m_Notify)
        {
            m_Notify(m_Identifier);
        }
    }

    static constexpr std::size_t MaxQueued = 4096;

private:
    void Watch();

    std::unique_ptr<platform::DatagramSocket> m_Transport;
    platform::UdpSocket* m_Udp = nullptr;
    Notify m_Notify;
    int m_Identifier;
    std::uint16_t m_DestinationPort = 0;
    bool m_Open = false;
    bool m_BroadcastFailed = false;
    std::mutex m_Mutex; ///< held around every receive and send
    std::deque<std::pair<std::uint32_t, std::vector<std::uint8_t>>> m_Queue;
    std::atomic<bool> m_Stop{false};
    std::thread m_Watcher;
};
