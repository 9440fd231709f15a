#pragma once
// A peer that opens and closes TCP connections to a loopback port as fast as it can, from a
// source address of its own, on a thread of its own until it is destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace testing_support
{
/// A TCP connection to a loopback port from source (host order; 0: any), or -1 after
/// timeoutMs: a full listen queue drops the handshake, and the kernel would retry it for
/// minutes (a flood thread stuck there hung its test at the join). A single connect beside a
/// flood may need the kernel's retries of the handshake (after 1, 3, 7 and 15 s): 30 s.
inline int ConnectFrom(std::uint16_t port, std::uint32_t source, int timeoutMs = 30000)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{};
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout); // bounds connect()
    if (source != 0)
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(source);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

class ConnectFlood
{
public:
    /// source: host order, e.g. 0x7F000005 for 127.0.0.5.
    ConnectFlood(std::uint16_t port, std::uint32_t source)
        : m_Thread([this, port, source] { Run(port, source); })
    {
    }
    ~ConnectFlood()
    {
        m_Stop = true;
        m_Thread.join();
    }
    ConnectFlood(const ConnectFlood&) = delete;
    ConnectFlood& operator=(const ConnectFlood&) = delete;

    /// Connections the server's kernel took so far.
    int Connects() const { return m_Connects.load(); }

private:
    void Run(std::uint16_t port, std::uint32_t source)
    {
        while (!m_Stop)
        {
            // short: the thread must see its stop soon when the queue is full
            const int fd = ConnectFrom(port, source, 100);
            if (fd >= 0)
            {
                ++m_Connects;
                ::close(fd);
            }
        }
    }

    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Connects{0};
    std::thread m_Thread;
};
} // namespace testing_support
