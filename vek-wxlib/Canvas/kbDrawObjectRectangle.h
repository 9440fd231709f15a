#pragma once
// A rectangle drawing object: "Width" x "Length" around its position at "Rotation" degrees, with
// rounded corners; the upper right handle resizes about the centre, the upper left one turns it.
// The box geometry is shared with the image object. User-interface thread only.
#include "Canvas/kbDrawObject.h"
#include "Object/kbColorProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbUIntProperty.h"

class kbDrawObjectRectangle : public kbDrawObject
{
public:
    explicit kbDrawObjectRectangle(kbPropertyGridLink* ownerGrid = nullptr);

    kbObjectWithProperties* Create(void* arg = nullptr) override;
    void OnPropertyChanged(const wxString& name) override;
    bool HitTest(double x, double y) override;
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    void RotateQuarter() override;
    void DragHandle(double x, double y) override;
    void UpdateShape() override;
    kbDrawObject* CreateSameKind() override;

    kbColorProperty m_Color;
    kbColorProperty m_FillColor;
    kbUIntProperty m_LineWeight;
    kbFloatProperty m_Width;
    kbFloatProperty m_Length;
    kbFloatProperty m_Rotation;
    kbUIntProperty m_RoundingRadius;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObjectRectangle);
};
