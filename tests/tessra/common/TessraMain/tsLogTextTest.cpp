/*
 * Checks the log's text helpers against tables of literal input and expected output, covering line
 * splitting, times, sender type and name, and export line and path. The tests share no state, and
 * only the time test needs the wx base set up first.
 */
#include "TessraMain/tsLogText.h"

#include <gtest/gtest.h>

#include "support/WxTest.h"

TEST(tsLogText, SplitsAtEveryLineFeedButAddsNoFinalEmptyLine)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> lines;
    };
    // A leading or doubled line feed yields an empty line, while one at the very end only closes
    // the last line.
    const Case cases[] = {
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\na", {"", "a"}},
        {"a\nb", {"a", "b"}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<wxString> lines = tsLogText::SplitLines(c.text);
        // Fatal, because the loop below indexes both lists by one count.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i], c.lines[i]);
        }
    }
}

TEST(tsLogText, TimeReadsEnglishWithSpacePaddedDay)
{
    testing_support::EnsureWxBase();
    const wxDateTime monday(5, wxDateTime::Jan, 2026, 14, 3, 7);
    EXPECT_EQ(tsLogText::FormatTime(monday), "Monday,  5 January 2026 at 14:03:07");
    const wxDateTime late(31, wxDateTime::Dec, 2025, 23, 59, 59);
    EXPECT_EQ(tsLogText::FormatTime(late), "Wednesday, 31 December 2025 at 23:59:59");
}

TEST(tsLogText, SenderTypeFollowsDescriptionAndItemType)
{
    struct Case
    {
        const char* name;
        tsLogSender sender;
        const char* type;
    };
    // A known item type replaces the description, "Unknown" or none leaves it standing, and
    // without a description the type is empty even when a model is given.
    const Case cases[] = {
        {"network item of unknown type", {wxString("Node 1"), wxString("Network Item"), wxString("Unknown")}, "Network Item"},
        {"network item with a model", {wxString("Node 1"), wxString("Network Item"), wxString("Tessra 4X")}, "Tessra 4X"},
        {"universe", {wxString("1 sACN"), wxString("Universe"), std::nullopt}, "Universe"},
        {"no description", {wxString("x"), std::nullopt, wxString("Tessra 4X")}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsLogText::SenderType(c.sender), c.type);
    }
    EXPECT_EQ(tsLogText::SenderName(tsLogSender{}), "");
}

TEST(tsLogText, ExportLineAndPath)
{
    EXPECT_EQ(tsLogText::ExportLine({"Lost", "Node 1", "Tessra 4X", "T"}),
              "Lost Tessra 4X 'Node 1' on T\n");
    // Empty fields keep their separators, hence two spaces and empty quotes.
    EXPECT_EQ(tsLogText::ExportLine({"Hello", "", "", "T"}), "Hello  '' on T\n");
    EXPECT_EQ(tsLogText::ExportPath("/tmp/log"), "/tmp/log.txt");
    EXPECT_EQ(tsLogText::ExportPath("/tmp/log.txt"), "/tmp/log.txt");
    // The ending is compared by case, so ".TXT" gets a second one.
    EXPECT_EQ(tsLogText::ExportPath("/tmp/log.TXT"), "/tmp/log.TXT.txt");
}
