/*
 * Checks how adjustment files are written, read and refused, and how the CSV import dialog loads
 * and saves them. The plain tests work mostly on text in memory: Format builds it, ReadText parses
 * it, and the expectations are golden files or small bodies wrapped by Root. The dialog tests run
 * against the show from ImportShowTest, where m_SaveAnswer is the path the save question returns,
 * m_SaveQuestions counts those questions and m_Sink keeps the message boxes. Both counts add up
 * over a whole test, so a later check sees the earlier boxes and questions as well.
 */
#include "ImportFile/tsAdjustmentFile.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "ImportFile/tsImportCSV.h"
#include "support/TestPaths.h"
#include "tessra/common/ImportFile/ImportShow.h"

using namespace testing_support;

namespace
{
// Format's result is compared with this text as one string, so indentation, attribute order and
// the last line end all count.
std::string Golden(const std::string& name)
{
    return ReadFileText(DataDir("ImportFile") + "/" + name);
}

// The reader gets a view of the text's own bytes, not a copy, so the text has to live until the
// call returns.
tsAdjustmentRead ReadText(const std::string& text, tsImportKind kind, tsAdjustment& into)
{
    // Some tests come here without setting up wx themselves, so it is done before the reader runs.
    EnsureWxBase();
    return tsAdjustmentFile::ReadBytes(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, kind, into);
}

// Attributes and body go in verbatim, with no escaping. That lets a case leave out the version or
// the type, or pass a body that is not well-formed.
std::string Root(const std::string& attributes, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessrav4_Adjustment_File " + attributes +
           ">" + body + "</Tessrav4_Adjustment_File>\n";
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the show get a
// suite name of their own.
class tsAdjustmentFileTest : public import_test::ImportShowTest
{
};
} // namespace

TEST(tsAdjustmentFile, WritesEveryKindInReversedSectionOrder)
{
    EnsureWxBase();
    tsAdjustment csv;
    // Column numbers count from 0, so {2} is the third column of the CSV file. A field may take
    // several columns, as Name does with the second and the fourth.
    csv.columns[static_cast<size_t>(tsCsvField::Id)] = {2};
    csv.columns[static_cast<size_t>(tsCsvField::Name)] = {1, 3};
    csv.fixtureAliases = {{"Acme?Bar", "Test?Bar?3 Cells"}, {"Old?Lamp", ""}};
    csv.universeAliases = {{"U~1", "Stage~A"}};
    EXPECT_EQ(tsAdjustmentFile::Format(csv, tsImportKind::Csv), Golden("id2-name13.adj"));

    tsAdjustment xml;
    xml.locations[0] = {"~Patch~Fixture~id"};
    // The ampersand and the angle brackets have to be escaped, or the result would not be XML.
    xml.fixtureAliases = {{"a&b", "<Test>?Dimmer?"}};
    EXPECT_EQ(tsAdjustmentFile::Format(xml, tsImportKind::Xml), Golden("locations.adj"));

    tsAdjustment mvr;
    mvr.fixtureAliases = {{"Spot.gdtf [Standard]", "Test?Spot?Standard"}};
    EXPECT_EQ(tsAdjustmentFile::Format(mvr, tsImportKind::Mvr), Golden("aliases.adj"));
}

TEST(tsAdjustmentFile, ReadsBackWhatItWroteTildesIncluded)
{
    EnsureWxBase();
    tsAdjustment read;
    ASSERT_EQ(ReadText(Golden("id2-name13.adj"), tsImportKind::Csv, read), tsAdjustmentRead::Read);
    EXPECT_EQ(read.columns[static_cast<size_t>(tsCsvField::Id)], std::vector<int>{2});
    EXPECT_EQ(read.columns[static_cast<size_t>(tsCsvField::Name)], (std::vector<int>{1, 3}));
    // The CSV adjustment behind this golden file never had its separator set, so the comma is the
    // default coming back.
    EXPECT_EQ(read.separator, ',');
    ASSERT_EQ(read.universeAliases.size(), 1u);
    // Both halves hold a tilde, the character that also divides location paths, and neither may be
    // cut at it.
    EXPECT_EQ(read.universeAliases[0], (tsImportAlias{"U~1", "Stage~A"}));
    // The alias with the empty target counts too: it is kept, not dropped.
    EXPECT_EQ(read.fixtureAliases.size(), 2u);
}

// The IDs that fixtures got in the show follow the Part's sections, so a file without them
// is byte for byte what it was; entries without both numbers are left out when read.
TEST(tsAdjustmentFile, TheFixtureIdMapIsWrittenLastAndReadBack)
{
    EnsureWxBase();
    tsAdjustment mvr;
    // These are the aliases of aliases.adj, so that golden file can serve as the expected start of
    // the text.
    mvr.fixtureAliases = {{"Spot.gdtf [Standard]", "Test?Spot?Standard"}};
    // The second entry shows that an import ID of 0 and an empty uuid are written like other
    // values.
    mvr.fixtureIds = {{1, 6, "U1", "Head 1"}, {0, 42, "", "No <uuid>"}};
    const std::string text = tsAdjustmentFile::Format(mvr, tsImportKind::Mvr);
    const std::string plain = Golden("aliases.adj");
    const std::string tail = "</Tessrav4_Adjustment_File>\n";
    // The expected text below is the golden file with its closing tag cut off by length, so the
    // file must first be shown to end in exactly that tag.
    ASSERT_EQ(plain.compare(plain.size() - tail.size(), tail.size(), tail), 0);
    EXPECT_EQ(text, plain.substr(0, plain.size() - tail.size()) +
                        "  <Fixture_IDs>\n"
                        "    <Fixture Import_ID=\"1\" Tessra_ID=\"6\" MVR_UID=\"U1\" "
                        "Name=\"Head 1\"/>\n"
                        "    <Fixture Import_ID=\"0\" Tessra_ID=\"42\" MVR_UID=\"\" "
                        "Name=\"No &lt;uuid&gt;\"/>\n"
                        "  </Fixture_IDs>\n" +
                        tail);
    tsAdjustment read;
    ASSERT_EQ(ReadText(text, tsImportKind::Mvr, read), tsAdjustmentRead::Read);
    EXPECT_EQ(read.fixtureIds, mvr.fixtureIds);
    EXPECT_EQ(read.fixtureAliases, mvr.fixtureAliases);

    tsAdjustment bad;
    // Of the four entries, the first has an import ID that is no number, the second a show ID of 0
    // and the third no show ID. Only the last one is usable.
    ASSERT_EQ(ReadText(Root("version=\"1.0\" type=\"mvr\"",
                            "<Fixture_IDs><Fixture Import_ID=\"x\" Tessra_ID=\"3\"/>"
                            "<Fixture Import_ID=\"3\" Tessra_ID=\"0\"/>"
                            "<Fixture Import_ID=\"3\"/>"
                            "<Fixture Import_ID=\"-2\" Tessra_ID=\"7\"/></Fixture_IDs>"),
                       tsImportKind::Mvr, bad),
              tsAdjustmentRead::Read);
    // A negative import ID is accepted, and the attributes the entry lacks are read as empty
    // texts.
    EXPECT_EQ(bad.fixtureIds, (tsImportIdMap{{-2, 7, "", ""}}));
}

TEST(tsAdjustmentFile, RefusesFilesItCannotUse)
{
    // This section is valid, so the cases that use it alone are refused for their root element,
    // version or type and not for their content.
    const std::string columns = "<ID_Columns><Column ID=\"4\"/></ID_Columns>";
    std::string tooMany;
    // The loop runs to MaxColumns inclusive, which gives one column more than the cap.
    for (std::size_t i = 0; i <= tsAdjustmentFile::MaxColumns; ++i)
        tooMany += "<Column ID=\"1\"/>";
    std::string deep;
    // The reader has to answer with a result here instead of exhausting the stack on the nesting.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    struct Case
    {
        const char* name;
        std::string text;
        tsAdjustmentRead result;
    };
    // The version is matched as text: "1.00" is refused although it equals 1.0 as a number. An
    // empty file gets a result of its own, Ignored, and a missing type counts as a wrong one.
    const Case cases[] = {
        {"version 1.00", Root("version=\"1.00\" type=\"csv\"", columns), tsAdjustmentRead::Unreadable},
        {"no version", Root("type=\"csv\"", columns), tsAdjustmentRead::Unreadable},
        {"another root", "<Other version=\"1.0\" type=\"csv\">" + columns + "</Other>",
         tsAdjustmentRead::Unreadable},
        {"not XML", "<Tessrav4_Adjustment_File version=", tsAdjustmentRead::Unreadable},
        {"an unclosed quote",
         Root("version=\"1.0\" type=\"csv\"", "<ID_Columns><Column ID=\"4/></ID_Columns>"),
         tsAdjustmentRead::Unreadable},
        {"too many columns",
         Root("version=\"1.0\" type=\"csv\"", columns + "<Name_Columns>" + tooMany + "</Name_Columns>"),
         tsAdjustmentRead::Unreadable},
        {"deep nesting", Root("version=\"1.0\" type=\"csv\"", deep), tsAdjustmentRead::Unreadable},
        {"empty", "", tsAdjustmentRead::Ignored},
        {"no type", Root("version=\"1.0\"", columns), tsAdjustmentRead::WrongType},
        {"an xml file", Root("version=\"1.0\" type=\"xml\"", columns), tsAdjustmentRead::WrongType},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsAdjustment read;
        EXPECT_EQ(ReadText(c.text, tsImportKind::Csv, read), c.result);
        // A refused file must leave no ID columns behind, even where its ID section could have
        // been read.
        EXPECT_TRUE(read.columns[0].empty());
    }
}

TEST(tsAdjustmentFile, ReadsNumbersAsTheFileWritesThem)
{
    struct Case
    {
        const char* name;
        std::string body;
        int separator;
        std::vector<int> idColumns;
    };
    // Only the low 8 bits of Char are used: 300 is 256 + 44, and 44 is the comma. Column numbers
    // may have a leading space and trailing text, so " 5x" gives 5, while a sign, a letter or a
    // missing ID drops that entry alone.
    const Case cases[] = {
        {"vertical bar", "<Separator Char=\"124\"/>", '|', {}},
        {"low 8 bits of 300", "<Separator Char=\"300\"/>", ',', {}},
        {"no Char", "<Separator/>", ',', {}},
        {"Tab", "<Separator Char=\"9\"/>", '\t', {}},
        {"columns of any element name, bad ones dropped",
         "<ID_Columns><Column ID=\"3\"/><Col ID=\" 5x\"/><Column ID=\"-2\"/><Column ID=\"B\"/>"
         "<Column/><Column ID=\"+7\"/></ID_Columns>",
         ',', {3, 5}},
        {"a second section appends", "<ID_Columns><Column ID=\"1\"/></ID_Columns>"
                                     "<ID_Columns><Column ID=\"0\"/></ID_Columns>",
         ',', {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsAdjustment read;
        // Bad values inside a section do not make the file unreadable; the result is still Read.
        ASSERT_EQ(ReadText(Root("version=\"1.0\" type=\"csv\"", c.body), tsImportKind::Csv, read),
                  tsAdjustmentRead::Read);
        EXPECT_EQ(read.separator, c.separator);
        EXPECT_EQ(read.columns[0], c.idColumns);
    }
    tsAdjustment aliases;
    ReadText(Root("version=\"1.0\" type=\"mvr\"", "<Fixture_Aliases><Alias/></Fixture_Aliases>"),
             tsImportKind::Mvr, aliases);
    // Unlike a column without an ID, an alias without its attributes is kept, as a pair of empty
    // texts.
    EXPECT_EQ(aliases.fixtureAliases, (tsImportAliasList{{"", ""}}));
}

TEST(tsAdjustmentFile, AWriteThatFailsLeavesTheOldFile)
{
    EnsureWxBase();
    TempDir dir;
    tsAdjustment adjustment;
    // The folder "missing" was never created, so the file cannot be opened for writing.
    EXPECT_FALSE(tsAdjustmentFile::Write(adjustment, tsImportKind::Csv, dir.File("missing/x.adj")));
    const std::string path = dir.File("a.adj");
    ASSERT_TRUE(WriteFileText(path, "old"));
    ASSERT_TRUE(tsAdjustmentFile::Write(adjustment, tsImportKind::Csv, path));
    // A write that succeeds replaces the file whole; nothing of "old" remains.
    EXPECT_EQ(ReadFileText(path), tsAdjustmentFile::Format(adjustment, tsImportKind::Csv));
}

TEST_F(tsAdjustmentFileTest, TheDialogShowsTheFileAndSavesWhatTheControlsHold)
{
    const std::string adj = m_Dir.File("bar.adj");
    WriteFileText(adj, Root("version=\"1.0\" type=\"csv\"",
                            "<Separator Char=\"124\"/><Skip_Info skip_first=\"1\" skip_last=\"0\"/>"
                            "<Name_Columns><Column ID=\"0\"/><Column ID=\"27\"/></Name_Columns>"));
    const std::string csv = m_Dir.File("bar.csv");
    WriteFileText(csv, "a|b\nc|d\n");
    tsImportCSV dialog(nullptr, csv, adj);
    // The choice has no entry for the vertical bar, so nothing is selected, yet the next check
    // shows that the table was split at it.
    EXPECT_EQ(dialog.GetSeparatorChoice()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.GetTable().GetCell(1, 1), "d");
    // Index 27 is AB, since A to Z take 0 to 25. The column stays listed although the file has
    // only two.
    EXPECT_EQ(dialog.GetStatusText(tsCsvField::Name)->GetLabel(), "Name Column: A, AB");
    EXPECT_EQ(dialog.GetStatusText(tsCsvField::Id)->GetLabel(), "ID Column: Unknown");
    EXPECT_EQ(dialog.GetSkipControl(false)->GetValue(), 1);
    // A count larger than the grid is kept in the control and in the file, not applied.
    dialog.GetSkipControl(false)->SetValue(9);
    // Setting a wx spin control from code sends no event, so the test passes the new count on
    // itself.
    dialog.ApplySkipRows(9, 0);
    EXPECT_EQ(dialog.GetFirstImportRow(), 1);
    EXPECT_EQ(dialog.SaveAdjustmentFile(), adj);
    const std::string saved = ReadFileText(adj);
    // Saving with nothing selected in the choice must keep the loaded separator and not fall back
    // to the comma.
    EXPECT_NE(saved.find("<Separator Char=\"124\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("skip_first=\"9\""), std::string::npos) << saved;
    EXPECT_EQ(m_SaveQuestions, 0);
}

TEST_F(tsAdjustmentFileTest, AFileOfAnotherKindIsRefusedAndTheNextSaveAsks)
{
    // The dialog works on a copy in the temporary folder, so a wrong save could not damage the
    // golden file.
    const std::string adj = Copy("locations.adj");
    const std::string csv = m_Dir.File("p.csv");
    WriteFileText(csv, "a,b\n");
    tsImportCSV dialog(nullptr, csv, adj);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text,
              "This adjustment file is not compatible with the .csv patch files. Please create a new one.");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    EXPECT_TRUE(dialog.GetAdjustment().fixtureAliases.empty());
    // Cancelled: nothing written, the refused file left alone.
    EXPECT_EQ(dialog.SaveAdjustmentFile(), "");
    // m_SaveAnswer is still empty, which the dialog takes as a cancelled question.
    EXPECT_EQ(m_SaveQuestions, 1);
    EXPECT_EQ(ReadFileText(adj), Golden("locations.adj"));
    m_SaveAnswer = m_Dir.File("new.adj");
    EXPECT_EQ(dialog.SaveAdjustmentFile(), m_SaveAnswer);
    // The cancelled save left the dialog without a path, so the second save has to ask again.
    EXPECT_EQ(m_SaveQuestions, 2);
}

// An unreadable file is named in a box and never written over: the save asks for a new one.
TEST_F(tsAdjustmentFileTest, AnUnreadableFileIsReportedAndKept)
{
    const std::string adj = m_Dir.File("broken.adj");
    const std::string broken =
        Root("version=\"1.0\" type=\"csv\"", "<ID_Columns><Column ID=\"4/></ID_Columns>");
    WriteFileText(adj, broken);
    const std::string csv = m_Dir.File("p.csv");
    WriteFileText(csv, "a,b\n");
    tsImportCSV dialog(nullptr, csv, adj);
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_NE(m_Sink.Shown()[0].text.Find("broken.adj cannot be read"), wxNOT_FOUND)
        << m_Sink.Shown()[0].text;
    EXPECT_EQ(dialog.SaveAdjustmentFile(), "");
    EXPECT_EQ(m_SaveQuestions, 1);
    EXPECT_EQ(ReadFileText(adj), broken);
    // A name picked for a new file is no unreadable one.
    tsImportCSV fresh(nullptr, csv, m_Dir.File("new.adj"));
    // The total is still one, the box of the first dialog: a path where no file exists yet opens
    // without a message.
    EXPECT_EQ(m_Sink.Shown().size(), 1u);
}

// Large lists are written in linear time and cut at the caps.
TEST(tsAdjustmentFile, LargeListsAreWrittenBounded)
{
    EnsureWxBase();
    tsAdjustment big;
    big.columns[0].assign(2000000, 3);
    big.fixtureAliases.assign(300000, tsImportAlias{"k", "t"});
    const std::string text = tsAdjustmentFile::Format(big, tsImportKind::Csv);
    tsAdjustment back;
    // The reader refuses a file with too many columns, so a result of Read means that Format did
    // the cutting.
    ASSERT_EQ(ReadText(text, tsImportKind::Csv, back), tsAdjustmentRead::Read);
    EXPECT_EQ(back.columns[0].size(), tsAdjustmentFile::MaxColumns);
    EXPECT_EQ(back.fixtureAliases.size(), tsAdjustmentFile::MaxAliases);
}

TEST_F(tsAdjustmentFileTest, AFailedSaveSaysSoAndGivesNoPath)
{
    const std::string csv = m_Dir.File("p.csv");
    WriteFileText(csv, "a,b\n");
    // Opening with this path shows no box; the single one checked below comes from the save.
    tsImportCSV dialog(nullptr, csv, m_Dir.File("no/such/folder/x.adj"));
    EXPECT_EQ(dialog.SaveAdjustmentFile(), "");
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_NE(m_Sink.Shown()[0].text.Find("Could not write the adjustment file"), wxNOT_FOUND) << m_Sink.Shown()[0].text;
}
