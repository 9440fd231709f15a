#pragma once
// Test stand-ins for the universe objects and the user-interface side of the receivers.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "Socket/tsDmxUniverseTarget.h"
#include "Socket/tsReceiverEvents.h"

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
        std::lock_guard lock(m_mutex);
        selected.push_back(sender);
    }
    void ReceiveArtDmx(std::uint32_t sender, std::uint8_t sequence,
                       std::span<const std::uint8_t> values) override
    {
        Add({sender, 0, sequence, {values.begin(), values.end()}});
    }
    void ReceiveSacn(std::uint32_t sender, std::uint8_t priority,
                     std::span<const std::uint8_t> values, std::uint8_t sequence) override
    {
        Add({sender, priority, sequence, {values.begin(), values.end()}});
    }
    void ReceiveVeldcast(std::uint32_t sender, std::span<const std::uint8_t> values) override
    {
        Add({sender, 0, 0, {values.begin(), values.end()}});
    }
    std::vector<ReceivedFrame> Frames() const
    {
        std::lock_guard lock(m_mutex);
        return frames;
    }
    std::vector<std::uint32_t> Selected() const
    {
        std::lock_guard lock(m_mutex);
        return selected;
    }
    bool WaitFor(std::size_t count, int ms = 5000)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return frames.size() >= count; });
    }

private:
    void Add(ReceivedFrame f)
    {
        {
            std::lock_guard lock(m_mutex);
            frames.push_back(std::move(f));
        }
        m_cv.notify_all();
    }
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<ReceivedFrame> frames;
    std::vector<std::uint32_t> selected;
};

class UniverseTable final : public tsUniverseDirectory
{
public:
    tsDmxUniverseTarget* Find(std::uint32_t number, tsUniverseType type) override
    {
        std::lock_guard lock(m_mutex);
        ++lookups;
        const auto it = m_universes.find({number, static_cast<int>(type)});
        return it == m_universes.end() ? nullptr : it->second;
    }
    void Put(std::uint32_t number, tsUniverseType type, RecordingUniverse* u)
    {
        std::lock_guard lock(m_mutex);
        m_universes[{number, static_cast<int>(type)}] = u;
    }
    std::atomic<int> lookups{0};

private:
    std::mutex m_mutex;
    std::map<std::pair<std::uint32_t, int>, RecordingUniverse*> m_universes;
};

class RecordingEvents final : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t number, tsUniverseType type) override
    {
        std::lock_guard lock(m_mutex);
        requests.emplace_back(number, type);
    }
    void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) override
    {
        std::lock_guard lock(m_mutex);
        replies.emplace_back(reply, sender);
    }
    void ArtRdmPacket(std::uint16_t opcode, std::vector<std::uint8_t> packet,
                      std::uint32_t) override
    {
        std::lock_guard lock(m_mutex);
        rdm.emplace_back(opcode, std::move(packet));
    }
    void PsnDatagram(std::vector<std::uint8_t> datagram, std::uint32_t) override
    {
        std::lock_guard lock(m_mutex);
        psn.push_back(std::move(datagram));
    }
    template <typename F> auto With(F&& f)
    {
        std::lock_guard lock(m_mutex);
        return f(*this);
    }
    std::vector<std::pair<std::uint32_t, tsUniverseType>> requests;
    std::vector<std::pair<tsArtPollReplyCopy, std::uint32_t>> replies;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> rdm;
    std::vector<std::vector<std::uint8_t>> psn;

private:
    std::mutex m_mutex;
};
