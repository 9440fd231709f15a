// The softpatch and Dual Custom editors that an output port opens from its grid (Xvfb).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/spinctrl.h>

#include "TessraObjects/Ports/tsOutputPortProperty.h"
#include "Dialog/tsSoftpatchDialog.h"
#include "Object/kbUndoController.h"
#include "tessra/common/TessraObjects/Ports/BasePortGrid.h"

namespace
{
using Port = tsOutputPortProperty;

// Each test gets the grid window from GridShow and an undo list of its own, so it can count or
// undo the steps that opening an editor records. The ports are locals of the tests; m_Node is
// handed to each as its owner and links it to m_Undo.
class OutputPortEditor : public port_show::GridShow
{
protected:
    void SetUp() override
    {
        GridShow::SetUp();
        // A skip in the base set-up only ends that function, so it has to be asked for here before
        // the members are used.
        if (IsSkipped())
        {
            return;
        }
        m_Node.SetUndoController(&m_Undo);
        // As the program's start-up does.
        tsSoftpatchEditorHost::SetMaker(&tsSoftpatchDialog::MakeForPort);
    }
    void TearDown() override
    {
        // m_Undo is a member of this class and goes before the inherited m_Node, so the node must
        // drop its pointer first. This also runs after a skipped set-up, where it changes nothing.
        m_Node.SetUndoController(nullptr);
        GridShow::TearDown();
    }

    // Calls the button's handler directly, with no property grid and an empty event. The result
    // tells whether an editor opened, which the Single and Htp modes answer with false.
    bool Click(Port& port)
    {
        wxCommandEvent event;
        return port.OnButtonClicked(nullptr, m_Frame, event);
    }
    // Null when the port has no editor, and also when the editor is of another class, so a test
    // must check it before use.
    static tsSoftpatchDialog* Editor(Port& port)
    {
        return dynamic_cast<tsSoftpatchDialog*>(port.SoftpatchEditor().Get());
    }

    kbUndoController m_Undo;
};

// The mode is written straight into the settings after Init, without going through the grid. Only
// generation, mode and owner vary; the remaining arguments are the same for all ports here.
void Make(Port& port, int generation, int mode, kbObjectWithProperties* owner)
{
    port.Init(owner, "Output 1", "Port1", generation, 0, true, 0);
    port.EditSettings().mode = mode;
}
} // namespace

TEST_F(OutputPortEditor, OpensTheLayoutOfModeAndGeneration)
{
    struct Case
    {
        int generation;
        int mode;
        bool opens;
        const char* title;
        int columns;
    };
    // Generation 3 has one column more, for a third source. A mode without an editor, such as
    // Single, must open nothing.
    const Case cases[] = {
        {1, Port::Softpatch, true, "Softpatch", 4},
        {2, Port::Softpatch, true, "Softpatch", 4},
        {3, Port::Softpatch, true, "Softpatch", 5},
        {1, Port::DualCustom, true, "Dual Custom Settings", 4},
        {2, Port::Single, false, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.generation << "/" << c.mode);
        Port port;
        Make(port, c.generation, c.mode, &m_Node);
        // Counted after Make, so that only what the click records is compared: one step when an
        // editor opens, none otherwise.
        const std::size_t steps = m_Undo.GetUndoCount();
        ASSERT_EQ(c.opens, Click(port));
        tsSoftpatchDialog* editor = Editor(port);
        EXPECT_EQ(c.opens, editor != nullptr);
        EXPECT_EQ(steps + (c.opens ? 1 : 0), m_Undo.GetUndoCount());
        if (editor != nullptr)
        {
            EXPECT_EQ(c.title, editor->GetTitle());
            EXPECT_TRUE(editor->IsShown());
            EXPECT_EQ(c.columns, editor->GetList()->GetColumnCount());
            EXPECT_EQ(512, editor->GetList()->GetItemCount());
        }
    }
}

TEST_F(OutputPortEditor, RowsShowTheTablesAndReopeningReplacesTheEditor)
{
    Port port;
    Make(port, 2, Port::Softpatch, &m_Node);
    tsSoftpatchTables& t = port.EditSettings().tables;
    // The tables count channels from zero and the cells from one, so 511 reads 512.
    t.primary[0] = 511;
    // Values above 0x200 are flex slots: 0x201 - 0x200 gives F(1), and 0x2FF - 0x200 gives F(255).
    // 0x200 itself, set in the secondary table below, reads as "-".
    t.primary[1] = 0x201;
    t.primary[2] = 0x2FF;
    t.secondary[0] = 0x200;
    t.modes[0] = 3;
    ASSERT_TRUE(Click(port));
    tsSoftpatchDialog* first = Editor(port);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("1", first->GetCellText(0, 0));
    EXPECT_EQ("512", first->GetCellText(0, 1));
    EXPECT_EQ("-", first->GetCellText(0, 2));
    EXPECT_EQ("Flex", first->GetCellText(0, 3)) << "merge code 3 reads Flex in generation 2";
    EXPECT_EQ("F(1)", first->GetCellText(1, 1));
    EXPECT_EQ("F(255)", first->GetCellText(2, 1));
    // The same merge code has another meaning in each generation: 3 is LTP in generation 1, Flex
    // in 2 and HTP in 3. A code the generation does not know, such as 4 in generation 2, gives an
    // empty text.
    EXPECT_EQ("LTP", tsSoftpatchDialog::MergeTypeText(3, 1, false));
    EXPECT_EQ("HTP", tsSoftpatchDialog::MergeTypeText(3, 3, false));
    EXPECT_EQ("", tsSoftpatchDialog::MergeTypeText(4, 2, false));

    // Three rows on, two off, two groups, from channel 10 and not past 512: 10-12, then 13 and 14
    // skipped, then 15-17.
    first->SelectPattern(3, 2, 2, 10, 512);
    std::vector<long> selected;
    for (long row = first->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
         row != -1;
         row = first->GetList()->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        // List rows count from zero, channels from one.
        selected.push_back(row + 1);
    }
    EXPECT_EQ((std::vector<long>{10, 11, 12, 15, 16, 17}), selected);
    // Five from 510 would reach 514; the limit cuts it to three. The count also shows that the
    // earlier selection was dropped.
    first->SelectPattern(5, 0, 1, 510, 512);
    EXPECT_EQ(3, first->GetList()->GetSelectedItemCount()) << "channels 510-512 only";
    first->InvertSelection();
    // 512 rows less the 3 that were selected.
    EXPECT_EQ(509, first->GetList()->GetSelectedItemCount());

    ASSERT_TRUE(Click(port));
    // The replaced window is deleted from the event loop, so events must run before the port is
    // looked at again.
    testing_support::PumpEvents();
    EXPECT_NE(nullptr, Editor(port));
    // The first editor may be deleted by now: its address is compared, not followed.
    EXPECT_NE(first, Editor(port)) << "one editor per port";

    port.EditSettings().mode = Port::Htp;
    EXPECT_FALSE(Click(port));
    testing_support::PumpEvents();
    EXPECT_EQ(nullptr, port.SoftpatchEditor().Get()) << "the open editor goes even when none opens";
}

TEST_F(OutputPortEditor, Generation3RowsClearSourcesTheMergeTypeDoesNotUse)
{
    Port port;
    Make(port, 3, Port::Softpatch, &m_Node);
    tsSoftpatchTables& t = port.EditSettings().tables;
    // Merge code 0 makes no use of the secondary source, so opening the editor should clear the 4
    // set here. Row 1 has the same source under code 3, which keeps it.
    t.modes[0] = 0;
    t.secondary[0] = 4;
    t.modes[1] = 3;
    t.secondary[1] = 4;
    t.tertiary[1] = 5;
    ASSERT_TRUE(Click(port));
    // The reference t still points into the port's settings, so it shows what opening changed.
    EXPECT_EQ(tsSoftpatchTables::NoSource, t.secondary[0]);
    EXPECT_EQ(4, t.secondary[1]) << "HTP keeps every source";
    // Column 3 is the third source, found only in generation 3; the stored 5 reads 6. The merge
    // type moves to column 4.
    EXPECT_EQ("6", Editor(port)->GetCellText(1, 3));
    EXPECT_EQ("HTP", Editor(port)->GetCellText(1, 4));
}

TEST_F(OutputPortEditor, UndoRestoresWhatOpeningAGeneration3EditorCleared)
{
    Port port;
    Make(port, 3, Port::Softpatch, &m_Node);
    port.EditSettings().tables.modes[0] = 0;
    port.EditSettings().tables.secondary[0] = 4;
    ASSERT_TRUE(Click(port));
    // Makes sure that there was something to undo; without it the last check would pass on a value
    // that was never cleared.
    ASSERT_EQ(tsSoftpatchTables::NoSource, port.Settings().tables.secondary[0]);
    m_Undo.Undo();
    testing_support::PumpEvents();
    EXPECT_EQ(4, port.Settings().tables.secondary[0]);
}

TEST_F(OutputPortEditor, DualCustomOffsetsShiftTheRows)
{
    Port port;
    Make(port, 1, Port::DualCustom, &m_Node);
    // A row shows row - offset + 1, or "-" outside 1-512. With 10, row 9 gives 0 and row 10 gives
    // 1. With -5, row 0 gives 6 and row 507 gives 513.
    port.EditSettings().primaryOffset = 10;
    port.EditSettings().secondaryOffset = -5;
    ASSERT_TRUE(Click(port));
    tsSoftpatchDialog* editor = Editor(port);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ("-", editor->GetCellText(9, 1));
    EXPECT_EQ("1", editor->GetCellText(10, 1));
    EXPECT_EQ("6", editor->GetCellText(0, 2));
    EXPECT_EQ("-", editor->GetCellText(507, 2));

    struct Case
    {
        const char* typed;
        int stored;
    };
    EXPECT_EQ(-511, editor->m_PrimaryOffsetSpin->GetMin());
    EXPECT_EQ(511, editor->m_PrimaryOffsetSpin->GetMax());
    const Case cases[] = {{"-511", -511}, {"511", 511}, {"3", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // The value is put in as text, as if typed, and the handler is then called directly, so
        // the test needs no event loop.
        editor->m_PrimaryOffsetSpin->SetValue(c.typed);
        wxCommandEvent event(wxEVT_SPINCTRL, tsSoftpatchDialog::IdPrimary);
        editor->OnOffsetChanged(event);
        EXPECT_EQ(c.stored, port.Settings().primaryOffset);
    }
    // The last case left the offset at 3, so row 3 gives 3 - 3 + 1.
    EXPECT_EQ("1", editor->GetCellText(3, 1)) << "the rows follow the offset";
}

TEST_F(OutputPortEditor, Generation2CloseStoresTheFlexOptions)
{
    // Gives the name "Control" a universe to be found by: number 4 of type 0.
    Named(4, 0, "Control");
    struct Case
    {
        const char* text;
        int number;
        int type;
    };
    // "None", an empty box and an unknown name all store -1 for number and type. A name is looked
    // up, and a short form such as "s9" is read as number 9 of type 0.
    const Case cases[] = {{"None", -1, -1},
                          {"", -1, -1},
                          {"Control", 4, 0},
                          {"s9", 9, 0},
                          {"no such universe", -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Port port;
        Make(port, 2, Port::Softpatch, &m_Node);
        ASSERT_TRUE(Click(port));
        tsSoftpatchDialog* editor = Editor(port);
        ASSERT_NE(nullptr, editor);
        editor->m_FlexModeChoice->SetSelection(2);
        editor->m_FlexUniverseBox->SetValue(c.text);
        editor->m_FlexChannelSpin->SetValue(17);
        // The controls were set by code alone; the settings are compared after the close, which
        // has to read them.
        editor->Close();
        EXPECT_FALSE(editor->IsShown());
        EXPECT_EQ(c.number, port.Settings().flexNumber);
        EXPECT_EQ(c.type, port.Settings().flexType);
        EXPECT_EQ(2, port.Settings().flexMode);
        EXPECT_EQ(17, port.Settings().flexChannel);
    }
    EXPECT_NE(nullptr, tsUniverse::Find(9, 0)) << "a typed universe is created";
}

// Needs no window, so it is a plain test without the class above. Fields are trimmed, an empty
// field in the middle is kept and one after the last separator is not: " a ;; b;" gives "a", ""
// and "b".
TEST(SoftpatchDialogFields, SplitFields)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"", {}},
        {"a;b", {"a", "b"}},
        {" a ;; b;", {"a", "", "b"}},
        {"one", {"one"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const wxArrayString fields = tsSoftpatchDialog::SplitFields(";", c.text);
        std::vector<std::string> got;
        for (const wxString& f : fields)
        {
            got.push_back(f.ToStdString());
        }
        EXPECT_EQ(c.fields, got);
    }
}
