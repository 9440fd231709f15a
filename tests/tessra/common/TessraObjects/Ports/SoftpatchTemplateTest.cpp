// Softpatch templates: the CSV reader and writer, the XML reader and their entry rules.
#include "TessraObjects/Ports/tsSoftpatchTemplate.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <wx/sstream.h>

#include "Devices/tsSoftpatchTables.h"
#include "support/WxTest.h"

// Test files share their batch in a unity build: each keeps its helpers to itself.
namespace objects_softpatch_template_test
{

namespace
{
namespace tpl = tsSoftpatchTemplate;
// Written as F0 in the files; None | 255 is the entry written as F255.
constexpr int None = tsSoftpatchTables::NoSource;

/// Generation-3 tables as the editor leaves them: every code 0-6, sources the code does not
/// use already none.
tsSoftpatchTables Gen3Tables(unsigned seed)
{
    // A fixed seed gives the same tables on every run, so a failure can be repeated from the seed
    // printed with it. The order of the draws is part of that: swapping two of them changes the
    // tables of every seed.
    std::mt19937 random(seed);
    tsSoftpatchTables t;
    for (std::size_t c = 0; c < 512; ++c)
    {
        // Picks one of three kinds with equal chance: a channel 0-511, an F entry from None to
        // None + 511, or None itself. Each source is drawn on its own, whatever the mode of the
        // channel.
        auto entry = [&]()
        {
            const auto r = random() % 3;
            return r == 0 ? static_cast<int>(random() % 512)
                          : (r == 1 ? None + static_cast<int>(random() % 512) : None);
        };
        t.modes[c] = static_cast<int>(random() % 7);
        t.primary[c] = entry();
        t.secondary[c] = entry();
        t.tertiary[c] = entry();
    }
    return t;
}

// What one read left behind, for either format. The tables start from their defaults, so an
// unchanged row can be told from a written one. A CSV read fills only tables and rows; the flex
// fields and accepted then keep the values given here.
struct Read
{
    tsSoftpatchTables tables;
    std::vector<int> rows;
    tpl::FlexOptions flex;
    bool flexRead = false;
    wxString universe;
    bool accepted = false;
};

// Reads the text as a template document. rows gets one number per callback, in the order of the
// calls, so a channel that is set twice shows up twice.
Read Xml(const char* text, int generation, bool dualCustom = false)
{
    testing_support::EnsureWxBase();
    Read r;
    wxStringInputStream in(wxString::FromUTF8(text));
    r.accepted = tpl::ReadXml(in, r.tables, generation, dualCustom, r.flex, r.flexRead,
                              r.universe, [&](int row) { r.rows.push_back(row); });
    return r;
}

// The CSV counterpart of Xml, with the same record of the callbacks.
Read Csv(const wxString& text, int generation)
{
    Read r;
    tpl::ReadCsvText(text, r.tables, generation, [&](int row) { r.rows.push_back(row); });
    return r;
}
} // namespace

TEST(SoftpatchTemplate, CsvRoundTripGivesBackAllFourTables)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        const tsSoftpatchTables written = Gen3Tables(seed);
        const wxString text = tpl::WriteCsv(written);
        Read back = Csv(text, 3);
        EXPECT_EQ(written, back.tables) << "seed " << seed;
        // The text has 514 lines. A header taken for a channel line would add a row to the count.
        EXPECT_EQ(512u, back.rows.size()) << "both header lines are skipped";
    }
}

TEST(SoftpatchTemplate, CsvWriterLinesAndModeWords)
{
    // Three kinds of line in one text: channel 1 keeps its defaults, channel 2 has a known code
    // and an F entry, and channel 3 has code 9, for which there is no word. The writer then drops
    // the mode field altogether, which gives "3,3,F0,F0".
    tsSoftpatchTables t;
    t.secondary.fill(None);
    t.tertiary.fill(None);
    t.modes[1] = 4;
    t.primary[1] = None | 255;
    t.modes[2] = 9;
    const wxString text = tpl::WriteCsv(t);
    EXPECT_TRUE(text.StartsWith("Tessra v4 Softpatch CSV version 1.0\n"
                                "Channel,Mode,Primary channel,Secondary channel,Tertiary "
                                "channel\n1,pri,1,F0,F0\n2,htpm,F255,F0,F0\n3,3,F0,F0\n"));
    EXPECT_TRUE(text.EndsWith("512,pri,512,F0,F0\n"));
    EXPECT_FALSE(text.Contains("\r"));

    // The four-field line of an unknown code is not read back; the channel keeps its state.
    Read back = Csv(text, 3);
    // Csv reads into fresh tables, so channel 3 shows the defaults, mode 0 and primary 2, and not
    // the 9 that was written.
    EXPECT_EQ(0, back.tables.modes[2]);
    EXPECT_EQ(2, back.tables.primary[2]);
}

TEST(SoftpatchTemplate, CsvLinesThatAreReadOrIgnored)
{
    // For an ignored line only row counts; the other numbers are placeholders that are not
    // compared.
    struct Case
    {
        const char* line;
        int generation;
        int row; // -1: ignored
        int mode, primary, secondary, tertiary;
    };
    const tsSoftpatchTables fresh;
    // Expected values are stored entries, one below the channel in the text: "5;htp;10;F255;F0"
    // sets row 4 to mode 3, primary 9, secondary None | 255 and tertiary None. Semicolons separate
    // as well as commas, and blanks around a field do not matter.
    const Case cases[] = {
        {"5;htp;10;F255;F0", 3, 4, 3, 9, None | 255, None},
        {" 7 , pri , 3 , 4 , 5 ", 3, 6, 0, 2, 3, 4},
        {"1,pri,3,4,", 3, -1, 0, 0, 0, 0},
        {"0,pri,1,1,1", 3, -1, 0, 0, 0, 0},
        {"513,pri,1,1,1", 3, -1, 0, 0, 0, 0},
        {"5x,pri,1,1,1", 3, -1, 0, 0, 0, 0},
        {"Channel,Mode,Primary channel,Secondary channel,Tertiary channel", 3, -1, 0, 0, 0, 0},
        {"2,sec,1,2,3,4", 3, -1, 0, 0, 0, 0},
        // Entries outside the two forms make the whole line ignored.
        {"2,sec,,2,3", 3, -1, 0, 0, 0, 0},
        {"2,sec,0,2,3", 3, -1, 0, 0, 0, 0},
        {"2,sec,1,two,3", 3, -1, 0, 0, 0, 0},
        {"2,sec,1,513,3", 3, -1, 0, 0, 0, 0},
        {"2,sec,1,F512,3", 3, -1, 0, 0, 0, 0},
        {"2,sec,1,f5,3", 3, -1, 0, 0, 0, 0},
        {"2,sec,1,2,F", 3, -1, 0, 0, 0, 0},
        // Unknown words keep the mode; older generations skip the tertiary field.
        {"3,PRI,8,9,10", 3, 2, 0, 7, 8, 9},
        {"4,htp,8,9,junk", 2, 3, 3, 7, 8, None},
        {"4,fad,8,9,10", 1, 3, 0, 7, 8, None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Secondary and tertiary start as None, which is what the lines for generations 1 and 2
        // must still show in the tertiary column after the read.
        tsSoftpatchTables t;
        t.secondary.fill(None);
        t.tertiary.fill(None);
        const tsSoftpatchTables before = t;
        const int row = tpl::ReadCsvLine(c.line, t, c.generation);
        EXPECT_EQ(c.row, row);
        if (c.row < 0)
        {
            // An ignored line must not be applied in part: "2,sec,1,2,F" fails only at its last
            // field, yet the mode and the first two sources may not change either.
            EXPECT_EQ(before, t);
            continue;
        }
        const auto i = static_cast<std::size_t>(c.row);
        EXPECT_EQ(c.mode, t.modes[i]);
        EXPECT_EQ(c.primary, t.primary[i]);
        EXPECT_EQ(c.secondary, t.secondary[i]);
        EXPECT_EQ(c.tertiary, t.tertiary[i]);
    }
}

TEST(SoftpatchTemplate, CsvLaterLineWinsAndOnlyNamedChannelsChange)
{
    // Mixes both line endings and leaves the last line without one. Channel 9 is reported twice,
    // and its second line replaces mode and sources of the first.
    Read r = Csv("9,sec,1,2,3\r\n2,htp,5,6,7\n9,fad,F9,F8,F7", 3);
    EXPECT_EQ((std::vector<int>{8, 1, 8}), r.rows);
    EXPECT_EQ(6, r.tables.modes[8]);
    EXPECT_EQ(None | 9, r.tables.primary[8]);
    EXPECT_EQ(3, r.tables.modes[1]);
    EXPECT_EQ(2, r.tables.primary[2]) << "channel 3 untouched";
}

TEST(SoftpatchTemplate, XmlDocumentsRefusedAsAWhole)
{
    // In turn: no version, a version other than the 4.0 and 4.1 accepted below, a foreign root
    // element, a document that breaks off, and empty input.
    const char* refused[] = {
        "<softpatch_template><config channel=\"1\" mode=\"sec\"/></softpatch_template>",
        "<softpatch_template version=\"4.2\"><config channel=\"1\" mode=\"sec\"/>"
        "</softpatch_template>",
        "<other version=\"4.0\"><config channel=\"1\" mode=\"sec\"/></other>",
        "<softpatch_template version=\"4.0\"><config",
        "",
    };
    for (const char* text : refused)
    {
        SCOPED_TRACE(text);
        Read r = Xml(text, 3);
        EXPECT_FALSE(r.accepted);
        // A refusal has to come before the first change, so neither the tables nor the callback
        // may show a trace of the config elements.
        EXPECT_EQ(tsSoftpatchTables(), r.tables);
        EXPECT_TRUE(r.rows.empty());
    }
}

TEST(SoftpatchTemplate, XmlConfigDefaultsWordsAndLaterElementWins)
{
    // Channel 4 comes twice. The later element counts as a whole: it names no ter, so the 7 of the
    // earlier one gives way to none instead of staying.
    Read r = Xml("<softpatch_template version=\"4.1\">"
                 "<config channel=\"3\" mode=\"htp\"/>"
                 "<config channel=\"4\" mode=\"fad\" pri=\"F12\" sec=\"20\" ter=\"7\"/>"
                 "<config channel=\"4\" mode=\"con\" pri=\"21\"/>"
                 "<config channel=\"600\" mode=\"sec\"/>"
                 "<config channel=\"5\" mode=\"sec\" pri=\"0\"/>"
                 "<config channel=\"6\" mode=\"sec\" sec=\"F512\"/>"
                 "<other channel=\"7\" mode=\"sec\"/>"
                 "</softpatch_template>",
                 3);
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ((std::vector<int>{2, 3, 3}), r.rows) << "bad channels and entries are skipped";
    EXPECT_EQ(3, r.tables.modes[2]);
    // A fresh table has 2 in this row, so 0 proves that a missing attribute is stored as its
    // default, unlike a missing attribute in the port settings.
    EXPECT_EQ(0, r.tables.primary[2]) << "pri defaults to channel 1";
    EXPECT_EQ(0, r.tables.secondary[2]) << "sec defaults to channel 1";
    EXPECT_EQ(None, r.tables.tertiary[2]) << "ter defaults to none";
    EXPECT_EQ(5, r.tables.modes[3]);
    EXPECT_EQ(20, r.tables.primary[3]);
    EXPECT_EQ(None, r.tables.tertiary[3]);
    // The bad pri of channel 5 drops the whole element, so its valid mode word is not applied.
    EXPECT_EQ(0, r.tables.modes[4]);

    // Older generations read the other column and leave the tertiary table alone.
    struct Case
    {
        const char* word;
        int generation;
        int code;
    };
    // The same word can mean different codes: "htp" is 2 in generation 1 and 3 in generation 3.
    // Words that a generation does not know, such as "ter" in 2, leave the fresh table's 0.
    const Case words[] = {{"htp", 1, 2}, {"ltp", 1, 3}, {"flx", 2, 3}, {"ter", 2, 0},
                          {"htp", 3, 3}, {"ter", 3, 2}, {"ltp", 3, 0}};
    for (const Case& c : words)
    {
        SCOPED_TRACE(testing::Message() << c.word << " generation " << c.generation);
        const std::string text = std::string("<softpatch_template version=\"4.0\"><config "
                                             "channel=\"2\" ter=\"9\" mode=\"") +
                                 c.word + "\"/></softpatch_template>";
        Read w = Xml(text.c_str(), c.generation);
        EXPECT_EQ(c.code, w.tables.modes[1]);
        // The ter="9" in each document becomes 8 in generation 3 only.
        EXPECT_EQ(c.generation == 3 ? 8 : tsSoftpatchTables().tertiary[1], w.tables.tertiary[1]);
    }
}

TEST(SoftpatchTemplate, XmlFlexOptionsOnlyForGeneration2First)
{
    const char* text = "<softpatch_template version=\"4.0\">"
                       "<flex_options flex_mode=\"xfd\" channel=\"900\" universe=\"a5\"/>"
                       "<config channel=\"2\" mode=\"htp\"/></softpatch_template>";
    Read two = Xml(text, 2);
    ASSERT_TRUE(two.flexRead);
    EXPECT_EQ(3, two.flex.mode);
    EXPECT_EQ(512, two.flex.channel) << "the flex channel is held to 1-512";
    // The universe is handed over as text; ReadFlexUniverse takes it apart in a separate step.
    EXPECT_EQ("a5", two.universe);
    EXPECT_EQ(2, two.tables.modes[1]);

    // The same document again: generation 3 or the Dual Custom flag is enough to have its flex
    // options passed over.
    EXPECT_FALSE(Xml(text, 3).flexRead);
    EXPECT_FALSE(Xml(text, 2, true).flexRead) << "Dual Custom";
    Read late = Xml("<softpatch_template version=\"4.0\"><config channel=\"2\"/>"
                    "<flex_options flex_mode=\"ctr\"/></softpatch_template>",
                    2);
    EXPECT_FALSE(late.flexRead) << "only as the first child";

    Read defaults =
        Xml("<softpatch_template version=\"4.0\"><flex_options flex_mode=\"bad\"/>"
            "</softpatch_template>",
            2);
    ASSERT_TRUE(defaults.flexRead);
    // The options are still reported as read, with the mode at its starting value and the defaults
    // for channel and universe.
    EXPECT_EQ(-1, defaults.flex.mode) << "an unknown word keeps the mode";
    EXPECT_EQ(1, defaults.flex.channel);
    EXPECT_EQ("1", defaults.universe);
}

TEST(SoftpatchTemplate, FlexUniverseTexts)
{
    struct Case
    {
        const char* text;
        int type;
        int number;
    };
    // The prefix letter may be in either case, and a lone "n" gives number 0. Text that cannot be
    // read leaves the type alone but sets the number to -1, so callers have to look at the number.
    const Case cases[] = {
        {"a5", 1, 5}, {"S12", 0, 12}, {"n", 2, 0}, {"N7x", 2, 7},
        {"33", 2, 33}, {"x5", 9, -1}, {"", 9, -1}, {"5 5", 9, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // No valid text gives type 9, so a 9 afterwards means the type was not written.
        int type = 9;
        int number = 0;
        tpl::ReadFlexUniverse(c.text, 2, type, number);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.number, number);
    }
}

} // namespace objects_softpatch_template_test
