#pragma once
// A text drawing object: its "Name" drawn in bold sans-serif of "Font Size" at whole-degree
// "Rotation"; its box is the measured text, kept in the hidden "Size" property. No handles.
// User-interface thread only.
#include "Canvas/kbDrawObject.h"
#include "Object/kbColorProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbUIntProperty.h"

class kbDrawObjectText : public kbDrawObject
{
public:
    explicit kbDrawObjectText(kbPropertyGridLink* ownerGrid = nullptr);

    bool HitTest(double x, double y) override;
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    void RotateQuarter() override;
    void UpdateShape() override;
    kbDrawObject* CreateSameKind() override;

    /// Measures the name with gc's font and keeps the size (done on every drawing).
    void MeasureText(wxGraphicsContext* gc);
    double GetTextWidth() const { return m_TextWidth; }
    double GetTextHeight() const { return m_TextHeight; }

    kbColorProperty m_Color;
    kbUIntProperty m_FontSize;
    kbUIntProperty m_FontWeight;
    kbIntProperty m_Rotation;
    kbCanvasPositionProperty m_Size;

private:
    wxFont MakeFont() const;

    double m_TextWidth = 0.0;
    double m_TextHeight = 0.0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObjectText);
};
