#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Rdm/tsRdmDevice.h"
#include "TessraObjects/Scenes/tsToolObject.h"
#include "support/WxTest.h"

namespace pool_ticker_timeout_test
{
namespace
{
/// A countdown that ends with a count, and the time it was handed.
class Timed : public kbObjectWithProperties
{
public:
    void OnTick(long elapsedMs) override
    {
        handed += elapsedMs;
        if (left > 0)
        {
            left -= elapsedMs;
            if (left <= 0)
            {
                ++fired;
            }
        }
    }
    void CatchUpTicks(long restedMs) override
    {
        handed += restedMs;
        if (left > 0)
        {
            left -= restedMs;
            passedInRest = passedInRest || left <= 0;
        }
    }
    bool HasTickWork() const override { return false; }
    long TickDueMs() const override { return left > 0 ? left : NoTickDue; }

    long left = 0;
    long handed = 0;
    int fired = 0;
    bool passedInRest = false; ///< the timeout came in a rest: ticked too late
};

/// Asks for ticks once per rest, and learns that it rests from the question whether it has
/// work, as a node does.
class Latched : public kbObjectWithProperties
{
public:
    void OnTick(long) override
    {
        ++ticks;
        resting = false;
    }
    bool HasTickWork() const override
    {
        resting = !work;
        return work;
    }
    void Poke()
    {
        if (resting)
        {
            resting = false;
            AskForTicks();
        }
    }

    mutable bool resting = false;
    bool work = false;
    int ticks = 0;
};

/// Adds one object to its pool in its first tick once it is given the pool.
class Adder : public kbObjectWithProperties
{
public:
    void OnTick(long) override
    {
        if (pool != nullptr && !added)
        {
            pool->Add(new Timed, false);
            added = true;
        }
    }

    kbPool* pool = nullptr;
    bool added = false;
};

/// The main timer's walk over a pool, and a second pool whose twins are ticked on every tick
/// as the walk did before.
class PoolTickerTimeoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_SavedSettings = gSettings;
        m_SavedEnabled = gRdmEnabled;
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        gRdmEnabled = true;
        tsNetworkItem::Services() = tsNetworkItemServices();
        kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* o)
                                             { m_Ticker.WakeObject(o); });
        m_Ticker.SetPool(&m_Pool);
    }
    void TearDown() override
    {
        kbObjectWithProperties::SetTickWaker({});
        m_Pool.Clear(false, true);
        m_Twins.Clear(false, true);
        gRdmEnabled = m_SavedEnabled;
        gSettings = m_SavedSettings;
    }

    /// One tick of both; whether the walk ticked anything.
    bool Tick(long ms = 50)
    {
        m_Ticker.Tick(ms);
        for (kbObjectWithProperties* twin : m_Twins.GetObjects())
        {
            twin->OnTick(ms);
        }
        return m_Ticker.LastTicked() != 0;
    }

    kbPool m_Pool;
    kbPool m_Twins;
    tsPoolTicker m_Ticker;
    tsSettings m_SavedSettings;
    bool m_SavedEnabled = false;
};

TEST_F(PoolTickerTimeoutTest, ATimeoutFiresOnTheTickItFiredOnWhenTickedEveryTime)
{
    struct Case
    {
        const char* name;
        long timeout;
        std::vector<long> ticks; ///< elapsed times, repeated
        /// Before this tick (counted from 1), woken (-1: never), a pool change (-2 and on).
        int wakeAt;
    };
    const Case cases[] = {
        {"even ticks", 1000, {50}, -1},
        {"on a tick's end", 150, {50}, -1},
        {"uneven ticks", 700, {37, 120, 51}, -1},
        {"woken early", 1000, {50}, 7},
        {"woken on the tick it is due", 1000, {50}, 20},
        {"the pool read afresh in its rest", 1000, {50}, -5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* timed = new Timed;
        auto* twin = new Timed;
        auto* other = new Timed;
        m_Pool.Add(other, false);
        m_Pool.Add(timed, false);
        m_Twins.Add(twin, false);
        Tick();
        ASSERT_FALSE(Tick()) << "idle without a timeout";
        timed->left = twin->left = c.timeout;
        timed->AskForTicks();
        const long handedBefore = timed->handed;
        const long twinHandedBefore = twin->handed;
        int walked = 0;
        for (std::size_t t = 0; twin->fired == 0; ++t)
        {
            ASSERT_LT(t, 1000U);
            const int tick = static_cast<int>(t) + 1;
            if (tick == c.wakeAt)
            {
                timed->AskForTicks();
            }
            if (tick == -c.wakeAt)
            {
                m_Pool.Remove(other, false); // not only appended: read afresh
                delete other;
                other = nullptr;
            }
            walked += Tick(c.ticks[t % c.ticks.size()]) ? 1 : 0;
            EXPECT_EQ(timed->fired, twin->fired) << "tick " << tick;
        }
        EXPECT_EQ(timed->handed - handedBefore, twin->handed - twinHandedBefore)
            << "all the time, once";
        EXPECT_LE(walked, c.wakeAt > 0 ? 3 : 2) << "the wake, the timeout";
        EXPECT_FALSE(timed->passedInRest);
        EXPECT_FALSE(Tick());
        m_Pool.Clear(false, true);
        m_Twins.Clear(false, true);
    }
}

TEST_F(PoolTickerTimeoutTest, OneTickedInItsRestWhileThePoolChangesCanBeWokenAgain)
{
    // A tick that adds to the pool ends the walk, and every object behind it is ticked, the
    // resting ones too: each rests again or is walked, as after any tick.
    for (const bool work : {false, true})
    {
        SCOPED_TRACE(work ? "work after that tick" : "nothing to do after that tick");
        auto* adder = new Adder;
        auto* latched = new Latched;
        m_Pool.Add(adder, false);
        m_Pool.Add(latched, false);
        Tick();
        Tick();
        ASSERT_TRUE(latched->resting);
        const int rested = latched->ticks;
        Tick();
        ASSERT_EQ(latched->ticks, rested) << "a rester is not walked";
        adder->pool = &m_Pool;
        latched->work = work;
        Tick();
        ASSERT_TRUE(adder->added);
        EXPECT_EQ(latched->ticks, rested + 1) << "ticked behind the change";
        Tick();
        EXPECT_EQ(latched->ticks, rested + (work ? 2 : 1)) << "walked while it has work";
        latched->work = false;
        Tick();
        Tick();
        ASSERT_TRUE(latched->resting);
        const int before = latched->ticks;
        latched->Poke();
        Tick();
        EXPECT_EQ(latched->ticks, before + 1) << "woken by its ask";
        m_Pool.Clear(false, true);
    }
}

TEST_F(PoolTickerTimeoutTest, ManyShorterRestsLeaveNoTimeoutBehind)
{
    // Woken on every other tick and resting again with a later timeout each time (its
    // earlier ones come up while it rests or while it is walked): once nothing wakes it, it
    // is ticked at its last timeout only.
    auto* timed = new Timed;
    m_Pool.Add(timed, false);
    Tick();
    for (int t = 0; t < 100; ++t)
    {
        if (t % 2 == 0)
        {
            timed->left = 1000;
            timed->AskForTicks();
        }
        EXPECT_EQ(Tick(), t % 2 == 0) << t;
    }
    int walked = 0;
    for (int t = 0; t < 60; ++t)
    {
        walked += Tick() ? 1 : 0;
    }
    EXPECT_EQ(walked, 1);
    EXPECT_EQ(timed->fired, 1);
}

// Each kind with a tick of its own, next to its twin: ticked while it has work, idle when
// done, woken again by what starts work, and its timeouts fire on the tick the twin's do.
TEST_F(PoolTickerTimeoutTest, EveryKindIsTickedWhileItHasWorkAndOnItsTimeouts)
{
    using Object = kbObjectWithProperties;
    struct Step
    {
        const char* what;
        std::function<void(Object&)> start; ///< null: time only
        int ticks;
        int mostWalked; ///< ticks of the object in the walk at most
        bool idleAfter = true;
    };
    struct Case
    {
        const char* name;
        std::function<Object*()> make;
        std::function<std::string(Object&)> shown;
        std::vector<Step> steps;
    };
    const auto rdm = [](Object& o) -> tsRdmDeviceEngine&
    { return static_cast<tsRdmDevice&>(o).Engine(); };
    const auto lostSeconds = tsRdmDeviceEngine::LostAfterMs / 50 + 2 * 20;
    const std::vector<Case> cases = {
        {"RDM device",
         []
         {
             // Read and waiting for an answer that does not come: only its lost time runs.
             auto* device = new tsRdmDevice();
             device->OnTick(50);
             device->Engine().ClearRequests();
             return device;
         },
         [rdm](Object& o)
         {
             const tsRdmDeviceEngine& e = rdm(o);
             return std::to_string(e.GetState()) + "/" + std::to_string(e.GetQueuedCount()) + "/" +
                    std::to_string(e.GetRefreshStage()) + "/" + std::to_string(e.IsLost());
         },
         {
             {"lost", nullptr, lostSeconds, 2},
             // Woken, shown found, its lost time's end, shown lost.
             {"found again", [rdm](Object& o) { rdm(o).SetLostCountdown(10000); }, 260, 4},
             {"a short answer",
              [rdm](Object& o) {
                  rdm(o).HandleResponse(std::vector<std::uint8_t>{0xCC, 0x01});
              },
              lostSeconds, 4},
             {"a queued pause",
              [rdm](Object& o)
              {
                  rdm(o).SetLostCountdown(tsRdmDeviceEngine::LostAfterMs);
                  rdm(o).QueueDelay(200);
              },
              30, 7},
             {"a refresh asked (no port takes it)", [rdm](Object& o) { rdm(o).RequestRefresh(); },
              5, 5, false},
             {"its requests dropped", [rdm](Object& o) { rdm(o).ClearRequests(); }, 30, 1},
             {"a GET asked", [rdm](Object& o) { rdm(o).SendGetCommand(0x0082); }, 5, 5, false},
             {"its requests dropped", [rdm](Object& o) { rdm(o).ClearRequests(); }, 30, 1},
             {"a status message", [rdm](Object& o) { rdm(o).SetStatusMessage(2, 1, 0, 0); }, 30, 3},
             {"bad communication from the port's thread",
              [rdm](Object& o) { std::thread([&] { rdm(o).SetBadCommunication(); }).join(); }, 30,
              3},
             {"its requests dropped", [rdm](Object& o) { rdm(o).ClearRequests(); }, 30, 1},
         }},
        {"network item",
         [] { return new tsNetworkItem(); },
         [](Object& o)
         {
             const auto& item = static_cast<tsNetworkItem&>(o);
             return std::to_string(item.GetStatus()) + "/" +
                    std::to_string(item.GetSenders().size());
         },
         {
             {"nobody sends", nullptr, 40, 0},
             {"heard, then lost",
              [](Object& o)
              { static_cast<tsNetworkItem&>(o).RefreshSender(0xC6120010u, "Node", 1, 2); },
              (tsNetworkItemSender::FreshCountdown + 3) * 20,
              tsNetworkItemSender::FreshCountdown + 5},
             {"heard again",
              [](Object& o)
              { static_cast<tsNetworkItem&>(o).RefreshSender(0xC6120010u, "Node", 1, 2); },
              (tsNetworkItemSender::FreshCountdown + 3) * 20,
              tsNetworkItemSender::FreshCountdown + 5},
         }},
        {"tool",
         [] { return new tsToolObject(); },
         [](Object& o) { return std::to_string(static_cast<tsToolObject&>(o).IsQuestionOpen()); },
         {{"no question open", nullptr, 40, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = c.make();
        Object* twin = c.make();
        m_Pool.Add(object, false);
        m_Twins.Add(twin, false);
        for (int t = 0; t < 25; ++t)
        {
            Tick(); // past its first second: what it had to show is shown
        }
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(step.what);
            if (step.start)
            {
                step.start(*object);
                step.start(*twin);
            }
            int walked = 0;
            for (int t = 0; t < step.ticks; ++t)
            {
                walked += Tick() ? 1 : 0;
                ASSERT_EQ(c.shown(*object), c.shown(*twin)) << "tick " << t;
            }
            EXPECT_LE(walked, step.mostWalked);
            EXPECT_EQ(object->HasTickWork(), !step.idleAfter);
            if (!step.idleAfter)
            {
                EXPECT_EQ(walked, step.ticks) << "walked on every tick while it has work";
            }
        }
        m_Pool.Clear(false, true);
        m_Twins.Clear(false, true);
    }
}
} // namespace
} // namespace pool_ticker_timeout_test
