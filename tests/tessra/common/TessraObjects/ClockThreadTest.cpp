/*
 * Runs a clock with a worker thread against a source that moves only when told to, and checks when
 * the clock's value steps, rests, jumps or wraps. The worker runs in real time, so a test moves
 * the source, waits until the update count passes a mark, and then compares exact values. Single
 * tests cover start, pause, dormancy, stop and the 32-bit limits. Scripts of steps, carried out by
 * one function, cover drivers that move the value in place of the worker, and a last test lets
 * drivers, worker and reader run against each other.
 */
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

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
    // The bound is 2000 sleeps of at least 1 ms each, so a worker that never turns fails the test
    // after two seconds or more instead of hanging it.
    for (int i = 0; i < 2000; ++i)
    {
        // The comma operator drops the value of NowMs, which is called only to count as a read;
        // the update count alone decides.
        if (clock.NowMs(), clock.GetUpdateCount() > beyond)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The value is a published one: 250 ms have passed at the source, but without a started worker
// nothing has carried them over.
TEST(ClockThread, ElapsedIsZeroUntilTheFirstTurn)
{
    FakeClock source(5000);
    tsClockThread clock(source);
    source.Advance(250);
    EXPECT_EQ(clock.GetElapsed(), 0);
    EXPECT_EQ(clock.GetUpdateCount(), 0U);
    EXPECT_FALSE(clock.IsRunning());
}

// The zero point is the construction, not the start: the 120 ms that pass before Start are part of
// the first value.
TEST(ClockThread, CountsMillisecondsSinceItWasMade)
{
    FakeClock source(5000);
    tsClockThread clock(source);
    source.Advance(120);
    ASSERT_TRUE(clock.Start());
    // A second start of a running clock is refused and leaves the worker as it is.
    EXPECT_FALSE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    EXPECT_EQ(clock.GetElapsed(), 120);
    source.Advance(30);
    // The current count serves as the mark, because the number of turns made so far depends on
    // real time and cannot be written down here.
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
    // The mark is taken after the pause, so SetPaused must have taken effect when it returns. A
    // turn that still came in later would break the equality checks below.
    const std::uint64_t updates = clock.GetUpdateCount();
    const std::int32_t frozen = clock.GetElapsed();
    EXPECT_EQ(frozen, 100);

    const std::clock_t cpuBefore = std::clock();
    // The source moves while the clock is paused, and the real sleep after it gives the worker
    // time in which a wrong turn would show.
    source.Advance(500);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_EQ(clock.GetUpdateCount(), updates);
    EXPECT_EQ(clock.GetElapsed(), frozen);
    // A spinning worker would burn the whole 200 ms.
    EXPECT_LT(cpuMs, 100.0);

    clock.SetPaused(false);
    ASSERT_TRUE(WaitForUpdates(clock, updates));
    // A pause holds back the value but does not subtract the paused time: 100 + 500 = 600.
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
    // Only IsDormant is asked here. A call of NowMs in this loop would count as a read and keep
    // the worker awake.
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
    // The read itself has ended the sleep by the time it returns, so no wait is needed before this
    // check.
    EXPECT_FALSE(clock.IsDormant());
    source.Advance(20);
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount()));
    // 700 from the waking read plus the 20 ms that the worker carried over.
    EXPECT_EQ(clock.GetElapsed(), 720) << "the worker steps again";
    clock.Stop();
    // Dormant describes a running worker that sleeps; after Stop the clock must not report it.
    EXPECT_FALSE(clock.IsDormant());
}

TEST(ClockThread, AReadWhilePausedLeavesTheValueStill)
{
    FakeClock source(0);
    tsClockThread clock(source);
    source.Advance(40);
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 0));
    // The clock is brought to its sleep first, because a read of a dormant clock is the one that
    // would fetch the source's time by itself.
    for (int i = 0; i < 2000 && !clock.IsDormant(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    clock.SetPaused(true);
    source.Advance(300);
    // Without the pause this read would give 340; the pause takes precedence over the catching up.
    EXPECT_EQ(clock.NowMs(), 40U);
    clock.SetPaused(false);
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount()));
    EXPECT_EQ(clock.NowMs(), 340U);
}

// The clock is paused before it starts, so the worker goes straight to its wait and makes no turn,
// which the update count of 0 confirms. If Stop did not wake it, the test would hang.
TEST(ClockThread, StopWakesAPausedClockAndRunsTheExitHookOnTheWorker)
{
    FakeClock source(0);
    tsClockThread clock(source);
    int exits = 0;
    std::thread::id exitThread;
    // The hook writes plain variables on the worker's thread. Reading them after Stop needs no
    // lock only because Stop waits for the worker to finish.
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
    // A second Stop finds no worker left and must not run the hook again.
    clock.Stop();
    EXPECT_EQ(exits, 1);
}

// The value keeps the low 32 bits of the elapsed time. After 2^32 + 7 ms it reads 7. Another 2^31
// - 7 ms leave 0x80000000 in those bits, which is INT32_MIN as a signed value and 2^31 from NowMs,
// so NowMs wraps as well.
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

// The default source follows real time, so no exact value can be expected, only that three more
// turns do not bring the value below the first reading.
TEST(ClockThread, SteadySourceMovesForward)
{
    tsClockThread clock;
    ASSERT_TRUE(clock.Start());
    ASSERT_TRUE(WaitForUpdates(clock, 3));
    const std::int32_t first = clock.GetElapsed();
    ASSERT_TRUE(WaitForUpdates(clock, clock.GetUpdateCount() + 3));
    EXPECT_GE(clock.GetElapsed(), first);
}
// Receive threads that drain densely drive the value themselves and the worker rests; each
// pattern is a script run against a started clock over a hand-set source. Waits for the worker
// are for progress, with a generous bound; resting is checked over a few periods.
enum class Act
{
    Advance,   // the source moves n ms
    Begin,     // one more driver
    Drive,     // a driver moves the value, which is then n
    DriveBusy, // a driver drives every millisecond for n ms, the source keeping pace
    End,       // one driver goes back to blocking
    Pause,
    Resume,
    AwaitDormant, // nobody reads until the worker sleeps
    AwaitWorker,  // the worker brings the value to n
    Rests,        // no turn of the worker and no change of the value for a few periods
    Stop,
};
// The meaning of n depends on the act: milliseconds for Advance and DriveBusy, the expected value
// for Drive and AwaitWorker. The other acts ignore it.
struct Step
{
    Act act;
    std::int32_t n = 0;
};

// Carries out one step and makes its checks. A failed ASSERT returns from this function only, so
// the caller has to ask for a fatal failure before it plays the next step.
void Play(tsClockThread& clock, FakeClock& source, const Step& step)
{
    switch (step.act)
    {
    case Act::Advance:
        source.Advance(static_cast<std::uint64_t>(step.n));
        break;
    case Act::Begin:
        clock.BeginDriving();
        break;
    case Act::Drive:
        clock.Drive();
        EXPECT_EQ(clock.GetElapsed(), step.n);
        break;
    case Act::DriveBusy:
    {
        const std::uint64_t updates = clock.GetUpdateCount();
        const std::int32_t from = clock.GetElapsed();
        // The source moves exactly 1 ms per round, however long the real sleep takes, so the sum
        // is exact. The sleep leaves the worker room to make a turn, which the count would reveal.
        for (std::int32_t i = 0; i < step.n; ++i)
        {
            source.Advance(1);
            clock.Drive();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(clock.GetElapsed(), from + step.n);
        EXPECT_EQ(clock.GetUpdateCount(), updates) << "a driven worker makes no turns";
        break;
    }
    case Act::End:
        clock.EndDriving();
        break;
    case Act::Pause:
        clock.SetPaused(true);
        break;
    case Act::Resume:
        clock.SetPaused(false);
        break;
    case Act::AwaitDormant:
    {
        bool dormant = false;
        for (int i = 0; i < 2000 && !dormant; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            dormant = clock.IsDormant();
        }
        ASSERT_TRUE(dormant);
        break;
    }
    case Act::AwaitWorker:
    {
        bool reached = false;
        for (int i = 0; i < 2000 && !reached; ++i)
        {
            // This thread does not drive while it waits. The value is compared before the first
            // sleep, so a value that is already right costs no time.
            reached = clock.GetElapsed() == step.n;
            if (!reached)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_TRUE(reached) << "the worker left the value at " << clock.GetElapsed();
        break;
    }
    case Act::Rests:
    {
        const std::uint64_t updates = clock.GetUpdateCount();
        const std::int32_t value = clock.GetElapsed();
        // The source stands still during this sleep. Right after a drive the value already equals
        // the source, so a stray turn would leave it unchanged and only the update count would
        // give it away.
        std::this_thread::sleep_for(6 * tsClockThread::Period);
        EXPECT_EQ(clock.GetUpdateCount(), updates);
        EXPECT_EQ(clock.GetElapsed(), value);
        EXPECT_FALSE(clock.IsDormant()) << "readers of a driven value need not wake the worker";
        break;
    }
    case Act::Stop:
        clock.Stop();
        EXPECT_FALSE(clock.IsRunning());
        break;
    }
}

// Plays each script against a fresh clock. The numbers are milliseconds since that clock was made,
// so the source's start at 1000 must not show. In the second script 3 + 250 + 4 gives 257. In the
// paused one the 50 ms stay hidden at 3, the first drive after the resume gives 53, and the worker
// makes it 54.
TEST(ClockThread, DriversTakeTheValueOverAndHandItBack)
{
    struct Pattern
    {
        const char* name;
        std::vector<Step> steps;
    };
    using A = Act;
    const Pattern patterns[] = {
        {"no driver: the worker keeps the value",
         {{A::Advance, 10}, {A::AwaitWorker, 10}, {A::Advance, 5}, {A::AwaitWorker, 15}}},
        {"one driver, then handed back",
         {{A::Begin},
          {A::Advance, 3},
          {A::Drive, 3},
          {A::Rests},
          {A::DriveBusy, 250},
          {A::End},
          {A::Advance, 4},
          {A::AwaitWorker, 257}}},
        {"two drivers: the worker rests until the last ends",
         {{A::Begin},
          {A::Begin},
          {A::Advance, 3},
          {A::Drive, 3},
          {A::End},
          {A::Advance, 1},
          {A::Drive, 4},
          {A::Rests},
          {A::End},
          {A::Advance, 2},
          {A::AwaitWorker, 6}}},
        {"a driver held up: the worker still looks in",
         {{A::Begin}, {A::Advance, 20}, {A::AwaitWorker, 20}, {A::End}}},
        {"a driver held up from a dormant worker's sleep: it looks in too",
         {{A::AwaitDormant}, {A::Begin}, {A::Advance, 20}, {A::AwaitWorker, 20}, {A::End}}},
        {"paused while driven: drives leave the value still, the first after jumps",
         {{A::Begin},
          {A::Advance, 3},
          {A::Drive, 3},
          {A::Pause},
          {A::Advance, 50},
          {A::Drive, 3},
          {A::Rests},
          {A::Resume},
          {A::Drive, 53},
          {A::End},
          {A::Advance, 1},
          {A::AwaitWorker, 54}}},
        {"handed back while paused: the worker jumps on the resume",
         {{A::Begin}, {A::Pause}, {A::End}, {A::Advance, 20}, {A::Resume}, {A::AwaitWorker, 20}}},
        {"dormant, then driven, then dormant again",
         {{A::AwaitDormant},
          {A::Advance, 100},
          {A::Begin},
          {A::Drive, 100},
          {A::Rests},
          {A::End},
          {A::Advance, 1},
          {A::AwaitWorker, 101},
          {A::AwaitDormant}}},
        {"stopped while driven: no hang, and the value stands",
         {{A::Begin},
          {A::Advance, 3},
          {A::Drive, 3},
          {A::Stop},
          {A::Advance, 5},
          {A::Drive, 3},
          {A::End}}},
    };
    for (const Pattern& pattern : patterns)
    {
        SCOPED_TRACE(pattern.name);
        FakeClock source(1000);
        tsClockThread clock(source);
        ASSERT_TRUE(clock.Start());
        ASSERT_TRUE(WaitForUpdates(clock, 0));
        // The source has not moved since the construction, so the first turn must leave the value
        // at 0.
        ASSERT_EQ(clock.GetElapsed(), 0);
        for (std::size_t i = 0; i < pattern.steps.size(); ++i)
        {
            SCOPED_TRACE("step " + std::to_string(i));
            Play(clock, source, pattern.steps[i]);
            // Leaves the script but not the loop body, so the clock is still stopped below.
            if (testing::Test::HasFatalFailure())
            {
                break;
            }
        }
        clock.Stop();
    }
}

// Two drivers and the worker write at once while the source runs across the 32-bit wrap and
// across the sign change: a reader never sees the value go back, and it ends at the full time.
TEST(ClockThread, DrivenValueNeverGoesBackAcrossTheWrap)
{
    constexpr std::uint64_t Start = 1000;
    // The first crossing takes the 32-bit value from its maximum to 0, the second takes the signed
    // reading from positive to negative.
    for (const std::uint64_t crossing : {1ULL << 32, 1ULL << 31})
    {
        SCOPED_TRACE(crossing);
        FakeClock source(Start);
        tsClockThread clock(source);
        // Starts 300 ms short of the crossing. The 600 steps below then end 300 ms past it.
        source.Set(Start + crossing - 300);
        ASSERT_TRUE(clock.Start());
        ASSERT_TRUE(WaitForUpdates(clock, 0));
        std::atomic<bool> done{false};
        std::atomic<int> backwards{0};
        auto driver = [&]
        {
            // Each thread registers itself, so the worker gets the value back only when both have
            // ended.
            clock.BeginDriving();
            while (!done)
            {
                clock.Drive();
                std::this_thread::yield();
            }
            clock.EndDriving();
        };
        std::thread a(driver);
        std::thread b(driver);
        std::thread reader(
            [&]
            {
                auto last = static_cast<std::uint32_t>(clock.GetElapsed());
                while (!done)
                {
                    const auto now = static_cast<std::uint32_t>(clock.GetElapsed());
                    // The unsigned difference stays small for a step forward even over the wrap:
                    // from 0xFFFFFFFE to 3 it is 5. A step back by 1 gives 0xFFFFFFFF, in the
                    // upper half, and is counted.
                    if (now - last >= 0x80000000U)
                    {
                        ++backwards;
                    }
                    last = now;
                }
            });
        for (int i = 0; i < 600; ++i)
        {
            source.Advance(1);
            // Twelve short sleeps spread over the 600 steps let the other threads run in the
            // middle of the crossing instead of only before and after it.
            if (i % 50 == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Gives the drivers time for a drive after the last step of the source. Without it the
        // flag could end them while the value is still behind.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = true;
        a.join();
        b.join();
        reader.join();
        EXPECT_EQ(backwards.load(), 0);
        // Compared in 32 bits: after the first crossing 2^32 + 300 reads as 300.
        EXPECT_EQ(static_cast<std::uint32_t>(clock.GetElapsed()),
                  static_cast<std::uint32_t>(crossing + 300));
    }
}
} // namespace

} // namespace objects_clock_thread_test
