#include "TessraMain/tsPoolTicker.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "Socket/tsLocalNetwork.h"
#include "Settings/tsSettings.h"
#include "Socket/tsDmxUniverseTarget.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Universes/tsUniverseOverrideFrame.h"
#include "TessraObjects/Universes/tsUniverseServices.h"
#include "support/FakeClock.h"
#include "support/WxTest.h"

namespace pool_ticker_test
{
namespace
{
class Counted : public kbObjectWithProperties
{
public:
    void OnTick(long) override { ++ticks; }
    int ticks = 0;
};

// A pool of one plain object and three Art-Net universes, ticked like the main timer does,
// with the universes' wake-ups going to the ticker and a fake clock for their rates.
class PoolTickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_SavedSettings = std::make_unique<tsSettings>(gSettings);
        gSettings.SetDefaults();
        gSettings.LogEnable = false;
        gBroadcastAddresses.Publish({});
        tsUniverseServices services;
        services.clock = &m_Clock;
        services.wakeUniverse = [this](tsUniverse* u) { m_Ticker.Wake(u); };
        services.showNewValues = [this](tsUniverse* u) { m_Ticker.ShowValues(u); };
        services.log = [this](const wxString& text, const kbObjectWithProperties*, bool)
        {
            std::lock_guard lock(m_LogMutex);
            m_Log.push_back(text.ToStdString());
        };
        services.handOffOverrides = [this](const tsUniverseOverrideFrame&) { ++m_HandOffs; };
        tsUniverse::SetServices(services);
        m_Pool.Add(&m_Plain, false);
        for (int n = 1; n <= 3; ++n)
        {
            auto* u = new tsUniverse();
            u->SetUniverseType(1);
            u->SetUniverseNumber(n);
            u->ApplyType();
            m_Pool.Add(u, false);
            m_Universes.push_back(u);
        }
        m_Ticker.SetPool(&m_Pool);
    }

    void TearDown() override
    {
        m_Pool.Remove(&m_Plain, false);
        m_Pool.Clear(false, true);
        tsUniverse::SetServices({});
        gSettings = *m_SavedSettings;
    }

    void Ticks(int n, tsUniverse* feed = nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            if (feed != nullptr)
            {
                Deliver(*feed);
            }
            m_Clock.Advance(50);
            m_Ticker.Tick(50);
        }
    }

    void Deliver(tsUniverse& u)
    {
        constexpr std::uint32_t source = 0x0A000001;
        if (m_Entry.lastSender != source)
        {
            u.SelectSender(source, m_Entry);
            m_Entry.lastSender = source;
        }
        const std::vector<std::uint8_t> values(24, 9);
        u.ReceiveArtDmx(source, 0, values);
    }

    std::unique_ptr<tsSettings> m_SavedSettings;
    testing_support::FakeClock m_Clock{1000};
    kbPool m_Pool;
    Counted m_Plain;
    std::vector<tsUniverse*> m_Universes;
    tsPoolTicker m_Ticker;
    tsReceiverCacheEntry m_Entry;
    std::mutex m_LogMutex;
    std::vector<std::string> m_Log;
    int m_HandOffs = 0;
};

TEST_F(PoolTickerTest, QuietUniversesSleepAfterTheirSecondStepAndOthersTickOn)
{
    Ticks(19);
    // Awake, but with nothing before their step: resting, the plain object ticks on.
    EXPECT_EQ(1U, m_Ticker.LastTicked());
    for (tsUniverse* u : m_Universes)
    {
        EXPECT_TRUE(u->IsResting());
        EXPECT_FALSE(u->IsAsleep());
    }
    Ticks(1); // the once-a-second step: nothing received, nothing to do
    EXPECT_EQ(4U, m_Ticker.LastTicked());
    for (tsUniverse* u : m_Universes)
    {
        EXPECT_TRUE(u->IsAsleep());
    }
    Ticks(40);
    EXPECT_EQ(1U, m_Ticker.LastTicked());
    EXPECT_EQ(3U, m_Ticker.LastSkipped());
    EXPECT_EQ(60, m_Plain.ticks);
    for (tsUniverse* u : m_Universes)
    {
        EXPECT_EQ(tsUniverse::StatusNone, u->GetStatus());
    }
}

TEST_F(PoolTickerTest, AFirstSenderWakesItsUniverseWithStatusAndRateAsIfTicked)
{
    Ticks(20 + 25); // asleep, and a quarter of its second into the next
    tsUniverse* u = m_Universes[1];
    ASSERT_TRUE(u->IsAsleep());
    // The sender arrives from a receive thread.
    std::thread([&] { Deliver(*u); }).join();
    EXPECT_FALSE(u->IsAsleep());
    // The woken universe keeps its phase: the step comes when it would have come.
    Ticks(14, u);
    EXPECT_EQ(tsUniverse::StatusNone, u->GetStatus());
    EXPECT_EQ(1U, m_Ticker.LastTicked()); // it rests until its step
    EXPECT_TRUE(u->IsResting());
    Ticks(1, u);
    EXPECT_EQ(2U, m_Ticker.LastTicked());
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    // A whole second of one packet a tick: 20 frames per second, not diluted by the sleep.
    Ticks(20, u);
    EXPECT_EQ(20, u->GetFramesPerSecond());
    EXPECT_TRUE(m_Universes[0]->IsAsleep());
    EXPECT_TRUE(m_Universes[2]->IsAsleep());
}

TEST_F(PoolTickerTest, AnOverrideWakesItsUniverseToHandItOff)
{
    Ticks(20);
    tsUniverse* u = m_Universes[0];
    ASSERT_TRUE(u->IsAsleep());
    u->SetChannelOverride(0, 200);
    EXPECT_FALSE(u->IsAsleep());
    Ticks(1);
    EXPECT_EQ(2U, m_Ticker.LastTicked());
}

// An object's tick that wakes a sleeping universe: one the walk has not reached yet hands its
// override off in the same walk, as when every universe was ticked; one the walk passed, on
// the next.
TEST_F(PoolTickerTest, AUniverseWokenByATickHandsOffInTheSameWalkUnlessPassed)
{
    class Overrider : public kbObjectWithProperties
    {
    public:
        void OnTick(long) override
        {
            if (target != nullptr)
            {
                target->SetChannelOverride(0, 200);
                target = nullptr;
            }
        }
        tsUniverse* target = nullptr;
    };
    Overrider overrider;
    m_Pool.Add(&overrider, false);
    m_Pool.Remove(m_Universes[0], false);
    m_Pool.Add(m_Universes[0], false); // behind the overrider
    Ticks(20);
    struct Case
    {
        const char* name;
        tsUniverse* target;
        int handOffsOnThatTick;
    };
    const Case cases[] = {
        {"not reached yet", m_Universes[0], 1},
        {"passed by the walk", m_Universes[1], 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.target->IsAsleep());
        overrider.target = c.target;
        const int before = m_HandOffs;
        Ticks(1);
        EXPECT_EQ(m_HandOffs - before, c.handOffsOnThatTick);
        Ticks(1);
        EXPECT_EQ(m_HandOffs - before, 1);
    }
    m_Pool.Remove(&overrider, false);
}

// A pool that grows under the walk has the objects behind ticked by the walk's fallback: a
// sleeping universe there stays asleep, so a first sender still wakes it.
TEST_F(PoolTickerTest, ASleeperBehindAPoolThatGrowsUnderTheWalkStillWakes)
{
    class Grower : public kbObjectWithProperties
    {
    public:
        void OnTick(long) override
        {
            if (pool != nullptr)
            {
                pool->Add(&added, false);
                pool = nullptr;
            }
        }
        kbPool* pool = nullptr;
        Counted added;
    };
    Grower grower;
    m_Pool.Add(&grower, false);
    for (tsUniverse* u : m_Universes) // behind the grower
    {
        m_Pool.Remove(u, false);
        m_Pool.Add(u, false);
    }
    Ticks(20);
    tsUniverse* u = m_Universes[1];
    ASSERT_TRUE(u->IsAsleep());
    grower.pool = &m_Pool;
    Ticks(3);
    EXPECT_GE(grower.added.ticks, 1); // the walk did change under it
    EXPECT_TRUE(u->IsAsleep());
    std::thread([&] { Deliver(*u); }).join();
    Ticks(25, u);
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    m_Pool.Remove(&grower.added, false);
    m_Pool.Remove(&grower, false);
}

// A receiving universe rests between its once-a-second steps; whatever needs a tick before
// its step wakes it, from the thread it comes from, and it is ticked at the next tick.
TEST_F(PoolTickerTest, WhatNeedsATickWakesAResterForTheNextTick)
{
    struct Case
    {
        const char* name;
        std::function<void(tsUniverse&)> wake;
        std::function<bool()> done;
        int rate; ///< frames in the second of the wake
    };
    const Case cases[] = {
        {"an override, handed off", [](tsUniverse& u) { u.SetChannelOverride(0, 200); },
         [this] { return m_HandOffs == 1; }, 20},
        {"a priority warning, logged",
         [](tsUniverse& u)
         {
             std::thread(
                 [&]
                 {
                     const std::vector<std::uint8_t> values(24, 9);
                     u.ReceiveSacn(0x0A000001, 250, values, 0);
                 })
                 .join();
         },
         [this]
         {
             std::lock_guard lock(m_LogMutex);
             return m_Log.size() == 1 && m_Log[0].find("Priority 250") != std::string::npos;
         },
         21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsUniverse* u = m_Universes[0];
        Ticks(40 + 5, u); // receiving, a quarter into its second
        ASSERT_TRUE(u->IsResting());
        ASSERT_EQ(1U, m_Ticker.LastTicked());
        {
            std::lock_guard lock(m_LogMutex);
            m_Log.clear();
        }
        m_HandOffs = 0;
        c.wake(*u);
        EXPECT_FALSE(u->IsResting());
        Ticks(1, u);
        EXPECT_EQ(2U, m_Ticker.LastTicked());
        EXPECT_TRUE(c.done());
        // Then it rests again, and its step still comes when it would have come.
        EXPECT_TRUE(u->IsResting());
        const int rate = u->GetFramesPerSecond();
        Ticks(13, u);
        EXPECT_EQ(rate, u->GetFramesPerSecond());
        Ticks(1, u);
        EXPECT_EQ(2U, m_Ticker.LastTicked());
        EXPECT_EQ(c.rate, u->GetFramesPerSecond());
        u->SetChannelOverride(0, -1);
    }
}

// Values that move while a universe rests are shown (to the views) on the next tick, and it
// rests on: the walk asks it without a tick. A steady stream shows nothing.
TEST_F(PoolTickerTest, ARestersNewValuesShowOnTheNextTick)
{
    tsUniverse* u = m_Universes[0];
    Ticks(40 + 5, u);
    ASSERT_TRUE(u->IsResting());
    EXPECT_FALSE(u->HasNewValues()) << "the same frame on every tick";
    std::thread(
        [&]
        {
            const std::vector<std::uint8_t> values(24, 10);
            u->ReceiveArtDmx(0x0A000001, 0, values);
        })
        .join();
    EXPECT_TRUE(u->HasNewValues());
    Ticks(1);
    EXPECT_FALSE(u->HasNewValues());
    EXPECT_TRUE(u->IsResting());
    EXPECT_EQ(1U, m_Ticker.LastTicked());
}

// A rester is asked only on ticks after some universe's values moved: what moves while it
// rests, alone or after another walk took the news, still shows on the next tick.
TEST_F(PoolTickerTest, ValuesThatMoveInARestShowOnTheNextTickWhoeverTookTheNews)
{
    kbPool otherPool;
    tsPoolTicker other(&otherPool);
    struct Case
    {
        const char* name;
        std::function<void()> beforeTick;
    };
    const Case cases[] = {
        {"no other walk", [] {}},
        {"another walk took it first", [&] { other.Tick(50); }},
    };
    tsUniverse* u = m_Universes[0];
    Ticks(40 + 5, u);
    std::uint8_t value = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(u->IsResting());
        Ticks(2); // nothing moved: nothing to show
        EXPECT_FALSE(u->HasNewValues());
        std::thread(
            [&]
            {
                const std::vector<std::uint8_t> values(24, value++);
                u->ReceiveArtDmx(0x0A000001, 0, values);
            })
            .join();
        c.beforeTick();
        Ticks(1);
        EXPECT_FALSE(u->HasNewValues());
        EXPECT_TRUE(u->IsResting());
        EXPECT_EQ(1U, m_Ticker.LastTicked());
    }
}

// A rester whose values move tells the ticker once until a tick asked it, and only it is
// asked: a move before the tick, two moves, a move after the tick's ask, and a universe that
// told and then left the pool (put back, or deleted) before the tick.
TEST_F(PoolTickerTest, AMovingResterTellsOnceAndAloneIsAsked)
{
    std::atomic<int> tells{0};
    tsUniverseServices services = tsUniverse::Services();
    services.showNewValues = [this, &tells](tsUniverse* u)
    {
        ++tells;
        m_Ticker.ShowValues(u);
    };
    tsUniverse::SetServices(services);
    std::array<tsReceiverCacheEntry, 3> entries{};
    std::uint8_t level = 9;
    const auto feed = [&](std::size_t k, std::uint8_t value)
    {
        constexpr std::uint32_t source = 0x0A000001;
        tsUniverse& u = *m_Universes[k];
        if (entries[k].lastSender != source)
        {
            u.SelectSender(source, entries[k]);
            entries[k].lastSender = source;
        }
        const std::vector<std::uint8_t> values(24, value);
        u.ReceiveArtDmx(source, 0, values);
    };
    const auto tick = [&]
    {
        for (std::size_t k = 0; k < m_Universes.size(); ++k)
        {
            feed(k, k == 0 ? level : 9); // the others' stream stays steady
        }
        m_Clock.Advance(50);
        m_Ticker.Tick(50);
    };
    for (int i = 0; i < 45; ++i)
    {
        tick();
    }
    tsUniverse* u = m_Universes[0];
    struct Case
    {
        const char* name;
        std::function<void()> beforeTick;
        int tells;
    };
    const Case cases[] = {
        {"one move", [&] { feed(0, ++level); }, 1},
        {"two moves",
         [&]
         {
             feed(0, ++level);
             feed(0, ++level);
         },
         1},
        {"a move, the tick's ask, a move",
         [&]
         {
             feed(0, ++level);
             m_Ticker.Tick(0);
             EXPECT_FALSE(u->HasNewValues());
             feed(0, ++level);
         },
         2},
        {"a move, out of the pool and back",
         [&]
         {
             feed(0, ++level);
             m_Pool.Remove(u, false);
             m_Ticker.Tick(0);
             m_Pool.Add(u, false);
             feed(0, ++level); // told before it left: not told again until asked
         },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 25; ++i) // each universe back at rest
        {
            tick();
        }
        for (tsUniverse* each : m_Universes)
        {
            ASSERT_TRUE(each->IsResting());
            ASSERT_FALSE(each->HasNewValues());
        }
        tells = 0;
        c.beforeTick();
        m_Clock.Advance(50);
        m_Ticker.Tick(50);
        EXPECT_FALSE(u->HasNewValues());
        EXPECT_EQ(c.tells, tells.load());
        // It tells again after that tick asked it.
        tells = 0;
        feed(0, ++level);
        EXPECT_EQ(1, tells.load());
        m_Clock.Advance(50);
        m_Ticker.Tick(50);
        EXPECT_FALSE(u->HasNewValues());
    }
    // Told, then deleted before the tick: the ticker never touches it.
    for (int i = 0; i < 25; ++i)
    {
        tick();
    }
    feed(0, ++level);
    m_Pool.Remove(u, false);
    delete u;
    m_Universes.erase(m_Universes.begin());
    m_Ticker.Tick(50);
    m_Ticker.Tick(50);
    for (tsUniverse* each : m_Universes)
    {
        EXPECT_FALSE(each->HasNewValues());
    }
}

// A change that lands while a tick takes the news is never lost: it shows on that tick or
// the next.
TEST_F(PoolTickerTest, AValueChangeRacingATickShowsByTheNextTick)
{
    tsUniverse* u = m_Universes[0];
    Ticks(40 + 5, u);
    ASSERT_TRUE(u->IsResting());
    constexpr int rounds = 3000;
    std::atomic<int> go{-1};
    std::atomic<int> moved{-1};
    // Each round's change starts with the round's tick.
    std::thread mover(
        [&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                const std::vector<std::uint8_t> values(24, static_cast<std::uint8_t>(round));
                while (go.load(std::memory_order_acquire) < round)
                {
                    std::this_thread::yield();
                }
                u->ReceiveArtDmx(0x0A000001, 0, values);
                moved.store(round, std::memory_order_release);
            }
        });
    int lost = 0;
    for (int round = 0; round < rounds; ++round)
    {
        go.store(round, std::memory_order_release);
        m_Ticker.Tick(0);
        while (moved.load(std::memory_order_acquire) < round)
        {
            std::this_thread::yield();
        }
        m_Ticker.Tick(0);
        lost += u->HasNewValues() ? 1 : 0;
    }
    mover.join();
    EXPECT_EQ(0, lost);
    EXPECT_TRUE(u->IsResting());
}

// A status that moves at a rester's step (its sender gone) shows on the step's tick.
TEST_F(PoolTickerTest, AStatusMovedAtARestersStepShowsOnThatTick)
{
    tsUniverse* u = m_Universes[0];
    Ticks(40 + 5, u);
    ASSERT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    int ticks = 0;
    while (u->GetStatus() == tsUniverse::StatusNormal && ticks < 400)
    {
        Ticks(1);
        ++ticks;
        if (u->GetStatus() == tsUniverse::StatusNormal)
        {
            EXPECT_EQ(ticks % 20 == 15 ? 2U : 1U, m_Ticker.LastTicked()) << ticks;
        }
    }
    EXPECT_EQ(tsUniverse::StatusLost, u->GetStatus());
    EXPECT_EQ(15, ticks % 20) << "on its step";
    EXPECT_FALSE(u->HasNewValues());
}

TEST_F(PoolTickerTest, ADeletedSleeperThatAskedToWakeIsForgotten)
{
    Ticks(20);
    tsUniverse* u = m_Universes[2];
    m_Ticker.Wake(u);
    m_Pool.Remove(u, false, true, true);
    m_Universes.pop_back();
    Ticks(1);
    EXPECT_EQ(1U, m_Ticker.LastTicked());
    EXPECT_EQ(2U, m_Ticker.LastSkipped());
}
TEST_F(PoolTickerTest, ObjectsAppendedBetweenTicksAreTickedAndSleepersKeepTheirPhase)
{
    Ticks(20 + 24);
    auto* late = new Counted(); // the pool's Clear deletes it
    m_Pool.Add(late, false);
    Ticks(1);
    EXPECT_EQ(1, late->ticks);
    EXPECT_EQ(2U, m_Ticker.LastTicked());
    EXPECT_EQ(3U, m_Ticker.LastSkipped());
    tsUniverse* u = m_Universes[1];
    std::thread([&] { Deliver(*u); }).join();
    // Woken a quarter into its second: the time it slept through the append counts.
    Ticks(14, u);
    EXPECT_EQ(tsUniverse::StatusNone, u->GetStatus());
    Ticks(1, u);
    EXPECT_EQ(tsUniverse::StatusNormal, u->GetStatus());
    EXPECT_EQ(16, late->ticks);
}
} // namespace
} // namespace pool_ticker_test
