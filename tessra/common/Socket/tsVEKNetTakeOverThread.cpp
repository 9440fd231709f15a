/*
 * Runs a worker that visits one port index of the online devices per tick and sends take-over data
 * and output requests through the socket. Run loops over Tick, Tick walks the device list, and
 * ServicePort decides what goes out for one port. One mutex spans the tick, so that a pause can
 * wait for it; the other guards the wake-up flags and is released during the tick, so RequestStop
 * and Wake do not wait for network work.
 */
#include "Socket/tsVEKNetTakeOverThread.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "Object/kbObject.h"
#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverDevice.h"
#include "Socket/tsTakeOverDeviceList.h"
#include "Socket/tsTakeOverPort.h"
#include "Protocol/tsVeknetCodec.h"
#include "Socket/tsVeknetSocket.h"

tsVEKNetTakeOverThread::tsVEKNetTakeOverThread(tsVeknetSocket& socket,
                                               tsTakeOverDeviceList& devices)
    : m_Socket(socket), m_Devices(devices)
{
}

tsVEKNetTakeOverThread::~tsVEKNetTakeOverThread()
{
    Stop();
    DebugPrint("VEKNetTakeOver Thread Distructed\n");
}

bool tsVEKNetTakeOverThread::Start()
{
    // The thread stays joinable after RequestStop alone, so a restart needs a full Stop first.
    if (m_Thread.joinable())
    {
        return false;
    }
    // Cleared before the thread exists; a flag left from an earlier Stop would end Run at once.
    m_Stop = false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void tsVEKNetTakeOverThread::RequestStop()
{
    {
        // Set under the wait mutex so that the change cannot fall between the worker's test of the
        // flag and its going to sleep, where the notification would be lost.
        std::lock_guard lock(m_WaitMutex);
        m_Stop = true;
    }
    m_Wait.notify_all();
}

void tsVEKNetTakeOverThread::Stop()
{
    if (!m_Thread.joinable())
    {
        return;
    }
    RequestStop();
    m_Thread.join();
}

// Must not be called from within a tick: the worker already holds m_TickMutex there and would
// block on itself.
void tsVEKNetTakeOverThread::SetPaused(bool paused)
{
    m_Paused = paused;
    // The worker checks the flag under this lock, so once it is had no tick is in hand.
    std::lock_guard lock(m_TickMutex);
}

void tsVEKNetTakeOverThread::Wake()
{
    {
        std::lock_guard lock(m_WaitMutex);
        m_WorkRung = true;
    }
    m_Wait.notify_all();
}

void tsVEKNetTakeOverThread::Run()
{
    std::unique_lock wait(m_WaitMutex);
    while (!m_Stop)
    {
        // A ring during the tick keeps the worker awake for the next cycle.
        m_WorkRung = false;
        wait.unlock();
        {
            std::lock_guard tick(m_TickMutex);
            if (!m_Paused)
            {
                Tick();
            }
        }
        wait.lock();
        // 24 idle ticks, one whole cycle, have passed without a ring.
        if (m_IdleTicks >= Steps && !m_WorkRung)
        {
            m_Sleeping = true;
            m_Wait.wait(wait, [this] { return m_Stop.load() || m_WorkRung; });
            m_Sleeping = false;
            // Starting again from 0 gives the devices a full cycle before the next sleep, and the
            // continue runs the first tick without the 5 ms wait.
            m_IdleTicks = 0;
            continue;
        }
        // A stop cuts this wait short; a ring does not, as the next tick is due within 5 ms
        // anyway.
        m_Wait.wait_for(wait, std::chrono::milliseconds(TickMs), [this] { return m_Stop.load(); });
    }
    wait.unlock();
    RunExitHook();
}

void tsVEKNetTakeOverThread::Tick()
{
    // Elapsed time is counted in walked ticks, not read from a clock: 200 ticks of 5 ms make up
    // the 1000 ms.
    if (m_Elapsed >= RefreshMs)
    {
        // The refresh lasts one whole cycle, so every port index is visited with it.
        m_RefreshTicksLeft = Steps;
        m_Elapsed = 0;
    }
    const int step = m_Step;
    bool online = false;
    const bool walked = m_Devices.ForEachTakeOverDevice(
        [&](tsTakeOverDevice& device)
        {
            online = online || device.IsTakeOverOnline();
            // A device with 8 ports is served at steps 0 to 7 and passed over at steps 8 to 23.
            if (!device.IsTakeOverOnline() ||
                device.TakeOverPortCount() <= static_cast<std::size_t>(step))
            {
                return;
            }
            const std::size_t units = device.TakeOverSlaveUnitCount();
            if (units > 0)
            {
                for (std::size_t i = 0; i < units; ++i)
                {
                    if (tsTakeOverPort* port =
                            device.TakeOverSlaveUnitPort(i, static_cast<std::size_t>(step)))
                    {
                        // At step 3 the first unit's port gets number 19 and the second unit's 35.
                        ServicePort(device, *port, step + 16 * static_cast<int>(i + 1));
                    }
                }
            }
            else if (tsTakeOverPort* port = device.TakeOverPortAt(static_cast<std::size_t>(step)))
            {
                ServicePort(device, *port, step);
            }
        });
    if (!walked)
    {
        return; // the list was busy: this tick does nothing, as if it had not happened
    }
    m_IdleTicks = online ? 0 : m_IdleTicks + 1;
    if (m_RefreshTicksLeft > 0)
    {
        --m_RefreshTicksLeft;
    }
    m_Elapsed += TickMs;
    m_Step = (m_Step + 1) % Steps;
}

void tsVEKNetTakeOverThread::ServicePort(tsTakeOverDevice& device, tsTakeOverPort& port,
                                         int portNumber)
{
    if (!port.IsOutputActive())
    {
        return;
    }
    tsTakeOverData& data = port.TakeOverData();
    bool send = false;
    // A forced refresh goes ahead of RDM, whose turn is not even asked for on this visit. Ports
    // without taken-over channels go through the other branch during a refresh too.
    if (m_RefreshTicksLeft > 0 && data.HasTakeOver())
    {
        send = true;
    }
    else if (!port.NextRdmTurn())
    {
        // When an RDM request went out instead, the change is not lost: the last-sent copy is
        // untouched and still differs at the next visit.
        send = data.TakeOverChanged();
    }
    const std::string address = device.TakeOverAddress();
    if (send)
    {
        std::vector<std::uint8_t> request(tsVeknetCodec::TakeOverSize, 0);
        // Asked before TakeForSending, so a refused port does not have its data marked as sent.
        // The buffer serves just to fetch the device's own port number, from which the packet is
        // then built.
        if (device.PreparePortRequest(portNumber, request))
        {
            tsTakeOverData::Values values;
            tsTakeOverData::Mask mask;
            data.TakeForSending(values, mask);
            const auto packet = tsVeknetCodec::BuildTakeOver(
                request[tsVeknetCodec::DevicePortOffset], values, mask);
            m_Socket.SendToDevice(packet, address);
        }
    }
    if (port.IsOutputViewed())
    {
        std::vector<std::uint8_t> request(tsVeknetCodec::OutputRequestSize, 0);
        if (device.PreparePortRequest(portNumber, request))
        {
            m_Socket.SendToDevice(
                tsVeknetCodec::BuildOutputRequest(request[tsVeknetCodec::DevicePortOffset]),
                address);
        }
    }
}
