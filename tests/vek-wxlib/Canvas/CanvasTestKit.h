/*
 * Gives the canvas tests simple content and a canvas that keeps a record of its own work. The
 * objects draw a plain rectangle and count their draws and the times their live stamp is asked
 * for; the canvas renders and paints through the base class's helpers and writes down the objects,
 * refreshes and clicks it saw. Tests drive it by calling Tick or by running the event loop and
 * then read these public records, whose counters grow until a test resets them.
 */
#pragma once
// Small canvas objects and a canvas for the canvas tests: a square object with a labelled
// position, and a canvas that records what it renders.
#include <vector>

#include <wx/font.h>
#include <wx/graphics.h>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbCategoryProperty.h"
#include "Object/kbStringProperty.h"

// The position is the middle of the square: at x 400 with size 50 it covers 375 to 425. The
// properties are members handed to the base class by address, so they live exactly as long as the
// object.
class TestCanvasObject : public kbCanvasObjectWithProperties
{
public:
    explicit TestCanvasObject(double x = 0, double y = 0, float size = 50,
                              std::uint32_t positionFlags = 0)
    {
        m_PlanView.Init(this, "Plan view");
        AddProperty(&m_PlanView);
        m_Position.Init(this, "Position", false, positionFlags);
        AddProperty(&m_Position);
        SetSize(size, size, false);
        SetPosition(static_cast<float>(x), static_cast<float>(y), false);
    }

    // Draws from (0, 0) to the inner size, so in the object's own coordinates and not at its
    // canvas position. The count lets a test prove that a layer drew or skipped the object.
    void DrawObject(wxGraphicsContext* gc, float) override
    {
        gc->SetBrush(*wxWHITE_BRUSH);
        gc->DrawRectangle(0, 0, GetInnerSize().x, GetInnerSize().y);
        ++m_Draws;
    }

    void SetWidthHeight(float w, float h) { SetSize(w, h, false); }
    std::uint64_t GetLiveStamp(float, bool) override
    {
        ++m_StampsAsked;
        return m_Stamp;
    }

    /// What the details show changed: the canvases are told, as a real object tells them.
    void SetStamp(std::uint64_t stamp)
    {
        // The stamp is stored before the canvases are told, so whoever asks in answer to
        // LiveChanged gets the new value.
        m_Stamp = stamp;
        LiveChanged();
    }

    int m_Draws = 0;
    int m_StampsAsked = 0;
    std::uint64_t m_Stamp = 0; ///< what the test's details would show
    kbCategoryProperty m_PlanView;
    kbStringProperty m_Location; ///< added by tests that need it
};

class TestDrawObject : public TestCanvasObject
{
public:
    using TestCanvasObject::TestCanvasObject;
    bool IsDrawObject() const override { return true; }
    bool IsDrawOnTop() const override { return m_OnTop; }
    bool m_OnTop = false;
};

class TestCanvas : public kbBaseCanvas
{
public:
    explicit TestCanvas(wxWindow* parent) : kbBaseCanvas(parent, wxID_ANY) {}

    void RenderScene(wxGraphicsContext* gc, float zoom, double width, double height, double cx,
                     double cy, const kbObjectWithPropertiesPool& objects,
                     const kbObjectWithPropertiesPool& drawObjects) override
    {
        ++m_Renders;
        m_LastRendered = objects;
        // The background is filled in pixels, before the view transform; under the transform it
        // would move and scale with the view.
        gc->SetBrush(*wxBLACK_BRUSH);
        gc->DrawRectangle(0, 0, width, height);
        gc->PushState();
        ApplyViewTransform(gc, zoom, width, height, cx, cy);
        // With false the layer leaves out objects that are being moved; PaintView draws those on
        // top with true.
        DrawObjectLayer(gc, objects, false);
        DrawDrawObjects(gc, drawObjects, false);
        gc->PopState();
    }

    void PaintView(wxGraphicsContext* gc, float zoom) override
    {
        // The cache is brought up to date before it is drawn, which also settles the pending
        // change: tests wait for IsPaintPending to turn false.
        if (m_ViewChanged || m_SceneChanged)
        {
            RefreshCacheForView();
        }
        m_LastPainted = GetObjectsToPaint(m_VisibleObjects);
        m_LastPaintPartial = IsPartialPaint();
        DrawCache(gc);
        const wxSize size = GetClientSize();
        gc->PushState();
        ApplyViewTransform(gc, zoom, size.x, size.y, GetViewX(), GetViewY());
        DrawObjectLayer(gc, m_MovingObjects, true);
        gc->PopState();
        ++m_Paints;
    }

    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        // A null rectangle means the whole window, as in wxWidgets; partial refreshes are kept one
        // by one so a test can check the damaged area.
        if (rect == nullptr)
        {
            ++m_WholeRefreshes;
        }
        else
        {
            m_RefreshedRects.push_back(*rect);
        }
        kbBaseCanvas::Refresh(erase, rect);
    }
    /// One tick of the canvas's timer, outside the event loop.
    void Tick()
    {
        wxTimerEvent event(m_Timer);
        OnTimer(event);
    }
    kbBeatTimer& Timer() { return m_Timer; }
    /// A view or scene change waits for a paint.
    bool IsPaintPending() const { return m_ViewChanged || m_SceneChanged; }

    void OnCanvasButton(int index) override { m_ButtonsClicked.push_back(index); }
    void OnObjectRightClick(kbCanvasObjectWithProperties* o) override { m_RightClicked = o; }
    void OnObjectDoubleClick(kbCanvasObjectWithProperties* o) override { m_DoubleClicked = o; }

    wxColour GetGuideColour() override { return *wxGREEN; }
    wxColour GetCanvasTextColour() override { return *wxWHITE; }
    wxColour GetCanvasBackgroundColour() override { return *wxBLACK; }
    wxFont GetCanvasFont(int size) override
    {
        return wxFont(size, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    }
    wxBitmap GetPictureXpm(int width) override { return wxBitmap(width, 10); }

    int m_Renders = 0;
    int m_Paints = 0;
    kbObjectWithPropertiesPool m_LastRendered;
    kbObjectWithPropertiesPool m_LastPainted;
    bool m_LastPaintPartial = false;
    int m_WholeRefreshes = 0;
    std::vector<wxRect> m_RefreshedRects;
    std::vector<int> m_ButtonsClicked;
    kbCanvasObjectWithProperties* m_RightClicked = nullptr;
    kbCanvasObjectWithProperties* m_DoubleClicked = nullptr;
};
