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

    /// Handle 1 (resize) and handle 2 (turn) of a box centred on (x, y).
    static void BoxHandles(double x, double y, float width, float length, float rotation,
                           wxRealPoint& resize, wxRealPoint& turn);
    static bool BoxContains(double px, double py, double x, double y, float width, float length,
                            float rotation);
    /// New width, length or rotation for a drag of handle to (px, py); false when a result is
    /// undefined (nothing changes then).
    static bool BoxDrag(int handle, double px, double py, double x, double y, float& width,
                        float& length, float& rotation);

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
