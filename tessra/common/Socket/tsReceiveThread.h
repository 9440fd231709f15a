#pragma once
// The shape every receive thread shares: one worker reads batches from a socket and hands
// each datagram to HandleDatagram, in the order they arrived. While data flows the worker
// drains the socket once a millisecond; when it is quiet it blocks until data comes. Pausing
// drops datagrams; SetPaused(true) returns only once the batch in hand is finished. While it
// drains an unpaused flow the worker drives the program's clock after each batch, so the
// clock's own worker can rest; blocking, pausing, an error or the end hand the clock back.
// Start, Stop and SetPaused are for the user-interface thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/DatagramSocket.h"
#include "Socket/tsDmxUniverseTarget.h"
#include "Socket/tsDrivenClock.h"
#include "platform/ThreadList.h"

class tsStandardBaseSocket;

class tsReceiveThread : public platform::ExitHook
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
    /// The same without waiting.
    void RequestStop();
    bool IsRunning() const { return m_Thread.joinable(); }

    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused.load(); }

    std::uint64_t Received() const { return m_Received.load(); }

    /// The clock every receive thread drives while it drains (null: none). The main window
    /// sets it before the threads start and empties it after they ended.
    static void SetDrivenClock(tsDrivenClock* clock);
    static tsDrivenClock* DrivenClock();

protected:
    /// Called on the worker with m_Handling held.
    virtual void HandleDatagram(std::span<const std::uint8_t> data, std::uint32_t sender) = 0;
    /// On the worker with m_Handling held, for a datagram HandleDatagram gets later in the same
    /// batch, each step a few datagrams after the one before; may only fetch memory ahead,
    /// never change anything. Nothing by default.
    virtual void LookAhead(std::span<const std::uint8_t> /*data*/, tsFetchStep /*step*/) {}
    /// Datagrams from any other source port are dropped before HandleDatagram (0: any port).
    void SetSourcePortFilter(std::uint16_t port) { m_SourcePort = port; }
    /// Derived destructors call this first, so no datagram reaches a half-destroyed object.
    void StopFromDestructor() { Stop(); }

    /// Held by the worker around each batch; the user-interface thread takes it to change
    /// what the worker reads (caches).
    std::mutex m_Handling;

private:
    void Run(int priority);
    void HandleBatch(const platform::DatagramBatch& batch);
    /// Takes the clock over or hands it back, as the worker drains or goes back to blocking;
    /// a driver moves it at once.
    void DriveClock(bool drive);

    tsStandardBaseSocket& m_Socket;
    std::string m_Name;
    std::thread m_Thread;
    std::uint16_t m_SourcePort = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Paused{false};
    std::atomic<std::uint64_t> m_Received{0};
    tsDrivenClock* m_Driven = nullptr; // the worker's own: the clock it drives now
    std::mutex m_WaitMutex;
    std::condition_variable m_Wait;
};
