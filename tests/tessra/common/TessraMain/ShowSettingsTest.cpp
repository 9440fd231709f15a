// The settings and layouts as the real main window wires them: library paths changed by other
// parts survive the dialog's store at exit, Browse reloads the library, "Save Current" writes
// a default layout file that the automatic and command uses apply, a loaded show keeps that
// layout when it is in use, and Update Layout recaptures the layouts of its shortcut.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/config.h>
#include <wx/listbook.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraMain/tsLayout.h"
#include "TessraMain/tsSettingsDialog.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "support/TestPaths.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
// The program's library for one test (the window does not make one yet).
struct LibraryForTest
{
    // The body runs once the member is fully built, so the global pointer is set to a finished
    // library. Code reached through gFixtureLibrary finds it from here until the destructor.
    explicit LibraryForTest(wxWindow* frame) : library(frame) { gFixtureLibrary = &library; }
    // A destructor body runs before the members are destroyed, so the pointer is cleared while the
    // library still exists.
    ~LibraryForTest() { gFixtureLibrary = nullptr; }
    tsFixtureLibrary library;
};

// Works the settings dialog without native file windows: Press clicks a button by its ID, and
// ScriptFiles answers the path questions from a queue. Whether the "Log" pane is shown serves as
// the mark that tells one layout from another.
class ShowSettingsTest : public main_frame_test::MainFrameFixture
{
protected:
    tsSettingsDialog& Dialog() { return *m_Frame->GetSettingsDialog(); }
    // Reads the config store, not gSettings, so it tells what was really written. A missing key
    // gives "(none)", which differs from a key stored as an empty string.
    wxString Stored(const char* key) { return m_Frame->GetConfigStore()->Read(key, "(none)"); }
    // A failed ASSERT leaves just this helper, not the calling test, so the checks after a Press
    // still run.
    void Press(int id)
    {
        wxWindow* button = Dialog().GetBook()->GetPage(2)->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        // ProcessEvent runs the handler before it returns, so a test can check the result straight
        // after Press without pumping events. An unhandled command event goes up to the parent
        // windows, so the handler need not sit on the button itself.
        button->GetEventHandler()->ProcessEvent(click);
    }
    /// Every path the dialog asks for is answered from m_Answers (empty: cancelled).
    void ScriptFiles()
    {
        Dialog().SetFileChooser(
            [this](const wxString& message, const wxString&, tsSettingsDialog::FileKind kind)
            {
                // The question is recorded before the answer is looked up, so a cancelled dialog
                // counts in m_Asked too. The queue is read at the time of the call, so a test may
                // refill m_Answers after ScriptFiles.
                m_Asked.emplace_back(message, kind);
                if (m_Answers.empty())
                {
                    return wxString();
                }
                // A copy, because erasing the first element would leave a reference to it
                // dangling.
                const wxString next = m_Answers.front();
                m_Answers.erase(m_Answers.begin());
                return next;
            });
    }
    bool LogShown() { return m_Frame->GetDockingManager().GetPane("Log").IsShown(); }
    void HideLog()
    {
        m_Frame->GetDockingManager().GetPane("Log").Hide();
        // Hide merely marks the pane; the manager applies the change to the window at Update.
        m_Frame->GetDockingManager().Update();
        ASSERT_FALSE(LogShown());
    }

    std::vector<wxString> m_Answers;
    std::vector<std::pair<wxString, tsSettingsDialog::FileKind>> m_Asked;
};
} // namespace

TEST_F(ShowSettingsTest, PathsSetElsewhereReachTheFieldsAndSurviveTheStoreAtExit)
{
    BuildFrame();
    // Comes after BuildFrame because it takes the frame's pointer. As a local it goes at the end
    // of the test body, before any TearDown.
    LibraryForTest installed(m_Frame);
    const std::string library = m_Home.File("moved/fixture.txt");
    const std::string custom = m_Home.File("custom.txt");
    const std::string profiles = m_Home.File("profiles.tpf");
    // The three paths go straight into gSettings and past the dialog's fields, as when another
    // part of the program changes them. A field still holding its old text would overwrite them at
    // StoreAll below.
    gSettings.FixtureLibraryLocation = library;
    gSettings.CustomFixtureLibraryLocation = custom;
    gSettings.RdmFixtureProfilesLocation = profiles;
    // What the library's location check does once it settled a new place.
    gFixtureLibrary->StoreLibraryPaths();
    EXPECT_EQ(Stored("FixtureLibraryLocation"), library);
    EXPECT_EQ(Stored("CustomFixtureLibraryLocation"), custom);
    EXPECT_EQ(Stored("RdmFixtureProfilesLocation"), profiles);

    // The store at exit copies the fields again: they must hold the new paths by now.
    Dialog().StoreAll();
    EXPECT_EQ(gSettings.FixtureLibraryLocation, library);
    EXPECT_EQ(Stored("FixtureLibraryLocation"), library);
    EXPECT_EQ(Stored("CustomFixtureLibraryLocation"), custom);
    EXPECT_EQ(Stored("RdmFixtureProfilesLocation"), profiles);
}

TEST_F(ShowSettingsTest, ShowingStoresThePathsPageWithAHandEditedField)
{
    BuildFrame();
    // The default layout's field shares its group with its Browse button (6011).
    wxWindow* browse = Dialog().GetBook()->GetPage(2)->FindWindow(6011);
    ASSERT_NE(browse, nullptr);
    wxTextCtrl* field = nullptr;
    // The field is found through its place beside the button, so the test needs no ID for it. The
    // loop runs to the end: with several text fields in the group, the last one would be taken.
    for (wxWindow* w : browse->GetParent()->GetChildren())
    {
        if (auto* text = dynamic_cast<wxTextCtrl*>(w))
        {
            field = text;
        }
    }
    ASSERT_NE(field, nullptr);
    field->SetValue(m_Home.File("by-hand.tsl"));
    // No store is called here, so the value checked below can reach the config store just through
    // the showing of the dialog.
    Dialog().Show(true);
    PumpEvents(50);
    EXPECT_EQ(Stored("DefaultLayoutLocation"), m_Home.File("by-hand.tsl"));
    Dialog().Show(false);
}

TEST_F(ShowSettingsTest, BrowseSetsTheLibraryAndReloadsIt)
{
    BuildFrame();
    ScriptFiles();
    LibraryForTest installed(m_Frame);
    const wxString library = DataDir("FixtureLibrary") + "/fixture.txt";
    m_Answers = {wxString()}; // cancelled: nothing changes
    const wxString before = gSettings.FixtureLibraryLocation;
    Press(6006);
    EXPECT_EQ(gSettings.FixtureLibraryLocation, before);

    m_Answers = {library};
    Press(6006);
    // The cancelled question is entry 0 and the answered one entry 1, hence two in all and the
    // checks on index 1.
    ASSERT_EQ(m_Asked.size(), 2u);
    EXPECT_EQ(m_Asked[1].first, "Select a fixture.txt file");
    EXPECT_EQ(m_Asked[1].second, tsSettingsDialog::FileKind::OpenFile);
    EXPECT_EQ(gSettings.FixtureLibraryLocation, library);
    // The setting alone would not prove a reload, so the library is asked for its own path and
    // must have manufacturers.
    EXPECT_EQ(gFixtureLibrary->GetLibraryPath(), library);
    EXPECT_FALSE(gFixtureLibrary->GetManufacturers().empty());
    // Stored at the next store of the page, and not lost at exit.
    Dialog().StoreAll();
    EXPECT_EQ(Stored("FixtureLibraryLocation"), library);
}

TEST_F(ShowSettingsTest, SaveCurrentWritesADefaultLayoutThatTheAutomaticAndCommandUsesApply)
{
    BuildFrame();
    ScriptFiles();
    m_Answers = {wxString()};
    EXPECT_FALSE(Dialog().SaveCurrentLayout());

    // The built-in layout shows the log, so hiding it before the save makes the file recognisable:
    // a hidden log later means the file was applied.
    HideLog();
    // The answer has no extension, and the file is then expected as "quiet.tsl": the save adds it.
    m_Answers = {wxString(m_Home.File("quiet"))};
    ASSERT_TRUE(Dialog().SaveCurrentLayout());
    EXPECT_EQ(m_Asked.back().first, "Save current Layout");
    EXPECT_EQ(m_Asked.back().second, tsSettingsDialog::FileKind::SaveFile);
    const std::string file = m_Home.File("quiet.tsl");
    wxXmlDocument document;
    ASSERT_TRUE(document.Load(file));
    EXPECT_EQ(document.GetRoot()->GetName(), "Tessra");
    EXPECT_EQ(document.GetRoot()->GetAttribute("version"), "4.0");
    const wxXmlNode* current = document.GetRoot()->GetChildren();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetName(), "CurrentLayout");
    ASSERT_NE(current->GetChildren(), nullptr);
    EXPECT_EQ(current->GetChildren()->GetName(), "Layout");
    // The field takes the path; the setting follows when the page is stored.
    Dialog().StoreAll();
    EXPECT_EQ(gSettings.DefaultLayoutLocation, file);

    struct Case
    {
        const char* name;
        wxString location;
        bool useDefault;
        int mode;
        bool logShown;
    };
    // The automatic mode needs both a file and the use flag, the command needs just a file, and
    // the start-up mode heeds neither. The same file with the flag off thus gives a shown log in
    // the second row and a hidden one in the third.
    const Case cases[] = {
        {"automatic with the file in use", file, true, tsMainFrame::LayoutAutomatic, false},
        {"automatic without use builds the built-in", file, false,
         tsMainFrame::LayoutAutomatic, true},
        {"the command applies the file", file, false, tsMainFrame::LayoutCommand, false},
        {"no file: built-in", wxString(), true, tsMainFrame::LayoutCommand, true},
        {"construction always builds the built-in", file, true, tsMainFrame::LayoutStartUp,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each round starts from the built-in layout with the log shown. Without this, the log
        // hidden by the first row could carry over into the next one.
        m_Frame->ApplyDefaultLayout(tsMainFrame::LayoutStartUp);
        ASSERT_TRUE(LogShown());
        gSettings.DefaultLayoutLocation = c.location;
        gSettings.UseDefaultLayout = c.useDefault;
        m_Frame->ApplyDefaultLayout(c.mode);
        EXPECT_EQ(LogShown(), c.logShown);
        EXPECT_NE(m_Frame->GetTabPanel(), nullptr);
    }
}

TEST_F(ShowSettingsTest, ALoadedShowKeepsTheDefaultLayoutInUse)
{
    BuildFrame();
    ScriptFiles();
    // The default layout shows the log; the show was saved with it hidden.
    m_Answers = {wxString(m_Home.File("default.tsl"))};
    ASSERT_TRUE(Dialog().SaveCurrentLayout());
    HideLog();
    const std::string show = m_Home.File("show.tsl");
    // Saved after HideLog, so the show file carries a hidden log while default.tsl, written
    // before, carries a shown one. The two files must disagree for the loads below to tell which
    // layout won.
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(show));

    gSettings.DefaultLayoutLocation = m_Home.File("default.tsl");
    gSettings.UseDefaultLayout = true;
    m_Frame->GetShowCommands().Load(show);
    EXPECT_TRUE(LogShown());

    gSettings.UseDefaultLayout = false;
    // The same show loaded again with the flag off hides the log, which proves that the shown log
    // above came from the default layout and not from the show.
    m_Frame->GetShowCommands().Load(show);
    EXPECT_FALSE(LogShown());
}

TEST_F(ShowSettingsTest, UpdateLayoutRecapturesTheLayoutsOfItsShortcut)
{
    BuildFrame();
    wxAuiManager& docking = m_Frame->GetDockingManager();
    auto* three = new tsLayout(&docking, "three");
    three->SetShortcut(3);
    auto* four = new tsLayout(&docking, "four");
    four->SetShortcut(4);
    OpenPool()->Add(three, false);
    OpenPool()->Add(four, false);
    // Both layouts were made from the same docking state, so this one string stands for both.
    // After the update it must still match "four" but no longer "three".
    const wxString before = three->GetPerspective();
    HideLog();

    // The menu ID is a base plus the shortcut: 6078 + 3 = 6081 updates shortcut 3, and 6068 + 3 =
    // 6071 further down loads it.
    wxCommandEvent update(wxEVT_MENU, 6078 + 3);
    m_Frame->GetEventHandler()->ProcessEvent(update);
    EXPECT_NE(three->GetPerspective(), before);
    EXPECT_EQ(four->GetPerspective(), before);

    // Applied later, the updated layout brings the hidden log back hidden.
    m_Frame->ApplyDefaultLayout(tsMainFrame::LayoutStartUp);
    // The log must be visible first, or finding it hidden after the load would prove nothing.
    ASSERT_TRUE(LogShown());
    wxCommandEvent load(wxEVT_MENU, 6068 + 3);
    m_Frame->GetEventHandler()->ProcessEvent(load);
    EXPECT_FALSE(LogShown());
}

TEST_F(ShowSettingsTest, TheFirstTickKeepsTheBuiltInLayoutOfTheStartUntilItChangedOrAFileIsInUse)
{
    // A layout file with the log hidden, for the case that uses it.
    BuildFrame();
    ScriptFiles();
    HideLog();
    const wxString file = m_Home.File("hidden-log.tsl");
    m_Answers = {file};
    ASSERT_TRUE(Dialog().SaveCurrentLayout());
    // The layout file stays in m_Home, while each case below gets a frame of its own that has not
    // ticked yet.
    DestroyFrame();

    struct Case
    {
        const char* name;
        bool hideLogFirst;
        bool useFile;
        bool samePanel;
        bool logShown;
    };
    const Case cases[] = {
        {"untouched: the same panel and pages", false, false, true, true},
        {"changed before the tick: built again", true, false, false, true},
        {"a default layout file in use: applied", false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuildFrame();
        auto* panel = dynamic_cast<wxAuiNotebook*>(m_Frame->GetTabPanel());
        ASSERT_NE(panel, nullptr);
        // The addresses of the panel and its pages are kept to show after the tick whether the
        // same windows are still there. They are compared and no longer followed, since a rebuild
        // may have destroyed them.
        std::vector<wxWindow*> pages;
        for (size_t i = 0; i < panel->GetPageCount(); ++i)
        {
            pages.push_back(panel->GetPage(i));
        }
        // Set after the frame is built and before the tick, so that the tick is what meets the new
        // settings. Both are assigned in each round, so no case inherits them.
        gSettings.DefaultLayoutLocation = c.useFile ? file : wxString();
        gSettings.UseDefaultLayout = c.useFile;
        if (c.hideLogFirst)
        {
            HideLog();
        }
        Tick(1);
        EXPECT_EQ(LogShown(), c.logShown);
        auto* after = dynamic_cast<wxAuiNotebook*>(m_Frame->GetTabPanel());
        ASSERT_NE(after, nullptr);
        if (c.samePanel)
        {
            EXPECT_EQ(after, panel);
            ASSERT_EQ(after->GetPageCount(), pages.size());
            for (size_t i = 0; i < pages.size(); ++i)
            {
                EXPECT_EQ(after->GetPage(i), pages[i]) << i;
            }
        }
        else
        {
            // Just the page count is compared here, because a new window may be given the address
            // of a destroyed one.
            EXPECT_EQ(after->GetPageCount(), pages.size());
        }
        DestroyFrame();
    }
}
