#include "Socket/tsVEKNetTakeOverThread.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "Socket/tsTakeOverData.h"
#include "Socket/tsTakeOverDevice.h"
#include "Socket/tsTakeOverDeviceList.h"
#include "Socket/tsTakeOverPort.h"
#include "Protocol/tsVeknetCodec.h"
#include "Socket/tsVeknetSocket.h"

tsVEKNetTakeOverThread::tsVEKNetTakeOverThread(tsVeknetSocket& socket,
                                               tsTakeOverDeviceList& devices)
    : m_socket(socket), m_devices(devices)
{
}

tsVEKNetTakeOverThread::~tsVEKNetTakeOverThread()
{
    Stop();
    std::fputs("VEKNetTakeOver Thread Distructed\n", stdout);
}

bool tsVEKNetTakeOverThread::Start()
{
    if (m_thread.joinable())
    {
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void tsVEKNetTakeOverThread::Stop()
{
    if (!m_thread.joinable())
    {
        return;
    }
    {
        std::lock_guard lock(m_waitMutex);
        m_stop = true;
    }
    m_wait.notify_all();
    m_thread.join();
}

void tsVEKNetTakeOverThread::SetPaused(bool paused)
{
    m_paused = paused;
    // The worker checks the flag under this lock, so once it is had no tick is in hand.
    std::lock_guard lock(m_tickMutex);
}

void tsVEKNetTakeOverThread::Run()
{
    std::unique_lock wait(m_waitMutex);
    while (!m_stop)
    {
        wait.unlock();
        {
            std::lock_guard tick(m_tickMutex);
            if (!m_paused)
            {
                Tick();
            }
        }
        wait.lock();
        m_wait.wait_for(wait, std::chrono::milliseconds(TickMs), [this] { return m_stop.load(); });
    }
}

void tsVEKNetTakeOverThread::Tick()
{
    if (m_elapsed >= RefreshMs)
    {
        // The refresh lasts one whole cycle, so every port index is visited with it.
        m_refreshTicksLeft = Steps;
        m_elapsed = 0;
    }
    const int step = m_step;
    const bool walked = m_devices.ForEachTakeOverDevice(
        [&](tsTakeOverDevice& device)
        {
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
    if (m_refreshTicksLeft > 0)
    {
        --m_refreshTicksLeft;
    }
    m_elapsed += TickMs;
    m_step = (m_step + 1) % Steps;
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
    if (m_refreshTicksLeft > 0 && data.HasTakeOver())
    {
        send = true;
    }
    else if (!port.NextRdmTurn())
    {
        send = data.TakeOverChanged();
    }
    const std::string address = device.TakeOverAddress();
    if (send)
    {
        std::vector<std::uint8_t> request(tsVeknetCodec::TakeOverSize, 0);
        if (device.PreparePortRequest(portNumber, request))
        {
            tsTakeOverData::Values values;
            tsTakeOverData::Mask mask;
            data.TakeForSending(values, mask);
            const auto packet = tsVeknetCodec::BuildTakeOver(request[8], values, mask);
            m_socket.SendToDevice(packet, address);
        }
    }
    if (port.IsOutputViewed())
    {
        std::vector<std::uint8_t> request(tsVeknetCodec::OutputRequestSize, 0);
        if (device.PreparePortRequest(portNumber, request))
        {
            m_socket.SendToDevice(tsVeknetCodec::BuildOutputRequest(request[8]), address);
        }
    }
}
