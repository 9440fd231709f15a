/*
 * Tests replacing and appending to files when writes fail, and the wording for settings files that
 * cannot be used. Each test works in a temporary folder of its own. Write errors are injected
 * through SetWriteFault, whose setting outlives a call and must be cleared again, while refused
 * access is produced with real file modes. Root passes over such modes, so those checks are left
 * out when running as root.
 */
#include "platform/FileWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace file_write_test_helpers
{
// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string.
std::string FileWriteContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts direct entries, hidden ones included, so a leftover temporary file raises the number.
std::size_t FileWriteEntries(const std::string& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
    {
        ++n;
    }
    return n;
}

class FileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/filewrite-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(name));
        m_Dir = name;
    }
    void TearDown() override
    {
        // A test that stops at a failed check may leave the fault set or the folder read-only.
        // Both are undone here, the mode before remove_all, which needs write access to the
        // folder.
        platform::SetWriteFault(nullptr);
        ::chmod(m_Dir.c_str(), 0700);
        std::filesystem::remove_all(m_Dir);
    }
    std::string m_Dir;
};
} // namespace file_write_test_helpers
using namespace file_write_test_helpers;

TEST_F(FileWriteTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const std::string path = m_Dir + "/show.tsl";
    {
        std::ofstream(path) << "old";
    }
    ::chmod(path.c_str(), 0640);
    const struct
    {
        const char* what;
        int fault;      // through the seam, 0: none
        bool readOnly;  // the folder refuses new files
        bool ok;
        int error;
    } cases[] = {
        {"written", 0, false, true, 0},
        {"full disk", ENOSPC, false, false, ENOSPC},
        {"input/output error", EIO, false, false, EIO},
        {"folder refuses the temporary file", 0, true, false, EACCES},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.readOnly && ::geteuid() == 0)
        {
            continue; // root writes anyway
        }
        {
            // The first case leaves "new" behind, so the content is reset each round. Truncating
            // an existing file keeps its mode, 0640.
            std::ofstream(path) << "old";
        }
        // An empty function means no fault. The lambda copies the error number, so it does not
        // depend on c.
        platform::SetWriteFault(c.fault == 0 ? platform::WriteFault()
                                             : [f = c.fault](const std::string&) { return f; });
        ::chmod(m_Dir.c_str(), c.readOnly ? 0500 : 0700);
        // Starts at 0, the value the successful case expects to find afterwards.
        int error = 0;
        EXPECT_EQ(c.ok, platform::ReplaceFile(path, "new", &error));
        ::chmod(m_Dir.c_str(), 0700);
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.ok ? "new" : "old", FileWriteContents(path));
        // Only the target itself may remain, whether the replacement worked or not.
        EXPECT_EQ(1u, FileWriteEntries(m_Dir));
        struct stat st{};
        ::stat(path.c_str(), &st);
        EXPECT_EQ(0640u, st.st_mode & 0777u); // the old file's mode is kept
        EXPECT_FALSE(platform::WriteErrorText(ENOSPC).empty());
        platform::SetWriteFault(nullptr);
    }
}

TEST_F(FileWriteTest, AppendsCheckEveryWrite)
{
    const std::string path = m_Dir + "/notes.log";
    EXPECT_TRUE(platform::AppendToFile(path, "one\n"));
    EXPECT_TRUE(platform::AppendToFile(path, "two\n"));
    platform::SetWriteFault([](const std::string&) { return ENOSPC; });
    int error = 0;
    EXPECT_FALSE(platform::AppendToFile(path, "three\n", &error));
    EXPECT_EQ(ENOSPC, error);
    // The refused third append leaves the two earlier lines as they were.
    EXPECT_EQ("one\ntwo\n", FileWriteContents(path));
    // /dev/full refuses every write as a full disk does.
    platform::SetWriteFault(nullptr);
    EXPECT_FALSE(platform::AppendToFile("/dev/full", "x", &error));
    EXPECT_EQ(ENOSPC, error);
}

#include <wx/string.h>

#include "platform/ConfigStore.h"

// A settings file the store cannot take whole is named in one sentence; a good one, or none,
// gives nothing to say.
TEST_F(FileWriteTest, SettingsFilesThatAreNoSettingsAreNamed)
{
    const std::string path = m_Dir + "/Tessrav4.conf";
    // The garbage text has four newlines, hence four lines, of which only GridSize=50 is a
    // setting: 3 of 4. The lone \r before IHDR starts no new line. Group headers, blank lines and
    // lines opening with # or ; count as good.
    const struct
    {
        const char* what;
        std::string text; // empty with dir: a folder in its place
        bool folder;
        const char* says; // empty: nothing
    } cases[] = {
        {"good", "LastShow=/x.tsl\n[Group]\n# note\n; note\n\nGridSize=50\n", false, ""},
        {"garbage", "\x89PNG\r\n\x1A\n\x01\x02\x03\rIHDR\nGridSize=50\n", false,
         "holds 3 of 4 lines that are no settings"},
        {"no equals", "just words\n", false, "holds 1 of 1 lines"},
        {"a folder", "", true, "cannot be read"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous round may have left a file or a folder; remove_all clears either and
        // accepts a missing path.
        std::filesystem::remove_all(path);
        if (c.folder)
        {
            std::filesystem::create_directory(path);
        }
        else
        {
            std::ofstream(path, std::ios::binary) << c.text;
        }
        const wxString problem = platform::ConfigFileProblem(wxString::FromUTF8(path));
        if (std::string(c.says).empty())
        {
            EXPECT_TRUE(problem.empty()) << problem;
        }
        else
        {
            EXPECT_NE(wxNOT_FOUND, problem.Find(c.says)) << problem;
            EXPECT_NE(wxNOT_FOUND, problem.Find(wxString::FromUTF8(path))) << problem;
        }
    }
    std::filesystem::remove_all(path);
    EXPECT_TRUE(platform::ConfigFileProblem(wxString::FromUTF8(path)).empty());
    if (::geteuid() != 0)
    {
        std::ofstream(path) << "A=1\n";
        ::chmod(path.c_str(), 0);
        EXPECT_NE(wxNOT_FOUND, platform::ConfigFileProblem(wxString::FromUTF8(path)).Find("cannot be read"));
    }
}
