#pragma once
// Streams the taken-over channels of the maker's devices' output ports, one port index a
// tick every 5 ms (24 steps), and asks for the output data of viewed ports. Each port is
// visited once per cycle; its data goes out when it changed or when the once-a-second refresh
// is due. A whole cycle without a device online puts the worker to sleep until Wake (a
// device came online), so an empty or offline network costs no wake-ups. Start, Stop and
// SetPaused are for the user-interface thread, Wake for any thread; Tick runs on the worker
// (tests call it directly). Lock order: the list's lock, then a port's, then the socket's.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/ThreadList.h"

class tsVeknetSocket;
class tsTakeOverDevice;
class tsTakeOverDeviceList;
class tsTakeOverPort;

class tsVEKNetTakeOverThread : public platform::ExitHook
{
public:
    static constexpr int Steps = 24;
    static constexpr int TickMs = 5;
    static constexpr int RefreshMs = 1000;

    tsVEKNetTakeOverThread(tsVeknetSocket& socket, tsTakeOverDeviceList& devices);
    ~tsVEKNetTakeOverThread();
    tsVEKNetTakeOverThread(const tsVEKNetTakeOverThread&) = delete;
    tsVEKNetTakeOverThread& operator=(const tsVEKNetTakeOverThread&) = delete;

    bool Start();
    /// Asks the worker to end and waits for it.
    void Stop();
    /// Asks the worker to end and wakes it, without waiting.
    void RequestStop();
    bool IsRunning() const { return m_Thread.joinable(); }
    /// Returns once the tick in hand is finished; a paused thread sleeps and sends nothing.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused.load(); }
    /// A device may have work now: a sleeping worker takes up its ticks at once.
    void Wake();
    /// True while the worker sleeps for want of a device online.
    bool IsSleeping() const { return m_Sleeping.load(); }

    /// One step over all devices.
    void Tick();
    int Step() const { return m_Step; }
    bool RefreshForced() const { return m_RefreshTicksLeft > 0; }
    /// Ticks in a row that walked the devices and found none online.
    int IdleTicks() const { return m_IdleTicks; }

private:
    void Run();
    void ServicePort(tsTakeOverDevice& device, tsTakeOverPort& port, int portNumber);

    tsVeknetSocket& m_Socket;
    tsTakeOverDeviceList& m_Devices;
    std::thread m_Thread;
    std::mutex m_TickMutex; ///< held around each tick, so a pause waits for the tick in hand
    std::mutex m_WaitMutex;
    std::condition_variable m_Wait;
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Paused{false};
    std::atomic<bool> m_Sleeping{false};
    bool m_WorkRung = false; ///< under m_WaitMutex
    int m_IdleTicks = 0;
    int m_Step = 0;
    int m_Elapsed = 0;
    int m_RefreshTicksLeft = 0;
};
