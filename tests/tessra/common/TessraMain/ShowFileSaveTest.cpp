// Saves that cannot be written, also for a test run as root: the message, the file that
// stood there untouched, and the show's path, recent list and "LastShow" as they were.
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

#include "MainFrameFixture.h"
#include "Object/kbPool.h"
#include "ShowTestObject.h"
#include "Settings/tsGlobals.h"
#include "TessraMain/tsMainFrame.h"
#include "TessraMain/tsShowCommands.h"
#include "Show/tsShowFile.h"
#include "support/TestPaths.h"
#include "OpenShow.h"

using namespace testing_support;

namespace
{
using ShowFileSaveTest = main_frame_test::MainFrameFixture;
} // namespace

TEST_F(ShowFileSaveTest, UnwritableTargetsFailWithAMessageAndLeaveTheOldFile)
{
    BuildFrame();
    m_Frame->GetShowCommands().Sections() = showtest::Sections();
    // Every target below has a name: a file dialog here would be a fault (and block the run).
    int asked = 0;
    m_Frame->GetShowCommands().SetFileChooser(
        [&asked](const tsFileRequest&)
        {
            ++asked;
            return wxString();
        });
    OpenPool()->Add(new showtest::Object("Universe", "Universe", 1, "U1"), false);
    const std::string good = m_Home.File("good.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(good));

    // A plain file where the folder should be; a folder standing under the show's name (the
    // rename over it fails, also for root); a folder even root cannot create files in.
    const std::string blocker = m_Home.File("shows");
    ASSERT_TRUE(WriteFileText(blocker, "not a folder"));
    struct Case
    {
        const char* name;
        std::string target;
        std::string standing; ///< the file whose content must stay
    };
    const std::string taken = m_Home.File("taken.tsl");
    ASSERT_TRUE(wxFileName::Mkdir(taken));
    ASSERT_TRUE(WriteFileText(taken + "/inside", "kept"));
    std::vector<Case> cases = {{"file as folder", blocker + "/gala.tsl", blocker},
                               {"folder under the name", taken, taken + "/inside"}};
    if (wxFileExists("/proc/version"))
    {
        cases.push_back({"kernel's folder", "/proc/gala.tsl", "/proc/version"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string before = ReadFileText(c.standing);
        const std::size_t shown = m_Sink.Shown().size();
        EXPECT_FALSE(m_Frame->GetShowCommands().Save(c.target));
        ASSERT_EQ(m_Sink.Shown().size(), shown + 1);
        EXPECT_EQ(m_Sink.Shown().back().caption, "Error");
        EXPECT_NE(m_Sink.Shown().back().text.Find("could not be saved"), wxNOT_FOUND);
        EXPECT_EQ(ReadFileText(c.standing), before);
        EXPECT_EQ(m_Frame->GetShow().Path(), good);
        EXPECT_EQ(m_Frame->GetShow().Path(), good);
        EXPECT_EQ(m_Frame->GetRecentFiles().GetCount(), 1u);
        EXPECT_EQ(m_Frame->GetConfigStore()->Read("LastShow", wxString()), good);
    }
    EXPECT_EQ(asked, 0);
    // No temporary file was left beside the targets.
    wxArrayString left;
    wxDir::GetAllFiles(m_Home.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    left.Sort();
    EXPECT_EQ(wxJoin(left, ' '), m_Home.File("good.tsl") + " " + m_Home.File("shows"));
    // The show itself is still whole: saved again where it can be.
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(good));
    EXPECT_NE(ReadFileText(good).find("U1"), std::string::npos);
}

// A save that was killed left its temporary file beside the show: the next load removes it
// (and only it), not only the next save.
TEST_F(ShowFileSaveTest, LoadingAShowRemovesTheTemporaryFileOfAKilledSave)
{
    BuildFrame();
    m_Frame->GetShowCommands().Sections() = showtest::Sections();
    OpenPool()->Add(new showtest::Object("Universe", "Universe", 1, "U1"), false);
    const std::string show = m_Home.File("gala.tsl");
    ASSERT_TRUE(m_Frame->GetShowCommands().Save(show));
    const std::string stale = m_Home.File(".gala.tslAb12Cd");
    const std::string other = m_Home.File(".other.tslAb12Cd");
    ASSERT_TRUE(WriteFileText(stale, "<?xml version=\"1.0\"?><Tessra"));
    ASSERT_TRUE(WriteFileText(other, "<?xml version=\"1.0\"?><Tessra"));
    m_Frame->GetShowCommands().Load(show);
    EXPECT_FALSE(wxFileExists(stale));
    EXPECT_TRUE(wxFileExists(other));
}
