// Saves that would drop lines of a hand-kept library: told once, the old files kept as .bak;
// and the starter library, which the editor reads and writes again unchanged.
#include "Editor/tsLostLines.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixtureLibrary/kbFixtureLibrary.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "QuillbookTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

namespace lost_lines_test
{
namespace fs = std::filesystem;
using testing_support::ReadFileText;
using testing_support::WriteFileText;

TEST(tsLostLines, CountsCommentsAndKeylessLinesThatTheNewFileLacks)
{
    // Only comments and lines without a key are counted. A line with a key scores nothing even if
    // the new text lacks it, as the fixture and include rows show, since the new text here is just
    // "parameter = Red". A // counts at the start of a line or after an item, but not inside
    // quotes.
    const struct
    {
        const char* name;
        const char* line;
        int comments, endComments, others;
    } cases[] = {
        {"comment line", "// a note", 1, 0, 0},
        {"indented comment", "   //note", 1, 0, 0},
        {"comment after a comma", "parameter = Red, // the red", 0, 1, 0},
        {"comment after a quoted item", "range = 0, 9, \"Open\", //", 0, 1, 0},
        {"slash inside a word", "range = 0, 9, Open/Closed", 0, 0, 0},
        {"slashes inside quotes", "fixture = \"A // B\"", 0, 0, 0},
        {"text without a key", "----", 0, 0, 1},
        {"blank line", "   ", 0, 0, 0},
        {"include line", "#include = \"Acme.txt\"", 0, 0, 0},
        {"plain line", "parameter = Red", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tsLostLines::FileLoss loss =
            tsLostLines::Compare("f.txt", std::string(c.line) + "\r\n", "parameter = Red\r\n");
        EXPECT_EQ(loss.commentLines, c.comments);
        EXPECT_EQ(loss.endComments, c.endComments);
        EXPECT_EQ(loss.otherLines, c.others);
    }
    // A line the editor writes again as it was (a line it keeps whole) loses nothing.
    EXPECT_FALSE(
        tsLostLines::Compare("f.txt", "mode = a, // b\r\n", "x = 1\r\nmode = a, // b\r\n").Any());
}

class LostLinesSaveTest : public quillbook_test::TreeTest
{
protected:
    std::string Path(const std::string& name) const { return m_Dir.File(name); }
    void Write(const std::string& name, const std::string& text) const
    {
        // ASSERT_TRUE returns from this helper alone. The test that called it carries on, with the
        // failure recorded.
        ASSERT_TRUE(WriteFileText(Path(name), text));
    }

    testing_support::TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
};

// A hand-kept library: comments, quotes and CR LF line ends.
const std::string kMain = "// Our rig's library\r\n"
                          "fixture = \"Par 64\"\r\n"
                          "parameter = Dimmer, // channel 1\r\n"
                          "#include = \"Acme.txt\"\r\n";
const std::string kAcme = "manufacturer = Acme\r\n"
                          "// spots of the rig\r\n"
                          "fixture = Spot, Basic\r\n"
                          "parameter = Pan\r\n"
                          "range = 0, 9, \"Open\"\r\n";

TEST_F(LostLinesSaveTest, ALossySaveIsToldOnceAndKeepsTheOldFilesByteForByte)
{
    Write("fixture.txt", kMain);
    Write("Acme.txt", kAcme);
    ASSERT_EQ(m_Tree->LoadLibrary(Path("fixture.txt")), 0);
    ASSERT_TRUE(m_Sink.Shown().empty());

    // This cancels the save at the box that lists the losses. The question comes before the first
    // write, so neither the copies nor fixture.lib may exist afterwards.
    m_Sink.Answer(wxCANCEL);
    EXPECT_FALSE(m_Tree->WriteLibrary(m_Dir.Path(), false));
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(ReadFileText(Path("fixture.txt")), kMain) << "cancelled: nothing written";
    EXPECT_FALSE(fs::exists(Path("fixture.txt.bak")));
    EXPECT_FALSE(fs::exists(Path("fixture.lib")));

    ASSERT_TRUE(m_Tree->WriteLibrary(m_Dir.Path(), false));
    // Each of the two saves showed one box, and the second covers both files together. In kMain
    // the note at the top is the comment line and the channel note is the comment after items.
    ASSERT_EQ(m_Sink.Shown().size(), 2u);
    const wxString told = m_Sink.Shown()[1].text;
    EXPECT_TRUE(told.Contains("fixture.txt: 1 comment line, 1 comment after items")) << told;
    EXPECT_TRUE(told.Contains("Acme.txt: 1 comment line")) << told;
    EXPECT_TRUE(told.Contains("fixture.txt.bak, Acme.txt.bak")) << told;
    EXPECT_EQ(ReadFileText(Path("fixture.txt.bak")), kMain);
    EXPECT_EQ(ReadFileText(Path("Acme.txt.bak")), kAcme);
    const std::string main = ReadFileText(Path("fixture.txt"));
    EXPECT_EQ(main.find("//"), std::string::npos);
    // The quotes around Par 64 go as well, but the box does not list them, since the name needs
    // none.
    EXPECT_NE(main.find("fixture = Par 64\r\n"), std::string::npos) << main;

    // Opened and saved again: nothing to tell, nothing changes.
    const auto stamp = fs::last_write_time(Path("fixture.txt"));
    const std::string acme = ReadFileText(Path("Acme.txt"));
    ASSERT_EQ(m_Tree->LoadLibrary(Path("fixture.txt")), 0);
    ASSERT_TRUE(m_Tree->WriteLibrary(m_Dir.Path(), false));
    EXPECT_EQ(m_Sink.Shown().size(), 2u);
    EXPECT_EQ(ReadFileText(Path("fixture.txt")), main);
    EXPECT_EQ(ReadFileText(Path("Acme.txt")), acme);
    EXPECT_EQ(fs::last_write_time(Path("fixture.txt")), stamp) << "an unchanged file stays";
    // A save that loses nothing must not renew the copy, or the hand-written original would be
    // replaced by the editor's text.
    EXPECT_EQ(ReadFileText(Path("fixture.txt.bak")), kMain);
}

std::string WithoutCarriageReturns(std::string text)
{
    // The parameter is a copy, so the caller's string keeps its line ends.
    std::erase(text, '\r');
    return text;
}

TEST_F(LostLinesSaveTest, TheStarterLibraryReadsAndWritesAgainUnchanged)
{
    const std::string starter = testing_support::SourceDir() + "/Fixture Library";
    ASSERT_EQ(m_Tree->LoadLibrary(starter + "/fixture.txt"), 0);
    ASSERT_TRUE(m_Tree->WriteLibrary(m_Dir.Path(), false));
    EXPECT_TRUE(m_Sink.Shown().empty()) << m_Sink.Shown().front().text;
    const std::string original = ReadFileText(starter + "/fixture.txt");
    // Only the written side is stripped, so this holds only while the starter file itself has bare
    // line feeds.
    EXPECT_EQ(WithoutCarriageReturns(ReadFileText(Path("fixture.txt"))), original)
        << "the starter library is written in the editor's own layout";

    // The main program reads the written library as it reads the shipped one.
    for (const char* side : {"parameter.txt", "test.txt"})
    {
        // The save has not made these two, or copy_file would throw on finding the target there.
        // With the same side files next to both libraries, a difference found below points to what
        // the editor wrote.
        fs::copy_file(starter + "/" + side, Path(side));
    }
    kbFixtureLibrary shipped;
    shipped.SetLibraryPath(starter + "/fixture.txt");
    shipped.Load();
    kbFixtureLibrary written;
    written.SetLibraryPath(Path("fixture.txt"));
    written.Load();
    const wxArrayString types = shipped.GetFixturesOfManufacturer("Generic");
    EXPECT_EQ(written.GetFixturesOfManufacturer("Generic"), types);
    // Two empty lists would be equal too, so the count shows that the loop below really has
    // fixtures to compare.
    EXPECT_EQ(types.size(), 15u);
    for (const wxString& type : types)
    {
        SCOPED_TRACE(type.utf8_string());
        const kbLibFixture* a = shipped.FindFixture("Generic", type, wxString());
        const kbLibFixture* b = written.FindFixture("Generic", type, wxString());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetText(), a->GetText());
        EXPECT_EQ(b->GetParameterCount(), a->GetParameterCount());
    }
    EXPECT_TRUE(m_Sink.Shown().empty());
}
} // namespace lost_lines_test
