/*
 * Runs the show commands (New, Open, recent entries, Save, close) on a real main frame, with
 * scripted answers in place of message boxes and file dialogs. Saving or loading records what the
 * show was, and a later command asks "Save Changes?" only if the show now differs from that
 * record. The checks look at the object pool, the show's path, the recent files, "LastShow" and
 * the main timer, which has to run again after a command that failed or was cancelled. The last
 * tests cover the built-in pane layout and the suspension of network input.
 */
#include "TessraMain/tsShowCommands.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/config.h>
#include <wx/filehistory.h>
#include <wx/fileconf.h>

#include "Dialog/tsLoadLastShowDialog.h"
#include "MainFrameFixture.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "ReadOnlyFolder.h"
#include "ShowTestObject.h"
#include "Socket/tsArtNetReceiveThread.h"
#include "TessraMain/tsDefaultLayout.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/ConfigStore.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"
#include "OpenShow.h"

using namespace testing_support;
using showtest::Object;

namespace
{
// Looked for as a part of the message text, not compared with the whole of it.
const char* const kWrongVersion = "Wrong file version. Only Tessra Version 4 files can be opened";

// Answers for message boxes are queued in m_Sink and file names in m_Choices, both before the
// command that will ask for them.
class tsShowCommandsTest : public main_frame_test::MainFrameFixture
{
protected:
    void Build()
    {
        BuildFrame();
        // The test's own sections replace the program's, so that the plain test objects made by
        // Add() are saved and loaded. A test that needs the program's sections calls BuildFrame()
        // instead.
        Commands().Sections() = showtest::Sections();
        Commands().SetFileChooser(
            [this](const tsFileRequest& request)
            {
                m_Requests.push_back(request);
                // With no name queued the chooser returns an empty string, the same as a cancelled
                // file dialog. Tests that want a cancel simply queue nothing.
                if (m_Choices.empty())
                {
                    return wxString();
                }
                const wxString next = m_Choices.front();
                m_Choices.erase(m_Choices.begin());
                return next;
            });
    }
    tsShowCommands& Commands() { return m_Frame->GetShowCommands(); }
    /// The last pooled object's name set to name.
    static void Rename(const char* name)
    {
        ASSERT_FALSE(OpenPool()->GetObjects().empty());
        kbProperty* property = OpenPool()->GetObjects().back()->FindPropertyByLabel("Name");
        ASSERT_NE(property, nullptr);
        // Sets the value directly, with no undo step, unlike RenameAsEdited().
        property->SetValueFromVariant(wxVariant(wxString(name)));
    }
    /// The first pooled object's name edited as the grid edits it: the old value kept as one
    /// undo step, then the new one.
    static void RenameAsEdited(const char* name)
    {
        ASSERT_FALSE(OpenPool()->GetObjects().empty());
        kbProperty* p = OpenPool()->GetObjects().front()->FindPropertyByLabel("Name");
        ASSERT_NE(p, nullptr);
        // The step is opened and the old value copied before the new one is set; the other way
        // round, undo would bring back the new name.
        OpenUndo()->BeginUndoStep();
        OpenUndo()->AddUndoValue(p, p->GetValueCopy());
        p->SetValueFromVariant(wxVariant(name));
    }
    Object* Add(const char* element, const char* description, int id = 0)
    {
        // Objects from here are named "x", the name the later tests give back to make a show
        // unchanged again.
        auto* o = new Object(element, description, id, "x");
        OpenPool()->Add(o, false);
        return o;
    }
    // The fallback "(none)" tells a missing key from one that was written empty.
    wxString LastShow() { return m_Frame->GetConfigStore()->Read("LastShow", "(none)"); }
    // Adds three objects and saves the show. They stay in the pool as the current show, and a
    // count of 3 in the tests below stands for the show loaded from this file.
    std::string SavedShow(const char* name)
    {
        const std::string path = m_Home.File(name);
        Add("Universe", "Universe", 1);
        Add("Fixture", "Fixture", 4);
        Add("Layout", "Layout");
        EXPECT_TRUE(m_Frame->GetShowCommands().Save(path));
        return path;
    }

    std::vector<wxString> m_Choices;
    std::vector<tsFileRequest> m_Requests;
};
} // namespace

// Covers the three ways a save can end: cancelled, written, and refused by the file system. Only
// the written one may change the path, "LastShow", the recent files and the title.
TEST_F(tsShowCommandsTest, SaveAsksForANameAndRecordsOnlyAWrittenFile)
{
    Build();
    Add("Group", "Group", 2);
    const wxString before = LastShow();

    // A show never saved asks for its name; cancelling writes and records nothing.
    EXPECT_FALSE(m_Frame->GetShowCommands().Save(wxString()));
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].message, "Save file as");
    EXPECT_EQ(m_Requests[0].defaultFile, "Tessra.tsl");
    EXPECT_EQ(m_Requests[0].wildcard, "Tessra v4 settings(*.tsl)|*.tsl");
    EXPECT_TRUE(m_Requests[0].save);
    EXPECT_EQ(LastShow(), before);
    EXPECT_EQ(m_Frame->GetRecentFiles().GetCount(), 0u);

    // The name is chosen without an extension; the save adds ".tsl", while the title shows the
    // bare name.
    const std::string gala = m_Home.File("gala");
    m_Choices.push_back(gala);
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(wxString()));
    const wxString written = gala + ".tsl";
    EXPECT_TRUE(wxFileExists(written));
    EXPECT_EQ(m_Frame->GetShow().Path(), written);
    EXPECT_EQ(m_Frame->GetShow().Path(), written);
    EXPECT_EQ(LastShow(), written);
    EXPECT_EQ(m_Frame->GetRecentFiles().GetHistoryFile(0), written);
    EXPECT_EQ(m_Frame->GetTitle(), "Tessra v4 by VEK lighting - gala");

    // A folder that cannot be written: the message, and everything as it was.
    const std::string folder = m_Home.File("locked");
    mkdir(folder.c_str(), 0700);
    const std::string locked = folder + "/show.tsl";
    // Written while the folder still allows it, so that the failed save has an earlier file to
    // leave intact.
    ASSERT_TRUE(WriteFileText(locked, "previous"));
    {
        // The guard lasts for this block only, so the checks that follow run after it is gone.
        showtest::ReadOnlyFolder readOnly(folder);
        EXPECT_FALSE(m_Frame->GetShowCommands().Save(locked));
    }
    ASSERT_FALSE(m_Sink.Shown().empty());
    EXPECT_EQ(m_Sink.Shown().back().caption, "Error");
    EXPECT_EQ(ReadFileText(locked), "previous");
    EXPECT_EQ(LastShow(), written);
    EXPECT_EQ(m_Frame->GetRecentFiles().GetCount(), 1u);
    EXPECT_EQ(m_Frame->GetShow().Path(), written);
    EXPECT_EQ(m_Frame->GetShow().Path(), written);
}

// A file of another version, with another root element, cut off, or missing must leave the pool,
// the empty path, the timer and the network input as they were. Only the missing file is passed
// over without a message.
TEST_F(tsShowCommandsTest, FailedOpensKeepTheCurrentShow)
{
    Build();
    const std::string dir = m_Home.Path();
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    struct Case
    {
        const char* name;
        std::string text;
        const char* message; ///< null: no message
    };
    const Case cases[] = {
        {"v3.tsl", head + "<Tessra version=\"3.0\"><Universes><Universe/></Universes></Tessra>",
         kWrongVersion},
        {"other.tsl", head + "<Show version=\"4.0\"/>", "is not a Tessra show file"},
        {"broken.tsl", head + "<Tessra version=\"4.0\"><Universes>", "not a readable show file"},
        {"missing.tsl", "", nullptr},
    };
    Add("Universe", "Universe", 3);
    Add("Scene", "Scene");
    const std::size_t count = OpenPool()->GetCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        // The case without a message is also the one whose file is never written, so its path
        // leads nowhere.
        if (c.message != nullptr)
        {
            ASSERT_TRUE(WriteFileText(path, c.text));
        }
        // Messages add up over the cases, so each is judged by the growth of the list: 0 for the
        // missing file, 1 for the others.
        const std::size_t shown = m_Sink.Shown().size();
        m_Frame->GetShowCommands().Load(path);
        EXPECT_EQ(OpenPool()->GetCount(), count);
        EXPECT_TRUE(m_Frame->GetShow().Path().empty());
        EXPECT_TRUE(m_Frame->IsMainTimerRunning());
        EXPECT_FALSE(gNetworkInputSuspended);
        if (c.message == nullptr)
        {
            EXPECT_EQ(m_Sink.Shown().size(), shown);
            continue;
        }
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_NE(m_Sink.Shown().back().text.Find(c.message), wxNOT_FOUND);
        EXPECT_EQ(m_Sink.Shown().back().caption, "Error");
    }
    // The show keeps no file name, so the next Save asks for one.
    EXPECT_FALSE(m_Frame->GetShowCommands().Save(m_Frame->GetShow().Path()));
    // The path is empty, so the save went to the chooser, once, and failed because no name was
    // queued.
    EXPECT_EQ(m_Requests.size(), 1u);
}

TEST_F(tsShowCommandsTest, OpenReplacesTheShowAndReadOnlyBlocksProgramming)
{
    Build();
    const std::string path = SavedShow("club.tsl");
    const std::string saved = ReadFileText(path);
    // Saving under a second name moves the show's path away from club.tsl, so the path check after
    // Open proves that the file was opened.
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(m_Home.File("other.tsl")));

    m_Sink.Answer(wxNO); // Save Changes?
    m_Choices.push_back(path);
    m_Frame->GetShowCommands().Open();
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_EQ(m_Requests[0].message, "Open file");
    EXPECT_EQ(m_Requests[0].wildcard,
              "Tessra v4 settings(*.tsl)|*.tsl|Published ZIP files (*.zip)|*.zip");
    EXPECT_FALSE(m_Requests[0].save);
    EXPECT_EQ(OpenPool()->GetCount(), 3u);
    EXPECT_EQ(m_Frame->GetShow().Path(), path);
    EXPECT_EQ(m_Frame->GetRecentFiles().GetHistoryFile(0), path);
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());
    EXPECT_TRUE(m_Frame->CanProgramNetworkItems());

    std::string readOnly = saved;
    // 13 is the length of version="4.0" with its quotes; the attribute is put back with the
    // read-only mark behind it.
    readOnly.replace(readOnly.find("version=\"4.0\""), 13, "version=\"4.0\" read-only=\"yes\"");
    const std::string locked = m_Home.File("locked.tsl");
    ASSERT_TRUE(WriteFileText(locked, readOnly));
    // Load() takes the path as given, without the file chooser that Open() goes through.
    m_Frame->GetShowCommands().Load(locked);
    ASSERT_FALSE(m_Sink.Shown().empty());
    EXPECT_EQ(m_Sink.Shown().back().text, "This is a read only file. Nodes can't be programmed.");
    EXPECT_EQ(m_Sink.Shown().back().caption, "Message");
    EXPECT_TRUE(m_Frame->GetShow().IsReadOnly());
    EXPECT_FALSE(m_Frame->CanProgramNetworkItems());
    EXPECT_EQ(OpenPool()->GetCount(), 3u);

    // Saved again, the show carries no read-only mark; the next plain file lifts the mode.
    // The layout sections come from the live panes, so the file is compared with a plain save
    // of the same moment rather than with the first one.
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(locked));
    // Saved directly after the locked file, with no event handled in between, so the two texts can
    // be compared whole.
    const std::string plain = m_Home.File("plain.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(plain));
    const std::string relocked = ReadFileText(locked);
    EXPECT_EQ(relocked.find("read-only"), std::string::npos);
    EXPECT_EQ(relocked, ReadFileText(plain));
    m_Frame->GetShowCommands().Load(path);
    EXPECT_FALSE(m_Frame->GetShow().IsReadOnly());
}

TEST_F(tsShowCommandsTest, NewKeepsTheLayoutsWhenAsked)
{
    Build();
    Object* first = Add("Layout", "Layout");
    Object* second = Add("Layout", "Layout");
    Add("Fixture", "Fixture", 1);
    Add("Universe", "Universe", 1);

    int added = 0;
    wxEvtHandler listener;
    // Counts only the events that report an added object. The two expected are the kept layouts,
    // which are added to the pool again and announced to its listeners.
    listener.Bind(kbEVT_POOL_CHANGED, [&added](wxCommandEvent& e)
                  { added += e.GetInt() == kbPOOL_OBJECT_ADDED ? 1 : 0; });
    OpenPool()->AddReference(&listener);
    // Answers are used in the order the questions come, so the one for "Save Changes?" has to be
    // queued first.
    m_Sink.Answer(wxNO);  // Save Changes?
    m_Sink.Answer(wxYES); // Keep Layouts?
    m_Frame->GetShowCommands().New();
    // The listener is a local of this test, so the pool must let go of it before it is destroyed.
    OpenPool()->RemoveReference(&listener);

    ASSERT_GE(m_Sink.Shown().size(), 2u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Save Changes?");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "New File");
    EXPECT_EQ(m_Sink.Shown()[1].text, "Keep Layouts?");
    EXPECT_EQ(m_Sink.Shown()[1].caption, "Layouts");
    ASSERT_EQ(OpenPool()->GetCount(), 2u);
    // The pointers are compared, not the contents: the same layout objects are kept, in their
    // order, and not copies of them.
    EXPECT_EQ(OpenPool()->GetObjects()[0], first);
    EXPECT_EQ(OpenPool()->GetObjects()[1], second);
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());

    // The show just begun with the kept layouts is unchanged: only "Keep Layouts?" is asked.
    m_Sink.Answer(wxNO);
    // The count so far is noted so that exactly one new question can be checked, without depending
    // on how many came before.
    std::size_t asked = m_Sink.Shown().size();
    m_Frame->GetShowCommands().New();
    EXPECT_EQ(OpenPool()->GetCount(), 0u);
    ASSERT_EQ(m_Sink.Shown().size(), asked + 1);
    EXPECT_EQ(m_Sink.Shown().back().text, "Keep Layouts?");
    // No layouts left to keep, and an empty show has nothing to save: nothing is asked.
    asked = m_Sink.Shown().size();
    m_Frame->GetShowCommands().New();
    EXPECT_EQ(m_Sink.Shown().size(), asked);
}

// Each of the two answers is tried with four commands. Cancel stops the command at once; Yes leads
// to the file chooser, which has no name queued, so the save fails and the command must stop too.
TEST_F(tsShowCommandsTest, CancelledOrFailedSaveStopsNewOpenAndRecent)
{
    Build();
    // Saving also puts the file first in the recent list, where the "Recent" and "Download" cases
    // below find it.
    SavedShow("gala.tsl");
    m_Frame->SetShowFilePath(wxString()); // the show was never saved under a name
    Add("Group", "Group", 2);             // and changed since
    struct Case
    {
        const char* name;
        int answer;
    };
    for (const Case c : {Case{"cancel", wxCANCEL}, Case{"yes, name not chosen", wxYES}})
    {
        for (const char* command : {"New", "Open", "Recent", "Download"})
        {
            SCOPED_TRACE(std::string(c.name) + " " + command);
            m_Sink.Answer(c.answer);
            // Cleared for each command, so the count below is that of this command alone: 1 for
            // Yes, 0 for Cancel.
            m_Requests.clear();
            const std::string text(command);
            if (text == "New")
            {
                m_Frame->GetShowCommands().New();
            }
            else if (text == "Open")
            {
                m_Frame->GetShowCommands().Open();
            }
            else if (text == "Recent")
            {
                m_Frame->GetShowCommands().OpenRecent(0);
            }
            else
            {
                // A show downloaded from a station.
                m_Frame->GetShowCommands().OpenAfterAsking(m_Frame->GetRecentFiles().GetHistoryFile(0));
            }
            // The three objects of SavedShow() and the group: the show is still whole.
            EXPECT_EQ(OpenPool()->GetCount(), 4u);
            EXPECT_TRUE(m_Frame->GetShow().Path().empty());
            EXPECT_TRUE(m_Frame->IsMainTimerRunning());
            EXPECT_EQ(m_Requests.size(), c.answer == wxYES ? 1u : 0u);
        }
    }
}

// "Save Changes?" is asked only when the show would be saved otherwise than it was last
// loaded or saved: not right after a save or a load, and not for a change undone.
TEST_F(tsShowCommandsTest, SaveChangesIsAskedOnlyForAChangedShow)
{
    Build();
    const std::string path = SavedShow("tour.tsl");
    // Set by the step that adds the object and used by the next one, which removes it.
    Object* added = nullptr;
    // Each step goes on from the state the one before it left, so their order matters. The flag
    // tells whether the show then differs from its last save or load, by its content and not by
    // the number of edits: setting the name back to "x" by a second edit counts as unchanged.
    const struct
    {
        const char* what;
        std::function<void()> step;
        bool changed;
    } steps[] = {
        {"right after the save", [] {}, false},
        {"right after a load", [&] { m_Frame->GetShowCommands().Load(path); }, false},
        {"an object added", [&] { added = Add("Group", "Group", 7); }, true},
        {"the addition undone", [&] { OpenPool()->Remove(added, true); }, false},
        {"added again and saved",
         [&]
         {
             Add("Group", "Group", 7);
             ASSERT_TRUE(m_Frame->GetShowCommands().Save(path));
         },
         false},
        {"the file loaded again", [&] { m_Frame->GetShowCommands().Load(path); }, false},
        {"a name edited", [] { RenameAsEdited("renamed"); }, true},
        {"the edit undone", [] { OpenUndo()->Undo(); }, false},
        {"the undo redone", [] { OpenUndo()->Redo(); }, true},
        {"edited back to its name", [] { RenameAsEdited("x"); }, false},
        {"a name changed by one character", [] { Rename("xy"); }, true},
        {"the name given back", [] { Rename("x"); }, false},
        {"an object removed", [&] { OpenPool()->Remove(OpenPool()->GetObjects().back(), true); },
         true},
        {"a new show, not saved",
         [&]
         {
             m_Sink.Answer(wxNO);
             Commands().New();
         },
         false},
        {"an object of the new show", [&] { Add("Group", "Group", 8); }, true},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(Commands().IsChanged(), s.changed);
        // Open (its file dialog cancelled) and the close, each answered Cancel when asked.
        const std::size_t before = m_Sink.Shown().size();
        // A changed show is asked about twice, by Open() and by ConfirmClose(), so two answers are
        // queued and two messages expected. An unchanged one gets none.
        if (s.changed)
        {
            m_Sink.Answer(wxCANCEL);
            m_Sink.Answer(wxCANCEL);
        }
        // No file name is queued, so even where nothing is asked Open() ends at its cancelled
        // dialog and leaves the show for the next step.
        Commands().Open();
        EXPECT_EQ(Commands().ConfirmClose(), !s.changed);
        ASSERT_EQ(m_Sink.Shown().size(), before + (s.changed ? 2u : 0u));
        for (std::size_t i = before; i < m_Sink.Shown().size(); ++i)
        {
            EXPECT_EQ(m_Sink.Shown()[i].text, "Save Changes?");
        }
    }
}

// The comparison after a load serves the window while it runs. What the user does meanwhile
// waits for it, so the show as loaded is what the close box and Open compare with: an edit
// made while it runs counts as one made after it, and undone it leaves the show unchanged.
TEST_F(tsShowCommandsTest, TheComparisonAfterALoadServesTheWindowAndHoldsEditsBack)
{
    Build();
    const std::string path = SavedShow("served.tsl");
    // Shared by the edit and the undo of an entry: the object one of them adds or removes is the
    // one the other puts right.
    kbObjectWithProperties* moved = nullptr;
    // Each edit is paired with the action that takes it back. Every pair runs twice, once after
    // the load and once asked for while the comparison is running.
    const struct
    {
        const char* what;
        std::function<void()> edit;
        std::function<void()> undo;
    } edits[] = {
        {"a name edited", [] { RenameAsEdited("renamed"); }, [] { OpenUndo()->Undo(); }},
        {"an object added", [&] { moved = Add("Group", "Group", 7); },
         [&] { OpenPool()->Remove(moved, true, true, true); }},
        {"an object removed",
         [&]
         {
             moved = OpenPool()->GetObjects().back();
             OpenPool()->Remove(moved, true);
         },
         [&] { OpenPool()->Add(moved, true); }},
    };
    // An event type of its own, so that the handler below is called for nothing else.
    // wxCommandEvent belongs to the user-input events of wx, which a yield can hold back while it
    // lets others through.
    const wxEventTypeTag<wxCommandEvent> userEdit(wxNewEventType());
    std::function<void()> pending;
    bool digesting = false;
    bool editedWhileDigesting = false;
    m_Frame->Bind(userEdit,
                  [&](wxCommandEvent&)
                  {
                      // Once set it stays set for the turn, so a single edit let through during
                      // the comparison is caught later.
                      editedWhileDigesting = editedWhileDigesting || digesting;
                      pending();
                  });
    for (const auto& e : edits)
    {
        for (const bool during : {false, true})
        {
            SCOPED_TRACE(std::string(e.what) + (during ? ", while it runs" : ", after it"));
            int serves = 0;
            digesting = false;
            editedWhileDigesting = false;
            // An interval of 0 makes the comparison serve the window as often as it can, so even
            // this small show is served more than once.
            Commands().SetLoadedDigestServing(std::chrono::milliseconds(0),
                                              [&]
                                              {
                                                  digesting = true;
                                                  // The counter goes up on every serve, but the edit
                                                  // is queued only on the first, so it is made once in
                                                  // a turn.
                                                  if (++serves == 1 && during)
                                                  {
                                                      // As a click would come: input, queued for
                                                      // the window.
                                                      pending = e.edit;
                                                      // QueueEvent() takes over the event and deletes it
                                                      // after handling, so it must be made with new.
                                                      m_Frame->GetEventHandler()->QueueEvent(
                                                          new wxCommandEvent(userEdit));
                                                  }
                                              });
            Commands().Load(path);
            // The comparison runs inside Load(), so once that returns an edit no longer counts as
            // made during it.
            digesting = false;
            EXPECT_GT(serves, 1);
            if (during)
            {
                // The held edit is carried out here, when the queue is handled. The other branch
                // makes the same edit by a direct call, after checking that the show is unchanged
                // as loaded.
                PumpEvents(20);
            }
            else
            {
                EXPECT_FALSE(Commands().IsChanged()) << "as loaded";
                e.edit();
            }
            EXPECT_FALSE(editedWhileDigesting);
            EXPECT_TRUE(Commands().IsChanged());
            e.undo();
            EXPECT_FALSE(Commands().IsChanged()) << "undone";
        }
    }
    // The function set above refers to locals of this test, so an empty one and the usual interval
    // take its place.
    Commands().SetLoadedDigestServing(std::chrono::milliseconds(tsShowCommands::ServeEveryMs), {});
}

// What the window's serve may bring while the comparison runs: a change of the pool stops it
// (the lists it writes may be gone), and the show then counts as changed whatever follows; a
// close of the window (the close box comes as a repaint does) waits for the comparison and
// then closes a show just loaded without asking.
TEST_F(tsShowCommandsTest, TheComparisonAfterALoadStopsAtAPoolChangeAndHoldsTheClose)
{
    Build();
    const std::string path = SavedShow("held.tsl");
    Object* added = nullptr;
    int serves = 0;
    Commands().SetLoadedDigestServing(std::chrono::milliseconds(0),
                                      [&]
                                      {
                                          if (++serves == 1)
                                          {
                                              // Changes the pool from inside the comparison. It
                                              // must then stop, so the counter stays at 1.
                                              added = Add("Group", "Group", 9);
                                          }
                                      });
    Commands().Load(path);
    ASSERT_NE(added, nullptr) << "not served while it ran";
    EXPECT_EQ(serves, 1) << "went on after the pool changed";
    EXPECT_TRUE(Commands().IsChanged());
    // Taking the object out again does not make the show unchanged: the comparison never finished,
    // so there is nothing to compare with.
    OpenPool()->Remove(added, true, true, true);
    EXPECT_TRUE(Commands().IsChanged()) << "what the show was as loaded is not known";

    serves = 0;
    bool closed = false;
    // Taken before the second load; the equal count at the end proves that the held close asked
    // nothing.
    const std::size_t asked = m_Sink.Shown().size();
    Commands().SetLoadedDigestServing(std::chrono::milliseconds(0),
                                      [&]
                                      {
                                          if (++serves == 1)
                                          {
                                              // Close() has to report success although the window
                                              // is still there: the close is accepted now and
                                              // carried out later.
                                              closed = m_Frame->Close();
                                          }
                                      });
    Commands().Load(path);
    EXPECT_TRUE(closed) << "the close was refused, not held";
    EXPECT_GT(serves, 1);
    EXPECT_EQ(gMainFrame, m_Frame) << "closed while the comparison ran";
    EXPECT_FALSE(Commands().IsChanged());
    // Pumping the events deletes the frame, so the pointer is dropped first and the global is used
    // to see that it has gone.
    m_Frame = nullptr;
    PumpEvents(50);
    EXPECT_EQ(gMainFrame, nullptr) << "the held close was not carried out";
    EXPECT_EQ(m_Sink.Shown().size(), asked);
}

// With the program's own sections (the layout among them) and the window up and running, a
// saved or loaded show stays unchanged.
TEST_F(tsShowCommandsTest, AShowOfTheProgramsSectionsIsUnchangedAfterSaveAndLoad)
{
    // BuildFrame() and not Build(), which would replace the program's sections with those of the
    // test.
    BuildFrame();
    m_Frame->SetSize(wxDisplay(0u).GetClientArea());
    m_Frame->Show();
    PumpEvents(100);
    for (int i = 0; i < 20; ++i)
    {
        auto* universe = new tsUniverse(false, 0);
        // Numbers 3 to 22, placed 50 apart in one row from 0 to 950, so the universes differ in
        // number and position.
        universe->SetUniverseNumber(static_cast<std::uint32_t>(3 + i));
        universe->ApplyType();
        universe->SetPosition(static_cast<float>(50 * i), 50.0f, false);
        OpenPool()->Add(universe, true);
    }
    Tick(10);
    EXPECT_TRUE(Commands().IsChanged());
    const std::string path = m_Home.File("program.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(path));
    // Gives the shown window time to handle events and timer ticks. Whatever they do to the layout
    // or the objects must not make the show count as changed.
    PumpEvents(200);
    Tick(40);
    EXPECT_FALSE(Commands().IsChanged()) << "changed by the save";
    m_Frame->GetShowCommands().Load(path);
    PumpEvents(200);
    Tick(40);
    EXPECT_FALSE(Commands().IsChanged()) << "changed by the load";
    EXPECT_TRUE(Commands().ConfirmClose());
}

// The scene is added after the save, so the show is changed and the question comes. The answer No
// lets the file open without saving, and the scene is gone: 3 objects, not 4.
TEST_F(tsShowCommandsTest, ADownloadedShowOpensAfterTheSaveQuestion)
{
    Build();
    const std::string a = SavedShow("a.tsl");
    Add("Scene", "Scene");
    m_Sink.Answer(wxNO);
    const std::size_t before = m_Sink.Shown().size();
    m_Frame->GetShowCommands().OpenAfterAsking(a);
    ASSERT_EQ(m_Sink.Shown().size(), before + 1);
    EXPECT_EQ(m_Sink.Shown()[before].text, "Save Changes?");
    EXPECT_EQ(m_Sink.Shown()[before].caption, "Open File");
    EXPECT_EQ(m_Frame->GetShow().Path(), a);
    EXPECT_EQ(OpenPool()->GetCount(), 3u);
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());
}

TEST_F(tsShowCommandsTest, RecentEntryOpensItsPath)
{
    Build();
    const std::string a = SavedShow("a.tsl");
    // The files b and c hold this scene as well, 4 objects in all. A count of 3 at the end can
    // only come from a.
    Add("Scene", "Scene");
    const std::string b = m_Home.File("b.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(b));
    const std::string c = m_Home.File("c.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(c));
    // Newest first: c, b, a; entry 3 (id 6032) is a.
    m_Sink.Answer(wxNO);
    wxCommandEvent recent(wxEVT_MENU, 6032);
    // Sends the menu command through the frame's own event handling, so the link from the id to
    // the entry is tested too.
    m_Frame->ProcessWindowEvent(recent);
    EXPECT_EQ(m_Frame->GetShow().Path(), a);
    EXPECT_EQ(OpenPool()->GetCount(), 3u);
}

// Closes the same window three times, answering Cancel, then Yes without choosing a name, then No.
// Only the last may end it; after the others the main timer must still run.
TEST_F(tsShowCommandsTest, CloseAsksOnlyForAShowAndCancelKeepsTheWindow)
{
    Build();
    Add("Tool", "Tool");
    m_Sink.Answer(wxCANCEL);
    m_Frame->Close();
    PumpEvents(20);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Save Changes?");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Exit");
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());
    EXPECT_EQ(OpenPool()->GetCount(), 1u);

    // Yes, then no name chosen: the save failed, so the window stays.
    m_Sink.Answer(wxYES);
    m_Frame->Close();
    PumpEvents(20);
    EXPECT_EQ(gMainFrame, m_Frame);
    // The one request is that of the failed save; the Cancel before it never came to the file
    // chooser.
    EXPECT_EQ(m_Requests.size(), 1u);
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());

    // No: the close goes on; the threads stop and "LastShow" is written.
    const auto* artNet = m_Frame->GetNetworkInput().ArtNetThread();
    m_Sink.Answer(wxNO);
    m_Frame->Close();
    // Looked at before the events are pumped: wx deletes a closed frame later, from the event
    // loop, and the thread object is reached here through a plain pointer.
    if (artNet != nullptr)
    {
        EXPECT_FALSE(artNet->IsRunning());
    }
    m_Frame = nullptr;
    PumpEvents(50);
    EXPECT_EQ(gMainFrame, nullptr);
    auto store = platform::OpenConfigStore("VEK lighting", "Tessrav4");
    // The show was never saved, so an empty path is written. "(none)" would mean that the close
    // wrote nothing.
    EXPECT_EQ(store->Read("LastShow", "(none)"), "");
}

TEST_F(tsShowCommandsTest, LastShowIsOfferedAndLoadsWhenTheCountdownEnds)
{
    std::string path;
    {
        Build();
        // The first window exists only to record this path as the last show; the windows built in
        // the loop read it back from the settings.
        path = SavedShow("last.tsl");
        m_Sink.Answer(wxNO);
        m_Frame->Close();
        m_Frame = nullptr;
        PumpEvents(50);
    }
    // The countdown comes first because it leaves the path in place for the second turn, whereas
    // the answer No empties it.
    for (const int answer : {wxYES, wxNO})
    {
        SCOPED_TRACE(answer == wxYES ? "expires" : "No");
        Build();
        Commands().Sections() = showtest::Sections();
        EXPECT_EQ(m_Frame->GetLastShowPath(), path);
        // The offer is opened by the main timer, so it is not there until a tick has passed.
        Tick(1);
        auto* offer = dynamic_cast<tsLoadLastShowDialog*>(
            m_Frame->GetDialogKeeper().FindDialog(tsMainFrame::LoadLastShowDialogId));
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->GetPath(), path);
        if (answer == wxYES)
        {
            // Calls the countdown directly instead of waiting for it. 140 calls are enough to
            // bring it to its end, which must give the same result as a press of Yes.
            for (int i = 0; i < 140; ++i)
            {
                offer->Countdown();
            }
        }
        else
        {
            wxCommandEvent no(wxEVT_BUTTON, wxID_NO);
            offer->ProcessWindowEvent(no);
        }
        EXPECT_FALSE(offer->IsShown());
        EXPECT_EQ(offer->GetReturnCode(), answer);
        // The dialog only hides itself and sets its return code. The ticks let the frame take up
        // the answer, drop the dialog and load the show or forget it.
        Tick(20);
        EXPECT_EQ(m_Frame->GetDialogKeeper().GetCount(), 0u);
        if (answer == wxYES)
        {
            EXPECT_EQ(OpenPool()->GetCount(), 3u);
            EXPECT_EQ(m_Frame->GetShow().Path(), path);
        }
        else
        {
            EXPECT_EQ(OpenPool()->GetCount(), 0u);
            EXPECT_TRUE(m_Frame->GetShow().Path().empty());
            EXPECT_TRUE(m_Frame->GetLastShowPath().empty());
        }
        // The next turn builds a new frame, so this one has to go first.
        DestroyFrame();
    }
}

TEST_F(tsShowCommandsTest, BuiltInLayoutHasOneTabPanelAndShowBringsPanesBack)
{
    Build();
    // A floating tab panel made earlier goes with the rebuild.
    auto* floating = new wxAuiNotebook(m_Frame);
    // Named unlike the built-in panel, which is "0", so the name check below shows which of the
    // two was left.
    floating->SetName("1");
    m_Frame->AddFloatingPane(floating);
    m_Frame->ApplyDefaultLayout(tsMainFrame::LayoutCommand);

    wxAuiManager& aui = m_Frame->GetDockingManager();
    int panels = 0;
    for (std::size_t i = 0; i < aui.GetAllPanes().GetCount(); ++i)
    {
        // Adds 1 for each pane whose window is a notebook; for the others the cast gives null and
        // adds 0.
        panels += dynamic_cast<wxAuiNotebook*>(aui.GetAllPanes().Item(i).window) != nullptr;
    }
    EXPECT_EQ(panels, 1);
    auto* panel = dynamic_cast<wxAuiNotebook*>(m_Frame->GetTabPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), "0");
    // The four default pages, then the tab panel's own "+" page.
    ASSERT_EQ(panel->GetPageCount(), 5u);
    const char* pages[] = {"Plan View", "Fixtures", "Universes", "Network Items"};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(panel->GetPageText(i), pages[i]);
    }
    EXPECT_FALSE(aui.GetPane("ChatPanel").IsShown());
    EXPECT_EQ(aui.GetPane("PropertyGrid").caption, "Properties");
    EXPECT_EQ(aui.GetPane("ControlPanel").caption, "Control");

    wxAuiPaneInfo& log = aui.GetPane("Log");
    ASSERT_TRUE(log.IsShown());
    // Hidden through the docking manager, as if the user had closed the pane. The menu command
    // must show it again, at the bottom.
    log.Hide();
    aui.Update();
    wxCommandEvent showLog(wxEVT_MENU, 6064);
    m_Frame->ProcessWindowEvent(showLog);
    EXPECT_TRUE(aui.GetPane("Log").IsShown());
    EXPECT_EQ(aui.GetPane("Log").dock_direction, wxAUI_DOCK_BOTTOM);
    wxCommandEvent showChat(wxEVT_MENU, 6065);
    m_Frame->ProcessWindowEvent(showChat);
    EXPECT_TRUE(aui.GetPane("ChatPanel").IsShown());
}

// Needs no window, as the layout is built as a string from the scale alone. Sizes grow with the
// scale, for example bestw from 150 to 225 at 1.5, while values such as prop and the floating
// position stay.
TEST(tsDefaultLayout, PerspectiveIsScaled)
{
    const wxString one = tsDefaultLayout::Perspective(1.0f);
    EXPECT_TRUE(one.StartsWith("layout2|name=0;caption=;state=2044;dir=5;"));
    EXPECT_NE(one.Find("bestw=150;besth=50;minw=150;minh=50;"), wxNOT_FOUND);
    EXPECT_TRUE(one.EndsWith("dock_size(5,0,0)=152|dock_size(2,1,0)=400|dock_size(3,0,0)=99|"));
    const wxString big = tsDefaultLayout::Perspective(1.5f);
    EXPECT_NE(
        big.Find("name=0;caption=;state=2044;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=225;"),
        wxNOT_FOUND);
    EXPECT_NE(big.Find("name=ToolBar;caption=ToolBar;state=2099196;dir=2;layer=1;row=0;pos=0;"
                       "prop=70883;bestw=105;besth=120;minw=22;"),
              wxNOT_FOUND);
    // The fixed floating positions are not scaled.
    EXPECT_NE(big.Find("floatx=283;floaty=82;"), wxNOT_FOUND);
}

TEST_F(tsShowCommandsTest, SuspensionPausesEveryReceiverAndResumes)
{
    Build();
    const tsNetworkInput& network = m_Frame->GetNetworkInput();
    // Suspending stops the main timer, blocks the receiver reached by Maker() and pauses the
    // Art-Net thread.
    m_Frame->SuspendNetworkInput(true);
    EXPECT_TRUE(gNetworkInputSuspended);
    EXPECT_FALSE(m_Frame->IsMainTimerRunning());
    EXPECT_TRUE(network.Maker()->IsBlocked());
    ASSERT_NE(network.ArtNetThread(), nullptr);
    // Paused is not ended: the thread has to stay alive, since a wxThread that has finished cannot
    // be started again and the resume below depends on it.
    EXPECT_TRUE(network.ArtNetThread()->IsRunning());
    EXPECT_TRUE(network.ArtNetThread()->IsPaused());
    m_Frame->SuspendNetworkInput(false);
    EXPECT_FALSE(gNetworkInputSuspended);
    EXPECT_TRUE(m_Frame->IsMainTimerRunning());
    EXPECT_FALSE(network.Maker()->IsBlocked());
    EXPECT_FALSE(network.ArtNetThread()->IsPaused());
}
