/*
 * Draws, hit-tests and resizes a circle centred on the object's position. The radius property is
 * the source of its geometry: UpdateShape turns it into a square box of twice the radius, HitTest
 * measures from the centre, and DragHandle writes a new radius. A drag ends in FinishHandleDrag,
 * which brings the box up to date and tells the listeners.
 */
#include "Canvas/kbDrawObjectCircel.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/translation.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectCircel, kbDrawObject);

kbDrawObjectCircel::kbDrawObjectCircel(kbPropertyGridLink* ownerGrid) : kbDrawObject(ownerGrid)
{
    m_Color.Init(this, _("Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_Color);
    m_FillColor.Init(this, _("Fill Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_FillColor);
    m_LineWeight.Init(this, _("Line Weigth"), wxString(), 0, 1);
    m_LineWeight.SetRange(1, 30);
    AddProperty(&m_LineWeight);
    m_Radius.Init(this, _("Radius"), wxString(), kbPROP_TELL_OWNER, 100);
    m_Radius.SetRange(0, kMaxRadius);
    AddProperty(&m_Radius);
    m_Type.SetValue(_("Circle"));
    m_Name.SetValue(_("New Circle"));
}

kbObjectWithProperties* kbDrawObjectCircel::Create(void*)
{
    return new kbDrawObjectCircel();
}

kbDrawObject* kbDrawObjectCircel::CreateSameKind()
{
    return new kbDrawObjectCircel();
}

void kbDrawObjectCircel::OnPropertyChanged(const wxString& name)
{
    if (name == "Object_InformationRadius")
    {
        UpdateShape();
    }
}

void kbDrawObjectCircel::UpdateShape()
{
    const float d = 2.0F * static_cast<float>(m_Radius.GetValue());
    SetSize(d, d, false);
}

bool kbDrawObjectCircel::HitTest(double x, double y)
{
    const double r = m_Radius.GetValue();
    // Tested first, so that the handle can also be grabbed from just outside the edge, where the
    // distance test below fails.
    if (HitHandles(x, y, {wxRealPoint(GetX() + r, GetY())}, {{&m_Radius}}))
    {
        return true;
    }
    return std::hypot(x - GetX(), y - GetY()) <= r;
}

// Only the horizontal distance counts: with the centre at x = 500, a pointer at 623.8 gives 123,
// and one at 400 gives -100, which becomes 5. Both limits apply before the cast because a negative
// or too large double has no defined unsigned value.
void kbDrawObjectCircel::DragHandle(double x, double)
{
    // Clamped, never wrapped: a huge drag keeps the largest radius.
    const double wanted = std::max(5.0, std::trunc(x - GetX()));
    m_Radius.SetValue(static_cast<std::uint32_t>(std::min(wanted, double(kMaxRadius))));
    FinishHandleDrag();
}

void kbDrawObjectCircel::DrawObject(wxGraphicsContext* gc, float)
{
    const double r = m_Radius.GetValue();
    const double b = GetBorderWidth();
    gc->SetPen(wxPen(OutlineColour(m_Color.GetValue()), static_cast<int>(m_LineWeight.GetValue()),
                     wxPENSTYLE_SOLID));
    gc->SetBrush(wxBrush(m_FillColor.GetValue(), wxBRUSHSTYLE_SOLID));
    gc->PushState();
    gc->Translate(-b, -b);
    gc->DrawEllipse(0, 0, 2 * r, 2 * r);
    gc->PopState();
    if (IsSelected())
    {
        DrawDecorations(gc, r - b, r - b, {});
        gc->DrawEllipse(2 * r - 7, r - 7, 10, 10);
    }
}
