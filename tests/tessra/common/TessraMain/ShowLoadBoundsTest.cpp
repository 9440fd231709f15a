// The show load of the real main window against files it must not take whole: shows beyond
// the bounds leave the open show as it was, what a load leaves out or changes is told in one
// box (and every line in the log), and Cancel or a close signal stops a load between sections
// or between the objects of one without leaving half a show behind.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/progdlg.h>

#include "Dialog/kbAppSignals.h"
#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsLog.h"
#include "TessraMain/tsShowCommands.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
// Opens the root element and leaves it open, so each show text built on it has to end with
// "</Tessra>" to be well-formed XML.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessra version=\"4.0\">";

// The values go into the attributes unescaped, so none may hold a quote, an ampersand or a "<". ID
// and type are texts rather than numbers so that a test can also write what is no valid number,
// such as "1e9" or type "7".
std::string Universe(const char* id, const char* name, const char* type)
{
    return std::string("<Universe><Generic ID=\"") + id + "\" Name=\"" + name +
           "\" Universe_Type=\"" + type + "\" Description=\"Universe\"/></Universe>";
}

// Each show text goes to a file in the fixture's home and is loaded through the frame's own
// commands, so a test runs the whole way from the file to the pool, the message box and the log.
class ShowLoadBoundsTest : public main_frame_test::MainFrameFixture
{
protected:
    void TearDown() override
    {
        // The close request is held outside the frame. A test that an ASSERT ends early would
        // leave it set, and it would then stop the loads of the tests that follow.
        kbClearCloseRequest();
        MainFrameFixture::TearDown();
    }
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = m_Home.File(name);
        // EXPECT, since an ASSERT cannot be used in a function that returns a value. A failed
        // write is reported here and the path is still returned.
        EXPECT_TRUE(WriteFileText(path, text));
        return path;
    }
    // A copy of a show from the test data, under a path in the test's own home. Every call writes
    // the same name again, so the path from an earlier call stays valid and equal.
    std::string Good()
    {
        return Write("gala.tsl", ReadFileText(DataDir("Shows") + "/ports-and-universes.tsl"));
    }
    // Names in the order of the pool, which the comparisons with a fixed list rely on. The cast
    // passes over objects of other kinds.
    static std::vector<wxString> UniverseNames()
    {
        std::vector<wxString> names;
        for (kbObjectWithProperties* o : OpenPool()->GetObjects())
        {
            if (auto* u = dynamic_cast<tsUniverse*>(o))
            {
                names.push_back(u->GetName());
            }
        }
        return names;
    }
};
} // namespace

TEST_F(ShowLoadBoundsTest, ShowsBeyondTheBoundsLeaveTheOpenShowAsItWas)
{
    BuildFrame();
    const std::string good = Good();
    m_Frame->GetShowCommands().Load(good);
    const std::size_t count = OpenPool()->GetCount();
    // With an empty show open, a load that wrongly cleared the pool would still match the count
    // below.
    ASSERT_GT(count, 0u);
    const wxString title = m_Frame->GetTitle();
    // Empty elements keep the text small for its count: 11 characters each, about 11 MB for the
    // million. The bound is on the number of objects, so they need no content.
    std::string million = kHead + "<Universes>";
    for (int i = 0; i < 1000000; ++i)
    {
        million += "<Universe/>";
    }
    million += "</Universes></Tessra>";
    std::string fixtures = kHead + "<Fixtures>";
    // One more than the 100000 fixture IDs there are, the smallest count for which not every
    // fixture can have an ID of its own.
    for (int i = 0; i < 100001; ++i)
    {
        fixtures += "<Fixture/>";
    }
    fixtures += "</Fixtures></Tessra>";
    struct Case
    {
        const char* name;
        std::string path;
        // Part of the expected error text; null where the test checks just the state of the open
        // show and says nothing about a box.
        const char* message;
    };
    const Case cases[] = {
        {"a million universes", Write("million.tsl", million), "1000000 universes"},
        {"more fixtures than IDs", Write("fixtures.tsl", fixtures), "fixture IDs 1 to 100000"},
        {"not a plain file", m_Home.Path(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sink keeps the boxes of the earlier cases, so each case counts from where it starts.
        const std::size_t shown = m_Sink.Shown().size();
        m_Frame->GetShowCommands().Load(c.path);
        EXPECT_EQ(OpenPool()->GetCount(), count);
        EXPECT_EQ(m_Frame->GetShow().Path(), good);
        EXPECT_EQ(m_Frame->GetTitle(), title);
        // A refused load must also end with the main timer running and network input on, or the
        // show left open would no longer be served.
        EXPECT_TRUE(m_Frame->IsMainTimerRunning());
        EXPECT_FALSE(gNetworkInputSuspended);
        if (c.message == nullptr)
        {
            continue;
        }
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_EQ(m_Sink.Shown().back().caption, "Error");
        EXPECT_NE(m_Sink.Shown().back().text.Find(c.message), wxNOT_FOUND)
            << m_Sink.Shown().back().text;
    }
}

TEST_F(ShowLoadBoundsTest, WhatTheLoadLeavesOutOrChangesIsToldOnceAfterIt)
{
    BuildFrame();
    // Most of the numbers lie one step outside their range: 0 and 64000 for sACN (1 to 63999),
    // 32767 for Art-Net (0 to 32766), 129 for Veldcast (1 to 128). Type 7 is none of the three,
    // and the last universe repeats number 1 of the first.
    const std::string path =
        Write("odd.tsl", kHead + "<Universes>" + Universe("1", "Stage", "0") +
                             Universe("0", "Zero", "0") + Universe("64000", "Beyond", "0") +
                             Universe("32767", "Over", "1") + Universe("129", "Far", "2") +
                             Universe("3", "Odd", "7") + Universe("1", "Again", "0") +
                             "</Universes><Groups><Group><Generic ID=\"7000\" Name=\"Front\"/>"
                             "</Group></Groups></Tessra>");
    m_Frame->GetShowCommands().Load(path);
    // Five of the seven are left out. The repeated number is no reason to drop one: "Again" stays
    // beside "Stage", in file order, and is merely noted.
    EXPECT_EQ(UniverseNames(), (std::vector<wxString>{"Stage", "Again"}));
    EXPECT_EQ(m_Frame->GetShow().Path(), path);
    const std::vector<wxString> notes = {
        "Universe \"Zero\": left out, sACN universes are numbered 1 to 63999, not 0.",
        "Universe \"Beyond\": left out, sACN universes are numbered 1 to 63999, not 64000.",
        "Universe \"Over\": left out, Art-Net universes are numbered 0 to 32766 in the file, not "
        "32767.",
        "Universe \"Far\": left out, Veldcast universes are numbered 1 to 128, not 129.",
        "Universe \"Odd\": left out, its type 7 is none of sACN (0), Art-Net (1) and Veldcast "
        "(2).",
        "Universe \"Again\": the show has a universe 1 sACN already; both are kept.",
    };
    // Stops the test here if no box came, since back() of an empty list is undefined.
    ASSERT_FALSE(m_Sink.Shown().empty());
    const kbMessageRequest& box = m_Sink.Shown().back();
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_TRUE(box.text.StartsWith("Loading " + path + " changed the show")) << box.text;
    for (const wxString& note : notes)
    {
        EXPECT_NE(box.text.Find(note), wxNOT_FOUND) << note << "\n" << box.text;
    }
    // The group's ID beyond 6000 is held at the highest; it is told as well.
    EXPECT_NE(box.text.Find("7000 is outside 1 to 6000; it is now 6000."), wxNOT_FOUND)
        << box.text;
    // Every note stands in the log, in the order of the box.
    ASSERT_EQ(gLog->RowCount(), 7);
    // Seven rows are the six notes and the one for the group. The loop compares rows 0 to 5, which
    // puts the group's note last, as its section is last in the file.
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ(gLog->Row(static_cast<int>(i)).message, notes[i]);
    }

    // A clean file tells nothing.
    const std::size_t shown = m_Sink.Shown().size();
    // The log is expected to be empty after this load, so the seven rows of the load before must
    // be gone too: the log tells of the latest load alone.
    m_Frame->GetShowCommands().Load(Good());
    EXPECT_EQ(m_Sink.Shown().size(), shown);
    EXPECT_EQ(gLog->RowCount(), 0);
}

// Every value the load reads as something else, or drops, is named in the notes: an address
// that is no IPv4 address, a port the node's model lacks, numbers that are no whole numbers.
// What the program writes itself loads without a note.
TEST_F(ShowLoadBoundsTest, EveryValueTheLoadChangesOrDropsIsNoted)
{
    BuildFrame();
    // One node with a single port. The port's name is the name of an XML element, so it is put
    // into both the opening and the closing tag.
    auto node = [](const char* address, const char* port)
    {
        return std::string("<NetworkItems><NetworkItem><Generic ID=\"1\" Name=\"Truss node\" "
                           "IP_Address=\"") +
               address +
               "\" Description=\"Network Item\" Item_Type=\"VEK Tessra nodebrisco\"/><Port><" +
               port + " Mode=\"Single\"><Primary UniverseID=\"1\" UniverseType=\"sACN\"/></" +
               port + "></Port></NetworkItem></NetworkItems>";
    };
    // Holds the universe 1 sACN that the node's port refers to, and stands ahead of the network
    // items in the file.
    const std::string stage = "<Universes>" + Universe("1", "Stage", "0") + "</Universes>";
    struct Case
    {
        const char* what;
        std::string body;
        // Each entry is searched for as a part of the text, so "Truss node" alone checks that the
        // box names the item concerned.
        std::vector<wxString> notes; ///< each in the box; none: no box at all
        std::vector<wxString> addresses; ///< of the network items loaded
        // Has a default so that a case without such an item can leave it out; it then expects no
        // masks at all.
        std::vector<wxString> masks = {}; ///< of the items that have one
    };
    // The address is valid while mask and gateway carry trailing letters, so the case shows that
    // these two are noted and kept without the address being lost.
    const std::string zelV2 =
        "<NetworkItems><NetworkItem><Generic ID=\"4721\" Name=\"Lab V2\" Description=\"Network "
        "Item\" Item_Type=\"VEK Tessra switchZel 18 (V2.xx)\"/><Network IP_Dynamic_Mode=\"False\" "
        "IP_Address=\"198.18.0.2\" Subnet_Mask=\"255.255.255.0 mm\" Gateway=\"198.18.0.1 gg\"/>"
        "</NetworkItem></NetworkItems>";
    // What the load cannot read is left without a value (no address, no universe), never
    // made another valid one.
    const Case cases[] = {
        {"an address past 255", stage + node("999.1.1.1", "Output_1"),
         {"Truss node", "IP Address \"999.1.1.1\" is no IPv4 address; it is not read."},
         {"-"}},
        {"an address of three parts", stage + node("10.0.7", "Output_1"),
         {"IP Address \"10.0.7\" is no IPv4 address; it is not read."},
         {"-"}},
        {"a port the model lacks", stage + node("198.18.0.40", "Output_99"),
         {"port Output_99 is no port of this model; its settings were dropped."},
         {"198.18.0.40"}},
        {"a universe number in exponent form",
         "<Universes>" + Universe("1e9", "Wide", "0") + "</Universes>",
         {"\"1e9\" is no whole number; it is not read.", "Universe \"Wide\": it was not loaded."},
         {}},
        {"a universe number in hex", "<Universes>" + Universe("0x10", "Hex", "1") + "</Universes>",
         {"\"0x10\" is no whole number; it is not read."},
         {}},
        // A switch sends its own mask and gateway texts as they are.
        {"a V2 switch's mask and gateway that are no addresses", zelV2,
         {"Subnet Mask \"255.255.255.0 mm\" is no IPv4 address; it is kept as the show has it.",
          "Gateway \"198.18.0.1 gg\" is no IPv4 address; it is kept as the show has it."},
         {"198.18.0.2"},
         {"255.255.255.0 mm"}},
        {"a node as the program writes it", stage + node("198.18.0.40", "Output_2"), {}, {"198.18.0.40"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::size_t shown = m_Sink.Shown().size();
        // Every case writes the same file again, and the load replaces the show of the case
        // before, so the lists below hold this case's objects alone.
        m_Frame->GetShowCommands().Load(Write("case.tsl", kHead + c.body + "</Tessra>"));
        std::vector<wxString> addresses;
        std::vector<wxString> masks;
        std::vector<wxString> universes;
        for (kbObjectWithProperties* o : OpenPool()->GetObjects())
        {
            if (auto* item = dynamic_cast<tsNetworkItem*>(o))
            {
                addresses.push_back(item->GetIpAddressText());
                // The nodes here have no such property and add nothing to the list; the switch
                // does.
                if (const kbProperty* mask = item->FindPropertyByLabel("Subnet Mask"))
                {
                    masks.push_back(mask->GetValueText(0));
                }
                EXPECT_EQ(item->GetIpAddress() == 0, item->GetIpAddressText() == "-");
            }
        }
        EXPECT_EQ(addresses, c.addresses);
        EXPECT_EQ(masks, c.masks);
        // A lenient reading would stop at the "e" and take "1e9" as 1, or take "0x10" as 16. Both
        // are valid universe numbers, so the mistake would show as a loaded universe and not as a
        // range error.
        for (const wxString& name : UniverseNames())
        {
            EXPECT_TRUE(name != "Wide" && name != "Hex") << name << " loaded from a number not read";
        }
        if (c.notes.empty())
        {
            // The box count must not move. The text of the last box is printed on failure, with a
            // guard for a list that is still empty.
            EXPECT_EQ(m_Sink.Shown().size(), shown)
                << (m_Sink.Shown().empty() ? wxString() : m_Sink.Shown().back().text);
            continue;
        }
        // One box however many notes there are: the "1e9" case has two, for the number and for the
        // universe that was lost with it.
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        const wxString& text = m_Sink.Shown().back().text;
        for (const wxString& note : c.notes)
        {
            EXPECT_NE(text.Find(note), wxNOT_FOUND) << note << "\n" << text;
        }
    }
}

TEST_F(ShowLoadBoundsTest, CancelAndACloseSignalStopBetweenSectionsWithoutHalfAShow)
{
    BuildFrame();
    const std::string good = Good();
    // "First" is loaded before the NetworkItems section is reached and "Second" comes after it. A
    // stop from within NetworkItems therefore finds one universe in the pool already, which must
    // go as well.
    const std::string path =
        Write("two.tsl", kHead + "<Universes>" + Universe("2", "First", "0") +
                             "</Universes><NetworkItems/><Fixtures/><Groups/>"
                             "<Universes>" + Universe("3", "Second", "0") + "</Universes></Tessra>");

    // Cancel in the progress box while the first sections load.
    m_Frame->GetShowCommands().Load(good);
    int sections = 0;
    // Joins the section's load to act in the middle of it. The handler refers to locals of this
    // test, so it is unjoined as soon as the load returns.
    tsShowSections::Join("NetworkItems", {},
                         [&](const wxXmlNode*, tsShowContext&)
                         {
                             ++sections;
                             // The load makes the progress box itself, so the test has no pointer
                             // to it and looks for it among the open top-level windows.
                             for (wxWindow* w : wxTopLevelWindows)
                             {
                                 if (auto* p = dynamic_cast<wxProgressDialog*>(w))
                                 {
                                     ClickButton(p, wxID_CANCEL);
                                 }
                             }
                         });
    m_Frame->GetShowCommands().Load(path);
    tsShowSections::Unjoin("NetworkItems");
    // Shows that the handler ran; otherwise Cancel would not have been pressed and the checks
    // below would mean nothing.
    EXPECT_EQ(sections, 1);
    EXPECT_EQ(OpenPool()->GetCount(), 0u);
    EXPECT_TRUE(m_Frame->GetShow().Path().empty());
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());
    EXPECT_FALSE(gNetworkInputSuspended);
    ASSERT_FALSE(m_Sink.Shown().empty());
    EXPECT_EQ(m_Sink.Shown().back().text,
              "Loading " + path + " was cancelled. The show is empty; the file was not changed.");
    // Entry 0 is the latest file. The cancelled one must not have been put ahead of the show
    // opened before it.
    EXPECT_EQ(m_Frame->GetRecentFiles().GetHistoryFile(0), good);

    // A close signal: the load stops at the next section and the close then goes on; the
    // path stays for "LastShow".
    m_Frame->GetShowCommands().Load(good);
    // Unlike Cancel, a close signal ends the load without a box, so the count must stay the same.
    const std::size_t shown = m_Sink.Shown().size();
    tsShowSections::Join("NetworkItems", {},
                         [&](const wxXmlNode*, tsShowContext&)
                         {
                             kbRequestClose();
                             // The close waits for the load.
                             EXPECT_FALSE(kbCloseWatchStep());
                         });
    m_Frame->GetShowCommands().Load(path);
    tsShowSections::Unjoin("NetworkItems");
    EXPECT_EQ(OpenPool()->GetCount(), 0u);
    EXPECT_EQ(m_Frame->GetShow().Path(), path);
    EXPECT_EQ(m_Sink.Shown().size(), shown);
    // The load stops for the request but must not use it up, or the close that waits for the load
    // would never follow.
    EXPECT_TRUE(kbCloseRequested());
    kbClearCloseRequest();
}

// Inside a section the load serves the window and its progress box between objects: Cancel
// or a close signal there stops the load at that object, with the same end as between
// sections (no half show; after Cancel an empty new show, after a close the path kept).
TEST_F(ShowLoadBoundsTest, CancelAndACloseSignalInsideASectionStopWithoutHalfAShow)
{
    BuildFrame();
    tsShowCommands& commands = m_Frame->GetShowCommands();
    const std::string good = Good();
    // The same content under a second path: object and serve counts hold for both files, while the
    // path tells which of them a load left as the open show.
    const std::string path = Write("copy.tsl", ReadFileText(good));
    int serves = 0;
    // Called through a reference by the serving below, so a test step can change or empty it
    // without setting the serving again.
    std::function<void()> atServe;
    // With an interval of 0 ms the load serves at each chance it gets and not by the clock, which
    // makes the number of serves the same for each load of this content.
    commands.SetLoadServing(std::chrono::milliseconds(0),
                            [&]
                            {
                                ++serves;
                                if (atServe)
                                {
                                    atServe();
                                }
                            });
    // A first load with nothing to stop it, to learn how many serves and objects a whole load has.
    commands.Load(path);
    const int all = serves;
    const std::size_t objects = OpenPool()->GetCount();
    // The stops below need room: with a single serve, all / 2 would be 0 and that stop would never
    // come.
    ASSERT_GT(all, 2) << "the load served nowhere inside its sections";

    const auto cancel = []
    {
        for (wxWindow* w : wxTopLevelWindows)
        {
            if (auto* p = dynamic_cast<wxProgressDialog*>(w))
            {
                ClickButton(p, wxID_CANCEL);
            }
        }
    };
    const struct
    {
        const char* way;
        std::function<void()> stop;
        // Chooses the expected end: path kept and no box for a close, empty path and one box for
        // Cancel.
        bool closing;
    } ways[] = {{"Cancel", cancel, false}, {"a close signal", [] { kbRequestClose(); }, true}};
    for (const auto& w : ways)
    {
        // The first serve, one in the middle and the last: with 10 serves these are 1, 5 and 10.
        // At the last one nearly everything is loaded, and the show must still end empty.
        for (const int at : {1, all / 2, all})
        {
            SCOPED_TRACE(std::string(w.way) + " at serve " + std::to_string(at));
            atServe = {};
            commands.Load(good);
            ASSERT_EQ(OpenPool()->GetCount(), objects);
            // Set back after the load of the good show, whose serves were counted too; otherwise
            // the count would be past the wanted serve before the second load began.
            serves = 0;
            const std::size_t shown = m_Sink.Shown().size();
            atServe = [&]
            {
                // Equal and not "at least", so that the stop is given once even if the load
                // wrongly went on serving.
                if (serves == at)
                {
                    w.stop();
                }
            };
            commands.Load(path);
            // Emptied while the loop's variables it refers to still exist, and before any further
            // load could call it.
            atServe = {};
            EXPECT_EQ(serves, at) << "served on after the stop";
            EXPECT_EQ(OpenPool()->GetCount(), 0u) << "half a show kept";
            EXPECT_TRUE(m_Frame->IsMainTimerRunning());
            EXPECT_FALSE(gNetworkInputSuspended);
            if (w.closing)
            {
                EXPECT_EQ(m_Frame->GetShow().Path(), path);
                EXPECT_EQ(m_Sink.Shown().size(), shown);
                EXPECT_TRUE(kbCloseRequested());
                // Left standing, the request would also stop the load of the good show at the
                // start of the next round.
                kbClearCloseRequest();
            }
            else
            {
                EXPECT_TRUE(m_Frame->GetShow().Path().empty());
                ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
                EXPECT_EQ(m_Sink.Shown().back().text,
                          "Loading " + path +
                              " was cancelled. The show is empty; the file was not changed.");
            }
        }
    }
    // Puts the usual interval back and takes out the function that refers to this test's locals,
    // as the frame outlives them until the tear-down.
    commands.SetLoadServing(std::chrono::milliseconds(tsShowCommands::ServeEveryMs), {});
}
