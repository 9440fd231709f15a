#pragma once
// What the lab tests share: a node engine fixture whose station is lab host 2, the receive
// threads' events dropped or (poll replies) queued for the test thread as the main window's
// event queue would, and the station's main loop of polls and 50 ms ticks.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsReceiverEvents.h"
#include "Socket/tsDmxUniverseTarget.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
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
        std::lock_guard lock(m_Mutex);
        m_Replies.push_back({std::vector<std::uint8_t>(
                                 reply.bytes.begin(),
                                 reply.bytes.begin() + static_cast<std::ptrdiff_t>(reply.length)),
                             sender});
    }
    void ArtRdmPacket(std::uint16_t, std::vector<std::uint8_t>, std::uint32_t) override {}
    void PsnDatagram(std::vector<std::uint8_t>, std::uint32_t) override {}
    void Drain(kbPool& pool)
    {
        std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> replies;
        {
            std::lock_guard lock(m_Mutex);
            replies.swap(m_Replies);
        }
        for (const auto& [bytes, sender] : replies)
        {
            tsNetworkItemLookup::ProcessArtPollReply(&pool, sender, bytes);
        }
    }

private:
    std::mutex m_Mutex;
    std::deque<std::pair<std::vector<std::uint8_t>, std::uint32_t>> m_Replies;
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
        : m_Art(art), m_Replies(replies), m_Pool(pool), m_Maker(maker)
    {
    }
    /// Runs until done holds (asked after every tick) or the seconds are over; done's last
    /// answer. The poll rhythm goes on from one call to the next.
    bool RunUntil(const std::function<bool()>& done, int seconds)
    {
        for (int i = 0; i < seconds * 20; ++i)
        {
            if (m_Tick++ % 20 == 0)
            {
                m_Art.SendArtPoll({"198.18.0.255"});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_Replies.Drain(m_Pool);
            if (m_Maker != nullptr)
            {
                m_Maker->ReadPackets();
            }
            for (kbObjectWithProperties* object : m_Pool.GetObjects())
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
    tsArtNetSocket& m_Art;
    QueuedPollReplies& m_Replies;
    kbPool& m_Pool;
    tsVeknetSocket* m_Maker;
    int m_Tick = 0;
};

/// The station's sockets for the maker's devices, on lab host 2: the maker's socket, which
/// the nodes send through, and Art-Net with its receive thread queueing the poll replies.
struct MakerStation
{
    /// Opens both on host 2, routes the nodes' requests to the maker's socket and starts the
    /// thread; false when any of it fails.
    bool Open(const testing_support::Lab& lab)
    {
        bool opened = false;
        if (!lab.RunInHost(2, [&] { opened = maker.Open() && art.Open(); }) || !opened)
        {
            return false;
        }
        tsVEKNode::NodeServices().send =
            [this](std::span<const std::uint8_t> bytes, std::uint32_t address)
        { return maker.SendToDevice(bytes, address); };
        thread = std::make_unique<tsArtNetReceiveThread>(art, universes, replies);
        return thread->Start();
    }

    tsVeknetSocket maker;
    tsArtNetSocket art;
    NoUniverses universes;
    QueuedPollReplies replies;
    std::unique_ptr<tsArtNetReceiveThread> thread;
};

/// A node engine fixture (Base has the local adapter fields) whose station is lab host 2 of
/// a two-host lab; skipped where no lab can be made.
template <class Base> class LabFixture : public Base
{
protected:
    void SetUp() override
    {
        if (!m_Lab.Available())
        {
            GTEST_SKIP() << m_Lab.WhyUnavailable();
        }
        Base::SetUp();
        // Peers that run as users of their own (olad) must reach their files in it.
        ::chmod(m_Dir.Path().c_str(), 0755);
        this->localAddresses = {testing_support::Lab::Address(2)};
        this->localMasks = {0xFFFFFF00u};
    }
    void TearDown() override
    {
        if (m_Lab.Available())
        {
            Base::TearDown();
        }
    }

    testing_support::Lab m_Lab{2};
    testing_support::TempDir m_Dir;
};
} // namespace lab_station
