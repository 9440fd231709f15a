#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "Object/kbPool.h"
#include "TessraMain/tsPoolTicker.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace pool_ticker_idle_test
{
namespace
{
using namespace tsParameterLayer;

class Counted : public kbObjectWithProperties
{
public:
    void OnTick(long elapsedMs) override
    {
        ++ticks;
        if (then)
        {
            then(elapsedMs);
        }
    }
    int ticks = 0;
    std::function<void(long)> then;
};

// A show fixture under the main timer's walk beside a twin (not in the pool) ticked on every
// tick as before: the walk ticks the fixture exactly while it has work and it steps the same.
class PoolTickerIdleTest : public fixture_fakes::FixtureShowTest
{
protected:
    void SetUp() override
    {
        kbObjectWithProperties::SetTickWaker([this](kbObjectWithProperties* o)
                                             { m_Ticker.WakeObject(o); });
        m_Fixture = &Make("Spot", "Standard");
        m_Twin = std::make_unique<tsFixture>();
        m_Twin->SetLibraryFixture(m_Library.Find("Spot", "Standard"));
        m_Ticker.SetPool(&m_Context.m_Pool);
    }
    void TearDown() override { kbObjectWithProperties::SetTickWaker({}); }

    /// One tick of both; whether the walk ticked the fixture.
    bool Tick()
    {
        m_Ticker.Tick(50);
        m_Twin->OnTick(50);
        return m_Ticker.LastTicked() > m_Others;
    }
    void ExpectSame()
    {
        EXPECT_EQ(m_Fixture->HasTickWork(), m_Twin->HasTickWork());
        EXPECT_EQ(m_Fixture->GetStatus(), m_Twin->GetStatus());
        EXPECT_EQ(m_Fixture->GetRunningMacro() != nullptr, m_Twin->GetRunningMacro() != nullptr);
        EXPECT_EQ(m_Fixture->GetDelayedMacroMs(), m_Twin->GetDelayedMacroMs());
        EXPECT_EQ(m_Fixture->GetTestState(), m_Twin->GetTestState());
    }

    tsFixture* m_Fixture = nullptr;
    std::unique_ptr<tsFixture> m_Twin;
    tsPoolTicker m_Ticker;
    std::size_t m_Others = 0; ///< other objects ticked in every walk
};

TEST_F(PoolTickerIdleTest, AFixtureIsTickedWhileItHasWorkAndWakesForMore)
{
    using Action = std::function<void(tsFixture&)>;
    struct Case
    {
        const char* name;
        Action start;
        Action stop; ///< null: the work ends by itself
        int ticks;   ///< ticks with work before it is done or stopped
    };
    const Case cases[] = {
        {"macro now", [](tsFixture& f) { f.StartMacro("Strobe", RunningMacro); }, nullptr, 5},
        {"macro delayed", [](tsFixture& f) { f.RunMacro("Strobe", 100, RunningMacro); }, nullptr,
         7},
        {"fade", [](tsFixture& f) { f.ExtendFadeTime(120); }, nullptr, 3},
        {"dim for a macro", [](tsFixture& f) { f.DimForMacro(false, 200); }, nullptr, 4},
        {"parameter test", [](tsFixture& f) { f.StartTest(-1, 100, false); },
         [](tsFixture& f) { f.StopTest(); }, 6},
        {"test macro", [](tsFixture& f) { f.StartTest(0, 100, false); },
         [](tsFixture& f) { f.StopTest(); }, 3},
        {"test resumed",
         [](tsFixture& f)
         {
             f.StartTest(-1, 100, false);
             f.TogglePause();
             f.TogglePause();
         },
         [](tsFixture& f) { f.TogglePause(); }, 4},
    };
    // The first walk learns the fixture has nothing to do.
    Tick();
    ASSERT_FALSE(Tick());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) // and again once it went idle
        {
            SCOPED_TRACE(round);
            c.start(*m_Fixture);
            c.start(*m_Twin);
            for (int t = 0; t < c.ticks; ++t)
            {
                SCOPED_TRACE(t);
                const bool worked = m_Twin->HasTickWork();
                EXPECT_TRUE(worked);
                EXPECT_EQ(Tick(), worked);
                ExpectSame();
            }
            if (c.stop)
            {
                c.stop(*m_Fixture);
                c.stop(*m_Twin);
            }
            // Done: left out of the walk (one walk more when it was stopped between ticks).
            const bool lastWalk = Tick();
            EXPECT_EQ(lastWalk, c.stop != nullptr);
            EXPECT_FALSE(m_Twin->HasTickWork());
            ExpectSame();
            EXPECT_FALSE(Tick());
        }
    }
}

TEST_F(PoolTickerIdleTest, WorkStartedByAnEarlierTickStepsInTheSameWalk)
{
    // An object in front of the fixture starts its fade in the middle of a walk; one that
    // overrides OnTick without saying when it is idle is ticked on every walk.
    m_Context.m_Pool.Remove(m_Fixture, false);
    auto* starter = new Counted;
    m_Context.m_Pool.Add(starter);
    m_Context.m_Pool.Add(m_Fixture);
    m_Others = 1;
    bool fade = false;
    starter->then = [&](long)
    {
        if (std::exchange(fade, false))
        {
            m_Fixture->ExtendFadeTime(100);
        }
    };
    Tick();
    ASSERT_FALSE(Tick());
    fade = true;
    EXPECT_TRUE(Tick()) << "woken by the tick in front of it";
    EXPECT_TRUE(m_Fixture->HasTickWork()) << "50 ms of 100 ms stepped";
    EXPECT_TRUE(Tick());
    EXPECT_FALSE(m_Fixture->HasTickWork());
    EXPECT_FALSE(Tick());
    EXPECT_EQ(starter->ticks, 5);
}

TEST_F(PoolTickerIdleTest, AnObjectWithTheBaseTickIsLeftOutUntilItAsks)
{
    auto* plain = new kbObjectWithProperties;
    m_Context.m_Pool.Add(plain);
    m_Ticker.Tick(50);
    EXPECT_EQ(m_Ticker.LastTicked(), 2U) << "each once, to learn";
    m_Ticker.Tick(50);
    EXPECT_EQ(m_Ticker.LastTicked(), 0U);
    EXPECT_EQ(m_Ticker.LastSkipped(), 2U);
    plain->AskForTicks();
    m_Ticker.Tick(50);
    EXPECT_EQ(m_Ticker.LastTicked(), 1U);
    m_Ticker.Tick(50);
    EXPECT_EQ(m_Ticker.LastTicked(), 0U);
    // One deleted after it asked is forgotten.
    plain->AskForTicks();
    m_Context.m_Pool.Remove(plain, false);
    delete plain;
    m_Ticker.Tick(50);
    m_Ticker.Tick(50);
    EXPECT_EQ(m_Ticker.LastTicked(), 0U);
    EXPECT_EQ(m_Ticker.LastSkipped(), 1U);
}
} // namespace
} // namespace pool_ticker_idle_test
