/*
 * Drives the property grid with Thing objects and checks how data moves both ways: object values
 * into cells, and cell edits back into the shown objects, with questions, undo steps and change
 * events on the way. Adding an object only marks the grid for a rebuild at its next timer tick, so
 * a test either pumps events until the rebuild count rises or calls UpdateView() to have it at
 * once. A shown object keeps the grid among its references, and the tests on removal, clearing and
 * destruction check that neither side is left holding the other.
 */
#include "PropertyGridBaseClasses/kbPropertyGrid.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "GridTestKit.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbUndoController.h"
#include "support/ScriptedMessageSink.h"
#include "support/WxTest.h"

using gridtest::Thing;
using testing_support::PumpEvents;

namespace
{
class PropertyGridTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // The base class may have skipped the test, but that does not leave this function. Without
        // the return a frame would be created all the same.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 600));
        m_Grid = new kbPropertyGrid(m_Frame);
        // Make() gives the objects the same controller, so the step the grid opens and the changes
        // the objects record end up in one list.
        m_Grid->m_UndoController = &m_Undo;
        m_Frame->Show();
    }
    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // The deletion is only scheduled here and runs while events are pumped. The grid is
            // thus gone before m_Things and m_Undo, which are destroyed with the fixture after
            // TearDown().
            m_Frame->Destroy();
            PumpEvents(0);
        }
    }
    /// Objects owned by the test; every one uses the test's undo controller.
    Thing& Make(unsigned id, const wxString& name, int level = 0, bool withNet = true)
    {
        // The vector may move its pointers when it grows, but the objects stay where they are, so
        // references returned earlier remain valid.
        m_Things.push_back(std::make_unique<Thing>(id, name, level, withNet));
        m_Things.back()->SetUndoController(&m_Undo);
        return *m_Things.back();
    }
    wxPGProperty* Cell(const wxString& name) { return m_Grid->GetPropertyByName(name); }

    // Declared before m_Things and therefore destroyed after them, because the objects are given a
    // pointer to it.
    kbUndoController m_Undo;
    std::vector<std::unique_ptr<Thing>> m_Things;
    wxFrame* m_Frame = nullptr;
    kbPropertyGrid* m_Grid = nullptr;
};
} // namespace

TEST_F(PropertyGridTest, ThreeObjectsAddedInOneTickRebuildOnceWithDifferingCellsUnspecified)
{
    Thing& a = Make(1, "Same", 5);
    Thing& b = Make(2, "Same", 5);
    Thing& c = Make(3, "Same", 7);
    // Tests compare with a count taken beforehand, since the grid may already have rebuilt during
    // its setup.
    const int before = m_Grid->GetRebuildCount();
    m_Grid->AddObject(&a);
    m_Grid->AddObject(&b);
    m_Grid->AddObject(&c);
    m_Grid->AddObject(&b); // already shown: nothing
    EXPECT_EQ(m_Grid->GetShownObjects().size(), 3u);
    ASSERT_TRUE(
        testing_support::PumpUntil([&] { return m_Grid->GetRebuildCount() > before; }, 1000));
    // Waits on after the first rebuild, so that a second one, had the additions not been merged,
    // would show in the count.
    PumpEvents(250);
    EXPECT_EQ(m_Grid->GetRebuildCount(), before + 1);

    ASSERT_NE(Cell("GenericName"), nullptr);
    EXPECT_FALSE(Cell("GenericName")->IsValueUnspecified());
    EXPECT_EQ(Cell("GenericName")->GetValueAsString(), "Same");
    EXPECT_TRUE(Cell("GenericID")->IsValueUnspecified());
    // The levels are 5, 5 and 7: a single object that differs is enough to blank the cell.
    EXPECT_TRUE(Cell("GenericLevel")->IsValueUnspecified());
    EXPECT_EQ(m_Grid->GetUnspecifiedValueText(), "<..>");
    testing_support::SaveScreenshot("grid-three-objects", m_Frame);
}

TEST_F(PropertyGridTest, CellsOneObjectLacksAreNotShownAndItsMissingHeadingIsHidden)
{
    Thing& full = Make(1, "A");
    Thing& plain = Make(2, "A", 0, false);
    m_Grid->AddObject(&full);
    m_Grid->AddObject(&plain);
    m_Grid->UpdateView();
    // In a child cell's name the heading's space becomes an underscore, "Net_Settings" and "IP
    // Address", while the heading's own cell keeps the name "Net Settings".
    EXPECT_EQ(Cell("Net_SettingsIP Address"), nullptr);
    ASSERT_NE(Cell("Net Settings"), nullptr);
    EXPECT_FALSE(Cell("Net Settings")->IsVisible());
    EXPECT_EQ(Cell("GenericName")->GetValueAsString(), "A");

    // The same two the other way round: the first object decides which cells are made.
    m_Grid->RemoveObject(&full, true);
    // Taking full out and adding it again puts it behind plain in the grid's order.
    m_Grid->AddObject(&full);
    m_Grid->UpdateView();
    EXPECT_EQ(Cell("Net Settings"), nullptr);
    EXPECT_NE(Cell("GenericName"), nullptr);
}

TEST_F(PropertyGridTest, OneObjectShowsItsFlagsExpandedStateAndValues)
{
    Thing& a = Make(4, "Solo");
    // The flags are set before the object is added, so that they are there when the cells are
    // built.
    a.m_Id.m_Flags |= kbPROP_DISABLED;
    a.m_Address.m_Flags |= kbPROP_HIDDEN;
    a.m_Name.m_Flags |= kbPROP_PASSWORD;
    m_Grid->AddObject(&a);
    m_Grid->UpdateView();
    EXPECT_FALSE(Cell("GenericID")->IsEnabled());
    EXPECT_FALSE(Cell("Net_SettingsIP Address")->IsVisible());
    EXPECT_TRUE(Cell("GenericName")->GetAttribute("Password").GetBool());
    // The password flag masks only the displayed text; the stored value stays readable, so an edit
    // or a comparison works on the real one.
    EXPECT_EQ(Cell("GenericName")->GetValue().GetString(), "Solo");
    EXPECT_NE(Cell("GenericName")->GetValueAsString(), "Solo"); // masked
    EXPECT_EQ(Cell("GenericLevel")->GetValue().GetLong(), 0);
}

TEST_F(PropertyGridTest, AskFirstEditAsksOnceCancelChangesNothingOkLeavesOneStep)
{
    Thing& a = Make(1, "A", 1);
    Thing& b = Make(2, "B", 2);
    Thing& c = Make(3, "C", 3);
    a.m_Level.m_Flags &= ~kbPROP_ASK; // the second object is the one that asks
    for (Thing* t : {&a, &b, &c})
    {
        m_Grid->AddObject(t);
    }
    m_Grid->UpdateView();

    {
        testing_support::ScriptedMessageSink sink;
        sink.Answer(wxCANCEL);
        // SetValue() changes the cell alone and sends no event. ApplyEdit() is the step that asks
        // the question and writes to the objects.
        Cell("GenericLevel")->SetValue(9L);
        m_Grid->ApplyEdit(Cell("GenericLevel"));
        ASSERT_EQ(sink.Shown().size(), 1u);
        EXPECT_EQ(sink.Shown()[0].caption, "Warning");
        // The old value in the question is 2, that of b, the first object that asks, and not 1
        // from the first object shown. c asks too, yet there is only one question for the edit.
        EXPECT_EQ(sink.Shown()[0].text,
                  "Are you sure you want to change the Level from '2' to '9'?");
        EXPECT_NE(sink.Shown()[0].style & wxCANCEL, 0);
    }
    EXPECT_EQ(a.m_Level.GetValue(), 1);
    EXPECT_EQ(b.m_Level.GetValue(), 2);
    EXPECT_EQ(c.m_Level.GetValue(), 3);
    EXPECT_EQ(m_Undo.GetUndoCount(), 0u);
    // After the cancel the cell drops the typed 9 and is blank again, because the objects still
    // hold 1, 2 and 3.
    EXPECT_TRUE(Cell("GenericLevel")->IsValueUnspecified());

    {
        testing_support::ScriptedMessageSink sink;
        sink.Answer(wxOK);
        Cell("GenericLevel")->SetValue(9L);
        m_Grid->ApplyEdit(Cell("GenericLevel"));
        EXPECT_EQ(sink.Shown().size(), 1u);
    }
    EXPECT_EQ(a.m_Level.GetValue(), 9);
    EXPECT_EQ(b.m_Level.GetValue(), 9);
    EXPECT_EQ(c.m_Level.GetValue(), 9);
    ASSERT_EQ(m_Undo.GetUndoCount(), 1u);
    // One undo step holds three changes, one for each object, so a single Undo() gives every
    // object its own former level back.
    EXPECT_EQ(m_Undo.GetUndoList().front().size(), 3u);
    m_Undo.Undo();
    EXPECT_EQ(a.m_Level.GetValue(), 1);
    EXPECT_EQ(c.m_Level.GetValue(), 3);
}

TEST_F(PropertyGridTest, CancelThroughTheGridsOwnChangeEventRestoresTheCells)
{
    Thing& a = Make(1, "A", 1);
    Thing& b = Make(2, "B", 1);
    m_Grid->AddObject(&a);
    m_Grid->AddObject(&b);
    m_Grid->UpdateView();
    testing_support::ScriptedMessageSink sink;
    sink.Answer(wxCANCEL);
    // Runs the toolkit's own change path, which sends wxEVT_PG_CHANGED to the grid.
    EXPECT_TRUE(m_Grid->ChangePropertyValue("GenericLevel", 40L));
    PumpEvents(50);
    EXPECT_EQ(sink.Shown().size(), 1u);
    EXPECT_EQ(a.m_Level.GetValue(), 1);
    EXPECT_EQ(b.m_Level.GetValue(), 1);
    ASSERT_NE(Cell("GenericLevel"), nullptr);
    // Both objects still have level 1, so the cell returns to a plain 1 and does not stay at 40.
    EXPECT_EQ(Cell("GenericLevel")->GetValue().GetLong(), 1);
    EXPECT_EQ(m_Undo.GetUndoCount(), 0u);

    // The name has no kbPROP_ASK flag, so this edit goes straight to both objects, although the
    // sink above was told to cancel.
    EXPECT_TRUE(m_Grid->ChangePropertyValue("GenericName", wxString("New")));
    EXPECT_EQ(a.m_Name.GetValue(), "New");
    EXPECT_EQ(b.m_Name.GetValue(), "New");
}

TEST_F(PropertyGridTest, OwnPostedEventsDoNotRebuildThisGridButRebuildAnother)
{
    Thing& a = Make(1, "A");
    Thing& b = Make(2, "B");
    // Only a gets the flag, so only a is told by name of the change; b.told has to stay empty.
    a.m_Name.m_Flags |= kbPROP_TELL_OWNER;
    auto* other = new kbPropertyGrid(m_Frame);
    other->AddObject(&a);
    other->UpdateView();
    m_Grid->AddObject(&a);
    m_Grid->AddObject(&b);
    m_Grid->UpdateView();
    EXPECT_FALSE(m_Grid->IsRebuildPending());

    std::vector<int> ids;
    wxEvtHandler listener;
    // The event carries the property's m_Id, which Thing sets to 3 for the name. One event for
    // each of the two objects gives 3, 3.
    listener.Bind(kbEVT_PROPERTY_CHANGED, [&](wxCommandEvent& e) { ids.push_back(e.GetInt()); });
    a.AddReference(&listener);
    b.AddReference(&listener);

    const int ownBefore = m_Grid->GetRebuildCount();
    const int otherBefore = other->GetRebuildCount();
    Cell("GenericName")->SetValue(wxString("Z"));
    m_Grid->ApplyEdit(Cell("GenericName"));
    EXPECT_TRUE(ids.empty()); // posted, not sent
    EXPECT_EQ(a.told, std::vector<wxString>{"GenericName"});
    EXPECT_TRUE(b.told.empty());
    EXPECT_FALSE(a.IsModified()); // posting does not mark the object
    PumpEvents(0);
    EXPECT_EQ(ids, (std::vector<int>{3, 3}));
    // The other grid rebuilds at its next tick; this one never does.
    EXPECT_TRUE(
        testing_support::PumpUntil([&] { return other->GetRebuildCount() > otherBefore; }, 1000));
    // By now the other grid has rebuilt, so the events have been delivered. The extra wait covers
    // further ticks in which this grid could still have rebuilt.
    PumpEvents(150);
    EXPECT_EQ(m_Grid->GetRebuildCount(), ownBefore);
    // The listener is local, while a and b live on in the fixture, so they must drop it before it
    // ends.
    a.RemoveReference(&listener);
    b.RemoveReference(&listener);
}

TEST_F(PropertyGridTest, RemoveUnregistersEvenWhenNotShownAndDeletedObjectsLeave)
{
    Thing& a = Make(1, "A");
    a.AddReference(m_Grid);
    // The result says whether the object was shown, which it was not. The reference is removed all
    // the same.
    EXPECT_FALSE(m_Grid->RemoveObject(&a, true));
    EXPECT_TRUE(a.GetReferences().empty());

    auto doomed = std::make_unique<Thing>(2, "B");
    m_Grid->AddObject(&a);
    m_Grid->AddObject(doomed.get());
    m_Grid->UpdateView();
    // The object leaves the list of shown objects at once, but its cells are only corrected by the
    // rebuild that is now pending.
    doomed.reset();
    EXPECT_EQ(m_Grid->GetShownObjects().size(), 1u);
    EXPECT_TRUE(m_Grid->IsRebuildPending());
    m_Grid->UpdateView();
    EXPECT_EQ(Cell("GenericName")->GetValueAsString(), "A");

    // Selection joins and leaves the owner grid.
    Thing& s = Make(3, "S");
    // The owner grid must be set before the selection changes, since it is the grid that the
    // object joins and leaves.
    s.SetOwnerGrid(m_Grid);
    s.SetSelected(true);
    EXPECT_TRUE(m_Grid->IsShowing(&s));
    s.SetSelected(false);
    EXPECT_FALSE(m_Grid->IsShowing(&s));
    EXPECT_TRUE(s.GetReferences().empty());
}

TEST_F(PropertyGridTest, HiddenGridWithUpdateOnlyWhenShownRebuildsWhenShownAgain)
{
    Thing& a = Make(1, "A");
    Thing& b = Make(2, "B");
    m_Grid->AddObject(&a);
    m_Grid->UpdateView();
    m_Grid->m_UpdateOnlyWhenShown = true;
    m_Grid->Hide();
    m_Grid->AddObject(&b);
    const int before = m_Grid->GetRebuildCount();
    m_Grid->UpdateView();
    // UpdateView() does nothing while the grid is hidden, so the cell still shows "A" alone and
    // the rebuild stays pending.
    EXPECT_EQ(m_Grid->GetRebuildCount(), before);
    EXPECT_EQ(Cell("GenericName")->GetValueAsString(), "A");
    EXPECT_TRUE(m_Grid->IsRebuildPending());
    m_Grid->Show();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_Grid->IsShownOnScreen(); }, 1000));
    m_Grid->UpdateView();
    // Either a tick during the pumping or the explicit call does the waiting rebuild. In both
    // cases the count rises by exactly one.
    EXPECT_EQ(m_Grid->GetRebuildCount(), before + 1);
    EXPECT_TRUE(Cell("GenericName")->IsValueUnspecified());
}

TEST_F(PropertyGridTest, ValuesChangedElsewhereAreRefreshedWithoutRebuild)
{
    Thing& a = Make(1, "A");
    m_Grid->AddObject(&a);
    m_Grid->UpdateView();
    const int before = m_Grid->GetRebuildCount();
    a.m_Name.SetValue("Elsewhere");
    // The value was set without passing through a grid. UpdateView() then writes it into the
    // existing cell and clears the change marks of both the object and the property.
    a.SetModifiedBy(nullptr, true);
    m_Grid->UpdateView();
    EXPECT_EQ(m_Grid->GetRebuildCount(), before);
    EXPECT_EQ(Cell("GenericName")->GetValueAsString(), "Elsewhere");
    EXPECT_FALSE(a.IsModified());
    EXPECT_FALSE(a.m_Name.m_Changed);
}

TEST_F(PropertyGridTest, MergingOneMoreObjectDropsCellsItLacks)
{
    Thing& full = Make(1, "A");
    Thing& plain = Make(1, "B", 0, false);
    m_Grid->AddObject(&full);
    m_Grid->UpdateView();
    // Merges the values of plain into the cells already made for full. Unlike a rebuild with both
    // objects, which leaves the missing heading as a hidden cell, this removes the heading's cell
    // altogether.
    m_Grid->RefreshObjectValues(&plain);
    EXPECT_EQ(Cell("Net Settings"), nullptr);
    EXPECT_EQ(Cell("Net_SettingsIP Address"), nullptr);
    EXPECT_TRUE(Cell("GenericName")->IsValueUnspecified());
    // Both objects have ID 1, so this cell keeps its value while the differing names blank theirs.
    EXPECT_EQ(Cell("GenericID")->GetValue().GetLong(), 1);
}

TEST_F(PropertyGridTest, DestroyedGridLeavesItsObjects)
{
    Thing& a = Make(1, "A");
    {
        auto* grid = new kbPropertyGrid(m_Frame);
        grid->AddObject(&a);
        EXPECT_EQ(a.GetReferences().size(), 1u);
        // A child window that is deleted directly takes itself off its parent, so the frame does
        // not delete it a second time. The grid also has to remove itself from the references of
        // a.
        delete grid;
    }
    EXPECT_TRUE(a.GetReferences().empty());

    // Emptied first, as the main window does before it destroys its grid: the object that
    // outlives the grid must not send its deletion to it.
    auto b = std::make_unique<Thing>(2, "B");
    auto* grid = new kbPropertyGrid(m_Frame);
    grid->AddObject(b.get());
    grid->ClearObjects();
    EXPECT_TRUE(b->GetReferences().empty());
    EXPECT_FALSE(grid->IsShowing(b.get()));
    delete grid;
    b.reset();
}

// At shutdown the grid is emptied and then the pool deletes its objects: an emptied grid that
// stayed among their listeners would be sent their deletion after it has gone.
TEST_F(PropertyGridTest, ClearedGridLeavesItsObjects)
{
    Thing& a = Make(1, "A");
    Thing& b = Make(2, "B");
    m_Grid->AddObject(&a);
    m_Grid->AddObject(&b);
    m_Grid->UpdateView();
    ASSERT_EQ(a.GetReferences().size(), 1u);
    m_Grid->ClearObjects();
    EXPECT_TRUE(m_Grid->GetShownObjects().empty());
    EXPECT_TRUE(a.GetReferences().empty());
    EXPECT_TRUE(b.GetReferences().empty());
    // Shown again after the clear, it is one listener, not two.
    m_Grid->AddObject(&a);
    EXPECT_EQ(a.GetReferences().size(), 1u);
}

TEST_F(PropertyGridTest, WithoutAGridControllerTheEditStillMakesAStepOfItsOwn)
{
    // The objects keep the controller they got from Make(), so the edit can still be recorded
    // there.
    m_Grid->m_UndoController = nullptr;
    Thing& a = Make(1, "A");
    Thing& b = Make(2, "B");
    m_Grid->AddObject(&a);
    m_Grid->AddObject(&b);
    m_Grid->UpdateView();
    m_Undo.BeginUndoStep(); // an older, empty step that must stay apart
    EXPECT_TRUE(m_Grid->ChangePropertyValue("GenericName", wxString("N")));
    ASSERT_EQ(m_Undo.GetUndoCount(), 2u);
    // The newest step is at the front of the list: it holds the changes of a and b, and the empty
    // older step stays at the back.
    EXPECT_EQ(m_Undo.GetUndoList().front().size(), 2u);
    EXPECT_TRUE(m_Undo.GetUndoList().back().empty());
}
