/*
 * Patches a one-parameter dimmer to a channel of sACN universe 7 in a real main window and follows
 * its value into a node's output port. The settings folders point at a scratch directory, the
 * window runs on a fake clock, and node and fixture both join the open pool. Each Tick then moves
 * the clock 50 ms and runs the window's timer work, which carries the fixture's value into the
 * port's SourceValues. There -1 marks a channel without an override. A second port on universe 8
 * shows that nothing spills over.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/NetworkItems/tsNetworkItemFactory.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "support/FakeClock.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
// A universe patch reaches the maker's nodes through the window's hand-off of the overrides.
class FixtureHandOffTest : public WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // Both variables have to be in place before the test builds the window, because the window
        // reads its settings while it is being made.
        setenv("XDG_CONFIG_HOME", m_Home.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_Home.File("data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // Destroy only queues the frame for deletion. Pumping events carries that out while
            // m_Clock, whose address the frame was given, still exists.
            m_Frame->Destroy();
            PumpEvents(50);
        }
    }
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            m_Clock.Advance(50);
            m_Frame->RunTick();
        }
    }
    /// An output port of the node sending sACN universe number in Single mode.
    static tsOutputPortProperty* OutputOn(tsVEKNode& node, int portIndex, int number)
    {
        auto* port = dynamic_cast<tsOutputPortProperty*>(node.Ports().At(portIndex));
        if (port != nullptr)
        {
            tsOutputPortSettings& v = port->EditSettings();
            v.mode = tsOutputPortProperty::Single;
            v.number[0] = number;
            v.type[0] = 0;
        }
        return port;
    }

    TempDir m_Home;
    FakeClock m_Clock;
    fixture_fakes::TestLibrary m_Library;
    tsMainFrame* m_Frame = nullptr;
};

TEST_F(FixtureHandOffTest, UniversePatchedIntensityReachesTheOutputPortOfThatUniverse)
{
    m_Frame = new tsMainFrame(nullptr, wxID_ANY, "Tessra v4", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_FRAME_STYLE, &m_Clock);
    ASSERT_NE(OpenPool(), nullptr);
    // The window read the library paths from the scratch settings: the test library again.
    m_Library.m_Library.SetLibraryPath(DataDir("Fixtures") + "/fixture.txt");
    m_Library.m_Library.SetCustomLibraryPath(wxString());
    tsVEKNode* node = tsNetworkItemFactory::CreateByClassName("tsVEKNodeBrisco");
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(node->IsVEKNode());
    OpenPool()->Add(node);
    // Ports 4 and 5 are the model's first two outputs.
    tsOutputPortProperty* patched = OutputOn(*node, 4, 7);
    tsOutputPortProperty* other = OutputOn(*node, 5, 8);
    ASSERT_NE(patched, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(patched->IsOutputActive());

    auto* fixture = new tsFixture;
    OpenPool()->Add(fixture);
    fixture->SetLibraryFixture(m_Library.Find("Dimmer"));
    ASSERT_EQ(fixture->GetParameters().size(), 1u);
    // Universe 7, channel 10 counted from one. SourceValues counts from zero, so the value is
    // expected at 9 and its free neighbours are checked at 8 and 10.
    ASSERT_TRUE(fixture->GetPatch().SetPatchTexts("s7.10", nullptr));
    fixture->UpdatePatch();
    ASSERT_NE(tsUniverse::Find(7, 0), nullptr) << "the patch made the universe";

    fixture->GetParameterAt(0)->SetControlValue(200, 0);
    EXPECT_EQ(patched->SourceValues().Get(9, 0), -1) << "handed off on the tick, not before";
    Tick(1);
    EXPECT_EQ(patched->SourceValues().Get(9, 0), 200);
    EXPECT_EQ(patched->SourceValues().Get(8, 0), -1) << "a channel without an override is free";
    EXPECT_EQ(patched->SourceValues().Get(10, 0), -1);
    EXPECT_EQ(other->SourceValues().Get(9, 0), -1) << "a port of another universe takes nothing";

    // A fade hands off every changed step; a release frees the channel again.
    fixture->GetParameterAt(0)->SetControlValue(0, 0);
    // The fade starts from the 0 set at once above. After one tick it stands at 255 * 50 / 1000 =
    // 12.75, which the port reports as 12.
    fixture->GetParameterAt(0)->SetControlValue(255, 1000);
    Tick(1);
    EXPECT_EQ(patched->SourceValues().Get(9, 0), 12) << "one 50 ms step of 1000 ms";
    fixture->ApplyLayerAction(0, -1, -1, 0);
    Tick(1);
    EXPECT_EQ(patched->SourceValues().Get(9, 0), -1);
}
} // namespace
