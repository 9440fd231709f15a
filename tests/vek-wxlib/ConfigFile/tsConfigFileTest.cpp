/*
 * Checks how tsConfigFile turns text into keys and typed items, and how it reports errors, follows
 * includes and decodes bytes. The tests write small files into a temporary folder, open them and
 * call ReadLine until it returns false; the getters answer for the line read last. A table of
 * single lines covers the keyed syntax, comparing a compact printout of each line. Separate tests
 * cover line counting, include files, kept text, the tab-split mode and encodings. Errors arrive
 * through a callback in the options and are collected for comparison.
 */
#include "ConfigFile/tsConfigFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::TempDir;
using testing_support::WriteFileText;

namespace
{
// Collects the errors a file reports.
struct Recorder
{
    std::vector<tsConfigFileError> errors;
    tsConfigFileOptions Options(bool includes = true)
    {
        tsConfigFileOptions o;
        o.includes = includes;
        // The callback holds a pointer to this recorder, so the recorder has to outlive the file
        // that uses the options and must not be moved meanwhile.
        o.reporter = [this](const tsConfigFileError& e) { errors.push_back(e); };
        return o;
    }
};

// One line of text per item: N(int,float,"text"), E, T("text").
std::string Describe(const tsConfigFile& f)
{
    // The key comes first and is printed even when it is empty, as in tab-split mode, where a line
    // starts with "K()".
    std::string out = "K(" + std::string(f.GetKey().utf8_str()) + ")";
    for (int i = 0; i < f.GetCount(); ++i)
    {
        const std::string text(f.GetString(i).utf8_str());
        switch (f.GetType(i))
        {
        case tsConfigFile::TypeNumber:
        {
            char num[64];
            // %g keeps six significant digits, which is why the saturated number in the table
            // reads 2.14748e+09.
            std::snprintf(num, sizeof num, "%d,%g", f.GetInt(i),
                          static_cast<double>(f.GetFloat(i)));
            out += " N(" + std::string(num) + ",\"" + text + "\")";
            break;
        }
        case tsConfigFile::TypeText:
            out += " T(\"" + text + "\")";
            break;
        default:
            // An item without a type should have no text either. If it has some, the question mark
            // makes the comparison fail, as no expected string contains one.
            out += f.HasText(i) ? " ?" : " E";
            break;
        }
    }
    return out;
}

// One row of the table: a line of input, the printout it should give and the errors it should
// cause. An empty printout means that ReadLine returned no line, either because of a fatal error
// or because there was nothing but a comment.
struct LineCase
{
    const char* name;
    std::string line;
    std::string expected; // Describe() of the first returned line, or "" for none
    int errors;           // errors reported while reading
    int errorColumn;      // column of the first error (0: not checked)
    const char* detail;   // detail of the first error
};

class tsConfigFileLines : public ::testing::TestWithParam<LineCase>
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
};

TEST_P(tsConfigFileLines, TokenizesLikeTheLibraryFormat)
{
    const LineCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(WriteFileText(dir.File("f.txt"), c.line + "\n"));
    Recorder rec;
    tsConfigFile f(dir.File("f.txt"), tsConfigFile::ModeKeyed, rec.Options());
    ASSERT_TRUE(f.IsOpened());
    const bool got = f.ReadLine();
    EXPECT_EQ(got ? Describe(f) : std::string(), c.expected);
    // The count is asserted and not just expected, because the code below reads the first entry.
    ASSERT_EQ(static_cast<int>(rec.errors.size()), c.errors);
    if (c.errors > 0)
    {
        if (c.errorColumn > 0)
        {
            EXPECT_EQ(rec.errors[0].column, c.errorColumn);
        }
        EXPECT_EQ(rec.errors[0].line, 1);
        EXPECT_EQ(rec.errors[0].detail, wxString(c.detail));
        EXPECT_EQ(rec.errors[0].path, wxString(dir.File("f.txt")));
    }
    // The file holds a single line, so a second read has to fail, after a fatal error as well as
    // after a good line.
    EXPECT_FALSE(f.ReadLine());
}

// Joins n one-letter items with commas, which takes 2n - 1 characters: 63 for 32 items. The error
// columns of the last table rows are built on that.
std::string Items(int n, bool numbers = true)
{
    std::string s;
    for (int i = 0; i < n; ++i)
    {
        s += (i > 0 ? "," : "") + std::string(numbers ? "7" : "w");
    }
    return s;
}

std::string Repeat(const std::string& part, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
    {
        s += part;
    }
    return s;
}

// Columns count from 1. In "a = 1 //x" the first slash is character 7, since a comment may follow
// a comma but not an item. Errors inside a number are not fatal: in "1.2.3" the second point is
// reported and skipped, giving 1.23, and "12ab" reports each letter and keeps 12. A line holds at
// most 32 items. One comma after the last is allowed, but any character behind that comma, even a
// blank, is the error, at column 4 + 63 + 2 = 69.
const LineCase kLines[] = {
    {"EmptyBetweenCommas", "a = 1,,b", "K(a) N(1,1,\"1\") E T(\"b\")", 0, 0, ""},
    {"TrailingComma", "a = 1,", "K(a) N(1,1,\"1\")", 0, 0, ""},
    {"LeadingComma", "a = ,x", "K(a) E T(\"x\")", 0, 0, ""},
    {"CommentWithoutCommaIsFatal", "a = 1 //x", "", 1, 7, ""},
    {"CommentAfterComma", "a = 1, //x", "K(a) N(1,1,\"1\")", 0, 0, ""},
    {"Fraction", "a = 3.25", "K(a) N(3,3.25,\"3.25\")", 0, 0, ""},
    {"SecondPointIsReported", "a = 1.2.3", "K(a) N(1,1.23,\"1.2.3\")", 1, 8, ""},
    {"LetterInNumberIsReported", "a = 12ab", "K(a) N(12,12,\"12ab\")", 2, 7, ""},
    {"NegativeIsWord", "a = -5", "K(a) T(\"-5\")", 0, 0, ""},
    {"WordKeepsInnerBlanks", "a = Big  Name , x", "K(a) T(\"Big  Name\") T(\"x\")", 0, 0, ""},
    {"QuotedKeepsBlanks", "a = \" Big, Name \" , x", "K(a) T(\" Big, Name \") T(\"x\")", 0, 0, ""},
    {"WordAtEndLosesTrailingBlanks", "a = x y   ", "K(a) T(\"x y\")", 0, 0, ""},
    {"UnclosedQuoteRunsToEnd", "a = \"ab // c  ", "K(a) T(\"ab // c\")", 0, 0, ""},
    {"EmptyQuoted", "a = \"\"", "K(a) T(\"\")", 0, 0, ""},
    {"TextAfterQuoteIsFatal", "a = \"x\" y", "", 1, 9, ""},
    {"DigitInKeyIsFatal", "a1 = 2", "", 1, 2, ""},
    {"UnderscoreInKeyIsFatal", "a_b = 2", "", 1, 2, ""},
    {"KeyOnly", "key", "K(key)", 0, 0, ""},
    {"KeyOnlyWithBlanks", "key   ", "K(key)", 0, 0, ""},
    {"KeyWithoutEqualsThenItemIsFatal", "key 5", "", 1, 5, ""},
    {"TabBeforeKeySkipped", "\ta = 1", "K(a) N(1,1,\"1\")", 0, 0, ""},
    {"TabAfterKeyIsFatal", "a\t= 1", "", 1, 2, ""},
    {"TabStartsWord", "a = \tx", "K(a) T(\"\tx\")", 0, 0, ""},
    {"JunkBeforeKeySkipped", "  ;; a = 1", "K(a) N(1,1,\"1\")", 0, 0, ""},
    {"CommentOnlyLine", "// nothing", "", 0, 0, ""},
    {"HugeNumberSaturates", "a = 99999999999", "K(a) N(2147483647,2.14748e+09,\"99999999999\")", 0,
     0, ""},
    {"ThirtyTwoItems", "a = " + Items(32), "K(a)" + Repeat(" N(7,7,\"7\")", 32), 0, 0, ""},
    {"ThirtyTwoItemsAndComma", "a = " + Items(32) + ",", "K(a)" + Repeat(" N(7,7,\"7\")", 32), 0, 0,
     ""},
    {"ThirtyTwoItemsCommaBlank", "a = " + Items(32) + ", ", "", 1, 4 + 63 + 2,
     "Too many items in line"},
    {"ThirtyThreeItems", "a = " + Items(33, false), "", 1, 4 + 63 + 2, "Too many items in line"},
};

// GoogleTest accepts only letters, digits and underscores in these names and wants each to be
// unique, so new rows need names of that kind.
INSTANTIATE_TEST_SUITE_P(Lines, tsConfigFileLines, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info)
                         { return std::string(info.param.name); });

class tsConfigFileTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }
    // A new folder for each test, so files of the same name in different tests don't meet.
    TempDir m_Dir;
};

// The line has 207 characters. The 126 letters kept and the four characters before them make 130,
// so the comma and the 5 lie behind the cut and give no second item. GetWholeLine still returns
// the full text.
TEST_F(tsConfigFileTest, LongLineIsCutButKeptWhole)
{
    const std::string line = "a = " + std::string(200, 'x') + ", 5";
    ASSERT_TRUE(WriteFileText(m_Dir.File("f.txt"), line + "\n"));
    tsConfigFile f(m_Dir.File("f.txt"));
    ASSERT_TRUE(f.ReadLine());
    ASSERT_EQ(f.GetCount(), 1);
    EXPECT_EQ(f.GetString(0), wxString(std::string(126, 'x')));
    EXPECT_EQ(f.GetWholeLine(), wxString(line));
}

TEST_F(tsConfigFileTest, LookupsAndOutOfRangeAnswers)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("f.txt"), "beta = alpha,,7, gamma\n"));
    tsConfigFile f(m_Dir.File("f.txt"));
    ASSERT_TRUE(f.ReadLine());
    const wchar_t* const list[] = {L"alpha", L"beta", L"7", nullptr};
    // Index -1 looks up the key instead of an item. The result is the position in the list, -1 for
    // a text that is not in it, and -2 for an empty item or an index out of range.
    EXPECT_EQ(f.GetStringIndex(list, -1), 1);
    EXPECT_EQ(f.GetStringIndex(list, 0), 0);
    EXPECT_EQ(f.GetStringIndex(list, 1), -2); // empty item
    EXPECT_EQ(f.GetStringIndex(list, 2), 2);  // a number's digits
    EXPECT_EQ(f.GetStringIndex(list, 3), -1);
    EXPECT_EQ(f.GetStringIndex(list, 4), -2);
    EXPECT_EQ(f.GetStringIndex(list, -5), -2);
    // The line has four items, the empty one included, so 4 is the first index past the end. The
    // getters answer such an index with an empty type, zero or an empty string.
    EXPECT_EQ(f.GetType(4), tsConfigFile::TypeEmpty);
    EXPECT_EQ(f.GetInt(0), 0);
    EXPECT_EQ(f.GetInt(9), 0);
    EXPECT_EQ(f.GetFloat(9), 0.0f);
    EXPECT_TRUE(f.GetString(9).empty());
}

TEST_F(tsConfigFileTest, BlankAndCommentLinesAreSkippedAndLinesCounted)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("f.txt"), "\n// c\r\n   \rone = 1\r\n\ntwo = 2"));
    tsConfigFile f(m_Dir.File("f.txt"));
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(f.GetKey(), "one");
    EXPECT_EQ(f.GetLineNumber(), 4);
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(f.GetKey(), "two");
    EXPECT_EQ(f.GetLineNumber(), 6);
    EXPECT_FALSE(f.ReadLine());
    EXPECT_FALSE(f.ReadLine());
}

TEST_F(tsConfigFileTest, EmptyCommentOnlyAndMissingFiles)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("empty.txt"), ""));
    ASSERT_TRUE(WriteFileText(m_Dir.File("comments.txt"), "// a\n//b\n\n"));
    for (const char* name : {"empty.txt", "comments.txt"})
    {
        SCOPED_TRACE(name);
        tsConfigFile f(m_Dir.File(name));
        // A file without any usable line still counts as opened; only ReadLine tells that nothing
        // is in it.
        EXPECT_TRUE(f.IsOpened());
        EXPECT_FALSE(f.ReadLine());
    }
    tsConfigFile missing(m_Dir.File("missing.txt"));
    EXPECT_FALSE(missing.IsOpened());
    EXPECT_FALSE(missing.ReadLine());
    tsConfigFile folder(m_Dir.Path()); // a folder is not a file
    EXPECT_FALSE(folder.IsOpened());
    tsConfigFile none(wxString{});
    EXPECT_FALSE(none.IsOpened());
}

// The digit in the key "b2" is fatal. In the top file there is nothing to go back to, so the good
// line after it is not read either.
TEST_F(tsConfigFileTest, FatalErrorEndsTheTopFile)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("f.txt"), "a = 1\nb2 = 3\nc = 4\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("f.txt"), tsConfigFile::ModeKeyed, rec.Options());
    ASSERT_TRUE(f.ReadLine());
    EXPECT_FALSE(f.ReadLine());
    EXPECT_FALSE(f.ReadLine()); // stays stopped
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].line, 2);
    EXPECT_TRUE(rec.errors[0].fatal);
}

// Each of the 100 letters after the 1 is an error. All are counted, but only the first 20 reach
// the reporter, so one broken line can't flood the user.
TEST_F(tsConfigFileTest, ErrorFloodIsCapped)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("f.txt"), "a = 1" + std::string(100, 'x') + "\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("f.txt"), tsConfigFile::ModeKeyed, rec.Options());
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(f.GetErrorCount(), 100);
    EXPECT_EQ(rec.errors.size(), 20u);
}

// Files in a nested folder: includes follow each including file's own folder.
TEST_F(tsConfigFileTest, NestedIncludesAreReadInPlace)
{
    std::filesystem::create_directories(m_Dir.File("sub/deeper"));
    // The include path is written with a backslash, which has to work as a folder separator on
    // every platform.
    ASSERT_TRUE(
        WriteFileText(m_Dir.File("main.txt"), "first = 1\n#include = \"sub\\a.txt\"\nlast = 4\n"));
    // "deeper/b.txt" is looked up from sub, the folder of this file, and not from the folder of
    // main.txt.
    ASSERT_TRUE(WriteFileText(m_Dir.File("sub/a.txt"), "second = 2\n#include = deeper/b.txt\n"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("sub/deeper/b.txt"), "third = 3\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("main.txt"), tsConfigFile::ModeKeyed, rec.Options());
    std::vector<std::string> keys;
    std::vector<std::string> paths;
    while (f.ReadLine())
    {
        keys.push_back(std::string(f.GetKey().utf8_str()) + "=" + std::to_string(f.GetInt(0)));
        paths.push_back(std::string(f.GetInnermostPath().utf8_str()));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"first=1", "second=2", "third=3", "last=4"}));
    EXPECT_TRUE(rec.errors.empty());
    // The path is normalized before the comparison, since a path joined from several parts may be
    // spelled differently and still name the same file.
    EXPECT_EQ(std::filesystem::path(paths[2]).lexically_normal(),
              std::filesystem::path(m_Dir.File("sub/deeper/b.txt")));
    // Once the included files have ended, the innermost path is that of the main file again.
    // GetFullPath names the top file throughout.
    EXPECT_EQ(std::filesystem::path(paths[3]), std::filesystem::path(m_Dir.File("main.txt")));
    EXPECT_EQ(f.GetFullPath(), wxString(m_Dir.File("main.txt")));
}

// An include line without a value, or with a number for one, is passed over without an error. The
// last include has no line ending and must still be followed, so "x" is the first line returned.
TEST_F(tsConfigFileTest, IncludeOnTheLastLineAndIncludeWithoutText)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("main.txt"), "#include\n#include = 5\n#include = b.txt"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("b.txt"), "x = 1\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("main.txt"), tsConfigFile::ModeKeyed, rec.Options());
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(f.GetKey(), "x");
    EXPECT_FALSE(f.ReadLine());
    EXPECT_TRUE(rec.errors.empty());
}

// One include text that has to be refused and the message that goes with it.
struct IncludeProblem
{
    const char* name;
    const char* includeText;
    const char* detail;
};

TEST_F(tsConfigFileTest, BadIncludesAreReportedAndSkipped)
{
    std::filesystem::create_directories(m_Dir.File("lib"));
    // This file exists, so the cases that point at it fail because of where it lies and not
    // because it can't be found.
    ASSERT_TRUE(WriteFileText(m_Dir.File("outside.txt"), "secret = 1\n"));
    // The link itself lies inside the library folder but its target doesn't, so a check on the
    // written path alone would let it through.
    std::filesystem::create_symlink(m_Dir.File("outside.txt"), m_Dir.File("lib/link.txt"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("lib/self.txt"), "#include = self.txt\n"));
    const IncludeProblem problems[] = {
        {"Missing", "missing.txt", "Unable to open include file"},
        {"DotDot", "../outside.txt", "Include file outside the library folder"},
        {"DotDotBackslash", "..\\outside.txt", "Include file outside the library folder"},
        {"SymlinkOut", "link.txt", "Include file outside the library folder"},
        {"Itself", "main.txt", "Recursive include file"},
        {"Folder", "", "Unable to open include file"},
    };
    for (const IncludeProblem& p : problems)
    {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(
            WriteFileText(m_Dir.File("lib/main.txt"),
                          "a = 1\n#include = \"" + std::string(p.includeText) + "\"\nb = 2\n"));
        Recorder rec;
        tsConfigFile f(m_Dir.File("lib/main.txt"), tsConfigFile::ModeKeyed, rec.Options());
        std::string keys;
        while (f.ReadLine())
        {
            keys += std::string(f.GetKey().utf8_str());
        }
        EXPECT_EQ(keys, "ab");
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0].detail, p.detail);
        EXPECT_EQ(rec.errors[0].line, 2);
        EXPECT_EQ(rec.errors[0].column, 1);
        EXPECT_FALSE(rec.errors[0].fatal);
    }
}

// b.txt asks for a.txt while a.txt is still being read, so that include is refused. Reading goes
// on with the rest of b.txt and then of a.txt, which gives the keys a, b, c, z.
TEST_F(tsConfigFileTest, IncludeCyclesEndWithAMessage)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("a.txt"), "a = 1\n#include = b.txt\nz = 9\n"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("b.txt"), "b = 2\n#include = a.txt\nc = 3\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("a.txt"), tsConfigFile::ModeKeyed, rec.Options());
    std::string keys;
    while (f.ReadLine())
    {
        keys += std::string(f.GetKey().utf8_str());
    }
    EXPECT_EQ(keys, "abcz");
    ASSERT_EQ(rec.errors.size(), 1u);
    // The error is reported under the file that holds the refused include line, not under the file
    // it asks for.
    EXPECT_EQ(rec.errors[0].detail, "Recursive include file");
    EXPECT_EQ(std::filesystem::path(std::string(rec.errors[0].path.utf8_str())).filename(),
              "b.txt");
}

// Naming a file again is fine as long as its earlier reading has ended. Both includes are read
// here, giving two lines and no error.
TEST_F(tsConfigFileTest, SameFileTwiceIsNotACycle)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("a.txt"), "#include = b.txt\n#include = b.txt\n"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("b.txt"), "b = 2\n"));
    tsConfigFile f(m_Dir.File("a.txt"));
    int n = 0;
    while (f.ReadLine())
    {
        ++n;
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f.GetErrorCount(), 0);
}

// "b9" is fatal for b.txt only: its remaining line is lost, and the including file carries on with
// "c". The error has b.txt's own line number and is included in the count of the top reader.
TEST_F(tsConfigFileTest, FatalErrorInIncludeResumesTheIncludingFile)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("a.txt"), "a = 1\n#include = b.txt\nc = 3\n"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("b.txt"), "b = 2\nb9 = 1\nlost = 1\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("a.txt"), tsConfigFile::ModeKeyed, rec.Options());
    std::string keys;
    while (f.ReadLine())
    {
        keys += std::string(f.GetKey().utf8_str());
    }
    EXPECT_EQ(keys, "abc");
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].line, 2);
    EXPECT_EQ(rec.errors[0].column, 2);
    EXPECT_EQ(f.GetErrorCount(), 1);
}

// With includes switched off, the line is skipped silently. It neither reads the file nor counts
// as an error.
TEST_F(tsConfigFileTest, IncludesOffSkipsIncludeLines)
{
    ASSERT_TRUE(WriteFileText(m_Dir.File("a.txt"), "a = 1\n#include = b.txt\nc = 3\n"));
    ASSERT_TRUE(WriteFileText(m_Dir.File("b.txt"), "b = 2\n"));
    Recorder rec;
    tsConfigFile f(m_Dir.File("a.txt"), tsConfigFile::ModeKeyed, rec.Options(false));
    std::string keys;
    while (f.ReadLine())
    {
        keys += std::string(f.GetKey().utf8_str());
    }
    EXPECT_EQ(keys, "ac");
    EXPECT_TRUE(rec.errors.empty());
}

TEST_F(tsConfigFileTest, TextReadsAsAFileWouldWithoutIncludesAndRestarts)
{
    // Of kept text: the same items as from a file, an include line skipped even when the
    // options allow includes, errors reported under the given name, and a restart that
    // forgets the earlier text entirely.
    const std::string text = "a = 1, \"x y\", word\n#include = b.txt\nc = 5ab\n";
    ASSERT_TRUE(WriteFileText(m_Dir.File("a.txt"), text));
    ASSERT_TRUE(WriteFileText(m_Dir.File("b.txt"), "b = 2\n"));
    std::vector<std::string> fromFile;
    tsConfigFile file(m_Dir.File("a.txt"), tsConfigFile::ModeKeyed, tsConfigFileOptions{});
    while (file.ReadLine())
    {
        fromFile.push_back(Describe(file));
    }
    Recorder rec;
    auto kept = tsConfigFile::FromText(L"a = 1, \"x y\", word\nc = 5ab\n#include = b.txt\n",
                                       "kept", rec.Options(true));
    std::vector<std::string> fromText;
    while (kept->ReadLine())
    {
        fromText.push_back(Describe(*kept));
    }
    ASSERT_EQ(fromFile.size(), 3u); // b's line read in place
    // Entry 1 of the file's lines came from b.txt, so kept text should give only entries 0 and 2.
    EXPECT_EQ(fromText, (std::vector<std::string>{fromFile[0], fromFile[2]}));
    ASSERT_EQ(rec.errors.size(), 2u); // "5ab": a report per letter
    EXPECT_EQ(rec.errors[0].path, "kept");
    EXPECT_EQ(rec.errors[0].line, 2);

    const std::wstring other = L"d = 4\n";
    kept->RestartWithText(other.data(), other.size());
    ASSERT_TRUE(kept->ReadLine());
    EXPECT_EQ(Describe(*kept), "K(d) N(4,4,\"4\")");
    // Line numbers start again at 1 with the new text.
    EXPECT_EQ(kept->GetLineNumber(), 1);
    EXPECT_FALSE(kept->ReadLine());
}

// In this mode a line has no key, tabs alone separate the items and numbers fill in only the
// integer, so "12ab" gives 12 and a float of 0. Two tabs in a row make no empty item. A blank line
// is returned with no items, whereas keyed mode skips it.
TEST_F(tsConfigFileTest, TabSplitMode)
{
    std::string cols;
    for (int i = 0; i < 40; ++i)
    {
        cols += "c\t";
    }
    ASSERT_TRUE(
        WriteFileText(m_Dir.File("t.txt"), "12ab\t\tx\n\n-3\t\"q\"\tok 1\t9\n" + cols + "\n"));
    tsConfigFile f(m_Dir.File("t.txt"), tsConfigFile::ModeTabSplit);
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(Describe(f), "K() N(12,0,\"12ab\") T(\"x\")");
    ASSERT_TRUE(f.ReadLine());
    EXPECT_EQ(f.GetCount(), 0);
    ASSERT_TRUE(f.ReadLine());
    // The sign and the quote are skipped; a digit after them starts a shorter item.
    EXPECT_EQ(Describe(f), "K() N(3,0,\"3\") T(\"q\"\") T(\"ok 1\") N(9,0,\"9\")");
    ASSERT_TRUE(f.ReadLine());
    // 40 columns were written; those past the 32nd are dropped and the line is still returned.
    EXPECT_EQ(f.GetCount(), 32);
    EXPECT_FALSE(f.ReadLine());
}

// The raw bytes of a file and the text its first item should decode to. The bytes are a
// std::string because UTF-16 contains NULs.
struct EncodingCase
{
    const char* name;
    std::string bytes;
    const wchar_t* expected;
};

TEST_F(tsConfigFileTest, DecodesSignaturesUtf8AndWindows1252)
{
    // UTF-8 is read with or without a signature. In the third case the byte E9 is followed by a
    // blank, which is not valid UTF-8, so the text is taken as Windows-1252, where 80 is the euro
    // sign. The UTF-16 rows give their length of 14, two signature bytes and six characters of two
    // bytes, because the literal would otherwise end at its first NUL.
    const EncodingCase cases[] = {
        {"Utf8", "n = \"Caf\xC3\xA9\"\n", L"Caf\u00E9"},
        {"Utf8Bom", "\xEF\xBB\xBFn = \"Caf\xC3\xA9\"\n", L"Caf\u00E9"},
        {"Cp1252", "n = \"Caf\xE9 \x80\"\n", L"Caf\u00E9 \u20AC"},
        {"Utf16Le", std::string("\xFF\xFEn\0 \0=\0 \0\xE9\0\n\0", 14), L"\u00E9"},
        {"Utf16Be", std::string("\xFE\xFF\0n\0 \0=\0 \0\xE9\0\n", 14), L"\u00E9"},
    };
    for (const EncodingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileText(m_Dir.File("e.txt"), c.bytes));
        tsConfigFile f(m_Dir.File("e.txt"));
        ASSERT_TRUE(f.ReadLine());
        EXPECT_EQ(f.GetKey(), "n");
        EXPECT_EQ(f.GetString(0), wxString(c.expected));
    }
}
} // namespace
