#include "List/kbFilterList.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "List/kbBaseListPropertyGrid.h"
#include "List/kbFilterComboCtrl.h"
#include "List/kbFilterEvents.h"
#include "Object/kbPoolFilter.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbUndoController.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"
#include "vek-wxlib/PropertyGridBaseClasses/GridTestKit.h"

using gridtest::Thing;
using testing_support::PumpEvents;
using testing_support::PumpUntil;

namespace
{
/// A frame with a filter list (columns from the objects) over a pool of generated objects,
/// which the pool owns; optionally a property grid that the objects join when selected.
class FilterListTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(900, 700));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        m_List = new kbFilterList(m_Frame, wxID_ANY, &m_Pool);
        m_Grid = new kbPropertyGrid(m_Frame);
        m_Grid->m_UndoController = &m_Undo;
        sizer->Add(m_List, 2, wxEXPAND);
        sizer->Add(m_Grid, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            m_Frame->Destroy();
            PumpEvents(0);
        }
        m_Pool.Clear(false, true, false);
    }
    /// count objects with IDs 1..count; level = id % 3; names "Item <id>".
    void Fill(int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            m_Pool.Add(Make(static_cast<unsigned>(i)));
        }
        m_List->SetColumnsFromObject(m_Pool.GetObjects().front());
        m_List->RefreshList();
    }
    Thing* Make(unsigned id)
    {
        auto* thing = new Thing(id, wxString::Format("Item %u", id), static_cast<int>(id % 3));
        thing->SetOwnerGrid(m_Grid);
        thing->SetUndoController(&m_Undo);
        return thing;
    }
    long Rows() const { return m_List->m_List->GetItemCount(); }
    Thing* RowThing(long row) const
    {
        return static_cast<Thing*>(m_List->m_List->GetRowObject(row));
    }
    void SelectRow(long row)
    {
        m_List->m_List->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    bool ListensTo(const kbObjectWithReference& object) const
    {
        const auto& refs = object.GetReferences();
        return std::find(refs.begin(), refs.end(), m_List) != refs.end();
    }

    kbUndoController m_Undo;
    kbPool m_Pool;
    wxFrame* m_Frame = nullptr;
    kbFilterList* m_List = nullptr;
    kbPropertyGrid* m_Grid = nullptr;
};
} // namespace

TEST_F(FilterListTest, TypedFilterShowsNineOfAHundredAfterTheCountdown)
{
    Fill(100);
    EXPECT_EQ(Rows(), 100);
    int changes = 0;
    m_Frame->Bind(kbEVT_FILTER_CHANGED,
                  [&](wxCommandEvent& e)
                  {
                      ++changes;
                      e.Skip();
                  });
    m_List->Bind(kbEVT_FILTER_CHANGED,
                 [&](wxCommandEvent& e)
                 {
                     ++changes;
                     e.Skip();
                 });
    wxTextCtrl* text = m_List->m_FilterBox->m_Text;
    text->SetFocus();
    text->WriteText("GenericID<10");
    EXPECT_TRUE(m_List->m_FilterBox->IsCountdownRunning());
    EXPECT_EQ(Rows(), 100); // nothing before the countdown ends
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 9; }, 2000));
    PumpEvents(300);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Rows(), 9);
    for (long row = 0; row < Rows(); ++row)
    {
        EXPECT_LT(RowThing(row)->m_Id.GetValue(), 10u);
    }
    // Rows of objects that left the list are no longer listened to.
    for (kbObjectWithProperties* object : m_Pool.GetObjects())
    {
        const auto* thing = static_cast<Thing*>(object);
        EXPECT_EQ(ListensTo(*thing), thing->m_Id.GetValue() < 10) << thing->m_Id.GetValue();
    }
    testing_support::SaveScreenshot("filter-list-nine-rows", m_Frame);
}

TEST_F(FilterListTest, ThreeSelectedRowsRebuildTheGridOnceAndAnAskFirstEditAsksOnce)
{
    Fill(100);
    m_Grid->UpdateView();
    const int rebuilds = m_Grid->GetRebuildCount();
    SelectRow(0);
    SelectRow(1);
    SelectRow(2);
    EXPECT_EQ(m_Grid->GetShownObjects().size(), 3u);
    ASSERT_TRUE(PumpUntil([&] { return m_Grid->GetRebuildCount() > rebuilds; }, 1000));
    PumpEvents(250);
    EXPECT_EQ(m_Grid->GetRebuildCount(), rebuilds + 1);
    wxPGProperty* id = m_Grid->GetPropertyByName("GenericID");
    wxPGProperty* description = m_Grid->GetPropertyByName("GenericDescription");
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->IsValueUnspecified());
    EXPECT_EQ(m_Grid->GetUnspecifiedValueText(), "<..>");
    EXPECT_FALSE(description->IsValueUnspecified());
    EXPECT_TRUE(m_Grid->GetPropertyByName("GenericLevel")->IsValueUnspecified());

    testing_support::ScriptedMessageSink sink;
    sink.Answer(wxOK);
    EXPECT_TRUE(m_Grid->ChangePropertyValue("GenericLevel", 42L));
    EXPECT_EQ(sink.Shown().size(), 1u);
    ASSERT_EQ(m_Undo.GetUndoCount(), 1u);
    EXPECT_EQ(m_Undo.GetUndoList().front().size(), 3u);
    for (long row = 0; row < 3; ++row)
    {
        EXPECT_EQ(RowThing(row)->m_Level.GetValue(), 42);
    }
    // The posted change events reach the list, which shows the new values.
    const int levelColumn = m_List->GetShownNames().Index("GenericLevel");
    ASSERT_GE(levelColumn, 0);
    ASSERT_TRUE(
        PumpUntil([&] { return m_List->m_List->GetItemText(0, levelColumn) == "42"; }, 1000));
    PumpEvents(150);
    EXPECT_EQ(m_Grid->GetRebuildCount(), rebuilds + 1); // its own events rebuild nothing
    EXPECT_EQ(m_Grid->GetPropertyByName("GenericLevel")->GetValue().GetLong(), 42);
}

// The bracket's end drops the rows without a word to their objects: a selected row's object
// stays selected, and its new row shows it so.
TEST_F(FilterListTest, PoolUpdateBracketRebuildsTheListOnceAtItsEnd)
{
    Fill(10);
    SelectRow(3);
    Thing* chosen = RowThing(3);
    ASSERT_TRUE(chosen->IsSelected());
    const int before = m_List->GetRebuildCount();
    m_Pool.BeginUpdate();
    EXPECT_TRUE(m_List->IsUpdating());
    for (unsigned id = 11; id <= 15; ++id)
    {
        m_Pool.Add(Make(id));
    }
    kbObjectWithProperties* first = m_Pool.GetObjects().front();
    m_Pool.Remove(first);
    EXPECT_EQ(Rows(), 10); // held back
    EXPECT_EQ(m_List->GetRebuildCount(), before);
    m_Pool.EndUpdate();
    EXPECT_EQ(m_List->GetRebuildCount(), before + 1);
    EXPECT_EQ(Rows(), 14);
    EXPECT_EQ(m_List->m_List->FindObjectRow(first), -1);
    EXPECT_FALSE(ListensTo(*first));
    PumpEvents(100);
    EXPECT_EQ(m_List->GetRebuildCount(), before + 1);
    EXPECT_TRUE(chosen->IsSelected());
    const long row = m_List->m_List->FindObjectRow(chosen);
    ASSERT_GE(row, 0);
    EXPECT_NE(m_List->m_List->GetItemState(row, wxLIST_STATE_SELECTED), 0);
    delete first;
}

TEST_F(FilterListTest, RemoveDeletesTheSelectedObjectsFromThePool)
{
    Fill(12);
    SelectRow(2);
    SelectRow(5);
    SelectRow(7);
    std::unique_ptr<wxMenu> menu = m_List->BuildContextMenu();
    const wxMenuItem* count = menu->FindItem(kbFilterList::kCountLineId);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetItemLabelText(), "12 Items, 3 Selected");
    EXPECT_FALSE(count->IsEnabled());
    EXPECT_NE(menu->FindItem(kbFilterList::kRemoveId), nullptr);
    EXPECT_NE(menu->FindItem(kbFilterList::kPrintId), nullptr);

    m_List->RunMenuCommand(kbFilterList::kRemoveId);
    EXPECT_EQ(m_Pool.GetCount(), 9u);
    EXPECT_EQ(Rows(), 9);
    EXPECT_EQ(m_List->m_List->GetSelectedItemCount(), 0);
    EXPECT_TRUE(m_Grid->GetShownObjects().empty());
    for (kbObjectWithProperties* object : m_Pool.GetObjects())
    {
        EXPECT_FALSE(object->IsSelected());
    }
}

TEST_F(FilterListTest, NoColumnsNoRowsAndAChangeThatMatchesAddsTheRow)
{
    Thing* a = Make(1);
    m_Pool.Add(a);
    EXPECT_EQ(Rows(), 0); // no columns yet
    m_List->SetColumnsFromObject(a);
    m_List->SetFilter("GenericName==Wanted");
    EXPECT_EQ(Rows(), 0);
    Thing* b = Make(2);
    m_Pool.Add(b);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(ListensTo(*b));
    b->m_Name.SetValue("Wanted");
    m_Pool.SendEvent(kbEVT_POOL_CHANGED, b, kbPOOL_OBJECT_CHANGED);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(ListensTo(*b));
    b->m_Name.SetValue("Other");
    b->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 3);
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(ListensTo(*b));
}

namespace
{
/// An object whose first cell carries an image, as a status dot does.
class Imaged : public Thing
{
public:
    using Thing::Thing;
    void FillListItem(const wxString& column, wxListItem& item) override
    {
        Thing::FillListItem(column, item);
        item.SetText(item.GetText() + " *");
        item.SetImage(image);
        item.SetMask(item.GetMask() | wxLIST_MASK_IMAGE);
    }
    int image = 0;
};
} // namespace

// A row is refreshed as it was made: an image and a text that the object fills in itself
// follow a change, as a status dot must follow the status.
TEST_F(FilterListTest, AChangedObjectRefillsItsRowImageAndTexts)
{
    auto* a = new Imaged(1, "Item 1", 0);
    m_Pool.Add(a);
    m_List->SetColumnsFromObject(a);
    m_List->RefreshList();
    ASSERT_EQ(Rows(), 1);
    auto cell = [&](int column)
    {
        wxListItem item;
        item.SetId(0);
        item.SetColumn(column);
        item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
        m_List->m_List->GetItem(item);
        return item;
    };
    EXPECT_EQ(cell(0).GetImage(), 0);
    a->image = 1;
    a->m_Name.SetValue("Renamed");
    a->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 3);
    EXPECT_EQ(cell(0).GetImage(), 1);
    bool renamed = false;
    for (int column = 0; column < m_List->m_List->GetColumnCount(); ++column)
    {
        renamed = renamed || cell(column).GetText() == "Renamed *";
    }
    EXPECT_TRUE(renamed);
}

TEST_F(FilterListTest, DeferredChangesWaitForTheTickEvenHiddenRefreshesAreDropped)
{
    Fill(3);
    m_List->m_DeferUpdates = true;
    m_List->m_UpdateOnlyWhenShown = true;
    m_List->Hide();
    Thing* t = RowThing(0);
    const int nameColumn = m_List->GetShownNames().Index("GenericName");
    t->m_Name.SetValue("Deferred");
    t->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, 3);
    EXPECT_EQ(m_List->GetPendingObjects().size(), 1u);
    EXPECT_NE(m_List->m_List->GetItemText(0, nameColumn), "Deferred");
    ASSERT_TRUE(
        PumpUntil([&] { return m_List->m_List->GetItemText(0, nameColumn) == "Deferred"; }, 1500));
    EXPECT_TRUE(m_List->GetPendingObjects().empty());

    t->m_Name.SetValue("Refreshed");
    t->SendEvent(kbEVT_OBJECT_REFRESH);
    EXPECT_EQ(m_List->m_List->GetItemText(0, nameColumn), "Deferred");
    m_List->Show();
    t->SendEvent(kbEVT_OBJECT_REFRESH);
    EXPECT_EQ(m_List->m_List->GetItemText(0, nameColumn), "Refreshed");
}

// A refresh updates a row on screen at once; a row off screen waits until it is scrolled to,
// and the next update tick writes it (a shown list of thousands of receiving objects would
// otherwise search every row for each refresh).
TEST_F(FilterListTest, RefreshesUpdateRowsOnScreenAtOnceAndOthersWhenScrolledTo)
{
    Fill(300);
    PumpEvents(20);
    kbBaseListPropertyGrid& rows = *m_List->m_List;
    const long page = rows.GetCountPerPage();
    ASSERT_GT(page, 0);
    ASSERT_LT(page + 1, Rows());
    const int nameColumn = m_List->GetShownNames().Index("GenericName");
    struct Case
    {
        long row;
        bool atOnce;
    };
    const Case cases[] = {{0, true}, {page - 1, true}, {Rows() - 1, false}, {page + 10, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        rows.EnsureVisible(0);
        PumpEvents(5);
        Thing* t = RowThing(c.row);
        const wxString name = wxString::Format("Refreshed %ld", c.row);
        t->m_Name.SetValue(name);
        t->SendEvent(kbEVT_OBJECT_REFRESH);
        EXPECT_EQ(rows.GetItemText(c.row, nameColumn) == name, c.atOnce);
        rows.EnsureVisible(c.row);
        EXPECT_TRUE(PumpUntil([&] { return rows.GetItemText(c.row, nameColumn) == name; }, 1500));
    }
}

// A list that updates only when shown makes no rows for objects added while it is hidden
// (each row measures its texts: thousands of them held the window); showing it makes them,
// sorted, without the ones removed meanwhile. A list without the flag adds at once.
TEST_F(FilterListTest, HiddenAdditionsBecomeRowsWhenTheListIsShown)
{
    Fill(3);
    kbBaseListPropertyGrid& rows = *m_List->m_List;
    rows.m_SortColumn = rows.m_ColumnLabels.Index("ID");
    ASSERT_GE(rows.m_SortColumn, 0);
    m_List->RefreshList();
    m_List->m_UpdateOnlyWhenShown = true;
    m_List->Hide();
    std::vector<Thing*> added;
    for (unsigned id = 19; id >= 10; --id)
    {
        added.push_back(Make(id));
        m_Pool.Add(added.back());
    }
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(m_List->GetHiddenAdditions().size(), 10u);
    EXPECT_FALSE(ListensTo(*added[0]));
    Thing* gone = added[4]; // ID 15
    m_Pool.Remove(gone);
    delete gone;
    EXPECT_EQ(m_List->GetHiddenAdditions().size(), 9u);

    m_List->Show();
    EXPECT_TRUE(m_List->GetHiddenAdditions().empty());
    ASSERT_EQ(Rows(), 12);
    std::vector<unsigned> ids;
    for (long row = 0; row < Rows(); ++row)
    {
        ids.push_back(static_cast<unsigned>(RowThing(row)->m_Id.GetValue()));
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 2, 3, 10, 11, 12, 13, 14, 16, 17, 18, 19}));
    EXPECT_TRUE(ListensTo(*added[0]));

    // Shown, or hidden without the flag: the row comes at once.
    m_Pool.Add(Make(30));
    EXPECT_EQ(Rows(), 13);
    m_List->m_UpdateOnlyWhenShown = false;
    m_List->Hide();
    m_Pool.Add(Make(31));
    EXPECT_EQ(Rows(), 14);
    EXPECT_TRUE(m_List->GetHiddenAdditions().empty());
}

TEST_F(FilterListTest, ColumnMenuTogglesColumnsAndSetColumnsNeedsMatchingWidths)
{
    Fill(4);
    std::unique_ptr<wxMenu> menu = m_List->BuildColumnMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 4u); // Description, ID, Name, Level
    EXPECT_TRUE(menu->IsChecked(kbFilterList::kFirstColumnId + 2));
    m_List->RunMenuCommand(kbFilterList::kFirstColumnId + 2); // Name off
    EXPECT_EQ(m_List->GetShownLabels().Index("Name"), wxNOT_FOUND);
    EXPECT_EQ(m_List->m_List->GetColumnCount(), 3);
    EXPECT_EQ(m_List->m_FilterBox->GetPoolFilter().GetColumnNames().Index("GenericName"),
              wxNOT_FOUND);
    m_List->RunMenuCommand(kbFilterList::kFirstColumnId + 2); // and on again, at the end
    EXPECT_EQ(m_List->GetShownLabels().Last(), "Name");
    EXPECT_EQ(m_List->m_List->GetColumnCount(), 4);
    EXPECT_EQ(m_List->m_List->m_ColumnLabels.Last(), "Name");

    wxArrayString labels;
    labels.Add("ID");
    labels.Add("Name");
    labels.Add("Nickname");
    wxArrayInt two;
    two.Add(50);
    two.Add(60);
    m_List->SetColumns(labels, two);
    EXPECT_EQ(m_List->m_List->GetColumnCount(), 4); // unchanged
    two.Add(70);
    m_List->SetColumns(labels, two);
    EXPECT_EQ(m_List->m_List->GetColumnCount(), 3);
    EXPECT_EQ(m_List->GetShownNames()[0], "GenericID");
    EXPECT_EQ(m_List->GetShownNames()[2], "Nickname"); // unknown label serves as its name
    wxArrayInt widths;
    m_List->GetColumnWidths(widths);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[1], 60);
}

TEST_F(FilterListTest, SelectingARowDeselectsOtherKindsAndObjectsNotShown)
{
    Fill(3);
    auto* other = new Thing(50, "Elsewhere", 0, false); // another kind
    auto* hidden = Make(60);
    m_Pool.Add(other);
    m_Pool.Add(hidden);
    m_List->SetFilter("GenericID<10");
    other->SetSelected(true);
    hidden->SetSelected(true);
    SelectRow(0);
    EXPECT_TRUE(RowThing(0)->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    EXPECT_FALSE(hidden->IsSelected());
    // Object and row selection stay in step both ways.
    RowThing(1)->SetSelected(true);
    EXPECT_NE(m_List->m_List->GetItemState(1, wxLIST_STATE_SELECTED), 0);
    RowThing(1)->SetSelected(false);
    EXPECT_EQ(m_List->m_List->GetItemState(1, wxLIST_STATE_SELECTED), 0);
}

TEST_F(FilterListTest, NoListenerOutlivesTheListOrItsObjects)
{
    Fill(5);
    Thing* shown = RowThing(0);
    // An object deleted behind the pool's back takes its row with it.
    Thing* doomed = RowThing(1);
    m_Pool.Remove(doomed, false, true, false);
    delete doomed;
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(m_List->GetShownObjects().size(), 4u);
    // Removed through the pool: row gone, not listened to any more.
    Thing* removed = RowThing(1);
    m_Pool.Remove(removed);
    EXPECT_EQ(Rows(), 3);
    EXPECT_FALSE(ListensTo(*removed));
    delete removed;
    // Cleared: rows go, the objects that stay alive are left alone.
    kbObjectWithPropertiesPool kept(m_Pool.GetObjects());
    m_Pool.Clear(true, false, false);
    EXPECT_EQ(Rows(), 0);
    for (kbObjectWithProperties* object : kept)
    {
        EXPECT_FALSE(ListensTo(*object));
        m_Pool.Add(object, false);
    }
    m_List->RefreshList();
    EXPECT_EQ(Rows(), 3);
    EXPECT_TRUE(ListensTo(*shown));
    m_List->Destroy();
    m_List = nullptr;
    PumpEvents(0);
    EXPECT_TRUE(m_Pool.GetReferences().empty());
    for (kbObjectWithProperties* object : m_Pool.GetObjects())
    {
        EXPECT_EQ(object->GetReferences().size(), 0u);
    }
}

TEST_F(FilterListTest, DestroyingAListThatNeverRegisteredSaysSo)
{
    kbPool other;
    auto* list = new kbFilterList(m_Frame, wxID_ANY, &other);
    other.RemoveReference(list);
    testing::internal::CaptureStdout();
    delete list;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Remove Ref m_ObjectPool failed\n");
}

namespace
{
/// A group-like kind whose hook moves it to the front or the end of its pool.
class Movable : public Thing
{
public:
    Movable(kbPool& pool, unsigned id) : Thing(id, wxString::Format("G%u", id)), m_Pool(pool) {}
    void GroupHook(void* arg) override
    {
        const bool up = *static_cast<bool*>(arg);
        m_Pool.Remove(this, false);
        m_Pool.Add(this, false);
        m_Id.SetValue(up ? 0 : 1000);
    }
    void OnMenuCommand(wxCommandEvent& event, void*) override { commands.push_back(event.GetId()); }
    kbPool& m_Pool;
    std::vector<int> commands;
};

/// Adds one entry of its own and records the commands it is handed.
class WithEntries : public kbFilterList
{
public:
    using kbFilterList::kbFilterList;
    std::vector<int> handled;

protected:
    void AddContextMenuItems(wxMenu* menu, int firstId) override { menu->Append(firstId, "Own"); }
    bool HandleContextMenuCommand(int id, int firstId) override
    {
        handled.push_back(id - firstId);
        return true;
    }
};
} // namespace

TEST_F(FilterListTest, EmptyListMenuHasCountSubclassEntriesAndPrintOnly)
{
    auto* list = new WithEntries(m_Frame, wxID_ANY, &m_Pool);
    std::unique_ptr<wxMenu> menu = list->BuildContextMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "0 Items, 0 Selected");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Own");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "Print");
    list->RunMenuCommand(6100); // no row, no object: nothing
    list->RunMenuCommand(kbFilterList::kFirstSubclassId + 2);
    EXPECT_EQ(list->handled, std::vector<int>{2});
    list->Destroy();
}

TEST_F(FilterListTest, CtrlUpMovesTheSelectedObjectAndKeepsItsRowSelected)
{
    Fill(5);
    auto* group = new Movable(m_Pool, 3);
    m_Pool.Add(group);
    const long row = m_List->FindRow(group);
    ASSERT_GE(row, 0);
    SelectRow(row);
    m_List->RunMenuCommand(kbFilterList::kMoveUpId);
    EXPECT_EQ(group->m_Id.GetValue(), 0u);
    const long moved = m_List->FindRow(group);
    ASSERT_GE(moved, 0);
    EXPECT_NE(m_List->m_List->GetItemState(moved, wxLIST_STATE_SELECTED), 0);
    EXPECT_TRUE(group->IsSelected());
    // The command also reaches the selected object, like every other id below 6200.
    EXPECT_EQ(group->commands, std::vector<int>{kbFilterList::kMoveUpId});
    m_List->RunMenuCommand(kbFilterList::kMoveDownId);
    EXPECT_EQ(group->m_Id.GetValue(), 1000u);
}

TEST_F(FilterListTest, DetachedOrDestroyedPoolLeavesNoListenerBehind)
{
    Fill(3);
    m_List->DetachPool();
    EXPECT_TRUE(m_Pool.GetReferences().empty());
    for (kbObjectWithProperties* object : m_Pool.GetObjects())
    {
        EXPECT_FALSE(ListensTo(*object));
    }
    m_List->SetPool(nullptr);
    EXPECT_EQ(Rows(), 3); // rows stay, without objects
    m_List->RefreshList();
    EXPECT_EQ(Rows(), 0);

    auto pool = std::make_unique<kbPool>();
    auto* list = new kbFilterList(m_Frame, wxID_ANY, pool.get());
    pool.reset(); // the list hears of it and forgets the pool
    EXPECT_EQ(list->m_ObjectPool, nullptr);
    testing::internal::CaptureStdout();
    delete list;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FilterListTest, SelectingAGroupRowLeavesOtherSelectionsAlone)
{
    Fill(2);
    auto* group = Make(7);
    group->SetElementName("Group");
    auto* other = new Thing(8, "Other kind", 0, false);
    m_Pool.Add(group);
    m_Pool.Add(other);
    other->SetSelected(true);
    SelectRow(m_List->FindRow(group));
    EXPECT_TRUE(group->IsSelected());
    EXPECT_TRUE(other->IsSelected());
}

// Objects that arrive one by one (the network adds universes by the thousand) take their
// sorted row each, without a rebuild or a sort of the whole list.
TEST_F(FilterListTest, AddedObjectsTakeTheirSortedRowWithoutARebuild)
{
    Fill(3);
    kbBaseListPropertyGrid& rows = *m_List->m_List;
    const int idColumn = rows.m_ColumnLabels.Index("ID");
    ASSERT_GE(idColumn, 0);
    rows.m_SortColumn = idColumn;
    const int rebuilds = m_List->GetRebuildCount();
    for (unsigned id : {400u, 7u, 250u, 4u, 999u, 5u})
    {
        m_Pool.Add(Make(id));
    }
    m_List->SetFilter("GenericID<500");
    PumpUntil([&] { return Rows() == 8; }, 2000);
    const int filtered = m_List->GetRebuildCount();
    m_Pool.Add(Make(300));
    m_Pool.Add(Make(600)); // outside the filter: no row
    m_Pool.Add(Make(6));
    std::vector<unsigned> ids;
    for (long row = 0; row < Rows(); ++row)
    {
        ids.push_back(static_cast<unsigned>(RowThing(row)->m_Id.GetValue()));
    }
    EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 250, 300, 400}), ids);
    EXPECT_EQ(filtered, m_List->GetRebuildCount());
    EXPECT_LE(rebuilds, filtered);
}

// A rebuild of more rows than the list makes at once makes them in slices from its timer, so
// the window is served meanwhile; an object that leaves the pool (and goes) before its row
// was made gets none, and the rows end complete and sorted.
TEST_F(FilterListTest, ALargeRebuildMakesItsRowsInSlicesAndSkipsObjectsGoneMeanwhile)
{
    Fill(3);
    kbBaseListPropertyGrid& rows = *m_List->m_List;
    const int idColumn = rows.m_ColumnLabels.Index("ID");
    ASSERT_GE(idColumn, 0);
    rows.m_SortColumn = idColumn;
    const auto count = static_cast<unsigned>(kbFilterList::kRowsAtOnce * 5);
    m_Pool.BeginUpdate();
    for (unsigned id = count; id >= 4; --id)
    {
        m_Pool.Add(Make(id));
    }
    m_Pool.EndUpdate();
    EXPECT_TRUE(m_List->IsFilling());
    EXPECT_LT(Rows(), static_cast<long>(count));
    kbObjectWithProperties* gone = m_Pool.GetObjects().back();
    ASSERT_EQ(m_List->m_List->FindObjectRow(gone), -1);
    m_Pool.Remove(gone, true, true, true);
    ASSERT_TRUE(PumpUntil([&] { return !m_List->IsFilling(); }, 30000));
    ASSERT_EQ(Rows(), static_cast<long>(count - 1));
    unsigned previous = 0;
    bool sorted = true;
    for (long row = 0; row < Rows(); ++row)
    {
        const auto id = static_cast<unsigned>(RowThing(row)->m_Id.GetValue());
        sorted = sorted && id > previous && id != 4;
        previous = id;
    }
    EXPECT_TRUE(sorted);
    EXPECT_EQ(m_List->GetShownObjects().size(), count - 1);
}

// The end of a bulk change on a large pool filters the pool a block at a time from the fill
// timer, with the rows: the list ends with the rows that filtering it in one piece gives. A
// later bulk change restarts the fill, and a cleared pool stops it.
TEST_F(FilterListTest, ABulkChangeOnALargePoolFiltersInSlicesAndGivesWayToALaterOne)
{
    Fill(3);
    const auto count = static_cast<unsigned>(kbFilterList::kRowsAtOnce * 4);
    const unsigned threshold = count * 5 / 8;
    m_List->SetFilter(wxString::Format("GenericID>%u", threshold));
    ASSERT_TRUE(PumpUntil([&] { return !m_List->IsFilling(); }, 30000));
    const auto shownIds = [&]
    {
        std::vector<unsigned> ids;
        for (long row = 0; row < Rows(); ++row)
        {
            ids.push_back(static_cast<unsigned>(RowThing(row)->m_Id.GetValue()));
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    m_Pool.BeginUpdate();
    for (unsigned id = count; id >= 4; --id)
    {
        m_Pool.Add(Make(id));
    }
    m_Pool.EndUpdate();
    // Nothing filtered yet: the first slice waits for the event loop.
    EXPECT_TRUE(m_List->IsFilling());
    EXPECT_EQ(Rows(), 0);
    const int rebuilds = m_List->GetRebuildCount();
    ASSERT_TRUE(PumpUntil([&] { return !m_List->IsFilling(); }, 30000));
    std::vector<unsigned> expected;
    for (unsigned id = threshold + 1; id <= count; ++id)
    {
        expected.push_back(id);
    }
    EXPECT_EQ(shownIds(), expected);
    m_List->RefreshList();
    ASSERT_TRUE(PumpUntil([&] { return !m_List->IsFilling(); }, 30000));
    EXPECT_EQ(shownIds(), expected);

    // A second bulk change while the first is filling: the rows are those of the second.
    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    EXPECT_TRUE(m_List->IsFilling());
    m_Pool.BeginUpdate();
    kbObjectWithPropertiesPool gone;
    for (kbObjectWithProperties* object : m_Pool.GetObjects())
    {
        if (static_cast<Thing*>(object)->m_Id.GetValue() % 2 == 0)
        {
            gone.push_back(object);
        }
    }
    m_Pool.DeleteObjects(gone);
    m_Pool.EndUpdate();
    ASSERT_TRUE(PumpUntil([&] { return !m_List->IsFilling(); }, 30000));
    EXPECT_EQ(m_List->GetRebuildCount(), rebuilds + 3);
    expected.erase(
        std::remove_if(expected.begin(), expected.end(), [](unsigned id) { return id % 2 == 0; }),
        expected.end());
    EXPECT_EQ(shownIds(), expected);

    m_Pool.BeginUpdate();
    m_Pool.EndUpdate();
    EXPECT_TRUE(m_List->IsFilling());
    m_Pool.Clear(true, true);
    EXPECT_FALSE(m_List->IsFilling());
    PumpEvents(50);
    EXPECT_EQ(Rows(), 0);
}

// Rows that appear for objects selected as a series (several fixtures added at once) show
// their selection without acting as a click that deselects the objects not shown yet.
TEST_F(FilterListTest, ObjectsSelectedBeforeTheirRowsAppearStaySelected)
{
    Fill(2);
    m_Pool.BeginUpdate();
    std::vector<Thing*> series;
    for (unsigned id = 3; id <= 5; ++id)
    {
        series.push_back(Make(id));
        series.back()->SetSelected(true, true);
        m_Pool.Add(series.back(), false);
    }
    m_Pool.EndUpdate();
    PumpEvents(50);
    ASSERT_EQ(Rows(), 5);
    for (Thing* thing : series)
    {
        EXPECT_TRUE(thing->IsSelected()) << thing->GetValueText("Name");
        EXPECT_NE(m_List->m_List->GetItemState(m_List->m_List->FindObjectRow(thing),
                                               wxLIST_STATE_SELECTED),
                  0);
    }
}
