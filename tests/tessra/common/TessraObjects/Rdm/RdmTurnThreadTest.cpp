// The port's RDM turn on its own thread while the user-interface thread ticks devices (which
// queue requests and offer themselves), hands them answers, deletes them and clears the port.
// Run in the ThreadSanitizer build, it must stay silent.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "RdmResponder.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_rdm_turn_thread_test
{

namespace
{
using namespace rdm_test;

class RdmTurnThread : public Rig
{
};
} // namespace

TEST_F(RdmTurnThread, TurnPopsWhileDevicesAreQueuedRemovedAndCleared)
{
    std::atomic<int> sent{0};
    m_Port->Rdm().SetPacketSender([&](std::span<const std::uint8_t>) { ++sent; });
    std::atomic<bool> stop{false};
    std::atomic<int> turns{0};
    std::thread turn(
        [&]
        {
            while (!stop.load())
            {
                m_Port->Rdm().RunTurn();
                ++turns;
                std::this_thread::yield();
            }
        });
    // A tick waits for one more turn (a second at most): on a loaded machine the ticks could
    // otherwise all run before the thread takes its first turn.
    const auto waitForTurn = [&turns]
    {
        const int seen = turns.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (turns.load() == seen && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::yield();
        }
    };
    std::vector<std::unique_ptr<Responder>> responders;
    for (int round = 0; round < 40; ++round)
    {
        for (std::uint8_t i = 0; i < 6; ++i)
        {
            responders.push_back(std::make_unique<Responder>(
                tsRdmUid{0x12, 0x34, 0, 0, static_cast<std::uint8_t>(round), i}));
            Discover(*responders.back());
        }
        for (int tick = 0; tick < 10; ++tick)
        {
            waitForTurn();
            for (kbObjectWithProperties* object : m_Pool.GetObjects())
            {
                object->OnTick(50);
            }
            m_Port->Rdm().Tick(250); // past the turn's wait: resends and strikes happen too
            const std::vector<tsRdmDevice*> devices = m_Port->Rdm().Devices();
            if (!devices.empty())
            {
                tsRdmDevice* d = devices[static_cast<std::size_t>(tick) % devices.size()];
                std::vector<std::uint8_t> reply(10, 0);
                const Bytes answer = GetAck(d->GetUid(), 0x0082, Ascii("x"));
                reply.insert(reply.end(), answer.begin(), answer.end());
                m_Port->Rdm().HandleResponse(reply);
                if (tick % 3 == 0)
                {
                    m_Pool.Remove(d, true, true, true);
                }
            }
        }
        if (round % 4 == 3)
        {
            m_Port->Rdm().Clear();
            DeleteDevices();
        }
    }
    stop.store(true);
    turn.join();
    EXPECT_GT(sent.load(), 0);
}

} // namespace objects_rdm_turn_thread_test
