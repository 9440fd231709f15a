#pragma once
// The shape every receive thread shares: one worker reads batches from a socket and hands
// each datagram to HandleDatagram. Pausing drops datagrams; SetPaused(true) returns only once
// the batch in hand is finished. Start, Stop and SetPaused are for the user-interface thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/DatagramSocket.h"

class tsStandardBaseSocket;

class tsReceiveThread
{
public:
    tsReceiveThread(tsStandardBaseSocket& socket, std::string name);
    virtual ~tsReceiveThread();
    tsReceiveThread(const tsReceiveThread&) = delete;
    tsReceiveThread& operator=(const tsReceiveThread&) = delete;

    /// Starts the worker at the given priority; false (and no thread) when the socket is not
    /// open or the thread runs already.
    bool Start(int priority = 80);
    /// Wakes the receive (which ends the socket's reading for good) and waits for the worker.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused.load(); }

    std::uint64_t Received() const { return m_received.load(); }

protected:
    /// Called on the worker with m_handling held.
    virtual void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) = 0;
    /// Datagrams from any other source port are dropped before HandleDatagram (0: any port).
    void SetSourcePortFilter(std::uint16_t port) { m_sourcePort = port; }
    /// Derived destructors call this first, so no datagram reaches a half-destroyed object.
    void StopFromDestructor() { Stop(); }

    /// Held by the worker around each batch; the user-interface thread takes it to change
    /// what the worker reads (caches).
    std::mutex m_handling;

private:
    void Run(int priority);

    tsStandardBaseSocket& m_socket;
    std::string m_name;
    std::thread m_thread;
    std::uint16_t m_sourcePort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::atomic<std::uint64_t> m_received{0};
    std::mutex m_waitMutex;
    std::condition_variable m_wait;
};
