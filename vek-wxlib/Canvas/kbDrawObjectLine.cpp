/*
 * Draws and edits a straight line stored as centre, length and rotation. The two ends are not
 * stored: GetEndA and GetEndB work them out for the hit test and the drag, and DragHandle turns
 * the moved ends back into the three stored values. UpdateShape derives the box from length and
 * angle.
 */
#include "Canvas/kbDrawObjectLine.h"

#include <cmath>

#include <wx/graphics.h>
#include <wx/pen.h>
#include <wx/translation.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectLine, kbDrawObject);

kbDrawObjectLine::kbDrawObjectLine(kbPropertyGridLink* ownerGrid) : kbDrawObject(ownerGrid)
{
    m_Color.Init(this, _("Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_Color);
    m_LineWeight.Init(this, _("Line Weigth"), wxString(), 0, 3);
    m_LineWeight.SetRange(1, 30);
    AddProperty(&m_LineWeight);
    m_Length.Init(this, _("Length"), wxString(), 0, 200.0F);
    AddProperty(&m_Length);
    m_Rotation.Init(this, _("Rotation"), wxString(), 0, 0.0F);
    AddProperty(&m_Rotation);
    m_Type.SetValue(_("Line"));
    m_Name.SetValue(_("New Line"));
    m_Length.m_Flags = kbPROP_TELL_OWNER;
    m_Rotation.m_Flags = kbPROP_TELL_OWNER;
}

kbObjectWithProperties* kbDrawObjectLine::Create(void*)
{
    return new kbDrawObjectLine();
}

kbDrawObject* kbDrawObjectLine::CreateSameKind()
{
    return new kbDrawObjectLine();
}

void kbDrawObjectLine::OnPropertyChanged(const wxString&)
{
    UpdateShape();
}

// Half the length back from the centre: at (100, 100) with length 200 and an angle of 0, this end
// is (0, 100) and the other (200, 100).
wxRealPoint kbDrawObjectLine::GetEndA() const
{
    const float t = Angle();
    const double half = m_Length.GetValue() / 2.0;
    return wxRealPoint(GetX() - std::cos(t) * half, GetY() - std::sin(t) * half);
}

wxRealPoint kbDrawObjectLine::GetEndB() const
{
    const float t = Angle();
    const double half = m_Length.GetValue() / 2.0;
    return wxRealPoint(GetX() + std::cos(t) * half, GetY() + std::sin(t) * half);
}

void kbDrawObjectLine::UpdateShape()
{
    const float t = Angle();
    const float length = m_Length.GetValue();
    // The products keep their signs: length 200 at -30 degrees passes about 173.2 and -100.
    SetSize(std::cos(t) * length, std::sin(t) * length, false);
}

bool kbDrawObjectLine::HitTest(double x, double y)
{
    const wxRealPoint a = GetEndA();
    const wxRealPoint b = GetEndB();
    // One undo list per handle, in the same order. The position is in both because moving one end
    // also moves the centre.
    if (HitHandles(x, y, {a, b},
                   {{&m_Length, &m_Rotation, &m_Position}, {&m_Length, &m_Rotation, &m_Position}}))
    {
        return true;
    }
    return IsNearSegment(x, y, 20, a.x, a.y, b.x, b.y);
}

void kbDrawObjectLine::DragHandle(double x, double y)
{
    // Both ends are taken before any property is set, since they depend on all three values
    // written below.
    wxRealPoint a = GetEndA();
    wxRealPoint b = GetEndB();
    if (m_DraggedHandle == 1)
    {
        a = wxRealPoint(x, y);
    }
    else if (m_DraggedHandle == 2)
    {
        b = wxRealPoint(x, y);
    }
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double angle = std::atan(dy / dx);
    // Ends closer than 50 still give a length of 50 about their midpoint: 20 apart, the line
    // reaches 15 beyond each.
    const double length = std::max(std::hypot(dx, dy), 50.0);
    // Ends on the same point give 0 / 0, which is not a number, and the line stays as it was. A
    // vertical line passes: the infinite quotient gives 90 or -90 degrees.
    if (std::isnan(angle) || std::isnan(length))
    {
        return;
    }
    // Ends at (0, 0) and (60, 80) give the centre (30, 40), a rotation of about 53.13 and a length
    // of 100.
    m_Position.SetValue(static_cast<float>(a.x + dx / 2), 0);
    m_Position.SetValue(static_cast<float>(a.y + dy / 2), 1);
    m_Rotation.SetValue(static_cast<float>(angle / 3.141592653589793 * 180));
    m_Length.SetValue(static_cast<float>(length));
    FinishHandleDrag();
}

void kbDrawObjectLine::RotateQuarter()
{
    m_Rotation.SetValue(static_cast<float>(QuarterTurn(m_Rotation.GetValue())));
    UpdateShape();
}

void kbDrawObjectLine::DrawObject(wxGraphicsContext* gc, float)
{
    const double b = GetBorderWidth();
    const double half = m_Length.GetValue() / 2.0;
    gc->PushState();
    gc->Translate(GetWidth() / 2 - b, GetHeight() / 2 - b);
    // Degrees to radians. The line is then drawn flat about the origin, and its handles share the
    // turned frame, so they land on the ends.
    gc->Rotate(m_Rotation.GetValue() / 57.29578F);
    gc->SetPen(wxPen(OutlineColour(m_Color.GetValue()), static_cast<int>(m_LineWeight.GetValue()),
                     wxPENSTYLE_SOLID));
    gc->StrokeLine(-half, 0, half, 0);
    if (IsSelected())
    {
        DrawDecorations(gc, 0, 0, {wxRealPoint(-half, 0), wxRealPoint(half, 0)});
    }
    gc->PopState();
}
