#pragma once
// The class library's slider: a plain child window that draws a horizontal or vertical track
// (filled part, remaining part, round thumb), follows the mouse while the thumb is dragged,
// jumps to a click on the track and sends an ordinary wxEVT_SLIDER on every change. The value
// runs from 0 to maximum - minimum. Owned by its parent window; GUI thread only.
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

class wxDC;

class kbSlider : public wxWindow
{
public:
    kbSlider(wxWindow* parent, wxWindowID id, int value, int minimum, int maximum,
             int width = -1, int height = -1, bool vertical = false);
    ~kbSlider() override;

    /// Stores the value unchanged (no clamping) and redraws; sends no event.
    void SetValue(int value);
    void SetScale(float scale);
    void Redraw();

    void SetThumbFillColour(const wxColour& c) { m_ThumbFillColour = c; }
    void SetThumbBorderColour(const wxColour& c) { m_ThumbBorderColour = c; }
    void SetRestColour(const wxColour& c) { m_RestColour = c; }
    void SetFilledColour(const wxColour& c) { m_FilledColour = c; }
    wxColour GetThumbFillColour() const { return m_ThumbFillColour; }
    wxColour GetThumbBorderColour() const { return m_ThumbBorderColour; }
    wxColour GetRestColour() const { return m_RestColour; }
    wxColour GetFilledColour() const { return m_FilledColour; }

    /// Centre of the thumb along the track, in pixels.
    int GetThumbPosition() const;
    /// Sets the value from a point on the window; the run's ends clamp.
    void SetValueFromPosition(int x, int y);
    void ApplySize(int width, int height);
    void DrawSlider(wxDC& dc);

    int GetDrawWidth() const { return m_Width; }
    int GetDrawHeight() const { return m_Height; }
    int GetTrackLength() const { return m_TrackLength; }
    float GetScale() const { return m_Scale; }
    bool IsVertical() const { return m_Vertical; }
    bool IsDragging() const { return m_Dragging; }

    int m_Value;   ///< 0 .. maximum - minimum
    int m_Minimum;
    int m_Maximum;

private:
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void SendSliderEvent();
    void EndDrag();

    int m_Width;
    int m_TrackLength;
    int m_Height;
    int m_ConfiguredWidth;
    int m_ConfiguredHeight;
    wxColour m_ThumbFillColour;
    wxColour m_ThumbBorderColour;
    wxColour m_RestColour;
    wxColour m_FilledColour;
    bool m_Dragging = false;
    bool m_Vertical;
    wxFont m_Font;
    float m_Scale = 1.0f;

    wxDECLARE_EVENT_TABLE();
};
