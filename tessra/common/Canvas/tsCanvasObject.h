#pragma once
// The canvas object that the application's plan-view objects build on. Until the canvas
// framework's object is in the tree this stands in for it with the members the application
// relies on: a 50 by 50 size and the drawing hooks. User-interface thread only.
#include "Object/kbObjectWithPropertiesDV.h"

class wxGraphicsContext;

/// The class whose class information derived classes name as their base.
using tsCanvasObjectClassBase = kbObjectWithProperties;

class tsCanvasObject : public kbObjectWithPropertiesDV
{
public:
    explicit tsCanvasObject(kbPropertyGridLink* ownerGrid = nullptr)
        : kbObjectWithPropertiesDV(ownerGrid)
    {
    }

    double GetWidth() const { return m_Width; }
    double GetHeight() const { return m_Height; }
    void SetSize(double width, double height)
    {
        m_Width = width;
        m_Height = height;
    }

    virtual void DrawObject(wxGraphicsContext*) {}
    virtual void DrawObjectDetails(wxGraphicsContext*, double) {}

protected:
    double m_Width = 50.0;
    double m_Height = 50.0;
};
