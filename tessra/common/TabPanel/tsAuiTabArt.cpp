/*
 * Measures and paints the notebook's tabs and reserves room for its buttons. GetTabSize is the
 * common measure: DrawTab and GetBestTabCtrlSize both call it, so a change there moves the drawing
 * and the strip height together. With the fixed-width flag it returns the width SetSizingInfo last
 * stored, so flags and sizing must be set before tabs are measured. Sizes mix two scales, the
 * toolkit's FromDIP and the program's gScaleFactor, and the two are not interchangeable.
 */
#include "TabPanel/tsAuiTabArt.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"

namespace
{
constexpr int GlyphSize = 16;

// Only the glyphs' size matters: they take room in the strip but are never drawn.
wxBitmap MakeGlyph(const wxColour& colour)
{
    wxImage image(GlyphSize, GlyphSize);
    image.SetRGB(wxRect(0, 0, GlyphSize, GlyphSize), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

// The cast cuts towards zero, so Scaled(10) at scale 1.25 is 12, not 13.
int Scaled(double value)
{
    return static_cast<int>(value * gScaleFactor);
}
} // namespace

tsAuiTabArt::tsAuiTabArt()
    : m_NormalFont(*wxNORMAL_FONT), m_SelectedFont(GetAppFont(30)), m_MeasuringFont(m_SelectedFont),
      m_FixedTabWidth(wxWindow::FromDIP(100, nullptr)), m_TabPanelClassName("tsTabPanel")
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_BackgroundBrush = wxBrush(face);
    m_BaseBrush = wxBrush(face);
    m_BasePen = wxPen(face, 1);
    m_ActiveBrush = wxBrush(*wxWHITE);
    m_ActivePen = wxPen(*wxWHITE, 1);
    for (int i = 0; i < GlyphCount; ++i)
    {
        m_EnabledGlyphs[i] = MakeGlyph(*wxBLACK);
        m_DisabledGlyphs[i] = MakeGlyph(wxColour(128, 128, 128));
    }
}

wxAuiTabArt* tsAuiTabArt::Clone()
{
    // The copy carries the flags, fonts, colours and fixed width along, so a clone measures and
    // draws as its source does at that moment.
    return new tsAuiTabArt(*this);
}

void tsAuiTabArt::SetFlags(unsigned int flags)
{
    m_Flags = flags;
}

void tsAuiTabArt::SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount, wxWindow*)
{
    const int minimum = wxWindow::FromDIP(100, nullptr);
    int width = minimum;
    // Worked at 100% with no buttons: a strip 1000 wide leaves 996; three tabs would get 332 each,
    // which the last limit cuts to 220. Ten tabs would get 99, which the minimum lifts to 100.
    int available = tabCtrlSize.x - wxWindow::FromDIP(4, nullptr) - GetIndentSize();
    if ((m_Flags & wxAUI_NB_CLOSE_BUTTON) != 0)
    {
        available -= m_EnabledGlyphs[Close].GetLogicalWidth();
    }
    if ((m_Flags & wxAUI_NB_WINDOWLIST_BUTTON) != 0)
    {
        available -= m_EnabledGlyphs[WindowList].GetLogicalWidth();
    }
    // With no tabs the width stays at the minimum and the division by zero is avoided.
    if (tabCount > 0)
    {
        width = available / static_cast<int>(tabCount);
    }
    width = std::max(width, minimum);
    // The half-strip limit comes after the minimum and wins over it: a strip 150 wide leaves 146,
    // so even a single tab gets 73.
    width = std::min(available / 2, width);
    width = std::min(width, wxWindow::FromDIP(220, nullptr));
    m_FixedTabWidth = width;
}

void tsAuiTabArt::SetNormalFont(const wxFont& font)
{
    m_NormalFont = font;
}

void tsAuiTabArt::SetSelectedFont(const wxFont&)
{
    // Captions always use the application font, whatever the notebook passes.
    m_SelectedFont = GetAppFontForPixels(16);
    m_MeasuringFont = m_SelectedFont;
}

void tsAuiTabArt::SetMeasuringFont(const wxFont& font)
{
    m_MeasuringFont = font;
}

void tsAuiTabArt::SetColour(const wxColour& colour)
{
    m_BackgroundBrush = wxBrush(colour);
    m_BaseBrush = wxBrush(colour);
    m_BasePen = wxPen(colour, 1);
}

void tsAuiTabArt::SetActiveColour(const wxColour& colour)
{
    m_ActiveBrush = wxBrush(colour);
    m_ActivePen = wxPen(colour, 1);
}

void tsAuiTabArt::DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect)
{
    wxRect r = rect;
    dc.SetPen(*wxBLACK_PEN);
    for (int i = 0; i < GetBorderWidth(wnd); ++i)
    {
        dc.DrawRectangle(r);
        r.Deflate(1);
    }
}

void tsAuiTabArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect)
{
    dc.SetBrush(m_BackgroundBrush);
    dc.SetPen(*wxBLACK_PEN);
    // For a strip that starts at 0,0 the rectangle reaches one pixel beyond each side, so the
    // black outline falls outside and only the fill shows.
    dc.DrawRectangle(-1, -1, rect.width + 2, rect.height + 2);
}

// The class name must match exactly, so a plain notebook or a class derived from the tab panel
// gives false. The selection is that of the whole notebook, not of this strip: with several
// strips, at most one tab counts as selected.
bool tsAuiTabArt::IsPanelSelected(wxWindow* strip, wxWindow* page) const
{
    wxWindow* parent = strip != nullptr ? strip->GetParent() : nullptr;
    if (parent == nullptr || parent->GetClassInfo() == nullptr ||
        m_TabPanelClassName != parent->GetClassInfo()->GetClassName())
    {
        return false;
    }
    auto* notebook = dynamic_cast<wxAuiNotebook*>(parent);
    if (notebook == nullptr)
    {
        return false;
    }
    const int index = notebook->GetPageIndex(page);
    return index != wxNOT_FOUND && index == notebook->GetSelection();
}

// Drops one character at a time from the end until the text fits. With every character 10 wide and
// a limit of 60, "Fixtures" (80) is tried as "Fixture..." (100) and so on down to "Fix..." (60),
// which fits. If nothing fits, "..." is returned although it is wider than maxWidth.
wxString tsAuiTabArt::CutCaption(const wxString& caption, int maxWidth,
                                 const std::function<int(const wxString&)>& measure)
{
    if (measure(caption) <= maxWidth)
    {
        return caption;
    }
    for (std::size_t length = caption.length(); length > 0; --length)
    {
        const wxString candidate = caption.Left(length - 1) + "...";
        if (measure(candidate) <= maxWidth)
        {
            return candidate;
        }
    }
    return "...";
}

void tsAuiTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page,
                          const wxRect& inRect, int closeButtonState, wxRect* outTabRect, wxRect*,
                          int* xExtent)
{
    const wxString measured = page.caption.empty() ? wxString("Xj") : page.caption;
    dc.SetFont(m_SelectedFont);
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetTextExtent(measured, &tw, &th);

    const wxSize size =
        GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, closeButtonState, xExtent);
    const int w = size.x;
    const int h = size.y;
    const int bottom = inRect.y + inRect.height;
    const int top = bottom - h;
    // The box, the underline and the reported rectangle leave out the last ten scaled pixels of
    // the tab's width, which makes the gap to the next tab.
    const int tabWidth = w - Scaled(10);
    const bool panelSelected = IsPanelSelected(wnd, page.window);

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetTextForeground(GetTextColour());

    auto* notebook = wnd != nullptr ? dynamic_cast<wxAuiNotebook*>(wnd->GetParent()) : nullptr;
    // The last page is found by the notebook's page order; without a notebook as the strip's
    // parent no tab counts as last.
    const bool lastPage = notebook != nullptr && notebook->GetPageCount() > 0 &&
                          notebook->GetPage(notebook->GetPageCount() - 1) == page.window;
    if (lastPage)
    {
        // Blackens the rest of the strip.
        dc.DrawRectangle(inRect.x, inRect.y, inRect.width + 5, inRect.height);
    }
    else
    {
        dc.DrawRectangle(inRect.x, 0, tabWidth, bottom);
    }
    if (panelSelected)
    {
        dc.SetBrush(wxBrush(GetTextColour()));
        dc.SetTextForeground(*wxBLACK);
        // At scale 1 with bottom at 35 the box covers rows 7 to 25, and the underline below is
        // drawn at 28, so the two do not touch.
        dc.DrawRectangle(inRect.x, Scaled(7), tabWidth, bottom - Scaled(16));
    }

    dc.SetPen(wxPen(GetTextColour(), std::max(1, Scaled(2))));
    const int d = top - Scaled(5);
    if (page.active)
    {
        const int y = d + h - Scaled(2);
        dc.DrawLine(inRect.x + 1, y, inRect.x + w - 2 - Scaled(10), y);
    }
    if (!page.caption.empty())
    {
        const wxString text = CutCaption(
            page.caption, w - 3, [&dc](const wxString& t) { return dc.GetTextExtent(t).x; });
        // Centres the caption in the box without the gap: at scale 1, a tab 120 wide with a
        // caption of 60 starts the text 25 pixels in and leaves 25 before the box ends at 110.
        const int x = inRect.x + static_cast<int>((w - 10.0 * gScaleFactor - tw) * 0.5);
        const int y = (d + h) / 2 - th / 2 + 2;
        dc.DrawText(text, x, y);
    }
    if (outTabRect != nullptr)
    {
        *outTabRect = wxRect(inRect.x, d, tabWidth, h);
    }
    dc.DestroyClippingRegion();
}

void tsAuiTabArt::DrawButton(wxDC&, wxWindow*, const wxRect& inRect, int bitmapId, int buttonState,
                             int orientation, wxRect* outRect)
{
    Glyph glyph = GlyphCount;
    switch (bitmapId)
    {
    case wxAUI_BUTTON_CLOSE:
        glyph = Close;
        break;
    case wxAUI_BUTTON_WINDOWLIST:
        glyph = WindowList;
        break;
    case wxAUI_BUTTON_LEFT:
        glyph = Left;
        break;
    case wxAUI_BUTTON_RIGHT:
        glyph = Right;
        break;
    default:
        // An unknown button leaves outRect untouched. Returning here also keeps GlyphCount from
        // being used as an index past the end of the glyph arrays.
        return;
    }
    const wxBitmap& bitmap = (buttonState & wxAUI_BUTTON_STATE_DISABLED) != 0
                                 ? m_DisabledGlyphs[glyph]
                                 : m_EnabledGlyphs[glyph];
    // The bitmaps are made at a plain 16 pixels, so the scale is applied here: at 1.5 a button
    // takes 24.
    const int gw = Scaled(bitmap.GetWidth());
    const int gh = Scaled(bitmap.GetHeight());
    // The button takes its room and answers clicks, but nothing is drawn.
    if (outRect != nullptr)
    {
        const int x = orientation == wxLEFT ? inRect.x : inRect.x + inRect.width - gw;
        const int y = (inRect.y + inRect.height) / 2 - static_cast<int>(gh * 0.5);
        *outRect = wxRect(x, y, gw, gh);
    }
}

wxSize tsAuiTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption,
                               const wxBitmapBundle&, bool, int closeButtonState, int* xExtent)
{
    // Set here whatever font the caller's dc holds, so that a tab is measured in the font DrawTab
    // writes with.
    dc.SetFont(m_SelectedFont);
    wxCoord tw = 0;
    wxCoord th = 0;
    dc.GetTextExtent(caption, &tw, &th);
    const int h = th + wxWindow::FromDIP(4, wnd);
    // At 100% and scale 1 a caption 80 wide gives 80 + 5 + 20 = 105; a close button that is not
    // hidden adds 3 + 16, making 124.
    int w = tw + wxWindow::FromDIP(5, wnd) + Scaled(20);
    if (closeButtonState != wxAUI_BUTTON_STATE_HIDDEN)
    {
        w += wxWindow::FromDIP(3, wnd) + m_EnabledGlyphs[Close].GetLogicalWidth();
    }
    // The fixed width replaces the sum above, close button included; the height still comes from
    // the font.
    if ((m_Flags & wxAUI_NB_TAB_FIXED_WIDTH) != 0)
    {
        w = m_FixedTabWidth;
    }
    // The extent is the step to the next tab. A tab 105 wide and 20 high steps 94, so its
    // neighbour starts about where its 95-wide box ends.
    if (xExtent != nullptr)
    {
        *xExtent = w - h / 2 - 1;
    }
    return wxSize(w, h);
}

int tsAuiTabArt::ShowDropDown(wxWindow*, const wxAuiNotebookPageArray&, int)
{
    // Shows no menu and reports that no page was chosen.
    return -1;
}

int tsAuiTabArt::GetIndentSize()
{
    return 0;
}

int tsAuiTabArt::GetBorderWidth(wxWindow*)
{
    return 1;
}

int tsAuiTabArt::GetAdditionalBorderSpace(wxWindow*)
{
    return 0;
}

int tsAuiTabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray&, const wxSize&)
{
    wxClientDC dc(wnd);
    dc.SetFont(m_MeasuringFont);
    int extent = 0;
    // A fixed sample with capitals and a descender keeps the strip height independent of the real
    // captions, the pages and their images.
    const wxSize size = GetTabSize(dc, wnd, "ABCDEFGHIj", wxBitmapBundle(), true,
                                   wxAUI_BUTTON_STATE_HIDDEN, &extent);
    return size.y + 3;
}

// Left empty so that a change of the system colours does not replace those set by the constructor
// and the setters.
void tsAuiTabArt::UpdateColoursFromSystem() {}
