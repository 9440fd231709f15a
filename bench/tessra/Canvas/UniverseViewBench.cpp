// The universe view on a live show: a thread feeds 64 universes at 44 frames a second through
// their receive entry points while one universe view in a shown frame follows its universe on
// its own timer, and the program's 50 ms tick runs over every universe. Reports the
// user-interface thread's CPU time per second of wall time (the X server's drawing is not
// counted) and the repaints a second.
// Target: under a quarter of one core (cpu_per_wall < 0.25) in every mode.
// Needs a display (run under Xvfb, as the window tests are); skips without one.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "BenchGui.h"
#include "Canvas/tsUniverseCanvas.h"
#include "Object/kbPool.h"
#include "Settings/tsSettings.h"
#include "Settings/tsGlobals.h"
#include "TessraObjects/Universes/tsUniverse.h"

namespace
{
constexpr std::size_t kUniverses = 64;
constexpr int kFramesPerSecond = 44;
constexpr int kSecondsMeasured = 3;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Feeds every universe one changing frame per period until stopped, as a receive thread does.
class Feeder
{
public:
    explicit Feeder(const std::vector<std::unique_ptr<tsUniverse>>& universes)
        : m_Thread([this, &universes] { Run(universes); })
    {
    }
    ~Feeder()
    {
        m_Stop = true;
        m_Thread.join();
    }

private:
    void Run(const std::vector<std::unique_ptr<tsUniverse>>& universes)
    {
        constexpr std::uint32_t sender = 0xC6120002u;
        std::vector<tsReceiverCacheEntry> entries(universes.size());
        for (std::size_t i = 0; i < universes.size(); ++i)
        {
            universes[i]->SelectSender(sender, entries[i]);
        }
        std::vector<std::uint8_t> levels(512, 0);
        std::uint8_t sequence = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_Stop)
        {
            ++sequence;
            for (std::size_t c = 0; c < levels.size(); ++c)
            {
                levels[c] = static_cast<std::uint8_t>(sequence + c);
            }
            for (const auto& u : universes)
            {
                u->ReceiveSacn(sender, 100, levels, sequence);
            }
            next += std::chrono::microseconds(1000000 / kFramesPerSecond);
            std::this_thread::sleep_until(next);
        }
    }

    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

void BM_UniverseViewLive(benchmark::State& state)
{
    if (!bench_support::StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    gSettings.SetDefaults();
    kbPool pool;
    std::vector<std::unique_ptr<tsUniverse>> universes;
    for (std::size_t i = 1; i <= kUniverses; ++i)
    {
        auto u = std::make_unique<tsUniverse>(true, 60);
        u->SetUniverseType(tsUniverseTypes::Sacn);
        u->SetUniverseNumber(static_cast<std::uint32_t>(i));
        u->SetName(wxString::Format("Universe %zu", i));
        pool.Add(u.get(), false);
        universes.push_back(std::move(u));
    }

    auto* frame = new wxFrame(nullptr, wxID_ANY, "universe view bench");
    frame->SetClientSize(1000, 600);
    auto* view =
        new tsUniverseCanvas(frame, wxID_ANY, "Universe 1", universes.front().get(), &pool);
    view->SetSize(0, 0, 1000, 600);
    view->SetMode(static_cast<int>(state.range(0)));
    frame->Show();
    int paints = 0;
    view->Bind(wxEVT_PAINT,
               [&paints](wxPaintEvent& event)
               {
                   ++paints;
                   event.Skip();
               });

    // The program's main tick: universes age their senders and update their status.
    wxTimer tick;
    tick.Bind(wxEVT_TIMER,
              [&universes](wxTimerEvent&)
              {
                  for (const auto& u : universes)
                  {
                      u->OnTick(50);
                  }
              });

    std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopBase::SetActive(loop.get());
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop->Exit(); });

    {
        Feeder feeder(universes);
        tick.Start(50);
        // One second to settle (first layout, status reaching "receiving"), then measure.
        stop.StartOnce(1000);
        loop->Run();
        for (auto _ : state)
        {
            paints = 0;
            const double cpu0 = ThreadCpuSeconds();
            const auto wall0 = std::chrono::steady_clock::now();
            stop.StartOnce(kSecondsMeasured * 1000);
            loop->Run();
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            const double cpu = ThreadCpuSeconds() - cpu0;
            state.SetIterationTime(wall);
            state.counters["cpu_per_wall"] = cpu / wall;
            state.counters["repaints_per_s"] = paints / wall;
            state.counters["universe_status"] = universes.front()->GetStatus();
        }
        tick.Stop();
    }
    frame->Destroy();
    while (loop->Pending())
    {
        loop->Dispatch();
    }
    wxTheApp->ProcessIdle();
    wxEventLoopBase::SetActive(nullptr);
    pool.Clear(false, false);
    universes.clear();
}
} // namespace

BENCHMARK(BM_UniverseViewLive)
    ->Name("UniverseViewLive")
    ->ArgName("mode")
    ->Arg(tsUniverseCanvas::ModeChannel)
    ->Arg(tsUniverseCanvas::ModeFixture)
    ->Arg(tsUniverseCanvas::ModeHistory)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
