/*
 * Steps one patched fixture through its macros and parameter tests in 50 ms ticks and compares the
 * override bytes that reach a fake universe with values worked out by hand. The test class binds a
 * library type, patches it and puts the fixture in the pool; a test then starts a macro or a test
 * run and moves time on by calling OnTick. Byte reads the outcome, where -1 means the channel
 * carries no override. Solo and skip flags are set on the library's parameters and steer which
 * parameter a test run picks next.
 */
#include "TessraObjects/Fixtures/tsFixture.h"

#include <gtest/gtest.h>

#include "FixtureLibrary/kbLibMacro.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_fixture_macro_test
{

namespace
{
using namespace tsParameterLayer;
using fixture_fakes::FakeContext;
using fixture_fakes::FakeUniverse;
using fixture_fakes::TestLibrary;

// A Spot (Intensity, Pan, Pan fine, Zoom) at sACN 1 address 1, the universe fed with zeros.
class FixtureMacroTest : public fixture_fakes::FixtureShowTest
{
protected:
    void SetUp() override
    {
        // The library type comes before the patch because it supplies the parameters, which
        // UpdatePatch then binds to the channels the patch text names.
        m_Fixture = new tsFixture;
        m_Fixture->SetLibraryFixture(m_Library.Find("Spot", "Standard"));
        ASSERT_TRUE(m_Fixture->GetPatch().SetPatchTexts("s1.1", nullptr));
        m_Fixture->UpdatePatch();
        m_Context.m_Pool.Add(m_Fixture);
        // Until data arrive a channel reads as -1, so one received zero gives locks and fades a
        // level to work from.
        m_Universe.Receive(1, 0);
    }
    void TearDown() override
    {
        // The flags belong to the library's parameters, not to the fixture, so they are put back
        // here and do not carry over to later users of the same library.
        for (const auto& p : m_Fixture->GetParameters())
        {
            p->GetLibParameter()->SetTestSolo(false);
            p->GetLibParameter()->SetSkip(false);
        }
    }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Fixture->OnTick(50);
        }
    }
    // The index counts from 0 while Receive counts addresses from 1, so address 1 is Byte(0).
    int Byte(int index) { return m_Universe.GetChannelOverride(index); }
    kbLibParameter& Lib(int index) { return *m_Fixture->GetParameterAt(index)->GetLibParameter(); }

    tsFixture* m_Fixture = nullptr;
};

// Strobe: set Intensity 100, delay 100 ms, set Intensity to its highlight, release Intensity.
TEST_F(FixtureMacroTest, MacroRunsOneStepPerTickAndWaitsOutDelays)
{
    m_Fixture->StartMacro("Strobe", RunningMacro);
    EXPECT_EQ(Byte(0), 100) << "the first step runs at once";
    EXPECT_EQ(m_Fixture->GetStatus(), RunningMacro);
    struct Step
    {
        int byte;
        bool running;
    };
    const Step ticks[] = {
        {100, true}, // the delay step sets 100 ms
        {100, true}, // 50 ms left
        {200, true}, // due: the highlight value
        {-1, true},  // release
        {-1, false}, // past the last step
    };
    // The 100 ms delay takes three ticks: one reads the step, one leaves 50 ms, and the one that
    // runs it out performs the next step as well.
    for (size_t i = 0; i < std::size(ticks); ++i)
    {
        SCOPED_TRACE(i + 1);
        Tick();
        EXPECT_EQ(Byte(0), ticks[i].byte);
        EXPECT_EQ(m_Fixture->GetRunningMacro() != nullptr, ticks[i].running);
    }
    EXPECT_EQ(m_Fixture->GetStatus(), 0);

    // "all" sets every parameter; a loop never lets the macro end.
    m_Fixture->StartMacro("Flash", RunningMacro);
    EXPECT_EQ(Byte(0), 255);
    EXPECT_EQ(Byte(3), 255);
    Tick();
    EXPECT_EQ(Byte(3), -1);
    m_Fixture->StartMacro("Forever", RunningMacro);
    EXPECT_EQ(Byte(1), 128) << "the library default";
    Tick(20);
    EXPECT_NE(m_Fixture->GetRunningMacro(), nullptr);
    // An unknown name still ends the macro that was running, here the endless Forever.
    m_Fixture->StartMacro("Missing", RunningMacro);
    EXPECT_EQ(m_Fixture->GetRunningMacro(), nullptr);
}

TEST_F(FixtureMacroTest, OnlyTheLastDelayedRequestRuns)
{
    // 5000 ms is 100 ticks. The second request comes after 40 of them and starts the count over,
    // so the tick that would have completed the first request does nothing, and the macro starts
    // 39 + 1 ticks later.
    m_Fixture->RunMacro("Strobe", 5000, RunningMacro);
    Tick(40);
    m_Fixture->RunMacro("Strobe", 5000, RunningMacro);
    Tick(60);
    EXPECT_EQ(m_Fixture->GetRunningMacro(), nullptr) << "5 s after the first request";
    EXPECT_EQ(Byte(0), -1);
    Tick(39);
    EXPECT_EQ(m_Fixture->GetRunningMacro(), nullptr);
    Tick();
    EXPECT_NE(m_Fixture->GetRunningMacro(), nullptr) << "5 s after the second";
    EXPECT_EQ(Byte(0), 100);
}

TEST_F(FixtureMacroTest, DimmedMacroBringsTheIntensityBack)
{
    // The received 255 is the level the dimming starts from, as no layer holds the intensity yet.
    m_Universe.Receive(1, 255);
    // The fade and the delayed macro get the same 5000 ms, so the intensity reaches dark on tick
    // 100, just as the macro starts.
    m_Fixture->DimForMacro(false, 5000);
    m_Fixture->RunMacro("Strobe", 5000, RunningMacro);
    Tick(50);
    EXPECT_EQ(Byte(0), 128) << "fading dark: 255 - 127.5, truncated toward zero";
    Tick(50);
    EXPECT_EQ(Byte(0), 100) << "the macro has started";
    // Strobe ends on the fifth tick after its start: delay read, 50 ms left, highlight, release,
    // end. The way back takes its first step in that tick: 255 * 50 / 5000 = 2.55, cut to 2.
    Tick(5);
    EXPECT_EQ(m_Fixture->GetRunningMacro(), nullptr);
    EXPECT_EQ(Byte(0), 2) << "the macro released its layer; the way back starts in that tick";
    Tick(50);
    EXPECT_EQ(Byte(0), 130) << "back up over 5 s: 255 * 2550 / 5000";
    Tick(50);
    EXPECT_EQ(Byte(0), -1) << "and released";
}

TEST_F(FixtureMacroTest, ParameterTestSweepsOneParameterAtATime)
{
    Lib(3).SetTestSolo(true);
    // An index of -1 asks for the parameter sweep; 0 and up name a test macro of the library.
    m_Fixture->StartTest(-1, 50, false);
    EXPECT_EQ(m_Fixture->GetTestPeriod(), 10200);
    EXPECT_EQ(m_Fixture->GetCurrentTestParameter(), m_Fixture->GetParameterAt(3));
    EXPECT_EQ(Byte(3), 0);
    EXPECT_EQ(Byte(1), 128) << "the others sit at their defaults";
    // The sweep value is 510 * t / period, and 510 minus that in the second half. At 2550 ms this
    // is 127.5, cut to 127; at 5100 ms the 255 is held at 200; at 7650 ms it is 510 - 382 = 128.
    Tick(51);
    EXPECT_EQ(Byte(3), 127) << "a quarter of the period";
    Tick(51);
    EXPECT_EQ(Byte(3), 200) << "held at the limit";
    Tick(51);
    EXPECT_EQ(Byte(3), 128);
    Tick(50);
    EXPECT_EQ(Byte(3), 3) << "510 - 507 at 10150 of 10200 ms";
    EXPECT_EQ(m_Fixture->GetTestStatusText(), "Testing Zoom @ 3");
    // Tick 204 completes the period, since 204 * 50 = 10200, so the next parameter is chosen and
    // the sweep begins again at 0.
    Tick();
    EXPECT_EQ(m_Fixture->GetCurrentTestParameter(), m_Fixture->GetParameterAt(3)) << "solo";
    EXPECT_EQ(Byte(3), 0);

    Lib(3).SetTestSolo(false);
    Lib(2).SetTestSolo(true);
    m_Fixture->TogglePause();
    Tick(500);
    EXPECT_EQ(Byte(3), 0) << "paused";
    // Starting a test also lifts the pause, so the toggle that follows pauses the new run instead
    // of resuming it.
    m_Fixture->StartTest(-1, 100, false);
    m_Fixture->TogglePause();
    EXPECT_EQ(m_Fixture->GetTestStatusText(), "[Paused] Testing Pan Fine @ 0");
}

// The search begins after the given parameter, wraps round at the end and comes to the given one
// last. With everything skipped it returns the first parameter, not null.
TEST_F(FixtureMacroTest, NextTestParameter)
{
    tsFixture& f = *m_Fixture;
    EXPECT_EQ(f.GetNextTestParameter(nullptr), f.GetParameterAt(0));
    EXPECT_EQ(f.GetNextTestParameter(f.GetParameterAt(0)), f.GetParameterAt(1));
    Lib(1).SetSkip(true);
    Lib(2).SetSkip(true);
    EXPECT_EQ(f.GetNextTestParameter(f.GetParameterAt(0)), f.GetParameterAt(3));
    EXPECT_EQ(f.GetNextTestParameter(f.GetParameterAt(3)), f.GetParameterAt(0));
    Lib(0).SetSkip(true);
    EXPECT_EQ(f.GetNextTestParameter(f.GetParameterAt(3)), f.GetParameterAt(3)) << "the only one";
    Lib(3).SetSkip(true);
    EXPECT_EQ(f.GetNextTestParameter(f.GetParameterAt(3)), f.GetParameterAt(0)) << "all skipped";
}

TEST_F(FixtureMacroTest, StopTestReleasesEveryLayer)
{
    m_Universe.Receive(2, 90);
    // The lock holds the received 90. Releasing the Locked layer by itself would not remove it, so
    // the stop has to release all layers together.
    m_Fixture->GetParameterAt(1)->Lock();
    m_Fixture->StartTest(-1, 100, true);
    EXPECT_EQ(Byte(2), 255) << "inverted: 255 minus the default";
    m_Fixture->StopTest();
    EXPECT_EQ(m_Fixture->GetTestState(), tsFixture::TestStopped);
    for (const auto& p : m_Fixture->GetParameters())
    {
        EXPECT_EQ(p->GetActiveMask(), 0);
    }
    EXPECT_EQ(Byte(1), -1) << "the lock went too";
    EXPECT_EQ(m_Fixture->GetTestStatusText(), "");
}

// Pulse: set Intensity 255 over 1 s, delay 1 s, delay 1 s, set Intensity 0; speed 50: f = 1.02.
TEST_F(FixtureMacroTest, TestMacroScalesItsTimes)
{
    ASSERT_EQ(m_Library.m_Library.GetTestMacroCount(), 1);
    m_Fixture->StartTest(0, 50, false);
    EXPECT_EQ(m_Fixture->GetTestStatusText(), "Pulse");
    // This tick also reads the delay step, scaled to 1020 ms. Ticks 2 to 21 bring it down to 20
    // ms, tick 22 runs it out and passes over the second delay, and tick 23 sets 0.
    Tick();
    EXPECT_EQ(Byte(0), 25) << "the 1020 ms fade is stepped twice per tick: 255 * 100 / 1020";
    Tick(20);
    EXPECT_EQ(Byte(0), 255);
    Tick();
    EXPECT_EQ(Byte(0), 255) << "the second delay step is ignored";
    Tick();
    EXPECT_EQ(Byte(0), 0) << "the last set step";
    Tick(3);
    EXPECT_EQ(m_Fixture->GetRunningMacro(), nullptr);
    EXPECT_EQ(m_Fixture->GetTestState(), tsFixture::TestRunning) << "until stopped";
    m_Fixture->TogglePause();
    EXPECT_EQ(m_Fixture->GetTestStatusText(), "[Paused] Pulse");
    m_Fixture->StopTest();
    EXPECT_EQ(Byte(0), -1);

    m_Fixture->StartTest(5, 50, false);
    EXPECT_EQ(m_Fixture->GetRunningMacro(), nullptr) << "no such test macro";
}
} // namespace

} // namespace objects_fixture_macro_test
