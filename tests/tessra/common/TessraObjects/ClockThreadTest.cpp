#include <chrono>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "TessraObjects/Universes/tsClockThread.h"
#include "support/FakeClock.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_clock_thread_test
{

namespace
{
using testing_support::FakeClock;

// Waits for the worker's next update(s); a wait for progress, not a timing check. The waiter
// reads the clock, as every user of it does, so the worker keeps stepping.
bool WaitForUpdates(const tsClockThread& clock, std::uint64_t beyond)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (clock.NowMs(), clock.GetUpdateCount() > beyond)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(ClockThread, ElapsedIsZeroUntilTheFirstTurn)
{
    FakeClock source(5000);
    tsClockThread clock(source);
    source.Advance(250);
    EXPECT_EQ(clock.GetElapsed(), 0);
    EXPECT_EQ(clock.GetUpdateCount(), 0U);
    EXPECT_FALSE(clock.IsRunning());
}

TEST(ClockThread, CountsMillisecondsSinceItWasMade)
{
    FakeClock source(5000);
    tsClockThread clock(source);
    source.Advance(120);
    ASSERT_TRUE(clock.Start());
    EXPECT_FALSE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    EXPECT_EQ(clock.GetElapsed(), 120);
    source.Advance(30);
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount()));
    EXPECT_EQ(clock.GetElapsed(), 150);
    EXPECT_EQ(clock.NowMs(), 150U);
    clock.Stop();
    EXPECT_FALSE(clock.IsRunning());
}

TEST(ClockThread, PausedClockStandsStillAndSleepsThenJumpsToTheFullTime)
{
    FakeClock source(0);
    tsClockThread clock(source);
    source.Advance(100);
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    clock.SetPaused(true);
    EXPECT_TRUE(clock.IsPaused());
    const std::uint64_t updates = clock.GetUpdateCount();
    const std::int32_t frozen = clock.GetElapsed();
    EXPECT_EQ(frozen, 100);

    const std::clock_t cpuBefore = std::clock();
    source.Advance(500);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_EQ(clock.GetUpdateCount(), updates);
    EXPECT_EQ(clock.GetElapsed(), frozen);
    // A spinning worker would burn the whole 200 ms.
    EXPECT_LT(cpuMs, 100.0);

    clock.SetPaused(false);
    ASSERT_TRUE(WaitForUpdates(clock, updates));
    EXPECT_EQ(clock.GetElapsed(), 600);
}

TEST(ClockThread, SleepsWithoutReadersAndTheNextReadIsCurrentAndWakesIt)
{
    FakeClock source(0);
    tsClockThread clock(source);
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    // No reads from here on: the worker goes to sleep after its idle turns.
    bool dormant = false;
    for (int i = 0; i < 2000 && !dormant; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dormant = clock.IsDormant();
    }
    ASSERT_TRUE(dormant);
    const std::uint64_t updates = clock.GetUpdateCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(clock.GetUpdateCount(), updates) << "a sleeping clock makes no turns";

    source.Advance(700);
    // The first read after the sleep is up to date, not the value from before it.
    EXPECT_EQ(clock.NowMs(), 700U);
    EXPECT_FALSE(clock.IsDormant());
    source.Advance(20);
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount()));
    EXPECT_EQ(clock.GetElapsed(), 720) << "the worker steps again";
    clock.Stop();
    EXPECT_FALSE(clock.IsDormant());
}

TEST(ClockThread, AReadWhilePausedLeavesTheValueStill)
{
    FakeClock source(0);
    tsClockThread clock(source);
    source.Advance(40);
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    for (int i = 0; i < 2000 && !clock.IsDormant(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    clock.SetPaused(true);
    source.Advance(300);
    EXPECT_EQ(clock.NowMs(), 40U);
    clock.SetPaused(false);
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount()));
    EXPECT_EQ(clock.NowMs(), 340U);
}

TEST(ClockThread, StopWakesAPausedClockAndRunsTheExitHookOnTheWorker)
{
    FakeClock source(0);
    tsClockThread clock(source);
    int exits = 0;
    std::thread::id exitThread;
    clock.SetExitHook(
        [&]
        {
            ++exits;
            exitThread = std::this_thread::get_id();
        });
    clock.SetPaused(true);
    ASSERT_TRUE(clock.Start());
    clock.Stop();
    EXPECT_EQ(exits, 1);
    EXPECT_NE(exitThread, std::this_thread::get_id());
    EXPECT_EQ(clock.GetUpdateCount(), 0U);
    clock.Stop();
    EXPECT_EQ(exits, 1);
}

TEST(ClockThread, ElapsedWrapsAtThirtyTwoBits)
{
    FakeClock source(1000);
    tsClockThread clock(source);
    source.Advance((1ULL << 32) + 7);
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    EXPECT_EQ(clock.GetElapsed(), 7);
    source.Advance((1ULL << 31) - 7);
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount()));
    EXPECT_EQ(clock.GetElapsed(), INT32_MIN);
    EXPECT_EQ(clock.NowMs(), 1ULL << 31);
}

TEST(ClockThread, SteadySourceMovesForward)
{
    tsClockThread clock;
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 3));
    const std::int32_t first = clock.GetElapsed();
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount() + 3));
    EXPECT_GE(clock.GetElapsed(), first);
}
} // namespace

} // namespace objects_clock_thread_test
