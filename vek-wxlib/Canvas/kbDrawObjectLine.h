#pragma once
// A line drawing object: a stroke of "Length" through its position at "Rotation" degrees; its
// two end handles move one end while the other stays. User-interface thread only.
#include "Canvas/kbDrawObject.h"
#include "Object/kbColorProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbUIntProperty.h"

class kbDrawObjectLine : public kbDrawObject
{
public:
    explicit kbDrawObjectLine(kbPropertyGridLink* ownerGrid = nullptr);

    kbObjectWithProperties* Create(void* arg = nullptr) override;
    void OnPropertyChanged(const wxString& name) override;
    bool HitTest(double x, double y) override;
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    void RotateQuarter() override;
    void DragHandle(double x, double y) override;
    void UpdateShape() override;
    kbDrawObject* CreateSameKind() override;

    /// End points A (handle 1) and B (handle 2).
    wxRealPoint GetEndA() const;
    wxRealPoint GetEndB() const;

    kbColorProperty m_Color;
    kbUIntProperty m_LineWeight;
    kbFloatProperty m_Length;
    kbFloatProperty m_Rotation;

private:
    float Angle() const { return m_Rotation.GetValue() / 57.29578F; }

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObjectLine);
};
