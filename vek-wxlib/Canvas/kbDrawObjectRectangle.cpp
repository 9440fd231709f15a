#include "Canvas/kbDrawObjectRectangle.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/translation.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectRectangle, kbDrawObject);

namespace
{
constexpr double kPi = 3.141592653589793;
}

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

void kbDrawObjectRectangle::BoxHandles(double x, double y, float width, float length,
                                       float rotation, wxRealPoint& resize, wxRealPoint& turn)
{
    const float t = rotation / 57.29578F;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double hw = std::trunc(width / 2);
    const double hl = std::trunc(length / 2);
    resize = wxRealPoint(x + c * hw + s * hl, y + s * hw - c * hl);
    turn = wxRealPoint(x - c * hw + s * hl, y - s * hw - c * hl);
}

bool kbDrawObjectRectangle::BoxContains(double px, double py, double x, double y, float width,
                                        float length, float rotation)
{
    const float t = rotation / 57.29578F;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const int hw = static_cast<int>(width / 2);
    const int hl = static_cast<int>(length / 2);
    if (!IsNearSegment(px, py, hl, x - c * hw, y - s * hw, x + c * hw, y + s * hw))
    {
        return false;
    }
    const float phi = (rotation + 180) / 57.29578F;
    return IsNearSegment(px, py, hw, x + std::sin(phi) * hl, y - std::cos(phi) * hl,
                         x - std::sin(phi) * hl, y + std::cos(phi) * hl);
}

bool kbDrawObjectRectangle::BoxDrag(int handle, double px, double py, double x, double y,
                                    float& width, float& length, float& rotation)
{
    const float u = static_cast<float>(px - x);
    const float v = static_cast<float>(py - y);
    float a0 = -std::atan(u / v);
    if (v >= 0)
    {
        a0 += static_cast<float>(kPi);
    }
    if (handle == 1)
    {
        const float d = std::sqrt(u * u + v * v);
        const float a = a0 - rotation / 57.29578F;
        const float newLength = 2 * d * std::cos(a);
        const float newWidth = 2 * d * std::sin(a);
        if (std::isnan(newLength) || std::isnan(newWidth))
        {
            return false;
        }
        length = std::max(5.0F, newLength);
        width = std::max(5.0F, newWidth);
        return true;
    }
    if (handle == 2)
    {
        const float turned = static_cast<float>((a0 + std::atan(width / length)) / kPi * 180);
        if (std::isnan(turned))
        {
            return false;
        }
        rotation = turned;
    }
    return true;
}

bool kbDrawObjectRectangle::HitTest(double x, double y)
{
    wxRealPoint resize;
    wxRealPoint turn;
    BoxHandles(GetX(), GetY(), m_Width.GetValue(), m_Length.GetValue(), m_Rotation.GetValue(),
               resize, turn);
    if (HitHandles(x, y, {resize, turn}, {{&m_Width, &m_Length}, {&m_Rotation}}))
    {
        return true;
    }
    return BoxContains(x, y, GetX(), GetY(), m_Width.GetValue(), m_Length.GetValue(),
                       m_Rotation.GetValue());
}

void kbDrawObjectRectangle::DragHandle(double x, double y)
{
    float width = m_Width.GetValue();
    float length = m_Length.GetValue();
    float rotation = m_Rotation.GetValue();
    if (!BoxDrag(m_DraggedHandle, x, y, GetX(), GetY(), width, length, rotation))
    {
        return;
    }
    m_Length.SetValue(length);
    m_Width.SetValue(width);
    m_Rotation.SetValue(rotation);
    FinishHandleDrag();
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
    if (IsSelected())
    {
        DrawDecorations(gc, 0, 0, {wxRealPoint(w / 2, -l / 2), wxRealPoint(-w / 2, -l / 2)});
        gc->StrokeLine(-w / 2 - 8, -l / 2 - 3, -w / 2 - 4, -l / 2 - 4);
        gc->StrokeLine(-w / 2 - 1, -l / 2, -w / 2 - 3, -l / 2 - 4);
    }
    gc->PopState();
}
