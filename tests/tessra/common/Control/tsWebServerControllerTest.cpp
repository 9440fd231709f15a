/*
 * Checks tsWebServerController against a fake model that writes each call into a journal. The
 * first group of tests passes decoded keys and values straight to the controller and compares the
 * XML and the journal; the second starts the server on loopback and sends real requests, which
 * adds percent-decoding, status codes, the header needed for changes and the busy state. The
 * journal adds up over requests, so tests that compare it whole clear it first or start from an
 * empty one.
 */
#include "Control/tsWebServerController.h"

#include <filesystem>
#include <fstream>

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "FakeWebRemoteModel.h"
#include "WebRemoteQuery.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "vek-wxlib/WebServer/WebClient.h"

namespace
{
using webremote_test::FakeWebRemoteModel;
using webremote_test::Journal;
using webremote_test::Query;

// Put in front of each expected body, so that answers are compared as whole texts.
const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Holds a model with known edge cases: a name with markup, a fixture without macros, an empty
// group and a tool that is not included in the web view. No server is started.
class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::EnsureWxBase();
        m_Model.AddFixture(12, "Spot", "left", {"Lamp On", "Reset"});
        m_Model.AddFixture(13, "Wash & <Co>", "", {"Strobe"});
        m_Model.AddFixture(14, "Beam");
        // Fixture 14 is named before 12 although it was added later, which shows whether a request
        // goes by the group's order or by the model's.
        m_Model.groups.push_back({1, {14, 12}});
        m_Model.groups.push_back({2, {}});
        m_Model.AddTool(3, true);
        m_Model.AddTool(4, false);
        m_Model.testNames = {"Pan Tilt", "Colour"};
        // Nothing here asks for a file, so the web folder need not exist.
        m_Controller = std::make_unique<tsWebServerController>(m_Model, "/nonexistent");
    }
    std::optional<std::string> Ask(const std::string& path, const Query& query)
    {
        return webremote_test::Ask(*m_Controller, path, query);
    }

    // Declared before the controller that refers to it, so it is destroyed after it.
    FakeWebRemoteModel m_Model;
    std::unique_ptr<tsWebServerController> m_Controller;
};

// A row is the ID, a dot and the name, with the note in brackets when there is one; fixtures 13
// and 14 have none and end after the name. Markup characters in the name must come out escaped.
TEST_F(ControllerTest, FixtureListShowsIdNameAndNote)
{
    const auto xml = Ask("/filteredlist.xml", {{"filter", "GenericDescription==Fixture"}});
    ASSERT_TRUE(xml);
    EXPECT_EQ(*xml,
              kXmlDeclaration +
                  "<objects>\n"
                  "  <object object_type=\"Fixture\" object_id=\"12\">12. Spot (left)</object>\n"
                  "  <object object_type=\"Fixture\" object_id=\"13\">13. Wash &amp; "
                  "&lt;Co&gt;</object>\n"
                  "  <object object_type=\"Fixture\" object_id=\"14\">14. Beam</object>\n"
                  "</objects>\n");
    // The first "filter" counts.
    const auto first =
        Ask("/filteredlist.xml", {{"filter", "GenericDescription==Group"}, {"filter", "x"}});
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("object_type=\"Group\" object_id=\"1\">1. Group 1<"), std::string::npos);
}

// Names and notes come from devices and from other users: markup in them stays text, and the
// control characters that XML cannot carry are left out, so the page's parser takes the answer.
TEST_F(ControllerTest, MarkupAndControlCharactersInNamesGiveWellFormedXml)
{
    // The characters 0x01, 0x1B and 0x07 must vanish. Tab and line break must become numeric
    // references, because an XML parser turns raw ones in an attribute into blanks.
    m_Model.AddFixture(20, "<script>alert(1)</script>\x01\x1b", "a\tb\x07\nc");
    const auto list = Ask("/filteredlist.xml", {{"filter", "GenericDescription==Fixture"}});
    ASSERT_TRUE(list);
    EXPECT_NE(list->find(">20. &lt;script&gt;alert(1)&lt;/script&gt; (a&#9;b&#10;c)</object>"),
              std::string::npos)
        << *list;
    const auto note = Ask("/note.xml", {{"object_id", "20"}, {"command_type", "get"}});
    ASSERT_TRUE(note);
    EXPECT_EQ(*note, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                         "<notes>\n  <note note_name=\"a&#9;b&#10;c\">a&#9;b&#10;c</note>\n"
                         "</notes>\n");
    for (const std::string& xml : {*list, *note})
    {
        wxStringInputStream in(wxString::FromUTF8(xml));
        // Keeps the parser's own messages out of the log while it is in scope; a failure is
        // reported by the expectation with the XML.
        wxLogNull quiet;
        wxXmlDocument document;
        EXPECT_TRUE(document.Load(in)) << xml;
    }
    // The note reads back with its tab and line break.
    wxStringInputStream in(wxString::FromUTF8(*note));
    wxXmlDocument document(in);
    ASSERT_TRUE(document.IsOk());
    // The first child of the root is the note. The parser has resolved the references, so this is
    // the stored text without 0x07.
    EXPECT_EQ(document.GetRoot()->GetChildren()->GetAttribute("note_name"), "a\tb\nc");
}

// The same status number means different things for the two kinds. For universes 1 is lost, 2
// online and both 3 and 4 double; for network items 0 and 1 are offline, 2 lost, 3 online and 4
// double. A number outside the range, here 7, gives an empty status and not a missing attribute.
TEST_F(ControllerTest, StatusesAndNetworkItemsWithoutId)
{
    for (int s : {0, 1, 2, 3, 4, 7})
    {
        // Universe IDs are one above the status, so status 1 is found at ID 2. Network items use
        // the status itself as ID, which also gives the item with ID 0, shown with a dash.
        m_Model.universes.push_back({"Universe", std::to_string(s + 1), "U", "", s, false});
        m_Model.networkItems.push_back({"Network Item", std::to_string(s), "Node A", "", s, false});
    }
    const auto universes = Ask("/filteredlist.xml", {{"filter", "GenericDescription==Universe"}});
    ASSERT_TRUE(universes);
    for (const char* expected :
         {"object_id=\"1\" object_status=\"offline\">1. U<",
          "object_id=\"2\" object_status=\"lost\"", "object_id=\"3\" object_status=\"online\"",
          "object_id=\"4\" object_status=\"double\"", "object_id=\"5\" object_status=\"double\"",
          "object_id=\"8\" object_status=\"\""})
    {
        EXPECT_NE(universes->find(expected), std::string::npos) << expected;
    }
    const auto items = Ask("/filteredlist.xml", {{"filter", "GenericDescription==Network Item"}});
    ASSERT_TRUE(items);
    for (const char* expected :
         {"<object object_type=\"Network%20Item\" object_id=\"0\" object_status=\"offline\">- Node "
          "A<",
          "object_id=\"1\" object_status=\"offline\">1. Node A<",
          "object_id=\"2\" object_status=\"lost\"", "object_id=\"3\" object_status=\"online\"",
          "object_id=\"4\" object_status=\"double\"", "object_id=\"7\" object_status=\"\""})
    {
        EXPECT_NE(items->find(expected), std::string::npos) << expected;
    }
}

TEST_F(ControllerTest, OnlyToolsIncludedInWebViewAreListed)
{
    const auto xml = Ask("/filteredlist.xml", {{"filter", "GenericDescription==Tool"}});
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("object_id=\"3\""), std::string::npos);
    EXPECT_EQ(xml->find("object_id=\"4\""), std::string::npos);
    // The request names the kind alone; the controller adds the condition on the web view before
    // it asks the model.
    EXPECT_EQ(m_Model.filters.back(), "GenericDescription==Tool,GenericInclude in Web View==Yes");
}

// A filter must be exactly one of the known texts. A second condition, another property or a small
// first letter is enough to be refused, so a request cannot widen a list, for example to tools
// that are not included.
TEST_F(ControllerTest, FreeFilterTextsGetNoAnswer)
{
    EXPECT_FALSE(Ask("/filteredlist.xml", {}));
    for (const char* filter :
         {"", "GenericToolID==4", "GenericDescription==Fixture,GenericID==1",
          "GenericDescription==Tool,GenericInclude in Web View==No", "GenericDescription==fixture"})
    {
        SCOPED_TRACE(filter);
        EXPECT_FALSE(Ask("/filteredlist.xml", {{"filter", filter}}));
    }
    // None of the refused texts was passed on to the model.
    EXPECT_TRUE(m_Model.filters.empty());
}

TEST_F(ControllerTest, MacrosOfAFixtureOrOfTheGroupsFirstFixture)
{
    EXPECT_EQ(Ask("/macros.xml", {{"object_type", "Fixture"}, {"object_id", "12"}}),
              kXmlDeclaration + "<macros>\n"
                      "  <macro macro_name=\"Lamp%20On\">Lamp On</macro>\n"
                      "  <macro macro_name=\"Reset\">Reset</macro>\n"
                      "</macros>\n");
    // Group 1 starts with fixture 14, which has no library macros.
    EXPECT_EQ(Ask("/macros.xml", {{"object_type", "Group"}, {"object_id", "1"}}),
              kXmlDeclaration + "<macros/>\n");
    // The last recognised type counts.
    EXPECT_TRUE(Ask("/macros.xml", {{"object_type", "Group"},
                                    {"object_type", "Fixture"},
                                    {"object_type", "Bad"},
                                    {"object_id", "13"}}));
    // Requests without an answer: a type or an ID missing, a kind without macros, an unknown
    // object, the empty group 2, and IDs that are not plain decimal digits. "0x0C" would be
    // fixture 12 if hexadecimal were read, and 99999999999 is above 4294967295, the largest 32-bit
    // number, so it must be refused and not wrapped to another ID.
    const Query none[] = {
        {{"object_type", "Fixture"}},
        {{"object_id", "12"}},
        {{"object_type", "Tool"}, {"object_id", "3"}},
        {{"object_type", "Fixture"}, {"object_id", "99"}},
        {{"object_type", "Group"}, {"object_id", "2"}},
        {{"object_type", "Group"}, {"object_id", "9"}},
        {{"object_type", "Fixture"}, {"object_id", "12,GenericDescription==Tool"}},
        {{"object_type", "Fixture"}, {"object_id", " 12"}},
        {{"object_type", "Fixture"}, {"object_id", "-12"}},
        {{"object_type", "Fixture"}, {"object_id", "0x0C"}},
        {{"object_type", "Fixture"}, {"object_id", "99999999999"}},
    };
    for (const auto& q : none)
    {
        SCOPED_TRACE(q.back().second);
        EXPECT_FALSE(Ask("/macros.xml", q));
    }
}

// The model supplies the two names after the first one. Parameters the resource does not know are
// ignored.
TEST_F(ControllerTest, TestsStartWithAllParameters)
{
    EXPECT_EQ(Ask("/tests.xml", {{"ignored", "1"}}),
              kXmlDeclaration + "<tests>\n"
                      "  <test test_name=\"All%20Parameters\">All Parameters</test>\n"
                      "  <test test_name=\"Pan%20Tilt\">Pan Tilt</test>\n"
                      "  <test test_name=\"Colour\">Colour</test>\n"
                      "</tests>\n");
}

// A write gives no answer whether or not it worked, so its effect is read from the model. Notes
// belong to fixtures, and a group is refused even when a fixture has the same number.
TEST_F(ControllerTest, NoteIsReadOrWritten)
{
    EXPECT_EQ(Ask("/note.xml", {{"object_id", "12"}, {"command_type", "get"}}),
              kXmlDeclaration + "<notes>\n  <note note_name=\"left\">left</note>\n</notes>\n");
    EXPECT_FALSE(Ask("/note.xml", {{"object_id", "99"}, {"command_type", "get"}}));
    EXPECT_FALSE(
        Ask("/note.xml", {{"object_type", "Group"}, {"object_id", "12"}, {"command_type", "get"}}));
    // Reading a note must leave no trace, neither a change nor a log line.
    EXPECT_TRUE(m_Model.journal.empty());

    EXPECT_FALSE(
        Ask("/note.xml", {{"object_id", "12"}, {"command_type", "set"}, {"new_note", "a \"b\""}}));
    EXPECT_EQ(m_Model.fixtures[0]->note, "a \"b\"");
    EXPECT_EQ(
        Ask("/note.xml", {{"object_id", "12"}, {"command_type", "get"}}),
        kXmlDeclaration +
            "<notes>\n  <note note_name=\"a &quot;b&quot;\">a &quot;b&quot;</note>\n</notes>\n");
    // Without a command type and without a new note the note is emptied.
    EXPECT_FALSE(Ask("/note.xml", {{"object_id", "12"}}));
    EXPECT_EQ(m_Model.fixtures[0]->note, "");
    // Each write first reports the change and then logs it, also when the new note is empty.
    EXPECT_EQ(m_Model.journal, (Journal{"12: changed", "12: log Webserver Changed Note: a \"b\"",
                                        "12: changed", "12: log Webserver Changed Note: "}));
}

// A known target gets the same short answer whatever the action does, so what happened is checked
// in the journal. The log line follows the calls it describes.
TEST_F(ControllerTest, CommandsActOnEveryTargetAndLogOncePerFixture)
{
    struct Case
    {
        Query query;
        Journal journal;
    };
    // Group 1 names 14 before 12, yet 12 is handled first, so commands do not go by the group's
    // own order. The first number of StartTest is the index of the test name: "Colour" is 1, "All
    // Parameters" is -1, and the unknown "Nope" also gives -1. The action "Release" with a capital
    // letter and the empty group 2 are answered but do nothing.
    const Case cases[] = {
        {{{"object_type", "Group"}, {"object_id", "1"}, {"action", "release"}},
         {"12: ApplyLayerAction 0 -1 -1 0", "12: log Webserver Release",
          "14: ApplyLayerAction 0 -1 -1 0", "14: log Webserver Release"}},
        {{{"object_type", "Fixture"}, {"object_id", "13"}, {"action", "default"}},
         {"13: ApplyLayerAction 2 -1 1 0", "13: log Webserver Default On"}},
        {{{"object_type", "Fixture"},
          {"object_id", "13"},
          {"action", "run_macro"},
          {"parameter", "Strobe"}},
         {"13: RunMacro Strobe 0 16", "13: log Webserver Run Macro: Strobe"}},
        {{{"object_type", "Fixture"},
          {"object_id", "12"},
          {"action", "start_test"},
          {"parameter", "All Parameters"}},
         {"12: StartTest -1 5000 0", "12: log Webserver Start Test: All Parameters"}},
        {{{"object_type", "Fixture"},
          {"object_id", "12"},
          {"action", "start_test"},
          {"parameter", "Colour"}},
         {"12: StartTest 1 5000 0", "12: log Webserver Start Test: Colour"}},
        {{{"object_type", "Fixture"},
          {"object_id", "12"},
          {"action", "start_test"},
          {"parameter", "Nope"}},
         {"12: StartTest -1 5000 0", "12: log Webserver Start Test: Nope"}},
        {{{"object_type", "Fixture"}, {"object_id", "12"}, {"action", "stop_test"}},
         {"12: StopTest", "12: log Webserver Stop Test"}},
        {{{"object_type", "Fixture"}, {"object_id", "12"}, {"action", "pause_test"}},
         {"12: TogglePause", "12: log Webserver Pause Test"}},
        {{{"object_type", "Fixture"}, {"object_id", "12"}, {"action", "lock"}},
         {"12: Lock", "12: UpdateStatus", "12: log Webserver Lock"}},
        {{{"object_type", "Fixture"}, {"object_id", "12"}, {"action", "Release"}}, {}},
        {{{"object_type", "Group"}, {"object_id", "2"}, {"action", "release"}}, {}},
    };
    for (const auto& c : cases)
    {
        // Names the case by its last value, the action or its parameter.
        SCOPED_TRACE(c.query.back().second);
        // The journal would otherwise still hold the lines of the case before.
        m_Model.journal.clear();
        EXPECT_EQ(Ask("/command.xml", c.query), kXmlDeclaration + "<commands/>\n");
        EXPECT_EQ(m_Model.journal, c.journal);
    }
    // Here the target itself cannot be found or used, so there is no answer and no call. Unlike an
    // empty group, an unknown group is refused; tool 4 exists but is not included in the web view.
    for (const Query& q :
         {Query{{"object_type", "Fixture"}, {"object_id", "99"}, {"action", "lock"}},
          Query{{"object_type", "Scene"}, {"object_id", "12"}, {"action", "lock"}},
          Query{{"object_type", "Fixture"}, {"object_id", "1 2"}, {"action", "lock"}},
          Query{{"object_type", "Group"}, {"object_id", "5"}, {"action", "lock"}},
          Query{{"object_type", "Tool"}, {"object_id", "4"}},
          Query{{"object_type", "Tool"}, {"object_id", "9"}}})
    {
        m_Model.journal.clear();
        EXPECT_FALSE(Ask("/command.xml", q));
        EXPECT_TRUE(m_Model.journal.empty());
    }
}

// A different letter case or a slash at the end makes another path. The page's own file is no
// resource either and gets its answer from the file lookup.
TEST_F(ControllerTest, PathsAreComparedExactly)
{
    EXPECT_FALSE(Ask("/Macros.xml", {{"object_type", "Fixture"}, {"object_id", "12"}}));
    EXPECT_FALSE(Ask("/tests.xml/", {}));
    EXPECT_FALSE(Ask("/index.htm", {}));
}

TEST(ControllerDecode, ValuesArePercentDecodedAsUtf8AndPlusStays)
{
    EXPECT_EQ(tsWebServerController::DecodeValue("Lamp%20On"), "Lamp On");
    // In form data a plus would stand for a blank; here it stays, so a blank has to be sent as
    // %20.
    EXPECT_EQ(tsWebServerController::DecodeValue("a+b"), "a+b");
    EXPECT_EQ(tsWebServerController::DecodeValue("%C3%BC"), "\xC3\xBC");
    // A single byte 0xFC is not valid UTF-8, so it is read as the 8-bit character of that number
    // and comes out as the two bytes C3 BC, the same as the line above.
    EXPECT_EQ(tsWebServerController::DecodeValue("%FC"), "\xC3\xBC"); // not UTF-8: 8-bit text
    EXPECT_EQ(tsWebServerController::DecodeValue("GenericDescription%3D%3DFixture"),
              "GenericDescription==Fixture");
}

// Over real sockets: the controller decodes the query, answers XML and leaves other paths
// to the file lookup.
class ControllerHttpTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // The base class may have skipped the test, which does not stop this method by itself.
        if (IsSkipped())
        {
            return;
        }
        std::filesystem::create_directories(m_Temp.File("Web"));
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the server can read it.
        std::ofstream(m_Temp.File("Web/index.htm")) << "page";
        m_Model.AddFixture(12, "Spot", "left", {"Lamp On"});
        m_Model.AddFixture(13, "Wash");
        m_Model.groups.push_back({1, {12, 13}});
        m_Model.AddTool(3, true);
        m_Model.AddTool(4, false);
        m_Controller = std::make_unique<tsWebServerController>(
            m_Model, wxString::FromUTF8(m_Temp.File("Web")));
        // Set before the start, so the server listens on loopback from the beginning.
        m_Controller->GetServer().SetBindAddress("127.0.0.1");
        ASSERT_TRUE(m_Controller->Start(0));
        // The start was asked for port 0, so the number the system chose has to be read back.
        m_Port = m_Controller->GetPort();
    }
    // What the page sends with the requests that change the show.
    webtest::Reply Change(const std::string& target)
    {
        return webtest::Get(m_Port, target, "X-Tessra-Remote: 1\r\n");
    }

    // Destroyed last, so the folder is still there while the controller that serves it is taken
    // down.
    testing_support::TempDir m_Temp;
    FakeWebRemoteModel m_Model;
    std::unique_ptr<tsWebServerController> m_Controller;
    unsigned short m_Port = 0;
};

TEST_F(ControllerHttpTest, ResourcesAnswerOverHttp)
{
    const auto list =
        webtest::Get(m_Port, "/filteredlist.xml?filter=GenericDescription%3D%3DFixture");
    EXPECT_EQ(webtest::HeaderValue(list.header, "Content-Type"), "text/xml");
    EXPECT_EQ(webtest::HeaderValue(list.header, "Pragma"), "no-cache");
    EXPECT_NE(list.body.find(">12. Spot (left)</object>"), std::string::npos) << list.body;
    // The length counts bytes of the encoded body, not characters.
    EXPECT_EQ(webtest::HeaderValue(list.header, "Content-Length"),
              std::to_string(list.body.size()));

    const auto release = Change("/command.xml?object_type=Group&object_id=1&action=release");
    EXPECT_EQ(release.body, kXmlDeclaration + "<commands/>\n");
    // One log line for each of the group's two fixtures.
    EXPECT_EQ(
        std::count(m_Model.journal.begin(), m_Model.journal.end(), "12: log Webserver Release") +
            std::count(m_Model.journal.begin(), m_Model.journal.end(), "13: log Webserver Release"),
        2);

    // No answer: the file lookup gives Not Found.
    for (const char* target :
         {"/Macros.xml?object_type=Fixture&object_id=12", "/filteredlist.xml",
          "/note.xml?object_id=12&new_note=x", "/command.xml?object_type=Tool&object_id=4"})
    {
        SCOPED_TRACE(target);
        // The first 22 characters are the whole status text. The requests carry the header for
        // changes, so they are not refused with 403 before the lookup.
        EXPECT_EQ(Change(target).header.substr(0, 22), "HTTP/1.1 404 Not Found");
    }
    // The note was stored although its reply was Not Found, since a write has no XML to return.
    EXPECT_EQ(m_Model.fixtures[0]->note, "x");
    EXPECT_EQ(webtest::Get(m_Port, "/").body, "page");

    Change("/note.xml?object_id=13&new_note=a%20b+c%C3%BC");
    // %20 became a blank, the plus stayed, and %C3%BC became one character of two bytes.
    EXPECT_EQ(m_Model.fixtures[1]->note, "a b+c\xC3\xBC");
}

// The reply is sent first and the tool runs later from the event loop, so a tool that takes long
// does not hold up the answer.
TEST_F(ControllerHttpTest, ToolsRunAfterTheReplyAndOnlyWhenIncluded)
{
    const auto reply = Change("/command.xml?object_type=Tool&object_id=3");
    EXPECT_EQ(reply.body, kXmlDeclaration + "<commands/>\n");
    // Waits for the last line of the run, as the reply alone does not show that the tool was
    // executed.
    EXPECT_TRUE(testing_support::PumpUntil(
        [&] { return !m_Model.journal.empty() && m_Model.journal.back() == "tool 3: Execute"; },
        2000));
    // The log line is written before the tool runs.
    EXPECT_EQ(m_Model.journal, (Journal{"tool 3: log Webserver Execute Tool", "tool 3: Execute"}));
    Change("/command.xml?object_type=Tool&object_id=4");
    // Gives a tool that was wrongly accepted the time to run, so that the count below would show
    // it.
    testing_support::PumpEvents(50);
    EXPECT_EQ(m_Model.journal.size(), 2u);
}
// A page of another site can make the browser send a plain GET (an image, a link) but not one
// with the remote's own header: every request that changes the show needs it, reading ones
// do not.
TEST_F(ControllerHttpTest, RequestsThatChangeTheShowNeedTheRemoteHeader)
{
    const std::string forbidden = "HTTP/1.1 403 Forbidden";
    struct Case
    {
        const char* target;
        bool changes;
    };
    // A request to the command resource counts as a change even with an unknown action or no
    // parameters. For notes, a request counts as reading when "get" is its one command type; a
    // "set" after the "get", or no type at all, makes it a change.
    const Case cases[] = {
        {"/command.xml?object_type=Fixture&object_id=12&action=release", true},
        {"/command.xml?object_type=Group&object_id=1&action=lock", true},
        {"/command.xml?object_type=Tool&object_id=3", true},
        {"/command.xml?object_type=Fixture&object_id=12&action=nothing", true},
        {"/command.xml", true},
        {"/note.xml?object_id=12&command_type=get&command_type=set", true},
        {"/note.xml?object_id=12&new_note=y", true},
        {"/note.xml?object_id=12&command_type=set&new_note=x", true},
        {"/note.xml?object_id=12&command_type=get", false},
        {"/filteredlist.xml?filter=GenericDescription%3D%3DFixture", false},
        {"/macros.xml?object_type=Fixture&object_id=12", false},
        {"/tests.xml", false},
        {"/", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        // The header's value must be 1, so being present with 0 is not enough. Its name is
        // accepted in small letters, as header names do not depend on case.
        for (const char* header : {"", "X-Tessra-Remote: 0\r\n", "x-tessra-remote: 1\r\n"})
        {
            SCOPED_TRACE(header);
            m_Model.journal.clear();
            const auto reply = webtest::Get(m_Port, c.target, header);
            const bool refused = reply.raw.substr(0, forbidden.size()) == forbidden;
            // True for the third header alone, the one with the value 1.
            const bool carries = std::string(header).find(": 1") != std::string::npos;
            // Works in both directions: a change without the header must be refused, and a reading
            // request must not be, whatever header it has.
            EXPECT_EQ(refused, c.changes && !carries) << reply.raw;
            // Tools run from the event loop, so the journal is checked after it had a chance to do
            // something.
            testing_support::PumpEvents(20);
            if (refused)
            {
                EXPECT_TRUE(m_Model.journal.empty()); // nothing was done
            }
        }
    }
    // Written only by the requests that carried the header.
    EXPECT_EQ(m_Model.fixtures[0]->note, "x");
}
// While the show is replaced the five resources are answered "busy" at once and nothing is
// done; the page's own files are served; afterwards the show answers again.
TEST_F(ControllerHttpTest, ABusyShowAnswersItsResourcesWithServiceUnavailable)
{
    const std::string busy = "HTTP/1.1 503 Service Unavailable";
    // The note resource is asked twice, once to read and once to write, so both ways have to be
    // held back.
    const char* const targets[] = {
        "/filteredlist.xml?filter=GenericDescription%3D%3DFixture",
        "/macros.xml?object_type=Fixture&object_id=12",
        "/tests.xml",
        "/note.xml?object_id=12&command_type=get",
        "/note.xml?object_id=12&new_note=busy",
        "/command.xml?object_type=Fixture&object_id=12&action=release",
    };
    m_Controller->SetBusy(true);
    for (const char* target : targets)
    {
        SCOPED_TRACE(target);
        m_Model.journal.clear();
        // The header is sent along, so a refusal here comes from the busy state and not from a
        // missing header.
        EXPECT_EQ(Change(target).raw.substr(0, busy.size()), busy);
        testing_support::PumpEvents(20);
        EXPECT_TRUE(m_Model.journal.empty());
    }
    EXPECT_EQ(webtest::Get(m_Port, "/").body, "page");
    // The write was dropped, not stored for later.
    EXPECT_NE(m_Model.fixtures[0]->note, "busy");
    m_Controller->SetBusy(false);
    for (const char* target : targets)
    {
        SCOPED_TRACE(target);
        // Answered as before the load (a note written gets no XML: Not Found).
        EXPECT_NE(Change(target).raw.substr(0, busy.size()), busy);
    }
    // The same write request now takes effect.
    EXPECT_EQ(m_Model.fixtures[0]->note, "busy");
}
} // namespace
