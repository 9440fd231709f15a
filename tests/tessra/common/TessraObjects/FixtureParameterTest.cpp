/*
 * Sets, fades and releases the value layers of fixture parameters and checks which override byte
 * reaches a fake universe or node port. A parameter keeps a value per layer and a mask of the
 * active ones; the highest active layer decides what is written to the bound channel, and -1
 * stands for no value. Fades advance with the fixture's ticks, and a fading release heads for the
 * value the universe receives. The later tests follow the binding from patch to channel when the
 * patch moves, names a node, holds address 0 or goes away with its fixture.
 */
#include "TessraObjects/Fixtures/tsFixtureParameter.h"

#include <gtest/gtest.h>

#include "FixtureLibrary/kbLibFixture.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_fixture_parameter_test
{

namespace
{
using namespace tsParameterLayer;
using fixture_fakes::FakeContext;
using fixture_fakes::FakeUniverse;
using fixture_fakes::TestLibrary;

// One fixture of the test library patched at sACN 1, address 1, in the fake show.
class FixtureParameterTest : public fixture_fakes::FixtureShowTest
{
protected:
    // The fixture's 50 ms main-timer ticks.
    void Tick(tsFixture& f, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            f.OnTick(50);
        }
    }
    // The index counts from 0, Receive counts addresses from 1; -1 means that no override is set.
    int Byte(int index) { return m_Universe.GetChannelOverride(index); }
};

// From lowest to highest the layers rank Locked, Controlled, Running Test, Highlight, Running
// Macro. A value set on a covered layer is stored and comes out once the layers above it have
// left.
TEST_F(FixtureParameterTest, PriorityDecidesTheValueInForce)
{
    tsFixture& f = Make("Spot", "Standard");
    tsFixtureParameter& p = *f.GetParameterAt(0);
    EXPECT_EQ(p.GetTopLayer(All), None);
    EXPECT_EQ(p.GetLayerValue(All), -1);

    // Lock takes over the value received at that moment, so the data must arrive first.
    m_Universe.Receive(1, 100);
    p.Lock();
    EXPECT_EQ(Byte(0), 100);
    p.SetControlValue(50, 0);
    EXPECT_EQ(Byte(0), 50) << "a Controlled value beats a Locked one";
    p.ApplyHighlightValue(Highlight);
    EXPECT_EQ(Byte(0), 200);
    p.SetTestValue(30, 0);
    EXPECT_EQ(Byte(0), 200) << "Highlight beats Running Test";
    p.SetMacroValue(10);
    EXPECT_EQ(Byte(0), 10);
    EXPECT_EQ(p.GetTopLayer(All), RunningMacro);
    // The argument limits the search to the named layers, so a covered layer can still be asked
    // for.
    EXPECT_EQ(p.GetTopLayer(Controlled | Locked), Controlled);
    EXPECT_EQ(p.GetLayerValue(Locked), 100);

    // Setting -1 releases the macro layer, and the Highlight value below it shows again.
    p.SetMacroValue(-1);
    EXPECT_EQ(Byte(0), 200);
    p.Release(Highlight, 0);
    EXPECT_EQ(Byte(0), 30);
    p.Release(RunningTest, 0);
    EXPECT_EQ(Byte(0), 50);
    p.Release(Controlled, 0);
    EXPECT_EQ(Byte(0), 100) << "releasing Controlled brings the lock back";

    const int writes = m_Universe.m_Writes;
    p.Release(Locked, 0);
    EXPECT_EQ(Byte(0), 100) << "the Locked layer leaves only with all layers";
    EXPECT_EQ(m_Universe.m_Writes, writes + 1) << "but the value is sent again";
}

TEST_F(FixtureParameterTest, ReleaseOfAllLayers)
{
    tsFixture& f = Make("Spot", "Standard");
    tsFixtureParameter& p = *f.GetParameterAt(0);
    m_Universe.Receive(1, 100);
    p.Lock();
    p.ApplyHighlightValue(Highlight);
    p.SetMacroValue(20);
    p.SetControlValue(50, 0);
    p.Release(ReleaseAll, 0);
    EXPECT_EQ(p.GetActiveMask(), 0);
    EXPECT_EQ(Byte(0), -1) << "the override is cleared";
    EXPECT_EQ(p.GetControlValue(), -1);
    EXPECT_EQ(p.GetHighlightValue(), 200) << "other values stay, inactive";

    // With a time the Highlight layer stays in force and Controlled fades underneath.
    p.ApplyHighlightValue(Highlight);
    p.SetControlValue(200, 0);
    // The received value is the target of the fading release. It is set to 0 here so that the way
    // down from 200 passes 100 after 10 of the 20 ticks.
    m_Universe.Receive(1, 0);
    p.Release(ReleaseAll, 1000);
    EXPECT_EQ(p.GetTopLayer(All), Highlight);
    EXPECT_TRUE(p.IsControlFadeRunning());
    Tick(f, 10);
    EXPECT_EQ(p.GetControlValue(), 100) << "200 down to the received 0, half way";
    EXPECT_EQ(Byte(0), 200);
    Tick(f, 10);
    EXPECT_EQ(p.GetActiveMask(), Highlight) << "Controlled has left at the end";
    EXPECT_EQ(Byte(0), 200);
}

// SetControlValue(255, 1000) from 0, stepped by the fixture's 50 ms ticks.
TEST_F(FixtureParameterTest, FadeWritesEveryStep)
{
    tsFixture& f = Make("Dimmer");
    tsFixtureParameter& p = *f.GetParameterAt(0);
    // Nothing has been received, so a Controlled value of 0 gives the fade a defined start.
    p.SetControlValue(0, 0);
    p.SetControlValue(255, 1000);
    EXPECT_EQ(Byte(0), 0);
    EXPECT_EQ(f.GetFadeTimeRemaining(), 1000);
    // Step n is 255 * 50n / 1000 = 12.75n with the fraction cut: 12.75 gives 12, 25.5 gives 25,
    // 38.25 gives 38. Working from the start value each time keeps the cut fractions from adding
    // up, so step 20 lands on 255 exactly.
    const int expected[] = {12,  25,  38,  51,  63,  76,  89,  102, 114, 127,
                            140, 153, 165, 178, 191, 204, 216, 229, 242, 255};
    for (int step = 0; step < 20; ++step)
    {
        SCOPED_TRACE(step + 1);
        const int writes = m_Universe.m_Writes;
        f.OnTick(50);
        EXPECT_EQ(Byte(0), expected[step]);
        EXPECT_EQ(m_Universe.m_Writes, writes + 1);
    }
    EXPECT_FALSE(p.IsControlFadeRunning());
    EXPECT_EQ(f.GetFadeTimeRemaining(), 0);
    const int writes = m_Universe.m_Writes;
    Tick(f, 3);
    EXPECT_EQ(m_Universe.m_Writes, writes) << "no writes once the fade counter has run out";
}

// When start and target are equal no fade is started. A timed release then drops its layer at once
// instead of holding it for the full 1000 ms.
TEST_F(FixtureParameterTest, FadeWithNothingToFadeActsAtOnce)
{
    tsFixture& f = Make("Dimmer");
    tsFixtureParameter& p = *f.GetParameterAt(0);
    p.SetControlValue(80, 0);
    p.SetControlValue(80, 1000);
    EXPECT_FALSE(p.IsControlFadeRunning());
    EXPECT_EQ(Byte(0), 80);

    // Release with a time when the value already equals the received one.
    m_Universe.Receive(1, 80);
    p.Release(Controlled, 1000);
    EXPECT_FALSE(p.IsControlFadeRunning());
    EXPECT_EQ(p.GetActiveMask(), 0);
    EXPECT_EQ(Byte(0), -1);
}

TEST_F(FixtureParameterTest, FadingReleaseFollowsTheReceivedValue)
{
    tsFixture& f = Make("Dimmer");
    tsFixtureParameter& p = *f.GetParameterAt(0);
    m_Universe.Receive(1, 0);
    p.SetControlValue(200, 0);
    f.UpdateStatus();
    EXPECT_EQ(f.GetStatus(), Controlled);
    // A value of -1 with a time is a fading release: the layer stays active until the fade ends.
    p.SetControlValue(-1, 500);
    Tick(f, 5);
    EXPECT_EQ(Byte(0), 100) << "200 towards 0, half way";
    // The fade keeps its start value and elapsed time and is worked out anew against the changed
    // target, so the byte jumps from 100 to 233 in one tick.
    m_Universe.Receive(1, 255);
    f.OnTick(50);
    EXPECT_EQ(Byte(0), 233) << "the target follows the channel: 200 + 55 * 300 / 500";
    Tick(f, 4);
    EXPECT_EQ(p.GetActiveMask(), 0);
    EXPECT_EQ(Byte(0), -1);
    EXPECT_EQ(f.GetStatus(), 0) << "status recomputed when the layer left";
}

TEST_F(FixtureParameterTest, NothingToReadWritesNothing)
{
    tsFixture& f = Make("Spot", "Standard");
    tsFixtureParameter& pan = *f.GetParameterAt(1);
    int writes = m_Universe.m_Writes;
    pan.ApplyHighlightValue(Highlight);
    EXPECT_EQ(pan.GetActiveMask(), 0);
    EXPECT_EQ(m_Universe.m_Writes, writes) << "no library highlight: nothing at all";

    tsFixtureParameter& intensity = *f.GetParameterAt(0);
    // A lock that finds no value leaves its layer inactive, so there is nothing to send.
    intensity.Lock();
    EXPECT_EQ(intensity.GetLockedValue(), -1) << "the universe never carried data";
    EXPECT_EQ(intensity.GetActiveMask(), 0);
    EXPECT_EQ(m_Universe.m_Writes, writes);
    EXPECT_EQ(intensity.ReadPatchedChannel(true), -1);
    EXPECT_EQ(intensity.GetBoundChannelValue(), -1);
    m_Universe.Receive(2, 7);
    EXPECT_EQ(pan.ReadPatchedChannel(true), 7);
    EXPECT_EQ(pan.GetBoundChannelValue(), 7);
}

TEST_F(FixtureParameterTest, DefaultsAndTestLayerFades)
{
    tsFixture& f = Make("Spot", "Standard");
    tsFixtureParameter& pan = *f.GetParameterAt(1);
    pan.ApplyDefaultValue(Controlled, 0, false);
    EXPECT_EQ(Byte(1), 128);
    pan.SetTestValue(228, 200);
    EXPECT_EQ(Byte(1), 128) << "the test fade starts from the value in force";
    // StepFades is called directly, without the fixture's tick, so its argument is the whole time
    // step: 128 + 100 * 50 / 200 = 153, and the other 150 ms complete the fade.
    pan.StepFades(50);
    EXPECT_EQ(Byte(1), 153);
    pan.StepFades(150);
    EXPECT_EQ(Byte(1), 228);
    EXPECT_FALSE(pan.IsTestFadeRunning());
    pan.ApplyDefaultValue(RunningTest, 0, true);
    EXPECT_EQ(Byte(1), 128);
    // The test layer has to leave first, since it outranks Controlled and would hide the next
    // fade. That one runs from 0 to 128 in 400 ms and gives 128 * 100 / 400 = 32 after 100 ms.
    pan.SetTestValue(-1, 0);
    pan.SetControlValue(0, 0);
    pan.ApplyDefaultValue(Controlled, 400, false);
    pan.StepFades(100);
    EXPECT_EQ(Byte(1), 32);
}

TEST_F(FixtureParameterTest, ChannelIndexFollowsThePatch)
{
    tsFixture& f = Make("Spot", "Standard", "s1.10");
    f.GetParameterAt(0)->SetControlValue(1, 0);
    f.GetParameterAt(2)->SetControlValue(3, 0);
    EXPECT_EQ(Byte(9), 1) << "address 10, offset 0";
    EXPECT_EQ(Byte(11), 3) << "address 10, offset 2";
    EXPECT_EQ(f.GetParameterAt(2)->GetBoundChannel(), 11);
    EXPECT_TRUE(m_Universe.HasFixture(&f));

    // Moving the patch takes the values along and clears the old channels.
    ASSERT_TRUE(f.GetPatch().SetPatchTexts("s2.1", nullptr));
    f.UpdatePatch();
    // The values are kept by the parameters, not by the channels: at address 1 the offsets 0 and 2
    // are written again at indexes 0 and 2 of the new universe.
    FakeUniverse& second = m_Context.Universe(0, 2);
    EXPECT_EQ(Byte(9), -1);
    EXPECT_EQ(Byte(11), -1);
    EXPECT_EQ(second.GetChannelOverride(0), 1);
    EXPECT_EQ(second.GetChannelOverride(2), 3);
    EXPECT_TRUE(second.HasFixture(&f));
}

TEST_F(FixtureParameterTest, NodePatchWritesEveryNodeWithTheId)
{
    // Two nodes share ID 20 and both must get the value; the node with ID 21 must stay untouched.
    // Port B is index 1.
    auto& a = m_Context.AddNode(20, 4);
    auto& b = m_Context.AddNode(20, 2);
    auto& other = m_Context.AddNode(21, 4);
    tsFixture& f = Make("Spot", "Standard", "20.B.5");
    f.GetParameterAt(1)->SetControlValue(77, 0);
    EXPECT_EQ(a.ports[1][5], 77) << "address 5 + offset 1 - 1";
    EXPECT_EQ(b.ports[1][5], 77);
    EXPECT_EQ(other.ports[1][5], -1);
    f.GetParameterAt(1)->Release(Controlled, 0);
    EXPECT_EQ(a.ports[1][5], -1);
    EXPECT_EQ(m_Universe.m_Writes, 0) << "nothing reaches a universe";
}

TEST_F(FixtureParameterTest, AddressZeroIsNoChannel)
{
    tsFixture& f = Make("Dimmer");
    EXPECT_FALSE(f.GetPatch().SetPatchTexts("s1.0", nullptr));
    // A refused text does not keep the earlier address 1; the part reads as unpatched.
    EXPECT_EQ(f.GetPatch().GetPartAddress(0), -1);
    // A show file may still carry address 0: the parameter writes nowhere.
    f.GetPatch().GetPart(0)->m_Address = 0;
    f.UpdatePatch();
    const int writes = m_Universe.m_Writes;
    f.GetParameterAt(0)->SetControlValue(255, 0);
    EXPECT_EQ(m_Universe.m_Writes, writes);
    EXPECT_EQ(f.GetParameterAt(0)->ReadPatchedChannel(true), -1);
}

TEST_F(FixtureParameterTest, DeletingTheFixtureClearsItsOverrides)
{
    tsFixture& f = Make("Spot", "Standard");
    f.GetParameterAt(0)->SetControlValue(9, 0);
    f.GetParameterAt(3)->SetControlValue(8, 0);
    // After the removal f serves just as an address to look up, as the fixture itself may be gone.
    m_Context.m_Pool.Remove(&f, false, true, true);
    EXPECT_EQ(Byte(0), -1);
    EXPECT_EQ(Byte(3), -1);
    EXPECT_FALSE(m_Universe.HasFixture(&f));
}
} // namespace

} // namespace objects_fixture_parameter_test
