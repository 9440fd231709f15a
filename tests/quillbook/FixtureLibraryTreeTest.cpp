// The library tree's item kinds (labels, pages, copies) and the text library reader.
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>

#include "QuillbookTestKit.h"
#include "support/ScriptedMessageSink.h"
#include "support/TestPaths.h"

using quillbook_test::Builder;
using quillbook_test::Outline;
using Lines = std::vector<std::string>;

namespace
{
// Adds a scratch folder for library files and a sink that records the messages shown, so a test
// can read a report instead of having a dialog wait for an answer.
class FixtureLibraryTreeTest : public quillbook_test::TreeTest
{
protected:
    /// Loads text written as path (relative to a scratch folder) and returns the outline.
    Lines LoadText(const std::string& text, const std::string& name = "fixture.txt")
    {
        testing_support::WriteFileText(m_Dir.File(name), text);
        // 0 means the file was opened and read; a file that cannot be opened gives -1. A syntax
        // error inside an included file still counts as 0.
        EXPECT_EQ(m_Tree->LoadLibrary(m_Dir.File(name)), 0);
        return Outline(*m_Tree);
    }
    // Finds a parameter by zero-based positions: ParameterAt(0, 0, 1) is the second parameter of
    // the first fixture of the first manufacturer. The result is null if the item there is of
    // another kind, so callers assert before using it.
    TreeItem_Parameter* ParameterAt(int m, int f, int p)
    {
        // Child 0 of a fixture is its Parameter group and child 1 its Macro group, hence the fixed
        // 0 in the next step.
        const wxTreeItemId fixture = m_Tree->GetNthChild(m_Tree->GetNthChild(m_Tree->GetRootItem(), m), f);
        return dynamic_cast<TreeItem_Parameter*>(
            m_Tree->GetData(m_Tree->GetNthChild(m_Tree->GetNthChild(fixture, 0), p)));
    }

    testing_support::TempDir m_Dir;
    testing_support::ScriptedMessageSink m_Sink;
};

TEST_F(FixtureLibraryTreeTest, ParameterLabelsNumberChannelsAndRestartAfterABreak)
{
    Builder b{*m_Tree};
    const wxTreeItemId f = b.Fixture(b.Manufacturer("M"), "F");
    b.Parameter(f, "Pan");
    b.Parameter(f, "Pan", TreeItem_Parameter::FlagFine);
    b.Parameter(f, "Tilt", TreeItem_Parameter::FlagBreak);
    b.Parameter(f, "Dimmer");
    b.Parameter(f, "Gobo 1", TreeItem_Parameter::FlagSkip | TreeItem_Parameter::FlagFine);
    // The break takes effect after the item that carries it: Tilt still gets channel 3, and Dimmer
    // starts again at 1. A skipped parameter uses up a channel like the others.
    EXPECT_EQ(Outline(*m_Tree), (Lines{"M", "  F", "    Parameter", "      Pan (ch 1)",
                                       "      Pan fine (ch 2)", "      Tilt (ch break) (ch 3)",
                                       "      Dimmer (ch 1)",
                                       "      Gobo 1 fine (skipped in test) (ch 2)", "    Macro"}));
    // An item that was never added to the tree has no neighbours to count, so it reads as channel
    // 1 and its fine and break flags do not show in the label.
    TreeItem_Parameter loose(m_Tree, "Zoom");
    loose.Flags = TreeItem_Parameter::FlagFine | TreeItem_Parameter::FlagBreak;
    EXPECT_EQ(loose.GetDisplayText(), "Zoom (ch 1)");
}

TEST_F(FixtureLibraryTreeTest, StepLabelsFollowTheAction)
{
    const struct
    {
        int action;
        const char* parameter;
        unsigned value;
        const char* label;
    } cases[] = {{1, "Pan", 128, "Set Pan : 128"},
                 {2, "all", 0, "Release all"},
                 {3, "-", 5, "Delay 5 sec"},
                 {0, "-", 0, "No Action"},
                 {7, "-", 0, "No Action"}};
    for (const auto& c : cases)
    {
        TreeItem_Step step(m_Tree, "x");
        step.Action = c.action;
        step.Parameter = c.parameter;
        step.Value = c.value;
        EXPECT_EQ(step.GetDisplayText(), c.label);
        // Asking for the label also stores it as the name: the step was created as "x" and now
        // carries the label.
        EXPECT_EQ(step.Name, c.label);
    }
    // The name passed in plays no part; the label comes from a new step's defaults, which are set,
    // "-" and 0.
    EXPECT_EQ(TreeItem_Step(m_Tree, "New macro").GetDisplayText(), "Set - : 0");
}

TEST_F(FixtureLibraryTreeTest, FixturePageRebuildsTheNameAndIncludesItsManufacturer)
{
    // The constructor trims both parts before joining them with a comma. Applying the property
    // page, further down, does not trim.
    TreeItem_Fixture trimmed(m_Tree, "  Spot ", " Basic  ", true);
    EXPECT_EQ(trimmed.Name, "Spot, Basic");
    Builder b{*m_Tree};
    const wxTreeItemId m = b.Manufacturer("M");
    const wxTreeItemId f = b.Fixture(m, "Spot", "Basic", false);
    auto* maker = dynamic_cast<TreeItem_Manufacturer*>(m_Tree->GetData(m));
    // Cleared after the fixture was added, so the true expected at the end can only come from
    // applying the fixture's page.
    maker->IncludeInExport = false;
    auto* fixture = dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(f));
    wxPropertyGrid grid(m_Frame, wxID_ANY);
    fixture->ShowProperties(&grid);
    // With an empty mode the name is the type alone, without a trailing comma, and the blank
    // before Wash is kept.
    grid.GetPropertyByLabel("Mode")->SetValue(wxString());
    grid.GetPropertyByLabel("Type")->SetValue(wxString(" Wash"));
    fixture->ApplyProperties(&grid);
    EXPECT_EQ(fixture->Name, " Wash");
    EXPECT_EQ(grid.GetPropertyByLabel("Name")->GetValueAsString(), " Wash");
    // Applying the page switches on the manufacturer but leaves the fixture's own choice as it
    // was.
    EXPECT_FALSE(fixture->IncludeInExport);
    EXPECT_TRUE(maker->IncludeInExport);
}

TEST_F(FixtureLibraryTreeTest, ManufacturerIncludeShowsUnspecifiedForMixedFixtures)
{
    Builder b{*m_Tree};
    const wxTreeItemId m = b.Manufacturer("M");
    auto* maker = dynamic_cast<TreeItem_Manufacturer*>(m_Tree->GetData(m));
    wxPropertyGrid grid(m_Frame, wxID_ANY);
    // Set to false on purpose: with no fixture below it, the page shows a tick whatever the
    // manufacturer's own flag says.
    maker->IncludeInExport = false;
    maker->ShowProperties(&grid); // no fixture: ticked
    EXPECT_TRUE(grid.GetPropertyByLabel("Include in Export")->GetValue().GetBool());
    // The same grid is filled again, so the rows of the first page have to go first; otherwise the
    // lookup by label could meet the old row.
    grid.Clear();
    const wxTreeItemId in = b.Fixture(m, "A");
    const wxTreeItemId out = b.Fixture(m, "B", {}, false);
    maker->ShowProperties(&grid);
    EXPECT_TRUE(grid.GetPropertyByLabel("Include in Export")->IsValueUnspecified());
    // Applying an unspecified value must not level the fixtures: A stays included and B stays out.
    maker->ApplyProperties(&grid);
    auto flag = [&](const wxTreeItemId& i)
    { return dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(i))->IncludeInExport; };
    EXPECT_TRUE(flag(in));
    EXPECT_FALSE(flag(out));
    // From the mixed state the toggle goes to off, for the manufacturer and the fixtures below it,
    // and the open page follows.
    maker->ToggleIncludeInExport(&grid);
    EXPECT_FALSE(maker->IncludeInExport);
    EXPECT_FALSE(flag(in));
    EXPECT_FALSE(grid.GetPropertyByLabel("Include in Export")->GetValue().GetBool());

    // The first true marks the manufacturer as built in; the second is its include flag. A
    // built-in manufacturer keeps its name even when the page holds another one.
    auto* generic = new TreeItem_Manufacturer(m_Tree, "Generic", true, true);
    m_Tree->AddItem(m_Tree->GetRootItem(), generic);
    grid.Clear();
    generic->ShowProperties(&grid);
    grid.GetPropertyByLabel("Name")->SetValue(wxString("Other"));
    generic->ApplyProperties(&grid);
    EXPECT_EQ(generic->Name, "Generic");
}

TEST_F(FixtureLibraryTreeTest, CopiesAreOrdinaryIncludedAndDeep)
{
    Builder b{*m_Tree};
    auto* generic = new TreeItem_Manufacturer(m_Tree, "Generic", true, true);
    const wxTreeItemId g = m_Tree->AddItem(m_Tree->GetRootItem(), generic);
    const wxTreeItemId f = b.Fixture(g, "Spot", "Basic", false);
    TreeItem_Parameter* pan = b.Parameter(f, "Pan");
    b.Range(pan, "Left", 0, 127);
    b.Parameter(f, "Tilt");
    // The new item starts as bare text without data; CloneInto gives it its data and builds the
    // children from g.
    const wxTreeItemId copy = m_Tree->AppendItem(m_Tree->GetRootItem(), "Generic");
    generic->CloneInto(copy, g);
    // Two properties are not copied from the source: the copy is not built in, and its fixture is
    // included although the original was not.
    EXPECT_FALSE(m_Tree->GetData(copy)->BuiltIn);
    const wxTreeItemId fixtureCopy = m_Tree->GetNthChild(copy, 0);
    EXPECT_TRUE(dynamic_cast<TreeItem_Fixture*>(m_Tree->GetData(fixtureCopy))->IncludeInExport);
    // The outline starts below the copy, so its own label is absent and the fixture stands without
    // indent.
    EXPECT_EQ(Outline(*m_Tree, copy),
              (Lines{"Spot, Basic", "  Parameter", "    Pan (ch 1)", "      Left", "    Tilt (ch 2)",
                     "  Macro"}));

    // A duplicate inside one fixture renumbers the parameters after its source.
    const wxTreeItemId dup = m_Tree->InsertItem(m_Tree->GetItemParent(pan->GetId()), pan->GetId(), "x");
    pan->CloneInto(dup, pan->GetId());
    EXPECT_EQ(Outline(*m_Tree, m_Tree->GetNthChild(f, 0)),
              (Lines{"Pan (ch 1)", "  Left", "Pan (ch 2)", "  Left", "Tilt (ch 3)"}));
}

TEST_F(FixtureLibraryTreeTest, GenericHoldsTheFixturesBeforeTheFirstManufacturerOfFixtureTxt)
{
    // Dimmer comes before any manufacturer line. The same text is loaded under two names, and only
    // fixture.txt gives such fixtures a Generic manufacturer; under fixture.lib Dimmer is dropped.
    const std::string text = "fixture = Dimmer\nparameter = Intensity\n"
                             "manufacturer = Acme\nfixture = Spot, Basic\nparameter = Pan\n";
    EXPECT_EQ(LoadText(text, "fixture.txt"),
              (Lines{"Generic", "  Dimmer", "    Parameter", "      Intensity (ch 1)", "    Macro",
                     "Acme", "  Spot, Basic", "    Parameter", "      Pan (ch 1)", "    Macro"}));
    EXPECT_TRUE(m_Tree->GetData(m_Tree->GetNthChild(m_Tree->GetRootItem(), 0))->BuiltIn);
    EXPECT_EQ(LoadText(text, "fixture.lib"),
              (Lines{"Acme", "  Spot, Basic", "    Parameter", "      Pan (ch 1)", "    Macro"}));
}

TEST_F(FixtureLibraryTreeTest, RangeAndStepLinesAsRead)
{
    // The lines cover the short and the long form of each kind. A range with one number starts and
    // ends on it, as in 5 to 5, and a name that begins with a digit needs quotes.
    LoadText("manufacturer = M\nfixture = F\nparameter = Shutter\n"
             "range = 5, Open\nrange = 10, 20, Strobe, centre, noauto\nrange = 7, \"8 fast\"\n"
             "macro = Reset\nstep = delay, 5\nstep = loop\nstep = set, Shutter, 255, 0.5\n"
             "step = release, all\nstep = set, Shutter, 12\n",
             "m.txt");
    const wxTreeItemId fixture = m_Tree->GetNthChild(m_Tree->GetNthChild(m_Tree->GetRootItem(), 0), 0);
    const wxTreeItemId shutter = m_Tree->GetNthChild(m_Tree->GetNthChild(fixture, 0), 0);
    const struct
    {
        const char* name;
        // The two options centre and noauto together give 3; a range without options has 0.
        int start, end, flags;
    } ranges[] = {{"Open", 5, 5, 0}, {"Strobe", 10, 20, 3}, {"8 fast", 7, 7, 0}};
    for (int i = 0; i < 3; ++i)
    {
        auto* r = dynamic_cast<TreeItem_Range*>(m_Tree->GetData(m_Tree->GetNthChild(shutter, i)));
        // Stops the test here, since the lines below would read through a null pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Name, ranges[i].name);
        EXPECT_EQ(r->Start, ranges[i].start);
        EXPECT_EQ(r->End, ranges[i].end);
        EXPECT_EQ(r->Flags, ranges[i].flags);
    }
    const wxTreeItemId macro = m_Tree->GetNthChild(m_Tree->GetNthChild(fixture, 1), 0);
    const struct
    {
        int action;
        // Steps that name no parameter read as "all", unlike the "-" of a step newly made in the
        // editor.
        const char* parameter;
        unsigned value;
        // True where the line says more than the fields compared here hold: the unknown action
        // loop, and the trailing 0.5 of the first set step. The plain set step with 12 keeps
        // nothing.
        bool keepsLine;
        const char* label;
    } steps[] = {{3, "all", 5, false, "Delay 5 sec"},
                 {0, "all", 0, true, "No Action"},
                 {1, "Shutter", 255, true, "Set Shutter : 255"},
                 {2, "all", 0, false, "Release all"},
                 {1, "Shutter", 12, false, "Set Shutter : 12"}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const wxTreeItemId item = m_Tree->GetNthChild(macro, i);
        auto* s = dynamic_cast<TreeItem_Step*>(m_Tree->GetData(item));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Action, steps[i].action);
        EXPECT_EQ(s->Parameter, steps[i].parameter);
        EXPECT_EQ(s->Value, steps[i].value);
        EXPECT_EQ(s->KeepsReadLine(), steps[i].keepsLine);
        // Compares the text held by the tree control, which must have been brought up to date
        // after the step's fields were read.
        EXPECT_EQ(m_Tree->GetItemText(item), steps[i].label);
    }
}

TEST_F(FixtureLibraryTreeTest, MatrixGoesToTheNextParameterAndOptionsRelabel)
{
    // The matrix line stands before the parameter it belongs to, so the reader has to hold it
    // until Red is created. Green must not receive it as well.
    LoadText("manufacturer = M\nfixture = Bar\nmatrix = 4, 2, lr, v\nparameter = Red, fine, shiny\n"
             "parameter = Green\noption = skip\n",
             "m.txt");
    TreeItem_Parameter* red = ParameterAt(0, 0, 0);
    TreeItem_Parameter* green = ParameterAt(0, 0, 1);
    ASSERT_TRUE(red && green);
    EXPECT_TRUE(red->IsStartOfMatrix);
    // The words lr and v arrive as 3 and 1.
    EXPECT_TRUE(red->HasMatrixFields(4, 2, 3, 1));
    // The unknown option "shiny" sets no flag, so fine is the only one left.
    EXPECT_EQ(red->Flags, TreeItem_Parameter::FlagFine);
    EXPECT_FALSE(green->IsStartOfMatrix);
    // The option line comes after Green was added, so the label in the tree has to be renewed.
    EXPECT_EQ(m_Tree->GetItemText(green->GetId()), "Green (skipped in test) (ch 2)");
}

TEST_F(FixtureLibraryTreeTest, AFixtureLineEndsThePreviousFixturesParameterAndMacro)
{
    // In fixture B the default, range and step lines come before any parameter or macro of its
    // own. They must not fall through to Pan or Reset of fixture A.
    LoadText("manufacturer = M\nfixture = A\nparameter = Pan\nmacro = Reset\n"
             "fixture = B\ndefault = 9\nrange = 1, Lost\nstep = delay, 1\nparameter = Tilt\n",
             "m.txt");
    TreeItem_Parameter* pan = ParameterAt(0, 0, 0);
    ASSERT_NE(pan, nullptr);
    // -1 is the value of a parameter without a default line; a 9 here would mean that B's line had
    // reached it.
    EXPECT_EQ(pan->Default, -1);
    EXPECT_EQ(Outline(*m_Tree), (Lines{"M", "  A", "    Parameter", "      Pan (ch 1)", "    Macro",
                                       "      Reset", "  B", "    Parameter", "      Tilt (ch 1)",
                                       "    Macro"}));
}

TEST_F(FixtureLibraryTreeTest, ASyntaxErrorEndsOnlyTheIncludedFile)
{
    // The unquoted name beginning with a digit is the syntax error. What came before it,
    // manufacturer A, stays; the fixture after it is never read.
    testing_support::WriteFileText(m_Dir.File("A.txt"),
                                   "manufacturer = A\nfixture = 575 Spot\nfixture = Never\n");
    testing_support::WriteFileText(m_Dir.File("B.txt"), "manufacturer = B\nfixture = \"575 Spot\"\n");
    // B.txt is still read in full after the error in A.txt. Generic appears, though empty, because
    // the main file has the default name fixture.txt.
    EXPECT_EQ(LoadText("#include = \"A.txt\"\n#include = \"B.txt\"\n"),
              (Lines{"Generic", "A", "B", "  575 Spot", "    Parameter", "    Macro"}));
    EXPECT_FALSE(m_Sink.Shown().empty()); // the tokenizer's report
}

TEST_F(FixtureLibraryTreeTest, UnmodelledLinesAreKeptOnTheItemBeforeThem)
{
    // Two lines have no field of their own: mode comes while the fixture is the latest item,
    // matrixpos while Red is. Backlight has a field, so it must not be counted among the extra
    // lines.
    LoadText("manufacturer = M\nfixture = F\nmode = x\nparameter = Red\nbacklight = 20\n"
             "matrixpos = 1, 0\n",
             "m.txt");
    TreeItem_Parameter* red = ParameterAt(0, 0, 0);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->Backlight, 20);
    ASSERT_EQ(red->ExtraLines.size(), 1u);
    EXPECT_EQ(red->ExtraLines[0], "matrixpos = 1, 0");
    const wxTreeItemId f = m_Tree->GetNthChild(m_Tree->GetNthChild(m_Tree->GetRootItem(), 0), 0);
    ASSERT_EQ(m_Tree->GetData(f)->ExtraLines.size(), 1u);
}

TEST_F(FixtureLibraryTreeTest, AFileThatCannotBeOpenedKeepsTheTree)
{
    // Gives the tree content that a failed load could destroy; the last check finds it unchanged.
    m_Tree->NewLibrary();
    EXPECT_EQ(m_Tree->LoadLibrary(m_Dir.File("missing.txt")), -1);
    // Asserted, because the next two lines index the first message.
    ASSERT_EQ(m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Sink.Shown()[0].text, "Unable to open Library");
    EXPECT_EQ(m_Sink.Shown()[0].caption, "Message");
    EXPECT_EQ(Outline(*m_Tree), (Lines{"New Manufacturer"}));
}
} // namespace
