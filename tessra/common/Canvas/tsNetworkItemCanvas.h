#pragma once
// The device view: one of the maker's devices as its front and back pictures, one under the
// other and as wide as the view allows, followed by the pictures of its slave units. Each
// device draws its port states onto its pictures; pointing at a port shows its settings and
// name, clicking one selects the device and opens the port's grid entry, and universes or
// VLANs dragged from the resource tree are assigned by dropping them on a port (or on the
// device's body, which fills its ports in order). Devices are not owned: the view listens to
// them and empties itself when one goes. User-interface thread only.
#include <vector>

#include <wx/dnd.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include "Canvas/tsNetworkItemPictureCache.h"
#include "Object/kbBeatTimer.h"
#include "TabPanel/tsTabPage.h"
#include "TessraObjects/Nodes/tsClickRegion.h"

class kbObjectWithReference;
class kbPool;
class tsNetworkItem;
class tsNetworkItemCanvas;
class wxGraphicsContext;

class tsNetworkItemCanvasDropTarget : public wxTextDropTarget
{
public:
    explicit tsNetworkItemCanvasDropTarget(tsNetworkItemCanvas* view) : m_View(view) {}
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;

private:
    tsNetworkItemCanvas* m_View;
};

class tsNetworkItemCanvas : public wxScrolled<wxPanel>, public tsTabPage
{
public:
    static constexpr int TimerId = 6000;
    static constexpr int TimerMs = 50;
    enum MouseState
    {
        Outside = 0,
        Inside = 1,
        Pressed = 2,
    };

    /// For run-time creation by class name; makes no window.
    tsNetworkItemCanvas();
    /// The id is not used (the view is made with -1); the name is the tab caption.
    /// pool: the show whose selection a click on the device changes.
    tsNetworkItemCanvas(wxWindow* parent, wxWindowID id, const wxString& name,
                        tsNetworkItem* device, kbPool* pool);
    ~tsNetworkItemCanvas() override;

    /// The page kind "tsNetworkItemCanvas": a layout's view shows the device of its address.
    static void RegisterPageKind();
    /// Tests draw at s = 1; 0 or less restores gScaleFactor.
    static void SetScaleOverride(float scale);
    static float Scale();

    /// Shows the device and its slave units (none: an empty view); neither lays out nor paints.
    void SetNetworkItem(tsNetworkItem* device);
    const std::vector<tsNetworkItem*>& GetDevices() const { return m_Devices; }
    const tsClickRegionList& GetRegions() const { return m_Regions; }
    const tsNetworkItemPictureCache& GetPictures() const { return m_Pictures; }

    void FillTabInfo(tsTabInfo& info) override;
    void DetachDocument() override;

    /// Sizes the page for a view clientWidth wide (the client width when -1).
    void Relayout(int clientWidth = -1);
    /// Draws the whole page into gc as the paint handler does, for a view clientWidth wide.
    void Render(wxGraphicsContext* gc, int clientWidth);

    /// Dropped text at a client position; true when the drop is taken.
    virtual bool OnDropObjects(wxCoord x, wxCoord y, const wxString& text);
    /// What clicking a region does; true when the click was handled.
    bool OnRegionClicked(const tsClickRegion& region);
    /// Clicks the first region under the stored pointer position.
    void ClickAt();
    /// The pointer position in client coordinates, as the mouse and the timer store it.
    void SetPointer(double x, double y);
    /// The region the pointer box is drawn for on the side of one device; null when none.
    const tsClickRegion* FindHoverRegion(const tsNetworkItem* device, int side) const;
    /// The pointer box's texts for a region: the value text's lines, then the alias (or the
    /// port's label when it has no alias); empty without a port.
    static std::vector<wxString> HoverTexts(const tsClickRegion& region);
    int GetMouseState() const { return m_MouseState; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    void Listen(tsNetworkItem* device);
    void RebuildRegions(tsNetworkItem* device);
    /// The device's bitmap of picture (0 front, 1 back, 2 + j extras).
    wxBitmap Picture(tsNetworkItem* device, int picture);
    /// Draws one side of a device with its origin at (bx, by); the height drawn, 0 for none.
    int DrawPicture(wxGraphicsContext* gc, tsNetworkItem* device, int bx, int by,
                    int clientWidth, int side);
    void DrawHover(wxGraphicsContext* gc, const tsClickRegion& region, double scale);
    void DropOnAllPorts(tsNetworkItem* device);

    std::vector<tsNetworkItem*> m_Devices;
    /// The same devices as the objects whose deletion events arrive, taken while they live.
    std::vector<const kbObjectWithReference*> m_Listened;
    tsClickRegionList m_Regions;
    tsNetworkItemPictureCache m_Pictures;
    double m_PointerX = -1.0;
    double m_PointerY = -1.0;
    int m_MouseState = Outside;
    wxFont m_Font;
    wxFont m_SmallFont;
    kbPool* m_Pool = nullptr;
    kbBeatTimer m_Timer;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(tsNetworkItemCanvas);
    wxDECLARE_EVENT_TABLE();
};
