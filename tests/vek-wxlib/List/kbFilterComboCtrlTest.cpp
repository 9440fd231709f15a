/*
 * Drives a real filter box in a shown frame with typed text and synthetic key events, then checks
 * the filter text, suggestions, history and events that come out. Typing starts a countdown and
 * the change event goes out when it ends, so tests that look at suggestions call Settle after
 * typing. Accepting a suggestion, choosing a history row and Alt+Enter report at once instead. The
 * fixture records events on the box's parent panel, and a test clears the record where earlier
 * typing has already added to it.
 */
#include "List/kbFilterComboCtrl.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "List/kbFilterEvents.h"
#include "List/wxListViewComboPopup.h"
#include "support/WxTest.h"
#include "vek-wxlib/PropertyGridBaseClasses/GridTestKit.h"

using gridtest::Thing;
using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
class FilterComboTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // Odd IDs are named "A" and even ones "B", so m_Things[0] and [2] match "A" while [1] and
        // [3] match "B".
        for (unsigned i = 1; i <= 4; ++i)
        {
            m_Things.push_back(std::make_unique<Thing>(i, i % 2 ? "A" : "B"));
            m_Objects.push_back(m_Things.back().get());
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "filter", wxDefaultPosition, wxSize(500, 100));
        m_Owner = new wxPanel(m_Frame);
        m_Owner->Bind(kbEVT_FILTER_CHANGED,
                      [this](wxCommandEvent& e) { changedIds.push_back(e.GetId()); });
        m_Owner->Bind(kbEVT_FILTER_ENTER,
                      [this](wxCommandEvent& e) { entered.push_back(e.GetString()); });
        m_Box = new kbFilterComboCtrl(m_Owner, 77, &m_Objects, wxString(), true, true);
        m_Box->SetSize(400, 30);
        m_Frame->Show();
        m_Box->m_Text->SetFocus();
    }
    // A skipped SetUp leaves m_Frame null. Destroy only schedules a top-level window for deletion,
    // so the events are pumped here to let the box go before the objects it points to.
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            PumpEvents(0);
        }
    }
    // WriteText raises wxEVT_TEXT as typing does and so starts the countdown; ChangeValue, which
    // the tests use to empty the box, raises none.
    void Type(const wxString& text) { m_Box->m_Text->WriteText(text); }
    // Hands the event straight to the text control's handlers, so no window needs the real
    // keyboard focus for it.
    void Key(int code, bool shift = false, bool alt = false)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.SetShiftDown(shift);
        e.SetAltDown(alt);
        e.SetEventObject(m_Box->m_Text);
        m_Box->m_Text->GetEventHandler()->ProcessEvent(e);
    }
    /// Waits for the countdown to run out.
    void Settle()
    {
        PumpUntil([this] { return !m_Box->IsCountdownRunning(); }, 1000);
        PumpEvents(0);
    }
    wxString Text() const { return m_Box->m_Text->GetValue(); }

    std::vector<std::unique_ptr<Thing>> m_Things;
    // Raw pointers into m_Things, which keeps ownership.
    kbObjectWithPropertiesPool m_Objects;
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Owner = nullptr;
    kbFilterComboCtrl* m_Box = nullptr;
    // Tells the senders apart: the countdown and ReapplyFilter send the box's own ID, 77, while an
    // accepted suggestion, Alt+Enter and a chosen history row send wxID_ANY.
    std::vector<int> changedIds;
    std::vector<wxString> entered;
};
} // namespace

TEST_F(FilterComboTest, FixedAndTypedTextsJoinTypedFirst)
{
    struct Case
    {
        const char* fixed;
        const char* typed;
        const char* filter;
    };
    // Typed text is trimmed and put before the fixed filter; the comma appears only when both
    // parts have text.
    const Case cases[] = {
        {"GenericDescription==Fixture", "  Name==A ", "Name==A,GenericDescription==Fixture"},
        {"", "  Name==A ", "Name==A"},
        {"GenericDescription==Fixture", "", "GenericDescription==Fixture"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        m_Box->m_FixedFilter = c.fixed;
        m_Box->SetFilterText(c.typed);
        EXPECT_EQ(m_Box->GetFilterText(), c.filter);
    }
    m_Box->AddColumn("Name", "GenericName");
    m_Box->m_FixedFilter.clear();
    m_Box->SetFilterText("A");
    EXPECT_EQ(m_Box->ApplyFilter().size(), 2u);
    kbObjectWithPropertiesPool into;
    m_Box->GetFilteredObjects(into);
    EXPECT_EQ(into.size(), 2u);
}

TEST_F(FilterComboTest, SuggestionsCycleWithUpAndDownAndIgnoreCase)
{
    m_Box->AddColumn("Name", "GenericName");
    m_Box->AddColumn("Note", "GenericNote");
    Type("n");
    Settle();
    EXPECT_EQ(m_Box->GetSuggestion(), "ame");
    EXPECT_EQ(Text(), "name");
    EXPECT_EQ(m_Box->GetTypedLength(), 1);
    EXPECT_EQ(m_Box->m_Text->GetInsertionPoint(), 1);
    EXPECT_EQ(m_Box->GetFilterText(), "n"); // the suggestion is not part of the filter
    // The matches are Name and Note, in the order the columns were added: up moves from "ame" to
    // "ote", and a second up wraps round to "ame".
    Key(WXK_UP);
    Settle();
    EXPECT_EQ(m_Box->GetSuggestion(), "ote");
    Key(WXK_UP);
    Settle();
    EXPECT_EQ(m_Box->GetSuggestion(), "ame");
    Key(WXK_DOWN);
    Settle();
    EXPECT_EQ(m_Box->GetSuggestion(), "ote"); // down from the first goes to the last

    m_Box->m_Text->ChangeValue("");
    // The typed letters keep their case and the suggestion adds the rest of the label: "NA" plus
    // "me" from "Name".
    Type("NA");
    Settle();
    EXPECT_EQ(m_Box->GetSuggestion(), "me");
    EXPECT_EQ(Text(), "NAme");
}

TEST_F(FilterComboTest, RightAcceptsAndLeftRejectsTheSuggestion)
{
    m_Box->AddColumn("Name", "GenericName");
    Type("Na");
    Settle();
    ASSERT_EQ(m_Box->GetSuggestion(), "me");
    // Drops the event that the countdown sent for "Na", leaving just the one from accepting.
    changedIds.clear();
    Key(WXK_RIGHT);
    EXPECT_TRUE(m_Box->GetSuggestion().empty());
    EXPECT_EQ(m_Box->GetFilterText(), "Name");
    EXPECT_EQ(changedIds, std::vector<int>{wxID_ANY});

    m_Box->m_Text->ChangeValue("");
    Type("Nam");
    Settle();
    ASSERT_EQ(m_Box->GetSuggestion(), "e");
    Key(WXK_LEFT);
    EXPECT_EQ(Text(), "Nam");
    EXPECT_TRUE(m_Box->GetSuggestion().empty());
    // Left also moves the caret: it stood at 3, after "Nam", and ends at 2.
    EXPECT_EQ(m_Box->m_Text->GetInsertionPoint(), 2);
}

TEST_F(FilterComboTest, EnterCommitsToAHistoryOfTwentyThatStillCompletesOlderTexts)
{
    Type("abc");
    Key(WXK_RETURN);
    EXPECT_EQ(Text(), "abc");
    ASSERT_FALSE(m_Box->GetHistory().empty());
    EXPECT_EQ(m_Box->GetHistory()[0], "abc");
    EXPECT_TRUE(m_Box->IsCountdownRunning());
    // With "abc" these make 21 texts, one over the limit, so the oldest leaves the history but
    // stays among the completions.
    for (int i = 1; i <= 20; ++i)
    {
        m_Box->AddToHistory(wxString::Format("text%02d", i));
    }
    EXPECT_EQ(m_Box->GetHistory().size(), 20u);
    EXPECT_EQ(m_Box->GetHistory().Index("abc"), wxNOT_FOUND);
    EXPECT_NE(m_Box->GetCompletions().Index("abc"), wxNOT_FOUND);
    EXPECT_EQ(m_Box->GetPopup()->GetItemCount(), 20);
    EXPECT_EQ(m_Box->GetPopup()->GetItemText(0), "text20");
    // The text is trimmed before the comparison, so it matches the existing "text05", which moves
    // to the front instead of being added twice.
    m_Box->AddToHistory(" text05 ");
    EXPECT_EQ(m_Box->GetHistory().size(), 20u);
    EXPECT_EQ(m_Box->GetHistory()[0], "text05");
    EXPECT_EQ(m_Box->GetPopup()->GetItemText(0), "text05");
    m_Box->AddToHistory("   ");
    EXPECT_EQ(m_Box->GetHistory()[0], "text05");
}

TEST_F(FilterComboTest, CountdownSendsOnceAndOnlyForAChangeRefreshAlwaysSends)
{
    // Two changes within one countdown give a single event.
    Type("I");
    Type("D");
    Settle();
    EXPECT_EQ(changedIds, std::vector<int>{77});
    m_Box->ReapplyFilter();
    EXPECT_EQ(changedIds, (std::vector<int>{77, 77}));
    // A countdown that ends on the same text sends nothing.
    wxCommandEvent text(wxEVT_TEXT, kbFilterComboCtrl::kTextId);
    m_Box->GetEventHandler()->ProcessEvent(text);
    Settle();
    EXPECT_EQ(changedIds.size(), 2u);
}

TEST_F(FilterComboTest, ValuePrefixExtractsTheValue)
{
    struct Case
    {
        const char* prefix;
        int length;
        const char* text;
        const char* value;
    };
    // A length of -1 takes the value up to the next space, 4 takes four characters ("1234"), and
    // 40 stops at the end of the text. Without the prefix, the text comes back whole.
    const Case cases[] = {
        {"UID: ", -1, "UID: 1234:5678 Spot", "1234:5678"},
        {"UID: ", 4, "UID: 1234:5678 Spot", "1234"},
        {"UID: ", 40, "UID: 12", "12"},
        {"UID: ", -1, "1234:5678 Spot", "1234:5678 Spot"},
        {"", -1, "UID: 1234", "UID: 1234"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_Box->SetValuePrefix(c.prefix, c.length);
        EXPECT_EQ(m_Box->ExtractValue(c.text), c.value);
    }
    m_Box->SetValuePrefix("UID: ", -1);
    Type("UID: 1234:5678 Spot");
    Settle();
    EXPECT_EQ(Text(), "1234:5678");
}

TEST_F(FilterComboTest, ShiftEnterSendsTheTextAltEnterSelectsTheMatches)
{
    m_Box->AddColumn("Name", "GenericName");
    Type("B");
    Settle();
    Key(WXK_RETURN, true);
    EXPECT_EQ(entered, std::vector<wxString>{"B"});
    changedIds.clear();
    // Alt+Enter sends the change at once but leaves selecting to the next ApplyFilter, which marks
    // the "B" objects, m_Things[1] and [3]. The request is then used up.
    Key(WXK_RETURN, false, true);
    EXPECT_EQ(changedIds, std::vector<int>{wxID_ANY});
    m_Box->ApplyFilter();
    EXPECT_FALSE(m_Things[0]->IsSelected());
    EXPECT_TRUE(m_Things[1]->IsSelected());
    EXPECT_TRUE(m_Things[3]->IsSelected());
    m_Things[1]->SetSelected(false);
    m_Box->ApplyFilter(); // once only
    EXPECT_FALSE(m_Things[1]->IsSelected());
}

TEST_F(FilterComboTest, ChosenHistoryRowBecomesTheFilterAnEmptyListJustCloses)
{
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    m_Box->GetPopup()->ChooseRow(click); // no rows: nothing happens
    EXPECT_TRUE(changedIds.empty());
    m_Box->AddToHistory("Name==A");
    // The row comes from the list's selection, as the click event carries no position.
    m_Box->GetPopup()->Select(0);
    m_Box->GetPopup()->ChooseRow(click);
    EXPECT_EQ(Text(), "Name==A");
    EXPECT_EQ(m_Box->GetFilterText(), "Name==A");
    EXPECT_EQ(changedIds, std::vector<int>{wxID_ANY});
    EXPECT_EQ(m_Box->GetPopup()->GetStringValue(), "Name==A");
}
