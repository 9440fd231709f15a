/*
 * Implements a horizontal or vertical slider that paints itself and reports changes as
 * wxEVT_SLIDER. GetThumbPosition maps the value to a pixel for drawing and hit testing, and
 * SetValueFromPosition maps a pointer position back to a value. A left press starts a drag and
 * captures the mouse, motion updates the value and sends events, and a release or a lost capture
 * ends the drag. Painting and mouse handling share the value, scale and track length, so ApplySize
 * has to run whenever the size or scale changes.
 */
#include "Controls/kbSlider.h"

#include <algorithm>

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(kbSlider, wxWindow)
    EVT_MOTION(kbSlider::OnMotion)
    EVT_LEFT_DOWN(kbSlider::OnLeftDown)
    EVT_LEFT_DCLICK(kbSlider::OnLeftDown)
    EVT_LEFT_UP(kbSlider::OnLeftUp)
    EVT_MOUSE_CAPTURE_LOST(kbSlider::OnCaptureLost)
    EVT_PAINT(kbSlider::OnPaint)
    EVT_SIZE(kbSlider::OnSize)
wxEND_EVENT_TABLE()

kbSlider::kbSlider(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
                   int width, int height, bool vertical)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Value(value),
      m_Minimum(minimum), m_Maximum(maximum), m_Width(width), m_TrackLength(0),
      m_Height(height), m_ConfiguredWidth(width), m_ConfiguredHeight(height),
      m_Vertical(vertical)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_KEY_DOWN, [](wxKeyEvent&) {});
    Bind(wxEVT_KEY_UP, [](wxKeyEvent&) {});
    Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) { e.Skip(); });
    ApplySize(width, height);
    m_Width = width;
    if (!vertical)
    {
        m_Height = height == -1 ? 22 : height;
        m_TrackLength = width - 2;
        SetMinSize(wxSize(width, m_Height));
    }
    else
    {
        m_Width = width == -1 ? 22 : width;
        m_TrackLength = m_Height - 2;
        SetMinSize(wxSize(m_Width, height));
    }
    const wxColour fore = parent != nullptr ? parent->GetForegroundColour() : *wxWHITE;
    m_ThumbFillColour = m_ThumbBorderColour = m_RestColour = m_FilledColour = fore;
}

// A window must not be destroyed while it holds the mouse capture, which can happen when it is
// closed in the middle of a drag.
kbSlider::~kbSlider()
{
    if (HasCapture())
    {
        ReleaseMouse();
    }
}

// Stores the value as given, without limiting it, and sends no event, so a slider event handler
// can call it without triggering itself.
void kbSlider::SetValue(int value)
{
    m_Value = value;
    Redraw();
}

void kbSlider::SetScale(float scale)
{
    m_Scale = scale;
    // An unset configured size keeps the size drawn so far rather than becoming -1.
    ApplySize(m_ConfiguredWidth == -1 ? m_Width : m_ConfiguredWidth,
              m_ConfiguredHeight == -1 ? m_Height : m_ConfiguredHeight);
}

// Gives the thumb's centre along the track. A margin of 10 scaled pixels at both ends keeps the
// thumb inside: with range 0 to 100, track 220, scale 1 and value 50, the result is 0.5 * 200 + 10
// = 110.
int kbSlider::GetThumbPosition() const
{
    const float s = m_Scale;
    const int range = m_Maximum - m_Minimum;
    if (range <= 0)
    {
        return static_cast<int>(10.0f * s); // no run to place the thumb on
    }
    return static_cast<int>(static_cast<float>(m_Value) / static_cast<float>(range) *
                                (static_cast<float>(m_TrackLength) - 20.0f * s) +
                            10.0f * s);
}

void kbSlider::SetValueFromPosition(int x, int y)
{
    const float s = m_Scale;
    const float p = static_cast<float>(m_Vertical ? y : x);
    const float run = static_cast<float>(m_TrackLength) - 20.0f * s;
    const int range = m_Maximum - m_Minimum;
    // A track no longer than the two margins, or an empty range, leaves nothing to divide by, so
    // the value becomes 0.
    if (run <= 0.0f || range <= 0)
    {
        m_Value = 0;
        return;
    }
    // Removes the margin and limits the fraction, so dragging past an end stays at that end. With
    // track 220, scale 1 and range 100, position 60 gives 50 / 200 = 0.25 and value 25.
    const float f = std::clamp((p - 10.0f * s) / run, 0.0f, 1.0f);
    m_Value = static_cast<int>(f * static_cast<float>(range));
}

// The length along the track is taken as passed. The thickness falls back to 20 scaled pixels plus
// 2 when it is -1, which is 22 at scale 1, and never drops below the window's minimum size.
void kbSlider::ApplySize(int width, int height)
{
    const int cross = static_cast<int>(20.0f * m_Scale + 2.0f);
    if (!m_Vertical)
    {
        m_Width = width;
        int h = height == -1 ? cross : height;
        h = std::max(h, GetMinSize().GetHeight());
        m_Height = h;
        m_TrackLength = m_Width - 2;
    }
    else
    {
        m_Height = height;
        int w = width == -1 ? cross : width;
        w = std::max(w, GetMinSize().GetWidth());
        m_Width = w;
        m_TrackLength = m_Height - 2;
    }
}

void kbSlider::DrawSlider(wxDC& dc)
{
    if (!IsShown())
    {
        return;
    }
    const float s = m_Scale;
    const int pos = GetThumbPosition();
    // At scale 1 the bar starts at 9 and is 4 thick, so its middle is 11, which is also the
    // thumb's centre across the track.
    const int c = static_cast<int>(10.0f * s - 1.0f);
    const int t = static_cast<int>(4.0f * s);
    const int r = static_cast<int>(10.0f * s - 1.0f);
    const int centre = static_cast<int>(10.0f * s + 1.0f);
    dc.SetClippingRegion(0, 0, m_TrackLength, static_cast<int>(m_Height * s));
    const wxColour back = GetBackgroundColour();
    dc.SetPen(wxPen(back, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(back, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, m_Width, m_Height);
    dc.SetPen(wxPen(m_FilledColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_FilledColour, wxBRUSHSTYLE_SOLID));
    if (!m_Vertical)
    {
        dc.DrawRoundedRectangle(0, c, pos, t, 1.0);
    }
    else
    {
        dc.DrawRoundedRectangle(c, 0, t, pos, 1.0);
    }
    dc.SetPen(wxPen(m_RestColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_RestColour, wxBRUSHSTYLE_SOLID));
    if (!m_Vertical)
    {
        // Starting at the thumb with the full track length runs past the end; the clipping region
        // cuts off the excess.
        dc.DrawRoundedRectangle(pos, c, m_TrackLength, t, 1.0);
    }
    else
    {
        dc.DrawRoundedRectangle(c, pos, t, m_TrackLength, 1.0);
    }
    // The thumb comes last so that it covers the joint between the two bars.
    dc.SetPen(wxPen(m_ThumbBorderColour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_ThumbFillColour, wxBRUSHSTYLE_SOLID));
    if (!m_Vertical)
    {
        dc.DrawEllipse(pos - r - 1, centre - r, 2 * r, 2 * r);
    }
    else
    {
        dc.DrawEllipse(centre - r, pos - r - 1, 2 * r, 2 * r);
    }
    dc.DestroyClippingRegion();
}

void kbSlider::Redraw()
{
    // Forced paint: wxGTK draws on a window only inside its paint cycle.
    Refresh(false);
    if (IsShownOnScreen())
    {
        Update();
    }
}

void kbSlider::SendSliderEvent()
{
    wxCommandEvent event(wxEVT_SLIDER, GetId());
    event.SetEventObject(this);
    event.SetInt(m_Value);
    GetEventHandler()->ProcessEvent(event);
}

void kbSlider::EndDrag()
{
    m_Dragging = false;
    // Releasing a capture that is not held is an error in the toolkit, and a drag may already have
    // lost it.
    if (HasCapture())
    {
        ReleaseMouse();
    }
}

// A press on the thumb only starts a drag and leaves the value alone. A press elsewhere on the
// track moves the thumb there at once, sends an event and continues as a drag.
void kbSlider::OnLeftDown(wxMouseEvent& event)
{
    if (!IsShown() || !IsEnabled())
    {
        return;
    }
    const float s = m_Scale;
    const int pos = GetThumbPosition();
    const int side = static_cast<int>(20.0f * s);
    const int start = static_cast<int>(pos - 10.0f * s);
    const wxRect thumb = m_Vertical ? wxRect(0, start, side, side) : wxRect(start, 0, side, side);
    // The mouse is captured for the drag, so a release outside the window still ends it.
    if (thumb.Contains(event.GetPosition()))
    {
        m_Dragging = true;
        if (!HasCapture())
        {
            CaptureMouse();
        }
        return;
    }
    // The coordinate across the track; presses beyond the thumb's thickness of 20 scaled pixels
    // are ignored.
    const int q = m_Vertical ? event.GetX() : event.GetY();
    if (q < 0 || q > 20.0f * s)
    {
        return;
    }
    SetValueFromPosition(event.GetX(), event.GetY());
    m_Dragging = true;
    if (!HasCapture())
    {
        CaptureMouse();
    }
    Redraw();
    SendSliderEvent();
}

void kbSlider::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    if (!IsShown() || !IsEnabled() || !m_Dragging)
    {
        return;
    }
    if (!event.LeftIsDown() && !HasCapture())
    {
        m_Dragging = false; // the release was missed: never set values with the button up
        return;
    }
    SetValueFromPosition(event.GetX(), event.GetY());
    SendSliderEvent();
    Redraw();
}

void kbSlider::OnLeftUp(wxMouseEvent&)
{
    if (!IsShown() || !IsEnabled())
    {
        // A slider disabled or hidden during a drag must still give the mouse back, but reports
        // nothing.
        EndDrag();
        return;
    }
    Redraw();
    // Read before EndDrag clears the flag. The capture is released before the closing event is
    // sent, so a handler that opens a dialog does not run with the mouse held.
    const bool wasDragging = m_Dragging;
    EndDrag();
    if (wasDragging)
    {
        SendSliderEvent();
    }
}

// The capture is already gone here, so only the flag is cleared; the toolkit expects windows that
// capture the mouse to handle this event.
void kbSlider::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_Dragging = false;
}

void kbSlider::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawSlider(dc);
}

void kbSlider::OnSize(wxSizeEvent& event)
{
    ApplySize(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    Redraw();
}
