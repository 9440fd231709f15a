// The softpatch editor's commands: filling runs, the Select and Merge Type menus, the channel
// and selection dialogs and the template files (Xvfb).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "Dialog/tsSoftpatchChannelDialog.h"
#include "Dialog/tsSoftpatchDialog.h"
#include "Dialog/tsSoftpatchSelectDialog.h"
#include "Devices/tsSoftpatchTables.h"
#include "TessraObjects/Ports/tsSoftpatchTemplate.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/Ports/BasePortGrid.h"

namespace
{
// Drives the softpatch editor headlessly and compares the source tables, selection and cell texts
// that result. Open builds an editor for one firmware generation on the fixture's m_Tables, so a
// command sent through Select, Menu or FillSelectedRows shows up in those arrays, and a test that
// writes the arrays itself calls UpdateAllRows to refresh an open editor. Tables and file values
// count channels from 0 or 1 respectively: the tables hold 0-based indices, while the cells and
// dialogs show 1-based channels. Modal dialogs are answered by a WhenModal timer that must exist
// before the command that opens them, because that command blocks until the dialog ends.
constexpr int None = tsSoftpatchTables::NoSource;

class SoftpatchCommands : public port_show::GridShow
{
protected:
    // The editor receives pointers to m_Tables, m_Offsets and m_Flex, so these members must
    // outlive it. Editors opened in one test share the same tables, and a change made through one
    // alters what the others work on.
    tsSoftpatchDialog* Open(int generation, bool dualCustom = false)
    {
        auto* editor = new tsSoftpatchDialog();
        tsSoftpatchDialog* built = nullptr;
        if (dualCustom)
        {
            built = editor->CreateDualCustomLayout(m_Frame, "Dual Custom Settings", &m_Offsets[0],
                                                   &m_Offsets[1], &m_Tables);
        }
        else if (generation == 1)
        {
            built = editor->CreateLayoutGeneration1(m_Frame, "Softpatch", &m_Tables);
        }
        else if (generation == 2)
        {
            built = editor->CreateLayoutGeneration2(m_Frame, "Softpatch", &m_Tables, &m_Flex[0],
                                                    &m_Flex[1], &m_Flex[2], &m_Flex[3]);
        }
        else
        {
            built = editor->CreateLayoutGeneration3(m_Frame, "Softpatch", &m_Tables);
        }
        EXPECT_NE(nullptr, built);
        return built;
    }
    static void Select(tsSoftpatchDialog* editor, std::initializer_list<int> channels)
    {
        // Clearing first makes the list the whole selection. SetItemState alone would add to what
        // an earlier step left selected.
        editor->ClearSelection();
        for (int c : channels)
        {
            // List rows count from 0 and channels from 1, so channel 9 is row 8. SelectedChannels
            // adds the 1 back.
            editor->GetList()->SetItemState(c - 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        }
    }
    static std::vector<int> SelectedChannels(const tsSoftpatchDialog* editor)
    {
        std::vector<int> channels;
        for (int row : editor->GetSelectedRows())
        {
            channels.push_back(row + 1);
        }
        return channels;
    }
    static void Menu(tsSoftpatchDialog* editor, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // Calling the handler directly makes the command synchronous: its effect is complete on
        // return, with no event pumping. For a command that opens a modal dialog, this call
        // returns only after the dialog has ended.
        editor->OnMenu(event);
    }
    static std::vector<std::string> Labels(wxMenu* menu)
    {
        std::vector<std::string> labels;
        for (const wxMenuItem* item : menu->GetMenuItems())
        {
            labels.push_back(item->GetItemLabelText().ToStdString() + "=" +
                             std::to_string(item->GetId()));
        }
        // The menu was never attached to a window, so nothing else frees it. The labels are copied
        // into strings beforehand because deleting the menu also deletes its items.
        delete menu;
        return labels;
    }

    /// A file in a private folder of the test, removed with it.
    wxString TempPath(const wxString& name)
    {
        if (m_Dir.empty())
        {
            // mkdtemp overwrites the X characters in place, so this has to be a writable array and
            // not a pointer to a literal. The folder is made on the first call, and later calls in
            // the same test reuse it.
            char pattern[] = "/tmp/softpatch-test-XXXXXX";
            m_Dir = mkdtemp(pattern);
        }
        return m_Dir + "/" + name;
    }
    void TearDown() override
    {
        // Tests that never called TempPath have no folder, and the recursive removal must not run
        // on an empty path.
        if (!m_Dir.empty())
        {
            wxFileName::Rmdir(m_Dir, wxPATH_RMDIR_RECURSIVE);
        }
        GridShow::TearDown();
    }
    static void Write(const wxString& path, const char* text)
    {
        // Binary mode keeps line ends exactly as given. The file is closed when the object leaves
        // scope, so the text is on disk before the caller loads it.
        wxFFile file(path, "wb");
        file.Write(wxString::FromUTF8(text), wxConvUTF8);
    }
    static std::string Bytes(const wxString& path)
    {
        std::ifstream file(path.utf8_string(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    wxString m_Dir;
    tsSoftpatchTables m_Tables;
    int m_Offsets[2] = {0, 0};
    // In order: flex mode, the two numbers that tsUniverse::Find takes, and the channel.
    // XmlFlexOptionsCreateTheirUniverse reads them back in this layout after closing the editor.
    int m_Flex[4] = {-1, -1, -1, 1};
};

/// The text a source column shows for each of the first n rows.
std::vector<std::string> Column(const tsSoftpatchDialog* editor, int column, int n)
{
    std::vector<std::string> texts;
    for (int row = 0; row < n; ++row)
    {
        texts.push_back(editor->GetCellText(row, column).ToStdString());
    }
    return texts;
}
} // namespace

TEST_F(SoftpatchCommands, FillSelectedRowsSequences)
{
    struct Case
    {
        const char* name;
        bool fixed;
        // value is a 1-based channel, or a level when fixed is set. direction is 0 for down, 1 for
        // the same and 2 for up; loop is the number of steps before starting over, with 0 for no
        // loop; repeat is how many rows take each step.
        int value, direction, loop, repeat;
        std::vector<std::string> shown; // primary column of rows 1..n
    };
    using V = std::vector<std::string>;
    // The k-th selected row, from 0, is k / repeat steps along, taken modulo loop when loop is not
    // 0. With loop 2 and repeat 3, row 9 is at step 9 / 3 = 3, and 3 % 2 = 1 gives 10 + 1 = 11. A
    // step outside 1 to 512 gives no source instead of wrapping, and a fixed level ignores
    // direction, loop and repeat. Fixed 0 shows "-" because None | 0 is None itself.
    const Case cases[] = {
        {"increment", false, 10, 2, 0, 1, V{"10", "11", "12", "13"}},
        {"repeat 2", false, 10, 2, 0, 2, V{"10", "10", "11", "11", "12", "12"}},
        {"loop 3", false, 10, 2, 3, 1, V{"10", "11", "12", "10", "11", "12", "10"}},
        {"loop 2 repeat 3", false, 10, 2, 2, 3,
         V{"10", "10", "10", "11", "11", "11", "10", "10", "10", "11"}},
        {"decrement past 1", false, 3, 0, 0, 1, V{"3", "2", "1", "-", "-"}},
        {"same", false, 5, 1, 3, 2, V{"5", "5", "5", "5", "5"}},
        {"loop 1 is same", false, 7, 2, 1, 1, V{"7", "7", "7"}},
        {"increment past 512", false, 510, 2, 0, 1, V{"510", "511", "512", "-", "-"}},
        {"fixed 128", true, 128, 2, 0, 3, V{"F(128)", "F(128)", "F(128)", "F(128)"}},
        {"fixed 0", true, 0, 2, 0, 1, V{"-", "-", "-"}},
    };
    tsSoftpatchDialog* editor = Open(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Tables.Reset();
        editor->UpdateAllRows();
        const int n = static_cast<int>(c.shown.size());
        // One group of n channels starting at 1 selects exactly the rows the case lists, replacing
        // the selection of the previous case.
        editor->SelectPattern(n, 0, 1, 1, 512);
        editor->FillSelectedRows(0, c.fixed, c.value, c.direction, c.loop, c.repeat);
        EXPECT_EQ(c.shown, Column(editor, 1, n));
        // After Reset each channel's primary source is itself, so the first row beyond the
        // selection must still show its own number.
        EXPECT_EQ(std::to_string(n + 1), editor->GetCellText(n, 1).ToStdString())
            << "rows not selected stay";
        EXPECT_EQ(tsSoftpatchTables().secondary, m_Tables.secondary) << "only the chosen table";
    }
}

TEST_F(SoftpatchCommands, FillGoesInRowOrderAndRespectsGeneration3Clearing)
{
    // This has to come before Open: a generation 3 editor clears the sources a row's merge type
    // does not use, and the tertiary values compared below would be lost.
    m_Tables.modes.fill(3); // HTP uses every source
    tsSoftpatchDialog* editor = Open(3);
    const int unselected = m_Tables.tertiary[1];
    Select(editor, {1, 5, 9});
    editor->FillSelectedRows(2, false, 10, 2, 0, 1);
    EXPECT_EQ(9, m_Tables.tertiary[0]) << "rows 1, 5, 9 take 10, 11, 12";
    EXPECT_EQ(10, m_Tables.tertiary[4]);
    EXPECT_EQ(11, m_Tables.tertiary[8]);
    EXPECT_EQ(unselected, m_Tables.tertiary[1]);
    EXPECT_EQ("12", editor->GetCellText(8, 3).ToStdString());

    // A fill into a source the merge type does not use is cleared when the row is shown.
    m_Tables.modes[0] = 0;
    Select(editor, {1});
    editor->FillSelectedRows(1, false, 40, 2, 0, 1);
    // The fill value 40 would be stored as 39. Finding None shows that the clearing has reached
    // the table and not only the cell text.
    EXPECT_EQ(None, m_Tables.secondary[0]);
    editor->ClearSelection();
    const tsSoftpatchTables before = m_Tables;
    editor->FillSelectedRows(0, false, 40, 2, 0, 1);
    EXPECT_EQ(before, m_Tables) << "nothing selected writes nothing";
    editor->SelectAll();
    editor->FillSelectedRows(3, false, 40, 2, 0, 1);
    EXPECT_EQ(before, m_Tables) << "no fourth source";

    tsSoftpatchDialog* older = Open(2);
    older->SelectAll();
    // The snapshot is taken after Open(2), so anything that opening changes is not mistaken for an
    // effect of the fill.
    const tsSoftpatchTables kept = m_Tables;
    older->FillSelectedRows(2, false, 40, 2, 0, 1);
    EXPECT_EQ(kept, m_Tables) << "generation 2 has no tertiary table";
}

TEST_F(SoftpatchCommands, MergeTypeMenusAndCodesByGeneration)
{
    using L = std::vector<std::string>;
    // The extra parentheses around L{...} are needed because the preprocessor does not treat
    // braces as grouping and would split the macro argument at the commas.
    EXPECT_EQ((L{"Primary=6016", "Secondary=6017", "HTP=6018", "LTP=6019"}),
              Labels(Open(1)->BuildMergeTypeMenu()));
    EXPECT_EQ((L{"Primary=6016", "Secondary=6017", "HTP=6018", "LTP=6019"}),
              Labels(Open(1, true)->BuildMergeTypeMenu()));
    EXPECT_EQ((L{"Primary=6016", "Secondary=6017", "HTP=6018", "Flex=6020"}),
              Labels(Open(2)->BuildMergeTypeMenu()));
    EXPECT_EQ((L{"Primary=6016", "Secondary=6017", "Tertiary=6021", "HTP=6018", "HTP Max=6022",
                 "Control=6023", "Fade=6024"}),
              Labels(Open(3)->BuildMergeTypeMenu()));

    struct Case
    {
        int generation;
        int id;
        int code;
        const char* shown;
    };
    // The menu id is stable but the stored code depends on the generation. HTP is 2 in generations
    // 1 and 2 but 3 in generation 3, while code 3 means LTP in generation 1 and Flex in generation
    // 2. A mode number therefore has no meaning without its generation.
    const Case cases[] = {
        {1, 6018, 2, "HTP"},     {2, 6018, 2, "HTP"},     {3, 6018, 3, "HTP"},
        {1, 6019, 3, "LTP"},     {2, 6020, 3, "Flex"},    {3, 6021, 2, "Tertiary"},
        {3, 6022, 4, "HTP Max"}, {3, 6023, 5, "Control"}, {3, 6024, 6, "Fade"},
        {1, 6017, 1, "Secondary"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "generation " << c.generation << " id " << c.id);
        m_Tables.modes.fill(0);
        tsSoftpatchDialog* editor = Open(c.generation);
        Select(editor, {2, 4});
        Menu(editor, c.id);
        EXPECT_EQ(c.code, m_Tables.modes[1]);
        EXPECT_EQ(c.code, m_Tables.modes[3]);
        // Channel 3 lies between the two selected channels, so this catches a command that treats
        // the selection as a range.
        EXPECT_EQ(0, m_Tables.modes[2]);
        // Generation 3 has a Tertiary column, which moves the merge type from column 3 to column
        // 4.
        EXPECT_EQ(c.shown, editor->GetCellText(1, c.generation == 3 ? 4 : 3));
    }
}

TEST_F(SoftpatchCommands, Generation3PrimaryClearsAndHtpDoesNotRestore)
{
    // HTP is set before opening so that the 7 and 8 below survive the generation 3 clearing.
    m_Tables.modes.fill(3);
    m_Tables.secondary[0] = 7;
    m_Tables.tertiary[0] = 8;
    tsSoftpatchDialog* editor = Open(3);
    ASSERT_EQ(7, m_Tables.secondary[0]) << "HTP keeps every source";
    Select(editor, {1});
    Menu(editor, tsSoftpatchDialog::IdMergePrimary);
    EXPECT_EQ(None, m_Tables.secondary[0]);
    EXPECT_EQ(None, m_Tables.tertiary[0]);
    Menu(editor, tsSoftpatchDialog::IdMergeHtp);
    // HTP uses all three sources again, but the old 7 was overwritten with None and is kept
    // nowhere, so changing the merge type is not reversible.
    EXPECT_EQ(None, m_Tables.secondary[0]);
    EXPECT_EQ("-", editor->GetCellText(0, 2));

    editor->ClearSelection();
    const tsSoftpatchTables before = m_Tables;
    Menu(editor, tsSoftpatchDialog::IdMergeSecondary);
    EXPECT_EQ(before, m_Tables) << "nothing selected";
}

TEST_F(SoftpatchCommands, SelectMenuCommands)
{
    tsSoftpatchDialog* editor = Open(1);
    Menu(editor, tsSoftpatchDialog::IdSelectAll);
    EXPECT_EQ(512u, editor->GetSelectedRows().size());
    Menu(editor, tsSoftpatchDialog::IdSelectClear);
    EXPECT_TRUE(editor->GetSelectedRows().empty());
    Select(editor, {2, 3});
    Menu(editor, tsSoftpatchDialog::IdSelectInvert);
    // 512 less the two selected rows leaves 510, and the list then starts 1, 4 because channels 2
    // and 3 dropped out.
    EXPECT_EQ(510u, editor->GetSelectedRows().size());
    EXPECT_EQ(1, SelectedChannels(editor).front());
    EXPECT_EQ(4, SelectedChannels(editor)[1]);
    Menu(editor, 6011);
    EXPECT_EQ(510u, editor->GetSelectedRows().size()) << "ids below 6012 do nothing";

    // The selection-pattern cases.
    struct Case
    {
        int count, gap, groups, first, last;
        std::vector<int> channels; // empty with size: use count only
        std::size_t size;
    };
    // Groups start count + gap channels apart. With 2, 3, 3 from 10 the starts are 10, 15 and 20,
    // giving 10, 11, 15, 16, 20, 21; an end of 15 cuts the second group after its first channel.
    // 20 channels from 500 stop at 512, which leaves 13, and a first channel above the last
    // selects nothing.
    const Case cases[] = {
        {1, 0, 1, 1, 512, {1}, 1},
        {2, 3, 3, 10, 512, {10, 11, 15, 16, 20, 21}, 6},
        {2, 3, 3, 10, 15, {10, 11, 15}, 3},
        {3, 2, 2, 10, 512, {10, 11, 12, 15, 16, 17}, 6},
        {4, 0, 3, 1, 512, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12},
        {5, 0, 1, 510, 512, {510, 511, 512}, 3},
        {20, 0, 1, 500, 512, {}, 13},
        {1, 1, 256, 1, 512, {}, 256},
        {512, 0, 1, 1, 512, {}, 512},
        {1, 0, 512, 1, 100, {}, 100},
        {3, 0, 1, 20, 10, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << "," << c.gap << "," << c.groups << ","
                                        << c.first << "," << c.last);
        // Starting from a full selection proves that a pattern replaces the old selection, since
        // leftover rows would make the count too large.
        editor->SelectAll();
        editor->SelectPattern(c.count, c.gap, c.groups, c.first, c.last);
        const std::vector<int> got = SelectedChannels(editor);
        EXPECT_EQ(c.size, got.size());
        if (!c.channels.empty())
        {
            EXPECT_EQ(c.channels, got);
        }
        else if (c.size == 256)
        {
            EXPECT_EQ(511, got.back()) << "every odd channel";
        }
    }
}

TEST_F(SoftpatchCommands, SelectByParameterWordsAndIds)
{
    // HTP on channel 51 keeps its secondary source through the clearing when the generation 3
    // editor opens.
    m_Tables.modes[50] = 3;
    m_Tables.secondary[50] = 4;
    m_Tables.primary[20] = None | 10; // a fixed level equal to a named channel's index
    m_Tables.primary[30] = 9;
    tsSoftpatchDialog* editor = Open(3);
    editor->AddParameterName(0, 9, "#3 Dimmer");
    editor->AddParameterName(0, 10, "#3 Pan");
    editor->AddParameterName(0, 11, "#7 Pan");
    // Index 11 already has a name beginning with #7. The later #3 name does not make it match #3,
    // as the selections below show: channel 12 is picked by #7 alone.
    editor->AddParameterName(0, 11, "#3 Tilt");
    editor->AddParameterName(1, 4, "#5 Dimmer");
    editor->AddParameterName(2, 0, "#9 Control");

    wxMenu* menu = editor->BuildSelectMenu();
    using L = std::vector<std::string>;
    wxMenu* byParameter = menu->FindItemByPosition(4)->GetSubMenu();
    ASSERT_NE(nullptr, byParameter);
    EXPECT_EQ("Select by Parameter", menu->FindItemByPosition(4)->GetItemLabelText());
    ASSERT_EQ(3u, byParameter->GetMenuItemCount());
    auto words = [&](size_t k)
    {
        wxMenuItem* item = byParameter->FindItemByPosition(k);
        std::vector<std::string> labels{item->GetItemLabelText().ToStdString()};
        for (const wxMenuItem* word : item->GetSubMenu()->GetMenuItems())
        {
            labels.push_back(word->GetItemLabelText().ToStdString() + "=" +
                             std::to_string(word->GetId()));
        }
        return labels;
    };
    // Ids are 6025 + 512 * source + position of the word, so Secondary starts at 6537 and Tertiary
    // at 7049. A source can have up to 512 words before its ids would run into the next range.
    EXPECT_EQ((L{"Primary", "#3=6025", "#7=6026"}), words(0))
        << "first word only, unique, channel order";
    EXPECT_EQ((L{"Secondary", "#5=6537"}), words(1));
    EXPECT_EQ((L{"Tertiary", "#9=7049"}), words(2));
    delete menu;

    Select(editor, {1});
    Menu(editor, 6025);
    // Words match on the source a channel takes and not on the channel itself. Channels 10 and 11
    // take indices 9 and 10, both named #3, and channel 31 was pointed at index 9 above; channel 1
    // was already selected.
    EXPECT_EQ((std::vector<int>{1, 10, 11, 31}), SelectedChannels(editor))
        << "adds to the selection; the fixed entry of channel 21 never matches";
    Menu(editor, 6025);
    EXPECT_EQ(4u, editor->GetSelectedRows().size());
    Menu(editor, 6026);
    EXPECT_EQ((std::vector<int>{1, 10, 11, 12, 31}), SelectedChannels(editor));
    editor->ClearSelection();
    Menu(editor, 6537);
    EXPECT_EQ((std::vector<int>{51}), SelectedChannels(editor));
    // 6030 is position 5 in the Primary range, which has only two words, so the id is valid in
    // form but selects nothing.
    Menu(editor, 6030);
    EXPECT_EQ(1u, editor->GetSelectedRows().size()) << "no word at that position";

    tsSoftpatchDialog* second = Open(2);
    menu = second->BuildSelectMenu();
    EXPECT_EQ(2u, menu->FindItemByPosition(4)->GetSubMenu()->GetMenuItemCount())
        << "no Tertiary below generation 3";
    delete menu;

    tsSoftpatchDialog* dual = Open(1, true);
    dual->AddParameterName(0, 0, "#1 Dimmer");
    Menu(dual, 6025);
    EXPECT_TRUE(dual->GetSelectedRows().empty()) << "Dual Custom has no source tables";
}

namespace
{
/// Calls act with the first modal dialog of the given class once it is shown, from inside its
/// modal loop; act ends the loop.
template <typename Dialog>
class WhenModal : public wxTimer
{
public:
    // The timer is periodic and starts at once. The object must stay in scope during the call that
    // opens the dialog, since destroying it stops the timer, and whatever act captures by
    // reference must live as long.
    explicit WhenModal(std::function<void(Dialog*)> act) : m_Act(std::move(act))
    {
        Start(50);
    }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<Dialog*>(window);
            // The modal check skips a dialog of the same class that is open without a modal loop,
            // on which EndModal would be wrong.
            if (dialog != nullptr && dialog->IsModal() && dialog->IsShown())
            {
                // Stopping before act means a later tick cannot answer again, even if act runs
                // events. A stopped timer also leaves the next dialog of this class to the next
                // WhenModal in the test.
                Stop();
                m_Act(dialog);
                return;
            }
        }
        if (++m_Ticks > 100)
        {
            Stop(); // give up after 5 s; the test then fails on what it expected
        }
    }

private:
    std::function<void(Dialog*)> m_Act;
    int m_Ticks = 0;
};

/// The channels where two tables differ, for a failure message that says where.
std::string Differences(const tsSoftpatchTables& a, const tsSoftpatchTables& b)
{
    std::string out;
    int listed = 0;
    // Listing ends after eight differing channels to keep the message short. Equal tables give an
    // empty string.
    for (std::size_t c = 0; c < tsSoftpatchTables::Channels && listed < 8; ++c)
    {
        const int ra[] = {a.modes[c], a.primary[c], a.secondary[c], a.tertiary[c]};
        const int rb[] = {b.modes[c], b.primary[c], b.secondary[c], b.tertiary[c]};
        if (!std::equal(std::begin(ra), std::end(ra), std::begin(rb)))
        {
            out += " channel " + std::to_string(c + 1) + ":";
            for (int k = 0; k < 4; ++k)
            {
                // Each pair is the value in a, then the value in b, in the order mode, primary,
                // secondary, tertiary.
                out += " " + std::to_string(ra[k]) + "/" + std::to_string(rb[k]);
            }
            ++listed;
        }
    }
    return out;
}

wxRect ScreenRect(const wxWindow* window)
{
    // Screen coordinates let a button inside the editor be compared directly with a separate
    // top-level dialog.
    return {window->GetScreenPosition(), window->GetSize()};
}
} // namespace

TEST_F(SoftpatchCommands, ChannelDialogOpensOverItsButtonAndFills)
{
    tsSoftpatchDialog* editor = Open(3);
    editor->Show();
    // Events are pumped so that the window is laid out and placed before the button's position is
    // measured.
    testing_support::PumpEvents(200);
    m_Tables.modes.fill(3);
    editor->UpdateAllRows();
    Select(editor, {2, 3, 4});
    const wxRect button = ScreenRect(editor->FindWindow(tsSoftpatchDialog::IdSecondary));
    wxRect placed;
    int initial = 0;
    WhenModal<tsSoftpatchChannelDialog> answer(
        [&](tsSoftpatchChannelDialog* dialog)
        {
            placed = ScreenRect(dialog);
            initial = dialog->GetChannel();
            EXPECT_EQ(2, dialog->GetAutoIncrement()) << "starts on Increment";
            EXPECT_EQ(0, dialog->GetLoop());
            EXPECT_EQ(1, dialog->GetRepeat());
            dialog->m_Channel->SetValue(20);
            dialog->m_Repeat->SetValue(2);
            dialog->EndModal(wxID_OK);
        });
    testing_support::ClickButton(editor, tsSoftpatchDialog::IdSecondary);
    EXPECT_EQ(2, initial) << "the first selected row's channel";
    EXPECT_EQ(button.GetLeft(), placed.GetLeft());
    EXPECT_EQ(button.GetBottom() - 1, placed.GetBottom())
        << "bottom edge one pixel above the button's";
    // Channel 20 with repeat 2 over three rows gives 20, 20, 21, stored as 19, 19, 20.
    EXPECT_EQ(19, m_Tables.secondary[1]);
    EXPECT_EQ(19, m_Tables.secondary[2]);
    EXPECT_EQ(20, m_Tables.secondary[3]);
    EXPECT_EQ("21", editor->GetCellText(3, 2).ToStdString());

    // Cancel writes nothing.
    const tsSoftpatchTables before = m_Tables;
    WhenModal<tsSoftpatchChannelDialog> cancel(
        [](tsSoftpatchChannelDialog* dialog)
        {
            // 99 differs from what the dialog opened with, so applying the value despite Cancel
            // would alter the tables.
            dialog->m_Channel->SetValue(99);
            dialog->EndModal(wxID_CANCEL);
        });
    testing_support::ClickButton(editor, tsSoftpatchDialog::IdPrimary);
    EXPECT_EQ(before, m_Tables);
}

// The program sends update-UI events only to the windows that ask for them: the dialog does.
TEST_F(SoftpatchCommands, FixedValueGreysTheIncrementFromTheIdlePassAsTheProgramRuns)
{
    // The mode is global to the process, so it would carry over into later tests if it were not
    // put back.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    struct Restore
    {
        // A destructor restores the mode even when the ASSERT below leaves the test early.
        ~Restore() { wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL); }
    } restore;
    auto* dialog = new tsSoftpatchChannelDialog(m_Frame, 3, wxString());
    dialog->Show();
    testing_support::PumpEvents(100);
    ASSERT_TRUE(dialog->m_AutoIncrement->IsEnabled());
    // SetValue sends no checkbox event, so OnFixedValue does not run here. The controls can change
    // only through the update-UI pass, which is why the test waits for up to two seconds.
    dialog->m_Fixed->SetValue(true);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !dialog->m_AutoIncrement->IsEnabled(); },
                                           2000));
    EXPECT_EQ("Value", dialog->m_ChannelLabel->GetLabel());
    dialog->m_Fixed->SetValue(false);
    EXPECT_TRUE(
        testing_support::PumpUntil([&] { return dialog->m_AutoIncrement->IsEnabled(); }, 2000));
    dialog->Destroy();
}

TEST_F(SoftpatchCommands, FixedDmxValueSwitchesLabelRangesAndControls)
{
    auto* dialog = new tsSoftpatchChannelDialog(m_Frame, 300, wxString());
    EXPECT_FALSE(dialog->HasFlag(wxCAPTION));
    EXPECT_EQ(300, dialog->GetChannel());
    dialog->m_Fixed->SetValue(true);
    wxCommandEvent toggle(wxEVT_CHECKBOX, tsSoftpatchChannelDialog::IdFixed);
    // The handler is called by hand because SetValue raises no event. Together with OnUpdateUI it
    // brings range, label and enabled state into line with the checkbox, without showing the
    // dialog.
    dialog->OnFixedValue(toggle);
    wxUpdateUIEvent update;
    dialog->OnUpdateUI(update);
    EXPECT_EQ(255, dialog->GetChannel()) << "300 is held to 255";
    // A fixed level runs from 0 to 255 and a channel from 1 to 512, so a number valid in one mode
    // can be out of range in the other and is moved to the nearest limit.
    EXPECT_EQ(0, dialog->m_Channel->GetMin());
    EXPECT_EQ(255, dialog->m_Channel->GetMax());
    EXPECT_EQ("Value", dialog->m_ChannelLabel->GetLabel());
    EXPECT_FALSE(dialog->m_AutoIncrement->IsEnabled());
    EXPECT_FALSE(dialog->m_Loop->IsEnabled());
    EXPECT_FALSE(dialog->m_LoopLabel->IsEnabled());
    EXPECT_TRUE(dialog->m_Repeat->IsEnabled());

    // 0 is a valid level but not a channel, which tests the lower limit on the way back.
    dialog->m_Channel->SetValue(0);
    dialog->m_Fixed->SetValue(false);
    dialog->OnFixedValue(toggle);
    dialog->OnUpdateUI(update);
    EXPECT_EQ(1, dialog->GetChannel()) << "0 becomes 1";
    EXPECT_EQ(1, dialog->m_Channel->GetMin());
    EXPECT_EQ(512, dialog->m_Channel->GetMax());
    EXPECT_EQ("Channel", dialog->m_ChannelLabel->GetLabel());
    EXPECT_TRUE(dialog->m_AutoIncrement->IsEnabled());
    EXPECT_TRUE(dialog->m_Loop->IsEnabled());
    dialog->Destroy();
}

TEST_F(SoftpatchCommands, SelectionDialogSitsOverSelectAndAppliesItsPattern)
{
    tsSoftpatchDialog* editor = Open(1);
    editor->Show();
    testing_support::PumpEvents(200);
    const wxRect button = ScreenRect(editor->FindWindow(tsSoftpatchDialog::IdSelect));
    wxRect placed;
    std::vector<int> initial;
    WhenModal<tsSoftpatchSelectDialog> answer(
        [&](tsSoftpatchSelectDialog* dialog)
        {
            placed = ScreenRect(dialog);
            initial = {dialog->GetChannels(), dialog->GetSkip(), dialog->GetRepeat(),
                       dialog->GetBegin(), dialog->GetEnd()};
            dialog->m_Channels->SetValue(2);
            dialog->m_Skip->SetValue(3);
            dialog->m_Repeat->SetValue(3);
            dialog->m_Begin->SetValue(10);
            dialog->EndModal(wxID_OK);
        });
    Select(editor, {1, 2});
    Menu(editor, tsSoftpatchDialog::IdSelectAdvanced);
    // In order: channels, skip, repeat, begin, end. These defaults would select channel 1 only.
    EXPECT_EQ((std::vector<int>{1, 0, 1, 1, 512}), initial);
    EXPECT_EQ(button.GetLeft(), placed.GetLeft());
    EXPECT_EQ(button.GetBottom() - 1, placed.GetBottom());
    // The earlier selection of 1 and 2 is gone. End was left at 512, so all three groups, starting
    // at 10, 15 and 20, fit.
    EXPECT_EQ((std::vector<int>{10, 11, 15, 16, 20, 21}), SelectedChannels(editor));

    WhenModal<tsSoftpatchSelectDialog> cancel(
        [](tsSoftpatchSelectDialog* dialog)
        {
            dialog->m_Channels->SetValue(100);
            dialog->EndModal(wxID_CANCEL);
        });
    Menu(editor, tsSoftpatchDialog::IdSelectAdvanced);
    EXPECT_EQ(6u, editor->GetSelectedRows().size()) << "Cancel keeps the selection";

    // What the program test looks at: a generation-3 editor after a filled pattern.
    tsSoftpatchDialog* gen3 = Open(3);
    m_Tables.Reset();
    m_Tables.modes.fill(3);
    gen3->UpdateAllRows();
    gen3->SelectPattern(3, 2, 4, 1, 512);
    // The pattern selects 12 rows in groups starting at 1, 6, 11 and 16. Loop 3 matches the group
    // size, so each group takes 100, 101, 102.
    gen3->FillSelectedRows(0, false, 100, 2, 3, 1);
    gen3->FillSelectedRows(2, true, 128, 2, 0, 1);
    gen3->Show();
    testing_support::PumpEvents(300);
    EXPECT_FALSE(testing_support::SaveScreenshot("softpatch-generation3-pattern", gen3).empty());
}

TEST_F(SoftpatchCommands, TemplateFilesRoundTripAndRefusals)
{
    testing_support::ScriptedMessageSink messages;
    for (std::size_t c = 0; c < 512; ++c)
    {
        // c % 7 goes through all the generation 3 codes, 0 to 6. Since 7 and 512 share no factor,
        // (c * 7) % 512 gives each index once, so values that land on the wrong channel show up as
        // differences.
        m_Tables.modes[c] = static_cast<int>(c % 7);
        m_Tables.primary[c] = static_cast<int>((c * 7) % 512);
        m_Tables.secondary[c] = None | static_cast<int>(c % 300);
        m_Tables.tertiary[c] = static_cast<int>(511 - c);
    }
    tsSoftpatchDialog* editor = Open(3);
    const tsSoftpatchTables shown = m_Tables; // after the generation-3 clearing
    const wxString path = TempPath("show.csv");
    ASSERT_TRUE(editor->StoreTemplateFile(path));
    EXPECT_TRUE(messages.Shown().empty());
    // Byte for byte: text from freed memory would still read back, all but a line or two.
    const std::string stored = Bytes(path);
    const std::string expected = tsSoftpatchTemplate::WriteCsv(shown).utf8_string();
    // EXPECT_TRUE on the comparison keeps a failure from printing both files in full; the sizes
    // and the first 40 bytes are shown instead.
    EXPECT_TRUE(stored == expected)
        << stored.size() << " of " << expected.size() << " bytes, starting "
        << testing::PrintToString(stored.substr(0, 40));

    // The tables are reset so that only the load can bring the stored values back.
    m_Tables.Reset();
    editor->UpdateAllRows();
    ASSERT_TRUE(editor->LoadTemplateFile(path));
    EXPECT_TRUE(shown == m_Tables) << "mode/primary/secondary/tertiary, stored/loaded:"
                                   << Differences(shown, m_Tables);
    // Row 6 holds mode 6 % 7 = 6, the generation 3 code shown as Fade.
    EXPECT_EQ(tsSoftpatchDialog::MergeTypeText(6, 3, false), editor->GetCellText(6, 4));

    // An older editor says so and leaves the existing file as it was.
    wxString before;
    wxFFile(path).ReadAll(&before);
    tsSoftpatchDialog* older = Open(2);
    EXPECT_FALSE(older->StoreTemplateFile(path));
    // The count of one also confirms that the successful store and load above showed no message.
    ASSERT_EQ(1u, messages.Shown().size());
    EXPECT_EQ("Template generation for older firmware is not supported", messages.Shown()[0].text);
    EXPECT_EQ("Message", messages.Shown()[0].caption);
    wxString after;
    wxFFile(path).ReadAll(&after);
    EXPECT_EQ(before, after);

    EXPECT_FALSE(editor->StoreTemplateFile(TempPath("missing/folder/x.csv")));
    EXPECT_EQ("Error creating csv file", messages.Shown().back().text);
    EXPECT_FALSE(editor->LoadTemplateFile(TempPath("absent.csv")));
    EXPECT_EQ("Error opening file", messages.Shown().back().text);

    // Only the lower-case extension reads as XML.
    const wxString upper = TempPath("T.STP");
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and \xbf would swallow the 4. The mark must be skipped for the first field to
    // read as channel 4.
    Write(upper, "\xef\xbb\xbf" "4,sec,77,F3,F0\n");
    ASSERT_TRUE(editor->LoadTemplateFile(upper));
    EXPECT_EQ(1, m_Tables.modes[3]);
    // F3 is a fixed level of 3, stored as None | 3, whereas the plain 77 names a source channel.
    EXPECT_EQ(None | 3, m_Tables.secondary[3]);
    EXPECT_EQ(None, m_Tables.primary[3]) << "Secondary clears the primary when shown";
}

TEST_F(SoftpatchCommands, XmlFlexOptionsCreateTheirUniverse)
{
    // If the universe already existed, finding it after the load would prove nothing.
    ASSERT_EQ(nullptr, tsUniverse::Find(5, 1));
    tsSoftpatchDialog* editor = Open(2);
    const wxString path = TempPath("flex.stp");
    // One file covers both parts: flex_options fills the editor's flex controls, and config
    // patches channel 2, with F9 as a fixed primary level.
    Write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<softpatch_template version=\"4.0\">"
                "<flex_options flex_mode=\"ctr\" channel=\"40\" universe=\"a5\"/>"
                "<config channel=\"2\" mode=\"flx\" pri=\"F9\"/></softpatch_template>");
    ASSERT_TRUE(editor->LoadTemplateFile(path));
    const tsUniverse* created = tsUniverse::Find(5, 1);
    ASSERT_NE(nullptr, created) << "Art-Net 5 is made";
    EXPECT_EQ(created->GetName(), editor->m_FlexUniverseBox->GetValue());
    EXPECT_EQ(2, editor->m_FlexModeChoice->GetSelection());
    EXPECT_EQ(40, editor->m_FlexChannelSpin->GetValue());
    EXPECT_EQ(3, m_Tables.modes[1]);
    EXPECT_EQ(None | 9, m_Tables.primary[1]);
    EXPECT_EQ("Flex", editor->GetCellText(1, 3));

    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    close.SetCanVeto(true);
    // OnClose hands the flex settings back through the pointers given to Open, so m_Flex is
    // checked only after it.
    editor->OnClose(close);
    EXPECT_EQ(5, m_Flex[1]);
    EXPECT_EQ(1, m_Flex[2]);
    EXPECT_EQ(2, m_Flex[0]);
    EXPECT_EQ(40, m_Flex[3]);

    // A version the reader does not know changes nothing.
    const tsSoftpatchTables before = m_Tables;
    // The config line would set channel 3 to HTP if it were applied, so unchanged tables show that
    // the version is checked before any row is written.
    Write(path, "<softpatch_template version=\"4.2\"><config channel=\"3\" mode=\"htp\"/>"
                "</softpatch_template>");
    EXPECT_FALSE(editor->LoadTemplateFile(path));
    EXPECT_EQ(before, m_Tables);
}
