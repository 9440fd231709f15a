#pragma once
// The row of buttons of one canvas: owns them, draws the visible ones left to right and finds
// the button under a pixel position from where each was last drawn. User-interface thread only.
#include <vector>

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/object.h>

class kbCanvasButton;
class wxGraphicsContext;

using kbCanvasButtonList = std::vector<kbCanvasButton*>;

class kbCanvasButtonHandler : public wxObject
{
public:
    kbCanvasButtonHandler() = default;
    ~kbCanvasButtonHandler() override;
    kbCanvasButtonHandler(const kbCanvasButtonHandler&) = delete;
    kbCanvasButtonHandler& operator=(const kbCanvasButtonHandler&) = delete;

    /// Takes ownership; the button gets the handler's scale.
    void AddButton(kbCanvasButton* button);
    void SetScale(float scale);
    void SetButtonLabel(int index, const wxString& text);
    void ShowButton(int index, bool visible);
    /// Last drawn top left corner; (0, 0) for no such button.
    wxPoint GetButtonPosition(int index) const;
    /// Index of the first visible button that contains the point, or -1. Hidden buttons do not
    /// answer at the place where they were last drawn.
    int GetButtonAt(int px, int py) const;
    /// Draws the row from (x, y) in pixels; 3 x scale between buttons.
    void Draw(double x, double y, wxGraphicsContext* gc);
    /// Draws one button and returns its advance.
    double DrawButton(double x, double y, kbCanvasButton* button, wxGraphicsContext* gc);
    int GetCount() const { return static_cast<int>(m_Buttons.size()); }
    kbCanvasButton* GetButton(int index) const;

    wxFont m_Font;
    wxColour m_Colour;
    kbCanvasButtonList m_Buttons;
    double m_OriginX = 0.0;
    double m_OriginY = 0.0;
    float m_Scale = 1.0F;
};
