/*
 * Parses small fixture definitions and checks the model built from them: parameters, patch parts,
 * ranges, macros, colour channels and matrix cells. Most tests hand the lines of a block to Read,
 * which writes them to a file of their own, opens it as a config file and builds the fixture from
 * it. The expected values then pin down how the text is interpreted, malformed and out-of-range
 * input included. The later tests build fixtures directly, to see where a block ends in a larger
 * file and what a copy shares with its source.
 */
#include "FixtureLibrary/kbLibFixture.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigFile/tsConfigFile.h"
#include "FixtureLibrary/kbFixtureLibrary.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"
#include "support/WxTest.h"

using testing_support::TempDir;
using testing_support::WriteFileText;

namespace
{
// Turns the wx list into UTF-8 standard strings, so that a whole list can be compared with a Names
// literal in one expectation, order included.
std::vector<std::string> NamesOf(const wxArrayString& list)
{
    std::vector<std::string> out;
    for (const wxString& s : list)
    {
        // The buffer from utf8_str is a temporary; emplace_back copies its text into a string of
        // its own before it goes.
        out.emplace_back(s.utf8_str());
    }
    return out;
}

using Names = std::vector<std::string>;

class kbLibFixtureTest : public ::testing::Test
{
protected:
    void SetUp() override { testing_support::EnsureWxBase(); }

    // Reads a fixture from the lines of its block (the fixture line itself left out).
    std::unique_ptr<kbLibFixture> Read(const std::string& block,
                                       const kbFixtureLibrary* library = nullptr)
    {
        // The counter gives each block its own file (block0.txt, block1.txt and so on), so a test
        // can read several fixtures without one overwriting the text of another.
        const std::string path = m_Dir.File("block" + std::to_string(m_Files++) + ".txt");
        EXPECT_TRUE(WriteFileText(path, block));
        tsConfigFile file(path);
        EXPECT_TRUE(file.IsOpened());
        // The config file is a local that ends with this call, so the tests use the returned
        // fixture after its source has been closed. The manufacturer is fixed here as "Acme",
        // which the copy test relies on.
        return std::make_unique<kbLibFixture>(file, "Acme", "Spot", "Basic", library);
    }

    // Builds n parameter lines that share one quoted name: Parameters(2, "Red") gives two lines
    // reading parameter = "Red". Repeated names are what a matrix needs, since its cells repeat
    // the same parameters.
    std::string Parameters(int n, const std::string& name = "P")
    {
        std::string s;
        for (int i = 0; i < n; ++i)
        {
            s += "parameter = \"" + name + "\"\n";
        }
        return s;
    }

    TempDir m_Dir;
    int m_Files = 0;
    testing_support::ScriptedMessageSink m_Sink;
};

TEST_F(kbLibFixtureTest, FineParametersAndTheirNames)
{
    // Fine can be marked in two ways: as a word on the parameter line itself, as for Pan, or by an
    // option line that applies to the parameter above it, as for Tilt. Both must give the same
    // result.
    auto f = Read("parameter = \"Pan\"\nparameter = \"Pan\", fine\n"
                  "parameter = \"Tilt\"\nparameter = Tilt\noption = fine\n");
    ASSERT_EQ(f->GetParameterCount(), 4);
    // Index 0 and index 1 are both named Pan. The plain lookup gives the coarse one, and the
    // lookup with fine gives the one marked fine.
    EXPECT_EQ(f->FindParameter("Pan"), f->GetParameterAt(0));
    EXPECT_EQ(f->FindParameterWithFine("Pan"), f->GetParameterAt(1));
    EXPECT_EQ(f->FindParameterWithFine("Tilt"), f->GetParameterAt(3));
    EXPECT_EQ(f->FindParameter("pan"), nullptr); // exact case
    // Four parameters have indexes 0 to 3, so 4 is the first one past the end. An index out of
    // range on either side gives null, so callers have to check the pointer.
    EXPECT_EQ(f->GetParameterAt(4), nullptr);
    EXPECT_EQ(f->GetParameterAt(-1), nullptr);
    EXPECT_EQ(NamesOf(f->GetPartParameterNames(0)),
              (Names{"Pan", "Pan Fine", "Tilt", "Tilt Fine"}));
    EXPECT_TRUE(f->HasPanTilt());
    // Channels are zero-based parameter indexes and point at the coarse parameter: Tilt is 2, not
    // 3, because the fine Pan takes index 1.
    EXPECT_EQ(f->GetPanChannel(), 0);
    EXPECT_EQ(f->GetTiltChannel(), 2);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(f->GetParameterAt(i)->GetIndex(), i);
        EXPECT_EQ(f->GetParameterAt(i)->GetFixture(), f.get());
    }
}

TEST_F(kbLibFixtureTest, BreaksMakePatchParts)
{
    std::string block;
    for (int i = 0; i < 12; ++i)
    {
        // A parameter marked break opens a new part and belongs to it. With breaks on C4 and C8
        // the parts are C0 to C3, C4 to C7 and C8 to C11, hence three sizes of 4.
        block += "parameter = \"C" + std::to_string(i) + "\"" +
                 (i == 4 || i == 8 ? ", break" : "") + "\n";
    }
    block += "option = break\n"; // a later option does not renumber
    auto f = Read(block);
    EXPECT_EQ(f->GetPartCount(), 3);
    EXPECT_EQ(f->GetPartSizes(), (std::vector<int>{4, 4, 4}));
    // There are parts 0 to 2, so 3 and -1 both lie outside and give -1 rather than a size of 0.
    EXPECT_EQ(f->GetPartSize(3), -1);
    EXPECT_EQ(f->GetPartSize(-1), -1);
    // The fixture-wide list holds one name for each part, that of its first parameter, and not all
    // twelve names.
    EXPECT_EQ(NamesOf(f->GetParameterNames()), (Names{"C0", "C4", "C8"}));
    EXPECT_EQ(f->GetParameterAt(5)->GetPart(), 1);
    // C5 follows C4, which opened part 1 at position 0, so its position is 5 - 4 = 1.
    EXPECT_EQ(f->GetParameterAt(5)->GetPositionInPart(), 1);
    // The option line sets the flag on C11, the last parameter read, yet C11 stays in part 2 and
    // the part count stays at 3.
    EXPECT_TRUE(f->GetParameterAt(11)->IsBreak());
    EXPECT_EQ(f->GetParameterAt(11)->GetPart(), 2);

    // A block without parameters still counts as one part of size 1, so code that walks the parts
    // finds at least one even here.
    auto empty = Read("");
    EXPECT_EQ(empty->GetPartCount(), 1);
    EXPECT_EQ(empty->GetPartSize(0), 1);
}

TEST_F(kbLibFixtureTest, BaseNamesFollowTheLibraryCategories)
{
    TempDir lib;
    ASSERT_TRUE(WriteFileText(lib.File("fixture.txt"), ""));
    ASSERT_TRUE(WriteFileText(lib.File("parameter.txt"),
                              "basic = Pan\nbasic = Gobo\ncolour = Colo\nbeam = Zoom\nbeam = 5\n"));
    // The library is declared before the fixture, which is given its address, and so is destroyed
    // after it. Its categories are loaded first because the fixture's names are sorted by them.
    kbFixtureLibrary library;
    library.SetLibraryPath(lib.File("fixture.txt"));
    library.ReadParameterCategories();
    auto f = Read("parameter = \"Pan\"\nparameter = \"Pan\", fine\nparameter = \"Gobo 12\"\n"
                  "parameter = \"Gobo 1\"\nparameter = \"Color1\"\nparameter = \"5\"\n"
                  "parameter = \"Zoom\"\nparameter = \"Iris\"\n",
                  &library);
    // The lists give full names although the match uses shortened ones: "Gobo 1" loses " 1" and
    // matches Gobo. The fine Pan adds no second entry.
    EXPECT_EQ(NamesOf(f->GetParameterBaseNames(kbLibFixture::CategoryBasic)),
              (Names{"Pan", "Gobo 12", "Gobo 1"}));
    // Two characters go per trailing digit: Color1 counts as "Colo".
    EXPECT_EQ(NamesOf(f->GetParameterBaseNames(kbLibFixture::CategoryColour)), (Names{"Color1"}));
    // A name that would lose everything keeps its full name.
    EXPECT_EQ(NamesOf(f->GetParameterBaseNames(kbLibFixture::CategoryBeam)), (Names{"5", "Zoom"}));
    // Iris is in none of the categories of parameter.txt, so it lands in the catch-all list. A
    // number that is no category, such as 7 below, gives an empty list.
    EXPECT_EQ(NamesOf(f->GetParameterBaseNames(kbLibFixture::CategoryOther)), (Names{"Iris"}));
    EXPECT_TRUE(f->GetParameterBaseNames(7).empty());
}

TEST_F(kbLibFixtureTest, RangesAndNearestRange)
{
    // The lines cover the accepted forms and the broken ones. With two fields, 40 and "One" make a
    // range of the single value 40, while 1 and 2 hold no name: the first field becomes the name
    // "1" and both bounds stay at -1.
    auto f = Read("parameter = \"Gobo\"\n"
                  "range = 0, 9, \"Open\"\n"
                  "range = 20, 29, Dots, centre, noauto\n"
                  "range = 40, \"One\"\n"
                  "range = 60, 50, \"Backwards\"\n"
                  "range = 1, 2\n"
                  "range = Name only\n");
    const kbLibParameter* p = f->GetParameterAt(0);
    ASSERT_EQ(p->GetRanges().size(), 6u);
    EXPECT_EQ(NamesOf(p->GetRangeNames()),
              (Names{"Open", "Dots", "One", "Backwards", "1", "Name only"}));
    struct Expect
    {
        int start, end, value;
        bool centre, noauto;
    };
    // The value is the middle of the range, rounded down: (0 + 9) / 2 = 4 and (20 + 29) / 2 = 24.
    // A backwards range keeps its bounds of 60 and 50 but has no middle, so its value is -1, as
    // for a range without bounds.
    const Expect expected[] = {{0, 9, 4, false, false},    {20, 29, 24, true, true},
                               {40, 40, 40, false, false}, {60, 50, -1, false, false},
                               {-1, -1, -1, false, false}, {-1, -1, -1, false, false}};
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const kbLibParameterRange& r = *p->GetRanges()[i];
        EXPECT_EQ(r.GetStart(), expected[i].start);
        EXPECT_EQ(r.GetEnd(), expected[i].end);
        EXPECT_EQ(r.GetValue(), expected[i].value);
        EXPECT_EQ(r.IsCentre(), expected[i].centre);
        EXPECT_EQ(r.IsNoAuto(), expected[i].noauto);
        // Each range points back to the parameter that owns it; the copy test checks that this
        // link is redirected in a copy.
        EXPECT_EQ(r.GetParameter(), p);
    }
    EXPECT_EQ(p->GetRangeValue(1), 24);
    // Six ranges have indexes 0 to 5, so index 6 gives -1, the same answer as for a range without
    // a usable value.
    EXPECT_EQ(p->GetRangeValue(6), -1);

    auto two = Read("parameter = \"Gobo\"\nrange = 0, 9, \"A\"\nrange = 20, 29, \"B\"\n");
    const kbLibParameter* q = two->GetParameterAt(0);
    EXPECT_EQ(q->FindNearestRange(15), 1); // 5 to 20 beats 6 to 9
    EXPECT_EQ(q->FindNearestRange(9), 0);
    // The mirror case of 15: 14 is 5 away from the end of the first range at 9 and 6 away from the
    // start of the second at 20, so the first wins.
    EXPECT_EQ(q->FindNearestRange(14), 0);
    // 200 lies in no range. The name lookup falls back to the nearest one, B, which ends at 29.
    EXPECT_EQ(q->GetRangeNameAt(200), "B");
    auto none = Read("parameter = \"Dimmer\"\n");
    // Without ranges there is no nearest one: the index is -1, and the name lookup gives an empty
    // string.
    EXPECT_EQ(none->GetParameterAt(0)->FindNearestRange(3), -1);
    EXPECT_EQ(none->GetParameterAt(0)->GetRangeNameAt(3), "");
}

TEST_F(kbLibFixtureTest, MacrosStepsAndStandardNames)
{
    auto f = Read("parameter = \"Shutter\"\n"
                  "macro = \"Lamp Strike\"\n"
                  "step = set, \"Shutter\", default, 0.5\n"
                  "step = set, Shutter, highlight\n"
                  "step = set, Shutter, 128, 2.3\n"
                  "step = set, Shutter, other\n"
                  "step = delay, 1.25\n"
                  "step = release, \"Shutter\"\n"
                  "step = release, all\n"
                  "step = loop\n"
                  "step = jump\n"
                  "macro = \"RESET ALL\"\nmacro = \"lamp douse\"\nmacro = \"Lamp\"\n");
    // Common names are replaced by standard ones whatever their case: "Lamp Strike" becomes "Lamp
    // On", "RESET ALL" becomes "Reset" and "lamp douse" becomes "Lamp Off". A bare "Lamp" matches
    // none of them and stays.
    EXPECT_EQ(NamesOf(f->GetMacroNames()), (Names{"Lamp On", "Reset", "Lamp Off", "Lamp"}));
    const kbLibMacro* m = f->FindMacro("Lamp On");
    ASSERT_NE(m, nullptr);
    // The replacement happens on reading, so the name written in the file no longer finds the
    // macro.
    EXPECT_EQ(f->FindMacro("Lamp Strike"), nullptr);
    struct Expect
    {
        int kind, value, fade;
        const char* parameter;
    };
    // Times are stored multiplied by 1000: a fade of 0.5 becomes 500 and one of 2.3 becomes 2300.
    // A delay keeps its time in the value, so 1.25 gives 1250 there and a fade of 0. The word
    // "other" is neither a number nor a known value and gives 0.
    const Expect expected[] = {
        {kbLibMacroStep::KindSet, kbLibMacroStep::ValueDefault, 500, "Shutter"},
        {kbLibMacroStep::KindSet, kbLibMacroStep::ValueHighlight, 0, "Shutter"},
        {kbLibMacroStep::KindSet, 128, 2300, "Shutter"},
        {kbLibMacroStep::KindSet, 0, 0, "Shutter"},
        {kbLibMacroStep::KindDelay, 1250, 0, ""},
        {kbLibMacroStep::KindRelease, 0, 0, "Shutter"},
        {kbLibMacroStep::KindReleaseAll, 0, 0, ""},
        {kbLibMacroStep::KindLoop, 0, 0, ""},
        {kbLibMacroStep::KindNone, 0, 0, ""},
    };
    // The unknown step "jump" is kept with KindNone instead of being dropped, so the count is 9
    // and the step numbers still follow the lines of the file.
    ASSERT_EQ(m->GetStepCount(), 9);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        const kbLibMacroStep* s = m->GetStep(i);
        EXPECT_EQ(s->GetKind(), expected[i].kind);
        EXPECT_EQ(s->GetValue(), expected[i].value);
        EXPECT_EQ(s->GetFade(), expected[i].fade);
        EXPECT_EQ(s->GetParameterName(), expected[i].parameter);
        EXPECT_EQ(s->GetNumber(), i);
        EXPECT_EQ(s->GetMacro(), m);
    }
    EXPECT_EQ(m->GetStep(9), nullptr);
}

TEST_F(kbLibFixtureTest, ColourCapabilitiesAndChannels)
{
    auto f =
        Read("parameter = \"Red\"\nparameter = \"Red\"\nparameter = \"Green 1\"\n"
             "parameter = \"Blue\"\nparameter = \"Blue\", fine\nparameter = \"White\"\n"
             "parameter = \"Cyan\"\nhighlight = 255\nparameter = \"Magenta\"\nhighlight = 255\n"
             "parameter = \"Yellow\"\nhighlight = 255\nparameter = \"Dimmer\"\n"
             "parameter = \"Intensity\"\n");
    EXPECT_EQ(f->GetRedChannel(), 0); // the first one stays
    // "Green 1" counts as green in spite of its number. Its channel is 2 because the second Red
    // takes index 1, though it does not replace the first as the red channel.
    EXPECT_EQ(f->GetGreenChannel(), 2);
    EXPECT_EQ(f->GetBlueChannel(), 3);
    EXPECT_EQ(f->GetWhiteChannel(), 5);
    EXPECT_EQ(f->GetIntensityChannel(), 10); // a later one overwrites
    EXPECT_EQ(f->GetColourCapabilities(), kbLibFixture::CapabilityRgb |
                                              kbLibFixture::CapabilityCmy |
                                              kbLibFixture::CapabilityWhite);
    // This needs a highlight of 255 on Cyan, Magenta and Yellow alike. The next fixture leaves it
    // out for Magenta and gets false.
    EXPECT_TRUE(f->IsCmyHighlightFull());
    EXPECT_TRUE(f->HasIntensity());
    EXPECT_FALSE(f->HasPanTilt());

    auto g = Read("parameter = \"Cyan\"\nhighlight = 255\nparameter = \"Magenta\"\n"
                  "parameter = \"Yellow\"\nhighlight = 255\nparameter = \"Red\"\n");
    // A single Red does not make the fixture RGB; without Green and Blue the flag stays off.
    EXPECT_EQ(g->GetColourCapabilities(), kbLibFixture::CapabilityCmy);
    EXPECT_FALSE(g->IsCmyHighlightFull());
    EXPECT_FALSE(g->HasIntensity());
    EXPECT_EQ(g->GetIntensityChannel(), -1);
}

TEST_F(kbLibFixtureTest, HorizontalRgbMatrix)
{
    // Eight cells of three colours need 24 parameters. The first cell is written with quoted names
    // and the other seven without quotes, so both spellings have to match when the cells are
    // formed.
    auto f = Read("matrix = 4, 2, ul, h\n" + Parameters(1, "Red") + Parameters(1, "Green") +
                  Parameters(1, "Blue") +
                  []
                  {
                      std::string s;
                      for (int i = 0; i < 7; ++i)
                      {
                          s += "parameter = Red\nparameter = Green\nparameter = Blue\n";
                      }
                      return s;
                  }());
    ASSERT_EQ(f->GetCells().size(), 8u);
    // Red, green and blue cells give layout 1, while the cells of a lone intensity in the next
    // test give 0. Stepping stays at -1 when the matrix line has no fifth field.
    EXPECT_EQ(f->GetCellLayout(), 1);
    EXPECT_EQ(f->GetCellStepping(), -1);
    // With direction h the cells run along a row first: cell c sits in column c % 4 and row c / 4,
    // so cell 5 is in column 1 of row 1.
    const int columns[] = {0, 1, 2, 3, 0, 1, 2, 3};
    const int rows[] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (size_t c = 0; c < 8; ++c)
    {
        SCOPED_TRACE(c);
        const kbParameterList& cell = f->GetCells()[c];
        ASSERT_EQ(cell.size(), 3u);
        for (const auto& p : cell)
        {
            EXPECT_EQ(p->GetCellColumn(), columns[c]);
            EXPECT_EQ(p->GetCellRow(), rows[c]);
            // A position is the middle of its cell as a fraction of the whole matrix. Column 3 of
            // 4 gives 3.5 / 4 = 0.875, and row 1 of 2 gives 1.5 / 2 = 0.75.
            EXPECT_FLOAT_EQ(p->GetCellX(), (static_cast<float>(columns[c]) + 0.5f) / 4.0f);
            EXPECT_FLOAT_EQ(p->GetCellY(), (static_cast<float>(rows[c]) + 0.5f) / 2.0f);
            EXPECT_TRUE(p->IsInMatrix());
        }
    }
    EXPECT_FLOAT_EQ(f->GetCells()[3][0]->GetCellX(), 0.875f);
    // First cell: Red 0, Green 255; last cell: Red 255, Green 0.
    EXPECT_EQ(f->GetCells()[0][0]->GetSecondDefault(), 0);
    EXPECT_EQ(f->GetCells()[0][1]->GetSecondDefault(), 255);
    EXPECT_EQ(f->GetCells()[7][0]->GetSecondDefault(), 255);
    EXPECT_EQ(f->GetCells()[7][1]->GetSecondDefault(), 0);
    // Cell 3 ends the top row, and its Green is already 0, just as in the last cell.
    EXPECT_EQ(f->GetCells()[3][1]->GetSecondDefault(), 0);
    EXPECT_TRUE(f->HasRgb());
    EXPECT_EQ(f->FindParameter("Red"), nullptr); // cell parameters need includeMatrix
    EXPECT_EQ(f->FindParameter("Red", true), f->GetParameterAt(0));
}

TEST_F(kbLibFixtureTest, OtherMatrixShapes)
{
    auto v =
        Read("matrix = 2, 2, ll, v\n" + Parameters(4, "Intensity") + "parameter = \"Strobe\"\n");
    ASSERT_EQ(v->GetCells().size(), 4u);
    EXPECT_EQ(v->GetCellLayout(), 0);
    EXPECT_EQ(v->GetStartCorner(), 2);
    EXPECT_EQ(v->GetDirection(), 1);
    EXPECT_EQ(v->GetCells()[1][0]->GetCellColumn(), 0);
    EXPECT_EQ(v->GetCells()[1][0]->GetCellRow(), 1);
    EXPECT_EQ(v->GetCells()[2][0]->GetCellColumn(), 1);
    EXPECT_EQ(v->GetCells()[2][0]->GetCellRow(), 0);
    EXPECT_FALSE(v->GetParameterAt(4)->IsInMatrix()); // not a first-cell name
    EXPECT_FALSE(v->HasIntensity());                  // cell intensities do not count

    auto noParameters = Read("matrix = 3, 3, ul, h\n");
    // The matrix line alone sets HasMatrix, so it does not promise that there are any cells to
    // index.
    EXPECT_TRUE(noParameters->HasMatrix());
    EXPECT_TRUE(noParameters->GetCells().empty());

    // A fifth field of x gives stepping 0. Three cells are still formed, but their column does not
    // advance, so the last one is in column 0 as well.
    auto fixed = Read("matrix = 3, 1, l, h, x\n" + Parameters(3, "Intensity"));
    EXPECT_EQ(fixed->GetCellStepping(), 0);
    ASSERT_EQ(fixed->GetCells().size(), 3u);
    EXPECT_EQ(fixed->GetCells()[2][0]->GetCellColumn(), 0); // not stepped

    // A matrixpos line applies to the parameter above it. The first has none, so its 0.25 reaches
    // no parameter; 0.75 goes to the first parameter and 0.1 to the second.
    auto positions =
        Read("matrix = 2, 1, l, h\nmatrixpos = 0.25, 0.5\nparameter = \"Intensity\"\n"
             "matrixpos = 0.75, 0.5\nparameter = \"Intensity\"\nmatrixpos = 0.1, 0.9\n");
    const kbLibParameter* p0 = positions->GetParameterAt(0);
    const kbLibParameter* p1 = positions->GetParameterAt(1);
    EXPECT_TRUE(positions->PositionsGiven());
    EXPECT_FLOAT_EQ(p0->GetCellX(), 0.75f);
    EXPECT_EQ(p0->GetCellNumber(), 3); // the counter ran once without a parameter
    EXPECT_FLOAT_EQ(p1->GetCellX(), 0.1f);
    EXPECT_FLOAT_EQ(p1->GetCellY(), 0.9f);
    EXPECT_EQ(p1->GetCellNumber(), 4);
}

TEST_F(kbLibFixtureTest, StartCornerWords)
{
    struct Case
    {
        int columns, rows;
        const char* word;
        int corner;
    };
    // Corners are 0 upper left, 1 upper right, 2 lower left and 3 lower right. In a single column
    // just upper or lower counts, so "l" and "lr" both give 3 while "r" gives 0. In a single row
    // just left or right counts, so "ur" gives 3 and "ll" gives 0. With several rows and columns a
    // lone "r" names no corner and gives 0.
    const Case cases[] = {{1, 4, "u", 0},  {1, 4, "l", 3},  {1, 4, "lr", 3}, {1, 4, "r", 0},
                          {4, 1, "r", 3},  {4, 1, "ur", 3}, {4, 1, "ll", 0}, {4, 1, "u", 0},
                          {3, 3, "ur", 1}, {3, 3, "ll", 2}, {3, 3, "lr", 3}, {3, 3, "r", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " + c.word);
        auto f = Read("matrix = " + std::to_string(c.columns) + ", " + std::to_string(c.rows) +
                      ", " + c.word + ", x\n");
        EXPECT_EQ(f->GetStartCorner(), c.corner);
        // The x in the direction field is neither h nor v, and the direction falls back to 0.
        EXPECT_EQ(f->GetDirection(), 0);
    }
}

TEST_F(kbLibFixtureTest, BlockBoundsAndText)
{
    const std::string path = m_Dir.File("lib.txt");
    // The first fixture line comes before any parameter and does not end the block; the one after
    // Dimmer does. The default of 9 has no parameter to apply to, while the macro is kept.
    ASSERT_TRUE(WriteFileText(path, "default = 9\n"
                                    "macro = \"Early\"\n"
                                    "fixture = \"Ignored\"\n"
                                    "unknown = 1\n"
                                    "parameter = \"Dimmer\"   \n"
                                    "default = 12\n"
                                    "color = 300, 1, 256\n"
                                    "\n"
                                    "fixture = \"Next\"\n"
                                    "parameter = \"Other\"\n"));
    // The fixture is built without the Read helper because the test goes on to look at the file's
    // position after the block.
    tsConfigFile file(path);
    kbLibFixture f(file, "M", "N", "");
    ASSERT_EQ(f.GetParameterCount(), 1);
    EXPECT_EQ(f.GetParameterAt(0)->GetDefault(), 12);
    // Without a value of its own the second default follows the default. Highlight and limit,
    // absent from the block, are -1 and 255.
    EXPECT_EQ(f.GetParameterAt(0)->GetSecondDefault(), 12);
    EXPECT_EQ(f.GetParameterAt(0)->GetHighlight(), -1);
    EXPECT_EQ(f.GetParameterAt(0)->GetLimit(), 255);
    EXPECT_EQ(NamesOf(f.GetMacroNames()), (Names{"Early"}));
    // Colour parts wrap at 256: 300 becomes 300 - 256 = 44, and 256 becomes 0.
    EXPECT_EQ(f.GetColour(), wxColour(44, 1, 0));
    // The text keeps unknown lines and trailing spaces as written but leaves out the empty line.
    EXPECT_EQ(f.GetText(), "default = 9\nmacro = \"Early\"\nfixture = \"Ignored\"\nunknown = 1\n"
                           "parameter = \"Dimmer\"   \ndefault = 12\ncolor = 300, 1, 256\n");
    // The line that ended the block stays current.
    EXPECT_EQ(file.GetKey(), "fixture");
    EXPECT_EQ(file.GetString(0), "Next");
    EXPECT_EQ(f.GetManufacturer(), "M");
    EXPECT_EQ(f.GetMode(), "");
    EXPECT_EQ(kbLibFixture().GetColour(), wxColour(150, 150, 150));
}

TEST_F(kbLibFixtureTest, CopyIsDeepAndRefreshKeepsSharedParameters)
{
    auto source = Read("matrix = 2, 1, l, h\nparameter = \"Red\"\nrange = 0, 9, \"Low\"\n"
                       "parameter = \"Red\"\nmacro = \"Go\"\nstep = loop\n");
    kbLibFixture target;
    target.CopyFrom(*source);
    ASSERT_EQ(target.GetParameterCount(), 2);
    const kbLibParameter* p = target.GetParameterAt(0);
    EXPECT_NE(p, source->GetParameterAt(0));
    // A copied parameter must name the new fixture as its owner, and a copied range the new
    // parameter. A link left on the source would dangle once the source is gone.
    EXPECT_EQ(p->GetFixture(), &target);
    EXPECT_EQ(p->GetRanges()[0]->GetParameter(), p);
    ASSERT_EQ(target.GetCells().size(), 2u);
    // The cells hold the same objects as the parameter list, not second copies, so a change made
    // through one is seen through the other.
    EXPECT_EQ(target.GetCells()[1][0].get(), target.GetParameterAt(1));
    EXPECT_EQ(target.GetMacros()[0]->GetStep(0)->GetMacro(), target.GetMacros()[0].get());
    EXPECT_EQ(target.GetText(), source->GetText());
    EXPECT_EQ(target.GetManufacturer(), "Acme");

    // A user holding a parameter and a macro keeps them through a refresh.
    std::shared_ptr<kbLibParameter> held = target.GetParameters()[0];
    std::shared_ptr<kbLibMacro> heldMacro = target.GetMacros()[0];
    auto fresh = Read("parameter = \"Blue\"\n");
    target.CopyFrom(*fresh);
    EXPECT_EQ(target.GetParameterAt(0)->GetName(), "Blue");
    EXPECT_EQ(held->GetName(), "Red");
    EXPECT_EQ(held->GetRanges()[0]->GetName(), "Low");
    EXPECT_EQ(heldMacro->GetStep(0)->GetKind(), kbLibMacroStep::KindLoop);
    // The fresh fixture has neither matrix nor macros, so a copy must also clear what the target
    // had before.
    EXPECT_TRUE(target.GetCells().empty());
    EXPECT_TRUE(target.GetMacros().empty());
    target.CopyFrom(target); // self copy changes nothing
    EXPECT_EQ(target.GetParameterCount(), 1);
}
} // namespace
