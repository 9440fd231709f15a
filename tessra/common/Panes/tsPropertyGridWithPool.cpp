#include "Panes/tsPropertyGridWithPool.h"

#include <wx/dc.h>
#include <wx/pen.h>

#include "Controls/kbRendererNative.h"
#include "Object/kbObjectEvents.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"


tsPropertyGridWithPool::tsPropertyGridWithPool(wxWindow* parent, kbPool* pool)
    : kbPropertyGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER,
                     "wxPropertyGrid"),
      m_Pool(pool)
{
    // The base grid sets its own window style; keep the centred splitter asked for here.
    SetWindowStyleFlag(GetWindowStyleFlag() | wxPG_SPLITTER_AUTO_CENTER);
    Bind(kbEVT_POOL_CHANGED, &tsPropertyGridWithPool::OnPoolChanged, this);
    if (m_Pool != nullptr)
    {
        m_Pool->AddReference(this);
    }
    m_Renderer = new kbRendererNative();
    m_PreviousRenderer = wxRendererNative::Set(m_Renderer);
}

tsPropertyGridWithPool::~tsPropertyGridWithPool()
{
    if (m_Pool != nullptr)
    {
        m_Pool->RemoveReference(this);
    }
    if (gPropertyGrid == this)
    {
        gPropertyGrid = nullptr;
    }
    // Hand the program its old renderer back while ours is still the current one; otherwise a
    // later grid holds ours as its previous one, so it must stay alive.
    if (&wxRendererNative::Get() == m_Renderer)
    {
        delete wxRendererNative::Set(m_PreviousRenderer);
    }
}

void tsPropertyGridWithPool::AddObject(kbObjectWithProperties* object)
{
    if (m_UpdateFrozen)
    {
        return;
    }
    kbPropertyGrid::AddObject(object);
}

bool tsPropertyGridWithPool::RemoveObject(kbObjectWithProperties* object, bool unregister)
{
    if (m_UpdateFrozen)
    {
        return false;
    }
    return kbPropertyGrid::RemoveObject(object, unregister);
}

void tsPropertyGridWithPool::BeginPoolUpdate()
{
    m_UpdateFrozen = true;
}

void tsPropertyGridWithPool::EndPoolUpdate()
{
    m_UpdateFrozen = false;
    // Emptying the grid leaves the old objects; the selected ones are shown again.
    ClearObjects();
    if (m_Pool != nullptr)
    {
        for (kbObjectWithProperties* object : m_Pool->GetObjects())
        {
            if (object != nullptr && object->IsSelected())
            {
                AddObject(object);
            }
        }
    }
}

void tsPropertyGridWithPool::OnPoolChanged(wxCommandEvent& event)
{
    switch (event.GetInt())
    {
    case kbPOOL_BEGIN_UPDATE:
        BeginPoolUpdate();
        break;
    case kbPOOL_END_UPDATE:
        EndPoolUpdate();
        break;
    default:
        // Additions, removals and clearing: a deleted shown object leaves through the base
        // grid's handling of its deletion event.
        break;
    }
}

std::array<wxPoint, 3> tsPropertyGridWithPool::ChevronPoints(int x0, int y0, int d, bool expanded)
{
    if (expanded)
    {
        return {wxPoint(x0 + d, y0 + d), wxPoint(x0 + 2 * d, y0 + 2 * d),
                wxPoint(x0 + 3 * d, y0 + d)};
    }
    return {wxPoint(x0 + 2 * d, y0 + d), wxPoint(x0 + 3 * d, y0 + 2 * d),
            wxPoint(x0 + 2 * d, y0 + 3 * d)};
}

void tsPropertyGridWithPool::DrawExpanderButton(wxDC& dc, const wxRect& rect,
                                                wxPGProperty* property) const
{
    dc.SetPen(wxPen(m_ExpanderColour, 3, wxPENSTYLE_SOLID));
    const int x0 = rect.x + m_gutterWidth;
    const int y0 = rect.y + m_buttonSpacingY;
    const int d = m_iconWidth / 3;
    const bool expanded =
        property != nullptr && property->GetChildCount() > 0 && property->IsExpanded();
    const std::array<wxPoint, 3> points = ChevronPoints(x0, y0, d, expanded);
    dc.DrawLine(points[0], points[1]);
    dc.DrawLine(points[1], points[2]);
}
