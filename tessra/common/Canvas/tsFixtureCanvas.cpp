/*
 * Draws fixtures as a table of parameter values, with a header above each run of neighbours that
 * share a library fixture. The list belongs to the caller and is read afresh at each paint; a
 * running timer requests repaints so that changing values show. Scroll positions are counted in
 * whole columns and rows and merely choose where drawing starts, so the window contents are never
 * shifted. A click on the icon at the top left opens a menu that picks how the values are written,
 * and that choice travels in the tab description. Call UpdateVirtualSize after changing the list,
 * or the scroll range will not fit it.
 */
#include "Canvas/tsFixtureCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/menu.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Theme/tsScaledGraphics.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"

namespace
{
// A menu id minus kMenuFirst is the display mode, so the ids must stay consecutive and in the
// order of the modes.
constexpr int kMenuFirst = 6000;
constexpr int kMenuLast = 6003;

double S()
{
    // Falls back to 1 for a scale that is zero or negative, which also protects the divisions by
    // the scale below.
    return gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
}

const kbLibFixture* LibraryOf(kbObjectWithProperties* object)
{
    auto* fixture = dynamic_cast<tsFixture*>(object);
    // Null stands both for an object that is not a fixture and for a fixture without a library
    // entry; neighbours of either kind count as one group.
    return fixture != nullptr ? fixture->GetLibraryFixture() : nullptr;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(tsFixtureCanvas, wxWindow);

wxBEGIN_EVENT_TABLE(tsFixtureCanvas, wxWindow) EVT_PAINT(tsFixtureCanvas::OnPaint)
    EVT_SIZE(tsFixtureCanvas::OnSize) EVT_MOUSE_EVENTS(tsFixtureCanvas::OnMouse)
        EVT_MENU(wxID_ANY, tsFixtureCanvas::OnMenu)
            EVT_TIMER(tsFixtureCanvas::TimerId, tsFixtureCanvas::OnTimer) wxEND_EVENT_TABLE()

                tsFixtureCanvas::tsFixtureCanvas() = default;

tsFixtureCanvas::tsFixtureCanvas(wxWindow* parent, wxWindowID, const wxString& name,
                                 const kbObjectWithPropertiesPool* fixtures)
    : m_Fixtures(fixtures)
{
    // wxAutoBufferedPaintDC in OnPaint needs this style. It also stops the system from erasing the
    // background before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, name);
    EnableScrolling(false, false); // the positions only choose what is drawn
    m_Timer.SetOwner(this, TimerId);
    m_Timer.Start(TimerMs);
}

int tsFixtureCanvas::CountGroups(const kbObjectWithPropertiesPool& fixtures, int* maxParameters)
{
    int groups = 0;
    int most = 0;
    bool first = true;
    const kbLibFixture* previous = nullptr;
    for (kbObjectWithProperties* object : fixtures)
    {
        const kbLibFixture* library = LibraryOf(object);
        // Counts runs, not distinct library fixtures: the order A, A, B, A gives 3. The first flag
        // is needed because a leading null library equals the initial value of previous and would
        // otherwise open no group. An empty list gives 0.
        if (first || library != previous)
        {
            ++groups;
            most = std::max(most, library != nullptr ? library->GetParameterCount() : 0);
        }
        first = false;
        previous = library;
    }
    if (maxParameters != nullptr)
    {
        *maxParameters = most;
    }
    return groups;
}

void tsFixtureCanvas::UpdateVirtualSize()
{
    if (m_Fixtures == nullptr)
    {
        return;
    }
    const double s = S();
    int m = 0;
    const int g = CountGroups(*m_Fixtures, &m);
    const int n = static_cast<int>(m_Fixtures->size());
    const wxSize size = VirtualSizeFor(g, m, n, s);
    SetVirtualSize(size);
    // One scroll unit is one scaled column or row, which lets Render use GetViewStart directly as
    // column and row indexes. The lower bound of 1 keeps a very small scale from giving a unit of
    // 0.
    const int unitX = std::max(1, static_cast<int>(100 * s));
    const int unitY = std::max(1, static_cast<int>(17 * s));
    SetScrollbars(unitX, unitY, static_cast<int>(size.x / (100 * s) + 1),
                  static_cast<int>((size.y / 17) * s), 0, 0);
}

void tsFixtureCanvas::FillTabInfo(tsTabInfo& info) const
{
    info.m_ViewOptions = m_Mode;
}

void tsFixtureCanvas::ApplyTabInfo(const tsTabInfo& info)
{
    // A value outside the known modes is ignored and the current mode stays, so m_Mode always has
    // a matching menu entry.
    if (info.m_ViewOptions >= ModeDecimal && info.m_ViewOptions <= ModeRanges)
    {
        m_Mode = info.m_ViewOptions;
    }
}

wxString tsFixtureCanvas::ValueText(int value, int mode, const kbLibParameter* parameter)
{
    return tsFixture::ValueText(value, mode, parameter);
}

int tsFixtureCanvas::VisibleColumns(int width, double s)
{
    // Takes off the 50 wide left margin and counts whole columns only. A width of 700 gives 6 at
    // scale 1 and 3 at scale 2.
    return static_cast<int>(std::trunc((width - 50 * s) / (100 * s)));
}

int tsFixtureCanvas::VisibleRows(int height, double s)
{
    // Headers are not subtracted, so this is an upper limit on the rows that fit. A height of 200
    // at scale 1 gives 10; a height of 0 gives -1, which is why Render checks for at least 1.
    return static_cast<int>(std::trunc((height - 30 * s) / (17 * s)));
}

wxSize tsFixtureCanvas::VirtualSizeFor(int groups, int maxParameters, int fixtures, double s)
{
    const int w = static_cast<int>(maxParameters * 100 * s + 50 * s);
    // The header pair of every group is scaled like the rows.
    int h = static_cast<int>((17 * fixtures + 30) * s + 34 * (groups + 1) * s);
    // Adds a gap of one row between groups. For 2 groups, 4 parameters, 3 fixtures and scale 1 the
    // width is 450, and the height is 81 + 102 + 17 = 200.
    if (groups > 1)
    {
        h = static_cast<int>(h + (17 * groups - 17) * s);
    }
    return {w, h};
}

void tsFixtureCanvas::Render(wxGraphicsContext* gc, const wxSize& size)
{
    const double s = S();
    m_HeadersDrawn = 0;
    gc->SetBrush(wxBrush(::GetBackgroundColour())); // the theme's black, not the window's
    gc->SetPen(*wxBLACK_PEN);
    // Saved so that the offsets built up while drawing rows are undone before the icon is drawn.
    gc->PushState();
    gc->DrawRectangle(0, 0, size.x, size.y);
    const int columns = VisibleColumns(size.x, s);
    const int rows = VisibleRows(size.y, s);
    if (columns >= 1 && rows >= 1 && m_Fixtures != nullptr)
    {
        int firstColumn = 0;
        int firstRow = 0;
        GetViewStart(&firstColumn, &firstRow);
        tsScaledGraphics g(gc, s);
        g.Translate(0, 30);
        const kbLibFixture* previous = nullptr;
        bool firstDrawn = true;
        int i = 0;
        for (kbObjectWithProperties* object : *m_Fixtures)
        {
            auto* fixture = dynamic_cast<tsFixture*>(object);
            // Objects that are not fixtures are skipped but still counted, which keeps i in step
            // with the list positions that the scroll range is based on.
            if (fixture == nullptr || i < firstRow)
            {
                ++i;
                continue;
            }
            if (i >= firstRow + rows)
            {
                break;
            }
            // The first drawn row gets a header even when scrolling starts in the middle of a
            // group, so its columns are labelled. With two fixtures of one kind and then one of
            // another, the headers start at 30 and 117 and the rows at 66, 83 and 153, before
            // scaling.
            if (firstDrawn || fixture->GetLibraryFixture() != previous)
            {
                if (!firstDrawn)
                {
                    g.Translate(0, 17);
                }
                fixture->DrawLibraryParameters(g, firstColumn, columns);
                ++m_HeadersDrawn;
                g.Translate(0, 36);
            }
            fixture->DrawParameterValues(g, firstColumn, columns, m_Mode);
            g.Translate(0, 17);
            previous = fixture->GetLibraryFixture();
            firstDrawn = false;
            ++i;
        }
    }
    gc->PopState();
    gc->SetPen(wxPen(GetTextColour(), static_cast<int>(s)));
    gc->SetBrush(*wxBLACK_BRUSH);
    // Drawn last and in window coordinates, so the icon stays put while the table scrolls. Its
    // square from 5 to 21 is the one OnMouse tests, so the two must change together.
    gc->DrawRoundedRectangle(5 * s, 5 * s, 16 * s, 16 * s, 2 * s);
    for (int k = 0; k < 3; ++k)
    {
        const double y = (9 + 4 * k) * s;
        gc->StrokeLine(8 * s, y, 9 * s, y);
        gc->StrokeLine(12 * s, y, 18 * s, y);
    }
}

// The caller owns the returned menu.
wxMenu* tsFixtureCanvas::BuildDisplayMenu() const
{
    auto* menu = new wxMenu();
    menu->AppendCheckItem(6000, _("View Decimal"), "View the parameters as a decimal value");
    menu->AppendCheckItem(6001, _("View Hex"), "View the parameters as a hexadecimal value");
    menu->AppendCheckItem(6002, _("View Percentage"), "View the parameters as a percentage");
    menu->AppendCheckItem(6003, _("View Ranges"),
                          "View the parameters as the range they are part of");
    menu->Check(kMenuFirst + m_Mode, true);
    return menu;
}

void tsFixtureCanvas::RunMenuCommand(int id)
{
    // The event table sends menu commands of any id here, so foreign ids have to be filtered out.
    if (id >= kMenuFirst && id <= kMenuLast)
    {
        m_Mode = id - kMenuFirst;
        Refresh(false);
    }
}

void tsFixtureCanvas::ShowDisplayMenu()
{
    ++m_MenusShown;
    if (m_MenusForTest)
    {
        return;
    }
    // PopupMenu returns only after the menu has closed, so the menu can be freed at the end of
    // this scope.
    std::unique_ptr<wxMenu> menu(BuildDisplayMenu());
    PopupMenu(menu.get(), 20, 20);
}

void tsFixtureCanvas::OnPaint(wxPaintEvent&)
{
    // Created before the early return on purpose: a paint handler must make a paint DC even when
    // it draws nothing, or Windows keeps sending paint messages.
    wxAutoBufferedPaintDC dc(this);
    if (!IsShown() || m_Fixtures == nullptr)
    {
        return;
    }
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    wxCHECK_RET(gc != nullptr, "gc != 0");
    Render(gc.get(), GetClientSize());
}

void tsFixtureCanvas::OnSize(wxSizeEvent& event)
{
    UpdateVirtualSize();
    event.Skip();
}

void tsFixtureCanvas::OnMouse(wxMouseEvent& event)
{
    // m_MouseState is 0 with the pointer outside, 1 inside and 2 while the left button is down.
    // Leaving the window drops a started click, so a release after coming back opens no menu.
    if (event.Leaving())
    {
        m_MouseState = 0;
        return;
    }
    if (event.Entering())
    {
        m_MouseState = 1;
        return;
    }
    if (m_MouseState == 0)
    {
        return;
    }
    if (event.LeftDown())
    {
        m_MouseState = 2;
        return;
    }
    event.Skip();
    if (event.LeftUp())
    {
        // Mouse events do not climb to parent windows by themselves; together with Skip this lets
        // the parents see the release too.
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        const double s = S();
        const wxPoint p = event.GetPosition();
        // At scale 2 the icon covers 10 to 42 in both directions.
        const bool onIcon = p.x >= 5 * s && p.x <= 21 * s && p.y >= 5 * s && p.y <= 21 * s;
        if (m_MouseState == 2 && onIcon)
        {
            ShowDisplayMenu();
        }
        m_MouseState = 1;
    }
}

void tsFixtureCanvas::OnMenu(wxCommandEvent& event)
{
    RunMenuCommand(event.GetId());
}

void tsFixtureCanvas::OnTimer(wxTimerEvent&)
{
    Refresh(false);
}
