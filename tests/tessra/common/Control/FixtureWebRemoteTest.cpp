/*
 * Drives one patched tsFixture through tsFixtureWebRemote and checks each call by its effect: the
 * note and its change event, the channel overrides in the fake universe, the test state and the
 * log callback. The steps build on each other, since the release has to undo what the macro set
 * and the pause needs a test that was started before it.
 */
#include "Control/tsFixtureWebRemote.h"

#include <gtest/gtest.h>

#include "Object/kbObjectEvents.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

namespace
{
using fixture_fakes::FakeContext;
using fixture_fakes::TestLibrary;

TEST(FixtureWebRemoteTest, RemoteCallsReachTheFixture)
{
    TestLibrary library;
    FakeContext context;
    auto* fixture = new tsFixture;
    fixture->SetLibraryFixture(library.Find("Spot", "Standard"));
    ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("s1.1", nullptr));
    fixture->UpdatePatch();
    context.m_Pool.Add(fixture);
    std::vector<wxString> logged;
    tsFixtureWebRemote remote(*fixture,
                              [&](const wxString& text, const kbObjectWithProperties* sender)
                              {
                                  EXPECT_EQ(sender, fixture);
                                  logged.push_back(text);
                              });

    EXPECT_EQ(remote.GetMacroNames(), (std::vector<std::string>{"Strobe", "Flash", "Forever"}));
    struct Listener : wxEvtHandler
    {
        int changes = 0;
    } listener;
    listener.Bind(kbEVT_PROPERTY_CHANGED, [&listener](wxCommandEvent&) { ++listener.changes; });
    // The listener is a local, so it is taken off the fixture again once the change has been
    // counted.
    fixture->AddReference(&listener);
    remote.SetNote("Lampe \xC3\xA9teinte");
    EXPECT_EQ(remote.GetNote(), "Lampe \xC3\xA9teinte");
    EXPECT_EQ(listener.changes, 1);
    fixture->RemoveReference(&listener);

    remote.RunMacro("Strobe", 0, tsParameterLayer::RunningMacro);
    // The patch s1.1 makes index 0 the fixture's first channel.
    EXPECT_EQ(context.Universe(0, 1).GetChannelOverride(0), 100);
    remote.ApplyLayerAction(0, -1, -1, 0);
    // The release action sends these same arguments; -1 reads as no override.
    EXPECT_EQ(context.Universe(0, 1).GetChannelOverride(0), -1);
    remote.StartTest(-1, 100, false);
    remote.TogglePause();
    EXPECT_EQ(fixture->GetTestState(), tsFixture::TestPaused);
    remote.StopTest();
    EXPECT_EQ(fixture->GetTestState(), tsFixture::TestStopped);
    remote.AddLogMessage("Webserver Test");
    EXPECT_EQ(logged, std::vector<wxString>{"Webserver Test"});
}
} // namespace
