#pragma once
// A circle drawing object: outline, fill, line weight and radius; one handle on the right edge
// sets the radius. User-interface thread only.
#include "Canvas/kbDrawObject.h"
#include "Object/kbColorProperty.h"
#include "Object/kbUIntProperty.h"

class kbDrawObjectCircel : public kbDrawObject
{
public:
    static constexpr std::uint32_t kMaxRadius = 100000;

    explicit kbDrawObjectCircel(kbPropertyGridLink* ownerGrid = nullptr);

    kbObjectWithProperties* Create(void* arg = nullptr) override;
    void OnPropertyChanged(const wxString& name) override;
    bool HitTest(double x, double y) override;
    void DrawObject(wxGraphicsContext* gc, float zoom) override;
    /// Radius = pointer x - centre x, truncated, at least 5 and at most kMaxRadius.
    void DragHandle(double x, double y) override;
    void UpdateShape() override;
    kbDrawObject* CreateSameKind() override;

    kbColorProperty m_Color;
    kbColorProperty m_FillColor;
    kbUIntProperty m_LineWeight;
    kbUIntProperty m_Radius;

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(kbDrawObjectCircel);
};
