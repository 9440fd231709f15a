#pragma once
// The class library's button: a plain child window that draws itself completely (face,
// border, corner fill, an optional SVG icon tinted in one colour, a centred label) with
// separate colours and labels for the normal, pressed, disabled and selected states, and
// sends an ordinary wxEVT_BUTTON when clicked. Owned by its parent window; GUI thread only.
#include <array>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/window.h>

class kbSvgDocument;
class wxDC;

class kbButton : public wxWindow
{
public:
    /// State mask bits of the colour and label setters.
    enum Mask : int
    {
        MaskNormal = 0x1,
        MaskPressed = 0x2,
        MaskDisabled = 0x4,
        MaskSelected = 0x8,
        MaskHover = 0x10, ///< stored; only the border's hover slot is drawn
        MaskIcon = 0x20,  ///< face setter only: the icon tint
        MaskStates = 0xF,
    };

    kbButton(wxWindow* parent, wxWindowID id, const wxString& label, int width = -1,
             int height = -1);
    ~kbButton() override;

    bool SetLabels(const wxString& label, int mask);
    bool SetTextColours(const wxColour& colour, int mask);
    bool SetBorderColours(const wxColour& colour, int mask);
    /// Bits 0, 2, 3 set faces; bit 1 stores ShiftColour(colour) as the pressed face; bit 5
    /// sets the icon tint; bit 4 is ignored.
    bool SetFaceColours(const wxColour& colour, int mask);

    void SetLabel(const wxString& label) override;
    /// Stores the corner colour only; the window's own background stays.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool Enable(bool enable = true) override;

    /// "Lato", weight 400, trunc(pixels * 0.75) points.
    void SetFontSize(int pixels);
    void SetScale(float scale);
    void SetRadius(double radius) { m_Radius = radius; }
    void SetButtonFont(const wxFont& font) { m_Font = font; }
    /// Loads an SVG icon; a missing file keeps the old icon, an unparsable one leaves none.
    void LoadSvgIcon(const std::string& path);
    /// Draws the button at once.
    void Redraw();

    /// Pressed face for a face colour: 25 lighter, or 25 darker when all channels are above 230.
    static wxColour ShiftColour(const wxColour& colour);
    /// The SVG text with every shape made white (before "class=", after "<path ").
    static std::string WhitenSvgText(std::string text);

    // State slots: 0 normal, 1 pressed, 2 disabled, 3 selected, 4 hover.
    wxColour GetFaceColour(int slot) const { return m_FaceColours.at(slot); }
    wxColour GetBorderColour(int slot) const { return m_BorderColours.at(slot); }
    wxColour GetTextColourAt(int slot) const { return m_TextColours.at(slot); }
    wxString GetLabelAt(int slot) const { return m_Labels.at(slot); }
    wxColour GetCornerColour() const { return m_CornerColour; }
    wxColour GetIconColour() const { return m_IconColour; }
    const wxFont& GetButtonFont() const { return m_Font; }
    wxSize GetDrawSize() const { return wxSize(m_Width, m_Height); }
    bool IsPressed() const { return m_Pressed; }
    bool IsHover() const { return m_Hover; }
    bool HasIcon() const { return m_Icon != nullptr; }
    const wxBitmap& GetIconBitmap() const { return m_IconBitmap; }
    /// The state slot the next drawing uses.
    int GetDrawState() const;

    void DrawButton(wxDC& dc);
    void ApplySize(int width, int height);
    void RenderIcon(int side);

    bool m_Selected = false;  ///< a fourth drawing state; users call Redraw after a change
    int m_IconRotation = 0;   ///< degrees; users call Redraw after a change

private:
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void SendClick();

    int m_Width;
    int m_Height;
    int m_ConfiguredWidth;
    int m_ConfiguredHeight;
    double m_Radius = 2.0;
    std::array<wxString, 5> m_Labels;
    std::array<wxColour, 5> m_TextColours;
    std::array<wxColour, 4> m_FaceColours;
    wxColour m_IconColour;
    std::array<wxColour, 5> m_BorderColours;
    wxColour m_CornerColour;
    bool m_Pressed = false;
    wxBitmap m_IconBitmap;
    std::unique_ptr<kbSvgDocument> m_Icon;
    wxFont m_Font;
    float m_Scale = 1.0f;
    bool m_Hover = false;

    wxDECLARE_EVENT_TABLE();
};
