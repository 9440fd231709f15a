// The CSV import run on a generated rig: N rows whose 50 fixture types and 20 universes are
// resolved by the adjustment file's aliases (no picker), from the import's construction to the
// pool's EndUpdate, against LoadCsvFile of the same file alone, timed before each run.
// Targets: the run within 4x of the load (ratio_to_load), and 5,000 rows at most 6x the time of
// 1,000 (no lookups that grow with the rows). The library's files are read by a first run outside
// the figures. Needs a display (run under Xvfb).
// max_block_ms: the longest the interface thread went unserved, from the run's start through
// each serve of its progress window to the run's end. BM_ImportCsvRun/views/100000 (a show's
// most) imports with the program's resource tree and fixture list listening to the pool, and
// the pool listeners the program installs at start (the network item list beside
// the show's universe list, the node dispatcher, both console listeners, the PSN tracker
// list), and runs the event loop after the run until the views have taken the fixtures in
// (views_ms); its max_block_ms counts those rebuilds too, a timer of 5 ms marking each turn of
// the loop, and run_block_ms the run alone, the pool's EndUpdate with its listeners included
// (target: 100 ms).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "BenchGui.h"
#include "GeneratedFixtureLibrary.h"
#include "ImportFile/tsAdjustmentFile.h"
#include "ImportFile/tsImportCSV.h"
#include "ImportFile/tsImportRun.h"
#include "Panes/tsFilterTree.h"
#include "Panes/tsResourceTree.h"
#include "TabPanel/tsFilterList.h"
#include "TabPanel/tsTabInfo.h"
#include "TessraObjects/Base/tsSingleTypeList.h"
#include "TessraObjects/Consoles/tsMA2Socket.h"
#include "TessraObjects/Consoles/tsMA3Socket.h"
#include "TessraObjects/Nodes/tsVEKNodeDispatcher.h"
#include "TessraObjects/Tracking/tsPSNController.h"
#include "tessra/ImportBenchShow.h"
#include "tessra/StartListeners.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

namespace
{
/// The library, the show with its 20 universes, and the rig's files.
struct Rig
{
    /// A file of a show's most rows has no heading line: the heading would be a row too many.
    explicit Rig(int rows)
    {
        const bool heading = rows < 100000;
        tsAdjustment adjustment;
        adjustment.skipFirst = heading ? 1 : 0;
        for (int f = 0; f < 8; ++f)
        {
            adjustment.columns[static_cast<size_t>(f)] = {f};
        }
        adjustment.columns[static_cast<size_t>(tsCsvField::Address)] = {4};
        adjustment.columns[static_cast<size_t>(tsCsvField::Name)] = {5};
        adjustment.columns[static_cast<size_t>(tsCsvField::Location)] = {6};
        adjustment.columns[static_cast<size_t>(tsCsvField::YPos)] = {7};
        for (int t = 0; t < 50; ++t)
        {
            adjustment.fixtureAliases.push_back(
                {wxString::Format("Vendor %d?Head %d?Mode", t, t),
                 wxString::Format("Maker %d?Moving Head %d?Mode %d", t, t % 12, t % 2)});
        }
        for (int u = 1; u <= 20; ++u)
        {
            show.AddUniverse(u);
            adjustment.universeAliases.push_back(
                {wxString::Format("%d", u), wxString::Format("Universe %d", u)});
        }
        char folder[] = "/tmp/tessra-bench-import-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
        {
            std::abort();
        }
        dir = folder;
        adj = dir + "/rig.adj";
        csv = dir + "/rig.csv";
        tsAdjustmentFile::Write(adjustment, tsImportKind::Csv, adj);
        std::ofstream out(csv);
        if (heading)
        {
            out << "ID,Maker,Model,Mode,Patch,Name,Position,Y\n";
        }
        for (int r = 0; r < rows; ++r)
        {
            const int t = r % 50;
            out << (r + 1) << ",Vendor " << t << ",Head " << t << ",Mode," << (r / 40) % 20 + 1 << "."
                << (r % 40) * 12 + 1 << ",Head " << r << ",Truss " << r / 100 << "," << r % 77 << "\n";
        }
    }
    ~Rig()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void ClearFixtures() { show.ClearFixtures(false); }

    bench_support::GeneratedLibrary generated;
    bench_support::ImportBenchShow show{generated.folder + "/fixture.txt"};
    std::string dir;
    std::string adj;
    std::string csv;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

/// The longest stretch between two marks.
struct CsvBlockWatch
{
    void Start()
    {
        last = std::chrono::steady_clock::now();
        longest = 0.0;
    }
    void Mark()
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    std::chrono::steady_clock::time_point last;
    double longest = 0.0;
};

using CsvStartListeners = bench_support::StartListeners;

/// The program's two views of the pool that take a bulk change's new fixtures: the resource
/// tree and the fixture list, in a shown frame, with the listeners of the program's start.
struct CsvViews
{
    explicit CsvViews(kbPool* pool) : listeners(pool)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(900, 700));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        tree = new tsFilterTree(frame, wxID_ANY, pool, "resources");
        tsTabInfo info;
        info.m_Name = "Fixtures";
        info.m_Filter = "GenericDescription==Fixture";
        list = tsFilterList::CreateFromTabInfo(frame, info, pool, nullptr);
        if (list == nullptr)
        {
            std::abort();
        }
        sizer->Add(tree, 1, wxEXPAND);
        sizer->Add(list, 2, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        wxTheApp->Yield();
    }
    ~CsvViews() { delete frame; }
    bool Busy() const
    {
        return tree->GetTree()->IsRebuilding() || tree->PendingCount() > 0 || list->IsFilling();
    }
    /// Runs the event loop until both views are done, marking each turn; the time it took.
    double RunUntilDone(CsvBlockWatch& watch)
    {
        class Ticks : public wxTimer
        {
        public:
            Ticks(CsvViews& views, CsvBlockWatch& watch, wxEventLoopBase& loop)
                : m_Views(views), m_Watch(watch), m_Loop(loop)
            {
            }
            void Notify() override
            {
                m_Watch.Mark();
                if (!m_Views.Busy())
                {
                    m_Loop.Exit();
                }
            }

        private:
            CsvViews& m_Views;
            CsvBlockWatch& m_Watch;
            wxEventLoopBase& m_Loop;
        };
        const auto start = std::chrono::steady_clock::now();
        wxGUIEventLoop loop;
        Ticks ticks(*this, watch, loop);
        ticks.Start(5);
        loop.Run();
        ticks.Stop();
        return 1000.0 * Seconds(std::chrono::steady_clock::now() - start);
    }

    CsvStartListeners listeners;
    wxFrame* frame = nullptr;
    tsFilterTree* tree = nullptr;
    tsFilterList* list = nullptr;
};

void BM_ImportCsvRun(benchmark::State& state, bool withViews)
{
    if (!bench_support::StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    Rig rig(static_cast<int>(state.range(0)));
    // A first run outside the figures: the library reads its files once, as in the program.
    {
        tsImportCSV first(nullptr, rig.csv, rig.adj);
        first.RunImport(rig.show.pool);
        rig.ClearFixtures();
    }
    double runSeconds = 0.0;
    double loadSeconds = 0.0;
    int made = 0;
    double fixtureBytes = 0.0;
    double longest = 0.0;
    double viewsMs = 0.0;
    double runBlock = 0.0;
    CsvBlockWatch watch;
    tsImportServices::Get().serveWhileBusy = [&watch] { watch.Mark(); };
    for (auto _ : state)
    {
        state.PauseTiming();
        // The load alone, on the heap the run starts from (the last run's fixtures gone). Timed
        // after the run, beside its fixtures, it took fresh pages from the system for its
        // buffers and table, which the run itself never does: up to three times as long.
        {
            tsImportCSV empty(nullptr, wxString(), wxString());
            const auto loadStart = std::chrono::steady_clock::now();
            empty.LoadCsvFile(rig.csv);
            loadSeconds += Seconds(std::chrono::steady_clock::now() - loadStart);
        }
        std::unique_ptr<CsvViews> views;
        if (withViews)
        {
            views = std::make_unique<CsvViews>(&rig.show.pool);
        }
        state.ResumeTiming();
        const size_t heapBefore = ::mallinfo2().uordblks;
        watch.Start();
        const auto start = std::chrono::steady_clock::now();
        // Under callgrind --collect-atstart=no only the timed runs are counted.
        CALLGRIND_TOGGLE_COLLECT;
        auto import = std::make_unique<tsImportCSV>(nullptr, rig.csv, rig.adj);
        made = import->RunImport(rig.show.pool).made;
        CALLGRIND_TOGGLE_COLLECT;
        runSeconds += Seconds(std::chrono::steady_clock::now() - start);
        watch.Mark();
        state.PauseTiming();
        runBlock = std::max(runBlock, watch.longest);
        if (views != nullptr)
        {
            viewsMs += views->RunUntilDone(watch);
        }
        longest = std::max(longest, watch.longest);
        // The run ends at the pool's EndUpdate: the dialog and its table go after the figures.
        import.reset();
        // What the made fixtures hold on the heap, the pool's list included (and the views').
        fixtureBytes = static_cast<double>(::mallinfo2().uordblks - heapBefore);
        views.reset();
        rig.ClearFixtures();
        state.ResumeTiming();
    }
    state.counters["fixtures"] = made;
    state.counters["load_ms"] = 1000.0 * loadSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_to_load"] = loadSeconds > 0.0 ? runSeconds / loadSeconds : 0.0;
    state.counters["heap_bytes_per_fixture"] = made > 0 ? fixtureBytes / made : 0.0;
    state.counters["max_block_ms"] = longest;
    if (withViews)
    {
        // The longest block up to the run's end alone, before the views' turns.
        state.counters["run_block_ms"] = runBlock;
        state.counters["views_ms"] = viewsMs / static_cast<double>(state.iterations());
    }
    tsImportServices::Get().serveWhileBusy = nullptr;
}
void BM_ImportCsvRun(benchmark::State& state)
{
    BM_ImportCsvRun(state, false);
}
BENCHMARK(BM_ImportCsvRun)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
// A show's most, with the views that take the fixtures in.
BENCHMARK_CAPTURE(BM_ImportCsvRun, views, true)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
} // namespace
