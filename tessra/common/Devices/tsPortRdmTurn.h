#pragma once
// The RDM turn of one device port: the request in flight, its resends, the sequence byte, the
// turn timer and the discovery hold-off, under the port's RDM lock. The user-interface thread
// queues devices, ticks and hands in answers; the turn itself may run on another thread, so
// the fields an answer touches without the lock are atomic. It never owns a device: the port
// keeps the devices and their queue and reaches them through Device and Queue.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

#include "Protocol/tsRdmMessage.h"
#include "Protocol/tsVeknetCodes.h"

class tsPortRdmTurn
{
public:
    static constexpr std::uint16_t RequestOpcode = tsVeknetCodes::CodeRdmRequest;
    static constexpr std::size_t PacketBytes = 270;
    static constexpr std::size_t RequestArea = 256;
    /// Where the packet (and a device's answer) holds the port, the sequence and the message.
    static constexpr std::size_t PortAt = 8;
    static constexpr std::size_t SequenceAt = 9;
    static constexpr std::size_t MessageAt = 10;
    static constexpr int TurnWaitMs = 200;
    static constexpr int HoldOffMs = 1000;
    static constexpr int QueueWaitMs = 50;
    /// Sends of one request without an answer before the device gets a strike.
    static constexpr int Resends = 2;
    enum State
    {
        Idle = 0,
        Waiting = 1,
    };
    using Request = tsRdmRequest;
    /// What the turn hands its node to send (270 bytes: opcode 0xB2, port, sequence, then the
    /// 256-byte request area).
    using PacketSender = std::function<void(std::span<const std::uint8_t> packet)>;

    /// A device as its port's turn sees it; called under the turn's lock.
    class Device
    {
    public:
        /// The device port (of its node) the request goes out on.
        virtual int TurnDevicePort() const = 0;
        /// The device's next request, none when it has nothing to ask.
        virtual std::optional<Request> TakeTurnRequest() = 0;

    protected:
        ~Device() = default;
    };
    /// The port's queue of devices waiting for a turn; called under the turn's lock.
    class Queue
    {
    public:
        virtual Device* PopTurnDevice() = 0;
        /// A device that let its turn pass without an answer.
        virtual void StrikeTurnDevice(Device* device) = 0;

    protected:
        ~Queue() = default;
    };

    void SetSender(PacketSender sender);

    /// Advances the turn timer (up to 200 ms) by the elapsed time; the hold-off counts down
    /// only while holdOffRuns (discovery on and the port's RDM active).
    void Tick(long elapsedMs, bool holdOffRuns);
    /// The time until Run has something to do: the wait of the request in flight, else, with
    /// a device queued, the hold-off (0 without one); nullopt when nothing waits or the
    /// hold-off is stopped (holdOffRuns false).
    std::optional<long> DueMs(bool queued, bool holdOffRuns) const;
    /// Sends the request (byte 1 its length) to the device port with the next sequence byte;
    /// nothing while requests are off or for a request shorter than 2 bytes. True when it
    /// went out. Under the lock.
    bool Send(std::span<const std::uint8_t> request, int devicePort, bool requestsOn);
    /// One step of the turn: resend or give up after 200 ms without an answer, else start the
    /// next queued device's request. Nothing when the lock is held elsewhere. True when a
    /// request went out.
    bool Run(Queue& queue, bool requestsOn);

    /// An answer came: the pending sub-device request is settled (no lock).
    void SettleSubDevice() { m_SubDeviceRequestPending.store(false, std::memory_order_release); }
    /// The answer reached its device: the turn is free again (no lock).
    void EndTurn() { m_State.store(Idle, std::memory_order_release); }
    /// The device leaves the port: a turn it holds ends. Under the lock.
    void Forget(const Device* device);
    /// No device holds the turn any more. Under the lock.
    void Reset();

    /// Holds the next request back (discovery found devices, or a request was refused).
    void HoldOff(int ms)
    {
        m_HoldOff.store(ms);
        m_Set.store(true);
    }
    /// A rest of the node's that ended before DueMs: the timer and hold-off move on by it
    /// (Tick), but not one set after the last tick (all of the rest came before it).
    void CatchUp(long restedMs, bool holdOffRuns);
    /// The node's tick ended: what is set from now on is set after it.
    void EndTickMark() { m_Set.store(false); }
    /// Takes the lock within 50 ms, trying with short sleeps; the lock is not owned when the
    /// other thread kept it that long.
    std::unique_lock<std::timed_mutex> LockWithin(int ms = QueueWaitMs);
    /// The lock, for callers that must keep the turn still.
    std::timed_mutex& Lock() { return m_Lock; }

    Device* Current() const { return m_Current.load(std::memory_order_acquire); }
    int GetState() const { return m_State.load(); }
    int GetRetryCount() const { return m_RetryCount; }
    int GetTimer() const { return m_Timer.load(); }
    int GetHoldOff() const { return m_HoldOff.load(); }
    std::uint8_t GetSequence() const { return m_Sequence; }
    bool IsSubDeviceRequestPending() const { return m_SubDeviceRequestPending.load(); }

private:
    std::timed_mutex m_Lock;
    PacketSender m_Sender;
    std::atomic<int> m_Timer{0};
    std::atomic<int> m_HoldOff{0};
    std::atomic<bool> m_Set{false}; ///< timer or hold-off set since the node's last tick
    std::uint8_t m_Sequence = 0;
    // Atomic: the answer path reads and writes them without the lock.
    std::atomic<int> m_State{Idle};
    std::atomic<Device*> m_Current{nullptr};
    std::atomic<bool> m_SubDeviceRequestPending{false};
    int m_RetryCount = 0;
    Request m_Kept{};
};
