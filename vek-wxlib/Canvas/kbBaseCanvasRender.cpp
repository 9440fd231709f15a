// kbBaseCanvas: render cache, zoom transition, layer passes, grid and arrangement guides.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>
#include <wx/translation.h>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/kbCanvasGeometry.h"
#include "Canvas/kbCanvasObjectWithProperties.h"

namespace
{
// Keeps a bitmap of the canvas scene, decides which objects go into it, and draws the layers, the
// grid and the arrangement guides. RebuildCache draws the bitmap whole for the view an animation
// ends at, RefreshCacheForView reuses it after a whole-pixel pan, RenderTransition makes a
// separate one for a running zoom, and DrawCache puts the fitting one on the screen.
// CollectVisibleObjects has to fill the visible lists before they are drawn; version counters and
// keys tell whether a kept list still holds. Piles of equal objects can be cut to their top ones.
wxRect TruncatedRect(double left, double top, double right, double bottom)
{
    const int l = static_cast<int>(left);
    const int t = static_cast<int>(top);
    const int r = static_cast<int>(right);
    const int b = static_cast<int>(bottom);
    // Both corners belong to the rectangle.
    return wxRect(l, t, r - l + 1, b - t + 1);
}

// A pile of objects of one box and one look (GetStackLook), drawn one over the other, shows
// the pixels of its top kStackDepth: where a layer paints over all beneath nothing below shows,
// and where it blends, each further layer of the same look moves an 8-bit channel the same one
// way (blending is monotone), so after 255 of them it moves no more.
constexpr std::size_t kStackDepth = 256;

// The canvas-unit rectangle a view of that pixel size shows.
wxRect ViewRect(const wxSize& size, double zoom, double centreX, double centreY)
{
    // The zoom is canvas units per pixel: 800 pixels at a zoom of 1.5 show 1200 units, 600 on each
    // side of the centre.
    const double hw = size.x * zoom / 2;
    const double hh = size.y * zoom / 2;
    return TruncatedRect(centreX - hw, centreY - hh, centreX + hw, centreY + hh);
}

// Compares exactly, without a tolerance, because objects in a pile must cover the same pixels.
// Offsets and border width count as well, since they are part of where an object paints.
bool SameBox(const kbCanvasObjectWithProperties& a, const kbCanvasObjectWithProperties& b)
{
    return a.GetX() == b.GetX() && a.GetY() == b.GetY() && a.GetWidth() == b.GetWidth() &&
           a.GetHeight() == b.GetHeight() && a.GetOffsetX() == b.GetOffsetX() &&
           a.GetOffsetY() == b.GetOffsetY() && a.GetBorderWidth() == b.GetBorderWidth();
}

// Of each run of neighbours in objects of one box and one look (look(index); NoLook never
// joins a run) the top kStackDepth, in their order.
template <class Look>
std::vector<kbCanvasObjectWithProperties*>
PileTops(const std::vector<kbCanvasObjectWithProperties*>& objects, Look look)
{
    std::vector<kbCanvasObjectWithProperties*> kept;
    // The cap keeps a huge list that collapses to a few piles from reserving room for every
    // object; the vector still grows when more are kept.
    kept.reserve(std::min(objects.size(), std::size_t{4096}));
    std::size_t first = 0;
    while (first < objects.size())
    {
        // Only neighbours in drawing order join a run: an object of another look between two equal
        // ones shows between them and splits the pile. The box is compared first, so look is asked
        // only for objects that share it.
        std::size_t end = first + 1;
        const std::uint64_t key = look(first);
        while (key != kbCanvasObjectWithProperties::NoLook && end < objects.size() &&
               SameBox(*objects[first], *objects[end]) && look(end) == key)
        {
            ++end;
        }
        // Keeps the end of the run, which is drawn last and lies on top. A run of 300 starting at
        // index 10 has end 310, so the objects 54 to 309 stay and the lower 44 are dropped.
        kept.insert(kept.end(),
                    objects.begin() +
                        static_cast<std::ptrdiff_t>(end - std::min(end - first, kStackDepth)),
                    objects.begin() + static_cast<std::ptrdiff_t>(end));
        first = end;
    }
    return kept;
}

// The canvas objects of list that are (or are not) being moved; with collapse, of a pile only
// its top (PileTops).
template <class Look>
std::vector<kbCanvasObjectWithProperties*> LayerObjects(const kbObjectWithPropertiesPool& list,
                                                        bool moving, bool collapse, Look look)
{
    std::vector<kbCanvasObjectWithProperties*> drawn;
    drawn.reserve(list.size());
    for (kbObjectWithProperties* o : list)
    {
        auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o);
        if (c != nullptr && c->m_Moving == moving)
        {
            drawn.push_back(c);
        }
    }
    if (collapse)
    {
        // The lambda reads drawn while PileTops runs; the vector is replaced only after the call
        // has returned.
        drawn = PileTops(drawn, [&](std::size_t k) { return look(*drawn[k]); });
    }
    return drawn;
}

// One layer pass: draw for each object, each in its own graphics state. Returns how many were
// drawn.
template <class Draw>
std::size_t DrawEach(wxGraphicsContext* gc, const std::vector<kbCanvasObjectWithProperties*>& drawn,
                     Draw draw)
{
    for (kbCanvasObjectWithProperties* c : drawn)
    {
        // Saving and restoring the state keeps a transform, clip or pen set by one object from
        // reaching the next.
        gc->PushState();
        draw(*c);
        gc->PopState();
    }
    return drawn.size();
}

template <class Look, class Draw>
std::size_t DrawLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list, bool moving,
                      bool collapse, Look look, Draw draw)
{
    return DrawEach(gc, LayerObjects(list, moving, collapse, look), draw);
}
} // namespace

// Fills one list with either the draw objects or the others. Both kinds are collected in any case
// and the unwanted one is thrown away, so a caller that needs both should use the overload with
// two lists.
void kbBaseCanvas::CollectObjectsInRect(kbObjectWithPropertiesPool& list, const wxRect& rect,
                                        bool drawObjects)
{
    kbObjectWithPropertiesPool others;
    CollectObjectsInRect(drawObjects ? others : list, drawObjects ? list : others, rect);
}

// Returns objects that may meet the rectangle, as a list of its own that stays intact while the
// caller sends events. Without the index the rectangle is not looked at and every canvas object is
// returned, so callers have to test for themselves.
std::vector<kbCanvasObjectWithProperties*> kbBaseCanvas::CandidatesIn(const wxRect& rect)
{
    std::vector<kbCanvasObjectWithProperties*> found;
    if (!m_IndexObjects)
    {
        found.reserve(m_Objects.size());
        for (kbObjectWithProperties* o : m_Objects)
        {
            if (auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o))
            {
                found.push_back(c);
            }
        }
        return found;
    }
    if (!m_Index.IsBuilt())
    {
        // The index is built on first need, here and in the other methods that ask it.
        m_Index.Build(m_Objects);
    }
    m_Index.Query(rect, found);
    return found;
}

// Empties both lists first, so earlier contents do not survive. QueryMeeting sorts the result into
// the two lists itself; without the index each candidate is tested here for touching the
// rectangle.
void kbBaseCanvas::CollectObjectsInRect(kbObjectWithPropertiesPool& objects,
                                        kbObjectWithPropertiesPool& drawObjects, const wxRect& rect)
{
    objects.clear();
    drawObjects.clear();
    if (m_IndexObjects)
    {
        // From the boxes the index keeps: a show holds 100,000 objects.
        if (!m_Index.IsBuilt())
        {
            m_Index.Build(m_Objects);
        }
        m_Index.QueryMeeting(rect, objects, drawObjects);
        return;
    }
    // One pass for both lists.
    for (kbCanvasObjectWithProperties* c : CandidatesIn(rect))
    {
        if (c->IntersectsRect(rect, true))
        {
            (c->IsDrawObject() ? drawObjects : objects).push_back(c);
        }
    }
}

void kbBaseCanvas::GetObjectsInView(kbObjectWithPropertiesPool& list, float zoom, double centreX,
                                    double centreY, bool drawObjects)
{
    const wxSize size = GetClientSize();
    // Without a client area the list is left as it was passed in, not emptied.
    if (size.x == 0 || size.y == 0)
    {
        return;
    }
    CollectObjectsInRect(list, ViewRect(size, zoom, centreX, centreY), drawObjects);
}

// Brings the visible lists and the stamps up to date for a view, and leaves the lists alone when
// nothing they depend on has changed. With an empty client area the earlier lists stay.
void kbBaseCanvas::CollectVisibleObjects(float zoom, double centreX, double centreY)
{
    const wxSize size = GetClientSize();
    if (size.x == 0 || size.y == 0)
    {
        return;
    }
    const wxRect rect = ViewRect(size, zoom, centreX, centreY);
    if (m_IndexObjects && !m_Index.IsBuilt())
    {
        m_Index.Build(m_Objects);
    }
    // Made after the index is built, so it carries the version of the index that the lists come
    // from.
    const VisibleKey key{m_Index.GetVersion(), m_ListVersion, rect};
    if (m_IndexObjects && m_VisibleKeyValid && key == m_VisibleKey && m_StampsValid &&
        GetShownKey() == m_StampedLists)
    {
        // Nothing shown came, went or moved: the lists and their stamps stand, but for the
        // objects that told of a change.
        TakeToldStamps(!m_PartialPaint);
        return;
    }
    CollectObjectsInRect(m_VisibleObjects, m_VisibleDrawObjects, rect);
    // Tells the kept still layer and live plan that the lists are new, as both have this number in
    // their keys.
    ++m_VisibleVersion;
    m_VisibleKey = key;
    // Without the index the key is never marked valid, so the lists are collected anew on every
    // call.
    m_VisibleKeyValid = m_IndexObjects;
    // Taken with the picture they go with: a change after it is told, one before it is drawn.
    TakeShownStamps(!m_PartialPaint);
}

bool kbBaseCanvas::IsInView(kbCanvasObjectWithProperties& object)
{
    const wxSize size = GetClientSize();
    if (size.x == 0 || size.y == 0)
    {
        return false;
    }
    // Final values: the answer is for the view the animation ends at, not for what is on the
    // screen while it glides.
    const double zoom = m_Zoom.GetFinalValue();
    const double cx = m_ViewX.GetFinalValue();
    const double cy = m_ViewY.GetFinalValue();
    const double hw = size.x * zoom / 2;
    const double hh = size.y * zoom / 2;
    return object.IntersectsRect(TruncatedRect(cx - hw, cy - hh, cx + hw, cy + hh), true);
}

// Draws the whole scene for the final zoom and centre, so a gliding view needs just one picture.
// The visible lists are collected again only if m_ViewChanged is set; a changed selection alone
// reuses them.
void kbBaseCanvas::RebuildCache()
{
    const wxSize size = GetClientSize();
    const float zoom = m_Zoom.GetFinalValue();
    const double cx = m_ViewX.GetFinalValue();
    const double cy = m_ViewY.GetFinalValue();
    if (m_ViewChanged)
    {
        CollectVisibleObjects(zoom, cx, cy);
        m_ViewChanged = false;
    }
    m_ForceRefresh = true;
    if (size.x <= 0 || size.y <= 0)
    {
        return;
    }
    const double scale = GetContentScaleFactor();
    if (!m_CacheBitmap.IsOk() || m_CacheBitmap.GetLogicalSize() != size ||
        m_CacheBitmap.GetScaleFactor() != scale)
    {
        // Drops the old bitmap before the new one is made, so that the two need not be held at
        // once.
        m_CacheBitmap = wxBitmap();
        m_CacheBitmap.CreateWithDIPSize(size, scale, wxBITMAP_SCREEN_DEPTH);
    }
    if (!m_CacheBitmap.IsOk())
    {
        return;
    }
    {
        wxMemoryDC dc(m_CacheBitmap);
        wxGraphicsContext* gc = wxGraphicsContext::Create(dc);
        if (gc != nullptr)
        {
            RenderScene(gc, zoom, size.x, size.y, cx, cy, m_VisibleObjects, m_VisibleDrawObjects);
            // The graphics context has to go before the bitmap leaves the dc, as it draws into
            // that dc and may still hold unfinished output.
            delete gc;
        }
        dc.SelectObject(wxNullBitmap);
    }
    ++m_CacheBuildCount;
    m_CacheShifted = false;
    m_SceneChanged = false;
    // Zoom and centre record what the picture shows. RefreshCacheForView measures the next pan
    // from them, and DrawCache uses them to place the picture.
    m_CacheZoom = zoom;
    m_CacheCentreX = cx;
    m_CacheCentreY = cy;
    if (wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer())
    {
        m_CacheImage = renderer->CreateBitmap(m_CacheBitmap);
    }
}

// Moves the kept picture by the pan and draws only the uncovered edges. Whenever that cannot be
// done it falls back on RebuildCache, so the cache is renewed by either way.
void kbBaseCanvas::RefreshCacheForView()
{
    const wxSize size = GetClientSize();
    const float zoom = m_Zoom.GetFinalValue();
    const double cx = m_ViewX.GetFinalValue();
    const double cy = m_ViewY.GetFinalValue();
    // The pan in pixels: a centre moving from 100 to 130 at a zoom of 1.5 gives 20.
    const double sx = (cx - m_CacheCentreX) / zoom;
    const double sy = (cy - m_CacheCentreY) / zoom;
    const long ix = std::lround(sx);
    const long iy = std::lround(sy);
    // Only a whole-pixel pan of an unchanged scene at the same zoom can reuse the picture.
    if (!m_IncrementalPan || m_SceneChanged || !m_CacheBitmap.IsOk() || zoom != m_CacheZoom ||
        m_CacheBitmap.GetLogicalSize() != size || GetContentScaleFactor() != 1.0 ||
        std::fabs(sx - static_cast<double>(ix)) > 1e-3 ||
        std::fabs(sy - static_cast<double>(iy)) > 1e-3 || (ix == 0 && iy == 0) ||
        std::labs(ix) >= size.x || std::labs(iy) >= size.y)
    {
        // A shift of zero ends up here too, so a call without a pan redraws everything. A pan of a
        // full window or more leaves nothing of the old picture to keep.
        RebuildCache();
        return;
    }
    // Must come before the strips are drawn, because their objects are picked from the visible
    // lists of the new view.
    CollectVisibleObjects(zoom, cx, cy);
    m_ViewChanged = false;
    m_ForceRefresh = true;

    wxBitmap shifted(size.x, size.y, wxBITMAP_SCREEN_DEPTH);
    if (!shifted.IsOk())
    {
        RebuildCache();
        return;
    }
    const int dx = static_cast<int>(ix);
    const int dy = static_cast<int>(iy);
    wxMemoryDC dc(shifted);
    wxGraphicsContext* gc = wxGraphicsContext::Create(dc);
    if (gc == nullptr || m_CacheImage.IsNull())
    {
        delete gc;
        dc.SelectObject(wxNullBitmap);
        RebuildCache();
        return;
    }
    // The picture moves against the view: a pan of 20 to the right draws it at -20. In a window of
    // 800 by 600 this uncovers the columns 780 to 799.
    gc->DrawBitmap(m_CacheImage, -dx, -dy, size.x, size.y);
    // The uncovered strips: one of columns, one of rows.
    std::vector<wxRect> strips;
    if (dx > 0)
    {
        strips.emplace_back(size.x - dx, 0, dx, size.y);
    }
    else if (dx < 0)
    {
        strips.emplace_back(0, 0, -dx, size.y);
    }
    if (dy > 0)
    {
        strips.emplace_back(0, size.y - dy, size.x, dy);
    }
    else if (dy < 0)
    {
        strips.emplace_back(0, 0, size.x, -dy);
    }
    {
        // Objects are gathered from an area wider than the strip by this many pixels on every
        // side, so one whose box ends just outside is drawn too. The clip below still confines the
        // painting to the strip.
        const double margin = m_StripMargin;
        for (const wxRect& strip : strips)
        {
            const wxRealPoint a = kbCanvasGeometry::PixelToCanvas(
                strip.x - margin, strip.y - margin, size.x, size.y, cx, cy, zoom);
            // GetRight and GetBottom name the last pixel inside, so 1 is added to reach the outer
            // edge: a strip at 780 with a width of 20 has 799 and ends at 800.
            const wxRealPoint b = kbCanvasGeometry::PixelToCanvas(strip.GetRight() + 1 + margin,
                                                                  strip.GetBottom() + 1 + margin,
                                                                  size.x, size.y, cx, cy, zoom);
            const wxRect area = TruncatedRect(a.x, a.y, b.x, b.y);
            kbObjectWithPropertiesPool objects;
            kbObjectWithPropertiesPool drawObjects;
            for (kbObjectWithProperties* o : m_VisibleObjects)
            {
                if (static_cast<kbCanvasObjectWithProperties*>(o)->IntersectsRect(area, true))
                {
                    objects.push_back(o);
                }
            }
            for (kbObjectWithProperties* o : m_VisibleDrawObjects)
            {
                if (static_cast<kbCanvasObjectWithProperties*>(o)->IntersectsRect(area, true))
                {
                    drawObjects.push_back(o);
                }
            }
            gc->PushState();
            gc->Clip(strip.x, strip.y, strip.width, strip.height);
            // Gets the size and centre of the whole window, not of the strip, so that the new
            // parts line up with the shifted picture.
            RenderScene(gc, zoom, size.x, size.y, cx, cy, objects, drawObjects);
            gc->ResetClip();
            gc->PopState();
        }
        delete gc;
    }
    // The bitmap is released from the dc before it becomes the cache and is turned into an image
    // below.
    dc.SelectObject(wxNullBitmap);
    m_CacheBitmap = shifted;
    m_CacheShifted = true;
    m_CacheZoom = zoom;
    m_CacheCentreX = cx;
    m_CacheCentreY = cy;
    ++m_CacheBuildCount;
    if (wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer())
    {
        m_CacheImage = renderer->CreateBitmap(m_CacheBitmap);
    }
}

// Draws one picture that covers both the view a zoom starts from and the one it ends at, for
// DrawCache to scale while the zoom runs. It must be called after the zoom's animation has
// started, since it reads m_Start.
void kbBaseCanvas::RenderTransition()
{
    const wxSize size = GetClientSize();
    if (size.x == 0 || size.y == 0)
    {
        // A bitmap one pixel wide stands for no picture; DrawCache checks for it.
        m_TransitionBitmap = wxBitmap(1, 1);
        return;
    }
    // The start value is used only while an animation runs; a centre at rest begins where it is
    // now.
    auto startOf = [](const kbAnimatedFloat& v) { return v.IsRunning() ? v.m_Start : v.m_Current; };
    // The zoom's start is fresh: SetZoom has just started its animation.
    const double z0 = m_Zoom.m_Start;
    const double x0 = startOf(m_ViewX);
    const double y0 = startOf(m_ViewY);
    const double z1 = m_Zoom.GetFinalValue();
    const double x1 = m_ViewX.GetFinalValue();
    const double y1 = m_ViewY.GetFinalValue();
    // The outer bounds of both views. For 800 pixels centred on 0 and a zoom going from 1 to 2,
    // the start reaches from -400 to 400 and the end from -800 to 800, so the width is 1600 units.
    const double left = std::min(x0 - size.x * z0 / 2, x1 - size.x * z1 / 2);
    const double right = std::max(x0 + size.x * z0 / 2, x1 + size.x * z1 / 2);
    const double top = std::min(y0 - size.y * z0 / 2, y1 - size.y * z1 / 2);
    const double bottom = std::max(y0 + size.y * z0 / 2, y1 + size.y * z1 / 2);

    const double width = right - left;
    const double height = bottom - top;
    // The coarser of the two zooms limits the bitmap's size: 1600 units at 2 need 800 pixels, at 1
    // they would need 1600.
    double zoom = std::max(z0, z1);
    if (zoom == 0.0)
    {
        zoom = 1.0;
    }
    const double pw = width / zoom;
    const double ph = height / zoom;
    // NaN is tested on its own, because every comparison with it is false and the limits would let
    // it through. The upper limit keeps a far jump from asking for a giant bitmap.
    if (std::isnan(pw) || std::isnan(ph) || pw < 10 || ph < 10 || pw > 100000 || ph > 100000)
    {
        return;
    }
    m_TransitionWidth = width;
    m_TransitionHeight = height;
    m_TransitionCentreX = (left + right) / 2;
    m_TransitionCentreY = (top + bottom) / 2;
    m_TransitionZoom = static_cast<float>(zoom);

    // Lists of its own, so that the visible lists and their stamps still describe the view.
    kbObjectWithPropertiesPool objects;
    kbObjectWithPropertiesPool drawObjects;
    const wxRect rect = TruncatedRect(left, top, right, bottom);
    CollectObjectsInRect(objects, drawObjects, rect);

    wxBitmap bitmap(static_cast<int>(pw), static_cast<int>(ph), wxBITMAP_SCREEN_DEPTH);
    if (!bitmap.IsOk())
    {
        return;
    }
    m_TransitionBitmap = bitmap;
    {
        wxMemoryDC dc(m_TransitionBitmap);
        if (wxGraphicsContext* gc = wxGraphicsContext::Create(dc))
        {
            // Uses the bitmap's own size, which was cut to whole pixels from pw and ph.
            RenderScene(gc, m_TransitionZoom, m_TransitionBitmap.GetWidth(),
                        m_TransitionBitmap.GetHeight(), m_TransitionCentreX, m_TransitionCentreY,
                        objects, drawObjects);
            delete gc;
        }
        dc.SelectObject(wxNullBitmap);
    }
    if (wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetDefaultRenderer())
    {
        m_TransitionImage = renderer->CreateBitmap(m_TransitionBitmap);
    }
}

// Places a kept picture by the canvas area it covers, scaled to the current zoom. While the zoom
// runs the transition picture is used if there is one, otherwise the cache.
void kbBaseCanvas::DrawCache(wxGraphicsContext* gc)
{
    if (gc == nullptr)
    {
        return;
    }
    const double zoom = m_Zoom.m_Current;
    if (m_Zoom.IsRunning() && !m_TransitionImage.IsNull() && m_TransitionBitmap.GetWidth() > 1)
    {
        const wxRealPoint corner = CanvasToPixel(m_TransitionCentreX - m_TransitionWidth / 2,
                                                 m_TransitionCentreY - m_TransitionHeight / 2);
        gc->DrawBitmap(m_TransitionImage, corner.x, corner.y, m_TransitionWidth / zoom,
                       m_TransitionHeight / zoom);
        return;
    }
    if (!m_CacheImage.IsNull() && m_CacheZoom > 0.0F)
    {
        // The cache shows the final view; while the centre still glides it is placed where
        // its area lies now.
        const wxSize size = m_CacheBitmap.GetLogicalSize();
        const double w = size.x * static_cast<double>(m_CacheZoom);
        const double h = size.y * static_cast<double>(m_CacheZoom);
        const wxRealPoint corner = CanvasToPixel(m_CacheCentreX - w / 2, m_CacheCentreY - h / 2);
        // A cache of 800 pixels made at zoom 1 covers 800 units, so at a current zoom of 2 it is
        // drawn 400 pixels wide. Once the zoom has arrived, the size is that of the bitmap again.
        gc->DrawBitmap(m_CacheImage, corner.x, corner.y, w / zoom, h / zoom);
    }
}

void kbBaseCanvas::DrawObjectLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list,
                                   bool moving)
{
    const float zoom = m_Zoom.m_Current;
    const auto look = [&](kbCanvasObjectWithProperties& c)
    { return c.GetStackLook(zoom, false, m_DetailOption); };
    const auto draw = [&](kbCanvasObjectWithProperties& c) { c.Draw(gc, zoom, true); };
    // The kept layer belongs to one list, told by its address. Strips, transitions and moving
    // objects bring other contents and are worked out each time, so they do not displace it.
    if (!m_IndexObjects || moving || &list != &m_VisibleObjects)
    {
        m_LayerDraws += DrawLayer(gc, list, moving, m_CollapseStacks, look, draw);
        return;
    }
    // The still pass over the visible objects, what every render of the picture draws: kept
    // until an object, the list, the zoom or the option changes.
    const LayerKey key{m_SceneVersion,   m_VisibleVersion, zoom,       m_DetailOption,
                       m_CollapseStacks, list.size(),      list.data()};
    // m_Moving is not part of the key, so a change of that flag has to be followed by
    // NoteSceneChange, as DragObjects and EndMove do.
    if (!m_StillLayerValid || !(key == m_StillLayerKey))
    {
        m_StillLayer = LayerObjects(list, false, m_CollapseStacks, look);
        m_StillLayerKey = key;
        m_StillLayerValid = true;
    }
    m_LayerDraws += DrawEach(gc, m_StillLayer, draw);
}

// Joins the fixed look and the live values into one number, so that objects pile up only if both
// agree. An object with no look of its own, or one that is always live, gives NoLook and is
// therefore drawn singly.
std::uint64_t kbBaseCanvas::GetDetailLook(kbCanvasObjectWithProperties& object, float zoom)
{
    // The look beyond the live values, and the live values as the last tick or paint saw them.
    const std::uint64_t look = object.GetStackLook(zoom, true, m_DetailOption);
    if (look == kbCanvasObjectWithProperties::NoLook)
    {
        return look;
    }
    const std::uint64_t live = GetKnownLiveStamp(object, zoom);
    return live == kbCanvasObjectWithProperties::AlwaysLive
               ? kbCanvasObjectWithProperties::NoLook
               : kbCanvasObjectWithProperties::MixStamp(look, live);
}

// Returns the objects whose live details need drawing, with piles cut to their tops when
// m_CollapseStacks is set. The result refers to a member, so it holds only until the visible list
// or the plan is next refilled.
const kbObjectWithPropertiesPool& kbBaseCanvas::GetLiveLayerObjects()
{
    const float zoom = m_Zoom.m_Current;
    if (!m_CollapseStacks)
    {
        return m_VisibleObjects;
    }
    // Stamps are recorded for the final zoom (what the view shows once it glides no more).
    PrepareStamps(m_Zoom.GetFinalValue());
    // Without the index a new picture makes it anew.
    const LivePlanKey key{m_IndexObjects ? m_SceneVersion
                                         : static_cast<std::uint64_t>(m_CacheBuildCount),
                          m_IndexObjects ? m_VisibleVersion : ~std::uint64_t{0},
                          m_StampChanges,
                          zoom,
                          m_DetailOption,
                          m_VisibleObjects.size(),
                          m_VisibleObjects.data()};
    // Stamps that change raise m_StampChanges and so end the plan even when no object has moved,
    // because a changed value can split a pile.
    if (m_LivePlanValid && key == m_LivePlanKey)
    {
        return m_LivePlan;
    }
    // The recorded stamps fit one zoom. While the view passes through others, live stamps are
    // computed for this plan and not stored.
    const bool recorded = zoom == m_StampZoom;
    std::vector<kbCanvasObjectWithProperties*> objects;
    objects.reserve(m_VisibleObjects.size());
    for (kbObjectWithProperties* o : m_VisibleObjects)
    {
        // The visible lists hold canvas objects only.
        objects.push_back(static_cast<kbCanvasObjectWithProperties*>(o));
    }
    const auto look = [&](std::size_t index) -> std::uint64_t
    {
        kbCanvasObjectWithProperties& c = *objects[index];
        // Moving objects are drawn by a pass of their own: each is kept.
        if (c.m_Moving)
        {
            return kbCanvasObjectWithProperties::NoLook;
        }
        const std::uint64_t own = c.GetStackLook(zoom, true, m_DetailOption);
        if (own == kbCanvasObjectWithProperties::NoLook)
        {
            return own;
        }
        // What this paint draws is what the next ticks compare with.
        std::uint64_t live = 0;
        if (recorded)
        {
            // Only an object seen for the first time has its stamp computed here; for the others
            // the stored one is taken, and it is not renewed at this point.
            const auto [it, first] =
                m_LiveStamps.try_emplace(static_cast<const wxObject*>(&c), LiveRecord{});
            if (first)
            {
                it->second.stamp = c.GetLiveStamp(zoom, m_DetailOption);
            }
            live = it->second.stamp;
        }
        else
        {
            live = c.GetLiveStamp(zoom, m_DetailOption);
        }
        return live == kbCanvasObjectWithProperties::AlwaysLive
                   ? kbCanvasObjectWithProperties::NoLook
                   : kbCanvasObjectWithProperties::MixStamp(own, live);
    };
    m_LivePlan.clear();
    for (kbCanvasObjectWithProperties* c : PileTops(objects, look))
    {
        m_LivePlan.push_back(c);
    }
    m_LivePlanKey = key;
    m_LivePlanValid = true;
    return m_LivePlan;
}

void kbBaseCanvas::DrawPictureLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list,
                                    bool moving)
{
    // Pictures are not piled: each is drawn.
    m_LayerDraws += DrawLayer(
        gc, list, moving, false,
        [](kbCanvasObjectWithProperties&) { return kbCanvasObjectWithProperties::NoLook; },
        [&](kbCanvasObjectWithProperties& c)
        {
            // An object with neither a front nor a back picture is drawn the ordinary way, so it
            // does not vanish from this layer.
            if (!c.GetFrontSvg().empty() || !c.GetBackSvg().empty())
            {
                c.DrawPicture(gc, m_Zoom.m_Current);
            }
            else
            {
                c.Draw(gc, m_Zoom.m_Current, true);
            }
        });
}

// Piles are judged by GetDetailLook instead of the plain look: two objects in the same place with
// different live values must not count as equal here.
void kbBaseCanvas::DrawDetailLayer(wxGraphicsContext* gc, const kbObjectWithPropertiesPool& list,
                                   bool moving)
{
    const float zoom = m_Zoom.m_Current;
    m_LayerDraws += DrawLayer(
        gc, list, moving, m_CollapseStacks,
        [&](kbCanvasObjectWithProperties& c) { return GetDetailLook(c, zoom); },
        [&](kbCanvasObjectWithProperties& c) { c.DrawDetails(gc, zoom, true, m_DetailOption); });
}

void kbBaseCanvas::DrawDrawObjects(wxGraphicsContext* gc, const kbObjectWithPropertiesPool&,
                                   bool pass)
{
    for (kbObjectWithProperties* o : m_VisibleDrawObjects)
    {
        auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o);
        // One pass takes the objects below, the other those on top. A moving object counts as on
        // top whatever its own setting, so over both passes each object is drawn once.
        if (c == nullptr || (c->IsDrawOnTop() || c->m_Moving) != pass)
        {
            continue;
        }
        gc->PushState();
        c->Draw(gc, m_Zoom.m_Current, true);
        gc->PopState();
    }
}

void kbBaseCanvas::DrawGrid(wxGraphicsContext* gc, float zoom, double width, double height,
                            double viewX, double viewY, const wxColour& colour)
{
    if (gc == nullptr)
    {
        return;
    }
    // The lines come back in pixels of the target, which is why they are stroked without a view
    // transform. If the result is not valid, no grid is drawn.
    const kbCanvasGeometry::GridLines lines =
        kbCanvasGeometry::ComputeGrid(m_GridSize, zoom, width, height, viewX, viewY);
    if (!lines.valid)
    {
        return;
    }
    gc->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    for (double y : lines.rows)
    {
        gc->StrokeLine(0, y, width, y);
    }
    for (double x : lines.columns)
    {
        gc->StrokeLine(x, 0, x, height);
    }
    // The axes through the origin come last, so the red covers the grid line beneath. An axis on
    // or beyond the border is left out.
    gc->SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
    if (lines.originY > 0 && lines.originY < height)
    {
        gc->StrokeLine(0, lines.originY, width, lines.originY);
    }
    if (lines.originX > 0 && lines.originX < width)
    {
        gc->StrokeLine(lines.originX, 0, lines.originX, height);
    }
}

// Gives the point at distance r from (ax, ay) in the direction of (bx, by). How far b is away does
// not matter, only where it lies.
wxRealPoint kbBaseCanvas::PointOnCircle(double ax, double ay, double bx, double by, double r)
{
    double angle = 0.0;
    if (bx == ax)
    {
        // A vertical direction would divide by zero below. If both points are the same, the result
        // is the point at distance r along positive y.
        angle = ay > by ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    }
    else
    {
        angle = std::atan((by - ay) / (bx - ax));
    }
    const double c = std::cos(angle) * r;
    const double s = std::sin(angle) * r;
    if (bx < ax)
    {
        // The arctangent covers only the right half, so directions to the left are mirrored
        // through the centre. From (0, 0) towards (-3, 4) with r = 10, c is 6 and s is -8, which
        // gives (-6, 8).
        return wxRealPoint(ax - c, ay - s);
    }
    return wxRealPoint(ax + c, ay + s);
}

void kbBaseCanvas::DrawGuideTarget(wxGraphicsContext* gc, double x, double y, const wxString& label)
{
    gc->SetFont(GetCanvasFont(10), wxColour(255, 0, 0));
    gc->SetPen(wxPen(wxColour(255, 0, 0), 3, wxPENSTYLE_SOLID));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    // With a corner radius of half its side the square becomes a circle. The sizes are in canvas
    // units under the transform of DrawArrangeGuides, so the target shrinks when more is shown.
    gc->DrawRoundedRectangle(x - 25, y - 25, 50, 50, 25);
    gc->StrokeLine(x, y - 45, x, y + 45);
    gc->StrokeLine(x - 45, y, x + 45, y);
    if (!label.empty())
    {
        gc->DrawText(label, x + 5, y - 40);
    }
}

// Shows what the next click would set: m_ClickCount selects the stage, the stored points are those
// of ArrangementClick, and the pointer stands in for the point still to come.
void kbBaseCanvas::DrawArrangeGuides(wxGraphicsContext* gc)
{
    if (gc == nullptr)
    {
        return;
    }
    gc->PushState();
    const wxSize size = GetClientSize();
    // Takes the current zoom and centre, not the final ones, so the guides stay with the pointer
    // while the view glides.
    ApplyViewTransform(gc, m_Zoom.m_Current, size.x, size.y, m_ViewX.m_Current, m_ViewY.m_Current);
    const bool snapPoints = (m_ArrangeOptions & kbARRANGE_SNAP_POINTS) != 0;
    wxRealPoint p(m_PointerX, m_PointerY);
    if (snapPoints)
    {
        p = SnapToGrid(p.x, p.y);
    }
    gc->SetPen(wxPen(GetGuideColour(), 2, wxPENSTYLE_SOLID));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    if (m_SetOrigin)
    {
        DrawGuideTarget(gc, p.x, p.y, _("Set As Origin"));
    }
    else if (m_ArrangeType == kbARRANGE_ARRAY)
    {
        if (m_ClickCount == 0)
        {
            DrawGuideTarget(gc, p.x, p.y, _("Upper Left"));
        }
        else if (m_ClickCount == 1)
        {
            gc->StrokeLine(m_P1X, m_P1Y, p.x, m_P1Y);
            DrawGuideTarget(gc, m_P1X, m_P1Y, _("Upper Left"));
            // The second corner is level with the first: from that click only x is used here.
            DrawGuideTarget(gc, p.x, m_P1Y, _("Upper Right"));
        }
        else
        {
            // The third point gives only the height, as its x is that of the first. The minimum
            // and the absolute values keep the rectangle upright when the corners were set in
            // another order.
            gc->DrawRectangle(std::min(m_P1X, m_P2X), std::min(m_P1Y, p.y),
                              std::fabs(m_P2X - m_P1X), std::fabs(m_P1Y - p.y));
            DrawGuideTarget(gc, m_P1X, m_P1Y, _("Upper Left"));
            DrawGuideTarget(gc, m_P2X, m_P1Y, _("Upper Right"));
            DrawGuideTarget(gc, m_P1X, p.y, _("Lower Left"));
        }
    }
    else if (m_ArrangeType == kbARRANGE_LINE)
    {
        if (m_ClickCount == 0)
        {
            DrawGuideTarget(gc, p.x, p.y, _("Start"));
        }
        else
        {
            gc->StrokeLine(m_P1X, m_P1Y, p.x, p.y);
            DrawGuideTarget(gc, m_P1X, m_P1Y, _("Start"));
            DrawGuideTarget(gc, p.x, p.y, _("End"));
        }
    }
    else if (m_ArrangeType == kbARRANGE_CIRCLE)
    {
        if (m_ClickCount == 0)
        {
            DrawGuideTarget(gc, p.x, p.y, _("Center"));
        }
        else if (m_ClickCount == 1)
        {
            // The radius is the distance from the centre to the pointer: 3 across and 4 down give
            // 5.
            const double r = std::hypot(p.x - m_P1X, p.y - m_P1Y);
            gc->DrawEllipse(m_P1X - r, m_P1Y - r, 2 * r, 2 * r);
            DrawGuideTarget(gc, m_P1X, m_P1Y, _("Center"));
            DrawGuideTarget(gc, p.x, p.y, _("Start"));
        }
        else
        {
            const double r = std::hypot(m_P2X - m_P1X, m_P2Y - m_P1Y);
            gc->DrawEllipse(m_P1X - r, m_P1Y - r, 2 * r, 2 * r);
            // The third point sets only a direction; the end is moved onto the circle through the
            // start point. Snapping comes afterwards and can take it off the circle again.
            wxRealPoint end = PointOnCircle(m_P1X, m_P1Y, p.x, p.y, r);
            if (snapPoints)
            {
                end = SnapToGrid(end.x, end.y);
            }
            DrawGuideTarget(gc, m_P1X, m_P1Y, _("Center"));
            DrawGuideTarget(gc, m_P2X, m_P2Y, _("Start"));
            DrawGuideTarget(gc, end.x, end.y, _("End"));
        }
    }
    gc->PopState();
}
