#pragma once
// What the lab tests share: a node engine fixture whose station is lab host 2, the receive
// threads' events dropped or (poll replies) queued for the test thread as the main window's
// event queue would, and the station's main loop of polls and 50 ms ticks.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"
#include "Socket/tsDmxUniverseTarget.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "support/Lab.h"
#include "support/TestPaths.h"

namespace lab_station
{
/// Receiver events nobody listens to, for tests that look only at the universes.
class NoReceiverEvents final : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t, tsUniverseType) override {}
    void ArtPollReply(const tsArtPollReplyCopy&, std::uint32_t) override {}
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
};

/// Poll replies from the Art-Net receive thread; Drain hands them to the network items on
/// the calling thread.
class QueuedPollReplies : public tsReceiverEvents
{
public:
    void RequestUniverse(std::uint32_t, tsUniverseType) override {}
    void ArtPollReply(const tsArtPollReplyCopy& reply, std::uint32_t sender) override
    {
        std::lock_guard lock(m_mutex);
        m_replies.push_back({std::vector<std::uint8_t>(
                                 reply.bytes.begin(),
                                 reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.length)),
                             sender});
    }
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
    void Drain()
    {
        std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> replies;
        {
            std::lock_guard lock(m_mutex);
            replies.swap(m_replies);
        }
        for (const auto& [bytes, sender] : replies)
        {
            tsNetworkItemLookup::ProcessArtPollReply(sender, bytes);
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> m_replies;
};

/// No universes: the receive thread only passes poll replies on.
struct NoUniverses : tsUniverseDirectory
{
    tsDmxUniverseTarget* Find(std::uint32_t, tsUniverseType) override { return nullptr; }
};

/// The station's main loop: an Art-Net poll to the lab's broadcast address once a second and,
/// every 50 ms, the queued poll replies, the maker's datagrams (with a maker's socket) and a
/// tick of every object of the pool.
class StationLoop
{
public:
    StationLoop(tsArtNetSocket& art, QueuedPollReplies& replies, kbPool& pool,
                tsVeknetSocket* maker = nullptr)
        : m_art(art), m_replies(replies), m_pool(pool), m_maker(maker)
    {
    }
    /// Runs until done holds (asked after every tick) or the seconds are over; done's last
    /// answer. The poll rhythm goes on from one call to the next.
    bool RunUntil(const std::function<bool()>& done, int seconds)
    {
        for (int i = 0; i < seconds * 20; ++i)
        {
            if (m_tick++ % 20 == 0)
            {
                m_art.SendArtPoll({"198.18.0.255"});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_replies.Drain();
            if (m_maker != nullptr)
            {
                m_maker->ReadPackets();
            }
            for (kbObjectWithProperties* object : m_pool.GetObjects())
            {
                object->OnTick(50);
            }
            if (done())
            {
                return true;
            }
        }
        return false;
    }

private:
    tsArtNetSocket& m_art;
    QueuedPollReplies& m_replies;
    kbPool& m_pool;
    tsVeknetSocket* m_maker;
    int m_tick = 0;
};

/// A node engine fixture (Base has the local adapter fields) whose station is lab host 2 of
/// a two-host lab; skipped where no lab can be made.
template <class Base> class LabFixture : public Base
{
protected:
    void SetUp() override
    {
        if (!m_lab.Available())
        {
            GTEST_SKIP() << m_lab.WhyUnavailable();
        }
        Base::SetUp();
        // Peers that run as users of their own (olad) must reach their files in it.
        ::chmod(m_dir.Path().c_str(), 0755);
        this->localAddresses = {testing_support::Lab::Address(2)};
        this->localMasks = {0xFFFFFF00u};
    }
    void TearDown() override
    {
        if (m_lab.Available())
        {
            Base::TearDown();
        }
    }

    testing_support::Lab m_lab{2};
    testing_support::TempDir m_dir;
};
} // namespace lab_station
