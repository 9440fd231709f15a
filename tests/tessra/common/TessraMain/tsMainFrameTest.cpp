/*
 * Runs a real main window and checks it from start to close: menus, panes and layouts, the network
 * sockets, the universes and network items made from what they hear, and the programming of nodes.
 * A test builds the window, lets time pass with Tick (50 ms of the main timer each) or lets queued
 * events and input through with PumpEvents and PumpUntil, then reads the window, the open show's
 * lists or a loopback socket. Devices are played by sockets on other loopback addresses. Settings
 * and flags such as gSettings, gRdmEnabled and gNetworkInputSuspended are global, so tests that
 * change them set them again before they end.
 */
#include "Show/tsShowFile.h"
#include "TessraMain/tsMainFrame.h"

#include <algorithm>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "MainFrameFixture.h"
#include "TessraMain/tsArtPollReplyEvent.h"
#include "TessraMain/tsCommandTable.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "Protocol/tsArtNetCodec.h"
#include "Socket/tsArtNetSocket.h"
#include "Socket/tsVEKNetTakeOverThread.h"
#include "Protocol/tsVeknetCodec.h"
#include "Socket/tsVeknetSocket.h"
#include "Panes/tsPropertyGridWithPool.h"
#include "Panes/tsResourceTree.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraMain/tsRequestUniverseEvent.h"
#include "TessraMain/tsLayout.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "tessra/common/Protocol/ConsolePackets.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeV2.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "Protocol/tsPsnCodec.h"
#include "Theme/tsButton.h"
#include "ToolBar/tsToolBar.h"
#include "ToolBar/tsToolBarItem.h"
#include "platform/DatagramSocket.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
// The taken-port test compares the whole message with this, line breaks included, so a change to
// the window's wording has to be made here too.
const char* const kVeknetError =
    "Error initializing VEK-Net socket.\nThere might be another Tessra application running.\n"
    "Another solution might be to switch of your Firewall and restart your computer.";

class tsMainFrameTest : public main_frame_test::MainFrameFixture
{
protected:
    // Called by each test itself instead of by a common set-up, so that a test can prepare
    // something first, as the taken-port test does when it occupies the port.
    void Build() { BuildFrame(wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER); }

    /// The universe list's member of that type and number, or null.
    static tsUniverse* ListedUniverse(int type, int number)
    {
        // A missing list counts as "not found", which lets a test call this repeatedly while it
        // waits for a universe to appear.
        return OpenUniverses() != nullptr
                   ? tsUniverse::FindInList(OpenUniverses()->GetObjects(), type, number)
                   : nullptr;
    }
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
    // Only the folder and the last extension are cut off, so "relative/Club.night.tsl" keeps
    // "Club.night". A path that ends in a slash has no file name and reads "New File", while an
    // empty path drops the show part of the title altogether.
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
    EXPECT_EQ(tsShowFile::DisplayName(""), "");
}

TEST(tsCommandTableAltShortcut, FindsTheItemOfEachLetterInEitherCase)
{
    // The refused keys are a letter without a shortcut, a digit, a function key, whose code lies
    // beyond the characters, and zero. For these the lookup must return null, which the check
    // below turns into id 0.
    const struct
    {
        int key;
        int id; // 0: none
    } cases[] = {{'u', 6026}, {'U', 6026}, {'t', 6053}, {'V', 6054}, {'s', 6055},
                 {'q', 0},    {'1', 0},    {WXK_F1, 0}, {0, 0}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.key);
        const tsCommand* command = tsCommandTable::FindAltShortcut(k.key);
        EXPECT_EQ(command != nullptr ? command->id : 0, k.id);
    }
}

TEST_F(tsMainFrameTest, StartsWithTitleMenusPanesAndTimer)
{
    Build();
    m_Frame->Show();
    PumpEvents(200);
    // A normal start shows no message. A maker's socket that could not be opened would be reported
    // here, as the taken-port test expects.
    EXPECT_TRUE(m_Sink.Shown().empty());
    EXPECT_EQ(gMainFrame, m_Frame);
    EXPECT_EQ(m_Frame->GetTitle(), "Tessra v4 by VEK lighting");
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());

    wxMenuBar* bar = m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const char* titles[] = {"&File", "&Edit",      "&View",   "&Layout",
                            "&RDM",  "&Utilities", "&Window", "&Help"};
    // Fatal, because the loop below asks for the labels of exactly eight menus.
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
        const wxAuiPaneInfo& info = m_Frame->GetDockingManager().GetPane(pane);
        // The docking manager answers an unknown name with an invalid pane info instead of null,
        // so IsOk has to hold before IsShown says anything about the pane.
        ASSERT_TRUE(info.IsOk());
        EXPECT_TRUE(info.IsShown());
    }
    EXPECT_FALSE(m_Frame->GetDockingManager().GetPane("ChatPanel").IsShown());

    // Commands without their code yet stay disabled; the built ones are enabled.
    m_Frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    PumpEvents(50);
    EXPECT_TRUE(bar->IsEnabled(wxID_EXIT));
    EXPECT_TRUE(bar->IsEnabled(wxID_PREFERENCES));

    SaveScreenshot("tessrav4-main-window", m_Frame);
}

TEST_F(tsMainFrameTest, WorkspaceShowsPanelZeroAndTheGridFollowsTheSelection)
{
    Build();
    m_Frame->Show();
    PumpEvents(200);
    auto* panel = dynamic_cast<tsTabPanel*>(m_Frame->GetTabPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "0");
    const wxAuiPaneInfo& centre = m_Frame->GetDockingManager().GetPane("0");
    ASSERT_TRUE(centre.IsOk());
    EXPECT_TRUE(centre.IsShown());
    EXPECT_EQ(centre.window, panel);
    std::vector<wxString> captions;
    for (size_t i = 0; i < panel->GetPageCount(); ++i)
    {
        captions.push_back(panel->GetPageText(i));
    }
    // The range taken below starts four from the end, so fewer captions would put its iterator
    // before the beginning. The last four tabs are the three lists and then "+"; pages before them
    // may vary in number.
    ASSERT_GE(captions.size(), 4u);
    EXPECT_EQ(captions.back(), "+");
    const std::vector<wxString> lists(captions.end() - 4, captions.end() - 1);
    EXPECT_EQ(lists, (std::vector<wxString>{"Fixtures", "Universes", "Network Items"}));
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Plan View"), captions.end());
    EXPECT_EQ(panel->GetPageText(static_cast<size_t>(panel->GetSelection())), "Plan View");

    ASSERT_NE(gPropertyGrid, nullptr);
    EXPECT_EQ(m_Frame->GetDockingManager().GetPane("PropertyGrid").window, gPropertyGrid);
    // Universes are made by sending the window request events, which it handles before
    // ProcessWindowEvent returns. Two are made so that the grid has one to leave out when only the
    // second is selected.
    for (int number : {1, 2})
    {
        tsRequestUniverseEvent request(number, tsRequestUniverseEvent::TypeSacn);
        m_Frame->ProcessWindowEvent(request);
    }
    PumpEvents(50);
    tsUniverse* second = ListedUniverse(tsRequestUniverseEvent::TypeSacn, 2);
    ASSERT_NE(second, nullptr);
    second->SetSelected(true);
    // Selecting an object only marks the grid for a rebuild that happens later from the event
    // loop. Reading the shown objects without this wait would still give the old selection.
    PumpUntil([] { return !gPropertyGrid->IsRebuildPending(); }, 1000);
    ASSERT_EQ(gPropertyGrid->GetShownObjects().size(), 1u);
    EXPECT_EQ(gPropertyGrid->GetShownObjects()[0], second);
    second->SetSelected(false);
    PumpUntil([] { return !gPropertyGrid->IsRebuildPending(); }, 1000);
    EXPECT_TRUE(gPropertyGrid->GetShownObjects().empty());
    SaveScreenshot("main_window_full", m_Frame);

    // The built-in layout again: a new panel "0", the grid kept.
    wxCommandEvent load(wxEVT_MENU);
    m_Frame->OnLoadDefaultLayout(load);
    PumpEvents(50);
    // Loading the layout replaces the panel, so the earlier pointer must not be used from here on
    // and the panel is fetched from the window again.
    auto* again = dynamic_cast<tsTabPanel*>(m_Frame->GetTabPanel());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), "0");
    EXPECT_NE(gPropertyGrid, nullptr);
}

TEST_F(tsMainFrameTest, CtrlDigitAppliesTheLayoutsOfThatShortcut)
{
    Build();
    m_Frame->Show();
    PumpEvents(200);
    auto* layout = new tsLayout(&m_Frame->GetDockingManager(), "Stage");
    layout->SetShortcut(3);
    OpenPool()->Add(layout, false);

    // The command id is 6068 plus the shortcut, so 6071 loads shortcut 3, which the layout above
    // has, just as 6075 is "Load Layout #7". Id 6072 finds no layout and must report 0. The
    // repeated 6071 shows that the count belongs to the last command and is no running total, and
    // that a layout can be applied again.
    for (const auto& [id, applied] : {std::pair{6071, 1}, std::pair{6072, 0}, std::pair{6071, 1}})
    {
        SCOPED_TRACE(id);
        wxCommandEvent command(wxEVT_MENU, id);
        m_Frame->OnLoadLayout(command);
        PumpEvents(100);
        EXPECT_EQ(m_Frame->GetLayoutsLastApplied(), applied);
        // The layout's panel "0" stands again, docked, with its tabs.
        auto* panel = dynamic_cast<tsTabPanel*>(m_Frame->GetDockingManager().GetPane("0").window);
        ASSERT_NE(panel, nullptr);
        EXPECT_GE(panel->GetPageCount(), 4u);
    }
}

namespace
{
/// One blocking HTTP exchange with 127.0.0.1:port; what came back (empty on failure).
std::string FetchLoopback(int port, const std::string& request)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
    {
        return {};
    }
    // Limits each recv to ten seconds, so a server that stays silent ends the loop below instead
    // of blocking the thread for good. The caller's wait of 15 seconds is longer, so it outlasts
    // one such timeout.
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // A send that takes only part of the request counts as a failure and leaves the reply empty.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size()))
    {
        char buffer[4096];
        // Reads until the peer closes the connection (0) or an error or the time limit occurs
        // (-1). What arrived before that is kept, so a connection left open costs time but not the
        // page.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        {
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return reply;
}
} // namespace

TEST_F(tsMainFrameTest, WebRemoteStartsOnTheFirstTickAndServesThePage)
{
    Build();
    // Set after the window is built and still in time, because the web server is made on the first
    // tick and not by the constructor.
    gSettings.EnableWebServer = true;
    gSettings.DefaultWebServerPort = 18089;
    EXPECT_EQ(m_Frame->GetWebRemote(), nullptr); // nothing listens before the window runs
    Tick(1);
    ASSERT_NE(m_Frame->GetWebRemote(), nullptr);
    ASSERT_TRUE(m_Frame->GetWebRemote()->GetController().IsRunning());
    // The exchange blocks, so it runs on a thread of its own while this one goes on pumping the
    // window's events.
    auto reply = std::async(std::launch::async, FetchLoopback, 18089,
                            std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    ASSERT_TRUE(PumpUntil(
        [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
        15000));
    const std::string page = reply.get();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the reply begins with the status line.
    EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page.substr(0, 200);
    EXPECT_NE(page.find("<html"), std::string::npos);
    gSettings.EnableWebServer = false;
}

TEST_F(tsMainFrameTest, ConsoleDatagramOverLoopbackMakesAConsoleItem)
{
    Build();
    ASSERT_NE(m_Frame->GetNetworkInput().MA2Socket(), nullptr);
    // Bound to another loopback address, so the window's socket on the same port gets it.
    platform::UdpSocket desk;
    platform::UdpSocket::Options options;
    options.bindAddress = 0x7F000002;
    options.port = 29998;
    ASSERT_TRUE(desk.Open(options)) << desk.LastError();
    const auto packet = console_packets::MA2Console(0x7F000002, 1, U"Desk");
    // Counts the console items in the pool by their description; the comparison adds 1 for a match
    // and 0 otherwise.
    const auto consoles = []
    {
        std::size_t n = 0;
        for (kbObjectWithProperties* o : OpenPool()->GetObjects())
        {
            n += o->GetValueString("GenericDescription") == "GrandMA Item";
        }
        return n;
    };
    // Sends the packet again on each try until the window has read one and made the item. The
    // repeats come from the same address, so they also test that one console does not become
    // several items.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            desk.SendTo({0x7F000001, 29998}, packet);
            return consoles() > 0;
        },
        5000));
    // Lets datagrams still waiting in the socket be handled before the count, so that a second
    // item made from them would show.
    PumpEvents(50);
    EXPECT_EQ(consoles(), 1u);
}

TEST_F(tsMainFrameTest, RefusedUniverseNumbersAreAskedForOnce)
{
    Build();
    tsWxReceiverEvents& events = m_Frame->GetReceiverEvents();
    // The counter is compared with its value at this point, so requests posted earlier do not
    // matter.
    const std::uint64_t before = events.RequestsPosted();
    for (int packet = 0; packet < 3; ++packet)
    {
        events.RequestUniverse(32767, tsUniverseType::ArtNet);
        events.RequestUniverse(0, tsUniverseType::Sacn);
        // Lets the window handle and refuse the posted requests before the next round. Without
        // this, the later rounds would show only that a pending request is not repeated, not that
        // a refusal is remembered.
        PumpEvents(20);
    }
    // Three rounds make six calls but only two different universes, so two requests are posted.
    EXPECT_EQ(events.RequestsPosted(), before + 2);
    EXPECT_EQ(OpenUniverses()->GetCount(), 0u);
    // A number in range is still made, and its next request is posted again after it.
    events.RequestUniverse(3, tsUniverseType::Sacn);
    PumpEvents(20);
    EXPECT_NE(ListedUniverse(tsRequestUniverseEvent::TypeSacn, 3), nullptr);
    events.RequestUniverse(3, tsUniverseType::Sacn);
    // Two refused numbers and two requests for universe 3 make four. The last one counts as soon
    // as it is posted, without pumping events.
    EXPECT_EQ(events.RequestsPosted(), before + 4);
}

TEST_F(tsMainFrameTest, PollsOncePerSecondAndListsEveryFiveSeconds)
{
    Build();
    Tick(200); // 10 s
    // 200 ticks of 50 ms give ten polls at one per second and two runs of each list at one per
    // five seconds. Nothing is counted for the start itself, or the numbers would be 11 and 3.
    EXPECT_EQ(m_Frame->GetNetworkInput().ArtPollsAsked(), 10);
    ASSERT_NE(m_Frame->GetMakerSocket(), nullptr);
    EXPECT_EQ(m_Frame->GetMakerSocket()->Polls(), 10);
    EXPECT_EQ(m_Frame->GetMakerSocket()->VlanLists(), 2);
    EXPECT_EQ(m_Frame->GetMakerSocket()->UniverseLists(), 2);
}

namespace
{
/// The port status requests (opcode 0x001F) that reach a socket before it stays quiet.
int PortStatusRequestsHeard(platform::UdpSocket& socket)
{
    platform::DatagramBatch batch(8, 256);
    int heard = 0;
    // Each round waits for more datagrams, and the first one without any ends the count. This
    // empties the socket, so the next call counts only later requests. No events are pumped
    // meanwhile, so the window's timer does not move on during the wait.
    while (socket.Receive(batch, 300) > 0)
    {
        for (std::size_t i = 0; i < batch.Count(); ++i)
        {
            heard += tsVeknetCodec::CheckHeader(batch.Data(i)) == 0x001F ? 1 : 0;
        }
    }
    return heard;
}
} // namespace

TEST_F(tsMainFrameTest, ListedNodesWithPortStatusAreAskedEveryFiveSecondsAndNotBefore)
{
    Build();
    ASSERT_NE(m_Frame->GetMakerSocket(), nullptr);
    // Each node at a loopback address of its own, heard on the maker's port there; the
    // window's socket on the same port leaves those datagrams to the nearer binding.
    struct Node
    {
        const char* name;
        tsVEKNode* node;
        std::uint32_t address;
        int askedPerFiveSeconds;
        platform::UdpSocket socket;
    };
    // The second node is the counter-check: it is listed and reachable like the first, but its
    // factor of 0 makes the expected count zero at every step.
    Node nodes[] = {{"reports port status", new tsVEKNodeV3, 0x7F000002, 1, {}},
                    {"has no port status", new tsVEKNodeV2, 0x7F000003, 0, {}}};
    for (Node& n : nodes)
    {
        platform::UdpSocket::Options options;
        options.bindAddress = n.address;
        options.port = tsVeknetSocket::Port;
        // The socket is open before the node joins the pool, so a request sent to the node from
        // then on has somewhere to arrive.
        ASSERT_TRUE(n.socket.Open(options)) << n.socket.LastError();
        n.node->SetIpAddress(n.address);
        OpenPool()->Add(n.node);
    }
    ASSERT_EQ(OpenNetworkItems()->GetCount(), 2u);

    // 4950 ms, 5000 ms, 9950 ms, 10000 ms after the start.
    const std::pair<int, int> steps[] = {{99, 0}, {1, 1}, {99, 0}, {1, 1}};
    int elapsedTicks = 0;
    for (const auto& [ticks, fiveSecondRuns] : steps)
    {
        Tick(ticks);
        elapsedTicks += ticks;
        for (Node& n : nodes)
        {
            SCOPED_TRACE(testing::Message() << n.name << " after " << elapsedTicks * 50 << " ms");
            EXPECT_EQ(PortStatusRequestsHeard(n.socket), fiveSecondRuns * n.askedPerFiveSeconds);
        }
    }
}

TEST_F(tsMainFrameTest, RdmChangeReachesTheTitleAtTheNextSecond)
{
    Build();
    gRdmEnabled = true;
    // Ten ticks are half a second, too short for the title's update once a second; the ten after
    // them complete the second.
    Tick(10);
    EXPECT_EQ(m_Frame->GetTitle(), "Tessra v4 by VEK lighting");
    Tick(10);
    EXPECT_EQ(m_Frame->GetTitle(), "Tessra v4 by VEK lighting [RDM Enabled]");
    // The flag is global, and a window built by a later test would otherwise carry the RDM mark in
    // its title.
    gRdmEnabled = false;
}

TEST_F(tsMainFrameTest, TakenMakerPortShowsTheErrorOnceAndRunsWithoutTimer)
{
    platform::UdpSocket other;
    platform::UdpSocket::Options options;
    options.port = tsVeknetSocket::Port;
    // Two UDP sockets can share a port on Linux only if both allow address reuse. Refusing it here
    // makes the window's own bind fail, which is the case under test.
    options.reuseAddress = false;
    ASSERT_TRUE(other.Open(options)) << other.LastError();

    Build();
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, kVeknetError);
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    EXPECT_NE(m_Sink.Shown()[0].style & wxOK, 0);
    EXPECT_FALSE(m_Frame->IsMainTimerRunning());
    // A show load suspends and resumes the input: the timer still never starts.
    m_Frame->SuspendNetworkInput(true);
    m_Frame->SuspendNetworkInput(false);
    EXPECT_FALSE(m_Frame->IsMainTimerRunning());
    // The window is still there for documents and its log works.
    ASSERT_NE(gLog, nullptr);
    gLog->AddMessage("still running");
    EXPECT_EQ(gLog->RowCount(), 1);
}

TEST_F(tsMainFrameTest, UniverseRequestsCreateEachUniverseOnce)
{
    Build();
    // The name checks below expect decimal numbers. The setting is global and is switched on again
    // once they are done.
    gSettings.ArtNetHex = false;
    // Repeats the request as a sender would that goes on transmitting. Each event is handled
    // before the next is made, so from the second on the universe is already in the list.
    for (int i = 0; i < 100; ++i)
    {
        tsRequestUniverseEvent request(5, tsRequestUniverseEvent::TypeArtNet);
        m_Frame->ProcessWindowEvent(request);
    }
    tsRequestUniverseEvent sacn(5, tsRequestUniverseEvent::TypeSacn);
    // The same number with another type is a universe of its own. This request takes the queued
    // route: wxQueueEvent takes ownership of the event, so it needs a heap copy and not the local
    // object, and the window handles it only when events are pumped.
    wxQueueEvent(m_Frame, sacn.Clone());
    PumpEvents(20);
    ASSERT_NE(OpenUniverses(), nullptr);
    ASSERT_EQ(OpenUniverses()->GetCount(), 2u);
    EXPECT_EQ(OpenPool()->GetCount(), 2u);
    tsUniverse* artNet = ListedUniverse(tsRequestUniverseEvent::TypeArtNet, 5);
    tsUniverse* acn = ListedUniverse(tsRequestUniverseEvent::TypeSacn, 5);
    ASSERT_NE(artNet, nullptr);
    ASSERT_NE(acn, nullptr);
    EXPECT_EQ(OpenUniverses()->GetObjects()[0], artNet);
    EXPECT_EQ(artNet->GetName(), "6 Art-Net"); // Art-Net numbers are shown from 1
    EXPECT_DOUBLE_EQ(artNet->GetX(), 50.0);
    EXPECT_DOUBLE_EQ(artNet->GetY(), 50.0);
    EXPECT_EQ(acn->GetName(), "5 sACN");
    // The second universe stands 50 further along x than the first, so the two do not cover each
    // other on the plan.
    EXPECT_DOUBLE_EQ(acn->GetX(), 100.0);
    EXPECT_TRUE(OpenPool()->Contains(acn));

    // Numbers outside each type's range make nothing.
    struct Case
    {
        int type;
        int number;
    };
    // Veldcast's 129 is one past the 128 that is accepted below. The last case is refused for its
    // type, since 1 is a valid number for sACN.
    const Case refused[] = {
        {tsRequestUniverseEvent::TypeArtNet, 32767}, {tsRequestUniverseEvent::TypeSacn, 0},
        {tsRequestUniverseEvent::TypeSacn, 64000},   {tsRequestUniverseEvent::TypeVeldcast, 0},
        {tsRequestUniverseEvent::TypeVeldcast, 129}, {7, 1},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.number);
        tsRequestUniverseEvent request(c.number, c.type);
        m_Frame->ProcessWindowEvent(request);
        EXPECT_EQ(OpenPool()->GetCount(), 2u);
    }
    tsRequestUniverseEvent lastVeldcast(128, tsRequestUniverseEvent::TypeVeldcast);
    m_Frame->ProcessWindowEvent(lastVeldcast);
    EXPECT_NE(ListedUniverse(tsRequestUniverseEvent::TypeVeldcast, 128), nullptr);
    gSettings.ArtNetHex = true;

    gNetworkInputSuspended = true;
    tsRequestUniverseEvent dropped(9, tsRequestUniverseEvent::TypeSacn);
    m_Frame->ProcessWindowEvent(dropped);
    gNetworkInputSuspended = false;
    // Art-Net 5, sACN 5 and Veldcast 128 are the three. The request sent while input was suspended
    // is dropped, not kept for later.
    EXPECT_EQ(OpenUniverses()->GetCount(), 3u);
}

TEST_F(tsMainFrameTest, PollRepliesMakeOneNetworkItemPerSender)
{
    Build();
    // Builds a reply of the full fixed size, all zeros but for the identifier and the short name.
    // The identifier's closing zero is added by hand because a string made from the literal leaves
    // it out. The zeros after the name end it; the Art-Net field has 18 bytes, so a name may have
    // at most 17 characters here.
    const auto reply = [](const char* shortName)
    {
        std::vector<std::uint8_t> bytes(tsArtPollReplyEvent::ReplyBytes, 0);
        const std::string text = std::string("Art-Net") + '\0';
        std::copy(text.begin(), text.end(), bytes.begin());
        const std::string name = shortName;
        std::copy(name.begin(), name.end(), bytes.begin() + 26); // short name field
        return bytes;
    };
    const std::vector<std::uint8_t> rack = reply("Dimmer Rack 2");
    tsArtPollReplyEvent fromRack(0xC6120002, rack);

    // A reply that arrives while input is suspended makes no item. The same event is sent again
    // afterwards and must then work, so nothing of the ignored one may be remembered.
    gNetworkInputSuspended = true;
    m_Frame->ProcessWindowEvent(fromRack);
    gNetworkInputSuspended = false;
    ASSERT_NE(OpenNetworkItems(), nullptr);
    EXPECT_EQ(OpenNetworkItems()->GetCount(), 0u);

    m_Frame->ProcessWindowEvent(fromRack);
    // The second reply from the same address must find the existing item. The desk's reply, from
    // another address, makes the second one.
    m_Frame->ProcessWindowEvent(fromRack);
    const std::vector<std::uint8_t> desk = reply("Desk");
    tsArtPollReplyEvent fromDesk(0xC6120003, desk);
    wxQueueEvent(m_Frame, fromDesk.Clone());
    PumpEvents(20);
    ASSERT_EQ(OpenNetworkItems()->GetCount(), 2u);
    auto* item = dynamic_cast<tsNetworkItem*>(OpenNetworkItems()->GetObjects()[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "Dimmer Rack 2");
    EXPECT_EQ(item->GetIpAddressText(), "198.18.0.2");
    EXPECT_EQ(item->GetIpAddress(), 0xC6120002u);
    EXPECT_DOUBLE_EQ(item->GetX(), 50.0);
    // Network items get a row of their own at y -250, away from the universes at y 50, with the
    // same step of 50 along x.
    EXPECT_DOUBLE_EQ(item->GetY(), -250.0);
    auto* second = dynamic_cast<tsNetworkItem*>(OpenNetworkItems()->GetObjects()[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), "Desk");
    EXPECT_DOUBLE_EQ(second->GetX(), 100.0);
    EXPECT_EQ(OpenPool()->GetCount(), 2u);
}

TEST_F(tsMainFrameTest, TakeOverRunsWithTheSocketsAndPausesWithTheInput)
{
    Build();
    const tsVEKNetTakeOverThread* takeOver = m_Frame->GetNetworkInput().TakeOverThread();
    ASSERT_NE(takeOver, nullptr);
    EXPECT_TRUE(takeOver->IsRunning());
    EXPECT_FALSE(takeOver->IsPaused());
    // Suspending has to stop three things together, the take-over thread, the maker's socket and
    // the main timer, and resuming has to release all three.
    m_Frame->SuspendNetworkInput(true);
    EXPECT_TRUE(takeOver->IsPaused());
    EXPECT_TRUE(m_Frame->GetMakerSocket()->IsBlocked());
    EXPECT_FALSE(m_Frame->IsMainTimerRunning());
    m_Frame->SuspendNetworkInput(false);
    EXPECT_FALSE(takeOver->IsPaused());
    EXPECT_FALSE(m_Frame->GetMakerSocket()->IsBlocked());
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());

    // The maker's devices made meanwhile send through the window's socket, and nothing once
    // the window is gone (a device the window did not delete keeps its copy of the sender).
    const std::uint64_t sent = m_Frame->GetMakerSocket()->SentDatagrams();
    const std::vector<std::uint8_t> request(10, 0);
    // A local object that is not in the pool, so it outlives the window and can still be asked to
    // send after the window is destroyed.
    const tsVEKNode node;
    ASSERT_TRUE(node.Session().Sender());
    EXPECT_TRUE(node.Session().Sender()(request, 0x7F000001u));
    // No events are pumped between the two readings, so the main timer's polls cannot add to the
    // count.
    EXPECT_EQ(m_Frame->GetMakerSocket()->SentDatagrams(), sent + 1);
    DestroyFrame();
    EXPECT_FALSE(node.Session().Sender()(request, 0x7F000001u));
    // The services shared by the nodes lose their sender too, apart from the copy this node holds.
    EXPECT_FALSE(tsVEKNode::NodeServices().send);
}

TEST_F(tsMainFrameTest, ArtDmxOverLoopbackMakesTheUniverseAndFillsIt)
{
    Build();
    ASSERT_TRUE(m_Frame->IsMainTimerRunning());
    platform::UdpSocket node;
    ASSERT_TRUE(node.Open(platform::UdpSocket::Options{})) << node.LastError();
    std::vector<std::uint8_t> values(512);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        // Neighbouring channels differ by 7 modulo 256, so data shifted by one channel would be
        // noticed. Channel 1 gets 3, channel 2 gets 10 and channel 512 gets (511 * 7 + 3) % 256 =
        // 252, which is not zero.
        values[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
    }
    const platform::Endpoint to{0x7F000001, tsArtNetSocket::Port};
    std::uint8_t sequence = 1;
    tsUniverse* universe = nullptr;
    // The first frames only ask for the universe; the ones after it exists fill it.
    const bool filled = PumpUntil(
        [&]
        {
            // The sequence number rises with each frame, so a frame does not look like a late or
            // repeated one. After 255 it wraps to 0, which in Art-Net means that no sequence is
            // used.
            node.SendTo(to, tsArtNetCodec::BuildArtDmx(0x0123, sequence++, values));
            universe = ListedUniverse(tsRequestUniverseEvent::TypeArtNet, 0x0123);
            // The last channel is the one waited for, so a universe that exists but has not been
            // filled, or only in part, does not end the wait.
            return universe != nullptr && universe->GetChannelValue(512) == values[511];
        },
        5000);
    ASSERT_TRUE(filled);
    EXPECT_EQ(OpenUniverses()->GetCount(), 1u);
    // Covers both ends of the frame and channel 256, where a channel index held in one byte would
    // run out. Channels count from 1 but the values from 0, hence the minus one below.
    for (int channel : {1, 2, 256, 511, 512})
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(universe->GetChannelValue(channel),
                  values[static_cast<std::size_t>(channel - 1)]);
    }
    ASSERT_TRUE(universe->GetActiveSender().has_value());
    EXPECT_EQ(universe->GetActiveSender()->address, 0x7F000001u);
}

namespace
{
/// Datagrams with that opcode that reach a socket before it stays quiet.
int DatagramsHeard(platform::UdpSocket& socket, std::uint16_t opcode)
{
    platform::DatagramBatch batch(8, 1600);
    int heard = 0;
    // Empties the socket as it counts, so a later call on the same socket hears only what was sent
    // after this one.
    while (socket.Receive(batch, 300) > 0)
    {
        for (std::size_t i = 0; i < batch.Count(); ++i)
        {
            heard += tsVeknetCodec::CheckHeader(batch.Data(i)) == opcode ? 1 : 0;
        }
    }
    return heard;
}

/// The "Program Network Items" tool of the window's tool bar, or null.
const tsToolBarItem* ProgramTool(wxWindow* frame)
{
    for (wxWindow* child : frame->GetChildren())
    {
        if (auto* bar = dynamic_cast<tsToolBar*>(child))
        {
            for (const auto& item : bar->GetItems())
            {
                if (item->id == tsMainFrame::ProgramNetworkItemsId)
                {
                    // The tool bar keeps ownership; the pointer holds only as long as the bar
                    // keeps this item.
                    return item.get();
                }
            }
        }
    }
    return nullptr;
}
} // namespace

TEST_F(tsMainFrameTest, ProgramToolFollowsWaitingChangesAndWritesOnlyChangedNodes)
{
    Build();
    m_Frame->Show();
    PumpEvents(200);
    const tsToolBarItem* tool = ProgramTool(m_Frame);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->button, nullptr) << "the tool bar has laid out its buttons";
    // The tool's state is brought up to date by the main timer, so a full second of ticks passes
    // before it is read, here and after each change below.
    Tick(20);
    EXPECT_FALSE(tool->enabled) << "nothing waits to be programmed";

    struct Node
    {
        const char* name;
        tsVEKNode* node;
        std::uint32_t address;
        bool changed;
        platform::UdpSocket socket;
    };
    // Both nodes are online and set up alike. Only the first gets a change, so any difference in
    // what they are sent comes from that.
    Node nodes[] = {{"changed", new tsVEKNodeV2, 0x7F000004, true, {}},
                    {"unchanged", new tsVEKNodeV2, 0x7F000005, false, {}}};
    for (Node& n : nodes)
    {
        platform::UdpSocket::Options options;
        options.bindAddress = n.address;
        options.port = tsVeknetSocket::Port;
        ASSERT_TRUE(n.socket.Open(options)) << n.socket.LastError();
        n.node->SetIpAddress(n.address);
        n.node->SetStatus(tsNetworkItemStatus::Online);
        // Heard from: the liveness step keeps it online.
        n.node->RefreshSender(n.address, n.name, 0, 0);
        OpenPool()->Add(n.node);
        if (n.changed)
        {
            // The change is made after the node has joined the pool and is then reported by
            // property name, which together leave it waiting to be programmed.
            n.node->SetName("Changed");
            n.node->OnPropertyChanged("GenericName");
        }
    }
    Tick(20);
    EXPECT_TRUE(tool->enabled) << "an online node has changes waiting";

    // The tool's button sends a button event with the command's id.
    wxCommandEvent click(wxEVT_BUTTON, tsMainFrame::ProgramNetworkItemsId);
    click.SetEventObject(tool->button);
    // Given straight to the window, where a click would arrive by passing up from the button
    // through its parents.
    m_Frame->ProcessWindowEvent(click);
    for (Node& n : nodes)
    {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.node->Session().GetOperation(), n.changed ? tsVEKNode::Write : tsVEKNode::Idle);
        // A write starts with the access password check (code 0x90).
        EXPECT_EQ(DatagramsHeard(n.socket, 0x0090) > 0, n.changed);
    }

    // Alt-u programs too, although GTK would give the letter to the "&Utilities" menu.
    Node& later = nodes[1];
    later.node->SetName("Changed later");
    later.node->OnPropertyChanged("GenericName");
    Tick(20);
    wxKeyEvent altU(wxEVT_CHAR_HOOK);
    altU.m_keyCode = 'U';
    altU.m_altDown = true;
    m_Frame->ProcessWindowEvent(altU);
    // An event that is not skipped has been used up by the window, so the toolkit does not pass
    // the letter on to the menu.
    EXPECT_FALSE(altU.GetSkipped());
    EXPECT_EQ(later.node->Session().GetOperation(), tsVEKNode::Write);
    EXPECT_GT(DatagramsHeard(later.socket, 0x0090), 0);
    // A letter that is no item's shortcut (Alt-h, the Help menu's mnemonic) is left to the
    // menus.
    wxKeyEvent altH(altU);
    altH.m_keyCode = 'H';
    // The copy keeps the Alt state of the first event. Its skip mark is cleared explicitly, so
    // that finding it set below can only be the handler's doing.
    altH.Skip(false);
    m_Frame->ProcessWindowEvent(altH);
    EXPECT_TRUE(altH.GetSkipped());
}

TEST_F(tsMainFrameTest, PositionTrackersAgeWithTheMainTimer)
{
    Build();
    ASSERT_NE(gPSNController, nullptr);
    const std::string name = "Alice";
    const std::vector<std::uint8_t> nameBytes(name.begin(), name.end());
    // A packet is a set of nested chunks: the packet holds the tracker list (2 here, 1 in the data
    // packet), the list holds a chunk whose id is the tracker's number, 3, and that holds field 0,
    // the name here and the position in the data packet. The flag is true for a chunk that
    // contains other chunks.
    const auto info = tsPsnCodec::Chunk(
        tsPsnCodec::InfoPacket,
        tsPsnCodec::Chunk(2, tsPsnCodec::Chunk(3, tsPsnCodec::Chunk(0, nameBytes, false), true),
                          true),
        true);
    std::vector<std::uint8_t> position(12, 0); // x, y, z: 0.0f
    const auto data = tsPsnCodec::Chunk(
        tsPsnCodec::DataPacket,
        tsPsnCodec::Chunk(1, tsPsnCodec::Chunk(3, tsPsnCodec::Chunk(0, position, false), true),
                          true),
        true);
    // The name and the position arrive in separate packets and are joined by the tracker number 3,
    // so both end up on one tracker.
    gPSNController->HandlePacket(info);
    gPSNController->HandlePacket(data);
    tsPSNTracker* tracker = gPSNController->FindTracker(3);
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->Name(), "Alice");
    // A document object of the program's pool, shown in the resource tree under its category.
    EXPECT_TRUE(OpenPool()->Contains(tracker));
    EXPECT_EQ(tracker->GetOwnerGrid(), gPropertyGrid);
    auto* tree = dynamic_cast<tsResourceTree*>(wxWindow::FindWindowByName("treeCtrl", m_Frame));
    ASSERT_NE(tree, nullptr);
    // Added objects join the tree in batches, a moment later.
    PumpUntil([&] { return tree->FindObjectItem(tracker).IsOk(); }, 2000);
    const wxTreeItemId item = tree->FindObjectItem(tracker);
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ(tree->GetItemParent(item), tree->GetCategoryItem(9));
    EXPECT_EQ(tree->GetItemText(item), "3 - Alice");
    const auto lost = static_cast<std::uint32_t>(tsPSNTrackerStatus::Lost);
    const auto online = static_cast<std::uint32_t>(tsPSNTrackerStatus::Online);

    // The ticks add up from the last data packet: 60, then 100, then 110, which is 3, 5 and 5.5
    // seconds. At exactly five seconds the tracker still counts as online, so the limit is passed
    // only after that.
    Tick(60); // 3 s without data: no longer moving, still there
    EXPECT_EQ(tracker->Status(), online);
    Tick(40); // 5 s
    EXPECT_EQ(tracker->Status(), online);
    Tick(10); // 5.5 s
    EXPECT_EQ(tracker->Status(), lost);
    EXPECT_EQ(tree->GetItemImage(item), tsPSNTracker::StatusImage(1)) << "the tree shows it lost";
    // A lost tracker stays in the document, so the pointer remains usable and the next data packet
    // revives the same object, without a new name packet.
    EXPECT_TRUE(OpenPool()->Contains(tracker));
    gPSNController->HandlePacket(data);
    EXPECT_NE(tracker->Status(), lost) << "data brings it back";
}
