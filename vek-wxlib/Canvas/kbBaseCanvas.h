#pragma once
// A panel that shows canvas objects at positions in canvas units through a view that scrolls
// and zooms with animation. Owns the view (centre and zoom), a 50 ms timer that steps the
// animations and refreshes what changed (the whole window for input, view and scene changes,
// the area of a shown object that told of a live change and whose live stamp moved, nothing
// for a still scene), the object lists (not owning the objects), a cached rendering of the
// still picture, a zoom-transition bitmap, a row of canvas buttons, the selection (kept from
// the objects' events), the arrangement state, an index of where the objects lie
// (kbCanvasIndex) and what its repaints derive from them (the visible lists, the piles' tops),
// kept until the objects, the list or the view change. It paints nothing
// itself: application canvases fill the object list, register the canvas with each object
// (AddReference) and paint through PaintView and RenderScene. User-interface thread only.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Canvas/kbAnimatedFloat.h"
#include "Canvas/kbCanvasButtonHandler.h"
#include "Canvas/kbCanvasIndex.h"
#include "Object/kbBeatTimer.h"
#include "Object/kbObjectWithPropertiesPool.h"

class kbCanvasObjectWithProperties;
class kbUndoController;
class wxMouseEvent;
class wxKeyEvent;
class wxPaintEvent;
class wxSizeEvent;
class wxCommandEvent;

/// Mouse states of kbBaseCanvas (there is no state 5).
enum kbCanvasMouseState : int
{
    kbMOUSE_OUTSIDE = 0,
    kbMOUSE_IDLE = 1,
    kbMOUSE_LEFT_DOWN = 2,
    kbMOUSE_RUBBER_BAND = 3,
    kbMOUSE_MOVING = 4,
    kbMOUSE_PANNING = 6,
};

/// Arrangement kinds and option bits.
enum kbArrangeType : int
{
    kbARRANGE_ARRAY = 0,
    kbARRANGE_LINE = 1,
    kbARRANGE_CIRCLE = 2,
};
enum kbArrangeOption : int
{
    kbARRANGE_SNAP_POINTS = 1,
    kbARRANGE_SNAP_OBJECTS = 2,
    kbARRANGE_GROUP_BY_LOCATION = 4,
};

class kbBaseCanvas : public wxPanel
{
public:
    static constexpr int kTimerId = 6000;
    static constexpr int kTimerIntervalMs = 50;
    static constexpr float kMinZoom = 0.05F;
    static constexpr float kMaxZoom = 100.0F;

    kbBaseCanvas(wxWindow* parent, wxWindowID id, const wxString& unused = wxString());
    ~kbBaseCanvas() override;

    // Virtual operations.
    virtual void OnTimer(wxTimerEvent& event);
    virtual void RequestRedraw(wxSizeEvent& event);
    virtual void OnMouse(wxMouseEvent& event);
    virtual void OnLeftClick(wxMouseEvent& event);
    virtual void EndMove();
    virtual void RebuildCache();
    /// Client size times the current zoom, in canvas units.
    virtual wxRealPoint GetViewSize();
    virtual void OnKeyDown(wxKeyEvent& event);
    virtual void OnKeyUp(wxKeyEvent& event);
    virtual void OnPaint(wxPaintEvent& event);
    virtual void PaintView(wxGraphicsContext* gc, float zoom);
    /// The still scene for that zoom, pixel size and centre; empty in the base.
    virtual void RenderScene(wxGraphicsContext* gc, float zoom, double width, double height,
                             double centreX, double centreY,
                             const kbObjectWithPropertiesPool& objects,
                             const kbObjectWithPropertiesPool& drawObjects);
    virtual void OnObjectDoubleClick(kbCanvasObjectWithProperties* object);
    virtual void OnObjectRightClick(kbCanvasObjectWithProperties* object);
    /// Selects only object (null: clears the selection).
    virtual void SelectObject(kbCanvasObjectWithProperties* object);
    /// Clamps to [0.05, 100] / scale (0 becomes 1) and animates the zoom over ms.
    virtual void SetZoom(float zoom, int ms);
    virtual void RenderTransition();
    virtual void OnCanvasButton(int index);
    virtual void ApplyArrangement();
    virtual void DrawGrid(wxGraphicsContext* gc, float zoom, double width, double height,
                          double viewX, double viewY, const wxColour& colour);
    virtual void DrawObjectLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list,
                                 bool moving);
    virtual void DrawPictureLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list,
                                  bool moving);
    virtual void DrawDetailLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list,
                                 bool moving);
    virtual void RotateAll();
    virtual void SetOrigin(double x, double y);
    virtual wxColour GetGuideColour() = 0;
    virtual wxColour GetCanvasTextColour() = 0;
    virtual wxColour GetCanvasBackgroundColour() = 0;
    virtual wxFont GetCanvasFont(int size) = 0;
    /// Side picture of the arrange wizard (asked for width 218).
    virtual wxBitmap GetPictureXpm(int width) = 0;
    virtual bool TraceUpdate();

    // View.
    void ScrollBy(float dx, float dy, int ms);
    void ZoomToFit();
    void CenterOnObject(kbCanvasObjectWithProperties* object);
    bool IsAnimating() const;
    /// Pixel position (client coordinates) to canvas units, with the current view.
    wxRealPoint PixelToCanvas(double px, double py) const;
    wxRealPoint CanvasToPixel(double x, double y) const;
    float GetZoom() const { return m_Zoom.m_Current; }
    float GetViewX() const { return m_ViewX.m_Current; }
    float GetViewY() const { return m_ViewY.m_Current; }
    kbAnimatedFloat& GetZoomValue() { return m_Zoom; }
    kbAnimatedFloat& GetViewXValue() { return m_ViewX; }
    kbAnimatedFloat& GetViewYValue() { return m_ViewY; }

    // Render cache, layers and guides.
    void GetObjectsInView(kbObjectWithPropertiesPool& list, float zoom, double centreX,
                          double centreY, bool drawObjects);
    /// True when the object meets the view the cache is drawn for (the final zoom and
    /// centre); false while the canvas has no size.
    bool IsInView(kbCanvasObjectWithProperties& object);
    void CollectObjectsInRect(kbObjectWithPropertiesPool& list, const wxRect& rect,
                              bool drawObjects);
    /// Both lists at once: the drawing objects and the others that meet rect.
    void CollectObjectsInRect(kbObjectWithPropertiesPool& objects,
                              kbObjectWithPropertiesPool& drawObjects, const wxRect& rect);
    /// The visible lists for that view (GetObjectsInView of both kinds).
    void CollectVisibleObjects(float zoom, double centreX, double centreY);
    /// Pass false: drawing objects neither on top nor moving; true: on top or moving.
    void DrawDrawObjects(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list, bool pass);
    void DrawArrangeGuides(wxGraphicsContext* gc);
    void DrawGuideTarget(wxGraphicsContext* gc, double x, double y, const wxString& label);
    /// Canvas units to pixels on gc: translate by half the size, scale by 1 / zoom, translate
    /// by minus the centre.
    static void ApplyViewTransform(wxGraphicsContext* gc, float zoom, double width, double height,
                                   double centreX, double centreY);
    static wxRealPoint PointOnCircle(double centreX, double centreY, double x, double y,
                                     double radius);
    /// Draws the cache image (or, while the zoom animates, the transition bitmap) where it
    /// belongs in the current view.
    void DrawCache(wxGraphicsContext* gc);
    /// For PaintView when the view changed: after a pan at the same zoom with nothing else
    /// changed, the old cache is shifted and only the uncovered strips are rendered (objects
    /// within a margin of a strip, clipped to it); otherwise RebuildCache.
    void RefreshCacheForView();
    /// The next RefreshCacheForView renders the whole picture.
    void InvalidateCache() { m_SceneChanged = true; }

    // Input, selection and transformations.
    kbCanvasObjectWithProperties* GetObjectAt(double x, double y);
    void SelectOnly(kbCanvasObjectWithProperties* object, const kbObjectWithPropertiesPool& list);
    void SelectInRectangle();
    void DragObjects(double dx, double dy);
    void AutoScroll();
    bool ButtonClick(int px, int py);
    wxRealPoint SnapToGrid(double x, double y) const;
    wxRealPoint SnapToGridNear(double x, double y) const;
    void RotateObjects(const kbObjectWithPropertiesPool& list);
    void ShiftOrigin(double x, double y, const kbObjectWithPropertiesPool& list);
    void RemoveReferences();
    /// Appends the object to the shown objects and listens to it.
    void AddObject(kbCanvasObjectWithProperties* object);
    /// AddObject for an object known not to be on the canvas yet (no search).
    void AddNewObject(kbCanvasObjectWithProperties* object);
    /// Takes the object out of every list of the canvas and stops listening to it.
    void RemoveObject(kbCanvasObjectWithProperties* object);
    /// Scales the objects' positions about their centre and redraws (the scale dialog's apply).
    void ApplyScale(const kbObjectWithPropertiesPool& objects, double ratio);
    /// Records the positions of the selected objects as one undo step.
    void RecordSelectedPositions();

    kbCanvasButtonHandler& GetButtons() { return m_Buttons; }
    const kbObjectWithPropertiesPool& GetObjects() const { return m_Objects; }
    const kbObjectWithPropertiesPool& GetSelectedObjects() const { return m_SelectedObjects; }
    const kbObjectWithPropertiesPool& GetVisibleObjects() const { return m_VisibleObjects; }
    const kbObjectWithPropertiesPool& GetVisibleDrawObjects() const { return m_VisibleDrawObjects; }
    const kbObjectWithPropertiesPool& GetMovingObjects() const { return m_MovingObjects; }
    int GetMouseState() const { return m_MouseState; }
    wxRealPoint GetPointer() const { return wxRealPoint(m_PointerX, m_PointerY); }
    const wxBitmap& GetCacheBitmap() const { return m_CacheBitmap; }
    const wxBitmap& GetTransitionBitmap() const { return m_TransitionBitmap; }
    /// How many times the cache was rendered (for tests and benchmarks).
    long GetCacheBuildCount() const { return m_CacheBuildCount; }
    /// How many objects the layer passes drew (for tests and benchmarks).
    std::size_t GetLayerDrawCount() const { return m_LayerDraws; }

    // Change-driven refresh.
    /// Asks the shown objects that told of a live change since the last tick (see
    /// kbCanvasObjectWithProperties::LiveChanged) for their live stamps and refreshes the
    /// damage rectangle of each whose stamp moved, and of each that is always live; with all
    /// the whole window is refreshed anyway and the stamps are only recorded. True when one
    /// moved. A still scene costs nothing per object. After the shown lists changed without
    /// a collection of the visible objects, every shown object is asked once again and the
    /// whole window refreshed.
    bool RefreshChangedObjects(bool all);
    /// kbCanvasObjectWithProperties::LiveChanged of a shown object: the next tick asks it.
    void NoteLiveChange(kbCanvasObjectWithProperties& object);
    /// kbCanvasObjectWithProperties::GeometryChanged of a shown object: it is filed again.
    void NoteGeometryChange(kbCanvasObjectWithProperties& object);
    /// Moves with every addition and removal of a shown object and every new list.
    std::uint64_t GetListVersion() const { return m_ListVersion; }
    /// Moves with every change the objects' events, the selection, a move or the view's
    /// options tell of (not with InvalidateCache, which only renders the picture again).
    std::uint64_t GetSceneVersion() const { return m_SceneVersion; }
    /// The looks of the shown objects may have changed without an event of theirs (a
    /// setting, an option): what is kept of them is made anew.
    void InvalidateLooks() { NoteSceneChange(); }
    /// The object's live stamp as the last tick or paint recorded it (asked now when none was).
    std::uint64_t GetKnownLiveStamp(kbCanvasObjectWithProperties& object, float zoom);
    /// The visible objects the live layer draws: of a pile of one detail look only its top
    /// (all of them with m_CollapseStacks off). Kept until the picture, a live stamp, the
    /// zoom or the list changes; what it asks of the objects' stamps the ticks compare with.
    const kbObjectWithPropertiesPool& GetLiveLayerObjects();
    /// The client area an object's drawing may cover, in pixels: its box with a margin of its
    /// own size on every side (captions and labels reach beyond the box).
    wxRect GetDamageRect(const kbCanvasObjectWithProperties& object) const;
    /// The objects of list that the paint in hand must draw: those whose damage rectangle
    /// meets the painted area (all of list when the whole window is painted).
    kbObjectWithPropertiesPool GetObjectsToPaint(const kbObjectWithPropertiesPool& list) const;
    /// True during a paint of part of the window.
    bool IsPartialPaint() const { return m_PartialPaint; }
    /// Whole-window and damaged-area refreshes asked for by the timer (tests, benchmarks).
    long GetFullRefreshCount() const { return m_FullRefreshes; }
    long GetPartialRefreshCount() const { return m_PartialRefreshes; }
    /// True when the last cache update shifted the old picture instead of rendering it all.
    bool WasCacheShifted() const { return m_CacheShifted; }

    // Public switches that owners set after construction.
    kbUndoController* m_UndoController = nullptr; ///< the application's; not owned
    bool m_ForceRefresh = true;
    int m_TickTime = 0;
    bool m_ViewChanged = true;
    int m_PanOnDrag = 0;
    bool m_PanKeyHeld = false;
    double m_PointerX = 0.0;
    double m_PointerY = 0.0;
    bool m_FitAll = false;
    bool m_RubberBandOnly = false;
    bool m_ShowGrid = true;
    bool m_SnapToGrid = true;
    bool m_MoveCacheBuilt = false;
    float m_GridSize = 50.0F;
    bool m_FitReset = false;
    bool m_LockDrawObjects = false;
    bool m_DetailOption = false;
    float m_Scale = 1.0F;
    kbCanvasObjectWithProperties* m_GrabbedObject = nullptr;
    kbCanvasObjectWithProperties* m_LastDoubleClicked = nullptr;
    double m_GrabStartX = 0.0;
    double m_GrabStartY = 0.0;
    double m_BandAnchorX = 0.0;
    double m_BandAnchorY = 0.0;
    double m_PressX = 0.0;
    double m_PressY = 0.0;
    int m_MouseState = kbMOUSE_IDLE;

    // Arrangement state.
    int m_ArrangeType = kbARRANGE_ARRAY;
    double m_P1X = 0.0, m_P1Y = 0.0;
    double m_P2X = 0.0, m_P2Y = 0.0;
    double m_P3X = 0.0, m_P3Y = 0.0;
    int m_ClickCount = 0;
    int m_Columns = 10;
    int m_ArrangeOptions = 0;
    bool m_ArrangeActive = false;
    bool m_Align = false;
    int m_Direction = 0;
    bool m_SetOrigin = false;
    kbObjectWithPropertiesPool m_ObjectsToArrange;

protected:
    /// The shown list was emptied or reordered: the index is built again when next asked.
    void ResetIndex();
    /// m_SceneChanged, and what is kept of the objects' looks is made anew.
    void NoteSceneChange();
    /// The objects that may meet rect (see kbCanvasIndex::Query), in the list's order; all
    /// canvas objects of the list with m_IndexObjects off.
    std::vector<kbCanvasObjectWithProperties*> CandidatesIn(const wxRect& rect);
    void OnPropertyChangedEvent(wxCommandEvent& event);
    void OnObjectSelectedEvent(wxCommandEvent& event);
    void OnObjectDeselectedEvent(wxCommandEvent& event);
    void OnObjectDeletedEvent(wxCommandEvent& event);
    /// Records an arrangement click; the last needed one applies the arrangement.
    void ArrangementClick(double x, double y);

    kbBeatTimer m_Timer;
    kbAnimatedFloat m_Zoom;
    kbAnimatedFloatList m_AnimatedValues;
    kbCanvasButtonHandler m_Buttons;
    kbObjectWithPropertiesPool m_MovingObjects;
    kbObjectWithPropertiesPool m_Objects;
    kbObjectWithPropertiesPool m_VisibleObjects;
    kbObjectWithPropertiesPool m_VisibleDrawObjects;
    kbObjectWithPropertiesPool m_SelectedObjects;
    wxBitmap m_CacheBitmap;
    wxGraphicsBitmap m_CacheImage;
    kbAnimatedFloat m_ViewX;
    kbAnimatedFloat m_ViewY;
    wxBitmap m_TransitionBitmap;
    double m_TransitionCentreX = 0.0;
    double m_TransitionCentreY = 0.0;
    double m_TransitionWidth = 0.0;
    double m_TransitionHeight = 0.0;
    float m_TransitionZoom = 1.0F;
    long m_CacheBuildCount = 0;
    std::size_t m_LayerDraws = 0;
    // What the cache shows, and whether anything but the view changed since.
    bool m_SceneChanged = true;
    bool m_CacheShifted = false;
    float m_CacheZoom = 0.0F;
    double m_CacheCentreX = 0.0;
    double m_CacheCentreY = 0.0;
    wxGraphicsBitmap m_TransitionImage;
    // The live stamps of the shown objects as last recorded, and whether the object told of
    // a change since (it is then in m_LiveTold once).
    struct LiveRecord
    {
        std::uint64_t stamp = 0;
        bool told = false;
    };
    std::unordered_map<const wxObject*, LiveRecord> m_LiveStamps;
    std::vector<kbCanvasObjectWithProperties*> m_LiveTold;
    // The shown objects whose stamp is AlwaysLive: refreshed on every tick.
    std::vector<kbCanvasObjectWithProperties*> m_AlwaysLive;
    float m_StampZoom = 0.0F;
    bool m_StampDetail = false;
    // Counts changes of the recorded stamps (a new, changed or forgotten one).
    std::uint64_t m_StampChanges = 0;
    // Moves with every collection of the visible objects.
    std::uint64_t m_VisibleVersion = 0;
    // The shown lists the recorded stamps were taken of.
    struct ShownKey
    {
        std::uint64_t version = 0;
        std::size_t objects = 0;
        std::size_t drawObjects = 0;
        const void* objectData = nullptr;
        const void* drawObjectData = nullptr;
        bool operator==(const ShownKey&) const = default;
    };
    ShownKey m_StampedLists;
    bool m_StampsValid = false;
    ShownKey GetShownKey() const;
    /// After an object was erased from the shown lists (its stamp forgotten).
    void KeepStampsOverErasure();
    /// Drops the stamps when they were taken at another zoom or detail option.
    void PrepareStamps(float zoom);
    /// Records the live stamps of the shown objects anew (asking those not recorded before or
    /// that told since), refreshing (unless all) the area of each whose recorded stamp moved.
    /// True when one moved or is always live.
    bool TakeShownStamps(bool all);
    /// The detail layer's look of an object (GetStackLook with its live stamp).
    std::uint64_t GetDetailLook(kbCanvasObjectWithProperties& object, float zoom);
    kbCanvasIndex m_Index;
    std::uint64_t m_ListVersion = 0;
    std::uint64_t m_SceneVersion = 0;
    // What the visible lists were collected for.
    struct VisibleKey
    {
        std::uint64_t index = 0;
        std::uint64_t list = 0;
        wxRect rect;
        bool operator==(const VisibleKey&) const = default;
    };
    VisibleKey m_VisibleKey;
    bool m_VisibleKeyValid = false;
    // What DrawObjectLayer keeps of the visible objects' still pass, and what it was made for.
    struct LayerKey
    {
        std::uint64_t scene = 0;
        std::uint64_t visible = 0;
        float zoom = 0.0F;
        bool detail = false;
        bool collapse = false;
        std::size_t size = 0;
        const void* data = nullptr;
        bool operator==(const LayerKey&) const = default;
    };
    std::vector<kbCanvasObjectWithProperties*> m_StillLayer;
    LayerKey m_StillLayerKey;
    bool m_StillLayerValid = false;
    /// Records the stamps of the objects that told of a change (see RefreshChangedObjects),
    /// refreshing (unless all) the area of each whose stamp moved and of each always live.
    bool TakeToldStamps(bool all);
    // What GetLiveLayerObjects keeps, and what it was made for.
    struct LivePlanKey
    {
        std::uint64_t scene = 0;
        std::uint64_t visible = 0;
        std::uint64_t stampChanges = 0;
        float zoom = 0.0F;
        bool detail = false;
        std::size_t size = 0;
        const void* data = nullptr;
        bool operator==(const LivePlanKey&) const = default;
    };
    kbObjectWithPropertiesPool m_LivePlan;
    LivePlanKey m_LivePlanKey;
    bool m_LivePlanValid = false;
    /// Drops the object's stamp (it comes, goes or is deleted: its address may come back).
    void ForgetStamp(const wxObject* object);
    /// Refreshes the object's damage rectangle (a live change the timer found).
    void RefreshLive(const kbCanvasObjectWithProperties& object);
    long m_FullRefreshes = 0;
    long m_PartialRefreshes = 0;
    bool m_PartialPaint = false;
    wxRect m_PaintBox;

public:
    /// Pans reuse the cache (see RefreshCacheForView); off renders every pan in full.
    bool m_IncrementalPan = true;
    /// Of a pile of objects of one box and one look only the top is drawn (the same pixels,
    /// see kbCanvasObjectWithProperties::GetStackLook); off draws every object.
    bool m_CollapseStacks = true;
    /// Canvas-unit margin, in pixels, around a strip within which objects are drawn into it
    /// (labels and lines may reach beyond an object's box).
    int m_StripMargin = 200;
    /// The shown objects are found through a spatial index, and what a repaint derives from
    /// them (the visible lists, the piles' tops) is kept until they change; off walks the
    /// whole list anew every time.
    bool m_IndexObjects = true;
};

/// Empties out, appends the canvas objects of list and returns the middle of the smallest box
/// that holds their positions; (0, 0) when there are none.
wxRealPoint GetCanvasObjectsCentre(const kbObjectWithPropertiesPool& list,
                                   kbObjectWithPropertiesPool& out);
/// Axis 0 mirrors x, axis 1 mirrors y about the objects' centre; other axes do nothing.
void MirrorObjects(int axis, const kbObjectWithPropertiesPool& list);
/// Scales the positions about the objects' centre.
void ScaleObjects(const kbObjectWithPropertiesPool& list, double factor);
