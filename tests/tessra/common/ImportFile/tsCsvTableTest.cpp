/*
 * Checks how CSV bytes become a grid of cells, and where the table stops, cuts or refuses its
 * input. Most tests go through Parse, which takes text already decoded; Decode and Load have their
 * own tests, from bytes and from a path. Row numbers count from 0, while the messages to the user
 * count lines from 1. A line end at the end of the text opens one more, empty row, which is why
 * many expected row counts are one higher than the lines written.
 */
#include "ImportFile/tsCsvTable.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/WxTest.h"

namespace
{
// The separator defaults to a semicolon, so the test texts may hold commas as plain characters.
// The input must be valid UTF-8, as wxString::FromUTF8 gives an empty string otherwise.
tsCsvTable Parse(const std::string& utf8, int separator = ';')
{
    testing_support::EnsureWxBase();
    tsCsvTable table;
    table.Parse(wxString::FromUTF8(utf8), separator);
    return table;
}

/// Rows as "a|b" texts, one per grid row, up to the table's column count.
std::vector<std::string> Rows(const tsCsvTable& t)
{
    std::vector<std::string> out;
    for (int r = 0; r < t.GetRowCount(); ++r)
    {
        std::string row;
        // The loop runs to the grid's width and not the row's own, so short rows show their
        // missing cells: "a" in a grid of three columns becomes "a||".
        for (int c = 0; c < t.GetColumnCount(); ++c)
        {
            // Bars stand only between cells, so an empty row of two columns reads "|" and a single
            // empty cell reads "".
            row += (c ? "|" : "") + t.GetCell(r, c).utf8_string();
        }
        out.push_back(row);
    }
    return out;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
    {
        out += s;
    }
    return out;
}
} // namespace

TEST(tsCsvTable, SplitsLinesCellsAndQuotesAsTheGridShowsThem)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    // In the mixed case the text after "e;f" is CR, CR, LF. The first CR ends that line and the CR
    // LF pair ends an empty one, so two empty rows follow. Quotes are not stripped: they stay part
    // of the cell's text.
    const Case cases[] = {
        {"LF ends", "a;b\nc;d\ne;f\n", {"a|b", "c|d", "e|f", "|"}},
        // A CR LF pair is one line end, as a lone CR or LF is: no empty row between lines.
        {"CR LF ends", "a;b\r\nc;d\r\ne;f\r\n", {"a|b", "c|d", "e|f", "|"}},
        {"CR ends", "a;b\rc;d\r", {"a|b", "c|d", "|"}},
        {"mixed ends", "a;b\r\nc;d\ne;f\r\r\n", {"a|b", "c|d", "e|f", "|", "|"}},
        {"quoted separator kept with its quotes", "x;\"m;n\";z", {"x|\"m;n\"|z"}},
        // The quote closes at its line's end: the later lines split as they are.
        {"an unclosed quote ends with its line",
         "a;\"b;c\r\nd;e\n\"f;g",
         {"a|\"b;c", "d|e", "\"f;g|"}},
        {"ragged rows widen the grid", "a\nb;c;d", {"a||", "b|c|d"}},
        {"empty text", "", {""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rows(Parse(c.text)), c.rows);
    }
}

TEST(tsCsvTable, StopsAfterMoreThanAHundredBlankLines)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool lastLineRead;
    };
    // The limit is passed by the 101st blank line in a row, not the 100th. The CR LF cases would
    // stop at half that number if a pair counted as two line ends.
    const Case cases[] = {
        {"LF 100 blank lines", "a\n" + Repeat("\n", 100) + "z", true},
        {"LF 101 blank lines", "a\n" + Repeat("\n", 101) + "z", false},
        {"CR LF 100 blank lines", "a\r\n" + Repeat("\r\n", 100) + "z", true},
        {"CR LF 101 blank lines", "a\r\n" + Repeat("\r\n", 101) + "z", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tsCsvTable t = Parse(c.text);
        // The "z" ends the text without a line end, so it sits in the last row exactly when
        // reading went on past the blank lines.
        EXPECT_EQ(t.GetCell(t.GetRowCount() - 1, 0) == "z", c.lastLineRead);
    }
}

// A quote left open at a line's end is named by its line, counted from 1, and only that line
// is taken as unsure: the 1,000 lines after it read as they are.
TEST(tsCsvTable, NamesTheLinesThatLeaveAQuoteOpen)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<int> rows;
        const char* message;
    };
    const std::string rest = Repeat("Test;Dimmer;1.1\r\n", 1000);
    // An odd number of quotes leaves a line open: the fourth line of "three of them" has three,
    // while a line of two is balanced. A null message means that the text is not checked, whereas
    // "" demands that there is none.
    const Case cases[] = {
        {"balanced quotes", "a;\"b;c\";d\n\"\"\n", {}, ""},
        {"one open quote, CR LF",
         "h;i\r\nTest;\"Dimmer;1.1\r\n" + rest,
         {1},
         "Line 2 opens a quote (\") that is not closed on that line. The line is left out of the "
         "import; the lines after it are read as they are."},
        {"on the last line without an end", "a\nb;\"c", {1}, nullptr},
        {"three of them",
         "\"a\nb\n\"c\n\"\"\"\n",
         {0, 2, 3},
         "Lines 1, 3, 4 open a quote (\") that is not closed on the same line. These lines are "
         "left "
         "out of the import; the lines after them are read as they are."},
        {"more than ten named are counted",
         Repeat("\"\n", 12),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         "Lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more open a quote (\") that is not closed on "
         "the same line. These lines are left out of the import; the lines after them are read as "
         "they are."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tsCsvTable t = Parse(c.text);
        std::vector<int> rows;
        for (int r = 0; r < t.GetRowCount(); ++r)
        {
            if (t.HasOpenQuote(r))
            {
                rows.push_back(r);
            }
        }
        EXPECT_EQ(rows, c.rows);
        // The count covers every open line, also those the message does not name: with 12 of them
        // it names ten and adds "2 more".
        EXPECT_EQ(t.GetOpenQuoteCount(), static_cast<int>(c.rows.size()));
        if (c.message != nullptr)
        {
            EXPECT_EQ(t.OpenQuoteMessage(), c.message);
        }
    }
    // The rows after the open quote keep their three cells.
    const tsCsvTable t = Parse(cases[1].text);
    // The header, the open line, 1,000 rows and the empty row after the last line end make 1,003.
    ASSERT_EQ(t.GetRowCount(), 1003);
    // Row 1001 is the last of the 1,000, which start at row 2.
    EXPECT_EQ(t.GetCell(1001, 2), "1.1");
}

TEST(tsCsvTable, CountsTheRowsThatHoldText)
{
    // LF and CR LF number their lines alike.
    for (const char* text : {"h\na\nb\n", "h\r\na\r\nb\r\n"})
    {
        SCOPED_TRACE(text);
        const tsCsvTable t = Parse(text);
        std::vector<int> numbers;
        for (int r = 0; r < t.GetRowCount(); ++r)
        {
            if (t.RowHasText(r))
            {
                // The number is the count of rows with text above this one, so the header gets 0
                // and the first data row 1. The empty last row is skipped.
                numbers.push_back(t.TextRowsBefore(r));
            }
        }
        EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
    }
}

TEST(tsCsvTable, NamesColumnsWithOneAndTwoLetters)
{
    // The two-letter names start at 26 with no gap: 52 is 26 + 26, hence BA, and 701 is 26 + 675,
    // hence ZZ, the last name there is. Indexes outside 0 to 701 give an empty name.
    const std::pair<int, const char*> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {52, "BA"}, {676, "ZA"}, {700, "ZY"},
        {701, "ZZ"}, {702, ""}, {-1, ""},
    };
    for (const auto& [index, name] : cases)
    {
        EXPECT_EQ(tsCsvTable::ColumnName(index), name) << index;
    }
}

TEST(tsCsvTable, DecodesBySignatureThenUtf8ThenWindows1252)
{
    testing_support::EnsureWxBase();
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* utf8;
    };
    // The UTF-32 LE signature begins with the two bytes of the UTF-16 LE one, so the longer has to
    // be tried first. In the Windows-1252 case 0xFC cannot start a UTF-8 sequence, so the whole
    // text falls back and 0x80 becomes the euro sign.
    const Case cases[] = {
        {"UTF-8 signature", {0xEF, 0xBB, 0xBF, 'M', 0xC3, 0xBC}, "M\xC3\xBC"},
        {"UTF-8 without one", {'M', 0xC3, 0xBC}, "M\xC3\xBC"},
        {"UTF-16 LE", {0xFF, 0xFE, 'a', 0, 0xFC, 0}, "a\xC3\xBC"},
        {"UTF-16 BE", {0xFE, 0xFF, 0, 'a', 0, 0xFC}, "a\xC3\xBC"},
        {"UTF-32 LE", {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}, "a"},
        {"Windows-1252", {'M', 0xFC, ';', 0x80}, "M\xC3\xBC;\xE2\x82\xAC"},
        {"a lone signature", {0xEF, 0xBB, 0xBF}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsCsvTable::Decode(c.bytes).utf8_string(), c.utf8);
    }
}

TEST(tsCsvTable, AFileThatCannotBeReadGivesOneEmptyCell)
{
    testing_support::EnsureWxBase();
    tsCsvTable t;
    EXPECT_FALSE(t.Load("/nonexistent/patch.csv", ','));
    // A failed load still leaves a table of one row and one column, so cell (0, 0) can be read
    // without checking the result first.
    EXPECT_EQ(t.GetRowCount(), 1);
    EXPECT_EQ(t.GetColumnCount(), 1);
    EXPECT_EQ(t.GetCell(0, 0), "");
}

// A file is bounded as a show is: more rows with text than a show has fixtures refuse it
// (saying why), a huge cell is cut, columns stop where the grid can name them.
TEST(tsCsvTable, BoundsRowsCellsAndColumns)
{
    std::string rows;
    // The loop includes kMaxRows itself, so the text has one row more than the cap.
    for (int i = 0; i <= tsCsvTable::kMaxRows; ++i)
        rows += "a;b\n";
    const tsCsvTable tooMany = Parse(rows);
    EXPECT_EQ(tooMany.GetRowCount(), 1);
    EXPECT_NE(tooMany.Problem().Find("more than 100000 rows"), wxNOT_FOUND) << tooMany.Problem();

    // Exactly the cap, blank lines not counted.
    rows.erase(0, 4);
    // The erased four characters were one "a;b" line, which leaves exactly the cap. The two blank
    // lines in front take rows 0 and 1, so the first data row is row 2.
    const tsCsvTable atCap = Parse("\n\n" + rows);
    EXPECT_TRUE(atCap.Problem().empty());
    EXPECT_EQ(atCap.GetCell(2, 1), "b");

    std::string wideText(5'000'000, 'x');
    // 2,001 separators make 2,002 cells, and the "y" in the last one lies beyond the column cap.
    wideText.append(2001, ';').push_back('y');
    const tsCsvTable wide = Parse(wideText);
    EXPECT_EQ(wide.GetCell(0, 0).length(), tsCsvTable::kMaxCellChars);
    EXPECT_EQ(wide.GetColumnCount(), tsCsvTable::kMaxColumns);
    // Cutting a cell or dropping columns is not reported as a problem; too many rows are.
    EXPECT_TRUE(wide.Problem().empty());
}

TEST(tsCsvTable, AFileOverTheSizeCapSaysSo)
{
    testing_support::EnsureWxBase();
    const std::string path = testing::TempDir() + "/huge.csv";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // ftruncate stretches the empty file to one byte over the cap without writing the data.
        ASSERT_EQ(0, ::ftruncate(fileno(f), static_cast<off_t>(tsCsvTable::kMaxFileBytes + 1)));
        std::fclose(f);
    }
    tsCsvTable t;
    // The checks from here on are EXPECT and not ASSERT, so the large file is removed even when
    // one of them fails.
    EXPECT_FALSE(t.Load(wxString::FromUTF8(path), ','));
    EXPECT_NE(t.Problem().Find("larger than 64 MB"), wxNOT_FOUND) << t.Problem();
    std::remove(path.c_str());
}
