/*
 * Checks the CSV import on small files written to the test's own directory, from cutting the text
 * into cells up to the fixtures a run leaves in the pool. Reading tests build a dialog with Make
 * and ask it for values of row 0. Run tests write a CSV and mostly an adjustment file before
 * constructing tsImportCSV, because the constructor takes both paths, and then call RunImport. The
 * pickers are answered from m_FixtureAnswers and m_UniverseAnswers, keyed by the file's own text,
 * and what was asked is read back from m_Questions. Tests that import several times in one body
 * call ClearShow in between, then add their universes again.
 */
#include "ImportFile/tsImportCSV.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "Dialog/kbAppSignals.h"
#include "Object/kbObjectEvents.h"
#include "tessra/common/ImportFile/ImportShow.h"

using namespace testing_support;

namespace
{
using Learnt = std::vector<std::pair<tsCsvField, std::vector<int>>>;

class tsImportCSVTest : public import_test::ImportShowTest
{
protected:
    /// A dialog over the text (separator ",") with the columns learnt.
    std::unique_ptr<tsImportCSV> Make(const std::string& text,
                                      const Learnt& learnt = {})
    {
        // The counter gives each dialog of a test its own CSV, so a loop over cases can build many
        // without rewriting a file that an earlier dialog has read.
        const std::string csv = m_Dir.File("p" + std::to_string(++m_Files) + ".csv");
        WriteFileText(csv, text);
        // Make names p.adj but does not write it, so the dialog starts with the default separator
        // "," and without learnt columns.
        auto dialog = std::make_unique<tsImportCSV>(nullptr, csv, m_Dir.File("p.adj"));
        // Columns are learnt in the order of the list, which matters when two fields share a
        // column, because the field learnt later labels it. A map would sort the fields and lose
        // that order.
        for (const auto& [field, columns] : learnt)
        {
            dialog->Learn(field, columns);
        }
        return dialog;
    }
    int m_Files = 0;
};

/// Records the pool's change codes.
class PoolRecorder : public wxEvtHandler
{
public:
    // The handler is bound before the recorder registers with the pool, so no change can arrive
    // unrecorded in between. The pool is held by reference and used again in the destructor, so it
    // must outlive the recorder.
    explicit PoolRecorder(kbPool& pool) : m_Pool(pool)
    {
        Bind(kbEVT_POOL_CHANGED, [this](wxCommandEvent& e) { codes.push_back(e.GetInt()); });
        pool.AddReference(this);
    }
    // Registration is undone here, so a recorder declared inside a test stops listening when the
    // test body ends, and the pool is not left with a pointer to a destroyed handler.
    ~PoolRecorder() override { m_Pool.RemoveReference(this); }
    int Count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;

private:
    kbPool& m_Pool;
};

/// An adjustment file that reads manufacturer, type and mode from columns 0-2 and universe and
/// address from the one cell of column 3.
void WriteTypeAndPatchColumns(const std::string& path)
{
    // Only the columns are set. The separator and the skip counts keep the defaults of
    // tsAdjustment, so the CSV files used with this are cut at "," and read from their first row.
    tsAdjustment adjustment;
    adjustment.columns[static_cast<size_t>(tsCsvField::Manufacturer)] = {0};
    adjustment.columns[static_cast<size_t>(tsCsvField::Type)] = {1};
    adjustment.columns[static_cast<size_t>(tsCsvField::Mode)] = {2};
    // Universe and Address both name column 3, which makes the import take the cell apart: "U1.3"
    // gives the universe key "U1" and the address 3.
    adjustment.columns[static_cast<size_t>(tsCsvField::Universe)] = {3};
    adjustment.columns[static_cast<size_t>(tsCsvField::Address)] = {3};
    tsAdjustmentFile::Write(adjustment, tsImportKind::Csv, path);
}
} // namespace

TEST_F(tsImportCSVTest, LearntColumnsLabelTheGridAndResetForgetsThem)
{
    auto d = Make("a,b,c\n");
    // Columns count from 0 and are shown as letters, so {0, 2} reads "A, C" in the status text.
    // Column 2 is then learnt a second time to set up the shared label checked below.
    d->Learn(tsCsvField::Name, {0, 2});
    d->Learn(tsCsvField::Info, {2});
    EXPECT_EQ(d->GetStatusText(tsCsvField::Name)->GetLabel(), "Name Column: A, C");
    EXPECT_EQ(d->GetGrid()->GetColLabelValue(0), "A\nName");
    EXPECT_EQ(d->GetGrid()->GetColLabelValue(1), "B");
    // The later field wins a shared column.
    EXPECT_EQ(d->GetGrid()->GetColLabelValue(2), "C\nInfo");
    d->ResetColumns();
    // The reset has to clear both places that show a learnt column, the status text and the grid
    // label, which falls back to the bare letter.
    EXPECT_EQ(d->GetStatusText(tsCsvField::Name)->GetLabel(), "Name Column: Unknown");
    EXPECT_EQ(d->GetGrid()->GetColLabelValue(2), "C");
}

TEST_F(tsImportCSVTest, ChoosingASeparatorReloadsTheFileAndForgetsTheColumns)
{
    // The text cuts differently under the two separators: "," gives "a;b" and "c", while ";" gives
    // "a" and "b,c". Both have two columns, so it is the content of cell 1 that proves the file
    // was cut anew.
    auto d = Make("a;b,c\n", {{tsCsvField::Name, {0}}});
    EXPECT_EQ(d->GetTable().GetColumnCount(), 2);
    // Item 3 of the choice is the semicolon. A column number learnt under the old separator may
    // mean other data under the new one, which is why the Name column must be unknown afterwards.
    d->SetSeparatorChoice(3);
    EXPECT_EQ(d->GetTable().GetCell(0, 1), "b,c");
    EXPECT_EQ(d->GetStatusText(tsCsvField::Name)->GetLabel(), "Name Column: Unknown");
}

TEST_F(tsImportCSVTest, RowValuesFollowTheirColumns)
{
    // Each case gives one row, the columns learnt for it and the three texts expected. The
    // universe key is what the picker would be asked about, while the lookup text can still hold
    // the address of a combined cell.
    struct Case
    {
        const char* name;
        std::string cells; ///< one row, "," separated
        Learnt learnt;
        const char* address;
        const char* universeKey;
        const char* lookup;
    };
    // A universe and an address in one cell are split at "." or "-", so "3.25" gives key 3 and
    // address 25 while the lookup text stays whole. A bare number is an absolute channel with 512
    // to a universe: 1025 is (1025 - 1) / 512 + 1 = universe 3 and (1025 - 1) % 512 + 1 = address
    // 1, and 512 is still universe 1. An address column outside the grid empties the address, even
    // though column 1 holds 101.
    const Case cases[] = {
        {"dotted address", "U,1.101", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {1}}}, "101", "U", "U"},
        {"dashed address", "U,2-101", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {1}}}, "101", "U", "U"},
        {"a word in front", "U,DMX 101", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {1}}}, "101", "U", "U"},
        {"combined cell", "3.25", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {0}}}, "25", "3", "3.25"},
        {"combined with a dash", "3-25", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {0}}}, "25", "3", "3-25"},
        {"absolute channel", "1025", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {0}}}, "1", "3", "3"},
        {"absolute channel 512", "512", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {0}}}, "512", "1", "1"},
        {"no universe column", "x,101", {{tsCsvField::Address, {1}}}, "101", "", ""},
        {"an address column past the grid", "U,101", {{tsCsvField::Universe, {0}}, {tsCsvField::Address, {1, 5}}}, "", "U", "U"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto d = Make(c.cells + "\n", c.learnt);
        EXPECT_EQ(d->GetAddressText(0), c.address);
        EXPECT_EQ(d->GetUniverseKey(0), c.universeKey);
        EXPECT_EQ(d->GetUniverseText(0, false), c.lookup);
    }
}

TEST_F(tsImportCSVTest, TextsAreJoinedAndNumbersReadWhole)
{
    // The blanks inside the cells are deliberate. Joining " Front " and " Wash " with one space
    // puts three blanks between the words, and the outer blanks show which getter trims.
    auto d = Make(" Front , Wash ,12.5m,x1,#17\n",
                  {{tsCsvField::Name, {0, 1}}, {tsCsvField::XPos, {2}}, {tsCsvField::YPos, {3}},
                   {tsCsvField::Id, {4}}, {tsCsvField::Manufacturer, {0, 1}}});
    // The name is trimmed at its ends only; the manufacturer below comes from the same two columns
    // and keeps its outer blanks.
    EXPECT_EQ(d->GetNameText(0), "Front   Wash");
    EXPECT_EQ(d->GetManufacturerText(0), " Front   Wash ");
    EXPECT_DOUBLE_EQ(d->GetCellNumber(tsCsvField::XPos, 0), 12.5);
    // "x1" does not start with a number, so the result is 0 and not the 1 behind the letter.
    EXPECT_DOUBLE_EQ(d->GetCellNumber(tsCsvField::YPos, 0), 0.0);
    EXPECT_EQ(d->GetIdText(0), "#17");
}

TEST_F(tsImportCSVTest, CellNumbersLoseTrailingTextAndReadExactly)
{
    struct Case
    {
        const char* cell;
        double value;
    };
    // Text after a number is dropped, as in "12.5m", but "1.2.3" yields 0 and not 1.2. Cells
    // without a usable number, "-" and "x", also yield 0, so a caller cannot tell them from a cell
    // that holds a real 0.
    const Case cases[] = {
        {"0.30000000000000004", 0.30000000000000004},
        {"-3.25", -3.25},
        {"12.5m", 12.5},
        {"1e3", 1000.0},
        {" 7", 7.0},
        {"1.2.3", 0.0},
        {"-", 0.0},
        {"x", 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cell);
        // The comma after the cell closes it and adds an empty second column, so the number is not
        // the last thing on its line.
        auto d = Make(std::string(c.cell) + ",\n", {{tsCsvField::XPos, {0}}});
        // The comparison is exact on purpose. EXPECT_DOUBLE_EQ accepts values a few steps apart
        // and would let 0.3 pass for 0.30000000000000004, the very next double.
        EXPECT_EQ(d->GetCellNumber(tsCsvField::XPos, 0), c.value);
    }
}

TEST_F(tsImportCSVTest, TextsReadInPlaceAreTheTrimmedTexts)
{
    // Columns: plain, blanks around, a tab at the end, a no-break space (not trimmed), an
    // empty cell.
    auto d = Make("Wash,  Spot  ,Beam\t,\u00A0Par,,End\n", {});
    // inPlace says whether FieldText may hand out the text it already has instead of building one
    // in the caller's buffer. That works for a single column whose cell needs no trimming. Two
    // columns must be joined, and a column past the grid has no cell to refer to.
    struct Case
    {
        const char* name;
        std::vector<int> columns;
        bool inPlace;
    };
    const Case cases[] = {
        {"plain cell", {0}, true},        {"blanks around", {1}, false},
        {"a tab at the end", {2}, false}, {"a no-break space", {3}, true},
        {"an empty cell", {4}, true},     {"a column past the grid", {9}, false},
        {"two columns", {0, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Learn replaces the field's columns and does not add to them, so one dialog serves all
        // the cases.
        d->Learn(tsCsvField::Name, c.columns);
        // The buffer starts with text that matches no cell. If FieldText returned it without
        // filling it, as could happen for the column past the grid, the comparison with
        // GetNameText would fail.
        wxString hold = "stale";
        const wxString& text = d->FieldText(tsCsvField::Name, 0, hold, true);
        EXPECT_EQ(text, d->GetNameText(0));
        // Comparing addresses shows which path was taken: the result is either the buffer itself
        // or a text that lives elsewhere. A caller must therefore keep the buffer alive as long as
        // it uses the reference.
        EXPECT_EQ(&text != &hold, c.inPlace);
    }
}

TEST_F(tsImportCSVTest, ARunMakesTheFixturesInOneBracketAndLearnsTheAliases)
{
    // The universe has to be in the show before the run, because the picker's answer "Stage" is
    // only a name that must lead to an existing universe.
    tsUniverse* stage = AddUniverse("Stage", 0, 7);
    // A fixture key is manufacturer, type and mode joined by "?". The mode keeps the quotes it has
    // in the file, so the answer must be stored under the quoted text to be found.
    m_FixtureAnswers["Acme?Big Bar?\"Cells, three\""] = "Test?Bar?3 Cells";
    m_UniverseAnswers["Stage"] = "Stage";
    // The run writes the aliases it learns into the adjustment file, so it works on a copy and the
    // test data stays as it was.
    const std::string adj = Copy("rig.adj");
    const std::string csv = Copy("rig.csv");
    PoolRecorder recorder(*m_Pool);
    {
        tsImportCSV run(nullptr, csv, adj);
        const tsImportReport report = run.RunImport(*m_Pool);
        EXPECT_EQ(report.made, 3);
        EXPECT_EQ(report.unpatched, 0);
    }
    // One begin and one end for three fixtures means that listeners are told of one update,
    // however many rows the file has.
    EXPECT_EQ(recorder.Count(kbPOOL_BEGIN_UPDATE), 1);
    EXPECT_EQ(recorder.Count(kbPOOL_END_UPDATE), 1);
    ASSERT_EQ(m_Questions.size(), 2u);
    EXPECT_EQ(m_Questions[0].title, "Pick Fixtures");
    // The key once, though two rows name it; the library's own Test Dimmer is not asked.
    EXPECT_EQ(m_Questions[0].keys, wxArrayString(1, "Acme?Big Bar?\"Cells, three\""));
    EXPECT_EQ(m_Questions[1].title, "Pick Universes");
    EXPECT_EQ(m_Questions[1].keys, wxArrayString(1, "Stage"));

    const std::vector<tsFixture*> made = Fixtures();
    ASSERT_EQ(made.size(), 3u);
    struct Expected
    {
        unsigned id;
        const char* type;
        const char* name;
        const char* location;
        std::vector<int> addresses; ///< per part, -1 unpatched
        double y;
    };
    // The three-part Bar takes its address on the last part and leaves the first two at -1, while
    // the one-part Dimmer is patched on its only part. The y values are 2 * 5 minus the value
    // read: 0 becomes 10, 10 becomes 0 and 5 stays.
    const Expected expected[] = {
        {101, "Bar", "\"Bar, left\"", "Truss 1", {-1, -1, 101}, 10.0},
        {102, "Bar", "\"Bar, right\"", "Truss 1", {-1, -1, 111}, 0.0},
        {103, "Dimmer", "Dimmer", "Floor", {121}, 5.0},
    };
    for (size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE(i);
        tsFixture* f = made[i];
        EXPECT_EQ(f->GetId(), expected[i].id);
        EXPECT_EQ(f->GetType(), expected[i].type);
        EXPECT_EQ(f->GetFixtureName(), expected[i].name);
        EXPECT_EQ(f->GetValueText("GenericLocation"), expected[i].location);
        std::vector<int> addresses;
        for (int p = 0; p < f->GetPatch().GetPartCount(); ++p)
        {
            addresses.push_back(f->GetPatch().GetPartAddress(p));
        }
        EXPECT_EQ(addresses, expected[i].addresses);
        // Counting from the end finds the patched part for both kinds of fixture, part 2 of the
        // Bar and part 0 of the Dimmer.
        EXPECT_EQ(f->GetPatch().GetPartUniverse(f->GetPatch().GetPartCount() - 1), stage);
        // Y 0, 10 and 5 mirrored about 5.
        EXPECT_DOUBLE_EQ(f->GetY(), expected[i].y);
    }
    ASSERT_EQ(m_Log.size(), 1u);
    EXPECT_EQ(m_Log[0], "CSV import: 3 fixtures made, 0 rows skipped, 0 fixtures left unpatched.");

    // The aliases went into the file; a second run resolves everything from it.
    tsAdjustment saved;
    ASSERT_EQ(tsAdjustmentFile::Read(adj, tsImportKind::Csv, saved), tsAdjustmentRead::Read);
    EXPECT_EQ(saved.fixtureAliases,
              (tsImportAliasList{{"Acme?Big Bar?\"Cells, three\"", "Test?Bar?3 Cells"}}));
    EXPECT_EQ(saved.universeAliases, (tsImportAliasList{{"Stage", "Stage"}}));
    // Writing the aliases must keep the rest of the file, here the Y column number.
    EXPECT_EQ(saved.columns[static_cast<size_t>(tsCsvField::YPos)], std::vector<int>{7});
    // The second import starts from an emptied show. Stage is added again so that the saved alias
    // has a universe to lead to, and the old questions are dropped so that a new one would be
    // noticed.
    ClearShow();
    AddUniverse("Stage", 0, 7);
    m_Questions.clear();
    tsImportCSV again(nullptr, csv, adj);
    EXPECT_EQ(again.RunImport(*m_Pool).made, 3);
    EXPECT_TRUE(m_Questions.empty());
    // The adjustment file already has a path, so neither run has to ask where to save it.
    EXPECT_EQ(m_SaveQuestions, 0);
}

TEST_F(tsImportCSVTest, AliasesAreRewrittenOnlyWhereThePickerChangedThem)
{
    // Row 0 is named directly in the library; rows 1 and 2 share a key with an alias.
    const std::string csv = m_Dir.File("a.csv");
    // The closing comma leaves the mode cell empty, which is why the keys below end in "?" with
    // nothing behind it.
    WriteFileText(csv, "Test,Dimmer,\nAcme,Par,\nAcme,Par,\nAcme,Wash,\n");
    const std::string adj = m_Dir.File("a.adj");
    tsAdjustment start;
    start.columns[static_cast<size_t>(tsCsvField::Manufacturer)] = {0};
    start.columns[static_cast<size_t>(tsCsvField::Type)] = {1};
    start.columns[static_cast<size_t>(tsCsvField::Mode)] = {2};
    start.fixtureAliases = {{"Acme?Par?", "Test?Dimmer?"}};
    ASSERT_TRUE(tsAdjustmentFile::Write(start, tsImportKind::Csv, adj));

    // Each case gives the picker's answers, the aliases the file must hold afterwards and the
    // number of fixtures made.
    struct Case
    {
        const char* name;
        std::map<wxString, wxString> answers;
        tsImportAliasList aliases;
        int made;
    };
    // The counts follow from the four rows. Row 0 needs no alias and is always made. The Par alias
    // adds rows 1 and 2 for 3 in all, and matching Wash adds row 3 for 4. Emptying the Par alias
    // leaves row 0 alone, and the alias stays in the file with an empty target. Wash left
    // unmatched adds no alias.
    const Case cases[] = {
        {"confirmed unchanged", {}, {{"Acme?Par?", "Test?Dimmer?"}}, 3},
        {"a new match", {{"Acme?Wash?", "Test?Spot?Standard"}},
         {{"Acme?Par?", "Test?Dimmer?"}, {"Acme?Wash?", "Test?Spot?Standard"}}, 4},
        {"emptied", {{"Acme?Par?", ""}}, {{"Acme?Par?", ""}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The run before may have changed the aliases, so each case puts the starting file back.
        // Without this "emptied" would begin with the Wash alias of the case above it.
        ASSERT_TRUE(tsAdjustmentFile::Write(start, tsImportKind::Csv, adj));
        ClearShow();
        m_Questions.clear();
        m_FixtureAnswers = c.answers;
        tsImportCSV run(nullptr, csv, adj);
        EXPECT_EQ(run.RunImport(*m_Pool).made, c.made);
        ASSERT_EQ(m_Questions.size(), 1u);
        // The aliased key comes matched, with its target; the other one unmatched.
        EXPECT_EQ(m_Questions[0].keys,
                  (import_test::Strings({tsImportRun::MatchPrefix() + "Acme?Par?", "Acme?Wash?"})));
        EXPECT_EQ(m_Questions[0].targets, (import_test::Strings({"Test?Dimmer?", ""})));
        tsAdjustment saved;
        tsAdjustmentFile::Read(adj, tsImportKind::Csv, saved);
        EXPECT_EQ(saved.fixtureAliases, c.aliases);
    }
}

TEST_F(tsImportCSVTest, WithoutAnIdColumnTheRowsWithTextAreCounted)
{
    // One header row skipped; CR LF ends number as LF ends do.
    for (const char* text : {"Maker\nTest\nTest\n", "Maker\r\nTest\r\nTest\r\n"})
    {
        SCOPED_TRACE(text);
        ClearShow();
        const std::string csv = m_Dir.File("n.csv");
        WriteFileText(csv, text);
        tsAdjustment adjustment;
        adjustment.skipFirst = 1;
        adjustment.columns[static_cast<size_t>(tsCsvField::Manufacturer)] = {0};
        // Only the manufacturer column is learnt, so type and mode are empty in the key and two
        // "?" follow the name.
        adjustment.fixtureAliases = {{"Test??", "Test?Dimmer?"}};
        tsAdjustmentFile::Write(adjustment, tsImportKind::Csv, m_Dir.File("n.adj"));
        tsImportCSV run(nullptr, csv, m_Dir.File("n.adj"));
        run.RunImport(*m_Pool);
        std::vector<unsigned> ids;
        for (tsFixture* f : Fixtures())
        {
            ids.push_back(f->GetId());
        }
        // Numbering starts at 1 with the first row that is imported, not with the row's place in
        // the file. The empty row behind the last line end gets no number and no fixture.
        EXPECT_EQ(ids, (std::vector<unsigned>{1, 2}));
    }
}

TEST_F(tsImportCSVTest, RowsWithoutAUniverseStayUnpatchedAndAreCounted)
{
    const std::string csv = m_Dir.File("u.csv");
    // The three rows cover three outcomes: a known fixture whose universe nobody matches, a row
    // without manufacturer or type, and a known fixture whose universe is matched.
    WriteFileText(csv, "Test,Dimmer,,U9.1\n,,,U9.5\nTest,Dimmer,,U1.3\n");
    WriteTypeAndPatchColumns(m_Dir.File("u.adj"));
    AddUniverse("One", 0, 1);
    m_UniverseAnswers["U1"] = "One";
    tsImportCSV run(nullptr, csv, m_Dir.File("u.adj"));
    const tsImportReport report = run.RunImport(*m_Pool);
    // Row 0 is made although U9 stays unmatched, and row 2 is made and patched. Row 1 counts as
    // skipped only; its U9 does not raise the unpatched count, which covers fixtures that were
    // made.
    EXPECT_EQ(report.made, 2);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.unpatched, 1);
    // The empty manufacturer's universe is still a key: it names one of the file's universes.
    ASSERT_EQ(m_Questions.size(), 1u);
    EXPECT_EQ(m_Questions[0].keys, (import_test::Strings({"U9", "U1"})));
}

// The matched universe itself is patched, not its name read back as a patch text: a name may
// hold the text's separators.
TEST_F(tsImportCSVTest, AUniverseWhoseNameHoldsPatchSeparatorsTakesItsRows)
{
    // The three rows hit the same universe with a one-part fixture, a three-part fixture and an
    // address above 512, the last channel of a universe.
    const std::string csv = m_Dir.File("s.csv");
    WriteFileText(csv, "Test,Dimmer,,U1.3\nTest,Bar,3 Cells,U1.101\nTest,Dimmer,,U1.600\n");
    WriteTypeAndPatchColumns(m_Dir.File("s.adj"));
    // The name holds both "." and ", ". Read back as a patch text it could be cut at the wrong
    // place, and the row would miss this universe.
    tsUniverse* front = AddUniverse("Front.Left, 2", 0, 4);
    m_UniverseAnswers["U1"] = "Front.Left, 2";
    tsImportCSV run(nullptr, csv, m_Dir.File("s.adj"));
    const tsImportReport report = run.RunImport(*m_Pool);
    EXPECT_EQ(report.made, 3);
    const std::vector<tsFixture*> made = Fixtures();
    ASSERT_EQ(made.size(), 3u);
    struct Expected
    {
        std::vector<int> addresses; ///< per part, -1 unpatched
    };
    // Channel 600 is refused: in the universe, without an address.
    const Expected expected[] = {{{3}}, {{-1, -1, 101}}, {{-1}}};
    for (size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE(i);
        const tsMultiPatchProperty& patch = made[i]->GetPatch();
        std::vector<int> addresses;
        for (int p = 0; p < patch.GetPartCount(); ++p)
        {
            addresses.push_back(patch.GetPartAddress(p));
        }
        EXPECT_EQ(addresses, expected[i].addresses);
        EXPECT_EQ(patch.GetPartUniverse(patch.GetPartCount() - 1), front);
        // In a three-part fixture the first part has no universe at all. With one part, the first
        // is also the last, so it is the patched one.
        EXPECT_EQ(patch.GetPartUniverse(0), patch.GetPartCount() > 1 ? nullptr : front);
    }
    // The parts are joined by " | " and the universe name is written out unchanged, separators
    // included, with the address behind the final dot.
    EXPECT_EQ(made[1]->GetPatch().GetValueText(), "Unpatched | Unpatched | Front.Left, 2.101");
}

TEST_F(tsImportCSVTest, LearnTakesTheFullySelectedColumns)
{
    auto d = Make("a,b,c,d\n1,2,3,4\n");
    d->Show();
    // Column 3 is selected first and column 1 added to it, yet the learnt list must come out as
    // {1, 3}: the order follows the grid and not the clicks.
    d->GetGrid()->SelectCol(3);
    d->GetGrid()->SelectCol(1, true);
    // The learn buttons are numbered from FirstLearnId in the order of tsCsvField, so inserting a
    // field into that enum moves the ids of the buttons after it.
    ClickButton(d.get(), tsImportCSV::FirstLearnId + static_cast<int>(tsCsvField::Name));
    EXPECT_EQ(d->GetAdjustment().columns[static_cast<size_t>(tsCsvField::Name)], (std::vector<int>{1, 3}));
    EXPECT_EQ(d->GetStatusText(tsCsvField::Name)->GetLabel(), "Name Column: B, D");
    // Nothing selected: the field is unlearnt again and says so.
    d->GetGrid()->ClearSelection();
    ClickButton(d.get(), tsImportCSV::FirstLearnId + static_cast<int>(tsCsvField::Name));
    EXPECT_TRUE(d->GetAdjustment().columns[static_cast<size_t>(tsCsvField::Name)].empty());
    EXPECT_EQ(d->GetStatusText(tsCsvField::Name)->GetLabel(), "Name Column: Unknown");
    d->Hide();
}

TEST_F(tsImportCSVTest, HostileAdjustmentValuesImportNothingWrongAndNeverCrash)
{
    const std::string csv = m_Dir.File("h.csv");
    WriteFileText(csv, "Test,Dimmer,,1.1\nTest,Dimmer,,1.2\n");
    AddUniverse("One", 0, 1);
    m_UniverseAnswers["1"] = "One";
    // body is raw XML put in front of the closing tag, so a case can carry numbers that would not
    // fit an int field.
    struct Case
    {
        const char* name;
        std::string body;
        int made;
    };
    // The two lines and the empty row behind the last line end make three rows, so skip_first 3
    // already leaves nothing. 2147483647 is the largest 32-bit int, where adding even 1 overflows,
    // and 99999999999 does not fit one at all. Negative counts skip nothing, so both fixtures are
    // made.
    const Case cases[] = {
        {"skip counts past the grid leave nothing to import",
         "<Skip_Info skip_first=\"2147483647\" skip_last=\"99999999999\"/>", 0},
        {"negative skip counts", "<Skip_Info skip_first=\"-5\" skip_last=\"-1\"/>", 2},
        {"a column far past the grid", "<Name_Columns><Column ID=\"2147483647\"/></Name_Columns>", 2},
        {"skip all rows", "<Skip_Info skip_first=\"3\" skip_last=\"0\"/>", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearShow();
        AddUniverse("One", 0, 1);
        const std::string adj = m_Dir.File("h.adj");
        WriteFileText(adj, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessrav4_Adjustment_File "
                           "version=\"1.0\" type=\"csv\"><Manufacturer_Columns><Column ID=\"0\"/>"
                           "</Manufacturer_Columns><Type_Columns><Column ID=\"1\"/></Type_Columns>"
                           "<Mode_Columns><Column ID=\"2\"/></Mode_Columns><Universe_Columns>"
                           "<Column ID=\"3\"/></Universe_Columns><Address_Columns><Column ID=\"3\"/>"
                           "</Address_Columns>" +
                               c.body + "</Tessrav4_Adjustment_File>\n");
        tsImportCSV run(nullptr, csv, adj);
        EXPECT_EQ(run.RunImport(*m_Pool).made, c.made);
        // With no name column, or one outside the grid, the fixture is named after its type. In
        // the cases that make nothing the loop has no fixture to look at.
        for (tsFixture* f : Fixtures())
        {
            EXPECT_EQ(f->GetFixtureName(), "Dimmer");
        }
    }
}

TEST_F(tsImportCSVTest, AHiddenRunMakesNoWindowAndTheSameFixturesAsAShownDialog)
{
    m_FixtureAnswers["Acme?Big Bar?\"Cells, three\""] = "Test?Bar?3 Cells";
    m_UniverseAnswers["Stage"] = "Stage";
    // What a run made, fixture by fixture, and the adjustment file it left.
    auto run = [this](bool shown)
    {
        ClearShow();
        AddUniverse("Stage", 0, 7);
        // Fresh copies are needed for each pass, because the first one saves its aliases. Without
        // them the second pass would start from another file, and the comparison would not be
        // between equals.
        const std::string adj = Copy("rig.adj");
        const std::string csv = Copy("rig.csv");
        // The windows are counted before the dialog is constructed, so the check below sees
        // whether it became a window at construction, during the run, or only through Show.
        const size_t windows = wxTopLevelWindows.size();
        {
            tsImportCSV import(nullptr, csv, adj);
            if (shown)
            {
                import.Show();
            }
            EXPECT_EQ(import.RunImport(*m_Pool).made, 3);
            // A run must not create the controls by itself. Code reached from RunImport therefore
            // cannot count on the grid or the status texts being there.
            EXPECT_EQ(import.HasControls(), shown);
            EXPECT_EQ(wxTopLevelWindows.size(), windows + (shown ? 1 : 0));
            import.Hide();
        }
        std::vector<std::string> made;
        for (tsFixture* f : Fixtures())
        {
            wxString text = wxString::Format("%u %s %s y=%g", f->GetId(), f->GetFixtureName(),
                                             f->GetValueText("GenericLocation"), f->GetY());
            for (int p = 0; p < f->GetPatch().GetPartCount(); ++p)
            {
                // A part without a universe gives a null pointer, which dynamic_cast passes on as
                // null, and it is printed as "-". An unpatched part thus reads "-.-1".
                auto* universe = dynamic_cast<tsUniverse*>(f->GetPatch().GetPartUniverse(p));
                text += wxString::Format(" %s.%d", universe != nullptr ? universe->GetName() : "-",
                                         f->GetPatch().GetPartAddress(p));
            }
            made.push_back(text.utf8_string());
        }
        // The saved file's text goes last, so the list has three fixtures and one file, four
        // entries, and a single comparison covers both.
        made.push_back(ReadFileText(adj));
        return made;
    };
    const std::vector<std::string> hidden = run(false);
    ASSERT_EQ(hidden.size(), 4u);
    EXPECT_EQ(hidden[0], "101 \"Bar, left\" Truss 1 y=10 -.-1 -.-1 Stage.101");
    EXPECT_EQ(run(true), hidden);
}

TEST_F(tsImportCSVTest, TheControlsShowWhatWasLoadedAndChangedBeforeTheyWereMade)
{
    const std::string adj = m_Dir.File("shown.adj");
    // Char is the separator's character code, and 59 is ";". Universe and Address share column 1,
    // so its label shows Address, the later of the two fields.
    WriteFileText(adj, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tessrav4_Adjustment_File "
                       "version=\"1.0\" type=\"csv\"><Separator Char=\"59\"/>"
                       "<Skip_Info skip_first=\"1\" skip_last=\"1\"/><Name_Columns><Column ID=\"0\"/>"
                       "<Column ID=\"2\"/></Name_Columns><Universe_Columns><Column ID=\"1\"/>"
                       "</Universe_Columns><Address_Columns><Column ID=\"1\"/></Address_Columns>"
                       "</Tessrav4_Adjustment_File>\n");
    const std::string csv = m_Dir.File("shown.csv");
    WriteFileText(csv, "Name;Patch;More\na;1.1;b\nc;2.3;d\nend;x;y\n");
    // before runs while the dialog has no controls yet. Its changes must be kept in the dialog's
    // own data and be picked up when Show builds the controls.
    struct Case
    {
        const char* name;
        std::function<void(tsImportCSV&)> before;
        int separator;
        const char* nameStatus;
        std::vector<std::string> labels;
        const char* firstCell;
        std::vector<int> shaded;
        int skipFirst; ///< what the skip controls show
        int skipLast;
    };
    // With one row skipped at each end of five, rows 0 and 4 are shaded. ApplySkipRows(2, 0)
    // shades rows 0 and 1 instead, while the skip controls still show the loaded 1 and 1. Choosing
    // "," finds no comma in the file, so every line becomes one cell, and the learnt columns and
    // skip counts are gone.
    const Case cases[] = {
        {"as loaded", [](tsImportCSV&) {}, 3, "Name Column: A, C", {"A\nName", "B\nAddress", "C\nName"},
         "Name", {0, 4}, 1, 1},
        {"learnt and skipped", [](tsImportCSV& d) { d.Learn(tsCsvField::Info, {1}); d.ApplySkipRows(2, 0); },
         3, "Name Column: A, C", {"A\nName", "B\nInfo", "C\nName"}, "Name", {0, 1}, 1, 1},
        {"another separator", [](tsImportCSV& d) { d.SetSeparatorChoice(0); }, 0,
         "Name Column: Unknown", {"A"}, "Name;Patch;More", {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tsImportCSV d(nullptr, csv, adj);
        c.before(d);
        // Checked before Show, because otherwise the changes could have gone straight into live
        // controls and the case would prove nothing about the later build.
        ASSERT_FALSE(d.HasControls());
        d.Show();
        EXPECT_EQ(d.GetTitle(), "Import CSV file");
        EXPECT_EQ(d.GetSeparatorChoice()->GetSelection(), c.separator);
        EXPECT_EQ(d.GetStatusText(tsCsvField::Name)->GetLabel(), c.nameStatus);
        EXPECT_EQ(d.GetStatusText(tsCsvField::Id)->GetLabel(), "ID Column: Unknown");
        wxGrid* grid = d.GetGrid();
        // The line end closing the file gives the grid its last, empty row.
        ASSERT_EQ(grid->GetNumberRows(), 5);
        std::vector<std::string> labels;
        std::vector<int> shaded;
        for (int col = 0; col < grid->GetNumberCols(); ++col)
        {
            labels.push_back(grid->GetColLabelValue(col).utf8_string());
        }
        for (int row = 0; row < grid->GetNumberRows(); ++row)
        {
            // This grey marks a skipped row. Column 0 is enough to look at, since it exists even
            // when the separator leaves a single column.
            if (grid->GetCellBackgroundColour(row, 0) == wxColour(100, 100, 100))
            {
                shaded.push_back(row);
            }
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(grid->GetCellValue(0, 0), c.firstCell);
        EXPECT_EQ(shaded, c.shaded);
        // The argument picks the control: false is the count at the start of the file, true the
        // one at its end.
        EXPECT_EQ(d.GetSkipControl(false)->GetValue(), c.skipFirst);
        EXPECT_EQ(d.GetSkipControl(true)->GetValue(), c.skipLast);
        d.Hide();
    }
}

TEST_F(tsImportCSVTest, ASkipCountTypedIntoTheShownDialogIsAppliedAndSaved)
{
    const std::string csv = m_Dir.File("s.csv");
    WriteFileText(csv, "a\nb\nc\nd\n");
    const std::string adj = m_Dir.File("s.adj");
    tsAdjustmentFile::Write(tsAdjustment(), tsImportKind::Csv, adj);
    tsImportCSV d(nullptr, csv, adj);
    d.Show();
    wxSpinCtrl* last = d.GetSkipControl(true);
    // SetValue changes the number without sending an event, so the event a user's typing would
    // cause is built by hand and given to the control's handler.
    last->SetValue(2);
    wxSpinEvent changed(wxEVT_SPINCTRL, tsImportCSV::SkipLastId);
    changed.SetEventObject(last);
    last->GetEventHandler()->ProcessEvent(changed);
    // Five rows: the last one the closing line end's.
    EXPECT_EQ(d.GetEndImportRow(), 3);
    EXPECT_EQ(d.GetGrid()->GetCellBackgroundColour(2, 0), wxColour(255, 255, 255));
    EXPECT_EQ(d.GetGrid()->GetCellBackgroundColour(3, 0), wxColour(100, 100, 100));
    d.Hide();
    // Saving to a known path returns that path, and reading the file back proves the typed count
    // got past the control.
    EXPECT_EQ(d.SaveAdjustmentFile(), adj);
    tsAdjustment saved;
    ASSERT_EQ(tsAdjustmentFile::Read(adj, tsImportKind::Csv, saved), tsAdjustmentRead::Read);
    EXPECT_EQ(saved.skipLast, 2);
}

// A file over a bound is refused with a box that says why, and its run makes and writes
// nothing; a close signal stops a run between rows.
TEST_F(tsImportCSVTest, AnOverCapFileIsRefusedWithItsReasonAndACloseStopsARun)
{
    std::string rows;
    // The loop runs up to and including kMaxRows and so writes one line more than the bound, the
    // smallest file that must be refused.
    for (int i = 0; i <= tsCsvTable::kMaxRows; ++i)
        rows += "Test,Dimmer,1ch\n";
    const std::string adj = m_Dir.File("types.adj");
    WriteTypeAndPatchColumns(adj);
    const std::string before = ReadFileText(adj);
    const std::string csv = m_Dir.File("huge.csv");
    WriteFileText(csv, rows);
    {
        tsImportCSV run(nullptr, csv, adj);
        // The box is already there after construction, so the file is refused when it is read and
        // not when the run starts.
        ASSERT_EQ(m_Sink.Shown().size(), 1u);
        EXPECT_NE(m_Sink.Shown()[0].text.Find("huge.csv cannot be imported. It holds more than "
                                              "100000 rows"),
                  wxNOT_FOUND)
            << m_Sink.Shown()[0].text;
        EXPECT_EQ(run.RunImport(*m_Pool).made, 0);
    }
    EXPECT_TRUE(Fixtures().empty());
    // The whole text is compared, because a refused file must not even cause the adjustment file
    // to be written again with the same settings.
    EXPECT_EQ(ReadFileText(adj), before);

    WriteFileText(csv, "Test,Dimmer,1ch\nTest,Dimmer,1ch\n");
    tsImportCSV run(nullptr, csv, adj);
    // The request is made before the run, so the run must notice it ahead of its first row: both
    // rows are good and would otherwise be made.
    kbRequestClose();
    const tsImportReport report = run.RunImport(*m_Pool);
    // The request does not belong to this dialog and lasts until it is cleared. Left standing, it
    // would stop the runs of later tests in the same process.
    kbClearCloseRequest();
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.made, 0);
}

// The grid shows one row per line whatever the line ends, and the separator choice the
// separator in use, "," when no adjustment file names one.
TEST_F(tsImportCSVTest, TheGridHasOneRowPerLineAndTheChoiceShowsTheSeparator)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* separator; ///< the adjustment file's Char, none when null
        int item;
        int rows;
    };
    // A closing line end adds an empty row, so two lines give 3 rows, while "a;b\r\nc;d" without
    // one gives 2. Character 124 is "|", which the choice does not offer: nothing is selected, but
    // the file is still cut at it.
    const Case cases[] = {
        {"LF, no separator named", "a,b\nc,d\n", nullptr, 0, 3},
        {"CR LF, no separator named", "a,b\r\nc,d\r\n", nullptr, 0, 3},
        {"CR LF, tab", "a\tb\r\nc\td\r\n", "9", 1, 3},
        {"semicolon", "a;b\r\nc;d", "59", 3, 2},
        {"a separator the choice lacks", "a|b\r\n", "124", wxNOT_FOUND, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string csv = m_Dir.File("sep.csv");
        WriteFileText(csv, c.text);
        const std::string adj = m_Dir.File("sep.adj");
        // The file of the case before must go, or a case with a null separator would read that
        // one's Char. A failed removal is fine when there was no file.
        std::remove(adj.c_str());
        if (c.separator != nullptr)
        {
            WriteFileText(adj, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<Tessrav4_Adjustment_File version=\"1.0\" type=\"csv\">"
                                           "<Separator Char=\"") +
                                   c.separator + "\"/></Tessrav4_Adjustment_File>\n");
        }
        tsImportCSV d(nullptr, csv, adj);
        EXPECT_EQ(d.GetSeparatorItem(), c.item);
        d.Show();
        EXPECT_EQ(d.GetSeparatorChoice()->GetSelection(), c.item);
        ASSERT_EQ(d.GetGrid()->GetNumberRows(), c.rows);
        // Two columns in each case show that the text was really cut at the separator named,
        // whatever the choice displays.
        EXPECT_EQ(d.GetGrid()->GetNumberCols(), 2);
        // The last row is left out, since it is the empty one after a closing line end. The other
        // rows must have text; a CR LF counted as two ends would put an empty row among them.
        for (int r = 0; r + 1 < c.rows; ++r)
        {
            EXPECT_FALSE(d.GetGrid()->GetCellValue(r, 0).empty()) << r;
        }
        d.Hide();
    }
}

// A quote left open on one line no longer swallows the lines after it: they are imported, the
// line itself is left out (its type is never offered to the picker), and the end message names
// it; the shown dialog warns once it shows the grid.
TEST_F(tsImportCSVTest, AQuoteLeftOpenLeavesOutItsLineAndNamesIt)
{
    std::string text = "Test,Dimmer,,1.1\r\nTest,\"Dimmer,,1.2\r\n";
    for (int i = 3; i <= 1002; ++i)
    {
        text += "Test,Dimmer,," + std::to_string((i - 1) / 512 + 1) + "." +
                std::to_string((i - 1) % 512 + 1) + "\r\n";
    }
    const std::string csv = m_Dir.File("quote.csv");
    WriteFileText(csv, text);
    const std::string adj = m_Dir.File("quote.adj");
    WriteTypeAndPatchColumns(adj);
    AddUniverse("1 sACN", 0, 1);
    AddUniverse("2 sACN", 0, 2);
    m_UniverseAnswers["1"] = "1 sACN";
    m_UniverseAnswers["2"] = "2 sACN";
    const wxString why = "Line 2 opens a quote (\") that is not closed on that line. The line is "
                         "left out of the import; the lines after it are read as they are.";
    {
        tsImportCSV run(nullptr, csv, adj);
        const tsImportReport report = run.RunImport(*m_Pool);
        EXPECT_EQ(report.made, 1001);
        EXPECT_EQ(report.skipped, 0);
        EXPECT_EQ(report.unpatched, 0);
        EXPECT_EQ(report.notes, wxArrayString(1, why));
        // A hidden run asks nothing about it: the end message tells.
        EXPECT_TRUE(m_Sink.Shown().empty());
    }
    // Test Dimmer is in the library, so a fixture question could only come from the broken line's
    // type.
    for (const import_test::Question& q : m_Questions)
    {
        EXPECT_NE(q.title, "Pick Fixtures") << q.keys[0];
    }
    ASSERT_EQ(Fixtures().size(), 1001u);
    EXPECT_EQ(Fixtures().back()->GetPatch().GetPartAddress(0), 490);
    tsImportCSV shown(nullptr, csv, adj);
    shown.Show();
    // The hidden run left no box, so the single one here comes from showing the dialog.
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "quote.csv: " + why);
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Warning");
    shown.Hide();
}

// The CSV run's end message names every universe of the file patched to another number, and
// the end box shows it; a name two universes share goes to the one of the row's number.
TEST_F(tsImportCSVTest, UniversesPatchedToAnotherNumberAreNamedInTheEndMessage)
{
    const std::string csv = m_Dir.File("u.csv");
    WriteFileText(csv, "Test,Dimmer,,1.1\r\nTest,Dimmer,,2.1\r\nTest,Dimmer,,3.1\r\n");
    const std::string adj = m_Dir.File("u.adj");
    WriteTypeAndPatchColumns(adj);
    // No universe answers are set, so the matches come from the names and numbers of the universes
    // in the show alone.
    const SharedNames show = AddSharedNames();
    tsImportCSV run(nullptr, csv, adj);
    const tsImportReport report = run.RunImport(*m_Pool);
    ASSERT_EQ(report.made, 3);
    const std::vector<tsFixture*> made = Fixtures();
    EXPECT_EQ(made[0]->GetPatch().GetPartUniverse(0), show.one);
    EXPECT_EQ(made[1]->GetPatch().GetPartUniverse(0), show.two);
    EXPECT_EQ(made[2]->GetPatch().GetPartUniverse(0), show.offByOne);
    // Rows 1 and 2 reach universes of their own number and cause no note. Row 3 is matched by the
    // name "Universe 3" to a universe whose number is 4, and that difference is what the user must
    // be told.
    const wxString note = "Universe \"3\" of the file is patched to \"Universe 3\" (4 sACN).";
    EXPECT_EQ(report.notes, wxArrayString(1, note));
    // The counts are filled in by hand to test the text alone: the notes follow the count lines,
    // and zero counts are still written out.
    tsImportRun::EndCounts counts;
    counts.made = 3;
    counts.notes = report.notes;
    EXPECT_EQ(tsImportRun::EndMessage("Import of u.csv:", counts),
              "Import of u.csv:\n3 fixtures made\n0 fixtures renumbered\n0 skipped\n" + note);
}
