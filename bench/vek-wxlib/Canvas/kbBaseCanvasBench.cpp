// A canvas with 2,000 objects: cost of one repaint while panning and zooming with the render
// cache on (the cache is re-rendered for the new view, then the frame is composed from it),
// during an animated zoom (the transition bitmap is scaled) and when nothing moves. The goal
// is each repaint under 16 ms. Needs a display (Xvfb).
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include "Canvas/kbBaseCanvas.h"
#include "Canvas/kbCanvasObjectWithProperties.h"
#include "Object/kbCategoryProperty.h"

namespace
{
// Paints a canvas of 2,000 simple objects into a memory bitmap and times single frames while the
// view pans, zooms, animates or stands still. StartGui brings wxWidgets up once for the process,
// and each benchmark then builds its own Scene, whose first frame fills the render cache before
// timing starts. No event loop runs: the benchmarks change the view and call Frame themselves, and
// PaintView decides whether the cache has to be rendered again.
class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Tries to start wxWidgets at most once and remembers the outcome: 0 is untried, -1 failed, 1
// running. The state becomes -1 before the attempt, so a failed start is not repeated by the next
// benchmark.
bool StartGui()
{
    static int state = 0;
    if (state == 0)
    {
        state = -1;
        if (std::getenv("DISPLAY") != nullptr)
        {
            wxApp::SetInstance(new BenchApp());
            // Static, so the arguments outlive this call in case the toolkit keeps pointers to
            // them.
            static int argc = 1;
            static char arg0[] = "bench";
            static char* argv[] = {arg0, nullptr};
            if (wxEntryStart(argc, argv) && wxTheApp->CallOnInit())
            {
                state = 1;
            }
        }
    }
    return state == 1;
}

// A light object with two properties and one rectangle, so that the canvas's own work carries more
// weight than the drawing of a device.
class Device : public kbCanvasObjectWithProperties
{
public:
    Device(double x, double y)
    {
        m_Heading.Init(this, "Plan view");
        AddProperty(&m_Heading);
        m_Position.Init(this, "Position", false, 0);
        AddProperty(&m_Position);
        SetPosition(static_cast<float>(x), static_cast<float>(y), false);
    }

    // Pens and brushes made once, as a real object keeps its look between repaints.
    void DrawObject(wxGraphicsContext* gc, float) override
    {
        // Created at the first draw, which comes after StartGui, because the renderer needs a
        // running GUI.
        static const wxGraphicsBrush grey =
            wxGraphicsRenderer::GetDefaultRenderer()->CreateBrush(*wxLIGHT_GREY_BRUSH);
        static const wxGraphicsPen white =
            wxGraphicsRenderer::GetDefaultRenderer()->CreatePen(wxGraphicsPenInfo(*wxWHITE));
        const wxRealPoint inner = GetInnerSize();
        gc->SetBrush(grey);
        gc->SetPen(white);
        gc->DrawRectangle(0, 0, inner.x, inner.y);
    }

    kbCategoryProperty m_Heading;
};

class BenchCanvas : public kbBaseCanvas
{
public:
    explicit BenchCanvas(wxWindow* parent) : kbBaseCanvas(parent, wxID_ANY) {}

    // Renders the whole view. Background and grid are drawn in pixels before the view transform is
    // applied, the objects after it in scene units, with the object layer on top of the draw
    // objects.
    void RenderScene(wxGraphicsContext* gc, float zoom, double width, double height, double cx,
                     double cy, const kbObjectWithPropertiesPool& objects,
                     const kbObjectWithPropertiesPool& drawObjects) override
    {
        gc->SetBrush(*wxBLACK_BRUSH);
        gc->DrawRectangle(0, 0, width, height);
        DrawGrid(gc, zoom, width, height, cx, cy, wxColour(40, 40, 40));
        gc->PushState();
        ApplyViewTransform(gc, zoom, width, height, cx, cy);
        DrawDrawObjects(gc, drawObjects, false);
        DrawObjectLayer(gc, objects, false);
        gc->PopState();
    }

    void PaintView(wxGraphicsContext* gc, float zoom) override
    {
        // While a zoom animation runs the cache is left as it is and DrawCache works from what is
        // there; the new view is rendered once the animation has ended.
        if (m_ViewChanged && !GetZoomValue().IsRunning())
        {
            RefreshCacheForView();
        }
        DrawCache(gc);
        const wxSize size = GetClientSize();
        gc->PushState();
        ApplyViewTransform(gc, zoom, size.x, size.y, GetViewX(), GetViewY());
        // Moving objects are drawn live over the cache, so they need the view transform again. The
        // buttons come after PopState because they sit at a fixed pixel position.
        DrawObjectLayer(gc, m_MovingObjects, true);
        gc->PopState();
        m_Buttons.Draw(5, 5, gc);
    }

    // One frame as OnPaint makes it, into a bitmap of the client size.
    void Frame()
    {
        const wxSize size = GetClientSize();
        // The bitmap is kept between frames, so its allocation is timed only when the size
        // changes.
        if (!m_Frame.IsOk() || m_Frame.GetSize() != size)
        {
            m_Frame = wxBitmap(size.x, size.y);
        }
        wxMemoryDC dc(m_Frame);
        // Declared after dc and so destroyed before it: the context must finish drawing while the
        // bitmap is still selected.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        PaintView(gc.get(), GetZoom());
    }

    wxColour GetGuideColour() override { return *wxGREEN; }
    wxColour GetCanvasTextColour() override { return *wxWHITE; }
    wxColour GetCanvasBackgroundColour() override { return *wxBLACK; }
    wxFont GetCanvasFont(int size) override { return wxFont(wxFontInfo(size)); }
    wxBitmap GetPictureXpm(int width) override { return wxBitmap(width, 10); }

    wxBitmap m_Frame;
};

// The canvas holds plain pointers to the devices, which this struct owns, while the canvas itself
// belongs to the frame.
struct Scene
{
    Scene()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1600, 1000));
        canvas = new BenchCanvas(frame);
        frame->Show();
        canvas->SetSize(0, 0, 1600, 1000);
        // 50 x 40 objects, 60 units apart: at zoom 2 nearly all of them are in view.
        for (int i = 0; i < 2000; ++i)
        {
            devices.push_back(
                std::make_unique<Device>((i % 50) * 60.0 - 1500, (i / 50) * 60.0 - 1200));
            canvas->AddObject(devices.back().get());
        }
        canvas->GetZoomValue().Set(2.0F);
        // The zoom value is set directly, without SetZoom, so the flag is raised by hand to make
        // the first Frame render the cache.
        canvas->m_ViewChanged = true;
        canvas->Frame();
    }
    ~Scene()
    {
        // Must come before the devices are freed, which happens after this body. Destroy puts off
        // the deletion of a top-level window, and with no event loop running the pending work is
        // processed by hand.
        canvas->RemoveReferences();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    wxFrame* frame = nullptr;
    BenchCanvas* canvas = nullptr;
    std::vector<std::unique_ptr<Device>> devices;
};

void BM_CanvasPanRepaint(benchmark::State& state)
{
    if (!StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    Scene scene;
    float step = 20.0F;
    int n = 0;
    for (auto _ : state)
    {
        // Turns round at every 40th frame, so the view sweeps to and fro instead of leaving the
        // objects: 39 steps of 20 reach 780, the next 40 come back to -20.
        if (++n % 40 == 0)
        {
            step = -step;
        }
        scene.canvas->ScrollBy(step, step / 2, 0);
        scene.canvas->Frame();
    }
    state.counters["objects in view"] =
        static_cast<double>(scene.canvas->GetVisibleObjects().size());
}
BENCHMARK(BM_CanvasPanRepaint)->Unit(benchmark::kMillisecond);

void BM_CanvasZoomRepaint(benchmark::State& state)
{
    if (!StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    Scene scene;
    int n = 0;
    for (auto _ : state)
    {
        const float zoom = scene.canvas->GetZoom();
        // Zooms in for frames 1 to 7, out for 8 to 15, in for 16 to 23 and so on. From 2.0 that
        // swings between about 3.43 and 1.85. The duration of 0 leaves no animation, so PaintView
        // renders the cache again.
        scene.canvas->SetZoom((++n / 8) % 2 == 0 ? zoom * 1.08F : zoom / 1.08F, 0);
        scene.canvas->Frame();
    }
    state.counters["objects in view"] =
        static_cast<double>(scene.canvas->GetVisibleObjects().size());
}
BENCHMARK(BM_CanvasZoomRepaint)->Unit(benchmark::kMillisecond);

// A wheel step animates over 30 ms; the transition is rendered once at its start and each
// frame scales it.
void BM_CanvasAnimatedZoomFrame(benchmark::State& state)
{
    if (!StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    Scene scene;
    // The very long duration keeps the animation unfinished: each frame advances it by 1 of
    // 1,000,000, so the timed frames stay on the path that skips the cache refresh.
    scene.canvas->SetZoom(1.0F, 1000000);
    for (auto _ : state)
    {
        scene.canvas->GetZoomValue().Step(1);
        scene.canvas->Frame();
    }
}
BENCHMARK(BM_CanvasAnimatedZoomFrame)->Unit(benchmark::kMillisecond);

void BM_CanvasStillRepaint(benchmark::State& state)
{
    if (!StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    Scene scene;
    for (auto _ : state)
    {
        // Nothing changes the view after Scene's first frame, so this is the cost of composing
        // from a finished cache.
        scene.canvas->Frame();
    }
}
BENCHMARK(BM_CanvasStillRepaint)->Unit(benchmark::kMillisecond);
} // namespace
