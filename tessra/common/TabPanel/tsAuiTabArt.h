#pragma once
// The workspace's tab drawing: a black strip, grey captions centred in their tabs, a grey box
// behind the current page of a tab panel, a grey underline under the active tab, and no page
// images or close buttons (their room is still reserved). Owned by its notebook; every tab
// strip gets its own clone. User-interface thread only.
#include <array>
#include <functional>

#include <wx/aui/tabart.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>

class tsAuiTabArt : public wxAuiTabArt
{
public:
    tsAuiTabArt();

    wxAuiTabArt* Clone() override;
    void SetFlags(unsigned int flags) override;
    void SetSizingInfo(const wxSize& tabCtrlSize, size_t tabCount,
                       wxWindow* wnd = nullptr) override;
    void SetNormalFont(const wxFont& font) override;
    void SetSelectedFont(const wxFont& font) override;
    void SetMeasuringFont(const wxFont& font) override;
    void SetColour(const wxColour& colour) override;
    void SetActiveColour(const wxColour& colour) override;
    void DrawBorder(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                 int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect,
                 int* xExtent) override;
    void DrawButton(wxDC& dc, wxWindow* wnd, const wxRect& inRect, int bitmapId, int buttonState,
                    int orientation, wxRect* outRect) override;
    wxSize GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption,
                      const wxBitmapBundle& bitmap, bool active, int closeButtonState,
                      int* xExtent) override;
    int ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) override;
    int GetIndentSize() override;
    int GetBorderWidth(wxWindow* wnd) override;
    int GetAdditionalBorderSpace(wxWindow* wnd) override;
    int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages,
                           const wxSize& requiredBmpSize) override;
    void UpdateColoursFromSystem() override;

    /// The caption when it fits maxWidth, else its longest leading part + "..." that fits.
    static wxString CutCaption(const wxString& caption, int maxWidth,
                               const std::function<int(const wxString&)>& measure);
    /// True when the strip belongs to a tab panel whose current selection is page.
    bool IsPanelSelected(wxWindow* strip, wxWindow* page) const;

    const wxFont& GetSelectedFont() const { return m_SelectedFont; }
    const wxFont& GetMeasuringFont() const { return m_MeasuringFont; }
    int GetFixedTabWidth() const { return m_FixedTabWidth; }
    unsigned int GetFlags() const { return m_Flags; }

private:
    enum Glyph
    {
        Close,
        Left,
        Right,
        WindowList,
        GlyphCount
    };

    wxFont m_NormalFont;
    wxFont m_SelectedFont;
    wxFont m_MeasuringFont;
    wxPen m_BasePen;
    wxPen m_ActivePen;
    wxBrush m_BaseBrush;
    wxBrush m_ActiveBrush;
    wxBrush m_BackgroundBrush;
    std::array<wxBitmap, GlyphCount> m_EnabledGlyphs;
    std::array<wxBitmap, GlyphCount> m_DisabledGlyphs;
    int m_FixedTabWidth = 100;
    unsigned int m_Flags = 0;
    wxString m_TabPanelClassName;
};
