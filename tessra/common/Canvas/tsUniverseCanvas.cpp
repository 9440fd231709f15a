/*
 * Shows the 512 channels of a universe as a grid of cells, as one row per patched fixture part or
 * as history traces, with a button bar for mode, value format and source. The timer compares a
 * fresh snapshot with m_Copy and repaints when they differ; cells are painted from these copies,
 * while history is read from the universe's ring or from the frames saved at a pause. Relayout
 * rebuilds m_Parts, m_Usage and the scroll ranges that drawing relies on, so it must follow a
 * change of mode, source, patch, size or history window. Listen and Forget pair the reference held
 * on the universe.
 */
#include "Canvas/tsUniverseCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/menu.h>

#include "Canvas/kbCanvasButton.h"
#include "Canvas/tsMenuTrace.h"
#include "Canvas/tsUniverseViewGeometry.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "Theme/tsDrawingResources.h"
#include "Theme/tsScaleFactor.h"
#include "Object/kbBoolProperty.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbPool.h"
#include "Object/kbUIntProperty.h"
#include "Settings/tsSettings.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Universes/tsClockThread.h"
#include "TessraObjects/Universes/tsUniverse.h"
#include "platform/Clock.h"

namespace
{
using Geo = tsUniverseViewGeometry;

// Zero or less means that gScaleFactor applies. The value is shared by all these canvases, and
// button sizes are taken from it during construction, so an override has to be set before a view
// is made.
float gScaleOverride = 0.0F;

// Ids 6001 to 6003 choose a mode and 6004 to 6006 a format, both by their distance from the first
// id. The order must therefore match the mode values and the label tables below.
constexpr int kMenuChannel = 6001;
constexpr int kMenuFormatDec = 6004;
constexpr int kMenuFormatPct = 6006;

// Drops the fraction: 33 units at a scale of 1.25 are 41 pixels.
int Px(double units, double s)
{
    return static_cast<int>(units * s);
}

const char* const kModeLabels[] = {"Mode: Channel", "Mode: Fixture", "Mode: History"};
const char* const kFormatLabels[] = {"View: Dec", "View: Hex", "View: %"};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(tsUniverseCanvas, wxPanel);

// The menu handler takes any id because the ids of the source entries are dealt out while the menu
// is built; RunMenuCommand sorts them into ranges.
wxBEGIN_EVENT_TABLE(tsUniverseCanvas, wxPanel) EVT_PAINT(tsUniverseCanvas::OnPaint)
    EVT_SIZE(tsUniverseCanvas::OnSize) EVT_MOUSE_EVENTS(tsUniverseCanvas::OnMouse)
        EVT_MENU(wxID_ANY, tsUniverseCanvas::OnMenu)
            EVT_TIMER(tsUniverseCanvas::TimerId, tsUniverseCanvas::OnTimer) wxEND_EVENT_TABLE()

                tsUniverseCanvas::tsUniverseCanvas() = default;

tsUniverseCanvas::tsUniverseCanvas(wxWindow* parent, wxWindowID id, const wxString& name,
                                   tsUniverse* universe, kbPool* pool)
    : m_Pool(pool)
{
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, name);
    m_Timer.SetOwner(this, TimerId);
    Bind(tsEVT_UNIVERSE_PATCH_CHANGED, &tsUniverseCanvas::OnPatchChanged, this);
    Bind(kbEVT_OBJECT_DELETED, &tsUniverseCanvas::OnObjectDeleted, this);
    // The menus' ids overlap the main window's commands ("Add Panel" is 6010): their update
    // events end here, or the frame enables the port's disabled source lines.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {}, 6001, FirstViewPortId + 255);
    // Comes before AddButtons, which writes the universe's name on the source button, and before
    // ReadLogTime, which asks the universe first.
    Listen(universe);
    SetDoubleBuffered(true);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    AddButtons();
    m_Buttons.SetScale(Scale());
    // Needs the buttons to exist, as it sets their labels and shows or hides them.
    SetMode(ModeChannel);
    SetBackgroundColour(*wxBLACK);
    EnableScrolling(false, false);
    m_LogTime = static_cast<std::uint32_t>(std::max(0, ReadLogTime()));
    if (m_Universe != nullptr)
    {
        if (const auto active = m_Universe->GetActiveSender())
        {
            // Remembers the sender that is active now, so the view stays with it when another
            // sender becomes the active one.
            m_ChosenSender = active->address;
        }
        TakeCopies();
    }
    // Starts with the whole log time in view: a log time of 60 asks for a window of 60000 ms.
    m_HistoryWindow = Geo::ClampHistoryWindow(static_cast<long long>(m_LogTime) * 1000, m_LogTime);
    m_Timer.Start(TimerMs);
    m_OfflineFont = GetAppFontForPixels(15);
    m_ValueFont = GetAppFontForPixels(12);
    m_Buttons.m_Font = m_ValueFont;
    m_Buttons.m_Colour = GetTextColour();
}

tsUniverseCanvas::~tsUniverseCanvas()
{
    m_Timer.Stop();
    // The reference must be given back while this object still exists, or the universe would keep
    // a pointer to a destroyed view.
    ReleaseNodePort();
    Forget();
}

void tsUniverseCanvas::RegisterPageKind()
{
    tsTabPanel::RegisterPageKind(
        tsPageKind::UniverseCanvas,
        [](tsTabPanel& panel, const tsTabInfo& info) -> wxWindow*
        {
            tsUniverse* universe =
                tsUniverse::FindOrCreate(info.m_UniverseNumber, info.m_UniverseType);
            auto* view = new tsUniverseCanvas(&panel, wxID_ANY, info.m_Name, universe,
                                              tsTabPanel::GetDocumentPool());
            // Must follow construction, which starts in channel mode with the full history window;
            // this call replaces both with the stored settings.
            view->ApplyTabInfo(info);
            return view;
        });
}

void tsUniverseCanvas::SetScaleOverride(float scale)
{
    gScaleOverride = scale;
}

float tsUniverseCanvas::Scale()
{
    return gScaleOverride > 0.0F ? gScaleOverride : gScaleFactor;
}

// SetMode and OnButtonClick address the buttons by index, so the order of these calls has to match
// the Button constants. Minus and plus carry no text and are told apart by m_Kind.
void tsUniverseCanvas::AddButtons()
{
    const double s = Scale();
    m_Buttons.AddButton(new kbCanvasButton(Px(100, s), Px(16, s), "Mode", true));
    m_Buttons.AddButton(new kbCanvasButton(Px(80, s), Px(16, s), "View", true));
    m_Buttons.AddButton(new kbCanvasButton(Px(200, s), Px(16, s), "Source: -", true));
    auto* minus = new kbCanvasButton(Px(16, s), Px(16, s), wxString(), false);
    minus->m_Kind = kbCanvasButton::Minus;
    m_Buttons.AddButton(minus);
    auto* plus = new kbCanvasButton(Px(16, s), Px(16, s), wxString(), false);
    plus->m_Kind = kbCanvasButton::Plus;
    m_Buttons.AddButton(plus);
    m_Buttons.AddButton(new kbCanvasButton(Px(45, s), Px(16, s), "Pause", false));
    m_Buttons.AddButton(new kbCanvasButton(Px(95, s), Px(16, s), "Show Activity", false));
    m_Buttons.AddButton(new kbCanvasButton(Px(40, s), Px(16, s), "Reset", false));
    if (m_Universe != nullptr)
    {
        m_Buttons.SetButtonLabel(ButtonSource, "Source: " + m_Universe->GetName());
    }
}

// Does not release a universe held before, so a change of source calls Forget first. Null is
// allowed and leaves the view without a universe.
void tsUniverseCanvas::Listen(tsUniverse* universe)
{
    m_Universe = universe;
    if (m_Universe != nullptr)
    {
        m_Universe->AddReference(this);
    }
}

void tsUniverseCanvas::Forget()
{
    if (m_Universe != nullptr)
    {
        // Tracking is switched off while the pointer is still valid. m_ActivityShown itself stays
        // set, which lets RunMenuCommand resume tracking on the next universe.
        if (m_ActivityShown)
        {
            m_Universe->SetActivityTracking(false);
        }
        m_Universe->RemoveReference(this);
        m_Universe = nullptr;
    }
    // The chosen address named a sender of the universe just left.
    m_ChosenSender.reset();
}

void tsUniverseCanvas::DetachDocument()
{
    ReleaseNodePort();
    Forget();
}

int tsUniverseCanvas::ReadLogTime() const
{
    return m_Universe != nullptr ? static_cast<int>(m_Universe->GetLogTime())
                                 : gSettings.LogTime.Get();
}

bool tsUniverseCanvas::IsLoggingOn() const
{
    return m_Universe != nullptr && m_Universe->IsLoggingEnabled();
}

std::uint32_t tsUniverseCanvas::ClockNow() const
{
    // History ages are this time minus a frame's stamp, so the universe's service clock is
    // preferred and the steady clock is the fallback.
    const platform::Clock* clock = tsUniverse::Services().clock;
    return static_cast<std::uint32_t>(clock != nullptr ? clock->NowMs()
                                                       : platform::SteadyClock::Instance().NowMs());
}

void tsUniverseCanvas::FillTabInfo(tsTabInfo& info)
{
    info.m_Name = GetName();
    info.m_PageKind = tsPageKind::UniverseCanvas;
    // A port's view universe is no universe of the show: a layout must not bring one in.
    if (m_Universe != nullptr && m_Node == nullptr)
    {
        info.m_UniverseNumber = m_Universe->GetUniverseNumber();
        info.m_UniverseType = m_Universe->GetUniverseType();
    }
    // The zoom field carries the history window in milliseconds, and ApplyTabInfo reads it back
    // the same way.
    info.m_Zoom = static_cast<float>(m_HistoryWindow);
    // Two bits each: channel format, fixture format, mode. Channel hex (1), fixture percent (2)
    // and history (2) give 1 + 8 + 32 = 41. The format used in history mode is not stored.
    info.m_ViewOptions = (m_Formats[0] & 3) | ((m_Formats[1] & 3) << 2) | ((m_Mode & 3) << 4);
}

void tsUniverseCanvas::ApplyTabInfo(const tsTabInfo& info)
{
    // Two bits can hold 3, for which there is no format, so it is lowered to 2.
    m_Formats[0] = std::clamp(info.m_ViewOptions & 3, 0, 2);
    m_Formats[1] = std::clamp((info.m_ViewOptions >> 2) & 3, 0, 2);
    // A stored zoom outside the log time (a lowered log time) is brought back into range.
    const double zoom = std::isfinite(info.m_Zoom) ? info.m_Zoom : 0.0;
    // The value is limited while still a double, because converting one outside the range of long
    // long is undefined.
    m_HistoryWindow =
        Geo::ClampHistoryWindow(static_cast<long long>(std::clamp(zoom, -1e12, 1e12)), m_LogTime);
    // Follows the formats because the View button's label is taken from them. A stored mode of 3
    // falls back to channel mode.
    SetMode((info.m_ViewOptions >> 4) & 3);
    Relayout();
}

// Sets the mode, the button labels and the button visibility, but no scroll range or fixture list.
// Callers that change the mode follow it with Relayout.
void tsUniverseCanvas::SetMode(int mode)
{
    m_Mode = (mode == ModeFixture || mode == ModeHistory) ? mode : ModeChannel;
    m_Buttons.SetButtonLabel(ButtonMode, kModeLabels[m_Mode]);
    const bool history = m_Mode == ModeHistory;
    m_Buttons.ShowButton(ButtonZoomOut, history);
    m_Buttons.ShowButton(ButtonZoomIn, history);
    m_Buttons.ShowButton(ButtonPause, history);
    m_Buttons.ShowButton(ButtonActivity, !history);
    m_Buttons.SetButtonLabel(ButtonView, kFormatLabels[std::clamp(m_Formats[m_Mode], 0, 2)]);
}

void tsUniverseCanvas::Relayout()
{
    // Setting the virtual size or scroll bars can send a size event, and OnSize calls Relayout
    // again; the flag stops that recursion. Each return after the flag is set must clear it, or
    // the layout would stay frozen.
    if (m_InRelayout || !GetHandle())
    {
        return;
    }
    const double s = Scale();
    const wxSize size = GetClientSize();
    const int cols = Geo::Columns(size.x, s);
    if (cols == 0)
    {
        return;
    }
    m_Parts.clear();
    m_InRelayout = true;
    if (m_Mode == ModeChannel)
    {
        const int rows = Geo::ChannelRows(size.y, s);
        if (rows < 1)
        {
            m_InRelayout = false;
            return;
        }
        RebuildFixtureList();
        CountChannelUsage();
        // Rounds up so the last, partly filled row counts: 24 columns give (512 + 23) / 24 = 22
        // rows, and at s = 1 a height of 22 * 59 + 20 = 1318.
        const int r = (512 + cols - 1) / cols;
        SetVirtualSize(size.x, static_cast<int>((r * 59 + 20) * s));
        // The vertical range is 512 steps because DrawChannels takes the scroll position as a
        // channel offset, not a row. The step size is kept at 1 or more, since 0 would turn
        // scrolling off in that direction.
        SetScrollbars(std::max(1, Px(33, s)), std::max(1, Px(59, s)), 0, 512, 0, 0);
    }
    else if (m_Mode == ModeFixture)
    {
        const int largest = RebuildFixtureList();
        CountChannelUsage();
        // Wide enough for the longest part, with 72 units of height for each part's title and
        // cells. SetScrollRate is used here, so unlike in the other modes the position is not
        // explicitly reset to 0.
        SetVirtualSize(static_cast<int>(largest * 33 * s),
                       static_cast<int>(static_cast<double>(m_Parts.size()) * 72 * s + 20 * s));
        SetScrollRate(std::max(1, Px(33, s)), std::max(1, Px(72, s)));
    }
    else
    {
        m_HistoryWindow = Geo::ClampHistoryWindow(m_HistoryWindow, m_LogTime);
        const int z = Geo::HistoryZoom(m_LogTime, m_HistoryWindow);
        const int virtualWidth = z * size.x;
        SetVirtualSize(virtualWidth, Geo::HistoryVirtualHeight);
        SetScrollbars(10, Geo::HistoryRowHeight, virtualWidth / 10, 512, 0, 0);
        // Counts pixels back from the newest end, which lies at the right. With z = 2 and a width
        // of 1000 the virtual width is 2000: scroll position 0 gives an offset of 1000, and
        // position 100 gives 0, the present.
        m_HistoryOffset = std::max(0, virtualWidth - 10 * GetScrollPos(wxHORIZONTAL) - GetSize().x);
    }
    m_InRelayout = false;
    Refresh();
}

// Fills m_Parts with an entry for each part that lies in this universe, ordered by address, and
// returns the largest part size, or 0 if there is none. The fixture pointers belong to the pool.
int tsUniverseCanvas::RebuildFixtureList()
{
    m_Parts.clear();
    if (m_Universe == nullptr || m_Pool == nullptr)
    {
        return 0;
    }
    kbObjectWithPropertiesPool fixtures;
    m_Pool->GetFilteredObjects(&fixtures, "GenericDescription==Fixture");
    int largest = 0;
    for (kbObjectWithProperties* fixture : fixtures)
    {
        const tsMultiPatchProperty* patch = tsMultiPatchProperty::Of(fixture);
        if (patch == nullptr)
        {
            continue;
        }
        for (int part : patch->GetPartsInUniverse(m_Universe))
        {
            largest = std::max(largest, patch->GetPartSize(part));
            const int address = patch->GetPartAddress(part);
            auto at = std::find_if(
                m_Parts.begin(), m_Parts.end(),
                [address](const auto& entry) {
                    // Of needs no null check here or in CountChannelUsage, because a fixture
                    // without the property is skipped before it gets into m_Parts.
                    return tsMultiPatchProperty::Of(entry.first)->GetPartAddress(entry.second) >
                           address;
                });
            // Inserting in front of the first larger address keeps the list sorted, and parts at
            // the same address stay in the order they were found.
            m_Parts.insert(at, {fixture, part});
        }
    }
    return largest;
}

void tsUniverseCanvas::CountChannelUsage()
{
    m_Usage.fill(0);
    for (const auto& [fixture, part] : m_Parts)
    {
        const tsMultiPatchProperty* patch = tsMultiPatchProperty::Of(fixture);
        const int address = patch->GetPartAddress(part);
        const int size = patch->GetPartSize(part);
        // Clips a part to the universe: address 510 with size 6 would reach 515, so just 510 to
        // 512 are counted. A count of 2 or more gives the cell a red outline.
        for (int c = std::max(1, address); c <= std::min(512, address + size - 1); ++c)
        {
            ++m_Usage[static_cast<std::size_t>(c - 1)];
        }
    }
}

// Needs m_Universe to be set. Pointers returned earlier by ShownData refer into these copies and
// must not be kept across this call.
void tsUniverseCanvas::TakeCopies()
{
    m_Copy = m_Universe->TakeSnapshot();
    m_Senders = m_Universe->GetSenders();
}

// Takes a new snapshot and replaces the copies when something visible has changed. Returns true
// when it asked for a repaint, and false without a universe or without a change.
bool tsUniverseCanvas::UpdateFromUniverse()
{
    if (m_Universe == nullptr)
    {
        return false;
    }
    const tsUniverseSnapshot now = m_Universe->TakeSnapshot();
    bool differs = now.generation != m_Copy.generation || now.status != m_Copy.status ||
                   now.activeData != m_Copy.activeData || now.data != m_Copy.data ||
                   now.overrideValues != m_Copy.overrideValues ||
                   now.overrideFlags != m_Copy.overrideFlags;
    // Activity is not part of the snapshot, so it is gathered and compared on its own.
    std::array<std::uint8_t, 512> activity{};
    for (int i = 0; i < 512; ++i)
    {
        activity[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(m_Universe->GetActivity(i));
    }
    if (activity != m_Activity)
    {
        m_Activity = activity;
        differs = true;
    }
    // History repaints on each tick even without new values, because the traces move to the left
    // as time passes.
    if (m_Mode == ModeHistory || differs)
    {
        m_Copy = now;
        m_Senders = m_Universe->GetSenders();
        Refresh();
        return true;
    }
    return false;
}

// Picks the values to show: a sole sender's first, then the chosen sender's if it is still listed,
// then the active data. Null means there is nothing to show. The pointer refers into m_Senders or
// m_Copy and holds until these are next replaced.
const std::array<std::uint8_t, 512>* tsUniverseCanvas::ShownData() const
{
    if (m_Senders.size() == 1)
    {
        return &m_Senders.front().data;
    }
    if (m_ChosenSender)
    {
        for (const tsUniverseSender& sender : m_Senders)
        {
            if (sender.address == *m_ChosenSender)
            {
                return &sender.data;
            }
        }
    }
    return m_Copy.hasActiveSender ? &m_Copy.activeData : nullptr;
}

// Gives -1 for a channel outside 1 to 512 or when there is no data. An override wins, even with no
// sender; otherwise a status below 2 reads as 0.
int tsUniverseCanvas::GetShownValue(int channel) const
{
    if (channel < 1 || channel > 512)
    {
        return -1;
    }
    const auto index = static_cast<std::size_t>(channel - 1);
    if (m_Copy.overrideFlags[index] != 0)
    {
        return m_Copy.overrideValues[index];
    }
    const auto* data = ShownData();
    if (data == nullptr)
    {
        return -1;
    }
    return m_Copy.status >= 2 ? (*data)[index] : 0;
}

void tsUniverseCanvas::OnPaint(wxPaintEvent&)
{
    // This buffered context requires the paint background style that the constructor sets.
    wxAutoBufferedPaintDC dc(this);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc)
    {
        Render(gc.get(), GetClientSize());
    }
}

void tsUniverseCanvas::Render(wxGraphicsContext* gc, const wxSize& size)
{
    const double s = Scale();
    gc->SetPen(wxPen(GetBackgroundColour(), 1));
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    // Clears the whole area, since with the paint background style the system does not erase it.
    gc->DrawRectangle(0, 0, size.x, size.y);
    m_OfflineShown = false;
    if (m_Universe != nullptr)
    {
        if (m_Mode == ModeChannel)
        {
            DrawChannels(gc, size);
        }
        else if (m_Mode == ModeFixture)
        {
            DrawFixtures(gc, size);
        }
        else
        {
            DrawHistory(gc, size);
        }
    }
    gc->SetPen(wxPen(GetTextColour(), std::max(1, Px(1, s))));
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    if (m_Universe != nullptr)
    {
        if (m_Copy.status < 2 && !IsNodePortLive())
        {
            gc->SetFont(m_OfflineFont, wxColour(255, 0, 0));
            gc->DrawText(OfflineText, 395 * s, s);
            m_OfflineShown = true;
            m_Buttons.ShowButton(ButtonActivity, false);
        }
        else
        {
            m_Buttons.ShowButton(ButtonActivity, true);
        }
    }
    // Drawn last so that the buttons lie on top of the cells and traces.
    m_Buttons.Draw(3, 1, gc);
}

void tsUniverseCanvas::DrawChannels(wxGraphicsContext* gc, const wxSize& size)
{
    PrepareCellTools(gc);
    const double s = Scale();
    const int cols = Geo::Columns(size.x, s);
    const int rows = Geo::ChannelRows(size.y, s);
    const int first = GetScrollPos(wxVERTICAL);
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < cols; ++c)
        {
            // Zero-based channel index: with scroll position 10 and 24 columns, row 1 and column 2
            // give 10 + 24 + 2 = 36, which is channel 37. Places past 512 stay empty.
            const int i = first + r * cols + c;
            if (i < 512)
            {
                DrawChannelCell(gc, Px(33.0 * c, s), Px(59.0 * r + 20, s), i + 1, 59);
            }
        }
    }
    // A fixture has one entry in m_Parts for each of its parts, but DrawFixtureFrames draws all of
    // them at once, so each fixture is handled just once.
    std::vector<kbObjectWithProperties*> framed;
    for (const auto& entry : m_Parts)
    {
        if (std::find(framed.begin(), framed.end(), entry.first) == framed.end())
        {
            framed.push_back(entry.first);
            DrawFixtureFrames(gc, size, entry.first);
        }
    }
}

void tsUniverseCanvas::DrawChannelCell(wxGraphicsContext* gc, double x, double y, int channel,
                                       int height)
{
    if (channel < 1 || channel > 512 || m_Universe == nullptr)
    {
        return;
    }
    const double s = Scale();
    const auto index = static_cast<std::size_t>(channel - 1);
    const auto* data = ShownData();
    const bool overridden = m_Copy.overrideFlags[index] != 0;
    int level = 0;
    // Stays invalid when there is nothing to fill, and the bar is then left out. Activity comes
    // before an override, and an override before received data.
    wxColour fill;
    if (m_ActivityShown)
    {
        const int a = m_Activity[index];
        if (a != 0)
        {
            // Runs from yellow to red: an activity of 55 gives (255, 200, 0), and 255 gives pure
            // red. The bar is full height at any activity, so here the colour alone carries the
            // amount.
            fill = wxColour(255, static_cast<unsigned char>(255 - a), 0);
        }
        level = 255;
    }
    else if (overridden)
    {
        fill = wxColour(255, 0, 0);
        level = m_Copy.overrideValues[index];
    }
    else if (data != nullptr)
    {
        fill = GetDefaultItemColour();
        level = m_Copy.status >= 2 ? (*data)[index] : 0;
    }
    if (fill.IsOk() && level > 0)
    {
        const int m = Geo::BarHeight(level);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(fill));
        // The bar grows upwards from a base 5 units above the cell's lower edge.
        gc->DrawRectangle(x + 4 * s, y + (height - 5 - m) * s, 24 * s, m * s);
    }
    gc->SetPen(m_Usage[index] >= 2 ? m_CellTools.shared : m_CellTools.outline);
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRoundedRectangle(x + 3 * s, y + 3 * s, 26 * s, (height - 7) * s, 5);

    auto centred = [&](const wxString& text, double cy)
    { gc->DrawText(text, x + 16 * s - TextWidth(gc, text) / 2, y + cy * s); };
    gc->SetFont(m_CellTools.text);
    centred(wxString::Format("%d", channel), 4);
    const int format = m_Formats[static_cast<std::size_t>(m_Mode)];
    // The received value is written even when overridden; the override goes 12 units above it in
    // white, so both can be read.
    if (data != nullptr)
    {
        const int shown = m_Copy.status >= 2 ? (*data)[index] : 0;
        const wxString text = Geo::ValueText(shown, format);
        if (!text.empty())
        {
            centred(text, height - 20);
        }
    }
    if (overridden)
    {
        gc->SetFont(m_CellTools.white);
        centred(Geo::ValueText(m_Copy.overrideValues[index], format, true), height - 32);
    }
}

// Creates the fonts and pens once per paint instead of once per cell. DrawChannelCell uses them
// without a check, so this has to run first with the same context.
void tsUniverseCanvas::PrepareCellTools(wxGraphicsContext* gc)
{
    const int width = std::max(1, Px(2, Scale()));
    m_CellTools.text = gc->CreateFont(m_ValueFont, GetTextColour());
    m_CellTools.white = gc->CreateFont(m_ValueFont, *wxWHITE);
    m_CellTools.outline = gc->CreatePen(wxPen(GetTextColour(), width));
    m_CellTools.shared = gc->CreatePen(wxPen(wxColour(255, 0, 0), width));
}

// The cache is keyed by the text alone. That holds because both cell fonts are made from
// m_ValueFont; a text measured in another font would get or leave a wrong width.
double tsUniverseCanvas::TextWidth(wxGraphicsContext* gc, const wxString& text)
{
    const auto found = m_TextWidths.find(text);
    if (found != m_TextWidths.end())
    {
        return found->second;
    }
    double w = 0;
    double h = 0;
    gc->GetTextExtent(text, &w, &h);
    m_TextWidths.emplace(text, w);
    return w;
}

void tsUniverseCanvas::DrawFixtureFrames(wxGraphicsContext* gc, const wxSize& size,
                                         kbObjectWithProperties* fixture)
{
    const tsMultiPatchProperty* patch = tsMultiPatchProperty::Of(fixture);
    if (patch == nullptr)
    {
        return;
    }
    const double s = Scale();
    const int cols = Geo::Columns(size.x, s);
    const int rows = Geo::ChannelRows(size.y, s);
    if (cols <= 0 || rows <= 0)
    {
        return;
    }
    const int scroll = GetScrollPos(wxVERTICAL);
    const int first = scroll + 1;
    const int last = scroll + rows * cols;
    gc->SetPen(wxPen(wxColour(255, 0, 0), std::max(1, Px(1, s))));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    for (int part : patch->GetPartsInUniverse(m_Universe))
    {
        const int a = patch->GetPartAddress(part);
        const int partSize = patch->GetPartSize(part);
        // Skips parts with no visible channel: address 5 with size 3 ends at channel 7, so with
        // first = 8 the test 8 <= 8 drops it.
        if (a < 0 || partSize <= 0 || a > last || a + partSize <= first)
        {
            continue;
        }
        // Offsets of the first and last channel from the top left cell. With 10 columns and first
        // = 1, address 8 and size 5 give o = 7 and e = 11: row 0 column 7 to row 1 column 1.
        const int o = a - first;
        const int e = o + partSize - 1;
        int startRow = 0;
        // A part that begins before the visible channels keeps column -1, which puts the frame's
        // left edge outside the view. The end column below does the same on the right when the
        // part runs past the last row.
        int startCol = -1;
        if (o >= 0)
        {
            startRow = o / cols;
            startCol = o % cols;
        }
        int endRow = rows - 1;
        int endCol = cols + 1;
        if (e / cols < rows)
        {
            endRow = e / cols;
            endCol = e % cols;
        }
        auto frame = [&](int row, double left, double right)
        { gc->DrawRoundedRectangle(left, (59.0 * row + 20) * s, right - left, 57 * s, 5 * s); };
        if (startRow == endRow)
        {
            const double left = 33.0 * startCol * s;
            frame(startRow, left, left + (endCol - startCol + 1) * 33 * s - 2 * s);
            continue;
        }
        for (int row = startRow; row <= endRow; ++row)
        {
            // Where a part continues on another row, the frame reaches 33 units beyond the view,
            // so its rounded end is cut off and it looks open on that side.
            const double left = row == startRow ? 33.0 * startCol * s : -33 * s;
            const double right = row == endRow ? (endCol + 1) * 33 * s - 2 * s : size.x + 33 * s;
            frame(row, left, right);
        }
    }
}

void tsUniverseCanvas::DrawFixtures(wxGraphicsContext* gc, const wxSize& size)
{
    PrepareCellTools(gc);
    const double s = Scale();
    gc->SetFont(m_ValueFont, *wxWHITE);
    if (m_Parts.empty())
    {
        gc->DrawText("No fixtures patched to this universe", 3, 25 * s);
        return;
    }
    const int cols = Geo::Columns(size.x, s);
    const int rows = Geo::FixtureRows(size.y, s);
    // Scroll steps are 72 and 33 units in this mode, so the positions count parts downwards and
    // channels sideways.
    const int firstRow = GetScrollPos(wxVERTICAL);
    const int firstCol = GetScrollPos(wxHORIZONTAL);
    for (int k = 0; k < rows; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(firstRow + k);
        if (i >= m_Parts.size())
        {
            break;
        }
        const auto& [fixture, part] = m_Parts[i];
        const tsMultiPatchProperty* patch = tsMultiPatchProperty::Of(fixture);
        gc->SetFont(m_ValueFont, *wxWHITE);
        gc->DrawText(fixture->GetValueString("ID") + " " + fixture->GetValueString("Name") + ", " +
                         patch->GetPartName(part),
                     4, (72.0 * k + 20) * s);
        const int address = patch->GetPartAddress(part);
        const int partSize = patch->GetPartSize(part);
        for (int j = firstCol; j < firstCol + cols && j < partSize; ++j)
        {
            // A part can run past channel 512; DrawChannelCell draws nothing for such a channel.
            DrawChannelCell(gc, Px(33.0 * (j - firstCol), s), Px(72.0 * k + 33, s), address + j,
                            59);
        }
    }
}

// Fetches the frame that lies back steps before position. While paused it reads the saved frames
// and ignores position. False means there is no such frame, which ends the callers' loops. Needs a
// universe when not paused.
bool tsUniverseCanvas::GetFrame(std::uint32_t back, std::uint32_t position,
                                tsUniverseFrame& frame) const
{
    if (m_Paused)
    {
        if (back >= m_PauseFrames.size())
        {
            return false;
        }
        frame = m_PauseFrames[back];
        return true;
    }
    return m_Universe->GetHistoryFrame(back, position, frame);
}

void tsUniverseCanvas::DrawHistory(wxGraphicsContext* gc, const wxSize& size)
{
    const int rows = size.y / Geo::HistoryRowHeight;
    const int first = GetScrollPos(wxVERTICAL);
    const int shown = std::min(rows, 512 - first);
    if (shown <= 0)
    {
        return;
    }
    const int width = size.x - 5;
    HistoryTrace trace;
    const bool available = ReadHistoryTrace(width, first, shown, trace);
    for (int i = 0; i < shown; ++i)
    {
        DrawHistoryRow(gc, 2, 20 + Geo::HistoryRowHeight * i, width, first + i,
                       available ? &trace : nullptr, i);
    }
}

// Collects the points shared by all rows shown, walking from the newest frame to older ones. The
// ring position is read once, so frames written meanwhile do not shift the count. Returns false
// when logging is off or no frame exists, and the rows then show a message.
bool tsUniverseCanvas::ReadHistoryTrace(int width, int first, int rows, HistoryTrace& trace) const
{
    // Every row draws the same frames at the same places: the history is walked once a paint.
    const std::uint32_t position = m_Universe->GetRingWriteIndex();
    tsUniverseFrame frame;
    if (!IsLoggingOn() || !GetFrame(0, position, frame))
    {
        return false;
    }
    trace.rows = rows;
    const int span = std::max(1, width - 40);
    // While paused, ages are measured from the moment of the pause, so the traces stand still.
    const std::uint32_t now = m_Paused ? m_PauseClock : ClockNow();
    for (std::uint32_t back = 0; GetFrame(back, position, frame); ++back)
    {
        // Unsigned subtraction gives the right age even when the 32-bit millisecond count has
        // wrapped between the stamp and now.
        const std::uint32_t age = now - static_cast<std::uint32_t>(frame.stamp);
        // Turns age into pixels from the newest end: 15000 ms in a window of 60000 ms and a span
        // of 760 gives 190. Frames newer than the scrolled right edge are skipped.
        double p = static_cast<double>(age) / m_HistoryWindow * span;
        if (p < m_HistoryOffset)
        {
            continue;
        }
        // The first frame beyond the left edge is pulled onto it and kept, so the line reaches the
        // edge before the loop ends.
        p = std::min(p - m_HistoryOffset, static_cast<double>(span));
        const double pointX = -std::floor(p);
        // Frames that land on the pixel of the one before are not drawn.
        if (!trace.x.empty() && pointX == trace.x.back())
        {
            continue;
        }
        trace.x.push_back(pointX);
        const auto from = frame.values.begin() + first;
        // Stores one block of rows values per point; DrawHistoryRow finds a value at point * rows
        // + row.
        trace.values.insert(trace.values.end(), from, from + rows);
        if (p >= span)
        {
            break;
        }
    }
    return true;
}

void tsUniverseCanvas::DrawHistoryRow(wxGraphicsContext* gc, double x, double y, int width,
                                      int index, const HistoryTrace* trace, int row)
{
    gc->PushState();
    gc->Translate(x, y);
    gc->SetPen(wxPen(wxColour(128, 128, 128), 3));
    gc->SetBrush(wxBrush(GetBackgroundColour()));
    gc->DrawRoundedRectangle(0, 0, width, 109, 5);
    if (trace == nullptr)
    {
        gc->SetFont(m_ValueFont, *wxWHITE);
        gc->DrawText("No channel history avaiable", 5, 20);
        gc->PopState();
        return;
    }
    gc->PushState();
    // Moves the origin to the newest end of the trace, which is why the stored x values are zero
    // or negative.
    gc->Translate(width - 30, 20);
    DrawTimeAxis(gc, width);
    const auto valueAt = [&](std::size_t point)
    {
        return static_cast<double>(trace->values[point * static_cast<std::size_t>(trace->rows) +
                                                 static_cast<std::size_t>(row)]);
    };
    for (std::size_t k = 1; k < trace->x.size(); ++k)
    {
        const double pv = valueAt(k - 1);
        const double v = valueAt(k);
        const int d = static_cast<int>(std::abs(v - pv));
        // A flat piece is green. A change runs from yellow to red with its size: a step of 55
        // gives (255, 200, 0).
        gc->SetPen(wxPen(d == 0 ? wxColour(0, 255, 0)
                                : wxColour(255, static_cast<unsigned char>(255 - d), 0),
                         1));
        // Value 255 lies at y = 0 and value 0 at y = 78, the lowest grid line.
        gc->StrokeLine(trace->x[k - 1], 78 - pv * 78 / 255, trace->x[k], 78 - v * 78 / 255);
    }
    gc->PopState();
    gc->SetFont(wxFont(wxFontInfo(10)), GetTextColour());
    gc->DrawText(wxString::Format("Channel %d", index + 1), 20, 3);
    gc->PopState();
}

void tsUniverseCanvas::DrawTimeAxis(wxGraphicsContext* gc, int width)
{
    const int span = width - 40;
    const int z = Geo::HistoryZoom(m_LogTime, m_HistoryWindow);
    const int tick = Geo::HistoryTick(z);
    const long long virtualWidth = std::max<long long>(1, static_cast<long long>(z) * GetSize().x);
    // Milliseconds per pixel: a log time of 60 over a virtual width of 2000 gives 30. The width is
    // kept at 1 or more to avoid dividing by zero.
    const long long mpp = static_cast<long long>(m_LogTime) * 1000 / virtualWidth;
    // Whole ticks in the window: 30000 ms with a tick of 5 gives 6, so a width of 1000 has a line
    // each 166 pixels. With no whole tick, spacing is 0 and just the right edge is labelled.
    const long long ticksPerWindow = m_HistoryWindow / (static_cast<long long>(tick) * 1000);
    const int spacing = ticksPerWindow > 0 ? static_cast<int>(GetSize().x / ticksPerWindow) : 0;
    const wxDateTime base = m_Paused ? m_PauseDate : wxDateTime::Now();
    gc->SetPen(wxPen(wxColour(192, 192, 192), 1));
    gc->SetFont(wxFont(wxFontInfo(8)), GetTextColour());
    auto label = [&](long long t)
    {
        const wxDateTime at = base - wxTimeSpan::Milliseconds((m_HistoryOffset + t) * mpp);
        gc->StrokeLine(static_cast<double>(-t), 0, static_cast<double>(-t), 78);
        gc->DrawText(wxString::Format("%d:%d:%d", at.GetHour(), at.GetMinute(), at.GetSecond()),
                     static_cast<double>(-t - 15), 78);
    };
    label(0);
    if (spacing > 0)
    {
        int r = m_HistoryOffset;
        // Brings the offset down to at most one spacing, so lines stay fixed to the scrolled
        // content. An offset of 400 with spacing 166 leaves 68; the first line falls at 98, and
        // 498 is 3 * 166.
        while (r > spacing)
        {
            r -= spacing;
        }
        for (long long t = spacing - r; t < span; t += spacing)
        {
            label(t);
        }
    }
    gc->StrokeLine(-span, 0, -span, 78);
    for (int y : {0, 19, 39, 58, 78})
    {
        gc->StrokeLine(0, y, -span, y);
    }
}

void tsUniverseCanvas::OnSize(wxSizeEvent& event)
{
    Relayout();
    event.Skip();
}

void tsUniverseCanvas::OnPatchChanged(wxCommandEvent&)
{
    Relayout();
}

void tsUniverseCanvas::OnObjectDeleted(wxCommandEvent&)
{
    // The view listens to its one universe only; a dying object is not told to let go. A
    // port's view universe dies with its node.
    m_Universe = nullptr;
    m_Node = nullptr;
    m_ChosenSender.reset();
    m_Senders.clear();
    m_Parts.clear();
    m_Usage.fill(0);
    Refresh();
}

// m_MouseState is 0 outside the view, 1 inside and 2 with the left button pressed. A click counts
// when press and release both happen without the pointer leaving in between.
void tsUniverseCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.Leaving())
    {
        m_MouseState = 0;
        return;
    }
    if (event.Entering())
    {
        m_MouseState = 1;
    }
    else if (m_MouseState == 0)
    {
        return;
    }
    // The second press of a quick double click arrives as LeftDClick and must count too, or fast
    // clicks on the zoom buttons would be lost.
    if (event.LeftDown() || event.LeftDClick())
    {
        m_MouseState = 2;
    }
    else if (event.LeftUp())
    {
        event.Skip();
        // Mouse events do not normally travel up to parent windows; this lets the release reach
        // them.
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        if (m_MouseState == 2)
        {
            OnButtonClick(m_Buttons.GetButtonAt(event.GetX(), event.GetY()));
        }
        m_MouseState = 1;
    }
    else if (event.RightUp())
    {
        m_MouseState = 1;
    }
    else
    {
        event.Skip();
    }
    Refresh();
}

// Returns a menu the caller must delete, or null for a button that has none.
wxMenu* tsUniverseCanvas::BuildMenu(int index)
{
    auto* menu = new wxMenu;
    if (index == ButtonMode)
    {
        menu->AppendCheckItem(6001, "Channel")->Check(m_Mode == ModeChannel);
        menu->AppendCheckItem(6002, "Fixture")->Check(m_Mode == ModeFixture);
        // A port's values come from its reports: it has no history of its own.
        if (m_Node == nullptr)
        {
            menu->AppendCheckItem(6003, "History")->Check(m_Mode == ModeHistory);
        }
    }
    else if (index == ButtonView)
    {
        const int format = m_Formats[static_cast<std::size_t>(m_Mode)];
        menu->AppendCheckItem(6004, "View Decimal", "View the parameters as a decimal value")
            ->Check(format == 0);
        menu->AppendCheckItem(6005, "View Hex", "View the parameters as a hexadecimal value")
            ->Check(format == 1);
        menu->AppendCheckItem(6006, "View Percentage", "View the parameters as a percentage")
            ->Check(format == 2);
    }
    else if (index == ButtonSource && m_Universe != nullptr && m_Node != nullptr)
    {
        AppendPortSources(*menu);
    }
    else if (index == ButtonSource && m_Universe != nullptr)
    {
        kbObjectWithPropertiesPool universes;
        if (m_Pool != nullptr)
        {
            m_Pool->GetFilteredObjects(&universes, "GenericDescription==Universe");
        }
        // Kept as a member because RunMenuCommand turns the chosen id back into an index into this
        // list.
        m_SourceEntries = tsUniverseSourceMenu::Build(universes, m_Universe, m_ChosenSender);
        for (std::size_t k = 0; k < m_SourceEntries.size(); ++k)
        {
            menu->AppendCheckItem(tsUniverseSourceMenu::FirstId + static_cast<int>(k),
                                  m_SourceEntries[k].label)
                ->Check(m_SourceEntries[k].checked);
        }
    }
    else
    {
        delete menu;
        return nullptr;
    }
    return menu;
}

void tsUniverseCanvas::OnButtonClick(int index)
{
    switch (index)
    {
    case ButtonMode:
    case ButtonView:
    case ButtonSource:
        if (wxMenu* menu = BuildMenu(index))
        {
            // Traced like the plan view's menus, with the source shown, for scripted checks.
            const kbCanvasButton* source = m_Buttons.GetButton(ButtonSource);
            DebugPrint("Universe view menu (" + (source != nullptr ? source->m_Label : wxString()) +
                       "): " + tsMenuTrace::Describe(*menu) + "\n");
            // With this flag set the menu is built and traced but not popped up, so the call does
            // not wait for the user.
            if (!m_MenusForTest)
            {
                const wxPoint at = m_Buttons.GetButtonPosition(index);
                PopupMenu(menu, at.x + 8, at.y + 10);
            }
            delete menu;
        }
        break;
    case ButtonZoomOut:
        // The virtual width depends on the history window, so both zoom buttons need a new layout.
        m_HistoryWindow = Geo::ZoomOut(m_HistoryWindow, m_LogTime);
        Relayout();
        break;
    case ButtonZoomIn:
        m_HistoryWindow = Geo::ZoomIn(m_HistoryWindow);
        Relayout();
        break;
    case ButtonPause:
        if (m_Paused)
        {
            m_Paused = false;
            m_PauseFrames.clear();
            m_Buttons.SetButtonLabel(ButtonPause, "Pause");
        }
        else if (m_Universe != nullptr)
        {
            const std::uint32_t position = m_Universe->GetRingWriteIndex();
            const std::uint32_t capacity = m_Universe->GetRingCapacity();
            tsUniverseFrame frame;
            // Copies the frames because the ring goes on being written during a pause. The
            // capacity bounds the walk.
            for (std::uint32_t back = 0;
                 back < capacity && m_Universe->GetHistoryFrame(back, position, frame); ++back)
            {
                m_PauseFrames.push_back(frame);
            }
            // The clock fixes the age of the frames and the date fixes the times on the axis, so
            // both are taken together with the frames.
            m_PauseClock = ClockNow();
            m_PauseDate = wxDateTime::Now();
            m_Paused = true;
            m_Buttons.SetButtonLabel(ButtonPause, "Run");
        }
        break;
    case ButtonActivity:
        if (m_Universe == nullptr)
        {
            break;
        }
        m_ActivityShown = !m_ActivityShown;
        if (m_ActivityShown)
        {
            // The data snapshot is taken before tracking starts. Reset takes a new one and leaves
            // tracking as it is.
            m_Universe->SnapshotData();
            m_Universe->SetActivityTracking(true);
        }
        else
        {
            m_Universe->SetActivityTracking(false);
        }
        m_Buttons.SetButtonLabel(ButtonActivity,
                                 m_ActivityShown ? "Hide Activity" : "Show Activity");
        m_Buttons.ShowButton(ButtonReset, m_ActivityShown);
        break;
    case ButtonReset:
        if (m_Universe != nullptr)
        {
            m_Universe->SnapshotData();
        }
        break;
    default:
        break;
    }
    Refresh();
}

void tsUniverseCanvas::OnMenu(wxCommandEvent& event)
{
    RunMenuCommand(event.GetId());
}

// Sorts an id into modes, formats, ports or sources, in that order. Source ids are checked against
// the entries of the last menu built, so an unknown id does nothing.
void tsUniverseCanvas::RunMenuCommand(int id)
{
    if (id >= kMenuChannel && id < kMenuFormatDec)
    {
        SetMode(id - kMenuChannel);
        Relayout();
        return;
    }
    if (id >= kMenuFormatDec && id <= kMenuFormatPct)
    {
        m_Formats[static_cast<std::size_t>(m_Mode)] = id - kMenuFormatDec;
        // The mode does not change; the call renews the label of the View button for the new
        // format.
        SetMode(m_Mode);
        Refresh();
        return;
    }
    if (m_Node != nullptr)
    {
        // The four source lines are shown disabled and do nothing.
        if (id >= FirstViewPortId)
        {
            SelectNodePort(id - FirstViewPortId);
        }
        return;
    }
    const int k = id - tsUniverseSourceMenu::FirstId;
    if (k < 0 || static_cast<std::size_t>(k) >= m_SourceEntries.size())
    {
        return;
    }
    // The entry shown in the menu, not a fresh walk that may have moved meanwhile.
    const tsUniverseSourceEntry entry = m_SourceEntries[static_cast<std::size_t>(k)];
    // Forget clears m_ChosenSender, so the entry's sender has to be set after it.
    Forget();
    Listen(entry.universe);
    m_ChosenSender = entry.sender;
    // Forget stopped tracking on the old universe, so it is started again on the new one.
    if (m_ActivityShown)
    {
        m_Universe->SnapshotData();
        m_Universe->SetActivityTracking(true);
    }
    m_Buttons.SetButtonLabel(ButtonSource, tsUniverseSourceMenu::SourceLabel(entry));
    // Takes the new source's values at once, so the next paint does not show the old ones until
    // the timer runs.
    TakeCopies();
    Relayout();
    Refresh();
}

void tsUniverseCanvas::OnTimer(wxTimerEvent&)
{
    UpdateFromUniverse();
}
