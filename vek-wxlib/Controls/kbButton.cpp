/*
 * Draws a push button entirely in code and turns mouse input into wxEVT_BUTTON events. The setters
 * only store colours, labels, font and scale in slots indexed by drawing state, so a caller that
 * changes them must ask for a repaint. Mouse handlers change the pressed and hover flags and call
 * Redraw, which leads through OnPaint to DrawButton, where GetDrawState picks the slot. The icon
 * is parsed once, rasterised and tinted on the first drawing that needs it, and kept until its
 * size, tint or source changes.
 */
#include "Controls/kbButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <wx/affinematrix2d.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "SVG/kbSvgDocument.h"
#include "SVG/kbSvgRaster.h"

namespace
{
constexpr const char* WhiteFill = "fill=\"white\" ";

// Bit i of the mask selects slot i; bits at or above count are ignored. Mask 0x5 with five slots
// writes slots 0 and 2 and leaves the others as they were.
void StoreMasked(wxColour* slots, int count, const wxColour& colour, int mask)
{
    for (int i = 0; i < count; ++i)
    {
        if ((mask & (1 << i)) != 0)
        {
            slots[i] = colour;
        }
    }
}
} // namespace

// The second press of a quick pair arrives as a double-click event instead of a left-down, so both
// go to OnLeftDown; otherwise that press would not be shown.
wxBEGIN_EVENT_TABLE(kbButton, wxWindow)
    EVT_MOTION(kbButton::OnMotion)
    EVT_LEFT_DOWN(kbButton::OnLeftDown)
    EVT_LEFT_DCLICK(kbButton::OnLeftDown)
    EVT_LEFT_UP(kbButton::OnLeftUp)
    EVT_LEAVE_WINDOW(kbButton::OnLeaveWindow)
    EVT_ENTER_WINDOW(kbButton::OnEnterWindow)
    EVT_PAINT(kbButton::OnPaint)
    EVT_SIZE(kbButton::OnSize)
wxEND_EVENT_TABLE()

kbButton::kbButton(wxWindow* parent, wxWindowID id, const wxString& label, int width,
                   int height)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_Width(width),
      m_Height(height), m_ConfiguredWidth(width), m_ConfiguredHeight(height)
{
    // Tells the toolkit not to erase the background first, which avoids flicker but means
    // DrawButton has to cover the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(width == -1 ? 25 : width, height == -1 ? 25 : height));
    // Keys are consumed: a focused button ignores them and they do not reach the parent.
    Bind(wxEVT_KEY_DOWN, [](wxKeyEvent&) {});
    Bind(wxEVT_KEY_UP, [](wxKeyEvent&) {});
    Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) { e.Skip(); });
    Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent& e) { e.Skip(); });
    const wxColour fore = parent != nullptr ? parent->GetForegroundColour() : *wxWHITE;
    const wxColour back = parent != nullptr ? parent->GetBackgroundColour() : *wxBLACK;
    SetBorderColours(fore, MaskStates);
    // MaskStates leaves out the icon bit, so the icon tint stays unset and RenderIcon falls back
    // to white. The hover border stays unset too, and DrawButton then keeps the border of the
    // current state.
    SetFaceColours(fore, MaskStates);
    m_CornerColour = back;
    // Text takes the parent's background colour because the face has just taken its foreground,
    // which keeps the label readable.
    SetTextColours(back, MaskStates);
    SetLabels(label, MaskStates);
    SetFontSize(12);
    if (!m_Font.IsOk())
    {
        std::fputs("Wrong facename\n", stdout);
    }
}

// Defined here and not in the header, because destroying the icon's unique_ptr needs the complete
// kbSvgDocument type, which the header only forward declares.
kbButton::~kbButton() = default;

bool kbButton::SetLabels(const wxString& label, int mask)
{
    for (int i = 0; i < 5; ++i)
    {
        if ((mask & (1 << i)) != 0)
        {
            m_Labels[i] = label;
        }
    }
    return true;
}

bool kbButton::SetTextColours(const wxColour& colour, int mask)
{
    StoreMasked(m_TextColours.data(), 5, colour, mask);
    return true;
}

bool kbButton::SetBorderColours(const wxColour& colour, int mask)
{
    StoreMasked(m_BorderColours.data(), 5, colour, mask);
    return true;
}

// Does not go through StoreMasked, because the pressed slot receives a derived colour and there
// are only four face slots, so a hover bit must not reach the array.
bool kbButton::SetFaceColours(const wxColour& colour, int mask)
{
    if ((mask & MaskNormal) != 0)
    {
        m_FaceColours[0] = colour;
    }
    if ((mask & MaskPressed) != 0)
    {
        m_FaceColours[1] = ShiftColour(colour);
    }
    if ((mask & MaskDisabled) != 0)
    {
        m_FaceColours[2] = colour;
    }
    if ((mask & MaskSelected) != 0)
    {
        m_FaceColours[3] = colour;
    }
    if ((mask & MaskIcon) != 0)
    {
        m_IconColour = colour;
        m_IconBitmap = wxBitmap(); // re-tint at the next drawing
    }
    return true;
}

void kbButton::SetLabel(const wxString& label)
{
    SetLabels(label, MaskStates);
}

bool kbButton::SetBackgroundColour(const wxColour& colour)
{
    m_CornerColour = colour;
    return true;
}

bool kbButton::Enable(bool enable)
{
    // Update-UI events enable every tool after each idle; a forced repaint for a state that
    // did not change would redraw the whole frame that often.
    const bool changed = wxWindow::Enable(enable);
    if (changed)
    {
        Redraw();
    }
    return changed;
}

void kbButton::SetFontSize(int pixels)
{
    // The cast truncates: 12 pixels give 9 points, and 15 give 11.
    m_Font = wxFont(wxFontInfo(static_cast<int>(pixels * 0.75))
                        .Family(wxFONTFAMILY_SWISS)
                        .Style(wxFONTSTYLE_NORMAL)
                        .Weight(wxFONTWEIGHT_NORMAL)
                        .FaceName("Lato"));
}

void kbButton::SetScale(float scale)
{
    // Must be set before ApplySize, which derives the fallback minimum size from it.
    m_Scale = scale;
    // An unset configured size keeps the size drawn so far rather than becoming -1.
    ApplySize(m_ConfiguredWidth == -1 ? m_Width : m_ConfiguredWidth,
              m_ConfiguredHeight == -1 ? m_Height : m_ConfiguredHeight);
}

wxColour kbButton::ShiftColour(const wxColour& colour)
{
    const int delta =
        (colour.Red() > 230 && colour.Green() > 230 && colour.Blue() > 230) ? -25 : 25;
    // The clamp keeps a channel in the range of a byte: 250 + 25 would be 275 and wrap to 19, but
    // becomes 255.
    auto shift = [delta](int channel) { return std::clamp(channel + delta, 0, 255); };
    return wxColour(shift(colour.Red()), shift(colour.Green()), shift(colour.Blue()), 255);
}

// White shapes are what makes tinting work: RenderIcon multiplies each pixel by the tint, and
// white times the tint gives exactly the tint.
std::string kbButton::WhitenSvgText(std::string text)
{
    const std::string fill = WhiteFill;
    const std::string klass = "class=";
    // The search resumes behind the text just moved; otherwise it would find the same "class="
    // again and never end. With a match at 5, the 13 inserted characters move it to 18 and the
    // next search starts at 24.
    for (std::size_t at = text.find(klass); at != std::string::npos;
         at = text.find(klass, at + fill.size() + klass.size()))
    {
        text.insert(at, fill);
    }
    const std::string path = "<path ";
    for (std::size_t at = text.find(path); at != std::string::npos;
         at = text.find(path, at + path.size() + fill.size()))
    {
        text.insert(at + path.size(), fill);
    }
    return text;
}

void kbButton::LoadSvgIcon(const std::string& path)
{
    if (!wxFileName::FileExists(path))
    {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    m_Icon = kbSvgDocument::Parse(WhitenSvgText(bytes.str()));
    // An icon without a positive size is dropped, because DrawButton and RenderIcon divide by its
    // height and width.
    if (m_Icon != nullptr && (m_Icon->Width() <= 0.0f || m_Icon->Height() <= 0.0f))
    {
        m_Icon.reset();
    }
    // Drops the raster of the previous icon; its size alone would not tell the next drawing that
    // the source has changed.
    m_IconBitmap = wxBitmap();
}

// Only a dimension configured as -1 follows the size passed in; a configured one keeps its value.
// With width 80 configured and height -1, a call with 120 x 40 leaves a drawn size of 80 x 40.
void kbButton::ApplySize(int width, int height)
{
    if (m_ConfiguredWidth == -1)
    {
        m_Width = width;
    }
    if (m_ConfiguredHeight == -1)
    {
        m_Height = height;
    }
    m_Width = std::max(m_Width, m_ConfiguredWidth);
    m_Height = std::max(m_Height, m_ConfiguredHeight);
    const int fallback = static_cast<int>(m_Scale * 25.0f);
    SetMinSize(wxSize(m_ConfiguredWidth == -1 ? fallback : m_ConfiguredWidth,
                      m_ConfiguredHeight == -1 ? fallback : m_ConfiguredHeight));
}

// Rebuilds the cached bitmap as a square of the given side. When there is no icon, no positive
// side or no usable raster, it returns early and the cache stays as it was.
void kbButton::RenderIcon(int side)
{
    if (side <= 0 || m_Icon == nullptr)
    {
        return;
    }
    const wxColour tint = m_IconColour.IsOk() ? m_IconColour : *wxWHITE;
    wxImage raster = RasteriseSvgScaled(*m_Icon, side / m_Icon->Width(), side, side);
    if (!raster.IsOk())
    {
        return;
    }
    // wxGTK bitmaps keep straight (unpremultiplied) alpha, so the tint goes into the colour
    // channels and the coverage stays in the alpha channel.
    unsigned char* rgb = raster.GetData();
    const std::size_t count = static_cast<std::size_t>(side) * side;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Scales each channel by the tint: a value of 128 with a tint of 150 gives 128 * 150 / 255
        // = 75. The product is computed as int, so it cannot overflow a byte before the division.
        rgb[i * 3 + 0] = static_cast<unsigned char>(rgb[i * 3 + 0] * tint.Red() / 255);
        rgb[i * 3 + 1] = static_cast<unsigned char>(rgb[i * 3 + 1] * tint.Green() / 255);
        rgb[i * 3 + 2] = static_cast<unsigned char>(rgb[i * 3 + 2] * tint.Blue() / 255);
    }
    m_IconBitmap = wxBitmap(raster, 32);
}

// The order of the tests is the precedence: pressed wins over disabled, and disabled over
// selected. The result is 0 to 3 and never the hover slot, so it is a valid index into the four
// face colours.
int kbButton::GetDrawState() const
{
    if (m_Pressed)
    {
        return 1;
    }
    if (!IsEnabled())
    {
        return 2;
    }
    return m_Selected ? 3 : 0;
}

void kbButton::DrawButton(wxDC& dc)
{
    if (!IsShown())
    {
        return;
    }
    dc.SetClippingRegion(0, 0, m_Width, m_Height);
    // A rounded shape leaves the corners and the top pixel row uncovered, and nothing else erases
    // them, so they are filled first.
    if (m_Radius > 0.1)
    {
        dc.SetBrush(wxBrush(m_CornerColour, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(m_CornerColour, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(0, 0, m_Width, m_Height);
    }
    const int state = GetDrawState();
    const wxBrush face(m_FaceColours[state], wxBRUSHSTYLE_SOLID);
    dc.SetBrush(face);
    dc.SetPen(wxPen(m_BorderColours[state], 1, wxPENSTYLE_SOLID));
    dc.SetTextForeground(m_TextColours[state]);
    dc.SetTextBackground(face.GetColour());
    dc.SetFont(m_Font);
    auto drawShape = [&]()
    {
        if (m_Radius < 0.1)
        {
            dc.DrawRectangle(0, 0, m_Width, m_Height);
        }
        else
        {
            dc.DrawRoundedRectangle(0, 1, m_Width, m_Height - 1, m_Radius);
        }
    };
    drawShape();

    // Whole turns reduce to 0 and skip the transform; 450 becomes 90.
    const int rotation = m_IconRotation % 360;
    const bool rotate = rotation != 0 && dc.CanUseTransformMatrix();
    const wxAffineMatrix2D saved = rotate ? dc.GetTransformMatrix() : wxAffineMatrix2D();
    if (rotate)
    {
        wxAffineMatrix2D turn = saved;
        // Turns about the centre of the button: the centre is moved to the origin, rotated and
        // moved back. The face is already drawn, so only the hover outline and the icon are
        // turned.
        turn.Translate(m_Width / 2, m_Height / 2);
        turn.Rotate(rotation * M_PI / 180.0);
        turn.Translate(-(m_Width / 2), -(m_Height / 2));
        dc.SetTransformMatrix(turn);
    }
    if (m_Hover && IsEnabled())
    {
        if (m_BorderColours[4].IsOk())
        {
            dc.SetPen(wxPen(m_BorderColours[4], 1, wxPENSTYLE_SOLID));
        }
        // With a transparent brush the second pass draws just the outline and leaves the face
        // visible.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        drawShape();
    }
    if (m_Icon != nullptr)
    {
        const wxSize client = GetClientSize();
        const float ratio = m_Icon->Width() / m_Icon->Height();
        int side = 0;
        // An icon relatively wider than the window takes the full client width; otherwise the side
        // comes from the height. A square icon in a 100 x 50 client area has ratio 1 against 2, so
        // the side is 50 * 1 * 0.8 = 40. The height test also prevents a division by zero.
        if (client.y > 0 && ratio > static_cast<float>(client.x) / client.y)
        {
            side = client.x;
        }
        else
        {
            side = static_cast<int>(client.y * ratio * 0.8f);
        }
        // Rasterises only when the side has changed or a setter has cleared the bitmap, so
        // ordinary hover repaints reuse it.
        if (!m_IconBitmap.IsOk() || m_IconBitmap.GetWidth() != side ||
            m_IconBitmap.GetHeight() != side)
        {
            RenderIcon(side);
        }
        if (m_IconBitmap.IsOk())
        {
            const int at = static_cast<int>(m_Width * 0.1);
            dc.DrawBitmap(m_IconBitmap, at, at, true);
        }
    }
    if (rotate)
    {
        // Restored before the label is drawn, so the text stays upright whatever the icon's
        // rotation.
        dc.SetTransformMatrix(saved);
    }
    const wxString& label = m_Labels[state];
    if (!label.empty())
    {
        wxCoord tw = 0;
        wxCoord th = 0;
        dc.GetTextExtent(label, &tw, &th);
        dc.DrawText(label, (m_Width - tw) / 2, (m_Height - th) / 2 - 1);
    }
    dc.DestroyClippingRegion();
}

void kbButton::Redraw()
{
    // Paint at once rather than waiting for the paint queue; wxGTK draws on a window only
    // inside its paint cycle, so the update is forced instead of using a client DC.
    Refresh(false);
    if (IsShownOnScreen())
    {
        Update();
    }
}

// The event is processed synchronously: the handlers have finished when this returns.
void kbButton::SendClick()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

void kbButton::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    Redraw();
}

void kbButton::OnLeftDown(wxMouseEvent&)
{
    if (!IsShown() || !IsEnabled())
    {
        return;
    }
    m_Pressed = true;
    Redraw();
}

void kbButton::OnLeftUp(wxMouseEvent&)
{
    if (!IsShown() || !IsEnabled())
    {
        return;
    }
    m_Pressed = false;
    // Repainted before the click is sent, so the button already looks released while a slow
    // handler runs.
    Redraw();
    SendClick();
}

// The mouse is not captured, so a release outside would not be reported here; clearing the pressed
// flag keeps the button from staying down.
void kbButton::OnLeaveWindow(wxMouseEvent&)
{
    m_Hover = false;
    m_Pressed = false;
    Redraw();
}

void kbButton::OnEnterWindow(wxMouseEvent&)
{
    m_Hover = true;
    Redraw();
}

void kbButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DrawButton(dc);
}

void kbButton::OnSize(wxSizeEvent& event)
{
    ApplySize(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    // A new size is painted by the toolkit's own pass right after: forcing it here repainted
    // the whole window once per button while a layout sized them.
    Refresh(false);
}
