/*
 * Checks the timing and arithmetic of an animated value that is advanced by hand in steps of 50
 * ms, with no timer or window. The tests set a value or a target, call Step, and compare the
 * current value and whether the animation still runs. On the way the value is start plus delta
 * times elapsed over duration; at the end the target itself is taken.
 */
#include "Canvas/kbAnimatedFloat.h"

#include <gtest/gtest.h>

TEST(AnimatedFloat, ReachesTheTargetOnTheStepThatCompletesTheDuration)
{
    // The step count is the duration divided by 50, rounded up: 51 is not reached after 50, so it
    // needs a second step, while 30 ends in the first.
    struct Case
    {
        int duration;
        int stepsToTarget;
    } cases[] = {{400, 8}, {30, 1}, {50, 1}, {51, 2}, {1000, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.duration);
        kbAnimatedFloat v;
        v.Set(10.0F);
        v.AnimateTo(20.0F, c.duration);
        EXPECT_TRUE(v.IsRunning());
        EXPECT_FLOAT_EQ(v.GetFinalValue(), 20.0F);
        for (int i = 1; i < c.stepsToTarget; ++i)
        {
            EXPECT_TRUE(v.Step(50));
            EXPECT_LT(v.m_Current, 20.0F);
            EXPECT_TRUE(v.IsRunning());
        }
        EXPECT_TRUE(v.Step(50)); // the last step also answers true
        EXPECT_EQ(v.m_Current, 20.0F);
        EXPECT_FALSE(v.IsRunning());
        EXPECT_FALSE(v.Step(50));
        EXPECT_EQ(v.m_Current, 20.0F);
    }
}

TEST(AnimatedFloat, ProgressIsLinearInTime)
{
    kbAnimatedFloat v;
    v.AnimateTo(100.0F, 400);
    // One step is 50 / 400 of the way, so 100 * 0.125 = 12.5.
    v.Step(50);
    EXPECT_FLOAT_EQ(v.m_Current, 12.5F);
    v.Step(50);
    EXPECT_FLOAT_EQ(v.m_Current, 25.0F);
    EXPECT_EQ(v.GetElapsed(), 100);
}

TEST(AnimatedFloat, IdleValueIgnoresSteps)
{
    kbAnimatedFloat v;
    v.Set(3.0F);
    EXPECT_FALSE(v.Step(50));
    EXPECT_EQ(v.m_Current, 3.0F);
    EXPECT_EQ(v.GetFinalValue(), 3.0F);
}

TEST(AnimatedFloat, JumpDuringAnimationKeepsTheOldDeltaAndEndsOnTheNewTarget)
{
    for (bool useSet : {true, false})
    {
        SCOPED_TRACE(useSet ? "Set" : "AnimateTo 0");
        kbAnimatedFloat v;
        v.AnimateTo(100.0F, 200); // delta 100
        v.Step(50);
        if (useSet)
        {
            v.Set(10.0F);
        }
        else
        {
            v.AnimateTo(10.0F, 0);
        }
        EXPECT_EQ(v.m_Current, 10.0F);
        EXPECT_TRUE(v.IsRunning());
        // Fraction 0.5 of the old delta from the new start: Set moved the start to 10,
        // AnimateTo left it where the value was (25).
        v.Step(50);
        EXPECT_FLOAT_EQ(v.m_Current, useSet ? 60.0F : 75.0F);
        v.Step(50);
        v.Step(50);
        // With 200 elapsed the jump target is taken exactly, not start plus the old delta, which
        // would give 110 or 125.
        EXPECT_EQ(v.m_Current, 10.0F);
        EXPECT_FALSE(v.IsRunning());
    }
}

TEST(AnimatedFloat, NewTargetRestartsFromWhereTheValueIs)
{
    kbAnimatedFloat v;
    v.AnimateTo(100.0F, 400);
    v.Step(50);
    v.Step(50); // 25
    // The new run starts at 25 with delta -25, so half of its 100 ms gives 25 - 12.5 = 12.5.
    v.AnimateTo(0.0F, 100);
    EXPECT_EQ(v.GetElapsed(), 0);
    EXPECT_FLOAT_EQ(v.m_Start, 25.0F);
    v.Step(50);
    EXPECT_FLOAT_EQ(v.m_Current, 12.5F);
}
