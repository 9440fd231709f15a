/*
 * Drives the tick's timing with a fake clock, so seconds pass without waiting. Each test calls
 * Start, then moves the clock forward before every Tick and checks the duties that Tick returns.
 * The cases cover a steady 50 ms rhythm, late ticks, a clock value crossing 32 bits, and the delay
 * after a display change.
 */
#include "TessraMain/tsMainTick.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"

using testing_support::FakeClock;

namespace
{
struct Counts
{
    int seconds = 0;
    int fiveSeconds = 0;
    int dockArt = 0;
};

// Advances before each tick, so the first counted tick already sees stepMs elapsed; the display
// arguments stay fixed, so no display change occurs here.
Counts RunTicks(tsMainTick& tick, FakeClock& clock, int ticks, int stepMs)
{
    Counts c;
    for (int i = 0; i < ticks; ++i)
    {
        clock.Advance(static_cast<std::uint64_t>(stepMs));
        const tsTickDuties d = tick.Tick(0, 1);
        c.seconds += d.everySecond ? 1 : 0;
        c.fiveSeconds += d.everyFiveSeconds ? 1 : 0;
        c.dockArt += d.reapplyDockArt ? 1 : 0;
    }
    return c;
}
} // namespace

TEST(tsMainTick, FirstTickOnceThenOneAndFiveSecondDuties)
{
    FakeClock clock;
    tsMainTick tick(clock);
    tick.Start(0, 1);
    clock.Advance(50);
    const tsTickDuties first = tick.Tick(0, 1);
    EXPECT_TRUE(first.firstTick);
    EXPECT_EQ(first.elapsedMs, 50);
    // Up to 10 s at 50 ms a tick.
    const Counts c = RunTicks(tick, clock, 199, 50);
    // The first tick's 50 ms count towards the second: 50 + 199 * 50 = 10000.
    EXPECT_EQ(c.seconds, 10); // at 1000, 2000, ... 10000 ms
    EXPECT_EQ(c.fiveSeconds, 2);
    clock.Advance(50);
    EXPECT_FALSE(tick.Tick(0, 1).firstTick);
}

TEST(tsMainTick, ElapsedStaysRightAcrossTheWrapOfTheLowWord)
{
    // 16 ms below 2^32, so the 50 ms step carries into the high word.
    FakeClock clock(0xFFFFFFF0ull);
    tsMainTick tick(clock);
    tick.Start(0, 1);
    clock.Advance(50);
    EXPECT_EQ(tick.Tick(0, 1).elapsedMs, 50);
}

TEST(tsMainTick, DelayedTickRunsTheSecondDutyOnceAndDropsTheRest)
{
    FakeClock clock;
    tsMainTick tick(clock);
    tick.Start(0, 1);
    clock.Advance(1400);
    const tsTickDuties late = tick.Tick(0, 1);
    EXPECT_EQ(late.elapsedMs, 1400);
    EXPECT_TRUE(late.everySecond);
    // The 400 ms beyond the second are discarded, not carried over.
    EXPECT_EQ(tick.SecondSum(), 0);
    // The next run comes a full second later, not 600 ms.
    const Counts c = RunTicks(tick, clock, 19, 50);
    // 19 * 50 = 950 ms is still short; the twentieth tick reaches 1000.
    EXPECT_EQ(c.seconds, 0);
    EXPECT_EQ(RunTicks(tick, clock, 1, 50).seconds, 1);
}

TEST(tsMainTick, DockArtIsAppliedOnce2000msAfterTheLastDisplayChange)
{
    FakeClock clock;
    tsMainTick tick(clock);
    tick.Start(0, 2);
    // Move to display 1 and back to 0 within a second.
    clock.Advance(50);
    EXPECT_FALSE(tick.Tick(1, 2).reapplyDockArt);
    for (int i = 0; i < 10; ++i)
    {
        clock.Advance(50);
        EXPECT_FALSE(tick.Tick(1, 2).reapplyDockArt);
    }
    clock.Advance(50);
    // Returning restarts the delay: counted from the first change, 550 ms earlier, it would end on
    // loop tick 29, not 40.
    EXPECT_FALSE(tick.Tick(0, 2).reapplyDockArt);
    int applied = 0;
    int ticksUntilApplied = 0;
    for (int i = 1; i <= 100; ++i)
    {
        clock.Advance(50);
        if (tick.Tick(0, 2).reapplyDockArt)
        {
            ++applied;
            ticksUntilApplied = i;
        }
    }
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(ticksUntilApplied, 40); // 2000 ms of 50 ms intervals after the last change
}

TEST(tsMainTick, StoppedTimerPassesTheWholeGapAsElapsedTime)
{
    FakeClock clock;
    tsMainTick tick(clock);
    tick.Start(0, 1);
    clock.Advance(50);
    tick.Tick(0, 1);
    clock.Advance(7000);
    const tsTickDuties d = tick.Tick(0, 1);
    EXPECT_EQ(d.elapsedMs, 7000);
    EXPECT_TRUE(d.everySecond);
    EXPECT_TRUE(d.everyFiveSeconds);
}
