#include "Canvas/tsFixtureCanvas.h"

#include <algorithm>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/menu.h>

#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "FixtureLibrary/kbLibFixture.h"
#include "FixtureLibrary/kbLibParameter.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/Universes/tsDmxOverrideTarget.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Fixtures/tsFixtureParameter.h"

namespace
{
constexpr int kMenuFirst = 6000;
constexpr int kMenuLast = 6003;

double S()
{
    return gScaleFactor > 0.0F ? static_cast<double>(gScaleFactor) : 1.0;
}

const kbLibFixture* LibraryOf(kbObjectWithProperties* object)
{
    auto* fixture = dynamic_cast<tsFixture*>(object);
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
    const int w = static_cast<int>(m * 100 * s + 50 * s);
    int h = static_cast<int>((17 * n + 30) * s) + 34 * (g + 1);
    if (g > 1)
    {
        h = static_cast<int>(h + (17 * g - 17) * s);
    }
    SetVirtualSize(w, h);
    const int unitX = std::max(1, static_cast<int>(100 * s));
    const int unitY = std::max(1, static_cast<int>(17 * s));
    SetScrollbars(unitX, unitY, static_cast<int>(w / (100 * s) + 1), static_cast<int>((h / 17) * s),
                  0, 0);
}

void tsFixtureCanvas::FillTabInfo(tsTabInfo& info) const
{
    info.m_ViewOptions = m_Mode;
}

void tsFixtureCanvas::ApplyTabInfo(const tsTabInfo& info)
{
    if (info.m_ViewOptions >= ModeDecimal && info.m_ViewOptions <= ModeRanges)
    {
        m_Mode = info.m_ViewOptions;
    }
}

wxString tsFixtureCanvas::ValueText(int value, int mode, const kbLibParameter* parameter)
{
    switch (mode)
    {
    case ModeDecimal:
        return wxString::Format("%d", value);
    case ModeHex:
        return wxString::Format("%X", value);
    case ModePercent:
        return wxString::Format("%d%%", value * 100 / 255);
    case ModeRanges:
        if (parameter != nullptr && !parameter->GetRanges().empty())
        {
            return parameter->GetRangeNameAt(value);
        }
        return wxString::Format("%d", value);
    default:
        return wxString();
    }
}

void tsFixtureCanvas::DrawHeader(wxGraphicsContext* gc, tsFixture& fixture, int first, int columns)
{
    const kbLibFixture* library = fixture.GetLibraryFixture();
    if (library == nullptr)
    {
        return;
    }
    const double s = S();
    const int n = library->GetParameterCount();
    const int shown = std::min(n - first, columns);
    gc->SetPen(wxPen(GetDefaultItemColour(), std::max(1, static_cast<int>(2 * s))));
    gc->SetBrush(wxBrush(GetDefaultItemColour()));
    gc->DrawRectangle(1 * s, 0, std::max(50, (n - first) * 100 + 50) * s, 17 * s);
    gc->SetFont(GetAppFontForPixels(12), *wxWHITE);
    gc->DrawText(library->GetManufacturer() + " " + library->GetName() + " " + library->GetMode(),
                 3 * s, 1 * s);
    gc->SetPen(wxPen(GetTextColour(), std::max(1, static_cast<int>(s))));
    gc->SetBrush(wxBrush(GetTextColour()));
    gc->DrawRectangle(1 * s, 17 * s, 50 * s, 17 * s);
    gc->SetFont(GetAppFontForPixels(12), GetBackgroundColour());
    gc->DrawText("ID", 3 * s, 18 * s);
    gc->SetFont(GetAppFontForPixels(12), GetTextColour());
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    for (int k = 0; k < shown; ++k)
    {
        const kbLibParameter* parameter =
            library->GetParameters()[static_cast<std::size_t>(first + k)].get();
        const double x = 53 + 100 * k;
        gc->DrawRectangle((x - 2) * s, 17 * s, 100 * s, 17 * s);
        wxString name = parameter->GetName();
        if (parameter->IsFine())
        {
            name += _(" (Fine)");
        }
        gc->DrawText(name, x * s, 18 * s);
    }
}

void tsFixtureCanvas::DrawRow(wxGraphicsContext* gc, tsFixture& fixture, int first, int columns)
{
    const kbLibFixture* library = fixture.GetLibraryFixture();
    const int n = library != nullptr ? library->GetParameterCount() : 0;
    if (library == nullptr || first >= n)
    {
        return;
    }
    const double s = S();
    gc->SetPen(wxPen(GetTextColour(), std::max(1, static_cast<int>(s))));
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    gc->DrawRectangle(1 * s, 0, 50 * s, 17 * s);
    gc->SetFont(GetAppFontForPixels(12), *wxWHITE);
    gc->DrawText(wxString::Format("%d", static_cast<int>(fixture.GetId())), 3 * s, 2 * s);
    const int shown = std::min(n - first, columns);
    for (int k = 0; k < shown; ++k)
    {
        const double x = 53 + 100 * k;
        gc->SetBrush(wxBrush(GetBackgroundColour()));
        gc->DrawRectangle((x - 2) * s, 0, 100 * s, 17 * s);
        tsFixtureParameter* parameter = fixture.GetParameterAt(first + k);
        tsDmxOverrideTarget* universe =
            parameter != nullptr ? parameter->GetBoundUniverse() : nullptr;
        const int channel = parameter != nullptr ? parameter->GetBoundChannel() : -1;
        if (universe == nullptr || channel < 0)
        {
            gc->SetFont(GetAppFontForPixels(12), GetTextColour());
            gc->DrawText(_("Unpatched"), x * s, 2 * s);
            continue;
        }
        const kbLibParameter* libParameter = parameter->GetLibParameter();
        gc->SetFont(GetAppFontForPixels(12), GetTextColour());
        if (universe->GetUniverseState() < 2)
        {
            gc->DrawText(_("N/A"), x * s, 3 * s);
        }
        else
        {
            gc->DrawText(ValueText(universe->GetChannelValue(channel + 1), m_Mode, libParameter),
                         x * s, 2 * s);
        }
        const int override = universe->GetChannelOverride(channel);
        if (override >= 0)
        {
            gc->SetFont(GetAppFontForPixels(12), wxColour(255, 0, 0));
            gc->DrawText(ValueText(override, m_Mode, libParameter), (x + 50) * s, 2 * s);
        }
    }
}

void tsFixtureCanvas::Render(wxGraphicsContext* gc, const wxSize& size)
{
    const double s = S();
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    gc->SetPen(*wxBLACK_PEN);
    gc->PushState();
    gc->DrawRectangle(0, 0, size.x, size.y);
    const int columns = static_cast<int>((size.x - 50 * s) / 100 * s);
    const int rows = static_cast<int>((size.y - 30 * s) / 17 * s);
    if (columns >= 1 && rows >= 1 && m_Fixtures != nullptr)
    {
        int firstColumn = 0;
        int firstRow = 0;
        GetViewStart(&firstColumn, &firstRow);
        gc->Translate(0, 30 * s);
        const kbLibFixture* previous = nullptr;
        bool firstDrawn = true;
        int i = 0;
        for (kbObjectWithProperties* object : *m_Fixtures)
        {
            auto* fixture = dynamic_cast<tsFixture*>(object);
            if (fixture == nullptr || i < firstRow)
            {
                ++i;
                continue;
            }
            if (i >= firstRow + rows)
            {
                break;
            }
            if (firstDrawn || fixture->GetLibraryFixture() != previous)
            {
                if (!firstDrawn)
                {
                    gc->Translate(0, 17 * s);
                }
                DrawHeader(gc, *fixture, firstColumn, columns);
                gc->Translate(0, 36 * s);
            }
            DrawRow(gc, *fixture, firstColumn, columns);
            gc->Translate(0, 17 * s);
            previous = fixture->GetLibraryFixture();
            firstDrawn = false;
            ++i;
        }
    }
    gc->PopState();
    gc->SetPen(wxPen(GetTextColour(), std::max(1, static_cast<int>(s))));
    gc->SetBrush(*wxBLACK_BRUSH);
    gc->DrawRoundedRectangle(5 * s, 5 * s, 16 * s, 16 * s, 2 * s);
    for (int k = 0; k < 3; ++k)
    {
        const double y = (9 + 4 * k) * s;
        gc->StrokeLine(8 * s, y, 9 * s, y);
        gc->StrokeLine(12 * s, y, 18 * s, y);
    }
}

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
    std::unique_ptr<wxMenu> menu(BuildDisplayMenu());
    PopupMenu(menu.get(), 20, 20);
}

void tsFixtureCanvas::OnPaint(wxPaintEvent&)
{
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
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        const double s = S();
        const wxPoint p = event.GetPosition();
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
