#include "Object/kbBeatTimer.h"

#include <functional>
#include <map>
#include <memory>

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
} // namespace
