/*
 * Drives the fixture-matching dialog against a small fake library and checks its text splitting,
 * row colours, tree, match and unmatch, delayed search, and its use while a show loads. The dialog
 * keeps two parallel arrays: the imported names, with a prefix on matched ones, and the library
 * entry picked for each. Tests select a row and a tree node, call MatchSelected, then read the
 * arrays and the messages caught by the fake library's sink. The last test has the fixture loader
 * open the dialog modally and answers it from a timer.
 */
#include "Dialog/tsPickFixtures.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>

#include "TessraObjects/Fixtures/tsFixture.h"
#include "support/WxTest.h"
#include "tessra/common/TessraObjects/FixtureFakes.h"

using namespace testing_support;

namespace
{
// Short form of the prefix that marks an imported name as matched, so expected strings stay in
// step with the dialog's own constant.
const wxString& P()
{
    return tsPickFixtures::MatchPrefix();
}

// Holds the dialog under test in m_Dialog, which the helpers below read, so a test must set it
// before calling Tree, Node or SelectRow.
class tsPickFixturesTest : public WxGuiTest
{
protected:
    // Destroy on a top-level window is deferred to idle time, so events are pumped to let the
    // deletion happen inside this test. The picker is static and would otherwise stay installed
    // for later tests.
    void TearDown() override
    {
        if (m_Dialog != nullptr)
        {
            m_Dialog->Destroy();
            PumpEvents(20);
        }
        tsFixture::SetPicker(nullptr);
    }
    // Names and picks are parallel: picks[i] is the library entry matched to names[i], empty for
    // an unmatched name. The dialog is shown modeless, so the test keeps control.
    tsPickFixtures& Make(const wxArrayString& names, const wxArrayString& picks)
    {
        m_Dialog = new tsPickFixtures(nullptr, "Pick Fixtures", names, picks, false);
        m_Dialog->Show();
        return *m_Dialog;
    }
    /// The tree as "label(child,child)" text, with "+" after an expanded node.
    wxString Tree(wxTreeItemId node) const
    {
        wxTreeCtrl* tree = m_Dialog->GetLibraryTree();
        wxString text = tree->GetItemText(node);
        // A leaf returns its bare label, which ends the recursion; only nodes with children get
        // brackets.
        if (!tree->ItemHasChildren(node))
        {
            return text;
        }
        text += tree->IsExpanded(node) ? "+(" : "(";
        wxTreeItemIdValue cookie;
        bool first = true;
        for (wxTreeItemId c = tree->GetFirstChild(node, cookie); c.IsOk();
             c = tree->GetNextChild(node, cookie))
        {
            text += (first ? "" : ",") + Tree(c);
            first = false;
        }
        return text + ")";
    }
    /// The tree node with that label, searched depth first.
    wxTreeItemId Node(const wxString& label, wxTreeItemId from = wxTreeItemId()) const
    {
        wxTreeCtrl* tree = m_Dialog->GetLibraryTree();
        // An invalid start item means the search begins at the root. The label must match exactly,
        // so a mode is found as "Standard (4)", not "Standard".
        if (!from.IsOk())
        {
            from = m_Dialog->GetRootNode();
        }
        if (tree->GetItemText(from) == label)
        {
            return from;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(from, cookie); c.IsOk();
             c = tree->GetNextChild(from, cookie))
        {
            if (wxTreeItemId found = Node(label, c); found.IsOk())
            {
                return found;
            }
        }
        return {};
    }
    void SelectRow(long row)
    {
        // Selects through the control rather than by a click, then pumps so that pending events
        // are handled before the test reads the dialog.
        m_Dialog->GetImportedList()->SetItemState(row, wxLIST_STATE_SELECTED,
                                                  wxLIST_STATE_SELECTED);
        PumpEvents(10);
    }

    fixture_fakes::TestLibrary m_Library;
    tsPickFixtures* m_Dialog = nullptr;
};
} // namespace

TEST(tsPickFixturesSplit, CutsAtEverySeparatorAndDropsAnEmptyRest)
{
    struct Case
    {
        const char* text;
        const char* joined; ///< pieces joined by "|"
    };
    // An empty piece in the middle is kept, as in "Test||(1)", but an empty one after the last
    // separator is dropped: "Test~~~Dimmer~~~" gives two pieces, not three.
    const Case cases[] = {
        {"Test~~~Spot~~~Standard~~~(4)", "Test|Spot|Standard|(4)"},
        {"Test~~~~~~(1)", "Test||(1)"},
        {"Test~~~Dimmer~~~", "Test|Dimmer"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The 0 turns off wxJoin's escape character, so the pieces are joined exactly as they are.
        EXPECT_EQ(wxJoin(tsPickFixtures::SplitEntry(c.text, "~~~"), '|', 0), c.joined);
    }
}

TEST_F(tsPickFixturesTest, ShowsNamesByMatchStateAndTheLibraryByManufacturer)
{
    // The first name has no prefix and an empty pick, so its row is red; the second has both and
    // is green. The "?" between the parts of an entry is shown as a space.
    Make(wxSplit("Old?Lamp X," + P() + "Known", ','), wxSplit(",Test?Dimmer?", ','));
    wxListCtrl* list = m_Dialog->GetImportedList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0), "Old Lamp X");
    EXPECT_EQ(list->GetItemTextColour(0), wxColour(255, 0, 0));
    EXPECT_EQ(list->GetItemText(1), "Known");
    EXPECT_EQ(list->GetItemTextColour(1), wxColour(0, 255, 0));
    EXPECT_EQ(m_Dialog->GetStatusLabel()->GetLabel(), "No fixture selected");
    // Only the root starts expanded. Dimmer has no mode level and is a leaf itself, while Spot and
    // Bar hold their modes as children.
    EXPECT_EQ(Tree(m_Dialog->GetRootNode()),
              "Manufacturers+(Test(Dimmer (1),Spot(Standard (4)),Bar(3 Cells (5))))");

    SelectRow(1);
    // The pick "Test?Dimmer?" ends in an empty mode, and its last "?" becomes the trailing space.
    EXPECT_EQ(m_Dialog->GetStatusLabel()->GetLabel(), "Matched to: Test Dimmer ");
}

TEST_F(tsPickFixturesTest, MatchAndUnmatchSetTheTargetsOrSayWhatIsMissing)
{
    Make(wxSplit("Old Lamp,Old?Lamp," + P() + "Known", ','), wxSplit(",,Test?Dimmer?", ','));
    wxTreeCtrl* tree = m_Dialog->GetLibraryTree();

    // Each failed attempt gets one step further: no row, then a row but no tree node, then a node
    // that has children. The imported row is checked first, since neither is selected here and the
    // message names the imported fixture.
    m_Dialog->MatchSelected(true);
    SelectRow(1);
    tree->Unselect();
    m_Dialog->MatchSelected(true);
    tree->SelectItem(Node("Spot"));
    m_Dialog->MatchSelected(true);
    tree->SelectItem(Node("Test"));
    m_Dialog->MatchSelected(true);
    // Unmatching a row that has no match shows no message, which is why four messages are expected
    // from five calls.
    m_Dialog->MatchSelected(false);
    const auto& shown = m_Library.m_Sink.Shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "No Imported Fixture Selected");
    EXPECT_EQ(shown[1].text, "No Library Fixture Selected");
    EXPECT_EQ(shown[2].text, "Please make sure to have a fixture selected instead of a root item")
        << "a fixture with modes";
    EXPECT_EQ(shown[3].text, shown[2].text) << "a manufacturer";
    EXPECT_EQ(wxJoin(m_Dialog->pickedFixtures, '|', 0), "||Test?Dimmer?");
    EXPECT_EQ(m_Dialog->unknowFixtures[1], "Old?Lamp") << "unmatch on a red row changes nothing";

    // Row 1 looks like row 0: the first of them is matched.
    SelectRow(1);
    // The stored target is built from the tree path without the bracketed number: Test, Spot,
    // "Standard (4)" becomes "Test?Spot?Standard".
    tree->SelectItem(Node("Standard (4)"));
    m_Dialog->MatchSelected(true);
    EXPECT_EQ(wxJoin(m_Dialog->unknowFixtures, '|', 0), P() + "Old Lamp|Old?Lamp|" + P() + "Known");
    EXPECT_EQ(wxJoin(m_Dialog->pickedFixtures, '|', 0), "Test?Spot?Standard||Test?Dimmer?");

    // A green row keeps its single prefix and gets the new target; Unmatch empties it.
    SelectRow(2);
    tree->SelectItem(Node("Dimmer (1)"));
    m_Dialog->MatchSelected(true);
    // The row is matched a second time, to a different node, so a prefix added twice would show up
    // in the name below.
    SelectRow(2);
    tree->SelectItem(Node("3 Cells (5)"));
    m_Dialog->MatchSelected(true);
    EXPECT_EQ(m_Dialog->unknowFixtures[2], P() + "Known");
    EXPECT_EQ(m_Dialog->pickedFixtures[2], "Test?Bar?3 Cells");
    SelectRow(0);
    // Unmatch undoes both halves of a match: it strips the prefix and empties the pick, and the
    // row turns red again.
    m_Dialog->MatchSelected(false);
    EXPECT_EQ(m_Dialog->unknowFixtures[0], "Old Lamp");
    EXPECT_EQ(m_Dialog->pickedFixtures[0], "");
    EXPECT_EQ(m_Dialog->GetImportedList()->GetItemTextColour(0), wxColour(255, 0, 0));
    EXPECT_EQ(m_Library.m_Sink.Shown().size(), 4u);
}

TEST_F(tsPickFixturesTest, SearchFiltersTheTreeAfterThePause)
{
    Make(wxArrayString(), wxArrayString());
    struct Case
    {
        const char* text;
        const char* tree;
    };
    // A filter keeps the matching nodes with their ancestors and expands the path to them,
    // ignoring case: "DIM" finds Dimmer. With no hit the bare root remains, and an empty text
    // brings back the full tree with only the root expanded.
    const Case cases[] = {
        {"(4)", "Manufacturers+(Test+(Spot+(Standard (4))))"},
        {"DIM", "Manufacturers+(Test+(Dimmer (1)))"},
        {"zzz", "Manufacturers"},
        {"", "Manufacturers+(Test(Dimmer (1),Spot(Standard (4)),Bar(3 Cells (5))))"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // ChangeValue sends no text event, so the test sends one itself, as typing would.
        m_Dialog->GetSearchField()->ChangeValue(c.text);
        wxCommandEvent typed(wxEVT_TEXT, tsPickFixtures::SearchId);
        typed.SetEventObject(m_Dialog->GetSearchField());
        m_Dialog->GetSearchField()->GetEventHandler()->ProcessEvent(typed);
        // The event only starts the pause; the tree is compared once the search is no longer
        // pending.
        EXPECT_TRUE(m_Dialog->IsSearchPending());
        ASSERT_TRUE(PumpUntil([this] { return !m_Dialog->IsSearchPending(); }, 5000));
        PumpEvents(10);
        EXPECT_EQ(Tree(m_Dialog->GetRootNode()), c.tree);
    }
    m_Dialog->MatchSelected(true);
    ASSERT_EQ(m_Library.m_Sink.Shown().size(), 1u);
    EXPECT_EQ(m_Library.m_Sink.Shown()[0].text, "No Imported Fixture Selected");
}

// The show loader asks through the dialog; the user's pick binds the fixture of the unknown type.
TEST_F(tsPickFixturesTest, AShowNamingAnUnknownTypeLoadsItWithThePickedType)
{
    fixture_fakes::FakeContext context;
    const char* show = "<Fixtures>"
                       "<Fixture><Generic ID=\"5\" Name=\"B\" Manufacturer=\"Old\" Type=\"Lamp\""
                       " Mode=\"X\"/></Fixture>"
                       "</Fixtures>";
    wxXmlDocument doc;
    wxStringInputStream in(show);
    ASSERT_TRUE(doc.Load(in));
    wxArrayString asked;
    // The load below blocks in the dialog's modal loop, so the answers have to come from a timer
    // that fires inside that loop.
    wxTimer script;
    script.Bind(wxEVT_TIMER,
                [this, &asked, &script](wxTimerEvent&)
                {
                    tsPickFixtures* dialog = nullptr;
                    for (wxWindow* w : wxTopLevelWindows)
                    {
                        auto* d = dynamic_cast<tsPickFixtures*>(w);
                        if (d != nullptr && d->IsModal())
                        {
                            dialog = d;
                        }
                    }
                    // The dialog is not up yet; the next run looks again.
                    if (dialog == nullptr)
                    {
                        return;
                    }
                    // Stopped before answering, because SelectRow pumps events and another run
                    // could otherwise enter this handler again.
                    script.Stop();
                    // Lent to the fixture so that SelectRow and Node work on this dialog. It is
                    // cleared before the dialog ends, since TearDown would otherwise destroy a
                    // window this test did not create.
                    m_Dialog = dialog;
                    asked = dialog->unknowFixtures;
                    EXPECT_EQ(dialog->GetTitle(), "Could not find some Fixtures");
                    SelectRow(0);
                    dialog->GetLibraryTree()->SelectItem(Node("Standard (4)"));
                    dialog->MatchSelected(true);
                    m_Dialog = nullptr;
                    // Cancel keeps the matches made.
                    dialog->EndModal(wxID_CANCEL);
                });
    script.Start(50);
    tsFixture::SetPicker(&tsPickFixtures::PickForShow);
    // Returns only after the handler above has ended the dialog.
    tsFixture::LoadFixturesFromXml(doc.GetRoot(), context.m_Pool);
    script.Stop();
    // The loader asks for the unknown type by manufacturer, type and mode joined with spaces, not
    // by the fixture's own name "B".
    EXPECT_EQ(wxJoin(asked, '|', 0), "Old Lamp X");
    tsFixture* loaded = nullptr;
    for (kbObjectWithProperties* o : context.m_Pool.GetObjects())
    {
        loaded = dynamic_cast<tsFixture*>(o);
    }
    ASSERT_NE(loaded, nullptr);
    // The fixture is bound to the picked library mode and takes its type from there, but keeps its
    // name from the show.
    EXPECT_EQ(loaded->GetLibraryFixture(), m_Library.Find("Spot", "Standard"));
    EXPECT_EQ(loaded->GetFixtureName(), "B");
    EXPECT_EQ(loaded->GetValueText("GenericType"), "Spot");
}
