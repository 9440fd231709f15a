/*
 * Drives a real canvas in a shown frame through synthetic mouse, key and timer events and checks
 * selection, moving, panning, zooming, caching, repainting, arranging and undo. The fixture places
 * three objects and owns them, while the canvas and the undo steps refer to them. Events sent
 * through the fixture's helpers take effect before the call returns; tests that need painting or
 * the canvas's own timer run the event loop until a condition holds. Zoom is the number of canvas
 * units per pixel, so a larger zoom shows more of the canvas.
 */
#include "Canvas/kbBaseCanvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "Canvas/kbCanvasButton.h"
#include "Canvas/kbDrawObjectCircel.h"
#include "Canvas/kbDrawObjectLine.h"
#include "Object/kbPool.h"
#include "Object/kbObjectEvents.h"
#include "Dialog/kbScaleDialog.h"
#include "CanvasTestKit.h"
#include "Object/kbUndoController.h"
#include "support/WxTest.h"

using testing_support::PumpEvents;

namespace
{
// A canvas of 800 x 600 pixels in a frame: pixel (400, 300) is the canvas point (0, 0) at zoom 1.
class BaseCanvasTest : public testing_support::WxGuiTest
{
protected:
    void SetUp() override
    {
        WxGuiTest::SetUp();
        // A skip in the base SetUp ends just that function, so it is checked here before a frame
        // is made.
        if (IsSkipped())
        {
            return;
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxPoint(0, 0), wxSize(800, 600));
        m_Canvas = new TestCanvas(m_Frame);
        // The size is given here and again once the frame is shown, because a wxFrame stretches
        // its single child over its client area, which may change when the window appears; the
        // pixel numbers in the tests need exactly 800 x 600.
        m_Canvas->SetSize(0, 0, 800, 600);
        m_Canvas->SetMinSize(wxSize(800, 600));
        m_Frame->SetClientSize(800, 600);
        m_Frame->Show();
        PumpEvents(50);
        m_Canvas->SetSize(0, 0, 800, 600);
        m_Canvas->m_UndoController = &m_Undo;
        // With size 50 the boxes are -25 to 25 on both axes for A, 175 to 225 by -25 to 25 for B,
        // and 375 to 425 by 175 to 225 for C.
        m_A = Add(0, 0);
        m_B = Add(200, 0);
        m_C = Add(400, 200);
    }

    void TearDown() override
    {
        if (m_Frame != nullptr)
        {
            // The frame deletes the canvas with it. Destroy may put that off to the event loop, so
            // the pending deletion is run here while the objects and the undo controller still
            // exist. A skipped test has no frame.
            m_Frame->Destroy();
            PumpEvents(0);
        }
    }

    // The fixture owns the object and the canvas gets a bare pointer. The returned pointer stays
    // valid when m_Objects grows, as it points to the object and not into the vector.
    TestCanvasObject* Add(double x, double y, std::uint32_t flags = 0)
    {
        m_Objects.push_back(std::make_unique<TestCanvasObject>(x, y, 50, flags));
        m_Canvas->AddObject(m_Objects.back().get());
        return m_Objects.back().get();
    }

    // Converts the canvas point with the view as it is at this moment, so after a pan or zoom the
    // same canvas point gives another pixel. The event goes to the handler directly, which also
    // lets a test use points outside the window.
    void Mouse(wxEventType type, double canvasX, double canvasY, bool left = false,
               bool ctrl = false, bool shift = false, int wheel = 0)
    {
        const wxRealPoint p = m_Canvas->CanvasToPixel(canvasX, canvasY);
        wxMouseEvent e(type);
        e.m_x = static_cast<int>(std::lround(p.x));
        e.m_y = static_cast<int>(std::lround(p.y));
        e.m_leftDown = left;
        e.m_controlDown = ctrl;
        e.m_shiftDown = shift;
        e.m_wheelRotation = wheel;
        e.m_wheelDelta = 120;
        e.SetEventObject(m_Canvas);
        m_Canvas->GetEventHandler()->ProcessEvent(e);
    }

    // Sends press, short motion, long motion and release. The short motion is 3 units along an
    // axis that changes, by the sign of the change, and 0 along one that stays put, so a drag from
    // (0, 0) to (-40, 0) goes through (-3, 0).
    void Drag(double fromX, double fromY, double toX, double toY, bool ctrl = false)
    {
        Mouse(wxEVT_LEFT_DOWN, fromX, fromY, true, ctrl);
        // The drag starts past 2 canvas units, then follows the pointer.
        Mouse(wxEVT_MOTION,
              fromX + (toX > fromX   ? 3
                       : toX < fromX ? -3
                                     : 0),
              fromY + (toY > fromY   ? 3
                       : toY < fromY ? -3
                                     : 0),
              true, ctrl);
        Mouse(wxEVT_MOTION, toX, toY, true, ctrl);
        Mouse(wxEVT_LEFT_UP, toX, toY, false, ctrl);
    }

    void Click(double x, double y, bool ctrl = false, bool shift = false)
    {
        Mouse(wxEVT_LEFT_DOWN, x, y, true, ctrl, shift);
        Mouse(wxEVT_LEFT_UP, x, y, false, ctrl, shift);
    }

    // Reads A, B and C through their pointers, so it must not be called after a test has deleted
    // one of them.
    std::vector<bool> Selection() const
    {
        return {m_A->IsSelected(), m_B->IsSelected(), m_C->IsSelected()};
    }

    wxFrame* m_Frame = nullptr;
    TestCanvas* m_Canvas = nullptr;
    // Declared after the objects, so the undo steps that refer to them go first.
    std::vector<std::unique_ptr<TestCanvasObject>> m_Objects;
    kbUndoController m_Undo;
    TestCanvasObject* m_A = nullptr;
    TestCanvasObject* m_B = nullptr;
    TestCanvasObject* m_C = nullptr;
};
} // namespace

TEST_F(BaseCanvasTest, ConstructedWithTheViewAtTheOrigin)
{
    EXPECT_EQ(m_Canvas->GetClientSize(), wxSize(800, 600));
    EXPECT_EQ(m_Canvas->GetName(), "panel");
    EXPECT_EQ(m_Canvas->GetZoom(), 1.0F);
    EXPECT_EQ(m_Canvas->GetMouseState(), kbMOUSE_IDLE);
    const wxRealPoint centre = m_Canvas->PixelToCanvas(400, 300);
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
    EXPECT_EQ(m_Canvas->GetViewSize(), wxRealPoint(800, 600));
}

TEST_F(BaseCanvasTest, DragSnapsToTheGridByTheQuarterRule)
{
    // The results fit a grid of 50 that pulls in a position within a quarter of a cell, 12.5, of a
    // line: 10 goes to 0 and 40 to 50, but 20 is 20 from one line and 30 from the next and stays.
    struct Case
    {
        double by;
        double expected;
    } cases[] = {{10, 0}, {20, 20}, {40, 50}, {-40, -50}, {60, 50}, {90, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.by);
        // The press is at (0, 0), so A must be put back there; after the case of -40 it would lie
        // at -75 to -25 and the next drag would miss it.
        m_A->SetPosition(0, 0, false);
        Drag(0, 0, c.by, 0);
        EXPECT_EQ(m_A->GetX(), c.expected);
        EXPECT_EQ(m_A->GetY(), 0);
        EXPECT_EQ(m_Canvas->GetMouseState(), kbMOUSE_IDLE);
        EXPECT_FALSE(m_A->m_Moving);
    }
    m_Canvas->m_SnapToGrid = false;
    m_A->SetPosition(0, 0, false);
    Drag(0, 0, 37, 11);
    EXPECT_NEAR(m_A->GetX(), 37, 1e-3);
    EXPECT_NEAR(m_A->GetY(), 11, 1e-3);
}

TEST_F(BaseCanvasTest, OneUndoRestoresTheWholeMove)
{
    Click(0, 0);
    Click(200, 0, true); // Ctrl adds B
    ASSERT_EQ(Selection(), (std::vector<bool>{true, true, false}));
    // The drag by 40 snaps to 50 and the selected B takes the same offset, 200 to 250. Both moves
    // make one undo step.
    Drag(0, 0, 40, 100);
    EXPECT_EQ(m_A->GetX(), 50);
    EXPECT_EQ(m_A->GetY(), 100);
    EXPECT_EQ(m_B->GetX(), 250);
    EXPECT_EQ(m_B->GetY(), 100);
    EXPECT_EQ(m_C->GetX(), 400);
    ASSERT_EQ(m_Undo.GetUndoCount(), 1U);
    m_Undo.Undo();
    EXPECT_EQ(m_A->GetX(), 0);
    EXPECT_EQ(m_A->GetY(), 0);
    EXPECT_EQ(m_B->GetX(), 200);
    EXPECT_EQ(m_B->GetY(), 0);
    EXPECT_EQ(m_Undo.GetUndoCount(), 0U);
    m_Undo.Redo();
    EXPECT_EQ(m_A->GetX(), 50);
}

TEST_F(BaseCanvasTest, DraggingAnUnselectedObjectSelectsItAlone)
{
    Click(0, 0);
    Click(200, 0, true);
    // C is not selected when it is pressed, so it replaces the selection of A and B before the
    // move; otherwise they would move along.
    Drag(400, 200, 450, 200);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(m_C->GetX(), 450);
    EXPECT_EQ(m_A->GetX(), 0);
    EXPECT_EQ(m_Canvas->GetSelectedObjects().size(), 1U);
}

TEST_F(BaseCanvasTest, ClicksSelectToggleAndClear)
{
    Click(0, 0);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, false}));
    Click(201, 1); // a click within 2 units of the press is a click
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false}));
    Click(400, 200, true);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, true}));
    Click(200, 0, true);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
    Click(0, 0, false, true); // Shift changes nothing
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
    Click(-300, -200, true); // Ctrl on empty canvas: nothing
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
    Click(-300, -200);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(m_Canvas->GetSelectedObjects().empty());
    EXPECT_EQ(m_A->GetX(), 0);
}

TEST_F(BaseCanvasTest, RubberBandToTheRightTakesOnlyEnclosedObjects)
{
    // From (-50, -50) to (250, 60): A and B lie inside, C (400, 200) does not.
    Drag(-50, -50, 250, 60);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(m_A->GetX(), 0); // nothing moved
    // Half over C, dragged right: C is not enclosed and the previous selection is cleared.
    Drag(380, 150, 500, 300);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false}));
    // The same rectangle dragged to the left takes what it touches.
    Drag(500, 300, 380, 150);
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
    // With Ctrl the selection is extended.
    Drag(-50, -50, 50, 50, true);
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(m_Canvas->GetSelectedObjects().size(), 2U);
}

TEST_F(BaseCanvasTest, HiddenPositionCannotBePickedButCanBeBanded)
{
    // The flag goes to the position property. A hidden position keeps the object out of picking by
    // point, while the band looks at its box, -225 to -175, and takes it.
    TestCanvasObject* hidden = Add(-200, 0, kbPROP_HIDDEN);
    Click(-200, 0);
    EXPECT_FALSE(hidden->IsSelected());
    EXPECT_EQ(m_Canvas->GetObjectAt(-200, 0), nullptr);
    Drag(-300, -100, -100, 100);
    EXPECT_TRUE(hidden->IsSelected());
    m_A->SetSelected(true, true);
    Drag(0, 0, 100, 0);
    EXPECT_EQ(hidden->GetX(), -100); // moves with the selection
    EXPECT_EQ(m_A->GetX(), 100);
}

TEST_F(BaseCanvasTest, OverlappingObjectsTheFirstInTheListWins)
{
    // The new box covers -15 to 35 and A's -25 to 25: x 10 lies in both and gives the earlier A, x
    // 30 lies in the new one alone.
    TestCanvasObject* over = Add(10, 0);
    EXPECT_EQ(m_Canvas->GetObjectAt(10, 0), m_A);
    EXPECT_EQ(m_Canvas->GetObjectAt(30, 0), over);
    EXPECT_EQ(m_Canvas->GetObjectAt(100, 100), nullptr);
}

// The counts are exact because no event loop runs between the calls, so no timer tick or paint can
// build the cache on its own.
TEST_F(BaseCanvasTest, CacheIsRebuiltOnceAtTheStartOfADragWithoutTheMovingObjects)
{
    m_Canvas->RebuildCache();
    Click(0, 0);
    const long before = m_Canvas->GetCacheBuildCount();
    Mouse(wxEVT_LEFT_DOWN, 0, 0, true);
    Mouse(wxEVT_MOTION, 3, 0, true);
    const long atStart = m_Canvas->GetCacheBuildCount();
    // Set by hand so that the next motion has a reason to build the cache, giving atStart + 1. The
    // explicit RebuildCache makes it + 2, and the later motions, with no flag set, add none.
    m_Canvas->m_ViewChanged = true;
    Mouse(wxEVT_MOTION, 40, 0, true);
    EXPECT_EQ(m_Canvas->GetCacheBuildCount(), atStart + 1);
    EXPECT_TRUE(m_A->m_Moving);
    ASSERT_EQ(m_Canvas->GetMovingObjects().size(), 1U);
    const auto& rendered = m_Canvas->m_LastRendered;
    EXPECT_EQ(std::count(rendered.begin(), rendered.end(), m_A), 1); // listed, but ...
    const int drawsOfA = m_A->m_Draws;
    const int drawsOfB = m_B->m_Draws;
    m_Canvas->RebuildCache();
    EXPECT_EQ(m_A->m_Draws, drawsOfA); // ... the still layer skips the moving object
    EXPECT_EQ(m_B->m_Draws, drawsOfB + 1);
    Mouse(wxEVT_MOTION, 60, 0, true);
    Mouse(wxEVT_MOTION, 90, 0, true);
    EXPECT_EQ(m_Canvas->GetCacheBuildCount(), atStart + 2);
    Mouse(wxEVT_LEFT_UP, 90, 0);
    EXPECT_FALSE(m_A->m_Moving);
    EXPECT_TRUE(m_Canvas->GetMovingObjects().empty());
    EXPECT_GT(m_Canvas->GetCacheBuildCount(), before);
}

TEST_F(BaseCanvasTest, LeavingTheWindowEndsTheMoveAndIgnoresEventsUntilReentry)
{
    Click(0, 0);
    Mouse(wxEVT_LEFT_DOWN, 0, 0, true);
    Mouse(wxEVT_MOTION, 3, 0, true);
    Mouse(wxEVT_MOTION, 40, 0, true);
    // Leaving ends the move without a button release, and the state stays outside until an enter
    // event; the click on B between the two is dropped.
    Mouse(wxEVT_LEAVE_WINDOW, 40, 0);
    EXPECT_EQ(m_Canvas->GetMouseState(), kbMOUSE_OUTSIDE);
    EXPECT_FALSE(m_A->m_Moving);
    Click(200, 0);
    EXPECT_FALSE(m_B->IsSelected());
    Mouse(wxEVT_ENTER_WINDOW, 200, 0);
    Click(200, 0);
    EXPECT_TRUE(m_B->IsSelected());
}

TEST_F(BaseCanvasTest, WheelZoomsAboutTheCentreAndIsDroppedWhileAnimating)
{
    // A rotation of -120 is one notch and multiplies the zoom by 1.08, which shows more canvas.
    // The second notch is dropped during the animation, or the target would be 1.08 * 1.08 =
    // 1.1664.
    Mouse(wxEVT_MOUSEWHEEL, 100, 100, false, false, false, -120);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoomValue().GetFinalValue(), 1.08F);
    EXPECT_TRUE(m_Canvas->IsAnimating());
    Mouse(wxEVT_MOUSEWHEEL, 100, 100, false, false, false, -120);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoomValue().GetFinalValue(), 1.08F);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !m_Canvas->IsAnimating(); }, 2000));
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 1.08F);
    // One notch the other way divides by 1.08 and returns to 1. The view stays at 0 although the
    // earlier notch had the pointer at (100, 100), so the zoom is about the centre of the view.
    Mouse(wxEVT_MOUSEWHEEL, 0, 0, false, false, false, 120);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !m_Canvas->IsAnimating(); }, 2000));
    EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), 1.0F);
    EXPECT_EQ(m_Canvas->GetViewX(), 0);
}

TEST_F(BaseCanvasTest, RightDragPansKeepingThePointUnderThePointer)
{
    Mouse(wxEVT_RIGHT_DOWN, 100, 100);
    EXPECT_EQ(m_Canvas->GetMouseState(), kbMOUSE_PANNING);
    // Built by hand because Mouse converts through the view, which changes here, and sets no right
    // button. The press was at pixel (500, 400); 30 to the right and 20 up shift the view by (-30,
    // 20), so pixel 530 is -30 + 130 = 100 again.
    wxMouseEvent e(wxEVT_MOTION);
    e.m_x = 400 + 100 + 30;
    e.m_y = 300 + 100 - 20;
    e.m_rightDown = true;
    m_Canvas->GetEventHandler()->ProcessEvent(e);
    EXPECT_EQ(m_Canvas->GetViewX(), -30);
    EXPECT_EQ(m_Canvas->GetViewY(), 20);
    const wxRealPoint under = m_Canvas->PixelToCanvas(530, 380);
    EXPECT_EQ(under.x, 100);
    EXPECT_EQ(under.y, 100);
    m_A->SetSelected(true, true);
    Mouse(wxEVT_RIGHT_UP, 0, 0);
    EXPECT_EQ(m_Canvas->m_RightClicked, m_A);
    EXPECT_EQ(m_Canvas->GetMouseState(), kbMOUSE_IDLE);
}

TEST_F(BaseCanvasTest, SpaceBarPansWhileTheLeftButtonIsDown)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_SPACE;
    m_Canvas->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(m_Canvas->m_PanKeyHeld);
    // The press is on A, which would otherwise start a move; with the key held it pans and A stays
    // at 0.
    Mouse(wxEVT_LEFT_DOWN, 0, 0, true);
    Mouse(wxEVT_MOTION, 50, 0, true);
    EXPECT_EQ(m_Canvas->GetViewX(), -50);
    EXPECT_EQ(m_A->GetX(), 0);
    Mouse(wxEVT_LEFT_UP, 0, 0);
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = WXK_SPACE;
    m_Canvas->GetEventHandler()->ProcessEvent(up);
    EXPECT_FALSE(m_Canvas->m_PanKeyHeld);
}

// The canvas keeps the space bar only: Ctrl-z, letters and the rest go on to the window's and
// the main menu's accelerators, or the main window's Undo never hears of them.
TEST_F(BaseCanvasTest, KeysTheCanvasDoesNotUseArePassedOn)
{
    struct Case
    {
        wxEventType type;
        int code;
        bool control;
        bool kept;
    };
    const Case cases[] = {{wxEVT_KEY_DOWN, WXK_SPACE, false, true},
                          {wxEVT_KEY_UP, WXK_SPACE, false, true},
                          {wxEVT_KEY_DOWN, 'Z', true, false},
                          {wxEVT_KEY_UP, 'Z', true, false},
                          {wxEVT_KEY_DOWN, 'O', false, false},
                          {wxEVT_KEY_DOWN, WXK_F5, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        wxKeyEvent key(c.type);
        key.m_keyCode = c.code;
        key.SetControlDown(c.control);
        // ProcessEvent answers false for a key the handler skipped, and that lets the key go on.
        // The space bar's down and up are both kept, and the up leaves m_PanKeyHeld false at the
        // end.
        EXPECT_EQ(m_Canvas->GetEventHandler()->ProcessEvent(key), c.kept);
    }
    EXPECT_FALSE(m_Canvas->m_PanKeyHeld);
}

TEST_F(BaseCanvasTest, SetZoomClampsAndSkipsTheCurrentZoom)
{
    struct Case
    {
        // The limits divide by the scale: 0.05 and 100 at scale 1, 0.025 and 50 at scale 2. A zoom
        // of 0 gives 1 instead of the lower limit.
        float scale, zoom, expected;
    } cases[] = {{1, 0, 1}, {1, 1000, 100}, {1, 0.01F, 0.05F}, {2, 0.01F, 0.025F}, {2, 1000, 50}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.zoom << " at " << c.scale);
        // Moves the zoom away from the requested values first, as a request for the current zoom
        // is skipped.
        m_Canvas->GetZoomValue().Set(3.0F);
        m_Canvas->m_Scale = c.scale;
        m_Canvas->SetZoom(c.zoom, 0);
        EXPECT_FLOAT_EQ(m_Canvas->GetZoom(), c.expected);
    }
    m_Canvas->m_Scale = 1;
    m_Canvas->GetZoomValue().Set(2.0F);
    m_Canvas->m_ViewChanged = false;
    m_Canvas->SetZoom(2.0F, 400);
    EXPECT_FALSE(m_Canvas->IsAnimating());
    EXPECT_FALSE(m_Canvas->m_ViewChanged);
    m_Canvas->SetZoom(1.0F, 400);
    EXPECT_TRUE(m_Canvas->IsAnimating());
    EXPECT_TRUE(m_Canvas->GetTransitionBitmap().IsOk());
    // The transition covers the old (larger) view at the old zoom: the window's pixel size.
    EXPECT_EQ(m_Canvas->GetTransitionBitmap().GetWidth(), 800);
}

TEST_F(BaseCanvasTest, ZoomToFitCases)
{
    m_Canvas->ZoomToFit(); // nothing selected, fit all off: the empty box
    EXPECT_FLOAT_EQ(m_Canvas->GetViewXValue().GetFinalValue(), 0);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoomValue().GetFinalValue(), 1.0F);

    m_C->SetSelected(true, true);
    m_Canvas->ZoomToFit();
    EXPECT_FLOAT_EQ(m_Canvas->GetViewXValue().GetFinalValue(), 400);
    EXPECT_FLOAT_EQ(m_Canvas->GetViewYValue().GetFinalValue(), 200);
    EXPECT_FLOAT_EQ(m_Canvas->GetZoomValue().GetFinalValue(), 0.05F);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !m_Canvas->IsAnimating(); }, 3000));
    EXPECT_FLOAT_EQ(m_Canvas->GetViewX(), 400);

    m_Canvas->m_FitAll = true;
    m_Canvas->ZoomToFit(); // -25 .. 425 by -25 .. 225
    EXPECT_FLOAT_EQ(m_Canvas->GetViewXValue().GetFinalValue(), 200);
    EXPECT_FLOAT_EQ(m_Canvas->GetViewYValue().GetFinalValue(), 100);
    // The width needs 450 / 800 = 0.5625 units per pixel and the height 250 / 600 = 0.417; the
    // larger is taken, or the sides would be cut off. The centre is ((-25 + 425) / 2, (-25 + 225)
    // / 2) = (200, 100).
    EXPECT_FLOAT_EQ(m_Canvas->GetZoomValue().GetFinalValue(), 450.0F / 800);

    // With the reset flag set, a fit switches fit-all off again.
    m_Canvas->m_FitReset = true;
    m_Canvas->ZoomToFit();
    EXPECT_FALSE(m_Canvas->m_FitAll);

    for (auto& o : m_Objects)
    {
        m_Canvas->RemoveObject(o.get());
    }
    // With no objects left the view and zoom read 0 and 1 at once, although the earlier fit was
    // still animating. A value set during an animation keeps running, so the last check allows
    // that as long as the zoom's target is 1.
    m_Canvas->ZoomToFit();
    EXPECT_EQ(m_Canvas->GetViewX(), 0);
    EXPECT_EQ(m_Canvas->GetZoom(), 1.0F);
    EXPECT_FALSE(m_Canvas->IsAnimating() && m_Canvas->GetZoomValue().IsRunning() &&
                 m_Canvas->GetZoomValue().GetFinalValue() != 1.0F);
}

TEST_F(BaseCanvasTest, VisibleListsHoldWhatIntersectsTheView)
{
    TestCanvasObject* half = Add(400, 0); // box 375 .. 425 over the right edge at 400
    TestCanvasObject* outside = Add(600, 0);
    // Goes through AddObject like the others, yet is expected in the list of drawing objects and
    // not in the ordinary one. The view is -400 to 400 by -300 to 300, so the box at 575 to 625 is
    // out.
    m_Objects.push_back(std::make_unique<TestDrawObject>(0, 100));
    TestCanvasObject* drawing = m_Objects.back().get();
    m_Canvas->AddObject(drawing);
    m_Canvas->m_ViewChanged = true;
    m_Canvas->RebuildCache();
    const auto& visible = m_Canvas->GetVisibleObjects();
    auto has = [](const kbObjectWithPropertiesPool& l, kbObjectWithProperties* o)
    { return std::find(l.begin(), l.end(), o) != l.end(); };
    EXPECT_TRUE(has(visible, m_A));
    EXPECT_TRUE(has(visible, half));
    EXPECT_FALSE(has(visible, outside));
    EXPECT_TRUE(has(visible, m_C)); // (400, 200): its corner reaches into the view
    EXPECT_FALSE(has(visible, drawing));
    EXPECT_EQ(m_Canvas->GetVisibleDrawObjects(), kbObjectWithPropertiesPool{drawing});
    EXPECT_FALSE(m_Canvas->m_ViewChanged);
    EXPECT_TRUE(m_Canvas->GetCacheBitmap().IsOk());
    EXPECT_EQ(m_Canvas->GetCacheBitmap().GetWidth(), 800);
}

TEST_F(BaseCanvasTest, ZeroSizedCanvasKeepsItsListsAndGetsATinyTransition)
{
    m_Canvas->m_ViewChanged = true;
    m_Canvas->RebuildCache();
    const kbObjectWithPropertiesPool before = m_Canvas->GetVisibleObjects();
    ASSERT_FALSE(before.empty());
    m_Canvas->SetSize(0, 0, 0, 0);
    PumpEvents(20);
    ASSERT_EQ(m_Canvas->GetClientSize().x * m_Canvas->GetClientSize().y, 0);
    // The view centre (5000, 5000) lies far from the objects, so filtering would empty the list;
    // with no client area the list is left as it is.
    kbObjectWithPropertiesPool list = before;
    m_Canvas->GetObjectsInView(list, 1.0F, 5000, 5000, false);
    EXPECT_EQ(list, before);
    m_Canvas->SetZoom(2.0F, 400);
    EXPECT_EQ(m_Canvas->GetTransitionBitmap().GetWidth(), 1);
    EXPECT_EQ(m_Canvas->GetTransitionBitmap().GetHeight(), 1);
}

TEST_F(BaseCanvasTest, CanvasButtonsTakeClicksExceptWhileArranging)
{
    auto* b = new kbCanvasButton(16, wxString(), true);
    b->m_Kind = kbCanvasButton::Minus;
    m_Canvas->GetButtons().AddButton(b);
    // Drawing places the button at (5, 5), and a null context is enough for that. With size 16 it
    // covers pixel (10, 10), where the events below are sent in window pixels, without the canvas
    // conversion.
    m_Canvas->GetButtons().Draw(5, 5, nullptr);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = 10;
    down.m_y = 10;
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.m_x = 10;
    up.m_y = 10;
    m_Canvas->GetEventHandler()->ProcessEvent(down);
    m_Canvas->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(m_Canvas->m_ButtonsClicked, std::vector<int>{0});
    m_Canvas->m_ArrangeActive = true;
    m_Canvas->m_SetOrigin = true;
    EXPECT_FALSE(m_Canvas->ButtonClick(10, 10));
    EXPECT_EQ(m_Canvas->m_ButtonsClicked.size(), 1U);
}

TEST_F(BaseCanvasTest, SetOriginClickShiftsObjectsAndView)
{
    m_Canvas->m_ArrangeActive = true;
    m_Canvas->m_SetOrigin = true;
    // Everything is shifted by -200, the objects and the view alike: B lands on 0 and A on -200,
    // and B's pixel stays 400 + (0 + 200) = 600.
    Click(190, 10); // snapped to (200, 0)
    EXPECT_FALSE(m_Canvas->m_ArrangeActive);
    EXPECT_FALSE(m_Canvas->m_SetOrigin);
    EXPECT_EQ(m_B->GetX(), 0);
    EXPECT_EQ(m_A->GetX(), -200);
    EXPECT_EQ(m_Canvas->GetViewX(), -200);
    // The picture stays where it was on screen.
    EXPECT_NEAR(m_Canvas->CanvasToPixel(m_B->GetX(), 0).x, 600, 1e-9);
}

TEST_F(BaseCanvasTest, TransformationsOfManyObjects)
{
    kbObjectWithPropertiesPool all{m_A, m_B, m_C};
    // A quarter turn about the origin takes (x, y) to (-y, x): C goes from (400, 200) to (-200,
    // 400). Three more turns bring it back, which also shows that RotateAll turns the same way.
    m_Canvas->RotateObjects(all);
    EXPECT_EQ(m_B->GetX(), 0);
    EXPECT_EQ(m_B->GetY(), 200);
    EXPECT_EQ(m_C->GetX(), -200);
    EXPECT_EQ(m_C->GetY(), 400);
    m_Canvas->RotateAll();
    m_Canvas->RotateAll();
    m_Canvas->RotateAll();
    EXPECT_EQ(m_C->GetX(), 400);
    EXPECT_EQ(m_C->GetY(), 200);

    kbObjectWithPropertiesPool out;
    // The centre is that of the box around the positions; their average would have y 200 / 3 =
    // 66.7 instead of 100.
    const wxRealPoint centre = GetCanvasObjectsCentre(all, out);
    EXPECT_EQ(centre, wxRealPoint(200, 100));
    EXPECT_EQ(out.size(), 3U);
    // Axis 0 mirrors x about the centre 200: A goes to 2 * 200 - 0 = 400. Axis 1 does the same for
    // y, and a single object is its own centre and stays.
    MirrorObjects(0, all);
    EXPECT_EQ(m_A->GetX(), 400);
    EXPECT_EQ(m_C->GetX(), 0);
    EXPECT_EQ(m_C->GetY(), 200);
    MirrorObjects(1, all);
    EXPECT_EQ(m_C->GetY(), 0);
    MirrorObjects(2, all); // no such axis
    EXPECT_EQ(m_C->GetY(), 0);
    MirrorObjects(0, {m_B});
    EXPECT_EQ(m_B->GetX(), 200);
    ScaleObjects(all, 1.0);
    EXPECT_EQ(m_A->GetX(), 400);
    EXPECT_EQ(m_A->GetY(), 200);
    // The centre is again (200, 100), so A at (400, 200) goes to 200 + 200 * 2 = 600 and 100 + 100
    // * 2 = 300.
    ScaleObjects(all, 2.0);
    EXPECT_EQ(m_A->GetX(), 600);
    EXPECT_EQ(m_A->GetY(), 300);
    // An empty input gives the origin and empties the output, which still held three objects.
    EXPECT_EQ(GetCanvasObjectsCentre({}, out), wxRealPoint(0, 0));
    EXPECT_TRUE(out.empty());
}

TEST_F(BaseCanvasTest, DeletedObjectsLeaveEveryList)
{
    Click(0, 0);
    m_Canvas->m_ViewChanged = true;
    m_Canvas->RebuildCache();
    // The test does not tell the canvas; the object's deletion itself must take it out of the
    // lists. From here m_A is dangling: its address is compared but not followed, and it is then
    // set to null.
    m_Objects.erase(m_Objects.begin()); // deletes A
    EXPECT_EQ(m_Canvas->GetObjects().size(), 2U);
    EXPECT_TRUE(m_Canvas->GetSelectedObjects().empty());
    for (kbObjectWithProperties* o : m_Canvas->GetVisibleObjects())
    {
        EXPECT_NE(static_cast<void*>(o), static_cast<void*>(m_A));
    }
    m_A = nullptr;
    Click(200, 0);
    EXPECT_TRUE(m_B->IsSelected());
}

TEST_F(BaseCanvasTest, GuidePointsAndDrawing)
{
    // The result lies at the given radius in the direction from the centre to the point, whose own
    // distance does not count: (0, -300) with radius 100 gives (0, -100).
    const wxRealPoint end = kbBaseCanvas::PointOnCircle(0, 0, 0, -300, 100);
    EXPECT_NEAR(end.x, 0, 1e-9);
    EXPECT_NEAR(end.y, -100, 1e-9);
    EXPECT_NEAR(kbBaseCanvas::PointOnCircle(0, 0, -5, 0, 10).x, -10, 1e-9);
    EXPECT_NEAR(kbBaseCanvas::PointOnCircle(0, 0, 0, 5, 10).y, 10, 1e-9);
    const wxRealPoint diag = kbBaseCanvas::PointOnCircle(10, 10, 20, 20, std::sqrt(2.0));
    EXPECT_NEAR(diag.x, 11, 1e-9);
    EXPECT_NEAR(diag.y, 11, 1e-9);
    // Every guide state draws without trouble.
    wxBitmap target(800, 600);
    wxMemoryDC dc(target);
    // Declared after the memory DC it draws on, so it is destroyed first.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    m_Canvas->m_ArrangeActive = true;
    for (int type : {kbARRANGE_ARRAY, kbARRANGE_LINE, kbARRANGE_CIRCLE})
    {
        for (int clicks : {0, 1, 2})
        {
            m_Canvas->m_ArrangeType = type;
            m_Canvas->m_ClickCount = clicks;
            m_Canvas->m_ArrangeOptions = kbARRANGE_SNAP_POINTS;
            m_Canvas->DrawArrangeGuides(gc.get());
        }
    }
    m_Canvas->m_SetOrigin = true;
    m_Canvas->DrawArrangeGuides(gc.get());
    m_Canvas->DrawGrid(gc.get(), 1.0F, 800, 600, 0, 0, *wxWHITE);
}

TEST_F(BaseCanvasTest, PaintsThroughTheHookOnTheTimer)
{
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return m_Canvas->m_Paints > 0 && !m_Canvas->IsPaintPending(); }, 3000));
    EXPECT_GT(m_Canvas->m_Renders, 0);
    const int before = m_Canvas->m_Paints;
    m_Canvas->m_ForceRefresh = true;
    EXPECT_TRUE(testing_support::PumpUntil([&] { return m_Canvas->m_Paints > before; }, 3000));
}

// While another 50 ms timer leads the beat, the canvas ticks on it: a change is refreshed on
// the next beat and its zoom glides at the same pace, its own timer resting meanwhile.
TEST_F(BaseCanvasTest, TicksOnTheLeadingBeatAsOnItsOwnTimer)
{
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return m_Canvas->m_Paints > 0 && !m_Canvas->IsPaintPending(); }, 3000));
    m_Canvas->Tick();
    // The first beat makes the canvas's timer a follower; the records are cleared after it so that
    // the next beat can be judged on its own.
    kbBeat::Lead();
    ASSERT_TRUE(m_Canvas->Timer().IsFollowingBeat());
    m_Canvas->m_WholeRefreshes = 0;
    m_Canvas->m_RefreshedRects.clear();
    kbBeat::Lead();
    EXPECT_EQ(0, m_Canvas->m_WholeRefreshes);
    EXPECT_TRUE(m_Canvas->m_RefreshedRects.empty()) << "a still scene refreshes nothing";

    m_B->SetStamp(11);
    kbBeat::Lead();
    EXPECT_EQ(1U, m_Canvas->m_RefreshedRects.size());

    // A 400 ms zoom takes eight beats, as it takes eight ticks of the canvas's own timer.
    m_Canvas->SetZoom(2.0F, 400);
    int beats = 0;
    // The zoom compares equal to 2.0 exactly, because the last step takes the target itself; the
    // limit of 20 ends the loop if it does not arrive.
    while (m_Canvas->GetZoom() != 2.0F && beats < 20)
    {
        kbBeat::Lead();
        ++beats;
    }
    EXPECT_EQ(8, beats);
    // Nobody beats: the canvas's own timer takes over.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !m_Canvas->Timer().IsFollowingBeat(); },
                                           2000));
    EXPECT_TRUE(static_cast<wxTimer&>(m_Canvas->Timer()).IsRunning());
}

// The timer asks only the objects that told of a change since the last tick: a still view of
// any size is asked nothing, a change shows on the next tick (in a view of more objects than a
// tick could ask in turn, too), an object that tells twice is asked once, and one that told
// and was deleted before the tick is left alone.
TEST_F(BaseCanvasTest, TicksAskOnlyTheObjectsThatTold)
{
    // Sums and resets the counters, so a call also throws away what was asked before. Objects no
    // longer in m_Objects are not counted.
    const auto asked = [&]
    {
        std::size_t total = 0;
        for (const auto& o : m_Objects)
        {
            total += static_cast<std::size_t>(o->m_StampsAsked);
            o->m_StampsAsked = 0;
        }
        return total;
    };
    struct Case
    {
        const char* name;
        std::size_t added;
    } cases[] = {{"small view", 0}, {"view of 12,000", 12000}};
    std::uint64_t stamp = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (std::size_t k = 0; k < c.added; ++k)
        {
            Add(static_cast<double>(k % 7) * 10.0, 0);
        }
        ASSERT_TRUE(testing_support::PumpUntil(
            [&] { return m_Canvas->m_Paints > 0 && !m_Canvas->IsPaintPending(); }, 10000));
        // The first round deletes its last object, which is C, so A and B are the two that the
        // second round adds its 12,000 to. m_C dangles from then on and is not used.
        ASSERT_GE(m_Canvas->GetVisibleObjects().size(), c.added + 2);
        m_Canvas->Tick();
        asked();
        m_Canvas->m_RefreshedRects.clear();
        for (int i = 0; i < 3; ++i)
        {
            m_Canvas->Tick();
        }
        EXPECT_EQ(0U, asked()) << "a still view is asked nothing";
        EXPECT_TRUE(m_Canvas->m_RefreshedRects.empty());

        TestCanvasObject* last = m_Objects.back().get();
        last->SetStamp(++stamp);
        m_Canvas->Tick();
        EXPECT_EQ(1U, asked());
        EXPECT_EQ(1U, m_Canvas->m_RefreshedRects.size()) << "the change on the next tick";
        m_Canvas->m_RefreshedRects.clear();

        m_B->SetStamp(++stamp);
        m_B->SetStamp(++stamp);
        m_Canvas->Tick();
        EXPECT_EQ(1U, asked());
        EXPECT_EQ(1U, m_Canvas->m_RefreshedRects.size());
        m_Canvas->m_RefreshedRects.clear();

        // Told, then deleted: the tick finds it gone (the sanitizer build sees any touch).
        last->SetStamp(++stamp);
        m_Objects.pop_back();
        m_Canvas->Tick();
        EXPECT_EQ(0U, asked());
        EXPECT_TRUE(m_Canvas->m_RefreshedRects.empty());
    }
}

// An object's change reaches the canvases among its listeners as they are now: one that told
// before any canvas showed it is heard once shown; its other listeners (lists, trees) coming
// and going change nothing of that.
TEST_F(BaseCanvasTest, AChangeReachesTheCanvasesThatListenNow)
{
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return m_Canvas->m_Paints > 0 && !m_Canvas->IsPaintPending(); }, 3000));
    TestCanvasObject object(100, 100, 50);
    wxEvtHandler list;
    object.AddReference(&list);
    object.SetStamp(1); // nothing shows it yet
    // The two ticks first use up changes told earlier, and the counter is then cleared, so that a
    // question after SetStamp can come from this change alone.
    const auto changeShows = [&](std::uint64_t stamp)
    {
        m_Canvas->Tick(); // takes up what is shown
        m_Canvas->Tick();
        object.m_StampsAsked = 0;
        object.SetStamp(stamp);
        m_Canvas->Tick();
        return object.m_StampsAsked > 0;
    };
    m_Canvas->AddObject(&object);
    m_Canvas->Refresh();
    ASSERT_TRUE(testing_support::PumpUntil(
        [&]
        {
            const auto& shown = m_Canvas->GetVisibleObjects();
            return std::find(shown.begin(), shown.end(), &object) != shown.end() &&
                   !m_Canvas->IsPaintPending();
        },
        3000));
    EXPECT_TRUE(changeShows(2)) << "shown since";
    object.RemoveReference(&list);
    EXPECT_TRUE(changeShows(3)) << "the list gone, the canvas still listens";
    // The object is local and dies before the canvas does, so it is taken out while it still
    // exists.
    m_Canvas->RemoveObject(&object);
}

// The canvas repaints what changed since the last tick, and nothing for a still scene.
TEST_F(BaseCanvasTest, TicksRepaintOnlyWhatChanged)
{
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return m_Canvas->m_Paints > 0 && !m_Canvas->IsPaintPending(); }, 3000));
    // Returns the whole and partial refreshes since the last call and clears both; some calls
    // below drop the result and serve to clear the records before the next step.
    auto refreshes = [&]
    {
        const auto counts =
            std::make_pair(m_Canvas->m_WholeRefreshes, m_Canvas->m_RefreshedRects.size());
        m_Canvas->m_WholeRefreshes = 0;
        m_Canvas->m_RefreshedRects.clear();
        return counts;
    };
    m_Canvas->Tick(); // takes up the stamps of the objects shown
    PumpEvents(100);
    refreshes();
    PumpEvents(300); // six ticks of the real timer
    // What the canvas asks for: a busy X server may still send an exposure of its own, which
    // paints without any tick's doing.
    EXPECT_EQ(std::make_pair(0, std::size_t{0}), refreshes()) << "a still scene asks for no paint";
    m_Canvas->Tick();
    m_Canvas->Tick();
    EXPECT_EQ(std::make_pair(0, std::size_t{0}), refreshes());

    // What B's details show changed: its area alone is refreshed, once.
    const int paints = m_Canvas->m_Paints;
    m_B->SetStamp(7);
    m_Canvas->Tick();
    ASSERT_EQ(1U, m_Canvas->m_RefreshedRects.size());
    const wxRect damage = m_Canvas->m_RefreshedRects[0];
    // B is at pixel (600, 300) and A at (400, 300), so a rectangle holding both would show that
    // too much was damaged.
    const wxRealPoint b = m_Canvas->CanvasToPixel(m_B->GetX(), m_B->GetY());
    const wxRealPoint a = m_Canvas->CanvasToPixel(m_A->GetX(), m_A->GetY());
    EXPECT_TRUE(damage.Contains(static_cast<int>(b.x), static_cast<int>(b.y)));
    EXPECT_FALSE(damage.Contains(static_cast<int>(a.x), static_cast<int>(a.y)));
    EXPECT_EQ(0, m_Canvas->m_WholeRefreshes);
    refreshes();
    m_Canvas->Tick();
    EXPECT_EQ(std::make_pair(0, std::size_t{0}), refreshes());

    // The partial paint draws B's live layer and not A's. (An exposure the X server sends of
    // its own paints the whole window besides: the wait is for the partial paint.)
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return m_Canvas->m_Paints > paints && m_Canvas->m_LastPaintPartial; }, 3000));
    EXPECT_EQ(kbObjectWithPropertiesPool{m_B}, m_Canvas->m_LastPainted);

    // An object that cannot tell is refreshed on every tick.
    m_C->SetStamp(kbCanvasObjectWithProperties::AlwaysLive);
    for (int i = 0; i < 3; ++i)
    {
        m_Canvas->Tick();
        SCOPED_TRACE(i);
        EXPECT_EQ(std::make_pair(0, std::size_t{1}), refreshes());
    }
    // An ordinary stamp ends the refresh on each tick; the extra tick and the clearing use up this
    // last change.
    m_C->SetStamp(3);
    m_Canvas->Tick();
    refreshes();

    // Input, property events and animations repaint the whole window.
    struct Case
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"forced", [&] { m_Canvas->m_ForceRefresh = true; }},
        {"property", [&] { m_A->SendEvent(kbEVT_PROPERTY_CHANGED); }},
        {"selection", [&] { m_A->SetSelected(true, true); }},
        {"pointer", [&] { Mouse(wxEVT_MOTION, 10, 10); }},
        {"zoom", [&] { m_Canvas->SetZoom(2.0F, 100); }},
        {"scroll", [&] { m_Canvas->ScrollBy(5.0F, 0.0F, 0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The zoom case leaves an animation running, which would itself refresh the window and
        // hide what the next case does.
        ASSERT_TRUE(testing_support::PumpUntil(
            [&] { return !m_Canvas->IsPaintPending() && !m_Canvas->IsAnimating(); }, 3000));
        m_Canvas->Tick();
        refreshes();
        c.change();
        m_Canvas->Tick();
        EXPECT_GE(m_Canvas->m_WholeRefreshes, 1);
        EXPECT_TRUE(m_Canvas->m_RefreshedRects.empty());
    }
}

TEST_F(BaseCanvasTest, PanReusesTheCacheAndMatchesAFullRendering)
{
    for (int i = 0; i < 30; ++i)
    {
        Add(-390 + i * 27.3, -280 + i * 19.1);
    }
    struct Case
    {
        float dx, dy;
        // A cache can be moved along by whole pixels if part of the old picture is still in view.
        // At zoom 1 half a unit is half a pixel, and 900 is more than the window's width of 800,
        // so both are rendered whole; 310 is less than the height of 600.
        bool reused;
    } cases[] = {{37, -23, true}, {-5, 0, true}, {0, 310, true}, {0.5F, 0, false}, {900, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Starts from a full rendering, so the second RefreshCacheForView is the one judged; the
        // later RebuildCache renders the same view anew for the comparison.
        m_Canvas->InvalidateCache();
        m_Canvas->m_ViewChanged = true;
        m_Canvas->RefreshCacheForView();
        m_Canvas->ScrollBy(c.dx, c.dy, 0);
        m_Canvas->RefreshCacheForView();
        EXPECT_EQ(m_Canvas->WasCacheShifted(), c.reused);
        const wxImage shifted = m_Canvas->GetCacheBitmap().ConvertToImage();
        m_Canvas->RebuildCache();
        const wxImage full = m_Canvas->GetCacheBitmap().ConvertToImage();
        ASSERT_EQ(shifted.GetSize(), full.GetSize());
        // The sizes were asserted equal above, so both buffers hold width * height * 3 bytes of
        // RGB.
        EXPECT_EQ(0, memcmp(shifted.GetData(), full.GetData(),
                            static_cast<size_t>(full.GetWidth() * full.GetHeight() * 3)));
    }
    // A changed scene is rendered whole even when only the view moved.
    m_Canvas->ScrollBy(10, 0, 0);
    m_A->SetSelected(true, true);
    m_Canvas->RefreshCacheForView();
    EXPECT_FALSE(m_Canvas->WasCacheShifted());
}

namespace
{
struct ArrangeCase
{
    const char* name;
    int type;
    // True sets the objects a fixed step apart from the first click on; false spreads them between
    // the clicks.
    bool align;
    int columns;
    // On a circle 0 goes round with rising angles, clockwise on screen as y points down, and 1
    // goes the other way.
    int direction;
    int options;
    int count;
    // In canvas units. The last click completes the arrangement: one is enough for an aligned
    // array, a line takes two and a circle three.
    std::vector<wxRealPoint> clicks;
    std::vector<wxRealPoint> expected;
};
} // namespace

TEST_F(BaseCanvasTest, ArrangementsPlaceTheSelectedObjects)
{
    const double r2 = 100 / std::sqrt(2.0);
    // Aligned objects are 50 apart, so the line upwards uses its second click for the direction
    // alone. Spread objects divide by count - 1: five on 400 give 100. On a circle the clicks are
    // centre, start and end direction; the radius is 100 even where the third click is 300 away. A
    // quarter with three objects steps 90 / 2 = 45 degrees, the other way round 270 / 2 = 135. An
    // end on the start ray means a full turn divided by the count, 360 / 4 = 90, or the last
    // object would cover the first.
    const ArrangeCase cases[] = {
        {"array align",
         kbARRANGE_ARRAY,
         true,
         3,
         0,
         0,
         6,
         {{100, 100}},
         {{100, 100}, {150, 100}, {200, 100}, {100, 150}, {150, 150}, {200, 150}}},
        {"array distribute",
         kbARRANGE_ARRAY,
         false,
         3,
         0,
         0,
         7,
         {{0, 0}, {200, 0}, {0, 300}},
         {{0, 0}, {100, 0}, {200, 0}, {0, 150}, {100, 150}, {200, 150}, {0, 300}}},
        {"array of one column",
         kbARRANGE_ARRAY,
         false,
         1,
         0,
         0,
         3,
         {{10, 0}, {200, 0}, {0, 100}},
         {{10, 0}, {10, 50}, {10, 100}}},
        {"line distribute",
         kbARRANGE_LINE,
         false,
         0,
         0,
         0,
         5,
         {{0, 0}, {400, 0}},
         {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}},
        {"line of one", kbARRANGE_LINE, false, 0, 0, 0, 1, {{30, 40}, {400, 0}}, {{30, 40}}},
        {"line align, upwards",
         kbARRANGE_LINE,
         true,
         0,
         0,
         0,
         3,
         {{0, 0}, {0, -10}},
         {{0, 0}, {0, -50}, {0, -100}}},
        {"circle clockwise, end on the start ray",
         kbARRANGE_CIRCLE,
         false,
         0,
         0,
         0,
         4,
         {{0, 0}, {100, 0}, {300, 0}},
         {{100, 0}, {0, 100}, {-100, 0}, {0, -100}}},
        {"circle clockwise, quarter",
         kbARRANGE_CIRCLE,
         false,
         0,
         0,
         0,
         3,
         {{0, 0}, {100, 0}, {0, 300}},
         {{100, 0}, {r2, r2}, {0, 100}}},
        // The long way round with falling angles, still from P2 to P3.
        {"circle counter-clockwise",
         kbARRANGE_CIRCLE,
         false,
         0,
         1,
         0,
         3,
         {{0, 0}, {100, 0}, {0, 300}},
         {{100, 0}, {-r2, -r2}, {0, 100}}},
        {"circle of one",
         kbARRANGE_CIRCLE,
         false,
         0,
         0,
         0,
         1,
         {{0, 0}, {100, 0}, {0, 50}},
         {{100, 0}}},
        {"snapped objects",
         kbARRANGE_LINE,
         false,
         0,
         0,
         kbARRANGE_SNAP_OBJECTS,
         1,
         {{74, 76}, {400, 0}},
         {{50, 100}}},
        {"snapped clicks",
         kbARRANGE_LINE,
         false,
         0,
         0,
         kbARRANGE_SNAP_POINTS,
         2,
         {{74, 76}, {126, 76}},
         {{50, 100}, {150, 100}}},
    };
    for (const ArrangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TestCanvasObject*> objects;
        kbObjectWithPropertiesPool list;
        for (int i = 0; i < c.count; ++i)
        {
            // Parked well away from the clicks and 60 apart, so the 50 wide objects do not
            // overlap.
            objects.push_back(Add(-3000 - i * 60, -2000));
            objects.back()->SetSelected(true, true);
            list.push_back(objects.back());
        }
        // The arrangement is set up directly in the canvas's fields, with the click count back at
        // 0, since the previous case left its own values there.
        m_Canvas->m_ObjectsToArrange = list;
        m_Canvas->m_ArrangeType = c.type;
        m_Canvas->m_Align = c.align;
        m_Canvas->m_Columns = c.columns;
        m_Canvas->m_Direction = c.direction;
        m_Canvas->m_ArrangeOptions = c.options;
        m_Canvas->m_ClickCount = 0;
        m_Canvas->m_ArrangeActive = true;
        const size_t undoBefore = m_Undo.GetUndoCount();
        // Snapping here goes to the nearest grid line, unlike in a drag: 74 is 24 from 50 and goes
        // there, 76 goes to 100.
        for (const wxRealPoint& p : c.clicks)
        {
            Click(p.x, p.y);
        }
        EXPECT_FALSE(m_Canvas->m_ArrangeActive);
        EXPECT_EQ(m_Undo.GetUndoCount(), undoBefore + 1);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            EXPECT_NEAR(objects[i]->GetX(), c.expected[i].x, 1e-3) << i;
            EXPECT_NEAR(objects[i]->GetY(), c.expected[i].y, 1e-3) << i;
        }
        m_Undo.Undo(); // one step puts every object back
        for (size_t i = 0; i < objects.size(); ++i)
        {
            EXPECT_EQ(objects[i]->GetY(), -2000) << i;
        }
        for (TestCanvasObject* o : objects)
        {
            o->SetSelected(false, true);
            // Taken off the canvas but kept in m_Objects, since the undo controller may still
            // refer to them.
            m_Canvas->RemoveObject(o);
        }
    }
}

TEST_F(BaseCanvasTest, ArrangementByLocationGroupsInFirstSeenOrder)
{
    const char* locations[] = {"A", "B", "A", "", "A"};
    std::vector<TestCanvasObject*> objects;
    kbObjectWithPropertiesPool list;
    for (const char* location : locations)
    {
        objects.push_back(Add(-500, -500));
        objects.back()->m_Location.Init(objects.back(), "Location", "GenericLocation", 0, location);
        objects.back()->AddProperty(&objects.back()->m_Location);
        list.push_back(objects.back());
    }
    m_Canvas->m_ObjectsToArrange = list;
    m_Canvas->m_ArrangeType = kbARRANGE_ARRAY;
    m_Canvas->m_Align = true;
    m_Canvas->m_Columns = 2;
    m_Canvas->m_ArrangeOptions = kbARRANGE_GROUP_BY_LOCATION | kbARRANGE_SNAP_OBJECTS;
    m_Canvas->m_ClickCount = 0;
    m_Canvas->m_ArrangeActive = true;
    Click(10, 0); // the group layout is not snapped
    // Objects 0, 2 and 4 share A and fill two columns from the click: (10, 0), (60, 0), (10, 50).
    // B starts 100 below the last row of A, at y 150. The fourth object keeps its place at (-500,
    // -500).
    const std::vector<wxRealPoint> expected = {{10, 0}, {10, 150}, {60, 0}, {-500, -500}, {10, 50}};
    for (size_t i = 0; i < objects.size(); ++i)
    {
        EXPECT_EQ(objects[i]->GetPosition(), expected[i]) << i;
    }
}

TEST_F(BaseCanvasTest, ScaleDialogRoundTripsWithCancel)
{
    const kbObjectWithPropertiesPool objects{m_A, m_B, m_C};
    // The callback refers to the local list of objects, so the dialog must not apply a scale after
    // this test body ends.
    auto* dialog = new kbScaleDialog(m_Frame, wxID_ANY, "Scale", "Set scale",
                                     [&](double ratio) { m_Canvas->ApplyScale(objects, ratio); });
    dialog->GetText()->SetValue("3");
    ASSERT_TRUE(testing_support::PumpUntil([&] { return dialog->GetLastApplied() == 3; }, 2000));
    EXPECT_EQ(m_A->GetX(), -400); // centre (200, 100): 0 -> 200 + (0 - 200) * 3
    EXPECT_EQ(m_C->GetY(), 400);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog->GetEventHandler()->ProcessEvent(cancel);
    EXPECT_NEAR(m_A->GetX(), 0, 1e-3);
    EXPECT_NEAR(m_B->GetX(), 200, 1e-3);
    EXPECT_NEAR(m_C->GetX(), 400, 1e-3);
    EXPECT_NEAR(m_C->GetY(), 200, 1e-3);
    dialog->Destroy();
}

TEST_F(BaseCanvasTest, DrawingObjectHandlesDragOnTheCanvas)
{
    // The services are set on the class and not on one object, so they outlast this test and are
    // put back to null at the end; m_Undo goes with the fixture.
    kbDrawObject::SetServices(nullptr, &m_Undo);
    auto circle = std::make_unique<kbDrawObjectCircel>();
    circle->UpdateShape();
    circle->SetPosition(-200, 100, false);
    m_Canvas->AddObject(circle.get());
    Click(-200, 100);
    ASSERT_TRUE(circle->IsSelected());
    const size_t undoBefore = m_Undo.GetUndoCount();
    // Grab the radius handle at (x + 100, y): the circle drags itself, it does not move.
    Mouse(wxEVT_LEFT_DOWN, -100, 100, true);
    Mouse(wxEVT_MOTION, -96, 100, true);
    Mouse(wxEVT_MOTION, -47, 100, true); // snapped near the grid line at -50
    Mouse(wxEVT_LEFT_UP, -47, 100);
    // The handle ends at -50 after snapping, 150 from the centre at -200; without snapping -47
    // would give 153.
    EXPECT_EQ(circle->m_Radius.GetValue(), 150U);
    EXPECT_EQ(circle->GetX(), -200);
    EXPECT_FALSE(circle->m_SelfDrag);
    EXPECT_EQ(m_Undo.GetUndoCount(), undoBefore + 1);
    m_Undo.Undo();
    EXPECT_EQ(circle->m_Radius.GetValue(), 100U);
    // Locked drawing objects cannot be picked.
    m_Canvas->m_LockDrawObjects = true;
    EXPECT_EQ(m_Canvas->GetObjectAt(-200, 100), nullptr);
    // The circle is owned by this test, so the canvas lets go of it before it is deleted.
    m_Canvas->RemoveObject(circle.get());
    kbDrawObject::SetServices(nullptr, nullptr);
}

TEST_F(BaseCanvasTest, DuplicateFromTheContextMenu)
{
    kbPool pool;
    kbDrawObject::SetServices(&pool, &m_Undo);
    auto* line = new kbDrawObjectLine();
    // The line is handed to the pool, which also receives the duplicate, so the count goes from 1
    // to 2.
    pool.Add(line, false);
    m_Canvas->AddObject(line);
    line->SetSelected(true, true);
    wxMenu menu;
    line->AddMenuItems(&menu);
    ASSERT_NE(menu.FindItem(kbDrawObject::ID_DUPLICATE_DRAW_OBJECT), nullptr);
    EXPECT_EQ(menu.FindItem(kbDrawObject::ID_DUPLICATE_DRAW_OBJECT)->GetItemLabelText(),
              "Duplicate");
    wxCommandEvent command(wxEVT_MENU, kbDrawObject::ID_DUPLICATE_DRAW_OBJECT);
    line->OnMenuCommand(command, nullptr);
    EXPECT_EQ(pool.GetCount(), 2U);
    // The canvas's selection does not keep the original.
    EXPECT_TRUE(m_Canvas->GetSelectedObjects().empty());
    // The canvas lets go of the line before the pool is cleared, and the services are reset
    // because the pool is local to this test.
    m_Canvas->RemoveObject(line);
    pool.Clear(false, true);
    kbDrawObject::SetServices(nullptr, nullptr);
}
