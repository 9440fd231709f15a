/*
 * Keeps a rectangle as a set of properties and draws, picks and resizes it from their values. The
 * constructor registers the properties; picking and handle dragging pass them to box helpers
 * inherited from the base class. A change of width or length comes back by name through
 * OnPropertyChanged, which calls UpdateShape to set the base size. DrawObject centres on that size
 * and draws in the rectangle's own rotated coordinates.
 */
#include "Canvas/kbDrawObjectRectangle.h"

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/translation.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectRectangle, kbDrawObject);

kbDrawObjectRectangle::kbDrawObjectRectangle(kbPropertyGridLink* ownerGrid)
    : kbDrawObject(ownerGrid)
{
    m_Color.Init(this, _("Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_Color);
    m_FillColor.Init(this, _("Fill Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_FillColor);
    m_LineWeight.Init(this, _("Line Weigth"), wxString(), 0, 1);
    m_LineWeight.SetRange(1, 30);
    AddProperty(&m_LineWeight);
    // Width and Length tell the owner of a change because the base size has to follow them; the
    // other values are simply read again at the next drawing.
    m_Width.Init(this, _("Width"), wxString(), kbPROP_TELL_OWNER, 200.0F);
    AddProperty(&m_Width);
    m_Length.Init(this, _("Length"), wxString(), kbPROP_TELL_OWNER, 200.0F);
    AddProperty(&m_Length);
    m_Rotation.Init(this, _("Rotation"), wxString(), 0, 0.0F);
    AddProperty(&m_Rotation);
    m_RoundingRadius.Init(this, _("Rounding Radius"), wxString(), 0, 0);
    m_RoundingRadius.SetRange(0, 1000);
    AddProperty(&m_RoundingRadius);
    m_Type.SetValue(_("Rectangle"));
    m_Name.SetValue(_("New Rectangle"));
}

kbObjectWithProperties* kbDrawObjectRectangle::Create(void*)
{
    return new kbDrawObjectRectangle();
}

kbDrawObject* kbDrawObjectRectangle::CreateSameKind()
{
    return new kbDrawObjectRectangle();
}

void kbDrawObjectRectangle::OnPropertyChanged(const wxString& name)
{
    if (name == "Object_InformationWidth" || name == "Object_InformationLength")
    {
        UpdateShape();
    }
}

void kbDrawObjectRectangle::UpdateShape()
{
    SetSize(m_Width.GetValue(), m_Length.GetValue(), false);
}

bool kbDrawObjectRectangle::HitTest(double x, double y)
{
    return HitBox(x, y, m_Width, m_Length, m_Rotation);
}

void kbDrawObjectRectangle::DragHandle(double x, double y)
{
    DragBox(x, y, m_Width, m_Length, m_Rotation);
}

void kbDrawObjectRectangle::RotateQuarter()
{
    m_Rotation.SetValue(static_cast<float>(QuarterTurn(m_Rotation.GetValue())));
    UpdateShape();
}

void kbDrawObjectRectangle::DrawObject(wxGraphicsContext* gc, float)
{
    const double b = GetBorderWidth();
    const double w = m_Width.GetValue();
    const double l = m_Length.GetValue();
    gc->PushState();
    gc->Translate(GetWidth() / 2 - b, GetHeight() / 2 - b);
    // Degrees become radians as a share of a full turn: 90 / 360 * 6.283 is about 1.571. The
    // translation comes first, so the turn is about the centre.
    gc->Rotate(m_Rotation.GetValue() / 360.0 * 6.283185307179586);
    gc->SetPen(wxPen(OutlineColour(m_Color.GetValue()), static_cast<int>(m_LineWeight.GetValue()),
                     wxPENSTYLE_SOLID));
    gc->SetBrush(wxBrush(m_FillColor.GetValue(), wxBRUSHSTYLE_SOLID));
    if (m_RoundingRadius.GetValue() == 0)
    {
        gc->DrawRectangle(-w / 2, -l / 2, w, l);
    }
    else
    {
        gc->DrawRoundedRectangle(-w / 2, -l / 2, w, l, m_RoundingRadius.GetValue());
    }
    // Drawn before PopState so that the marks turn with the rectangle.
    DrawBoxMarks(gc, w, l);
    gc->PopState();
}
