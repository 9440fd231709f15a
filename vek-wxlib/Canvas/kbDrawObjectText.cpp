/*
 * Draws the object's name as rotated text and takes its box from the measured size of that text.
 * Measuring needs a graphics context, so the size stays zero until MeasureText has run. DrawObject
 * therefore measures first, then calls UpdateShape to copy the result to the base size and the
 * size property, and only then draws. HitTest and RotateQuarter work from the last measurement.
 */
#include "Canvas/kbDrawObjectText.h"

#include <cmath>

#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/translation.h>

wxIMPLEMENT_DYNAMIC_CLASS(kbDrawObjectText, kbDrawObject);

kbDrawObjectText::kbDrawObjectText(kbPropertyGridLink* ownerGrid) : kbDrawObject(ownerGrid)
{
    m_Color.Init(this, _("Color"), wxString(), 0, wxColour(0, 0, 0));
    AddProperty(&m_Color);
    m_FontSize.Init(this, _("Font Size"), wxString(), 0, 20);
    m_FontSize.SetRange(1, 200);
    AddProperty(&m_FontSize);
    m_FontWeight.Init(this, _("Font Weigth"), wxString(), kbPROP_HIDDEN, 2);
    m_FontWeight.SetRange(1, 30);
    AddProperty(&m_FontWeight);
    m_Rotation.Init(this, _("Rotation"), wxString(), 0, 0);
    AddProperty(&m_Rotation);
    m_Type.SetValue(_("Text"));
    m_Name.SetValue(_("New Text"));
    m_Name.m_Flags = kbPROP_COLUMN | kbPROP_TELL_OWNER;
    m_Size.Init(this, _("Size"), false, kbPROP_HIDDEN | kbPROP_NO_UNDO);
    AddProperty(&m_Size);
}

kbDrawObject* kbDrawObjectText::CreateSameKind()
{
    return new kbDrawObjectText();
}

wxFont kbDrawObjectText::MakeFont() const
{
    return wxFont(
        wxFontInfo(static_cast<double>(m_FontSize.GetValue())).Family(wxFONTFAMILY_SWISS).Bold());
}

void kbDrawObjectText::MeasureText(wxGraphicsContext* gc)
{
    if (gc == nullptr)
    {
        return;
    }
    // DrawText relies on this font and colour too, so measuring must come before drawing.
    gc->SetFont(MakeFont(), OutlineColour(m_Color.GetValue()));
    double w = 0;
    double h = 0;
    gc->GetTextExtent(m_Name.GetValue(), &w, &h);
    m_TextWidth = w;
    m_TextHeight = h;
}

void kbDrawObjectText::UpdateShape()
{
    SetSize(static_cast<float>(m_TextWidth), static_cast<float>(m_TextHeight), false);
    m_Size.SetValue(static_cast<float>(m_TextWidth), 0);
    m_Size.SetValue(static_cast<float>(m_TextHeight), 1);
}

bool kbDrawObjectText::HitTest(double x, double y)
{
    // The hit zone reaches half the font size to either side of the text's midline: 20 gives 10,
    // and 1 gives 0.
    const int tolerance = static_cast<int>(m_FontSize.GetValue() / 2);
    const double half = std::trunc(m_TextWidth / 2);
    // Dividing by 57.29578 turns degrees into radians. For a width of 101 at 90 degrees, half is
    // 50 and the segment runs from Y - 50 to Y + 50.
    const float t = static_cast<float>(m_Rotation.GetValue()) / 57.29578F;
    return IsNearSegment(x, y, tolerance, GetX() - std::cos(t) * half, GetY() - std::sin(t) * half,
                         GetX() + std::cos(t) * half, GetY() + std::sin(t) * half);
}

void kbDrawObjectText::RotateQuarter()
{
    m_Rotation.SetValue(static_cast<std::int32_t>(QuarterTurn(m_Rotation.GetValue())));
    UpdateShape();
}

void kbDrawObjectText::DrawObject(wxGraphicsContext* gc, float)
{
    MeasureText(gc);
    UpdateShape();
    const double b = GetBorderWidth();
    gc->PushState();
    gc->Translate(GetWidth() / 2 - b, GetHeight() / 2 - b);
    gc->Rotate(m_Rotation.GetValue() / 360.0 * 6.283185307179586);
    gc->DrawText(m_Name.GetValue(), -m_TextWidth / 2, -m_TextHeight / 2);
    gc->PopState();
}
