// kbBaseCanvas: mouse and keys, picking, selection, dragging with snap, undo of moves and the
// transformations of many objects.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/cursor.h>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/kbCanvasGeometry.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbUndoController.h"

namespace
{
// Turns mouse and key events into picking, selecting, dragging, panning and zooming, and moves
// many canvas objects at once by rotating, mirroring, scaling or shifting them. OnMouse is a state
// machine over m_MouseState: a press stores the press point, motion past a small distance chooses
// between pan, rubber band, handle drag and move, and the release finishes the state that was
// reached. A move selects first, then runs RecordSelectedPositions, DragObjects per motion event
// and EndMove, in that order, because undo needs the positions from before. NoteSceneChange and
// RebuildCache keep the cached picture in step with the objects.
kbCanvasObjectWithProperties* AsCanvasObject(kbObjectWithProperties* o)
{
    return dynamic_cast<kbCanvasObjectWithProperties*>(o);
}
} // namespace

// Works in canvas units: the pointer is converted once per event, and presses, anchors and
// distances are compared in those units. Between leaving and entering the window the state is
// kbMOUSE_OUTSIDE and other events are dropped.
void kbBaseCanvas::OnMouse(wxMouseEvent& event)
{
    // The pointer's read-out, guides and bands follow every event, leaving included.
    m_ForceRefresh = true;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEAVE_WINDOW)
    {
        SetCursor(wxCursor(wxCURSOR_ARROW));
        m_MouseState = kbMOUSE_OUTSIDE;
        // Finishes a move that runs off the window, since the release may happen outside.
        // Otherwise the objects would keep m_Moving and stay out of the still picture.
        EndMove();
        m_PanKeyHeld = false;
        return;
    }
    if (type == wxEVT_ENTER_WINDOW)
    {
        if ((m_PanOnDrag & 1) != 0)
        {
            SetCursor(wxCursor(wxCURSOR_SIZING));
        }
        // Coming back with the button still held does not resume the drag, as motion in the idle
        // state does nothing.
        m_MouseState = kbMOUSE_IDLE;
        return;
    }
    if (m_MouseState == kbMOUSE_OUTSIDE)
    {
        return;
    }
    const wxRealPoint pointer = PixelToCanvas(event.GetX(), event.GetY());
    m_PointerX = pointer.x;
    m_PointerY = pointer.y;

    if (type == wxEVT_LEFT_DOWN)
    {
        m_MouseState = kbMOUSE_LEFT_DOWN;
        m_PressX = m_PointerX;
        m_PressY = m_PointerY;
    }
    else if (type == wxEVT_LEFT_UP)
    {
        event.Skip();
        switch (m_MouseState)
        {
        // Still in this state at the release means that no move, pan or band began, so the press
        // counts as a click.
        case kbMOUSE_LEFT_DOWN:
            OnLeftClick(event);
            break;
        case kbMOUSE_MOVING:
            EndMove();
            break;
        case kbMOUSE_RUBBER_BAND:
            SelectInRectangle();
            break;
        default:
            break;
        }
        // After a move EndMove has already set the pointer to null. This serves the handle drag,
        // which stays in kbMOUSE_LEFT_DOWN up to the release.
        if (m_GrabbedObject != nullptr)
        {
            m_GrabbedObject->m_SelfDrag = false;
        }
        m_MouseState = kbMOUSE_IDLE;
    }
    else if (type == wxEVT_RIGHT_DOWN)
    {
        SetCursor(wxCursor(wxCURSOR_SIZING));
        m_MouseState = kbMOUSE_PANNING;
        m_PressX = m_PointerX;
        m_PressY = m_PointerY;
    }
    else if (type == wxEVT_LEFT_DCLICK)
    {
        // The second press of a double click is treated as a press too, so the release that
        // follows runs OnLeftClick like any other.
        m_MouseState = kbMOUSE_LEFT_DOWN;
        m_PressX = m_PointerX;
        m_PressY = m_PointerY;
        if (kbCanvasObjectWithProperties* o = GetObjectAt(m_PointerX, m_PointerY))
        {
            OnObjectDoubleClick(o);
        }
    }
    else if (type == wxEVT_RIGHT_UP)
    {
        if ((m_PanOnDrag & 1) == 0)
        {
            SetCursor(wxCursor(wxCURSOR_ARROW));
        }
        m_MouseState = kbMOUSE_IDLE;
        kbCanvasObjectWithProperties* o = GetObjectAt(m_PointerX, m_PointerY);
        // A right click does not select: it reaches OnObjectRightClick only for an object that is
        // selected already.
        if (o != nullptr && o->IsSelected())
        {
            OnObjectRightClick(o);
        }
    }
    else if (type != wxEVT_MOTION)
    {
        const int rotation = event.GetWheelRotation();
        if (rotation != 0)
        {
            // Zoom steps must not pile up.
            if (m_Zoom.IsRunning())
            {
                return;
            }
            m_FitAll = false;
            ScrollBy(0.0F, 0.0F, 0);
            // The zoom is canvas units per pixel, so a larger value shows more. Turning the wheel
            // with a negative rotation takes 1.0 to 1.08, and 100 pixels then span 108 units
            // instead of 100.
            const float zoom = rotation < 0 ? m_Zoom.m_Current * 1.08F : m_Zoom.m_Current / 1.08F;
            SetZoom(zoom, 30);
        }
    }
    else
    {
        if (event.Dragging())
        {
            event.Skip();
        }
        switch (m_MouseState)
        {
        // Without the pan key a press becomes a drag once the pointer is more than 2 canvas units
        // away on either axis. The distance in pixels follows the zoom: at 0.5 it is more than 4
        // pixels.
        case kbMOUSE_LEFT_DOWN:
            if (m_PanKeyHeld)
            {
                // The press point stays as it is: scrolling by press minus pointer brings that
                // canvas point back under the pointer, so the next event measures a new
                // difference.
                ScrollBy(static_cast<float>(m_PressX - m_PointerX),
                         static_cast<float>(m_PressY - m_PointerY), 0);
                m_FitAll = false;
            }
            else if (std::fabs(static_cast<float>(m_PointerX - m_PressX)) > 2.0F ||
                     std::fabs(static_cast<float>(m_PointerY - m_PressY)) > 2.0F)
            {
                if ((m_PanOnDrag & 1) != 0)
                {
                    // Scrolling starts with the next motion event, which finds the new state.
                    m_MouseState = kbMOUSE_PANNING;
                    break;
                }
                // Picks at the press point, because the pointer has already travelled and may have
                // left the object. The anchor set below serves both the rubber band and the
                // snapped move in DragObjects.
                m_GrabbedObject = GetObjectAt(m_PressX, m_PressY);
                m_BandAnchorX = m_PressX;
                m_BandAnchorY = m_PressY;
                if (m_RubberBandOnly || m_GrabbedObject == nullptr)
                {
                    m_MouseState = kbMOUSE_RUBBER_BAND;
                    if (!event.ControlDown())
                    {
                        SelectObject(nullptr);
                    }
                }
                else if (m_GrabbedObject->m_SelfDrag)
                {
                    // The state is left unchanged, so later motion events come through here again
                    // and hand the new pointer position to the handle.
                    SelectObject(m_GrabbedObject);
                    wxRealPoint p(m_PointerX, m_PointerY);
                    if (m_SnapToGrid)
                    {
                        p = SnapToGridNear(p.x, p.y);
                    }
                    m_GrabbedObject->DragHandle(p.x, p.y);
                }
                else
                {
                    // Selects the grabbed object if it was not selected, and keeps a whole group
                    // if it was. This must come before RecordSelectedPositions, which stores the
                    // positions of the selected objects only.
                    OnLeftClick(event);
                    m_MouseState = kbMOUSE_MOVING;
                    m_GrabStartX = m_GrabbedObject->GetX();
                    m_GrabStartY = m_GrabbedObject->GetY();
                    RecordSelectedPositions();
                }
            }
            break;
        case kbMOUSE_RUBBER_BAND:
            AutoScroll();
            break;
        case kbMOUSE_MOVING:
            DragObjects(m_PointerX - m_PressX, m_PointerY - m_PressY);
            // The press point follows the pointer here, so the next event passes on only the
            // further distance. DragObjects would otherwise add the whole way again each time.
            m_PressX = m_PointerX;
            m_PressY = m_PointerY;
            break;
        case kbMOUSE_PANNING:
            ScrollBy(static_cast<float>(m_PressX - m_PointerX),
                     static_cast<float>(m_PressY - m_PointerY), 0);
            m_FitAll = false;
            break;
        default:
            break;
        }
    }
    m_ForceRefresh = true;
}

// Opens one undo step and puts the position of each selected object into it, so a single undo
// takes back the move of a whole group. It has to run before the first DragObjects. Without an
// undo controller nothing is recorded and the move still works.
void kbBaseCanvas::RecordSelectedPositions()
{
    if (m_UndoController == nullptr)
    {
        return;
    }
    m_UndoController->BeginUndoStep();
    for (kbObjectWithProperties* o : m_Objects)
    {
        kbCanvasObjectWithProperties* c = AsCanvasObject(o);
        if (c != nullptr && c->IsSelected())
        {
            kbCanvasPositionProperty& position = c->GetPositionProperty();
            m_UndoController->AddUndoValue(&position, position.GetValueCopy());
        }
    }
}

// Runs at a release without a drag and also at the start of a move. The first match wins: canvas
// button, arrangement click, Shift, Ctrl, then plain selection. The tests are ordered so that an
// arrangement in progress never alters the selection.
void kbBaseCanvas::OnLeftClick(wxMouseEvent& event)
{
    SetFocus();
    if (ButtonClick(event.GetX(), event.GetY()))
    {
        return;
    }
    if (m_ArrangeActive)
    {
        if (m_SetOrigin)
        {
            const wxRealPoint p = SnapToGrid(m_PointerX, m_PointerY);
            SetOrigin(p.x, p.y);
            m_SetOrigin = false;
            m_ArrangeActive = false;
        }
        else
        {
            ArrangementClick(m_PointerX, m_PointerY);
        }
        return;
    }
    // Uses the press point, not the pointer, so that a click and the start of a drag pick the same
    // object.
    kbCanvasObjectWithProperties* object = GetObjectAt(m_PressX, m_PressY);
    if (object != nullptr && object->IsDrawObject() && m_LockDrawObjects)
    {
        if (object != m_LastDoubleClicked)
        {
            m_FitReset = true;
        }
        SelectObject(nullptr);
        return;
    }
    if (event.ShiftDown())
    {
        return;
    }
    // Ctrl toggles the object under the press and leaves the others as they are; on empty canvas
    // the selection stays.
    if (event.ControlDown())
    {
        if (object != nullptr)
        {
            object->SetSelected(!object->IsSelected(), true);
        }
        return;
    }
    // At the start of a move a selected object keeps the whole selection, so a group moves.
    if (event.Dragging() && object != nullptr && object->IsSelected())
    {
        return;
    }
    if (object != m_LastDoubleClicked)
    {
        m_FitReset = true;
    }
    SelectObject(object);
}

// Takes window pixels, unlike the canvas units used elsewhere. A true result means the click is
// used up. While an arrangement runs the buttons do not react, so its points can be set on top of
// them.
bool kbBaseCanvas::ButtonClick(int px, int py)
{
    const int index = m_Buttons.GetButtonAt(px, py);
    if (index == -1 || m_ArrangeActive)
    {
        return false;
    }
    OnCanvasButton(index);
    m_ForceRefresh = true;
    return true;
}

void kbBaseCanvas::SelectObject(kbCanvasObjectWithProperties* object)
{
    SelectOnly(object, m_Objects);
}

// An object missing from the list is not selected, though the others are still deselected; a null
// object therefore clears the selection. The chosen object gets SetSelected even if it was
// selected already, the others only when their state changes.
void kbBaseCanvas::SelectOnly(kbCanvasObjectWithProperties* object,
                              const kbObjectWithPropertiesPool& list)
{
    // Selection events change the canvas's lists: walk a copy.
    const kbObjectWithPropertiesPool copy = list;
    for (kbObjectWithProperties* o : copy)
    {
        if (o == object)
        {
            o->SetSelected(true, true);
        }
        else if (o->IsSelected())
        {
            o->SetSelected(false, true);
        }
    }
    RebuildCache();
}

kbCanvasObjectWithProperties* kbBaseCanvas::GetObjectAt(double x, double y)
{
    const auto hit = [&](kbCanvasObjectWithProperties* c)
    { return c->HitTest(x, y) && !(c->IsDrawObject() && m_LockDrawObjects) && c->IsPickable(); };
    // The first of the list that the point hits: the index names those filed where it lies.
    if (m_IndexObjects && std::fabs(x) < 1e9 && std::fabs(y) < 1e9)
    {
        // Floor instead of a plain cast keeps negative points in the right cell: -0.5 gives -1,
        // where a cast gives 0. The limit of 1e9 above keeps the value within int; larger or NaN
        // coordinates take the linear search below.
        const wxRect at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), 1, 1);
        for (kbCanvasObjectWithProperties* c : CandidatesIn(at))
        {
            if (hit(c))
            {
                return c;
            }
        }
        return nullptr;
    }
    for (kbObjectWithProperties* o : m_Objects)
    {
        kbCanvasObjectWithProperties* c = AsCanvasObject(o);
        if (c != nullptr && hit(c))
        {
            return c;
        }
    }
    return nullptr;
}

// Adds to the selection and deselects nothing: the earlier selection was cleared when the band
// began, unless Ctrl was held.
void kbBaseCanvas::SelectInRectangle()
{
    const int x = static_cast<int>(m_BandAnchorX);
    const int y = static_cast<int>(m_BandAnchorY);
    const int w = static_cast<int>(m_PointerX - m_BandAnchorX);
    const int h = static_cast<int>(m_PointerY - m_BandAnchorY);
    // Dragged to the right: wholly inside; to the left (or straight up or down): touching.
    const bool touching = !(m_PointerX > m_BandAnchorX);
    // Width and height are negative when the band was dragged left or up, and go on in that form
    // to CandidatesIn and IntersectsRect.
    const wxRect rect(x, y, w, h);
    // A copy: selecting sends events.
    for (kbCanvasObjectWithProperties* c : CandidatesIn(rect))
    {
        // The candidates may lie outside the band, since without the index they are all canvas
        // objects, so the exact test is still needed.
        if (c->IntersectsRect(rect, touching) && c->m_SelectableByRect &&
            !(c->IsDrawObject() && m_LockDrawObjects))
        {
            c->SetSelected(true, true);
        }
    }
    m_FitAll = false;
    RebuildCache();
}

// Without snap dx and dy are the step since the last event. With snap they are replaced by the way
// from the grabbed object's present place to its snapped target.
void kbBaseCanvas::DragObjects(double dx, double dy)
{
    if (m_GrabbedObject == nullptr || m_RubberBandOnly)
    {
        return;
    }
    if (m_SnapToGrid)
    {
        // The grabbed object steers the move: its target snaps by the quarter rule.
        const double tx =
            kbCanvasGeometry::SnapQuarter(m_GrabStartX + (m_PointerX - m_BandAnchorX), m_GridSize);
        const double ty =
            kbCanvasGeometry::SnapQuarter(m_GrabStartY + (m_PointerY - m_BandAnchorY), m_GridSize);
        // The target is computed from the start of the move, so small steps are not lost to
        // snapping. With the object at 30 and a target of 40 the selection moves by 10; further
        // events give 0 until the target changes. Every selected object gets the same step, so
        // distances within the group hold.
        dx = tx - m_GrabbedObject->GetX();
        dy = ty - m_GrabbedObject->GetY();
    }
    m_MovingObjects.clear();
    for (kbObjectWithProperties* o : m_Objects)
    {
        kbCanvasObjectWithProperties* c = AsCanvasObject(o);
        if (c != nullptr && c->IsSelected())
        {
            c->MoveBy(dx, dy);
            c->m_Moving = true;
            m_MovingObjects.push_back(c);
        }
    }
    // The still pass leaves the moving objects out.
    NoteSceneChange();
    // Done once per move, after m_Moving is set above. The still picture then needs no redraw for
    // each motion event.
    if (!m_MoveCacheBuilt)
    {
        // From now on the cache holds the picture without the moving objects.
        RebuildCache();
        m_MoveCacheBuilt = true;
    }
    AutoScroll();
}

// Scrolls while the pointer is within 40 pixels of an edge, or beyond it; 40 * z is that margin in
// canvas units. With the centre at 0, a view 800 units wide and zoom 1, scrolling right starts
// past 360. The axes are tested separately, so a corner scrolls both ways.
void kbBaseCanvas::AutoScroll()
{
    const wxRealPoint view = GetViewSize();
    const double hw = view.x / 2;
    const double hh = view.y / 2;
    const float z = m_Zoom.m_Current;
    const float step = m_GridSize * z;
    const double vx = m_ViewX.m_Current;
    const double vy = m_ViewY.m_Current;
    if (m_PointerX > vx + hw - 40 * z)
    {
        ScrollBy(step, 0, 30);
    }
    if (m_PointerX < vx - hw + 40 * z)
    {
        ScrollBy(-step, 0, 30);
    }
    if (m_PointerY > vy + hh - 40 * z)
    {
        ScrollBy(0, step, 30);
    }
    if (m_PointerY < vy - hh + 40 * z)
    {
        ScrollBy(0, -step, 30);
    }
}

void kbBaseCanvas::EndMove()
{
    m_GrabbedObject = nullptr;
    // A copy, because handlers of the event sent below may change m_MovingObjects.
    const kbObjectWithPropertiesPool moved = m_MovingObjects;
    for (kbObjectWithProperties* o : moved)
    {
        if (kbCanvasObjectWithProperties* c = AsCanvasObject(o))
        {
            c->m_Moving = false;
        }
        o->SendEvent(kbEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    }
    m_MovingObjects.clear();
    m_MoveCacheBuilt = false;
    NoteSceneChange();
    // Comes after the flags are cleared, so the moved objects are part of the still picture again.
    RebuildCache();
}

void kbBaseCanvas::OnKeyDown(wxKeyEvent& event)
{
    m_ForceRefresh = true;
    if (event.GetKeyCode() == WXK_SPACE)
    {
        m_PanKeyHeld = true;
        SetCursor(wxCursor(wxCURSOR_SIZING));
        return;
    }
    // A key the canvas does not use goes on to the accelerators: an eaten Ctrl-z would never
    // reach the main menu's Undo.
    event.Skip();
}

void kbBaseCanvas::OnKeyUp(wxKeyEvent& event)
{
    m_ForceRefresh = true;
    if (event.GetKeyCode() == WXK_SPACE)
    {
        m_PanKeyHeld = false;
        SetCursor(wxCursor(wxCURSOR_ARROW));
        return;
    }
    event.Skip();
}

wxRealPoint kbBaseCanvas::SnapToGrid(double x, double y) const
{
    return wxRealPoint(kbCanvasGeometry::SnapToGrid(x, m_GridSize),
                       kbCanvasGeometry::SnapToGrid(y, m_GridSize));
}

wxRealPoint kbBaseCanvas::SnapToGridNear(double x, double y) const
{
    return wxRealPoint(kbCanvasGeometry::SnapToGridNear(x, m_GridSize),
                       kbCanvasGeometry::SnapToGridNear(y, m_GridSize));
}

void kbBaseCanvas::RotateObjects(const kbObjectWithPropertiesPool& list)
{
    for (kbObjectWithProperties* o : list)
    {
        kbCanvasObjectWithProperties* c = AsCanvasObject(o);
        if (c == nullptr)
        {
            continue;
        }
        c->RotateQuarter();
        // Both coordinates are read before either is written, since each new one comes from the
        // other. The turn is about the canvas origin: (30, 10) becomes (-10, 30).
        const double x = c->GetX();
        const double y = c->GetY();
        c->GetPositionProperty().SetValue(static_cast<float>(-y), 0);
        c->GetPositionProperty().SetValue(static_cast<float>(x), 1);
    }
    NoteSceneChange();
    ScrollBy(0.0F, 0.0F, 0);
}

void kbBaseCanvas::RotateAll()
{
    RotateObjects(m_Objects);
}

// Makes the point (x, y) the new origin by subtracting it from the positions, and scrolls the view
// by the same amount so the picture stays put. With x = 100 an object at 120 goes to 20 and a view
// centre of 150 goes to 50.
void kbBaseCanvas::ShiftOrigin(double x, double y, const kbObjectWithPropertiesPool& list)
{
    for (kbObjectWithProperties* o : list)
    {
        if (kbCanvasObjectWithProperties* c = AsCanvasObject(o))
        {
            c->GetPositionProperty().SetValue(static_cast<float>(c->GetX() - x), 0);
            c->GetPositionProperty().SetValue(static_cast<float>(c->GetY() - y), 1);
        }
    }
    NoteSceneChange();
    ScrollBy(static_cast<float>(-x), static_cast<float>(-y), 0);
}

void kbBaseCanvas::SetOrigin(double x, double y)
{
    ShiftOrigin(x, y, m_Objects);
}

// Collects the points of an arrangement, m_ClickCount telling which comes next. An aligned array
// is applied after one click, a line after two, other arrangements after three.
void kbBaseCanvas::ArrangementClick(double x, double y)
{
    if ((m_ArrangeOptions & kbARRANGE_SNAP_POINTS) != 0)
    {
        const wxRealPoint p = SnapToGrid(x, y);
        x = p.x;
        y = p.y;
    }
    if (m_ClickCount == 0)
    {
        m_P1X = x;
        m_P1Y = y;
        if (m_ArrangeType == kbARRANGE_ARRAY && m_Align)
        {
            ApplyArrangement();
            return;
        }
        m_ClickCount = 1;
    }
    else if (m_ClickCount == 1)
    {
        m_P2X = x;
        m_P2Y = y;
        if (m_ArrangeType == kbARRANGE_LINE)
        {
            ApplyArrangement();
            return;
        }
        m_ClickCount = 2;
    }
    else
    {
        m_P3X = x;
        m_P3Y = y;
        ApplyArrangement();
    }
}

namespace
{
using CanvasObjects = std::vector<kbCanvasObjectWithProperties*>;

/// The centre of the canvas objects of the list, which go into out. Each object is cast once:
/// a mirrored import passes thousands.
wxRealPoint CanvasCentre(const kbObjectWithPropertiesPool& list, CanvasObjects& out)
{
    out.clear();
    double left = 0, right = 0, top = 0, bottom = 0;
    for (kbObjectWithProperties* o : list)
    {
        kbCanvasObjectWithProperties* c = AsCanvasObject(o);
        if (c == nullptr)
        {
            continue;
        }
        // The first object sets the bounds; starting from the zeros would pull the origin into
        // them.
        if (out.empty())
        {
            left = right = c->GetX();
            top = bottom = c->GetY();
        }
        else
        {
            left = std::min(left, c->GetX());
            right = std::max(right, c->GetX());
            top = std::min(top, c->GetY());
            bottom = std::max(bottom, c->GetY());
        }
        out.push_back(c);
    }
    if (out.empty())
    {
        return wxRealPoint(0, 0);
    }
    // The middle of the outermost positions, not their mean: x values of 0, 10 and 50 give 25.
    // Object sizes do not count.
    return wxRealPoint((left + right) / 2, (top + bottom) / 2);
}
} // namespace

wxRealPoint GetCanvasObjectsCentre(const kbObjectWithPropertiesPool& list,
                                   kbObjectWithPropertiesPool& out)
{
    CanvasObjects objects;
    const wxRealPoint centre = CanvasCentre(list, objects);
    // Filled after the list has been read, so both parameters may name the same pool.
    out.assign(objects.begin(), objects.end());
    return centre;
}

// Mirrors positions about the centre of the group, with axis 0 for x and 1 for y; another axis
// changes nothing.
void MirrorObjects(int axis, const kbObjectWithPropertiesPool& list)
{
    if (axis != 0 && axis != 1)
    {
        return;
    }
    CanvasObjects objects;
    const wxRealPoint centre = CanvasCentre(list, objects);
    const float c = static_cast<float>(axis == 0 ? centre.x : centre.y);
    for (kbCanvasObjectWithProperties* o : objects)
    {
        kbCanvasPositionProperty& p = o->GetPositionProperty();
        // Shift to the centre, negate, shift back: with a centre of 25, an x of 10 goes to -15, 15
        // and then 40.
        p.SetValue(static_cast<float>(p.GetValue(axis)) - c, axis);
        p.SetValue(-static_cast<float>(p.GetValue(axis)), axis);
        p.SetValue(static_cast<float>(p.GetValue(axis)) + c, axis);
    }
}

void ScaleObjects(const kbObjectWithPropertiesPool& list, double factor)
{
    CanvasObjects objects;
    const wxRealPoint centre = CanvasCentre(list, objects);
    const float c[2] = {static_cast<float>(centre.x), static_cast<float>(centre.y)};
    for (kbCanvasObjectWithProperties* o : objects)
    {
        kbCanvasPositionProperty& p = o->GetPositionProperty();
        for (int i = 0; i < 2; ++i)
        {
            // Scales the distance from the centre, not the object's size: with a centre of 25 and
            // factor 2, an x of 10 goes to -15, -30 and then -5.
            p.SetValue(static_cast<float>(p.GetValue(i)) - c[i], i);
            p.SetValue(static_cast<float>(p.GetValue(i) * factor), i);
            p.SetValue(static_cast<float>(p.GetValue(i)) + c[i], i);
        }
    }
}
