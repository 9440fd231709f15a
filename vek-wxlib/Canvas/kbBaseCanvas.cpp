/*
 * Keeps the objects shown on a zoomable, scrollable canvas and decides at each timer tick what to
 * repaint. Object events, view changes and animation steps set flags and raise counters; OnTimer
 * turns them into a refresh of the whole window, or of rectangles around the objects whose live
 * stamp changed. OnPaint then finds out whether the paint is partial and passes the context on to
 * PaintView. The lists, the index and the stamps all refer to objects by address, so an object
 * that leaves must be taken out of each of them.
 */
#include "Canvas/kbBaseCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include "Canvas/kbCanvasGeometry.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbUndoController.h"

namespace
{
// Compares addresses as wxObject pointers and reads nothing from the object looked for, so a
// caller may pass one that is being destroyed. The order of the remaining entries is kept.
void Erase(kbObjectWithPropertiesPool& list, const wxObject* object)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [object](kbObjectWithProperties* o)
                              { return static_cast<const wxObject*>(o) == object; }),
               list.end());
}
} // namespace

kbBaseCanvas::kbBaseCanvas(wxWindow* parent, wxWindowID id, const wxString&)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL,
              "panel"),
      m_Timer(this, kTimerId)
{
    // Leaves the background to the paint handler; if the toolkit erased it first, the buffered
    // painting would still flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_Zoom.Set(1.0F);
    m_ViewX.Set(0.0F);
    m_ViewY.Set(0.0F);
    // OnTimer steps what is in this list and IsAnimating asks it, so an animated value left out
    // would not advance.
    m_AnimatedValues = {&m_Zoom, &m_ViewX, &m_ViewY};

    Bind(
        wxEVT_TIMER, [this](wxTimerEvent& e) { OnTimer(e); }, kTimerId);
    for (const auto& t :
         {wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,       wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN,
          wxEVT_MIDDLE_UP,    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
          wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,     wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,
          wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,       wxEVT_AUX2_DCLICK, wxEVT_MOTION,
          wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY})
    {
        Bind(t, [this](wxMouseEvent& e) { OnMouse(e); });
    }
    Bind(kbEVT_PROPERTY_CHANGED, &kbBaseCanvas::OnPropertyChangedEvent, this);
    Bind(kbEVT_OBJECT_SELECTED, &kbBaseCanvas::OnObjectSelectedEvent, this);
    Bind(kbEVT_OBJECT_DESELECTED, &kbBaseCanvas::OnObjectDeselectedEvent, this);
    Bind(kbEVT_OBJECT_DELETED, &kbBaseCanvas::OnObjectDeletedEvent, this);
    // The live stamps say what to repaint; left unhandled, every shown object's refresh would
    // climb the whole window chain, where nothing takes it.
    Bind(kbEVT_OBJECT_REFRESH, [](wxCommandEvent&) {});
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) { OnPaint(e); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) { RequestRedraw(e); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { OnKeyDown(e); });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { OnKeyUp(e); });

    m_Timer.Start(kTimerIntervalMs, wxTIMER_CONTINUOUS);
}

kbBaseCanvas::~kbBaseCanvas()
{
    m_Timer.Stop();
    // Has to run while m_Objects is still filled: it walks that list to drop the references taken
    // in AddNewObject.
    RemoveReferences();
    m_SelectedObjects.clear();
    m_Objects.clear();
    m_VisibleObjects.clear();
    m_VisibleDrawObjects.clear();
    m_MovingObjects.clear();
    m_ObjectsToArrange.clear();
}

void kbBaseCanvas::RemoveReferences()
{
    for (kbObjectWithProperties* o : m_Objects)
    {
        o->RemoveReference(this);
    }
}

// Ignores null and an object already listed, so repeated calls take only one reference. The search
// is linear in the number of objects.
void kbBaseCanvas::AddObject(kbCanvasObjectWithProperties* object)
{
    if (object == nullptr ||
        std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end())
    {
        return;
    }
    AddNewObject(object);
}

// Skips the checks of AddObject: the caller must know that the object is not null and not yet
// listed, or it would be listed and referenced twice.
void kbBaseCanvas::AddNewObject(kbCanvasObjectWithProperties* object)
{
    m_Objects.push_back(object);
    object->AddReference(this, false);
    // Clears what may be recorded under this address, so that a stamp of an earlier object is not
    // taken for this one's.
    ForgetStamp(object);
    m_Index.Append(*object);
    ++m_ListVersion;
    NoteSceneChange();
    // An object may arrive already selected, without a selection event reaching this canvas, so it
    // joins the selection here.
    if (object->IsSelected() && std::find(m_SelectedObjects.begin(), m_SelectedObjects.end(),
                                          object) == m_SelectedObjects.end())
    {
        m_SelectedObjects.push_back(object);
    }
    m_ViewChanged = true;
}

// Takes a living object off the canvas and gives back its reference. OnObjectDeletedEvent does the
// same clearing for an object under destruction, but without calling it.
void kbBaseCanvas::RemoveObject(kbCanvasObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return;
    }
    object->RemoveReference(this);
    ForgetStamp(object);
    m_Index.Remove(object);
    ++m_ListVersion;
    NoteSceneChange();
    // Any of these lists may hold the pointer, and an entry left behind would dangle once the
    // object is destroyed.
    for (kbObjectWithPropertiesPool* list :
         {&m_Objects, &m_VisibleObjects, &m_VisibleDrawObjects, &m_SelectedObjects,
          &m_MovingObjects, &m_ObjectsToArrange})
    {
        Erase(*list, object);
    }
    // Must follow the erasures, since it records the sizes of the shortened lists. Otherwise the
    // next tick would see a shown list that shrank as unknown and repaint everything.
    KeepStampsOverErasure();
    if (m_GrabbedObject == object)
    {
        m_GrabbedObject = nullptr;
    }
    if (m_LastDoubleClicked == object)
    {
        m_LastDoubleClicked = nullptr;
    }
    m_ViewChanged = true;
    m_ForceRefresh = true;
}

void kbBaseCanvas::ForgetStamp(const wxObject* object)
{
    // An entry of m_LiveTold may stay: it is looked up here before it is used.
    m_LiveStamps.erase(object);
    std::erase_if(m_AlwaysLive, [object](const kbCanvasObjectWithProperties* c)
                  { return static_cast<const wxObject*>(c) == object; });
    ++m_StampChanges;
}

// ---- Events of the objects -------------------------------------------------------------------

void kbBaseCanvas::ResetIndex()
{
    m_Index.Reset();
    ++m_ListVersion;
    NoteSceneChange();
}

// The flag makes OnTimer ask for a full refresh at each tick for as long as it is set; the counter
// only climbs, so a remembered value can be compared with it.
void kbBaseCanvas::NoteSceneChange()
{
    m_SceneChanged = true;
    ++m_SceneVersion;
}

// Updates the index and the scene version but leaves m_SceneChanged alone, so this call by itself
// does not make the next tick refresh the whole window.
void kbBaseCanvas::NoteGeometryChange(kbCanvasObjectWithProperties& object)
{
    m_Index.Moved(object);
    ++m_SceneVersion;
}

// Which property changed is not looked at: each such event leads to a full repaint.
void kbBaseCanvas::OnPropertyChangedEvent(wxCommandEvent&)
{
    NoteSceneChange();
    m_ViewChanged = true;
    m_ForceRefresh = true;
}

void kbBaseCanvas::OnObjectSelectedEvent(wxCommandEvent& event)
{
    NoteSceneChange();
    m_ViewChanged = true;
    m_ForceRefresh = true;
    // A source of another type gives null and stays out of the selection, though the repaint is
    // still asked for. A second event for the same object adds no second entry.
    auto* object = dynamic_cast<kbObjectWithProperties*>(event.GetEventObject());
    if (object != nullptr && std::find(m_SelectedObjects.begin(), m_SelectedObjects.end(),
                                       object) == m_SelectedObjects.end())
    {
        m_SelectedObjects.push_back(object);
    }
}

void kbBaseCanvas::OnObjectDeselectedEvent(wxCommandEvent& event)
{
    NoteSceneChange();
    m_ViewChanged = true;
    m_ForceRefresh = true;
    Erase(m_SelectedObjects, event.GetEventObject());
}

void kbBaseCanvas::OnObjectDeletedEvent(wxCommandEvent& event)
{
    NoteSceneChange();
    // The object is half destroyed: compare addresses only, never ask it anything.
    const wxObject* gone = event.GetEventObject();
    ForgetStamp(gone);
    m_Index.Remove(gone);
    ++m_ListVersion;
    for (kbObjectWithPropertiesPool* list :
         {&m_Objects, &m_VisibleObjects, &m_VisibleDrawObjects, &m_SelectedObjects,
          &m_MovingObjects, &m_ObjectsToArrange})
    {
        Erase(*list, gone);
    }
    KeepStampsOverErasure();
    if (static_cast<const wxObject*>(m_GrabbedObject) == gone)
    {
        m_GrabbedObject = nullptr;
    }
    if (static_cast<const wxObject*>(m_LastDoubleClicked) == gone)
    {
        m_LastDoubleClicked = nullptr;
    }
    m_ViewChanged = true;
    m_ForceRefresh = true;
}

// ---- View ----------------------------------------------------------------------------------

void kbBaseCanvas::OnTimer(wxTimerEvent& event)
{
    m_TickTime += event.GetTimer().GetInterval();
    if (m_TickTime >= kTimerIntervalMs)
    {
        m_TickTime = 0;
    }
    bool moved = false;
    // Each value is stepped, without leaving the loop at the first that moved, or zoom and centre
    // would not advance together. Step is true on its last step too, so the final position also
    // gets its repaint.
    for (kbAnimatedValue* v : m_AnimatedValues)
    {
        if (v->Step(event))
        {
            moved = true;
        }
    }
    // A view or scene change that no paint has taken up yet keeps asking for one.
    const bool full = moved || m_ForceRefresh || m_ViewChanged || m_SceneChanged;
    m_ForceRefresh = false;
    // The animations were stepped above, so they run on while the canvas is hidden.
    if (!IsShownOnScreen())
    {
        // Shown again, the toolkit paints it whole.
        return;
    }
    // Called even before a full refresh, to bring the stamps up to date. With full set it asks for
    // no rectangles, as the Refresh below covers the window.
    RefreshChangedObjects(full);
    if (full)
    {
        ++m_FullRefreshes;
        Refresh(false);
    }
}

void kbBaseCanvas::KeepStampsOverErasure()
{
    // Taking an object out leaves the others' stamps as good as they were.
    if (m_StampsValid)
    {
        m_StampedLists = GetShownKey();
    }
}

// A quick fingerprint of the two shown lists: version, sizes and buffer addresses, not contents.
// Code that swaps an entry in place must therefore raise m_VisibleVersion, or the stamps would
// pass for current.
kbBaseCanvas::ShownKey kbBaseCanvas::GetShownKey() const
{
    return {m_VisibleVersion, m_VisibleObjects.size(), m_VisibleDrawObjects.size(),
            m_VisibleObjects.data(), m_VisibleDrawObjects.data()};
}

void kbBaseCanvas::NoteLiveChange(kbCanvasObjectWithProperties& object)
{
    // Only shown objects are recorded: the others are asked when they come into view.
    const auto it = m_LiveStamps.find(static_cast<const wxObject*>(&object));
    if (it != m_LiveStamps.end() && !it->second.told)
    {
        // The flag keeps an object that reports ten times between two ticks from being listed ten
        // times.
        it->second.told = true;
        m_LiveTold.push_back(&object);
    }
}

void kbBaseCanvas::RefreshLive(const kbCanvasObjectWithProperties& object)
{
    ++m_PartialRefreshes;
    // Only marks the area; the drawing follows in a later paint event, which OnPaint can then
    // treat as partial.
    RefreshRect(GetDamageRect(object), false);
}

bool kbBaseCanvas::RefreshChangedObjects(bool all)
{
    // The zoom an animation will end at, not the current one. Stamps are thus renewed once when a
    // zoom starts, instead of at each tick while the current value moves.
    const float zoom = m_Zoom.GetFinalValue();
    // Comes before the test below because it can declare the stamps invalid.
    PrepareStamps(zoom);
    if (!m_StampsValid || GetShownKey() != m_StampedLists)
    {
        // The lists changed under the stamps (or they were dropped): what each shown object
        // looks like now is not known, so all of it is painted again. A view change waiting
        // for its paint takes them with the visible objects it collects.
        const bool changed = m_ViewChanged || TakeShownStamps(true);
        // With all set, OnTimer refreshes the window itself.
        if (!all)
        {
            ++m_FullRefreshes;
            Refresh(false);
        }
        return changed;
    }
    return TakeToldStamps(all);
}

bool kbBaseCanvas::TakeToldStamps(bool all)
{
    const float zoom = m_Zoom.GetFinalValue();
    bool changed = false;
    std::vector<kbCanvasObjectWithProperties*> told;
    // Swapped out first: an object asked for its stamp below may report a change, and appending to
    // the vector being walked would break the loop.
    told.swap(m_LiveTold);
    for (kbCanvasObjectWithProperties* c : told)
    {
        // Gone or out of view since it told: its address may be another object's by now.
        const auto it = m_LiveStamps.find(static_cast<const wxObject*>(c));
        if (it == m_LiveStamps.end() || !it->second.told)
        {
            continue;
        }
        // Cleared before the object is asked, so that a change it reports meanwhile is listed
        // again for the next tick.
        it->second.told = false;
        const std::uint64_t stamp = c->GetLiveStamp(zoom, m_DetailOption);
        const std::uint64_t was = it->second.stamp;
        if (stamp == was)
        {
            continue;
        }
        it->second.stamp = stamp;
        ++m_StampChanges;
        // Without this an object that is no longer always live would go on being refreshed at each
        // tick.
        if (was == kbCanvasObjectWithProperties::AlwaysLive)
        {
            std::erase(m_AlwaysLive, c);
        }
        if (stamp == kbCanvasObjectWithProperties::AlwaysLive)
        {
            m_AlwaysLive.push_back(c); // refreshed below
            continue;
        }
        changed = true;
        if (!all)
        {
            RefreshLive(*c);
        }
    }
    // The vector is kept for the next tick, unless an object told while it was asked.
    told.clear();
    if (m_LiveTold.empty())
    {
        m_LiveTold.swap(told);
    }
    // These are refreshed at each tick whether they reported anything or not, so the result is
    // true while one of them is shown.
    for (const kbCanvasObjectWithProperties* c : m_AlwaysLive)
    {
        changed = true;
        if (!all)
        {
            RefreshLive(*c);
        }
    }
    return changed;
}

// Rebuilds the stamps from the visible lists. Records of objects no longer shown fall away with
// the old map.
bool kbBaseCanvas::TakeShownStamps(bool all)
{
    const float zoom = m_Zoom.GetFinalValue();
    PrepareStamps(zoom);
    std::unordered_map<const wxObject*, LiveRecord> old;
    old.swap(m_LiveStamps);
    m_LiveStamps.reserve(m_VisibleObjects.size() + m_VisibleDrawObjects.size());
    // No report of a shown object is lost: its old record still has told set, which makes the loop
    // below ask it again.
    m_LiveTold.clear();
    m_AlwaysLive.clear();
    bool changed = false;
    for (const kbObjectWithPropertiesPool* list : {&m_VisibleObjects, &m_VisibleDrawObjects})
    {
        for (kbObjectWithProperties* o : *list)
        {
            // The visible lists hold canvas objects only.
            auto* c = static_cast<kbCanvasObjectWithProperties*>(o);
            const wxObject* key = c;
            const auto was = old.find(key);
            const bool known = was != old.end();
            // One that was shown and told nothing since has the stamp it had: a repaint of
            // 100,000 asks only those that come into view.
            const std::uint64_t stamp = known && !was->second.told
                                            ? was->second.stamp
                                            : c->GetLiveStamp(zoom, m_DetailOption);
            // An object in both lists is handled at its first appearance only, so it cannot enter
            // m_AlwaysLive twice.
            if (!m_LiveStamps.try_emplace(key, LiveRecord{stamp, false}).second)
            {
                continue;
            }
            // An object new to the view raises this counter but, unless it is always live, does
            // not make the result true: it has no earlier stamp to differ from.
            if (!known || was->second.stamp != stamp)
            {
                ++m_StampChanges;
            }
            if (stamp == kbCanvasObjectWithProperties::AlwaysLive)
            {
                m_AlwaysLive.push_back(c);
                changed = true;
            }
            else if (known && was->second.stamp != stamp)
            {
                // Drawn as it was before the collection: the paint at hand may be partial.
                changed = true;
                if (!all)
                {
                    RefreshLive(*c);
                }
            }
        }
    }
    m_StampedLists = GetShownKey();
    m_StampsValid = true;
    return changed;
}

void kbBaseCanvas::PrepareStamps(float zoom)
{
    if (zoom != m_StampZoom || m_DetailOption != m_StampDetail)
    {
        // Stamps stand for what is drawn at one zoom: those of another are no guide.
        m_LiveStamps.clear();
        m_LiveTold.clear();
        m_AlwaysLive.clear();
        // The next collection finds no old records and asks each shown object afresh.
        m_StampsValid = false;
        m_StampZoom = zoom;
        m_StampDetail = m_DetailOption;
        ++m_StampChanges;
    }
}

// Gives the recorded stamp if there is one for this zoom and detail, even when the object has
// reported a change not yet taken up. Objects out of view, or another zoom, are asked directly.
std::uint64_t kbBaseCanvas::GetKnownLiveStamp(kbCanvasObjectWithProperties& object, float zoom)
{
    if (zoom == m_StampZoom && m_DetailOption == m_StampDetail)
    {
        const auto it = m_LiveStamps.find(static_cast<const wxObject*>(&object));
        if (it != m_LiveStamps.end())
        {
            return it->second.stamp;
        }
    }
    return object.GetLiveStamp(zoom, m_DetailOption);
}

// The area to repaint for an object: its box widened on each side by its longer edge. One of 100
// by 40 centred on 0, 0 gets a margin of 100 and so spans -150 to 150 across and -120 to 120 down,
// before conversion to pixels.
wxRect kbBaseCanvas::GetDamageRect(const kbCanvasObjectWithProperties& object) const
{
    const double w = object.GetWidth();
    const double h = object.GetHeight();
    const double margin = std::max(w, h);
    const double left = object.GetX() + object.GetOffsetX() - w / 2 - margin;
    const double top = object.GetY() + object.GetOffsetY() - h / 2 - margin;
    const wxRealPoint a = CanvasToPixel(left, top);
    const wxRealPoint b = CanvasToPixel(left + w + 2 * margin, top + h + 2 * margin);
    // Rounded outwards with two pixels to spare, so that edges between pixels stay inside; min and
    // max keep the rectangle proper whichever corner comes first.
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x))) - 2;
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y))) - 2;
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x))) + 2;
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y))) + 2;
    // An object wholly outside the window yields an empty rectangle.
    return wxRect(x0, y0, x1 - x0, y1 - y0).Intersect(wxRect(GetClientSize()));
}

// In a partial paint, picks the objects whose damage rectangle meets the paint box, in list order
// so that overlaps stack as before. It uses the same rectangle as RefreshLive, so neighbours
// reaching into the area are painted again too.
kbObjectWithPropertiesPool
kbBaseCanvas::GetObjectsToPaint(const kbObjectWithPropertiesPool& list) const
{
    if (!m_PartialPaint)
    {
        return list;
    }
    kbObjectWithPropertiesPool painted;
    for (kbObjectWithProperties* o : list)
    {
        auto* c = dynamic_cast<kbCanvasObjectWithProperties*>(o);
        if (c != nullptr && GetDamageRect(*c).Intersects(m_PaintBox))
        {
            painted.push_back(o);
        }
    }
    return painted;
}

void kbBaseCanvas::RequestRedraw(wxSizeEvent& event)
{
    m_ViewChanged = true;
    NoteSceneChange();
    // Lets the panel's default size handling run as well.
    event.Skip();
}

// Zoom counts canvas units per pixel: a window 800 pixels wide shows 1600 units at zoom 2, so a
// larger value shows more.
wxRealPoint kbBaseCanvas::GetViewSize()
{
    const wxSize size = GetClientSize();
    return wxRealPoint(size.x * static_cast<double>(m_Zoom.m_Current),
                       size.y * static_cast<double>(m_Zoom.m_Current));
}

wxRealPoint kbBaseCanvas::PixelToCanvas(double px, double py) const
{
    const wxSize size = GetClientSize();
    return kbCanvasGeometry::PixelToCanvas(px, py, size.x, size.y, m_ViewX.m_Current,
                                           m_ViewY.m_Current, m_Zoom.m_Current);
}

wxRealPoint kbBaseCanvas::CanvasToPixel(double x, double y) const
{
    const wxSize size = GetClientSize();
    return kbCanvasGeometry::CanvasToPixel(x, y, size.x, size.y, m_ViewX.m_Current,
                                           m_ViewY.m_Current, m_Zoom.m_Current);
}

void kbBaseCanvas::SetZoom(float zoom, int ms)
{
    zoom = kbCanvasGeometry::ClampZoom(zoom, m_Scale);
    // Compared after clamping, so asking to go beyond a limit already reached changes nothing.
    if (zoom == m_Zoom.m_Current)
    {
        return;
    }
    m_Zoom.AnimateTo(zoom, ms);
    m_ViewChanged = true;
    // A jump is never drawn from the transition bitmap: nothing to render.
    if (ms != 0)
    {
        RenderTransition();
    }
}

// Offsets count from where the view is now, not from a pending target: two animated scrolls of
// 100, the second begun when the first has covered 40, end at 140.
void kbBaseCanvas::ScrollBy(float dx, float dy, int ms)
{
    if (ms == 0)
    {
        m_ViewX.Set(m_ViewX.m_Current + dx);
        m_ViewY.Set(m_ViewY.m_Current + dy);
    }
    else
    {
        m_ViewX.AnimateTo(m_ViewX.m_Current + dx, ms);
        m_ViewY.AnimateTo(m_ViewY.m_Current + dy, ms);
    }
    m_ViewChanged = true;
}

void kbBaseCanvas::ZoomToFit()
{
    if (m_Objects.empty())
    {
        m_ViewX.Set(0.0F);
        m_ViewY.Set(0.0F);
        m_Zoom.Set(1.0F);
        return;
    }
    // A one-shot request: it switches m_FitAll off for this fit and then clears itself.
    if (m_FitReset)
    {
        m_FitAll = false;
        m_FitReset = false;
    }
    const wxSize size = GetClientSize();
    const kbCanvasGeometry::Fit fit = kbCanvasGeometry::FitObjects(
        m_Objects, m_FitAll, size.x, size.y, m_Zoom.m_Current, m_Scale);
    m_ViewX.AnimateTo(static_cast<float>(fit.centreX), 400);
    m_ViewY.AnimateTo(static_cast<float>(fit.centreY), 400);
    // Needed here because SetZoom returns without setting it when the zoom already fits.
    m_ViewChanged = true;
    // Comes last, so that the centre already has its new targets when SetZoom calls
    // RenderTransition.
    SetZoom(fit.zoom, 400);
}

void kbBaseCanvas::CenterOnObject(kbCanvasObjectWithProperties* object)
{
    if (object == nullptr)
    {
        return;
    }
    m_ViewX.Set(static_cast<float>(object->GetX()));
    m_ViewY.Set(static_cast<float>(object->GetY()));
    m_ViewChanged = true;
    // A smaller zoom shows the object larger, and the duration of 0 makes it a jump without a
    // transition.
    SetZoom(kMinZoom / m_Scale, 0);
}

bool kbBaseCanvas::IsAnimating() const
{
    return std::any_of(m_AnimatedValues.begin(), m_AnimatedValues.end(),
                       [](const kbAnimatedValue* v) { return v->IsRunning(); });
}

void kbBaseCanvas::OnPaint(wxPaintEvent&)
{
    if (!IsShownOnScreen())
    {
        // A paint handler has to create a paint context even when it draws nothing, or the
        // platform may keep sending paint events.
        wxPaintDC dc(this);
        return;
    }
    wxBufferedPaintDC dc(this);
    wxGraphicsContext* gc = wxGraphicsContext::Create(dc);
    if (gc == nullptr)
    {
        wxFAIL_MSG("gc != 0");
        return;
    }
    // A refresh of damaged areas paints only them: the rest of the window keeps its pixels.
    const wxRect box = GetUpdateRegion().GetBox();
    // Only the bounding box of the damage counts, so two small areas in opposite corners repaint
    // nearly everything between them. An empty box is treated as a full paint.
    m_PartialPaint = !box.IsEmpty() && !box.Contains(wxRect(GetClientSize()));
    m_PaintBox = box;
    if (m_PartialPaint)
    {
        gc->Clip(box.x, box.y, box.width, box.height);
    }
    // The box and the partial flag must be set by now, as GetObjectsToPaint reads both.
    PaintView(gc, m_Zoom.m_Current);
    if (!m_PartialPaint)
    {
        // This paint shows all that was asked for, the rebuilt cache included.
        m_ForceRefresh = false;
    }
    // Reset so that GetObjectsToPaint returns the complete list when called outside a paint.
    m_PartialPaint = false;
    // Has to go before dc does: it draws into the buffer that dc copies to the window on its
    // destruction.
    delete gc;
}

void kbBaseCanvas::PaintView(wxGraphicsContext*, float) {}

void kbBaseCanvas::RenderScene(wxGraphicsContext*, float, double, double, double, double,
                               const kbObjectWithPropertiesPool&, const kbObjectWithPropertiesPool&)
{
}

void kbBaseCanvas::OnObjectDoubleClick(kbCanvasObjectWithProperties*) {}

void kbBaseCanvas::OnObjectRightClick(kbCanvasObjectWithProperties*) {}

void kbBaseCanvas::OnCanvasButton(int) {}

bool kbBaseCanvas::TraceUpdate()
{
    std::fputs("Updating MEM DC\n", stdout);
    // Gets the line out at once even when stdout is a pipe.
    std::fflush(stdout);
    return true;
}

void kbBaseCanvas::ApplyViewTransform(wxGraphicsContext* gc, float zoom, double width,
                                      double height, double centreX, double centreY)
{
    // A zoom of zero would divide by zero below.
    if (gc == nullptr || zoom == 0.0F)
    {
        return;
    }
    // The calls act on a point in reverse order: move the centre to the origin, scale, then shift
    // to the middle of the window. With width 800, zoom 2 and centreX 100, canvas x 300 lands at
    // (300 - 100) / 2 + 400 = 500.
    gc->Translate(width / 2, height / 2);
    gc->Scale(1.0 / zoom, 1.0 / zoom);
    gc->Translate(-centreX, -centreY);
}
