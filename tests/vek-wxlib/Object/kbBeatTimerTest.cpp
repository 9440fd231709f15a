#include "Object/kbBeatTimer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "support/WxTest.h"

using namespace testing_support;

namespace
{
// Counts the timer events each id brings, as a window that owns the timers would.
class Owner : public wxEvtHandler
{
public:
    Owner()
    {
        Bind(wxEVT_TIMER,
             [this](wxTimerEvent& e)
             {
                 ++fired[e.GetId()];
                 if (onFire)
                 {
                     onFire(e.GetId());
                 }
             });
    }
    std::map<int, int> fired;
    std::function<void(int)> onFire;
};

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A timer that handles its ticks itself instead of sending them to an owner.
class SelfTimer final : public kbBeatTimer
{
public:
    void Notify() override { ++fired; }
    int fired = 0;
};

bool OwnTimerRuns(const kbBeatTimer& timer)
{
    return static_cast<const wxTimer&>(timer).IsRunning();
}

class kbBeatTimerTest : public WxGuiTest
{
protected:
    void TearDown() override
    {
        // The lead ends by itself once nobody beats; the next test starts without one.
        EXPECT_TRUE(PumpUntil([] { return !kbBeat::IsLeading(); }, 2000));
    }
};

TEST_F(kbBeatTimerTest, WholeBeatTimersFireOnTheBeatWhileTheOthersKeepTheirOwnTimer)
{
    const struct
    {
        int ms;
        bool oneShot;
        bool follows;
        int firesInSixBeats;
    } rows[] = {
        {50, false, true, 6},  {100, false, true, 3}, {300, false, true, 1},
        {70, false, false, 0}, {100, true, false, 0},
    };
    Owner owner;
    std::vector<std::unique_ptr<kbBeatTimer>> timers;
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
    {
        timers.push_back(std::make_unique<kbBeatTimer>(&owner, i));
        timers.back()->Start(rows[i].ms, rows[i].oneShot);
    }
    // Before any beat every timer runs on its own.
    for (const auto& timer : timers)
    {
        EXPECT_TRUE(OwnTimerRuns(*timer));
        EXPECT_FALSE(timer->IsFollowingBeat());
    }
    for (int beat = 0; beat < 6; ++beat)
    {
        kbBeat::Lead(); // no events pumped: only the beat can fire anything
    }
    EXPECT_TRUE(kbBeat::IsLeading());
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i)
    {
        SCOPED_TRACE(rows[i].ms);
        EXPECT_EQ(timers[i]->IsFollowingBeat(), rows[i].follows);
        EXPECT_EQ(OwnTimerRuns(*timers[i]), !rows[i].follows) << "a follower's own timer rests";
        EXPECT_TRUE(timers[i]->IsRunning());
        EXPECT_EQ(timers[i]->GetInterval(), rows[i].ms);
        EXPECT_EQ(owner.fired[i], rows[i].firesInSixBeats);
    }
}

TEST_F(kbBeatTimerTest, OwnTimersTakeOverWhenTheBeatsStopAndFollowAgainOnTheNextBeat)
{
    Owner owner;
    kbBeatTimer timer(&owner, 1);
    timer.Start(50);
    kbBeat::Lead();
    ASSERT_TRUE(timer.IsFollowingBeat());
    const int onBeat = owner.fired[1];
    // Nobody beats: after a few missed beats the timer fires from its own timer again.
    ASSERT_TRUE(PumpUntil([&] { return owner.fired[1] >= onBeat + 3; }, 3000));
    EXPECT_FALSE(kbBeat::IsLeading());
    EXPECT_FALSE(timer.IsFollowingBeat());
    EXPECT_TRUE(OwnTimerRuns(timer));
    kbBeat::Lead();
    EXPECT_TRUE(timer.IsFollowingBeat());
    EXPECT_FALSE(OwnTimerRuns(timer));
    // A timer started during the lead follows at once.
    kbBeatTimer later(&owner, 2);
    later.Start(100);
    EXPECT_TRUE(later.IsFollowingBeat());
    kbBeat::Lead();
    kbBeat::Lead();
    EXPECT_EQ(owner.fired[2], 1);
}

TEST_F(kbBeatTimerTest, ATimerStoppedOrDestroyedDuringTheBeatIsNotFired)
{
    Owner owner;
    auto first = std::make_unique<kbBeatTimer>(&owner, 1);
    auto second = std::make_unique<kbBeatTimer>(&owner, 2);
    auto third = std::make_unique<kbBeatTimer>(&owner, 3);
    for (kbBeatTimer* t : {first.get(), second.get(), third.get()})
    {
        t->Start(50);
    }
    // The first one's handler stops the second and destroys the third, all due on one beat.
    owner.onFire = [&](int id)
    {
        if (id == 1)
        {
            second->Stop();
            third.reset();
        }
    };
    kbBeat::Lead();
    EXPECT_EQ(owner.fired[1], 1);
    EXPECT_EQ(owner.fired[2], 0);
    EXPECT_EQ(owner.fired[3], 0);
    EXPECT_FALSE(second->IsRunning());
    EXPECT_FALSE(OwnTimerRuns(*second)) << "a stopped follower does not restart on its own";
    owner.onFire = nullptr;
    kbBeat::Lead();
    EXPECT_EQ(owner.fired[1], 2);
    EXPECT_EQ(owner.fired[2], 0);
    // Ended leads restart only the timers still started.
    EXPECT_TRUE(PumpUntil([] { return !kbBeat::IsLeading(); }, 2000));
    EXPECT_FALSE(OwnTimerRuns(*second));
    EXPECT_TRUE(OwnTimerRuns(*first));
}

// The periodic timers of an idle program: the views' 50 ms, the node dialogs' watch and the
// last show's countdown (50 ms), the firmware update's and the RDM confirmation's ticks
// (100 ms), the RDM profile collection (200 ms), the log's bursts (250 ms), the web remote
// (500 ms) and the file exchange (1000 ms); and the close-on-signal watch (100 ms), which
// handles its ticks itself.
TEST_F(kbBeatTimerTest, EveryIntervalFiresOnItsBeatsAndAloneAtItsOwnPace)
{
    const int intervals[] = {50, 100, 200, 250, 500, 1000, 100};
    const int selfHandled = static_cast<int>(std::size(intervals)) - 1;
    Owner owner;
    auto selfOwned = std::make_unique<SelfTimer>();
    SelfTimer* self = selfOwned.get();
    std::vector<std::unique_ptr<kbBeatTimer>> timers;
    for (int i = 0; i < static_cast<int>(std::size(intervals)); ++i)
    {
        if (i == selfHandled)
        {
            timers.push_back(std::move(selfOwned));
        }
        else
        {
            timers.push_back(std::make_unique<kbBeatTimer>(&owner, i));
        }
        timers.back()->Start(intervals[i]);
    }
    const auto fired = [&](int i) { return i == selfHandled ? self->fired : owner.fired[i]; };
    constexpr int Beats = 40;
    for (int beat = 0; beat < Beats; ++beat)
    {
        kbBeat::Lead();
    }
    for (int i = 0; i < static_cast<int>(std::size(intervals)); ++i)
    {
        SCOPED_TRACE(intervals[i]);
        EXPECT_TRUE(timers[i]->IsFollowingBeat());
        EXPECT_EQ(fired(i), Beats * kbBeat::BeatMs / intervals[i]);
    }
    ASSERT_TRUE(PumpUntil([] { return !kbBeat::IsLeading(); }, 3000));
    owner.fired.clear();
    self->fired = 0;
    const long long start = NowMs();
    PumpEvents(2200);
    const long long elapsed = NowMs() - start;
    for (int i = 0; i < static_cast<int>(std::size(intervals)); ++i)
    {
        SCOPED_TRACE(intervals[i]);
        EXPECT_FALSE(timers[i]->IsFollowingBeat());
        EXPECT_TRUE(OwnTimerRuns(*timers[i]));
        EXPECT_GE(fired(i), 1) << "it fires on its own";
        EXPECT_LE(fired(i), elapsed / intervals[i] + 1) << "never faster than its interval";
    }
}

// The watch that ends a lead is not made anew on every beat, yet beats that keep coming keep
// the lead however long it runs, and once they stop it ends within its bound.
TEST_F(kbBeatTimerTest, BeatsKeepTheLeadAndItEndsWithinItsBoundOnceTheyStop)
{
    constexpr int MissedMs = kbBeat::BeatMs * kbBeat::MissedBeats;
    Owner owner;
    kbBeatTimer timer(&owner, 1);
    timer.Start(kbBeat::BeatMs);
    long long last = NowMs();
    long long longestGap = 0;
    const long long start = last;
    bool keptThroughout = true;
    // Several times the watch's rearming, beating a little faster than a leader would.
    while (NowMs() - start < 3 * kbBeat::LeadEndsWithinMs)
    {
        kbBeat::Lead();
        const long long now = NowMs();
        longestGap = std::max(longestGap, now - last);
        last = now;
        PumpEvents(30);
        keptThroughout = keptThroughout && kbBeat::IsLeading() && timer.IsFollowingBeat() &&
                         !OwnTimerRuns(timer);
    }
    // A machine that stalled this loop for the missed beats may rightly have ended it.
    EXPECT_TRUE(keptThroughout || longestGap >= MissedMs) << longestGap;
    kbBeat::Lead();
    const long long lastBeat = NowMs();
    ASSERT_TRUE(PumpUntil([] { return !kbBeat::IsLeading(); }, 3000));
    const long long ended = NowMs() - lastBeat;
    EXPECT_GE(ended, MissedMs) << "it waited for the missed beats";
    // The bound, and what a busy machine may add to the loop's own lateness.
    EXPECT_LE(ended, kbBeat::LeadEndsWithinMs + 500);
    EXPECT_FALSE(timer.IsFollowingBeat());
    EXPECT_TRUE(OwnTimerRuns(timer));
}
} // namespace
