// A whole repaint of the plan view (its picture rendered again, then the live layer, as after a
// load, a zoom or a selection) with N fixtures, into an 800 x 600 bitmap: all on one spot (a
// show whose file gives no positions) or spread on a grid of which the view shows a few dozen.
// Beside it, in the same run, the bare reference: the same view holding only the fixtures it
// can show (one for the pile, those in view for the grid). collapse 0 draws every fixture of a
// pile, as the view did before piles were drawn as their top.
// Target: within 3x of the reference at every N (the cost of what the view shows, not of N).
// show_ms: handing the view its list; first_ms: its first paint (the index built, every
// shown object's stamp and looks asked once).
// PlanTick: one tick of the view's timer (the live stamps' part of it) over the still view,
// or with one shown fixture's status moved before it, against the same tick of the bare
// reference. Target: flat in N (a still view costs nothing per object).
// Needs a display (run under Xvfb, as the window tests are); skips without one.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "BenchGui.h"
#include "Canvas/tsCanvas.h"
#include "Object/kbPool.h"
#include "Settings/tsGlobals.h"
#include "Settings/tsSettings.h"
#include "TessraObjects/Fixtures/tsFixture.h"

namespace
{
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kGrid = 60.0;

// A plan view in a shown frame with its own pool of fixtures.
class PlanRig
{
public:
    PlanRig()
    {
        m_Frame = new wxFrame(nullptr, wxID_ANY, "plan paint bench");
        m_Frame->SetClientSize(kWidth, kHeight);
        m_View = new tsCanvas(m_Frame, wxID_ANY, "Plan View", &m_Pool);
        m_View->SetSize(0, 0, kWidth, kHeight);
        m_Frame->Show();
    }
    ~PlanRig()
    {
        m_Frame->Destroy();
        wxTheApp->ProcessIdle();
        m_Pool.Clear(false, true, false);
    }
    PlanRig(const PlanRig&) = delete;
    PlanRig& operator=(const PlanRig&) = delete;

    void AddFixture(unsigned id, double x, double y)
    {
        auto* fixture = new tsFixture();
        fixture->SetId(id);
        fixture->SetPosition(static_cast<float>(x), static_cast<float>(y), false);
        m_Pool.Add(fixture, false);
        m_Shown.push_back(fixture);
        m_Last = fixture;
    }
    void Show(bool collapse)
    {
        m_View->SetObjects(&m_Shown);
        m_View->GetZoomValue().Set(1.0F);
        m_View->m_CollapseStacks = collapse;
    }
    // One whole repaint: the picture rendered again and the live layer over it.
    void Paint()
    {
        m_View->m_ViewChanged = true;
        m_View->InvalidateCache();
        wxMemoryDC dc(m_Bitmap);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        m_View->PaintView(gc.get(), m_View->GetZoom());
    }
    /// What the timer does for the live layer on a tick without other changes.
    void Tick() { m_View->RefreshChangedObjects(false); }
    tsFixture* Last() const { return m_Last; }
    std::size_t Visible() const { return m_View->GetVisibleObjects().size(); }
    std::size_t Drawn() const { return m_View->GetLayerDrawCount(); }

private:
    kbPool m_Pool;
    kbObjectWithPropertiesPool m_Shown;
    wxFrame* m_Frame = nullptr;
    tsCanvas* m_View = nullptr;
    tsFixture* m_Last = nullptr;
    wxBitmap m_Bitmap{kWidth, kHeight, 24};
};

// Fixture k of the grid, 100 a row about the view's centre.
void Spread(PlanRig& rig, unsigned k)
{
    rig.AddFixture(k + 1, (static_cast<double>(k % 100) - 50) * kGrid,
                   (static_cast<double>(k / 100) - 5) * kGrid);
}

double SecondsOf(PlanRig& rig, int rounds)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        rig.Paint();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

void Fill(PlanRig& rig, unsigned n, bool spread)
{
    for (unsigned k = 0; k < n; ++k)
    {
        if (spread)
        {
            Spread(rig, k);
        }
        else
        {
            rig.AddFixture(k + 1, 0, 0);
        }
    }
}

// The display and the settings of a plan bench; false (the run skipped) without a display.
bool Prepare(benchmark::State& state)
{
    if (!bench_support::StartGui())
    {
        state.SkipWithError("no display");
        return false;
    }
    gSettings.SetDefaults();
    return true;
}

// range(0): fixtures; range(1): 0 one pile, 1 spread; range(2): collapse piles.
void BM_PlanPaint(benchmark::State& state)
{
    if (!Prepare(state))
    {
        return;
    }
    const auto n = static_cast<unsigned>(state.range(0));
    const bool spread = state.range(1) != 0;
    const bool collapse = state.range(2) != 0;
    PlanRig rig;
    Fill(rig, n, spread);
    const auto t0 = std::chrono::steady_clock::now();
    rig.Show(collapse);
    const auto t1 = std::chrono::steady_clock::now();
    rig.Paint();
    const auto t2 = std::chrono::steady_clock::now();
    const std::size_t visible = rig.Visible();

    // The reference: the same view holding only what it can show.
    PlanRig bare;
    if (spread)
    {
        for (unsigned k = 0; k < n; ++k)
        {
            const double x = (static_cast<double>(k % 100) - 50) * kGrid;
            const double y = (static_cast<double>(k / 100) - 5) * kGrid;
            if (x > -kWidth && x < kWidth && y > -kHeight && y < kHeight)
            {
                Spread(bare, k);
            }
        }
    }
    else
    {
        bare.AddFixture(n, 0, 0);
    }
    bare.Show(collapse);
    bare.Paint();

    double reference = 0.0;
    std::size_t drawn = 0;
    for (auto _ : state)
    {
        const std::size_t before = rig.Drawn();
        const auto t0 = std::chrono::steady_clock::now();
        rig.Paint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        drawn = rig.Drawn() - before;
        state.SetIterationTime(seconds);
        reference = SecondsOf(bare, 5);
        state.counters["ref_ms"] = reference * 1e3;
        state.counters["ratio_to_ref"] = seconds / reference;
    }
    state.counters["visible"] = static_cast<double>(visible);
    state.counters["drawn"] = static_cast<double>(drawn);
    state.counters["show_ms"] = std::chrono::duration<double>(t1 - t0).count() * 1e3;
    state.counters["first_ms"] = std::chrono::duration<double>(t2 - t1).count() * 1e3;
}

// One tick, timed, after a status change of the last fixture when change.
double TickSeconds(PlanRig& rig, bool change, int& status)
{
    if (change)
    {
        status = status == 0 ? 1 : 0;
        rig.Last()->SetStatus(status);
    }
    const auto t0 = std::chrono::steady_clock::now();
    rig.Tick();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): fixtures; range(1): 0 one pile, 1 spread; range(2): 1 a status moved first.
void BM_PlanTick(benchmark::State& state)
{
    if (!Prepare(state))
    {
        return;
    }
    const auto n = static_cast<unsigned>(state.range(0));
    const bool spread = state.range(1) != 0;
    const bool change = state.range(2) != 0;
    PlanRig rig;
    Fill(rig, n, spread);
    rig.Show(true);
    rig.Paint();
    rig.Tick();
    PlanRig bare;
    bare.AddFixture(n, 0, 0);
    bare.Show(true);
    bare.Paint();
    bare.Tick();
    int status = 0;
    int bareStatus = 0;
    for (auto _ : state)
    {
        const double seconds = TickSeconds(rig, change, status);
        state.SetIterationTime(seconds);
        double reference = 0.0;
        for (int r = 0; r < 5; ++r)
        {
            reference += TickSeconds(bare, change, bareStatus) / 5;
        }
        state.counters["ref_us"] = reference * 1e6;
        state.counters["ratio_to_ref"] = seconds / reference;
    }
    state.counters["visible"] = static_cast<double>(rig.Visible());
}
} // namespace

BENCHMARK(BM_PlanTick)
    ->Name("PlanTick")
    ->ArgNames({"fixtures", "spread", "change"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PlanPaint)
    ->Name("PlanPaint")
    ->ArgNames({"fixtures", "spread", "collapse"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}, {1}})
    ->Args({1000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({100000, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
