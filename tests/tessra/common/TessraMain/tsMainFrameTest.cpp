#include "TessraMain/tsMainFrame.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "TessraMain/tsArtPollReplyEvent.h"
#include "TessraMain/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "Socket/tsVeknetSocket.h"
#include "TessraMain/tsRequestUniverseEvent.h"
#include "platform/DatagramSocket.h"
#include "support/FakeClock.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using namespace testing_support;

namespace
{
const char* const kVeknetError =
    "Error initializing VEK-Net socket.\nThere might be another Tessra application running.\n"
    "Another solution might be to switch of your Firewall and restart your computer.";

class tsMainFrameTest : public WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // The window reads and writes the user's settings: keep them in a scratch folder.
        setenv("XDG_CONFIG_HOME", m_home.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", m_home.File("data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_frame != nullptr)
        {
            m_frame->Destroy();
            PumpEvents(50);
        }
    }
    void Build()
    {
        m_frame = new tsMainFrame(nullptr, wxID_ANY, "Tessra v4", wxDefaultPosition, wxDefaultSize,
                                  wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER, &m_clock);
    }
    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            m_clock.Advance(50);
            m_frame->RunTick();
        }
    }

    TempDir m_home;
    FakeClock m_clock;
    ScriptedMessageSink m_sink;
    tsMainFrame* m_frame = nullptr;
};
} // namespace

TEST(tsMainFrameTitle, NamesTheShowAndTheRdmState)
{
    struct Case
    {
        const char* path;
        bool rdm;
        const char* title;
    };
    const Case cases[] = {
        {"", false, "Tessra v4 by VEK lighting"},
        {"/shows/Gala.tsl", true, "Tessra v4 by VEK lighting - Gala [RDM Enabled]"},
        {"/shows/", false, "Tessra v4 by VEK lighting - New File"},
        {"relative/Club.night.tsl", false, "Tessra v4 by VEK lighting - Club.night"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tsMainFrame::ComposeTitle(c.path, c.rdm), c.title);
    }
    EXPECT_EQ(tsMainFrame::ShowFileName(""), "");
}

TEST_F(tsMainFrameTest, StartsWithTitleMenusPanesAndTimer)
{
    Build();
    m_frame->Show();
    PumpEvents(200);
    EXPECT_TRUE(m_sink.Shown().empty());
    EXPECT_EQ(gMainFrame, m_frame);
    EXPECT_EQ(m_frame->GetTitle(), "Tessra v4 by VEK lighting");
    EXPECT_TRUE(m_frame->IsMainTimerRunning());

    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* titles[] = {"&File", "&Edit",      "&View",   "&Layout",
                            "&RDM",  "&Utilities", "&Window", "&Help"};
    ASSERT_EQ(bar->GetMenuCount(), 8u);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);
    }
    wxMenuItem* print = bar->FindItem(wxID_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->GetItemLabelText(), "Print");
    wxMenuItem* load7 = bar->FindItem(6075);
    ASSERT_NE(load7, nullptr);
    EXPECT_EQ(load7->GetItemLabelText(), "Load Layout #7");
    EXPECT_EQ(load7->GetHelp(), "Load the Layout with shortcut 7");

    for (const char* pane : {"ToolBar", "Resource Tree", "PropertyGrid", "Log", "ControlPanel"})
    {
        SCOPED_TRACE(pane);
        const wxAuiPaneInfo& info = m_frame->GetDockingManager().GetPane(pane);
        ASSERT_TRUE(info.IsOk());
        EXPECT_TRUE(info.IsShown());
    }
    EXPECT_FALSE(m_frame->GetDockingManager().GetPane("ChatPanel").IsShown());

    // Commands without their code yet stay disabled; the built ones are enabled.
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(50);
    EXPECT_TRUE(bar->IsEnabled(wxID_EXIT));
    EXPECT_TRUE(bar->IsEnabled(wxID_PREFERENCES));

    SaveScreenshot("tessrav4-main-window", m_frame);
}

TEST_F(tsMainFrameTest, PollsOncePerSecondAndListsEveryFiveSeconds)
{
    Build();
    Tick(200); // 10 s
    EXPECT_EQ(m_frame->GetNetworkInput().ArtPollsAsked(), 10);
    ASSERT_NE(m_frame->GetMakerSocket(), nullptr);
    EXPECT_EQ(m_frame->GetMakerSocket()->Polls(), 10);
    EXPECT_EQ(m_frame->GetMakerSocket()->VlanLists(), 2);
    EXPECT_EQ(m_frame->GetMakerSocket()->UniverseLists(), 2);
}

TEST_F(tsMainFrameTest, RdmChangeReachesTheTitleAtTheNextSecond)
{
    Build();
    gRdmEnabled = true;
    Tick(10);
    EXPECT_EQ(m_frame->GetTitle(), "Tessra v4 by VEK lighting");
    Tick(10);
    EXPECT_EQ(m_frame->GetTitle(), "Tessra v4 by VEK lighting [RDM Enabled]");
    gRdmEnabled = false;
}

TEST_F(tsMainFrameTest, TakenMakerPortShowsTheErrorOnceAndRunsWithoutTimer)
{
    platform::UdpSocket other;
    platform::UdpSocket::Options options;
    options.port = tsVeknetSocket::Port;
    options.reuseAddress = false;
    ASSERT_TRUE(other.Open(options)) << other.LastError();

    Build();
    ASSERT_EQ(m_sink.Shown().size(), 1u);
    EXPECT_EQ(m_sink.Shown()[0].text, kVeknetError);
    EXPECT_EQ(m_sink.Shown()[0].caption, "Message");
    EXPECT_NE(m_sink.Shown()[0].style & wxOK, 0);
    EXPECT_FALSE(m_frame->IsMainTimerRunning());
    // The window is still there for documents and its log works.
    ASSERT_NE(gLog, nullptr);
    gLog->AddMessage("still running");
    EXPECT_EQ(gLog->RowCount(), 1);
}

TEST_F(tsMainFrameTest, UniverseRequestsCreateEachUniverseOnce)
{
    Build();
    for (int i = 0; i < 100; ++i)
    {
        tsRequestUniverseEvent request(5, tsRequestUniverseEvent::TypeArtNet);
        m_frame->ProcessWindowEvent(request);
    }
    tsRequestUniverseEvent sacn(5, tsRequestUniverseEvent::TypeSacn);
    wxQueueEvent(m_frame, sacn.Clone());
    PumpEvents(20);
    const auto& universes = m_frame->GetShow().Universes();
    ASSERT_EQ(universes.size(), 2u);
    EXPECT_EQ(universes[0].name, "5 Art-Net");
    EXPECT_FLOAT_EQ(universes[0].position.x, 50.0f);
    EXPECT_EQ(universes[1].name, "5 sACN");
    EXPECT_FLOAT_EQ(universes[1].position.x, 100.0f);

    gNetworkInputSuspended = true;
    tsRequestUniverseEvent dropped(9, tsRequestUniverseEvent::TypeSacn);
    m_frame->ProcessWindowEvent(dropped);
    const std::uint8_t reply[239] = {'A', 'r', 't', '-', 'N', 'e', 't'};
    tsArtPollReplyEvent pollReply(0xC6120002, reply);
    m_frame->ProcessWindowEvent(pollReply);
    gNetworkInputSuspended = false;
    EXPECT_EQ(m_frame->GetShow().Universes().size(), 2u);
    EXPECT_TRUE(m_frame->GetShow().NetworkItems().empty());

    m_frame->ProcessWindowEvent(pollReply);
    m_frame->ProcessWindowEvent(pollReply);
    ASSERT_EQ(m_frame->GetShow().NetworkItems().size(), 1u);
    EXPECT_EQ(m_frame->GetShow().NetworkItems()[0].name, "198.18.0.2");
}
