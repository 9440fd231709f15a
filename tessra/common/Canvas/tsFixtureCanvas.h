#pragma once
// The fixture view: a table of fixtures, one row per fixture, each parameter's live value in
// one of four display modes; fixtures of one library mode share a header row. Repaints every
// 50 ms. The list belongs to the pane that holds the view (the fixture filter pane) and must
// outlive the view or be cleared with SetFixtures(nullptr). User-interface thread only.
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include "Object/kbBeatTimer.h"
#include "Object/kbObjectWithPropertiesPool.h"

class tsFixture;
class tsTabInfo;
class wxGraphicsContext;
class wxMenu;

class tsFixtureCanvas : public wxScrolled<wxWindow>
{
public:
    enum DisplayMode : int
    {
        ModeDecimal = 0,
        ModeHex = 1,
        ModePercent = 2,
        ModeRanges = 3,
    };
    static constexpr int TimerId = 6004;
    static constexpr int TimerMs = 50;

    /// For run-time creation by class name; makes no window.
    tsFixtureCanvas();
    tsFixtureCanvas(wxWindow* parent, wxWindowID id, const wxString& name,
                    const kbObjectWithPropertiesPool* fixtures);

    void SetFixtures(const kbObjectWithPropertiesPool* fixtures) { m_Fixtures = fixtures; }
    /// Sizes the scroll area for the current list: one vertical unit is one fixture.
    void UpdateVirtualSize();
    void FillTabInfo(tsTabInfo& info) const;
    void ApplyTabInfo(const tsTabInfo& info);

    int GetDisplayMode() const { return m_Mode; }
    /// Groups (runs of one library mode) and the largest parameter count of their first rows.
    static int CountGroups(const kbObjectWithPropertiesPool& fixtures, int* maxParameters);
    /// The text of one value in a display mode (the range name needs the parameter).
    static wxString ValueText(int value, int mode, const class kbLibParameter* parameter);
    /// Parameter columns and fixture rows that fit a client width or height at scale s.
    static int VisibleColumns(int width, double s);
    static int VisibleRows(int height, double s);
    /// The scroll area for the list's groups, widest group and fixtures at scale s.
    static wxSize VirtualSizeFor(int groups, int maxParameters, int fixtures, double s);
    /// Group headers drawn by the last Render.
    int GetHeadersDrawn() const { return m_HeadersDrawn; }
    /// Draws the table for a client area of size, as the paint handler does.
    void Render(wxGraphicsContext* gc, const wxSize& size);
    /// The display menu (the caller owns it), with the current mode ticked.
    wxMenu* BuildDisplayMenu() const;
    void RunMenuCommand(int id);
    /// Tests: pops no menu, counts it instead.
    void SetMenusForTest(bool on) { m_MenusForTest = on; }
    int GetMenusShown() const { return m_MenusShown; }

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsFixtureCanvas);

private:
    void ShowDisplayMenu();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    int m_Mode = ModeRanges;
    const kbObjectWithPropertiesPool* m_Fixtures = nullptr;
    kbBeatTimer m_Timer;
    int m_MouseState = 1; ///< 0 outside, 1 inside, 2 left pressed inside
    bool m_MenusForTest = false;
    int m_MenusShown = 0;
    int m_HeadersDrawn = 0;

    wxDECLARE_EVENT_TABLE();
};
