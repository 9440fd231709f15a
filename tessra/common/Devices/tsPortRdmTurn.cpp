/*
 * Runs one request at a time through a two-state turn. Run takes the next device off the queue,
 * keeps a copy of its request and lets Send build the packet; while the state is Waiting, later
 * calls of Run resend that copy or strike the device. Tick moves the timer and hold-off by which
 * Run and DueMs decide, so a waiting turn cannot expire unless Tick or CatchUp is called.
 */
#include "Devices/tsPortRdmTurn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "Protocol/tsByteReader.h"

void tsPortRdmTurn::SetSender(PacketSender sender)
{
    const std::lock_guard<std::timed_mutex> lock(m_Lock);
    m_Sender = std::move(sender);
}

void tsPortRdmTurn::Tick(long elapsedMs, bool holdOffRuns)
{
    if (elapsedMs <= 0)
    {
        return;
    }
    // The cap keeps the cast within int; a timer at 150 with 300 ms elapsed goes to 350, which
    // simply counts as expired.
    const int step = static_cast<int>(std::min<long>(elapsedMs, TurnWaitMs));
    const int timer = m_Timer.load();
    if (timer < TurnWaitMs)
    {
        m_Timer.store(timer + step);
    }
    const int holdOff = m_HoldOff.load();
    if (holdOffRuns && holdOff > 0)
    {
        m_HoldOff.store(static_cast<int>(std::max<long>(0, holdOff - elapsedMs)));
    }
}

void tsPortRdmTurn::CatchUp(long restedMs, bool holdOffRuns)
{
    if (!m_Set.load())
    {
        Tick(restedMs, holdOffRuns);
    }
}

std::optional<long> tsPortRdmTurn::DueMs(bool queued, bool holdOffRuns) const
{
    if (m_State.load() == Waiting)
    {
        return std::max(0, TurnWaitMs - m_Timer.load());
    }
    if (!queued)
    {
        return std::nullopt;
    }
    const int holdOff = m_HoldOff.load();
    if (holdOff < 1)
    {
        return 0;
    }
    return holdOffRuns ? std::optional<long>(holdOff) : std::nullopt;
}

bool tsPortRdmTurn::Send(std::span<const std::uint8_t> request, int devicePort, bool requestsOn)
{
    if (!requestsOn || request.size() < 2)
    {
        return false;
    }
    m_Timer.store(0);
    m_Set.store(true);
    std::array<std::uint8_t, PacketBytes> packet{};
    packet[6] = static_cast<std::uint8_t>(RequestOpcode >> 8);
    packet[7] = static_cast<std::uint8_t>(RequestOpcode & 0xFF);
    packet[PortAt] = static_cast<std::uint8_t>(devicePort);
    packet[SequenceAt] = m_Sequence++;
    // The smallest of the stated length, the bytes present and the 256-byte area, so neither the
    // read nor the copy runs over.
    const std::size_t length =
        std::min<std::size_t>({request[tsRdm::OffsetLength], request.size(), RequestArea});
    std::copy_n(request.begin(), length, packet.begin() + MessageAt);
    // The sub-device field of the message; a request too short for it addresses the root.
    tsByteReader reader(request);
    reader.Seek(tsRdm::OffsetSubDevice);
    if (reader.U16BE() != 0)
    {
        // Set before the sender is called, so an answer that arrives at once can settle it.
        m_SubDeviceRequestPending = true;
    }
    if (m_Sender)
    {
        m_Sender(packet);
    }
    return true;
}

bool tsPortRdmTurn::Run(Queue& queue, bool requestsOn)
{
    std::unique_lock<std::timed_mutex> lock(m_Lock, std::try_to_lock);
    if (!lock.owns_lock())
    {
        std::fputs("Mutex Locked!\n", stdout);
        return false;
    }
    if (m_State == Waiting)
    {
        if (m_Timer.load() < TurnWaitMs)
        {
            return false;
        }
        Device* current = m_Current.load();
        // Two resends follow the first send, so the strike comes after three unanswered sends,
        // about 600 ms.
        if (m_RetryCount < Resends && current != nullptr)
        {
            ++m_RetryCount;
            return Send(m_Kept, current->TurnDevicePort(), requestsOn);
        }
        queue.StrikeTurnDevice(current);
        m_Current = nullptr;
        m_State = Idle;
    }
    if (m_HoldOff.load() >= 1)
    {
        return false;
    }
    Device* device = queue.PopTurnDevice();
    if (device == nullptr)
    {
        return false;
    }
    const std::optional<Request> request = device->TakeTurnRequest();
    if (!request)
    {
        return false;
    }
    // Send uses the counter and then adds one, so a new request skips a number: after a packet
    // with 5 it carries 7, while a resend carries 6.
    ++m_Sequence;
    m_Current = device;
    // Set before Send because EndTurn takes no lock: storing Waiting after the packet left could
    // overwrite the Idle of a quick answer.
    m_State = Waiting;
    m_RetryCount = 0;
    m_Kept = *request;
    return Send(m_Kept, device->TurnDevicePort(), requestsOn);
}

void tsPortRdmTurn::Forget(const Device* device)
{
    if (m_Current.load() == device)
    {
        m_Current = nullptr;
        m_State = Idle;
    }
}

void tsPortRdmTurn::Reset()
{
    m_Current = nullptr;
    m_State = Idle;
}

std::unique_lock<std::timed_mutex> tsPortRdmTurn::LockWithin(int ms)
{
    // Tries with short sleeps rather than a timed lock: the thread sanitizer does not see
    // a timed lock taken (the clock variant is not intercepted) and reports the guarded data
    // raced.
    std::unique_lock<std::timed_mutex> lock(m_Lock, std::defer_lock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!lock.try_lock())
    {
        // Checked only after a failed try, so even 0 ms gives one attempt; the caller must test
        // owns_lock.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return lock;
}
