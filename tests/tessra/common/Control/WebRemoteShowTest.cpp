/*
 * Checks tsWebRemoteShow on a pool of real fixtures, groups, universes and network items, mostly
 * through a tsWebServerController that is asked directly, without a socket. Requests go from Ask
 * to the controller, on to the show and into the pool; the effects are read back from the XML, the
 * fake universe, the fixtures and the lines gathered in m_Log. The pool is filled before the show
 * is made, and the controller is dropped before the show it refers to. The last test starts the
 * server from settings and asks it over HTTP.
 */
#include "Control/tsWebRemoteShow.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

#include "Control/tsWebRemoteShowServer.h"
#include "Control/tsWebServerController.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbStringProperty.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsGroup.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Fixtures/tsParameterLayer.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "WebRemoteQuery.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"
#include "vek-wxlib/WebServer/WebClient.h"

namespace
{
using fixture_fakes::FakeContext;
using fixture_fakes::TestLibrary;
using webremote_test::Query;

// Expected bodies are appended to this text, so an answer is compared whole, with its order,
// blanks and line ends.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// One call of the show's log callback. The sender is kept as a pointer so that LogTexts can pick
// out the lines of one fixture.
struct LogLine
{
    std::string text;
    const kbObjectWithProperties* sender = nullptr;
};

// A show of two fixtures (a Spot with macros and a Dimmer without), one group listing the
// Dimmer first, three universes and two network items, in an order the lists must change.
class WebRemoteShowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy of the global settings, put back in TearDown so that a change made in one test
        // does not reach the next.
        m_SavedSettings = std::make_unique<tsSettings>(gSettings);
        m_Spot = AddFixture(12, "Spot", "Spot", "Standard", "left", "s1.1");
        m_Dimmer = AddFixture(13, "Dimmer", "Dimmer", "", "", "s1.20");
        // The group holds IDs, not pointers, so the show has to look its members up in the pool.
        auto* group = new tsGroup("Front", {13, 12});
        group->SetId(1);
        m_Context.m_Pool.Add(group);
        // Type 0 is sACN and type 1 Art-Net. Added as 7, 2, 3, the universes must be listed as 3,
        // 7, 2.
        AddUniverse(0, 7, "Stage");
        AddUniverse(1, 2, "Truss");
        AddUniverse(0, 3, "Floor");
        auto* nodeB = new tsNetworkItem;
        nodeB->SetId(5);
        nodeB->SetName("Node B");
        nodeB->SetStatus(tsNetworkItemStatus::Online);
        // The cast gives null when the property is missing or is no string property, so it is
        // asserted before the value is written.
        auto* note = dynamic_cast<kbStringProperty*>(nodeB->FindProperty("GenericNote"));
        ASSERT_NE(note, nullptr);
        note->SetValue("rack");
        m_Context.m_Pool.Add(nodeB);
        // No ID is set here, and the list must show this item with ID 0 and a dash in place of the
        // number.
        auto* nodeA = new tsNetworkItem;
        nodeA->SetName("Node A");
        nodeA->SetStatus(tsNetworkItemStatus::MultipleSenders);
        m_Context.m_Pool.Add(nodeA);

        // The show works on the pool of m_Context, and its callback captures this fixture, so
        // neither may go away while the show is in use.
        m_Show = std::make_unique<tsWebRemoteShow>(
            &m_Context.m_Pool,
            [this](const wxString& text, const kbObjectWithProperties* sender) {
                m_Log.push_back({text.utf8_string(), sender});
            });
        // The tests ask the controller directly and expect no file from it, so the web folder need
        // not exist.
        m_Controller = std::make_unique<tsWebServerController>(*m_Show, "/nonexistent");
    }
    void TearDown() override
    {
        // The controller was built on the show, so it goes first; the show in turn goes while the
        // pool and the log are still there.
        m_Controller.reset();
        m_Show.reset();
        gSettings = *m_SavedSettings;
    }

    // Completes a fixture before the pool gets it, so that nothing sees it without its library
    // data, patch or ID. The returned pointer is for checks and is not to be deleted by the
    // caller. An empty note leaves the brackets out of the list row, as in "13. Dimmer".
    tsFixture* AddFixture(unsigned id, const wxString& name, const wxString& libraryName,
                          const wxString& mode, const wxString& note, const wxString& patch)
    {
        auto* fixture = new tsFixture;
        fixture->SetLibraryFixture(m_Library.Find(libraryName, mode));
        // An ASSERT macro returns without a value and would not compile in a method that returns a
        // pointer, so a bad patch text is reported with EXPECT and the setup goes on.
        EXPECT_TRUE(fixture->GetPatch().SetPatchTexts(patch, nullptr));
        fixture->UpdatePatch();
        fixture->SetId(id);
        fixture->SetFixtureName(name);
        fixture->SetNote(note);
        m_Context.m_Pool.Add(fixture);
        return fixture;
    }
    // The status is left as the constructor sets it, which the lists show as "offline".
    void AddUniverse(int type, std::uint32_t number, const wxString& name)
    {
        auto* universe = new tsUniverse;
        universe->SetUniverseType(type);
        universe->SetUniverseNumber(number);
        universe->SetName(name);
        m_Context.m_Pool.Add(universe);
    }
    // An empty result means the controller had no answer for the request. That also happens after
    // a note was written, so it is not in itself a failure.
    std::optional<std::string> Ask(const std::string& path, const Query& query)
    {
        return webremote_test::Ask(*m_Controller, path, query);
    }
    // Returns one sender's lines in the order they were logged. Senders are compared by address
    // and not read, so a line of a fixture that has since been deleted does no harm.
    std::vector<std::string> LogTexts(const kbObjectWithProperties* sender) const
    {
        std::vector<std::string> texts;
        for (const LogLine& line : m_Log)
        {
            if (line.sender == sender)
            {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

    // Members are destroyed in reverse order, so the library outlives the context and the fixtures
    // in its pool that use library data.
    TestLibrary m_Library;
    FakeContext m_Context;
    std::unique_ptr<tsSettings> m_SavedSettings;
    // Both pointers refer to fixtures in the pool. After a test has had the pool delete one, its
    // pointer must not be used again.
    tsFixture* m_Spot = nullptr;
    tsFixture* m_Dimmer = nullptr;
    std::vector<LogLine> m_Log;
    std::unique_ptr<tsWebRemoteShow> m_Show;
    std::unique_ptr<tsWebServerController> m_Controller;
};

// Each answer is compared as a whole text, so a wrong order, a missing status or a wrong escape
// fails alike. The object type is percent-encoded in its attribute, as in "Network%20Item", while
// the row's text stays plain.
TEST_F(WebRemoteShowTest, EveryKindIsListedFromThePool)
{
    struct Case
    {
        const char* filter;
        std::string body;
    };
    const Case cases[] = {
        {"GenericDescription==Fixture",
         "<objects>\n"
         "  <object object_type=\"Fixture\" object_id=\"12\">12. Spot (left)</object>\n"
         "  <object object_type=\"Fixture\" object_id=\"13\">13. Dimmer</object>\n"
         "</objects>\n"},
        {"GenericDescription==Group",
         "<objects>\n"
         "  <object object_type=\"Group\" object_id=\"1\">1. Front</object>\n"
         "</objects>\n"},
        // By type (sACN before Art-Net), then by number.
        {"GenericDescription==Universe",
         "<objects>\n"
         "  <object object_type=\"Universe\" object_id=\"3\" object_status=\"offline\">3. "
         "Floor</object>\n"
         "  <object object_type=\"Universe\" object_id=\"7\" object_status=\"offline\">7. "
         "Stage</object>\n"
         "  <object object_type=\"Universe\" object_id=\"2\" object_status=\"offline\">2. "
         "Truss</object>\n"
         "</objects>\n"},
        {"GenericDescription==Network Item",
         "<objects>\n"
         "  <object object_type=\"Network%20Item\" object_id=\"0\" object_status=\"double\">- "
         "Node A</object>\n"
         "  <object object_type=\"Network%20Item\" object_id=\"5\" object_status=\"online\">5. "
         "Node B (rack)</object>\n"
         "</objects>\n"},
        // The program has no tool objects yet.
        {"GenericDescription==Tool", "<objects/>\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        const auto xml = Ask("/filteredlist.xml", {{"filter", c.filter}});
        // Stops here on an empty answer, since the next line reads the value.
        ASSERT_TRUE(xml);
        EXPECT_EQ(*xml, kDecl + c.body);
    }
}

// The universe list is read straight from the universes; the general filter, given the
// same condition twice, still walks the properties. Both must give the same rows in the same
// order over a show of mixed types, repeated numbers and numbers of more digits.
TEST_F(WebRemoteShowTest, UniverseListMatchesTheGeneralFilter)
{
    // The fixed seed gives the same show in each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i)
    {
        const int type = static_cast<int>(random() % 3);
        // Numbers run from 1 to 120. With 300 draws some must repeat, and a sort by text, which
        // puts 10 before 2, would differ from one by value.
        const auto number = static_cast<std::uint32_t>(1 + random() % 120);
        // The counter makes each new name different, so two universes of the same type and number
        // can still be told apart and a different order among equals is noticed. The accent and
        // the markup characters must come through both ways unchanged.
        AddUniverse(type, number, wxString::FromUTF8("U\xc3\xa9 & <") + wxString::Format("%d", i));
    }
    const auto fast =
        m_Show->FilterObjects(tsWebRemoteKind::Universe, "GenericDescription==Universe");
    // Writing the condition twice does not change which objects match, but it takes the request
    // off the short way used for the single condition.
    const auto general = m_Show->FilterObjects(
        tsWebRemoteKind::Universe, "GenericDescription==Universe,GenericDescription==Universe");
    // 300 universes from the loop and three from SetUp. The sizes are asserted because the loop
    // below indexes both lists.
    ASSERT_EQ(fast.size(), 303U);
    ASSERT_EQ(general.size(), fast.size());
    for (std::size_t i = 0; i < fast.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(fast[i].description, general[i].description);
        EXPECT_EQ(fast[i].id, general[i].id);
        EXPECT_EQ(fast[i].name, general[i].name);
        EXPECT_EQ(fast[i].note, general[i].note);
        EXPECT_EQ(fast[i].status, general[i].status);
        EXPECT_EQ(fast[i].includeInWebView, general[i].includeInWebView);
    }
}

// A list of one kind reads the objects of that kind alone: the rows are those the filter of
// the whole pool gives (a condition written twice, which only the whole pool answers), for
// every kind, also after objects joined and left.
TEST_F(WebRemoteShowTest, AKindsListIsTheWholePoolsFilterOfIt)
{
    // Numbers 100 to 139 with the type changing at each step, so the order in the pool is not the
    // order of the list.
    for (int i = 0; i < 40; ++i)
    {
        AddUniverse(i % 2, static_cast<std::uint32_t>(100 + i), wxString::Format("U%d", i));
    }
    // Run once on the pool as loaded and once after changes, so a list per kind that is not kept
    // up with the pool shows up in the second run.
    const auto compare = [&](const char* when)
    {
        // Tools are left out because their list is empty here and would fail the check that
        // something was found.
        for (const auto& [kind, text] : {std::pair{tsWebRemoteKind::Fixture, "Fixture"},
                                         {tsWebRemoteKind::Group, "Group"},
                                         {tsWebRemoteKind::NetworkItem, "Network Item"},
                                         {tsWebRemoteKind::Universe, "Universe"}})
        {
            SCOPED_TRACE(std::string(when) + ": " + text);
            const std::string condition = std::string("GenericDescription==") + text;
            const auto fast = m_Show->FilterObjects(kind, condition);
            // The two equal conditions are joined with a plus here, where the universe test above
            // uses a comma; both forms must give the rows of the single condition.
            const auto whole = m_Show->FilterObjects(kind, condition + "+" + condition);
            ASSERT_EQ(fast.size(), whole.size());
            EXPECT_FALSE(fast.empty());
            for (std::size_t i = 0; i < fast.size(); ++i)
            {
                EXPECT_EQ(fast[i].id, whole[i].id);
                EXPECT_EQ(fast[i].name, whole[i].name);
                EXPECT_EQ(fast[i].description, text);
            }
        }
    };
    compare("as loaded");
    // The fixture has to survive this removal, since the same pointer goes back into the pool
    // below.
    m_Context.m_Pool.Remove(m_Dimmer, true);
    // The new universe is last in the pool but has the lowest number of its type, so it must come
    // first in the list: 1 before 3 and 7.
    AddUniverse(0, 1, "Late");
    compare("after a removal and an addition");
    // A lookup by ID must not give the fixture from before the removal.
    EXPECT_EQ(m_Show->FindFixture(13), nullptr) << "removed";
    ASSERT_NE(m_Show->FindFixture(12), nullptr);
    m_Context.m_Pool.Add(m_Dimmer);
    EXPECT_NE(m_Show->FindFixture(13), nullptr) << "back at the end";
}

// Macro names keep the library's order, which is not alphabetical: Strobe comes before Flash. An
// object that exists but has no macros gets an empty list, while an object that does not exist
// gets no answer at all.
TEST_F(WebRemoteShowTest, MacrosAndTestsComeFromTheLibrary)
{
    EXPECT_EQ(Ask("/macros.xml", {{"object_type", "Fixture"}, {"object_id", "12"}}),
              kDecl + "<macros>\n"
                      "  <macro macro_name=\"Strobe\">Strobe</macro>\n"
                      "  <macro macro_name=\"Flash\">Flash</macro>\n"
                      "  <macro macro_name=\"Forever\">Forever</macro>\n"
                      "</macros>\n");
    // The group's first member is the Dimmer, whose library fixture has no macros.
    EXPECT_EQ(Ask("/macros.xml", {{"object_type", "Group"}, {"object_id", "1"}}),
              kDecl + "<macros/>\n");
    // The pool holds neither a fixture 14 nor a group 2.
    EXPECT_FALSE(Ask("/macros.xml", {{"object_type", "Fixture"}, {"object_id", "14"}}));
    EXPECT_FALSE(Ask("/macros.xml", {{"object_type", "Group"}, {"object_id", "2"}}));
    // A filter text smuggled into the ID never reaches the pool's filter.
    EXPECT_FALSE(
        Ask("/macros.xml", {{"object_type", "Fixture"}, {"object_id", "14+GenericID==12"}}));
    // "All Parameters" is put in front of the library's own test, Pulse. The name attribute is
    // percent-encoded and the text is not.
    EXPECT_EQ(Ask("/tests.xml", {}), kDecl + "<tests>\n"
                                             "  <test test_name=\"All%20Parameters\">All "
                                             "Parameters</test>\n"
                                             "  <test test_name=\"Pulse\">Pulse</test>\n"
                                             "</tests>\n");
}

// Reading gives XML, writing gives no answer even when it succeeds, so a write is checked on the
// fixture, its change event and its log line. The object type may be left out, as a note request
// without one means a fixture.
TEST_F(WebRemoteShowTest, NotesAreReadAndWritten)
{
    EXPECT_EQ(Ask("/note.xml", {{"object_id", "12"}, {"command_type", "get"}}),
              kDecl + "<notes>\n  <note note_name=\"left\">left</note>\n</notes>\n");

    struct Listener : wxEvtHandler
    {
        int changes = 0;
    } listener;
    listener.Bind(kbEVT_PROPERTY_CHANGED, [&listener](wxCommandEvent&) { ++listener.changes; });
    // The listener lives on the stack and must be removed before it goes out of scope.
    m_Dimmer->AddReference(&listener);
    EXPECT_FALSE(Ask("/note.xml", {{"object_id", "13"}, {"new_note", "gel 201 \xC3\xA9"}}));
    EXPECT_EQ(m_Dimmer->GetNote().utf8_string(), "gel 201 \xC3\xA9");
    // No events are pumped before this check, so the change has to be sent while the request is
    // being handled, and once for the one write.
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(LogTexts(m_Dimmer),
              std::vector<std::string>{"Webserver Changed Note: gel 201 \xC3\xA9"});
    m_Dimmer->RemoveReference(&listener);

    // The list must show the new note, so the rows may not be kept from an earlier request.
    const auto list = Ask("/filteredlist.xml", {{"filter", "GenericDescription==Fixture"}});
    ASSERT_TRUE(list);
    EXPECT_NE(list->find(">13. Dimmer (gel 201 \xC3\xA9)<"), std::string::npos) << *list;
    // A group has no note; nothing changes.
    EXPECT_FALSE(Ask("/note.xml", {{"object_type", "Group"}, {"object_id", "1"}}));
    EXPECT_FALSE(Ask("/note.xml", {{"object_id", "99"}, {"command_type", "get"}}));
}

TEST_F(WebRemoteShowTest, CommandsReachEveryFixtureOfAGroupWithOneLogLineEach)
{
    // Both fixtures are patched in this universe: the Spot from index 0 (s1.1) and the Dimmer from
    // index 19 (s1.20).
    fixture_fakes::FakeUniverse& universe = m_Context.Universe(0, 1);
    const std::string commands = kDecl + "<commands/>\n";

    EXPECT_EQ(Ask("/command.xml", {{"object_type", "Fixture"},
                                   {"object_id", "12"},
                                   {"action", "run_macro"},
                                   {"parameter", "Strobe"}}),
              commands);
    // The value the Strobe macro puts on the Spot's first channel.
    EXPECT_EQ(universe.GetChannelOverride(0), 100);
    EXPECT_EQ(
        Ask("/command.xml", {{"object_type", "Group"}, {"object_id", "1"}, {"action", "default"}}),
        commands);
    EXPECT_EQ(universe.GetChannelOverride(19), 0); // the Dimmer's default on the Controlled layer
    EXPECT_EQ(
        Ask("/command.xml", {{"object_type", "Group"}, {"object_id", "1"}, {"action", "release"}}),
        commands);
    // Releasing the group must take away the Spot's macro value as well as the defaults, so both
    // channels go back to -1, no override.
    EXPECT_EQ(universe.GetChannelOverride(0), -1);
    EXPECT_EQ(universe.GetChannelOverride(19), -1);
    EXPECT_EQ(Ask("/command.xml", {{"object_type", "Fixture"},
                                   {"object_id", "12"},
                                   {"action", "start_test"},
                                   {"parameter", "Pulse"}}),
              commands);
    EXPECT_EQ(m_Spot->GetTestState(), tsFixture::TestRunning);
    EXPECT_EQ(Ask("/command.xml",
                  {{"object_type", "Group"}, {"object_id", "1"}, {"action", "stop_test"}}),
              commands);
    // The test was started on the Spot alone but is stopped through the group.
    EXPECT_EQ(m_Spot->GetTestState(), tsFixture::TestStopped);

    // Each line belongs to the fixture it acted on, in the order of the commands. The macro and
    // the test went to the Spot alone, so the Dimmer has only the three group commands.
    EXPECT_EQ(LogTexts(m_Spot),
              (std::vector<std::string>{"Webserver Run Macro: Strobe", "Webserver Default On",
                                        "Webserver Release", "Webserver Start Test: Pulse",
                                        "Webserver Stop Test"}));
    EXPECT_EQ(LogTexts(m_Dimmer),
              (std::vector<std::string>{"Webserver Default On", "Webserver Release",
                                        "Webserver Stop Test"}));
    // Five lines of the Spot and three of the Dimmer, so none was logged with another sender.
    EXPECT_EQ(m_Log.size(), 8u);

    // No tools exist: a tool command is not taken and runs nothing.
    EXPECT_FALSE(Ask("/command.xml", {{"object_type", "Tool"}, {"object_id", "1"}}));
    EXPECT_FALSE(Ask("/command.xml", {{"object_type", "Group"}, {"object_id", "9"}}));
    // The refused commands must not have logged anything.
    EXPECT_EQ(m_Log.size(), 8u);
}

// A command makes a handle for each fixture it acts on, and the show keeps the handles until the
// event loop runs again. This checks that they are there after the answer, gone after pumping, and
// that a later command copes with a deleted member.
TEST_F(WebRemoteShowTest, FixtureHandlesAreReleasedOnceTheRequestIsDone)
{
    ASSERT_TRUE(
        Ask("/command.xml", {{"object_type", "Group"}, {"object_id", "1"}, {"action", "lock"}}));
    // One handle for each of the group's two fixtures.
    EXPECT_EQ(m_Show->GetHandleCount(), 2u);
    // The release is left to the event loop, so without pumping the count would stay at two.
    testing_support::PumpEvents();
    EXPECT_EQ(m_Show->GetHandleCount(), 0u);
    // A fixture deleted after its request leaves nothing behind that could reach it.
    m_Context.m_Pool.Remove(m_Spot, false, true, true);
    // The group was built with ID 12 in it, which no longer leads to a fixture. The command skips
    // it, acts on the Dimmer and is answered as usual.
    EXPECT_EQ(
        Ask("/command.xml", {{"object_type", "Group"}, {"object_id", "1"}, {"action", "release"}}),
        kDecl + "<commands/>\n");
    EXPECT_EQ(LogTexts(m_Dimmer),
              (std::vector<std::string>{"Webserver Lock", "Webserver Release"}));
}

// Gets a port number from the system by binding a socket to port 0 and reading back what was
// chosen. The socket is closed before returning so that the server can bind the same number; the
// port is therefore free at that moment but not reserved. Returns 0 if a call fails.
unsigned short FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, which leaves the port at 0 and so lets the system choose.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Goes in as the size of the buffer and comes back as the size of the address written.
    socklen_t size = sizeof addr;
    unsigned short port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
    {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0)
    {
        ::close(fd);
    }
    return port;
}

TEST_F(WebRemoteShowTest, StartedFromTheSettingsItAnswersOverHttp)
{
    // Socket notifications need the toolkit's GUI event loop.
    std::string why;
    if (!testing_support::EnsureWxGui(&why))
    {
        GTEST_SKIP() << why;
    }
    tsSettings settings;
    settings.SetDefaults();
    EXPECT_TRUE(settings.EnableWebServer.Get());
    EXPECT_EQ(settings.DefaultWebServerPort.Get(), 8080);
    const unsigned short port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    // A free port replaces the default 8080, which another program on the machine may be using.
    settings.DefaultWebServerPort = port;

    std::unique_ptr<tsWebRemoteShowServer> remote = tsStartWebRemote(&settings, &m_Context.m_Pool);
    ASSERT_TRUE(remote->GetController().IsRunning());
    EXPECT_EQ(remote->GetController().GetPort(), port);
    // The test client talks to loopback; listen there alone.
    remote->GetController().GetServer().SetBindAddress("127.0.0.1");
    // The server was already listening when the address was set, so it is started again on the
    // same port to make the new address count.
    ASSERT_TRUE(remote->GetController().Start(port));
    const auto list =
        webtest::Get(port, "/filteredlist.xml?filter=GenericDescription%3D%3DFixture");
    EXPECT_EQ(webtest::HeaderValue(list.header, "Content-Type"), "text/xml");
    EXPECT_NE(list.body.find(">12. Spot (left)</object>"), std::string::npos) << list.body;

    settings.EnableWebServer = false;
    // The result tells whether the server is listening afterwards: false here, true once it is
    // switched on again below.
    EXPECT_FALSE(remote->ApplySettings(settings));
    EXPECT_FALSE(remote->GetController().IsRunning());
    // The connection itself must fail, so the listening socket has to be closed and not just left
    // unanswered.
    EXPECT_FALSE(webtest::Get(port, "/tests.xml").connected);

    // Switched on again on another port.
    const unsigned short second = FreeLoopbackPort();
    settings.EnableWebServer = true;
    // Switch and port are both set before one call applies them, so the server comes up directly
    // on the new port.
    settings.DefaultWebServerPort = second;
    EXPECT_TRUE(remote->ApplySettings(settings));
    EXPECT_EQ(remote->GetController().GetPort(), second);
    EXPECT_NE(webtest::Get(second, "/tests.xml").body.find(">Pulse</test>"), std::string::npos);

    // Off from the start: made, not listening.
    settings.EnableWebServer = false;
    // The returned server lives until the end of this statement, long enough for the controller
    // reference to be read.
    EXPECT_FALSE(tsStartWebRemote(&settings, &m_Context.m_Pool)->GetController().IsRunning());
}
} // namespace
