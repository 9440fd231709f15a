// Every show of the test data opened in the main window and saved again gives the bytes kept
// beside it in Shows/saved: a change to how the open show is held or handed that alters what
// a save writes fails here.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>

#include "MainFrameFixture.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsShowCommands.h"
#include "TessraObjects/Fixtures/tsFixtureLibrary.h"
#include "support/TestPaths.h"

using namespace testing_support;

namespace show_files_kept
{
std::vector<wxString> ShowNames()
{
    std::vector<wxString> names;
    wxDir dir(DataDir("Shows"));
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.tsl", wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

using ShowFilesKeptTest = main_frame_test::MainFrameFixture;
} // namespace show_files_kept

using show_files_kept::ShowFilesKeptTest;

TEST_F(ShowFilesKeptTest, EveryTestShowSavesToTheBytesKeptForIt)
{
    BuildFrame();
    ASSERT_NE(gFixtureLibrary, nullptr);
    gFixtureLibrary->SetLibraryPath(DataDir("FixtureLibrary") + "/fixture.txt");
    gFixtureLibrary->SetCustomLibraryPath(wxString());
    gFixtureLibrary->Load();
    const std::vector<wxString> names = show_files_kept::ShowNames();
    ASSERT_FALSE(names.empty());
    for (const wxString& name : names)
    {
        SCOPED_TRACE(name.ToStdString());
        const std::string file = name.ToStdString();
        const std::string saved = m_Home.File(file);
        m_Frame->GetShowCommands().Load(DataDir("Shows") + "/" + file);
        ASSERT_TRUE(m_Frame->GetShowCommands().Save(saved));
        const std::string kept = ReadFileText(DataDir("Shows") + "/saved/" + file);
        EXPECT_FALSE(kept.empty());
        EXPECT_EQ(ReadFileText(saved), kept);
    }
}
