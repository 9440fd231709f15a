/*
 * Drives a list control whose rows carry pointers to objects, and checks that the selection in the
 * control and the selected state of the objects stay in step through sorting, deleting, keys and
 * mouse modifiers. Rows are added together with their objects, and user input is imitated by
 * events handed straight to the list's event handler, which runs before the call returns. Results
 * are read from both sides: item states from the control, and flags or recorded calls from the
 * objects.
 */
#include "List/kbBaseListPropertyGrid.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "Object/kbObjectEvents.h"
#include "support/WxTest.h"
#include "vek-wxlib/PropertyGridBaseClasses/GridTestKit.h"

using gridtest::Thing;

namespace
{
/// Records the third flag of every selection change.
class Flagged : public Thing
{
public:
    Flagged(unsigned id, const wxString& name) : Thing(id, name) {}
    // Notes the flag and then passes the call on, so the object is still selected and its
    // listeners are still told.
    void SetSelected(bool select, bool notify, bool third) override
    {
        thirds.push_back(third);
        Thing::SetSelected(select, notify, third);
    }
    std::vector<bool> thirds;
};

class BaseListTest : public testing_support::WxFrameTest
{
protected:
    void SetUp() override
    {
        WxFrameTest::SetUp();
        // A skip raised in the base SetUp leaves just that function, so it has to be checked here
        // before the frame is used to build the list.
        if (IsSkipped())
        {
            return;
        }
        // The frame owns the list as its child window and deletes it, so the test keeps a plain
        // pointer.
        m_List = new kbBaseListPropertyGrid(m_Frame, wxID_ANY);
        m_List->InsertColumn(0, "ID");
        m_List->InsertColumn(1, "Name");
        m_Frame->Show();
    }
    Flagged& Row(unsigned id, const wxString& name)
    {
        // The row stores the object's address. Each object has its own allocation, so the address
        // and the returned reference stay valid when the vector grows.
        m_Things.push_back(std::make_unique<Flagged>(id, name));
        Flagged& t = *m_Things.back();
        const long row = m_List->InsertItem(m_List->GetItemCount(), wxString::Format("%u", id));
        m_List->SetItem(row, 1, name);
        m_List->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&t));
        return t;
    }
    // Reads the ids from the objects behind the rows, not from the cell text, so it shows whether
    // the row data moved along with the sort.
    std::vector<unsigned> Order() const
    {
        std::vector<unsigned> ids;
        for (long row = 0; row < m_List->GetItemCount(); ++row)
        {
            ids.push_back(static_cast<Thing*>(m_List->GetRowObject(row))->m_Id.GetValue());
        }
        return ids;
    }
    void ClickHeading(int column)
    {
        wxListEvent e(wxEVT_LIST_COL_CLICK, m_List->GetId());
        e.m_col = column;
        m_List->GetEventHandler()->ProcessEvent(e);
    }
    void Key(int code, bool ctrl)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.SetControlDown(ctrl);
        m_List->GetEventHandler()->ProcessEvent(e);
    }
    // A bare movement is enough to hand the list the state of Ctrl and Shift; no button is
    // involved.
    void Mouse(bool ctrl, bool shift)
    {
        wxMouseEvent e(wxEVT_MOTION);
        e.SetControlDown(ctrl);
        e.SetShiftDown(shift);
        m_List->GetEventHandler()->ProcessEvent(e);
    }

    std::vector<std::unique_ptr<Flagged>> m_Things;
    kbBaseListPropertyGrid* m_List = nullptr;
};
} // namespace

TEST_F(BaseListTest, HeadingClicksFlipOneSharedDirection)
{
    Row(2, "b");
    Row(3, "a");
    Row(1, "c");
    // Column -1 keeps the sort column in use, which on this fresh list is the ID: 2, 3, 1 becomes
    // 1, 2, 3.
    m_List->Sort(-1, true);
    EXPECT_EQ(Order(), (std::vector<unsigned>{1, 2, 3}));
    ClickHeading(0);
    EXPECT_EQ(Order(), (std::vector<unsigned>{3, 2, 1})); // first click: descending
    ClickHeading(0);
    EXPECT_EQ(Order(), (std::vector<unsigned>{1, 2, 3}));
    ClickHeading(1); // another heading: the shared flag flips again
    const std::vector<unsigned> byName = Order();
    EXPECT_EQ(m_List->m_SortColumn, 1);
    m_List->Sort(-1, !m_List->m_SortAscending);
    // The order is compared with the reverse of the one recorded after the click, so the check
    // holds for either direction. It needs distinct names, since equal ones need not swap places.
    EXPECT_EQ(Order(), (std::vector<unsigned>(byName.rbegin(), byName.rend())));
}

TEST_F(BaseListTest, SelectionMovesWithTheObjectsWhenSorted)
{
    Row(2, "b");
    Thing& three = Row(3, "a");
    Row(1, "c");
    // Row 1 holds object 3. After sorting by ID that object is in row 2, so the highlight has to
    // move there and leave row 1, which now holds object 2.
    m_List->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(three.IsSelected());
    m_List->Sort(0, true);
    EXPECT_EQ(m_List->GetItemState(2, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(m_List->GetItemState(1, wxLIST_STATE_SELECTED), 0);
    EXPECT_EQ(m_List->GetSelectedItemCount(), 1);
}

TEST_F(BaseListTest, MissingPropertyOrUnknownColumnComparesEqual)
{
    Thing a(1, "x");
    Thing b(2, "y", 0, false);
    EXPECT_EQ(kbBaseListPropertyGrid::CompareItems(&a, &b, "IP Address", true), 0);
    EXPECT_EQ(kbBaseListPropertyGrid::CompareItems(&a, &b, "", true), 0);
    // Ids 1 and 2 give -1 ascending, and descending just turns the sign. Where there is nothing to
    // compare, as with an empty label or a null object, the result is 0 in both senses.
    EXPECT_EQ(kbBaseListPropertyGrid::CompareItems(&a, &b, "ID", true), -1);
    EXPECT_EQ(kbBaseListPropertyGrid::CompareItems(&a, &b, "ID", false), 1);
    EXPECT_EQ(kbBaseListPropertyGrid::CompareItems(&a, nullptr, "ID", true), 0);

    m_List->InsertColumn(9, "Far"); // beyond the labels: a control column without label
    EXPECT_EQ(m_List->GetColumnCount(), 3);
    EXPECT_EQ(m_List->m_ColumnLabels.size(), 2u);
    // The labels become ID, Middle, Name, and deleting column 1 moves Name back to index 1. The
    // labels have to shift with the columns, because sorting goes by label.
    m_List->InsertColumn(1, "Middle");
    EXPECT_EQ(m_List->m_ColumnLabels[1], "Middle");
    EXPECT_TRUE(m_List->DeleteColumn(1));
    EXPECT_EQ(m_List->m_ColumnLabels[1], "Name");
}

TEST_F(BaseListTest, CtrlASelectsEveryRowsObjectAndPlainAPassesOn)
{
    Key('A', true); // empty list: nothing
    Thing& a = Row(1, "a");
    Thing& b = Row(2, "b");
    std::vector<wxObject*> selected;
    wxEvtHandler listener;
    listener.Bind(kbEVT_OBJECT_SELECTED,
                  [&](wxCommandEvent& e) { selected.push_back(e.GetEventObject()); });
    // The listener hears of an object's selection only after being added as a reference to it.
    a.AddReference(&listener);
    b.AddReference(&listener);
    Key('A', false);
    EXPECT_TRUE(selected.empty());
    Key('A', true);
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
    EXPECT_EQ(selected, (std::vector<wxObject*>{&a, &b}));
    // The listener is a local and the objects belong to the test class, so they outlive it.
    // Without the removal they would keep a pointer to a destroyed handler.
    a.RemoveReference(&listener);
    b.RemoveReference(&listener);
}

TEST_F(BaseListTest, ThirdFlagFollowsTheModifiersOfTheLastMouseEvent)
{
    Flagged& a = Row(1, "a");
    struct Case
    {
        bool ctrl;
        bool shift;
        bool selectFlag;
        bool deselectFlag;
    };
    // Ctrl sets the flag both when selecting and when deselecting, Shift only when selecting, and
    // no modifier leaves it false.
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, true},
        {false, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ctrl * 2 + c.shift);
        // The recorded flags pile up over the cases, so they are cleared for the first entry to
        // belong to this one.
        a.thirds.clear();
        Mouse(c.ctrl, c.shift);
        m_List->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        m_List->SetItemState(0, 0, wxLIST_STATE_SELECTED);
        // One call each is expected for selecting and deselecting, but more are allowed, so the
        // test looks at the first and the last. The assertion also guards front and back, which
        // must not be used on an empty vector.
        ASSERT_GE(a.thirds.size(), 2u);
        EXPECT_EQ(a.thirds.front(), c.selectFlag);
        EXPECT_EQ(a.thirds.back(), c.deselectFlag);
        EXPECT_FALSE(a.IsSelected());
    }
}

TEST_F(BaseListTest, DeletingARowDeselectsItsObjectOnlyWhenAsked)
{
    Thing& a = Row(1, "a");
    Thing& b = Row(2, "b");
    a.SetSelected(true);
    b.SetSelected(true);
    EXPECT_TRUE(m_List->DeleteItem(0, false));
    EXPECT_TRUE(a.IsSelected());
    // After the first deletion b has moved up to row 0, so the same index now removes b.
    EXPECT_TRUE(m_List->DeleteItem(0, true));
    EXPECT_FALSE(b.IsSelected());
    EXPECT_EQ(m_List->GetItemCount(), 0);
}

TEST_F(BaseListTest, ActivatingARowOpensItsObjectsViewAndDeselectAllReachesObjects)
{
    Thing& a = Row(1, "a");
    Row(2, "b");
    // This row gets no object pointer, so the activation and selection below also meet a row with
    // nothing behind it.
    m_List->InsertItem(2, "no object");
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, m_List->GetId());
    e.m_itemIndex = 0;
    m_List->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(a.opened, 1);
    e.m_itemIndex = 2;
    m_List->GetEventHandler()->ProcessEvent(e); // a row without object: nothing

    for (long row = 0; row < 3; ++row)
    {
        m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    EXPECT_TRUE(a.IsSelected());
    m_List->DeselectAll();
    EXPECT_EQ(m_List->GetSelectedItemCount(), 0);
    EXPECT_FALSE(a.IsSelected());
}

TEST_F(BaseListTest, OnlyALeftButtonReleaseTravelsUpToTheParents)
{
    auto* panel = new wxPanel(m_Frame);
    auto* list = new kbBaseList(panel, wxID_ANY);
    std::vector<wxEventType> seen;
    // Mouse events do not travel to parent windows by themselves in wxWidgets, so what the panel
    // sees has been passed on by the list. Listening for both kinds shows that the press is held
    // back and the release arrives exactly once.
    panel->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { seen.push_back(e.GetEventType()); });
    panel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { seen.push_back(e.GetEventType()); });
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    wxMouseEvent up(wxEVT_LEFT_UP);
    list->GetEventHandler()->ProcessEvent(down);
    list->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(seen, std::vector<wxEventType>{wxEVT_LEFT_UP});
}
