// The plan view window: what it draws, its menus and their ticks, the object menu by selection,
// the delete confirmation, double-click zooming, presets with the filter text, the commands
// that act on the selection or on the whole pool, the buttons and the mouse read-out.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "Canvas/tsCanvas.h"
#include "Theme/tsScaleFactor.h"
#include "Dialog/tsStringDialog.h"
#include "Object/kbPool.h"
#include "TabPanel/tsTabInfo.h"
#include "support/WxTest.h"
#include "tessra/common/Canvas/PlanViewTestKit.h"

namespace
{
using planviewtest::PlainThing;
using planviewtest::PlanThing;
using State = tsPlanViewState;

// Answers the modal questions and records the menus instead of popping them up.
class ScriptedCanvas : public tsCanvas
{
public:
    using tsCanvas::tsCanvas;

    // The proposed text is kept in m_AskedGrid before it is overwritten, so a test can check both
    // what the view offered and what it does with the reply. The result m_Ok plays the OK or
    // Cancel button; the answer is filled in even for a cancel, so the caller has to go by the
    // result.
    bool AskGridSize(wxString& text) override
    {
        m_AskedGrid = text;
        text = m_GridAnswer;
        return m_Ok;
    }
    // Both outputs are replaced whatever the view passed in. An index of -1 plays a dialog
    // confirmed without a preset number chosen.
    bool AskPreset(wxString& name, int& index) override
    {
        name = m_PresetName;
        index = m_PresetIndex;
        return m_Ok;
    }
    // Nothing is scaled here: the list is copied so that a test can count which objects the
    // command picked.
    bool AskScale(const kbObjectWithPropertiesPool& objects) override
    {
        m_Scaled = objects;
        return m_Ok;
    }
    // The labels are copied out because the menu belongs to the caller. Returning at once, without
    // a popup, keeps the test from waiting for a user.
    void ShowMenu(wxMenu& menu, const wxPoint& at) override
    {
        // Each opening replaces the labels of the one before, so a count taken afterwards belongs
        // to the last menu alone.
        m_MenuLabels.clear();
        for (wxMenuItem* item : menu.GetMenuItems())
        {
            m_MenuLabels.push_back(item->GetItemLabelText());
        }
        m_MenuAt = at;
    }

    // Questions count as confirmed until a test sets this to false.
    bool m_Ok = true;
    wxString m_GridAnswer;
    wxString m_AskedGrid;
    wxString m_PresetName;
    int m_PresetIndex = -1;
    kbObjectWithPropertiesPool m_Scaled;
    std::vector<wxString> m_MenuLabels;
    wxPoint m_MenuAt;
};

// A plain copy of one menu item. It outlives its menu, which matters where the menu is a temporary
// that is gone at the end of the statement that built it.
struct Entry
{
    wxString label;
    wxString help;
    bool check;
    bool ticked;
    bool enabled;
    bool separator;
};

// Flattens a menu into values in menu order, so tests can address entries by position. Separators
// are kept as entries of their own and take up an index.
std::vector<Entry> Entries(const wxMenu& menu)
{
    std::vector<Entry> out;
    for (const wxMenuItem* item : menu.GetMenuItems())
    {
        // IsChecked may be asked only of a checkable item, so the checkable test comes first and a
        // plain item is reported as not ticked.
        out.push_back({item->GetItemLabelText(), item->GetHelp(), item->IsCheckable(),
                       item->IsCheckable() && item->IsChecked(), item->IsEnabled(),
                       item->IsSeparator()});
    }
    return out;
}

// Runs the tests on a ScriptedCanvas. m_Pool holds every object a test adds, while m_Shown is the
// part of them handed to the view; the tests on selection and on whole-pool commands depend on the
// two being different.
class PlanViewCanvas : public planviewtest::PlanViewFrame<ScriptedCanvas>
{
protected:
    // Pool-owned (deleting commands free them); shown on the view unless hidden.
    PlanThing* Add(const wxString& kind, double x, double y, bool shown = true)
    {
        // With shown set to false the object goes into the pool alone. Tests use this for objects
        // the view must not know, or for ones they pass to AddShownObject themselves.
        auto* thing = new PlanThing(kind, x, y);
        m_Pool.Add(thing);
        if (shown)
        {
            // The view is given the complete list again after each addition, since the list has
            // just grown.
            m_Shown.push_back(thing);
            m_View->SetObjects(&m_Shown);
        }
        return thing;
    }
    // Makes the given objects the whole selection: the pool is cleared first, which also reaches
    // objects that are not shown.
    void Select(std::initializer_list<PlanThing*> things)
    {
        m_Pool.DeselectAll();
        for (PlanThing* t : things)
        {
            t->SetSelected(true, true);
        }
    }
};

// Paints into an off-screen bitmap and reads the pixels back. The object at (0,0) should appear in
// the middle of the 400 by 300 picture, at pixel (200,150).
TEST_F(PlanViewCanvas, DrawsTheShownObjectsOverTheBackground)
{
    Add("Fixture", 0, 0);
    wxBitmap bitmap(400, 300, 24);
    {
        wxMemoryDC dc(bitmap);
        // Red is laid down first so that a pixel the view failed to paint can be told apart from
        // its own background.
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        ASSERT_NE(nullptr, gc);
        m_View->PaintView(gc.get(), m_View->GetZoom());
        dc.SelectObject(wxNullBitmap);
    }
    const wxImage image = bitmap.ConvertToImage();
    // The object lies on the view centre; far from it only the background shows.
    int white = 0;
    // The block reaches 20 pixels to each side of (200,150), which is 1600 pixels. At least 100 of
    // them must be pure white, a loose bound that does not depend on the exact shape or its label.
    for (int y = 130; y < 170; ++y)
    {
        for (int x = 180; x < 220; ++x)
        {
            white += image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 &&
                     image.GetBlue(x, y) == 255;
        }
    }
    EXPECT_GE(white, 100);
    EXPECT_EQ(0, image.GetRed(390, 290)); // no red left: the layer covers the window
    EXPECT_GE(m_View->GetCacheBuildCount(), 1);
}

// An object added beyond the view, with nothing selected, leaves the drawn picture as it is
// (a network adds thousands of universes there, one by one); one inside the view, or any
// while something is selected (a connection line may reach it), redraws.
TEST_F(PlanViewCanvas, AddedObjectsRedrawOnlyWhatTheViewShows)
{
    PlanThing* centre = Add("Fixture", 0, 0);
    // Paints into a throwaway bitmap. What counts is whether GetCacheBuildCount rises, which tells
    // a rebuilt picture from a reused one.
    const auto paint = [this]
    {
        wxBitmap bitmap(400, 300, 24);
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        m_View->PaintView(gc.get(), m_View->GetZoom());
    };
    paint();
    const long built = m_View->GetCacheBuildCount();
    // Passing false keeps Add from calling SetObjects, which would hand over the whole list; the
    // single-object path through AddShownObject is the one under test.
    PlanThing* far = Add("Fixture", 50000, 50000, false);
    m_View->AddShownObject(far);
    paint();
    EXPECT_EQ(built, m_View->GetCacheBuildCount());
    // At (30,20) the object falls within the 400 by 300 view around the origin, so exactly one
    // rebuild is expected.
    PlanThing* near = Add("Fixture", 30, 20, false);
    m_View->AddShownObject(near);
    paint();
    EXPECT_EQ(built + 1, m_View->GetCacheBuildCount());
    Select({centre});
    paint();
    // The count is taken after a paint that follows the selection change, so a rebuild caused by
    // selecting is not mistaken for one caused by the next object.
    const long selected = m_View->GetCacheBuildCount();
    // This object is as far away as the earlier one that caused no rebuild. The selected centre
    // object is the difference, and it makes the count rise by one.
    m_View->AddShownObject(Add("Fixture", -50000, 50000, false));
    paint();
    EXPECT_EQ(selected + 1, m_View->GetCacheBuildCount());
}

// Checks the menu of a new view, then flips two switches and checks that a newly built menu and
// the view's own flags agree.
TEST_F(PlanViewCanvas, ViewOptionsMenuTicksFollowTheSwitches)
{
    auto menu = m_View->MakeViewOptionsMenu();
    const std::vector<Entry> entries = Entries(*menu);
    // The size is asserted first because the checks below index up to entry 12.
    ASSERT_EQ(13u, entries.size());
    const struct
    {
        const char* label;
        bool ticked;
    } checks[] = {{"Grid On", true},           {"Snap To Grid On", true},
                  {"Drag Lock On", false},     {"Show Mouse Position", true},
                  {"Show Connections", true},  {"Show Details", true},
                  {"Show Matrix Pixels", true}};
    // The first seven entries are the checkable switches, compared in menu order with their
    // starting ticks; only the drag lock starts off.
    for (std::size_t i = 0; i < std::size(checks); ++i)
    {
        SCOPED_TRACE(checks[i].label);
        EXPECT_EQ(checks[i].label, entries[i].label);
        EXPECT_TRUE(entries[i].check);
        EXPECT_EQ(checks[i].ticked, entries[i].ticked);
    }
    EXPECT_EQ("Set Grid Size", entries[7].label);
    EXPECT_EQ("Mirror", entries[12].label);
    EXPECT_EQ(wxString::FromUTF8("Select a new position for the (0,0) co\xc3\xb6rdinate"),
              entries[9].help);
    for (const Entry& e : entries)
    {
        EXPECT_FALSE(e.separator);
    }
    // Between them the two commands turn the grid off and the drag lock on, the reverse of the
    // starting ticks listed above.
    m_View->RunCommand(6002);
    m_View->RunCommand(6000);
    // The entries read earlier are copies and keep their old ticks, so the menu is built and read
    // again.
    const std::vector<Entry> after = Entries(*m_View->MakeViewOptionsMenu());
    EXPECT_FALSE(after[0].ticked);
    EXPECT_TRUE(after[2].ticked);
    EXPECT_FALSE(m_View->m_ShowGrid);
    // The flag behind the "Drag Lock On" tick is m_RubberBandOnly.
    EXPECT_TRUE(m_View->m_RubberBandOnly);

    const std::vector<Entry> draw = Entries(*m_View->MakeDrawObjectsMenu());
    ASSERT_EQ(3u, draw.size());
    EXPECT_EQ("Add Draw Object", draw[0].label);
    EXPECT_FALSE(draw[1].ticked);
    EXPECT_TRUE(draw[2].ticked);
}

// Entry 0 saves and entries 1 to 10 recall, so the preset with index i sits at entry i + 1 and
// shows the number i + 1.
TEST_F(PlanViewCanvas, PresetsMenuOfANewViewAndAfterSaving)
{
    std::vector<Entry> entries = Entries(*m_View->MakePresetsMenu());
    ASSERT_EQ(11u, entries.size());
    EXPECT_EQ("Save Preset", entries[0].label);
    // An unused preset is listed as "1 Empty" to "10 Empty" and is disabled, so it cannot be
    // picked from the menu.
    for (int k = 1; k <= 10; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(wxString::Format("%d Empty", k), entries[static_cast<size_t>(k)].label);
        EXPECT_FALSE(entries[static_cast<size_t>(k)].enabled);
        EXPECT_EQ("Recall this Preset", entries[static_cast<size_t>(k)].help);
    }
    m_View->m_PresetName = "Front truss";
    // The dialog's index counts from zero: index 2 comes back as entry 3, labelled "3 Front
    // truss".
    m_View->m_PresetIndex = 2;
    m_View->RunCommand(6022);
    entries = Entries(*m_View->MakePresetsMenu());
    EXPECT_EQ("3 Front truss", entries[3].label);
    EXPECT_TRUE(entries[3].enabled);
    // Confirmed without a number, or cancelled: nothing saved.
    m_View->m_PresetIndex = -1;
    m_View->RunCommand(6022);
    // Index 5 is a usable choice, so with m_Ok false it is the cancel alone that must keep the
    // preset free.
    m_View->m_PresetIndex = 5;
    m_View->m_Ok = false;
    m_View->RunCommand(6022);
    EXPECT_TRUE(m_View->GetState().IsPresetFree(5));
}

// Saves a view position together with the filter text, moves away, recalls it and follows the
// animation to its end.
TEST_F(PlanViewCanvas, SavedPresetAnimatesBackAndRestoresTheFilterText)
{
    wxString typed = "Name==Spot";
    wxString restored;
    // The first function is asked for the current filter text, the second receives the text that a
    // recalled preset carries. Both use locals of this test, so the test can change the one and
    // watch the other.
    m_View->SetFilterTextSource([&] { return typed; },
                                [&](const wxString& text) { restored = text; });
    m_View->GetViewXValue().Set(100.0F);
    m_View->GetViewYValue().Set(-20.0F);
    m_View->m_PresetName = "Spots";
    m_View->m_PresetIndex = 2;
    m_View->RunCommand(6022);

    // The live text is changed after saving, so a restored "Name==Spot" can come only from the
    // preset.
    typed = "other";
    // Moving right takes the view away from x = 100, which gives the recall a distance to animate.
    for (int i = 0; i < 3; ++i)
    {
        m_View->RunCommand(State::CmdMoveRight);
    }
    // Recall commands follow the preset index: 6024 + 2 = 6026 is the preset saved above, and 6024
    // is the first one, which is still empty.
    m_View->RunCommand(6026); // preset 3
    EXPECT_TRUE(m_View->IsAnimating());
    // The final value is the animation's target and is known at once; GetViewX reaches it only
    // after the events below have been pumped.
    EXPECT_FLOAT_EQ(100.0F, m_View->GetViewXValue().GetFinalValue());
    EXPECT_FLOAT_EQ(-20.0F, m_View->GetViewYValue().GetFinalValue());
    EXPECT_EQ("Name==Spot", restored);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !m_View->IsAnimating(); }, 2000));
    EXPECT_FLOAT_EQ(100.0F, m_View->GetViewX());

    // Emptied so that the text from the first recall cannot pass for a second one.
    restored.clear();
    m_View->RunCommand(6024); // empty preset: nothing happens
    EXPECT_TRUE(restored.empty());
    EXPECT_FALSE(m_View->IsAnimating());
}

// The step grows with the display scale: at a factor of 2 the view moves 100 units. Unlike a
// preset recall, the new position is there as soon as the handler returns, without animation.
TEST_F(PlanViewCanvas, LeftArrowMovesFiftyScaledUnitsAtOnce)
{
    const float before = m_View->GetViewX();
    wxKeyEvent key(wxEVT_KEY_UP);
    key.m_keyCode = WXK_LEFT;
    m_View->OnKeyUp(key);
    EXPECT_FLOAT_EQ(before - 50.0F * gScaleFactor, m_View->GetViewX());
    EXPECT_FALSE(m_View->IsAnimating());
}

// Checks labels and their order for several selections. "Add Connection" appears in the cases with
// two or more objects, "Create Hybrid Fixture" in those with exactly one fixture and one network
// item.
TEST_F(PlanViewCanvas, ObjectMenuEntriesFollowTheSelection)
{
    PlanThing* fixture = Add("Fixture", 0, 0);
    PlanThing* item = Add("Network Item", 50, 0);
    PlanThing* universe = Add("Universe", 100, 0);
    const std::vector<wxString> base = {"Remove Selected Objects", "Remove Hybrid Partner",
                                        "Arrange Objects"};
    // The two flags say which of the optional entries the selection should bring.
    struct Case
    {
        std::vector<PlanThing*> selected;
        bool connection;
        bool hybrid;
    };
    // The pair of fixture and network item is listed in both orders, since the order of selecting
    // must not matter. Adding a universe to the pair takes the hybrid entry away but leaves the
    // connection entry.
    const Case cases[] = {{{fixture}, false, false},
                          {{fixture, item}, true, true},
                          {{item, fixture}, true, true},
                          {{fixture, universe}, true, false},
                          {{fixture, item, universe}, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected.size());
        m_Pool.DeselectAll();
        for (PlanThing* t : c.selected)
        {
            t->SetSelected(true, true);
        }
        std::vector<wxString> expected = base;
        if (c.connection)
        {
            expected.push_back("Add Connection");
        }
        if (c.hybrid)
        {
            expected.push_back("Create Hybrid Fixture");
        }
        // The menu closes with an empty label followed by "Own entry", after whatever optional
        // entries came before.
        expected.push_back("");
        expected.push_back("Own entry");
        std::vector<wxString> labels;
        for (const Entry& e : Entries(*m_View->MakeObjectMenu(fixture)))
        {
            labels.push_back(e.label);
        }
        EXPECT_EQ(expected, labels);
    }
}

// Sends the command as an event, as a real menu would, rather than through RunCommand. The pointer
// position at that moment decides which object receives it.
TEST_F(PlanViewCanvas, ObjectEntriesGoToTheObjectUnderTheMouse)
{
    PlanThing* fixture = Add("Fixture", 0, 0);
    // The point (1,1) lies on the fixture centred at (0,0).
    m_View->m_PointerX = 1;
    m_View->m_PointerY = 1;
    wxCommandEvent entry(wxEVT_MENU, 6100);
    m_View->GetEventHandler()->ProcessEvent(entry);
    EXPECT_EQ(std::vector<int>{6100}, fixture->m_Commands);
    m_View->m_PointerX = 300; // nothing there: dropped
    m_View->GetEventHandler()->ProcessEvent(entry);
    // The count is still one from the first event: with the pointer at x = 300 the same event
    // reached no object.
    EXPECT_EQ(1u, fixture->m_Commands.size());
}

// Xvfb has no window manager: a dialog shown and hidden before it was mapped is marked shown
// again when the map arrives. Let the map pass and hide it once more, as the answer did.
void Settle(wxWindow* dialog)
{
    // The answer may destroy the dialog while events are pumped.
    wxWeakRef<wxWindow> alive(dialog);
    testing_support::PumpEvents(100);
    // The weak reference turns null when the dialog is destroyed, so Hide is called only on a
    // dialog that still exists.
    if (alive)
    {
        alive->Hide();
    }
}

// The question does not block: OnKeyDown returns with the dialog open and the pool untouched, and
// the answer arrives later as a button event. Deleting then acts on the selection at that later
// time.
TEST_F(PlanViewCanvas, DeleteKeyAsksAndDeletesWhatIsSelectedWhenAnswered)
{
    PlanThing* a = Add("Fixture", 0, 0);
    PlanThing* b = Add("Fixture", 50, 0);
    PlanThing* c = Add("Fixture", 100, 0);
    wxKeyEvent del(wxEVT_KEY_DOWN);
    del.m_keyCode = WXK_DELETE;
    m_View->OnKeyDown(del); // nothing selected: no question
    EXPECT_EQ(0u, m_View->GetDialogHandler().GetCount());

    Select({a, b});
    m_View->OnKeyDown(del);
    wxWindow* question = m_View->GetDialogHandler().FindDialog(tsCanvas::DeleteDialogId);
    ASSERT_NE(nullptr, question);
    EXPECT_EQ(3u, m_Pool.GetCount());
    // With a and b selected for the question and c at the answer, it is c that goes; the checks
    // below find a and b still in the pool.
    Select({c}); // the selection changes before the answer
    wxCommandEvent yes(wxEVT_BUTTON, wxID_YES);
    question->GetEventHandler()->ProcessEvent(yes);
    // Read before Settle pumps events, because the dialog may be destroyed there.
    EXPECT_EQ(2, static_cast<wxDialog*>(question)->GetReturnCode());
    Settle(question);
    // The deletion may need further events to finish, so the pool is polled for up to 2000 ms
    // until the three objects have become two.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return m_Pool.GetCount() == 2; }, 2000));
    EXPECT_TRUE(m_Pool.Contains(a));
    EXPECT_TRUE(m_Pool.Contains(b));
    EXPECT_EQ(0u, m_View->GetDialogHandler().GetCount());
    // The view's own list has shrunk with the pool, so it holds no pointer to the deleted object.
    EXPECT_EQ(2u, m_View->GetObjects().size());

    Select({a});
    m_View->OnKeyDown(del);
    question = m_View->GetDialogHandler().FindDialog(tsCanvas::DeleteDialogId);
    ASSERT_NE(nullptr, question);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    question->GetEventHandler()->ProcessEvent(cancel);
    Settle(question);
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return m_View->GetDialogHandler().GetCount() == 0; }, 2000));
    // Cancelling leaves both objects, and a is still selected, which is what the next command
    // removes.
    EXPECT_EQ(2u, m_Pool.GetCount());

    // The menu's remove does not ask.
    m_View->RunCommand(tsCanvas::CmdRemoveSelected);
    // The count is checked straight after the command, with no events pumped: this way of removing
    // completes before it returns.
    EXPECT_EQ(1u, m_Pool.GetCount());
    EXPECT_TRUE(m_Pool.Contains(b));
}

// Repeated double-clicks on the same object alternate between fitting that object and fitting
// everything, so m_FitAll reads false, true, false. The object is selected after each of them.
TEST_F(PlanViewCanvas, DoubleClicksZoomObjectAllObject)
{
    PlanThing* a = Add("Fixture", 0, 0);
    Add("Fixture", 500, 500);
    m_View->m_PointerX = 0;
    m_View->m_PointerY = 0;
    for (bool fitAll : {false, true, false})
    {
        m_View->OnObjectDoubleClick(a);
        EXPECT_EQ(fitAll, m_View->m_FitAll);
        EXPECT_TRUE(a->IsSelected());
    }
    EXPECT_EQ(a, m_View->m_LastDoubleClicked);
}

// The hidden object is in the pool but not in the view's list. Its selection must still end, or
// later commands on the selection would act on something the user cannot see.
TEST_F(PlanViewCanvas, SelectingDeselectsTheWholePool)
{
    PlanThing* shown = Add("Fixture", 0, 0);
    PlanThing* hidden = Add("Fixture", 50, 0, false);
    hidden->SetSelected(true, true);
    m_View->SelectObject(shown);
    EXPECT_TRUE(shown->IsSelected());
    EXPECT_FALSE(hidden->IsSelected());
}

// Runs each command once with a selection and once without. With nothing selected the commands
// also reach the object that is not shown.
TEST_F(PlanViewCanvas, MirrorRotateAndScaleTakeTheSelectionElseThePool)
{
    PlanThing* a = Add("Fixture", 0, 0);
    PlanThing* b = Add("Fixture", 10, 0);
    PlanThing* hidden = Add("Fixture", 30, 0, false);
    // The positions 0, 10 and 30 are mirrored within their own range, so x becomes 30 - x: 30, 20
    // and 0.
    m_View->RunCommand(tsCanvas::CmdMirrorX); // nothing selected: every pool object
    EXPECT_DOUBLE_EQ(30.0, a->GetX());
    EXPECT_DOUBLE_EQ(20.0, b->GetX());
    EXPECT_DOUBLE_EQ(0.0, hidden->GetX());

    Select({a, b});
    // Now only 30 and 20 take part and x becomes 50 - x, which swaps them to 20 and 30. The
    // unselected object stays at 0.
    m_View->RunCommand(tsCanvas::CmdMirrorX);
    EXPECT_DOUBLE_EQ(20.0, a->GetX());
    EXPECT_DOUBLE_EQ(30.0, b->GetX());
    EXPECT_DOUBLE_EQ(0.0, hidden->GetX());

    m_View->RunCommand(tsCanvas::CmdScale);
    EXPECT_EQ(2u, m_View->m_Scaled.size());
    m_Pool.DeselectAll();
    m_View->RunCommand(tsCanvas::CmdScale);
    EXPECT_EQ(3u, m_View->m_Scaled.size());

    // The pool was deselected above, so all three objects turn. The first goes from (20,0) to
    // (0,20), while the one at the origin stays there; the tolerances allow for rounding in the
    // rotation.
    m_View->RunCommand(tsCanvas::CmdRotate); // a quarter turn about the origin
    EXPECT_NEAR(0.0, hidden->GetX(), 1e-9);
    EXPECT_NEAR(0.0, hidden->GetY(), 1e-9);
    EXPECT_NEAR(0.0, a->GetX(), 1e-6);
    EXPECT_NEAR(20.0, a->GetY(), 1e-6);
}

// An accepted answer changes the grid size; a refused or cancelled one leaves the last accepted
// size of 12.5 in place.
TEST_F(PlanViewCanvas, GridSizeDialogTakesOnlyNumbers)
{
    m_View->m_GridAnswer = "12.5";
    m_View->RunCommand(tsCanvas::CmdGridSize);
    // The view offers its current size with two decimals, here the 50 a new view starts with.
    EXPECT_EQ("50.00", m_View->m_AskedGrid);
    EXPECT_FLOAT_EQ(12.5F, m_View->m_GridSize);
    // One answer is no number, one is zero and one is negative; a grid spacing has to be above
    // zero.
    for (const char* answer : {"abc", "0", "-3"})
    {
        SCOPED_TRACE(answer);
        m_View->m_GridAnswer = answer;
        m_View->RunCommand(tsCanvas::CmdGridSize);
        EXPECT_FLOAT_EQ(12.5F, m_View->m_GridSize);
    }
    m_View->m_Ok = false;
    // The text 20 would be accepted, so it is the cancel that keeps the size at 12.5.
    m_View->m_GridAnswer = "20";
    m_View->RunCommand(tsCanvas::CmdGridSize);
    EXPECT_FLOAT_EQ(12.5F, m_View->m_GridSize);
}

// The real question is the program's own text dialog, titled and filled as the view asks.
TEST_F(PlanViewCanvas, GridSizeIsAskedInTheProgramsTextDialog)
{
    // wxWidgets calls a registered hook before a modal dialog opens. A result other than wxID_NONE
    // becomes the dialog's answer and the dialog is not shown, so the test runs without a user.
    struct Answer : wxModalDialogHook
    {
        // Registration is tied to the local object's lifetime, so the hook is gone when the test
        // ends, even if it ends early.
        Answer() { Register(); }
        ~Answer() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            auto* asked = dynamic_cast<tsStringDialog*>(dialog);
            // Some other dialog is cancelled instead of being left to wait for input; title and
            // text then stay empty and the checks below fail.
            if (asked == nullptr)
            {
                return wxID_CANCEL;
            }
            title = asked->GetTitle();
            text = asked->GetValue();
            // The title and the offered text are read first, as this replaces the text the view
            // will take as its answer.
            asked->GetTextEntry()->ChangeValue("7.5");
            return wxID_OK;
        }
        // The base class declares this pure virtual, so it needs a body although there is nothing
        // to do.
        void Exit(wxDialog*) override {}
        wxString title;
        wxString text;
    } answer;
    // A plain tsCanvas is needed here, because ScriptedCanvas overrides AskGridSize and would
    // bypass the real dialog.
    auto* view = new tsCanvas(m_View->GetParent(), wxID_ANY, "Plan View", &m_Pool);
    view->RunCommand(tsCanvas::CmdGridSize);
    EXPECT_EQ("Set grid size", answer.title);
    EXPECT_EQ("50.00", answer.text);
    EXPECT_FLOAT_EQ(7.5F, view->m_GridSize);
    // The view is a child window that outlives this function, so it is detached from the fixture's
    // pool here.
    view->SetPool(nullptr);
}

TEST_F(PlanViewCanvas, ButtonsZoomPanAndPopTheirMenus)
{
    // Set beforehand so that the check below proves the zoom button ends the fit-all mode.
    m_View->m_FitAll = true;
    m_View->OnCanvasButton(tsCanvas::ButtonZoomOut);
    EXPECT_FLOAT_EQ(1.25F, m_View->GetZoomValue().GetFinalValue());
    EXPECT_FALSE(m_View->m_FitAll);
    // The second zoom starts after the first has arrived at 1.25, so zooming in leads back to 1.0.
    // A larger zoom value shows more of the plan.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return !m_View->IsAnimating(); }, 2000));
    m_View->OnCanvasButton(tsCanvas::ButtonZoomIn);
    EXPECT_FLOAT_EQ(1.0F, m_View->GetZoomValue().GetFinalValue());

    m_View->OnCanvasButton(tsCanvas::ButtonPan);
    // The button toggles the lowest bit of m_PanOnDrag; the mask leaves the other bits out of the
    // check.
    EXPECT_EQ(1, m_View->m_PanOnDrag & 1);
    m_View->OnCanvasButton(tsCanvas::ButtonPan);
    EXPECT_EQ(0, m_View->m_PanOnDrag & 1);

    const struct
    {
        int button;
        const char* first;
        std::size_t count;
    } menus[] = {{tsCanvas::ButtonViewOptions, "Grid On", 13},
                 {tsCanvas::ButtonDrawObjects, "Add Draw Object", 3},
                 {tsCanvas::ButtonPresets, "Save Preset", 11}};
    // Each button is pressed in turn and the menu recorded by ShowMenu is compared by its length,
    // its first label and its place.
    for (const auto& m : menus)
    {
        SCOPED_TRACE(m.first);
        m_View->OnCanvasButton(m.button);
        ASSERT_EQ(m.count, m_View->m_MenuLabels.size());
        EXPECT_EQ(m.first, m_View->m_MenuLabels[0]);
        const wxPoint drawn = m_View->GetButtons().GetButtonPosition(m.button);
        // The menu opens 8 by 10 scaled units from the button's drawn position, and each offset is
        // truncated by itself: a factor of 1.25 gives 10 and 12.
        EXPECT_EQ(drawn + wxPoint(static_cast<int>(8 * gScaleFactor),
                                  static_cast<int>(10 * gScaleFactor)),
                  m_View->m_MenuAt);
    }
}

// The list mixes an object the view can draw with one it cannot; the view keeps the first and
// leaves no reference on the second.
TEST_F(PlanViewCanvas, SetObjectsShowsOnlyCanvasObjectsAndMouseReadOut)
{
    PlanThing fixture("Fixture");
    PlainThing group("Group");
    const kbObjectWithPropertiesPool list = {&group, &fixture};
    m_View->SetObjects(&list);
    ASSERT_EQ(1u, m_View->GetObjects().size());
    EXPECT_EQ(&fixture, m_View->GetObjects()[0]);
    EXPECT_EQ(1u, fixture.GetReferences().size());
    EXPECT_TRUE(group.GetReferences().empty());
    // Both objects live on the stack, so the view has to drop its reference before they go out of
    // scope. An empty reference list shows that it did.
    m_View->SetObjects(nullptr);
    EXPECT_TRUE(m_View->GetObjects().empty());
    EXPECT_TRUE(fixture.GetReferences().empty());

    m_View->m_MouseState = kbMOUSE_OUTSIDE;
    EXPECT_EQ("Mouse: N/A", m_View->GetMouseText());
    m_View->m_MouseState = kbMOUSE_IDLE;
    m_View->m_PointerX = 12.4;
    m_View->m_PointerY = -3.6;
    // Coordinates are rounded to the nearest whole number: 12.4 gives 12 and -3.6 gives -4, where
    // truncating would give -3.
    EXPECT_EQ("Mouse: 12, -4", m_View->GetMouseText());
}
} // namespace
