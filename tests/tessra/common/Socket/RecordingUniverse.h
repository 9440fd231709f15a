/*
 * Records what the receivers deliver, so that a test can look at it from another thread.
 * UniverseTable answers a receiver's lookup with a RecordingUniverse, which stores the frames and
 * sender changes it is given, while RecordingEvents stores the requests and packets meant for the
 * user interface. Each object guards its containers with its own mutex. Tests read copies, or use
 * RecordingEvents::With to look under the lock.
 */
#pragma once
// Test stand-ins for the universe objects and the user-interface side of the receivers.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "Socket/tsDmxUniverseTarget.h"
#include "Socket/tsReceiverEvents.h"

// The member order matters: RecordingUniverse fills this with positional braces. Protocol calls
// that bring no priority or sequence store 0 there.
struct ReceivedFrame
{
    std::uint32_t sender = 0;
    std::uint8_t priority = 0;
    std::uint8_t sequence = 0;
    std::vector<std::uint8_t> values;
};

class RecordingUniverse final : public tsDmxUniverseTarget
{
public:
    void SelectSender(std::uint32_t sender, tsReceiverCacheEntry&) override
    {
        std::lock_guard lock(m_Mutex);
        selected.push_back(sender);
    }
    void ReceiveArtDmx(std::uint32_t sender, std::uint8_t sequence,
                       std::span<const std::uint8_t> values) override
    {
        // The span only borrows the receiver's bytes, so they are copied into a vector before the
        // call returns.
        Add({sender, 0, sequence, {values.begin(), values.end()}});
    }
    void ReceiveSacn(std::uint32_t sender, std::uint8_t priority,
                     std::span<const std::uint8_t> values, std::uint8_t sequence) override
    {
        // The sequence comes last in the call but before the values in the frame.
        Add({sender, priority, sequence, {values.begin(), values.end()}});
    }
    void ReceiveVeldcast(std::uint32_t sender, std::span<const std::uint8_t> values) override
    {
        Add({sender, 0, 0, {values.begin(), values.end()}});
    }
    void EndSender(std::uint32_t sender) override
    {
        std::lock_guard lock(m_Mutex);
        ended.push_back(sender);
    }
    // Counted without the mutex: the atomic is enough, and mutable lets this const method change
    // it.
    void PrefetchReceive() const noexcept override { ++prefetches; }
    /// How often a receive thread fetched ahead for a frame of this universe.
    mutable std::atomic<int> prefetches{0};
    std::vector<std::uint32_t> Ended() const
    {
        std::lock_guard lock(m_Mutex);
        return ended;
    }
    std::vector<ReceivedFrame> Frames() const
    {
        std::lock_guard lock(m_Mutex);
        return frames;
    }
    std::vector<std::uint32_t> Selected() const
    {
        std::lock_guard lock(m_Mutex);
        return selected;
    }
    // Counts all frames since construction, not new ones: after two frames, waiting for the next
    // means WaitFor(3). Returns at once if the count is already reached, and false if the time
    // runs out first. Sender selections and ends do not wake it.
    bool WaitFor(std::size_t count, int ms = 5000)
    {
        std::unique_lock lock(m_Mutex);
        return m_Cv.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return frames.size() >= count; });
    }

private:
    void Add(ReceivedFrame f)
    {
        {
            std::lock_guard lock(m_Mutex);
            frames.push_back(std::move(f));
        }
        // Notified after the lock is released, so the woken thread need not wait for the mutex
        // again.
        m_Cv.notify_all();
    }
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cv;
    std::vector<ReceivedFrame> frames;
    std::vector<std::uint32_t> selected;
    std::vector<std::uint32_t> ended;
};

class UniverseTable final : public tsUniverseDirectory
{
public:
    tsDmxUniverseTarget* Find(std::uint32_t number, tsUniverseType type) override
    {
        std::lock_guard lock(m_Mutex);
        ++lookups;
        // Number and type form the key together, so the same number can stand once under each
        // type. Misses count as lookups too.
        const auto it = m_Universes.find({number, static_cast<int>(type)});
        return it == m_Universes.end() ? nullptr : it->second;
    }
    void Put(std::uint32_t number, tsUniverseType type, RecordingUniverse* u)
    {
        std::lock_guard lock(m_Mutex);
        // Replaces an earlier entry of the same key. The table does not own the universe, and
        // Find's caller uses the pointer after the lock is gone, so the universe must outlive its
        // use by the receivers.
        m_Universes[{number, static_cast<int>(type)}] = u;
    }
    std::atomic<int> lookups{0};

private:
    std::mutex m_Mutex;
    std::map<std::pair<std::uint32_t, int>, RecordingUniverse*> m_Universes;
};

class RecordingEvents final : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t number, tsUniverseType type) override
    {
        std::lock_guard lock(m_Mutex);
        requests.emplace_back(number, type);
    }
    void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) override
    {
        std::lock_guard lock(m_Mutex);
        replies.emplace_back(reply, sender);
    }
    void ArtRdmPacket(std::uint16_t opcode, std::vector<std::uint8_t> packet,
                      std::uint32_t) override
    {
        std::lock_guard lock(m_Mutex);
        rdm.emplace_back(opcode, std::move(packet));
    }
    void PsnDatagram(std::vector<std::uint8_t> datagram, std::uint32_t) override
    {
        std::lock_guard lock(m_Mutex);
        psn.push_back(std::move(datagram));
    }
    // Runs f with the lock held, the way to read the public vectors while receive threads may
    // still add to them. f must not call this object's other methods, since the mutex is not
    // recursive. The result is returned by value, so a vector handed back is a copy.
    template <typename F> auto With(F&& f)
    {
        std::lock_guard lock(m_Mutex);
        return f(*this);
    }
    std::vector<std::pair<std::uint32_t, tsUniverseType>> requests;
    std::vector<std::pair<tsArtPollReplyCopy, std::uint32_t>> replies;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> rdm;
    std::vector<std::vector<std::uint8_t>> psn;

private:
    std::mutex m_Mutex;
};
