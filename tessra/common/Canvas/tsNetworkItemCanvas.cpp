/*
 * Shows one device and its slave units as stacked pictures and turns clicks and drops on them into
 * selections and port changes. SetNetworkItem fills the device list and the click regions; Render
 * then draws each picture and stores the pixel rectangles of that picture's regions as it goes.
 * Hover, click and drop tests read those stored rectangles, so they depend on an earlier paint. A
 * timer repaints the view and updates the pointer position. Devices are plain pointers: the view
 * registers on each one and empties its lists when a deletion event arrives.
 */
#include "Canvas/tsNetworkItemCanvas.h"

#include <algorithm>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/utils.h>

#include "Canvas/tsDraggedObjects.h"
#include "Canvas/tsNetworkItemViewGeometry.h"
#include "Object/kbPool.h"
#include "PropertyGridBaseClasses/kbPropertyGrid.h"
#include "Object/kbObjectEvents.h"
#include "Settings/tsGlobals.h"
#include "Theme/tsScaleFactor.h"
#include "TabPanel/tsTabInfo.h"
#include "TabPanel/tsTabPanel.h"
#include "TessraObjects/NetworkItems/tsNetworkItem.h"
#include "TessraObjects/NetworkItems/tsNetworkItemLookup.h"
#include "TessraObjects/Nodes/tsVEKNode.h"
#include "TessraObjects/Nodes/tsVEKNodeV3.h"
#include "TessraObjects/Ports/tsBasePortProperty.h"
#include "Theme/tsDrawingResources.h"

namespace
{
namespace DeviceGeo = tsNetworkItemViewGeometry;

// One value for the whole process, so an override applies to every view at once.
float gDeviceViewScaleOverride = 0.0F;

// Truncates toward zero: 10 units at scale 1.25 give 12 pixels.
int DeviceViewScaled(double units, double s)
{
    return static_cast<int>(units * s);
}

// The grid entry's last visible sub-entry, so that scrolling to it and then to the entry
// shows as much of the port as fits.
wxPGProperty* LastVisibleChild(wxPGProperty* entry)
{
    // Stays null when the entry has no visible child.
    wxPGProperty* last = nullptr;
    for (unsigned i = 0; i < entry->GetChildCount(); ++i)
    {
        wxPGProperty* child = entry->Item(i);
        if (child != nullptr && child->IsVisible())
        {
            last = child;
        }
    }
    return last;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(tsNetworkItemCanvas, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(tsNetworkItemCanvas, wxPanel)
    EVT_PAINT(tsNetworkItemCanvas::OnPaint)
    EVT_SIZE(tsNetworkItemCanvas::OnSize)
    EVT_MOUSE_EVENTS(tsNetworkItemCanvas::OnMouse)
    EVT_TIMER(tsNetworkItemCanvas::TimerId, tsNetworkItemCanvas::OnTimer)
wxEND_EVENT_TABLE();
// clang-format on

bool tsNetworkItemCanvasDropTarget::OnDropText(wxCoord x, wxCoord y, const wxString& text)
{
    return m_View != nullptr && m_View->OnDropObjects(x, y, text);
}

tsNetworkItemCanvas::tsNetworkItemCanvas() = default;

tsNetworkItemCanvas::tsNetworkItemCanvas(wxWindow* parent, wxWindowID, const wxString& name,
                                         tsNetworkItem* device, kbPool* pool)
    : m_Pool(pool)
{
    // The base class was default-constructed, so the window exists only from here on; the
    // background, scrolling and drop target calls below need it.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, name);
    m_Timer.SetOwner(this, TimerId);
    // Bound before SetNetworkItem registers on a device, so no deletion event can arrive without a
    // handler.
    Bind(kbEVT_OBJECT_DELETED, &tsNetworkItemCanvas::OnObjectDeleted, this);
    // wxAutoBufferedPaintDC needs this style; it also stops the background from being erased
    // before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Turns off the physical shifting of window contents. The view start still moves, and Render
    // places everything from it.
    EnableScrolling(false, false);
    m_Font = GetAppFontForPixels();
    if (device != nullptr)
    {
        SetNetworkItem(device);
    }
    m_SmallFont = GetAppFontForPixels(10);
    // The window takes ownership of the drop target and deletes it.
    SetDropTarget(new tsNetworkItemCanvasDropTarget(this));
    m_Timer.Start(TimerMs);
}

tsNetworkItemCanvas::~tsNetworkItemCanvas()
{
    // Ticks stop first; then each listed device drops its reference, so none keeps a pointer to a
    // destroyed view.
    m_Timer.Stop();
    SetNetworkItem(nullptr);
}

void tsNetworkItemCanvas::RegisterPageKind()
{
    tsTabPanel::RegisterPageKind(
        tsPageKind::NetworkItemCanvas,
        [](tsTabPanel& panel, const tsTabInfo& info) -> wxWindow*
        {
            // The device is sought in the pool the page is made for.
            kbPool* pool = tsTabPanel::GetDocumentPool();
            // Address 0, which FillTabInfo stores for an empty view, opens an empty page without a
            // lookup.
            tsNetworkItem* device =
                info.m_IpAddress != 0
                    ? tsNetworkItemLookup::FindByAddress(pool, info.m_IpAddress, 0, 0)
                    : nullptr;
            return new tsNetworkItemCanvas(&panel, wxID_ANY, info.m_Name, device, pool);
        });
}

void tsNetworkItemCanvas::SetScaleOverride(float scale)
{
    gDeviceViewScaleOverride = scale;
}

float tsNetworkItemCanvas::Scale()
{
    return gDeviceViewScaleOverride > 0.0F ? gDeviceViewScaleOverride : gScaleFactor;
}

void tsNetworkItemCanvas::Listen(tsNetworkItem* device)
{
    // Both lists grow together, so index i means the same device in each; OnObjectDeleted relies
    // on that.
    m_Devices.push_back(device);
    m_Listened.push_back(device);
    device->AddReference(this);
    device->FillClickRegions(m_Regions);
    device->RasterizeImages();
}

void tsNetworkItemCanvas::SetNetworkItem(tsNetworkItem* device)
{
    // Slots and regions identify devices by address. A slot kept past this point could hand an old
    // bitmap to a new device that happens to get the same address.
    m_Pictures.Clear();
    m_Regions.Clear();
    // Takes back the one reference Listen() added for each device, so adds and removals stay
    // paired.
    for (tsNetworkItem* shown : m_Devices)
    {
        shown->RemoveReference(this);
    }
    m_Devices.clear();
    m_Listened.clear();
    if (device == nullptr)
    {
        return;
    }
    Listen(device);
    // Only a tsVEKNode brings slave units along; any other device is shown alone.
    if (auto* node = dynamic_cast<tsVEKNode*>(device))
    {
        for (int i = 0; i < node->Model().SlaveUnitCount(); ++i)
        {
            tsNetworkItem* slave = node->Model().SlaveUnit(i);
            // Skips empty places, the device itself and units already listed. A device listed
            // twice would be drawn twice and referenced twice.
            if (slave != nullptr && slave != device &&
                std::find(m_Devices.begin(), m_Devices.end(), slave) == m_Devices.end())
            {
                Listen(slave);
            }
        }
    }
}

void tsNetworkItemCanvas::FillTabInfo(tsTabInfo& info)
{
    info.m_Name = GetName();
    info.m_PageKind = tsPageKind::NetworkItemCanvas;
    // Only the first device's address is saved; its slave units are found again through it when
    // the page is rebuilt.
    info.m_IpAddress = m_Devices.empty() ? 0 : m_Devices.front()->GetIpAddress();
}

void tsNetworkItemCanvas::DetachDocument()
{
    // The window and its timer live on; later paints draw just the black background.
    SetNetworkItem(nullptr);
}

void tsNetworkItemCanvas::RebuildRegions(tsNetworkItem* device)
{
    // Cleared before the refill, so that a change flagged while the regions are being filled is
    // still seen at the next paint.
    device->SetRegionsChanged(false);
    // The list holds every shown device's regions: all are rebuilt in list order.
    m_Regions.Clear();
    for (tsNetworkItem* shown : m_Devices)
    {
        shown->FillClickRegions(m_Regions);
    }
}

wxBitmap tsNetworkItemCanvas::Picture(tsNetworkItem* device, int picture)
{
    // Numbers from 2 up select the extras: picture 4 is GetExtraImage(2).
    const std::string& png = picture == 0   ? device->GetFrontImage()
                             : picture == 1 ? device->GetBackImage()
                                            : device->GetExtraImage(picture - 2);
    return m_Pictures.Get(device, picture, DeviceGeo::PictureKey(device->GetItemType(), picture), png);
}

void tsNetworkItemCanvas::Relayout(int clientWidth)
{
    if (m_Devices.empty())
    {
        return;
    }
    const int width = clientWidth >= 0 ? clientWidth : GetClientSize().x;
    // The first device's front picture sets the aspect ratio for the page height. If it does not
    // decode, the sizes set earlier stay in force.
    const wxBitmap first = Picture(m_Devices.front(), 0);
    if (!first.IsOk() || first.GetHeight() <= 0)
    {
        return;
    }
    // Width over height: a picture of 1000 x 250 gives 4.0. The check above rules out a division
    // by zero.
    const double aspect = static_cast<double>(first.GetWidth()) / first.GetHeight();
    std::vector<DeviceGeo::Sides> sides;
    for (tsNetworkItem* device : m_Devices)
    {
        sides.push_back({!device->GetFrontImage().empty(), !device->GetBackImage().empty()});
    }
    const int height = DeviceGeo::PageHeight(width, Scale(), aspect, sides);
    SetMinSize(wxSize(width, height));
    SetVirtualSize(width, height);
    // One vertical scroll unit is 10 pixels. Render multiplies the view start by the same 10, so
    // the two must change together.
    SetScrollRate(1, 10);
}

void tsNetworkItemCanvas::OnSize(wxSizeEvent& event)
{
    Relayout();
    event.Skip();
}

void tsNetworkItemCanvas::OnPaint(wxPaintEvent&)
{
    // The paint DC is made before the visibility test because a paint handler must create one even
    // if it draws nothing; otherwise Windows keeps the area invalid and sends paint events again
    // and again.
    wxAutoBufferedPaintDC dc(this);
    if (!IsShownOnScreen())
    {
        return;
    }
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (gc)
    {
        Render(gc.get(), GetClientSize().x);
    }
}

void tsNetworkItemCanvas::Render(wxGraphicsContext* gc, int clientWidth)
{
    const wxSize size = GetClientSize();
    gc->SetPen(wxPen(*wxBLACK, 1));
    gc->SetBrush(*wxBLACK_BRUSH);
    // Nothing else erases the background, so the fill covers the larger of the given and the real
    // width, and at least the whole client height.
    gc->DrawRectangle(0, 0, std::max(clientWidth, size.x), std::max(size.y, GetVirtualSize().y));
    gc->SetFont(m_SmallFont, *wxWHITE);
    if (m_Devices.empty())
    {
        return;
    }
    const double s = Scale();
    const int m = DeviceViewScaled(DeviceGeo::Margin, s);
    // Scrolling is done by moving the drawing: a view start of 7 shifts everything up by 70
    // pixels.
    int y = m - 10 * GetViewStart().y;
    // A device drawing may rebuild the list; walk a copy of the devices.
    const std::vector<tsNetworkItem*> devices = m_Devices;
    for (tsNetworkItem* device : devices)
    {
        // Must come before DrawPicture, which works out pixel rectangles for the regions it finds
        // in the list.
        if (device->HaveRegionsChanged())
        {
            RebuildRegions(device);
        }
        // Takes back the spacing of a missing back picture. At scale 1, a front of 300 and a back
        // of 200 move y by 310 and then 210; a front alone moves it by 310 and then by 10 + 0 - 10
        // = 0.
        int gap = 0;
        const int front = DrawPicture(gc, device, m, y, clientWidth, tsClickRegion::Front);
        if (front > 0)
        {
            y += DeviceViewScaled(10, s) + front;
            gap = DeviceViewScaled(10, s);
        }
        const int back = DrawPicture(gc, device, m, y, clientWidth, tsClickRegion::Back);
        if (back > 0)
        {
            gap = 0;
        }
        y += DeviceViewScaled(10, s) + back - gap;
    }
}

int tsNetworkItemCanvas::DrawPicture(wxGraphicsContext* gc, tsNetworkItem* device, int bx,
                                     int by, int clientWidth, int side)
{
    const int picture = side == tsClickRegion::Front ? 0 : 1;
    const wxBitmap bitmap = Picture(device, picture);
    // Zero tells Render that this side takes up no height.
    if (!bitmap.IsOk())
    {
        return 0;
    }
    // The index in this list equals the picture number, so a picture that is missing stays in its
    // place as an invalid bitmap.
    std::vector<wxBitmap> pictures{Picture(device, 0), Picture(device, 1)};
    for (int j = 0; j < device->GetExtraImageCount(); ++j)
    {
        pictures.push_back(Picture(device, 2 + j));
    }
    const DeviceGeo::Fit fit =
        DeviceGeo::FitPicture(clientWidth, Scale(), bitmap.GetWidth(), bitmap.GetHeight());
    if (fit.width <= 0 || fit.height <= 0)
    {
        return 0;
    }
    const bool front = side == tsClickRegion::Front;
    gc->PushState();
    // From here the device draws relative to the picture's corner. RegionToPixels gets the same
    // offsets separately, because pointer tests need client coordinates.
    gc->Translate(bx + fit.shift, by);
    device->DrawPortSymbols(gc, fit.scale, front, pictures);
    // Runs twice for a side: before the bitmap for what belongs beneath it, and after it for what
    // lies on top.
    auto drawPorts = [&](bool after)
    {
        for (std::size_t i = 0; i < m_Regions.size(); ++i)
        {
            tsClickRegion& region = m_Regions[i];
            if (region.m_Device != device || region.m_Side != side)
            {
                continue;
            }
            // Kept in the region after the paint for the hover, click and drop tests. The second
            // pass stores the same rectangle again.
            region.m_PixelRect = DeviceGeo::RegionToPixels(region.m_Rect, fit.scale, bx, by, fit.shift);
            device->DrawPorts(gc, m_SmallFont, region, fit.scale, after);
        }
    };
    drawPorts(false);
    gc->DrawBitmap(bitmap, 0, 0, fit.width, fit.height);
    drawPorts(true);
    device->DrawPortTexts(gc, fit.scale, front);
    gc->PopState();
    // Comes after PopState because the hover box uses the region's client coordinates; under the
    // translation it would be shifted twice.
    if (const tsClickRegion* hover = FindHoverRegion(device, side))
    {
        DrawHover(gc, *hover, fit.scale);
    }
    return fit.height;
}

// The first match in list order wins where regions overlap. The result points into m_Regions and
// is good only until that list is cleared or rebuilt.
const tsClickRegion* tsNetworkItemCanvas::FindHoverRegion(const tsNetworkItem* device,
                                                          int side) const
{
    for (std::size_t i = 0; i < m_Regions.size(); ++i)
    {
        const tsClickRegion& region = m_Regions[i];
        if (region.m_Device == device && region.m_Side == side &&
            DeviceGeo::Contains(region.m_PixelRect, m_PointerX, m_PointerY))
        {
            return &region;
        }
    }
    return nullptr;
}

std::vector<wxString> tsNetworkItemCanvas::HoverTexts(const tsClickRegion& region)
{
    std::vector<wxString> texts;
    if (region.m_Port == nullptr)
    {
        return texts;
    }
    texts = DeviceGeo::ValueTextLines(region.m_Port->GetValueText());
    const wxString alias = region.m_Port->GetAlias();
    // The name always goes last, so a region with a port gives at least one text and DrawHover can
    // take the last as the name. Two value lines give three texts.
    texts.push_back(alias.empty() ? region.m_Port->GetLabel() : alias);
    return texts;
}

void tsNetworkItemCanvas::DrawHover(wxGraphicsContext* gc, const tsClickRegion& region,
                                    double scale)
{
    const wxRect& r = region.m_PixelRect;
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(wxColour(0, 0, 0, 100)));
    gc->DrawRectangle(r.x, r.y, r.width, r.height);
    const std::vector<wxString> texts = HoverTexts(region);
    if (texts.empty())
    {
        return;
    }
    gc->SetFont(m_SmallFont, *wxWHITE);
    // Texts are centred on this: a box at x 100 with width 50 has its middle at 125, and a text 30
    // wide starts at 110.
    const double middle = r.x + r.width / 2.0;
    double w = 0;
    double h = 0;
    // Stops before the last text, the name, which is placed at the bottom of the box instead.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i)
    {
        gc->GetTextExtent(texts[i], &w, &h);
        gc->DrawText(texts[i], middle - w / 2,
                     DeviceGeo::ValueLineTop(r.y, r.height, static_cast<int>(i), scale));
    }
    gc->GetTextExtent(texts.back(), &w, &h);
    // GetBottom() is the last row inside the box, so 1 is added to reach its edge. With y 100,
    // height 40, scale 1 and a text 12 high, the name starts at 139 + 1 - 5 - 12 = 123.
    gc->DrawText(texts.back(), middle - w / 2, r.GetBottom() + 1 - 5 * scale - h);
}

void tsNetworkItemCanvas::SetPointer(double x, double y)
{
    m_PointerX = x;
    m_PointerY = y;
}

void tsNetworkItemCanvas::OnMouse(wxMouseEvent& event)
{
    if (m_Devices.empty())
    {
        event.Skip();
        return;
    }
    if (event.Entering())
    {
        // Also forgets an earlier press, so pressing, leaving and coming back does not make a
        // click on release.
        m_MouseState = Inside;
    }
    else
    {
        const wxPoint at = event.GetPosition();
        if (!wxRect(GetClientSize()).Contains(at))
        {
            // Being outside cancels a press, and the stored pointer is left to the timer.
            m_MouseState = Outside;
            return;
        }
        if (m_MouseState == Outside)
        {
            m_MouseState = Inside;
        }
    }
    SetPointer(event.GetX(), event.GetY());
    if (event.LeftDown())
    {
        m_MouseState = Pressed;
        Refresh(false);
        return;
    }
    if (event.LeftUp())
    {
        // Mouse events do not travel to parent windows by default; this lets the release reach
        // them, and Skip lets other handlers run.
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        event.Skip();
        // A click needs press and release inside the view. The release position, stored just
        // above, decides which region is hit.
        if (m_MouseState == Pressed)
        {
            m_MouseState = Inside;
            ClickAt();
        }
        return;
    }
    event.Skip();
    Refresh(false);
}

void tsNetworkItemCanvas::ClickAt()
{
    for (std::size_t i = 0; i < m_Regions.size(); ++i)
    {
        const tsClickRegion& region = m_Regions[i];
        // A region that returns false passes the click on to the next one under the pointer. A
        // device body does so after selecting its device, so a port region later in the list can
        // still open its entry.
        if (DeviceGeo::Contains(region.m_PixelRect, m_PointerX, m_PointerY) &&
            OnRegionClicked(region))
        {
            return;
        }
    }
}

bool tsNetworkItemCanvas::OnRegionClicked(const tsClickRegion& region)
{
    tsNetworkItem* device = region.m_Device;
    if (device == nullptr)
    {
        return false;
    }
    // A slave unit's click goes to its switch, where its settings live.
    if (auto* unit = dynamic_cast<tsVEKNodeV3*>(device); unit != nullptr && unit->GetMasterUnit())
    {
        device = unit->GetMasterUnit();
    }
    kbPropertyGrid* grid = gPropertyGrid;
    // Selection comes first, since the port entries opened below belong to the selected device's
    // properties.
    if (!device->IsSelected())
    {
        if (m_Pool != nullptr)
        {
            m_Pool->DeselectSelected();
        }
        device->SetSelected(true, true);
        if (grid != nullptr)
        {
            grid->UpdateView();
        }
    }
    // Other kinds of device are only selected.
    if (dynamic_cast<tsVEKNode*>(device) == nullptr)
    {
        return false;
    }
    if (region.m_Port != nullptr)
    {
        wxPGProperty* entry = region.m_Port->GetPGProperty();
        if (grid == nullptr || entry == nullptr)
        {
            return false;
        }
        // Closes what earlier clicks opened, so the clicked port stands out.
        grid->CollapseAll();
        grid->Expand(entry);
        if (wxPGProperty* last = LastVisibleChild(entry))
        {
            grid->EnsureVisible(last);
        }
        // The entry is scrolled to last, so it wins when the port is taller than the grid.
        grid->EnsureVisible(entry);
        return true;
    }
    // True unless the master unit was put in above. This is therefore a click on a device's own
    // body, while the code below handles the body of a slave unit.
    if (device == region.m_Device)
    {
        // Runs even if the device was selected already, which reduces a multiple selection to this
        // one device.
        if (m_Pool != nullptr)
        {
            m_Pool->DeselectSelected();
        }
        device->SetSelected(true, true);
        return false;
    }
    if (grid != nullptr)
    {
        grid->CollapseAll();
        auto* unit = dynamic_cast<tsVEKNode*>(region.m_Device);
        // The slave unit's first port is used to find the unit's place in the grid.
        tsBasePortProperty* port = unit != nullptr ? unit->Ports().At(0) : nullptr;
        wxPGProperty* entry = port != nullptr ? port->GetPGProperty() : nullptr;
        // Moves up to the entry that holds the port, so the whole group opens. If the parent is
        // the grid's root, the port's own entry is used.
        if (entry != nullptr && entry->GetParent() != nullptr && !entry->GetParent()->IsRoot())
        {
            entry = entry->GetParent();
        }
        if (entry != nullptr)
        {
            grid->Expand(entry);
            grid->EnsureVisible(entry);
        }
    }
    return true;
}

bool tsNetworkItemCanvas::OnDropObjects(wxCoord x, wxCoord y, const wxString& text)
{
    // Only the resource tree's own drags carry objects; any other text is not for us.
    if (text != DraggedObjectsText || gDraggedObjects.empty())
    {
        return false;
    }
    for (std::size_t i = 0; i < m_Regions.size(); ++i)
    {
        const tsClickRegion& region = m_Regions[i];
        // Tests the drop's own position, not the stored pointer.
        if (!region.m_PixelRect.Contains(x, y))
        {
            continue;
        }
        if (region.m_Port != nullptr)
        {
            // A refusal ends the search: regions further down the list are not tried.
            if (!region.m_Port->AcceptDroppedObjects(gDraggedObjects))
            {
                return false;
            }
            if (region.m_Device != nullptr)
            {
                // The device is told of the change by the port's property name before the click
                // below opens that port's entry.
                region.m_Device->OnPropertyChanged(region.m_Port->GetName());
            }
            OnRegionClicked(region);
            Refresh(false);
            return true;
        }
        // Only the body spreads the objects over the ports; other regions without a port take the
        // drop and change nothing.
        if (region.m_Kind == tsClickRegion::WholeDevice && region.m_Device != nullptr)
        {
            DropOnAllPorts(region.m_Device);
            Refresh(false);
        }
        return true;
    }
    // A resource drag that hits no region also counts as taken, though nothing is assigned.
    return true;
}

void tsNetworkItemCanvas::DropOnAllPorts(tsNetworkItem* device)
{
    // Moves on only when a port accepts, so a refused object is offered to the next port. With
    // objects A and B and a first port that refuses A, the second port gets A and the third is
    // offered B. Objects left when the ports run out stay unassigned.
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_Regions.size() && next < gDraggedObjects.size(); ++i)
    {
        const tsClickRegion& region = m_Regions[i];
        if (region.m_Device != device || region.m_Port == nullptr)
        {
            continue;
        }
        // AcceptDroppedObjects takes a list, so each port is offered a list of one.
        const kbObjectWithPropertiesPool one{gDraggedObjects[next]};
        if (region.m_Port->AcceptDroppedObjects(one))
        {
            device->OnPropertyChanged(region.m_Port->GetName());
            ++next;
        }
    }
}

void tsNetworkItemCanvas::OnObjectDeleted(wxCommandEvent& event)
{
    // Any shown device going empties the view; the dying one is not asked to let go.
    const wxObject* dying = event.GetEventObject();
    m_Pictures.Clear();
    m_Regions.Clear();
    for (std::size_t i = 0; i < m_Devices.size(); ++i)
    {
        // Only the dying object's address is compared. The other devices live on and must drop
        // their reference, as the view is about to forget them.
        if (static_cast<const wxObject*>(m_Listened[i]) != dying)
        {
            m_Devices[i]->RemoveReference(this);
        }
    }
    // Cleared here and not through SetNetworkItem(nullptr), which would call RemoveReference on
    // the dying device as well.
    m_Devices.clear();
    m_Listened.clear();
    Refresh(false);
}

void tsNetworkItemCanvas::OnTimer(wxTimerEvent&)
{
    Refresh(false);
    // The pointer box follows the pointer even while no mouse event arrives.
    const wxPoint at = ScreenToClient(wxGetMousePosition());
    // These client coordinates can be negative or past the edge when the pointer is elsewhere on
    // the screen.
    SetPointer(at.x, at.y);
    Refresh(false);
}
