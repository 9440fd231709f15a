// The editor's reading and writing of the generated 10,000-fixture library, each against the
// tokenizer reading the same files in the same run (every line of fixture.txt and its
// includes, each key looked up). Target: each within 5x of that baseline. Needs a display
// (Xvfb): the library lives in a tree control. The figures are the best of the runs; the
// fixtures' children are made when first asked for, so what making all of them costs after a
// load (fill_all_ms) and the first write after a load, which makes them, are shown apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include <wx/app.h>
#include <wx/frame.h>

#include "ConfigFile/tsConfigFile.h"
#include "Dialog/kbMessageSink.h"
#include "Editor/tsFixtureLibraryTree.h"
#include "GeneratedFixtureLibrary.h"

namespace
{
class QuillbookBenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

class QuietSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest&) override { return wxOK; }
};

bool StartGui()
{
    static int state = 0;
    if (state == 0)
    {
        state = -1;
        if (std::getenv("DISPLAY") != nullptr)
        {
            wxApp::SetInstance(new QuillbookBenchApp());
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

bench_support::GeneratedLibrary& Library()
{
    static bench_support::GeneratedLibrary library;
    return library;
}

size_t TokenizeAll(const std::string& mainFile)
{
    static const wchar_t* const keys[] = {L"manufacturer", L"fixture", L"parameter", L"range",
                                          L"macro",        L"step",    nullptr};
    tsConfigFile file(mainFile);
    size_t lines = 0;
    while (file.ReadLine())
    {
        benchmark::DoNotOptimize(file.GetStringIndex(keys, -1));
        benchmark::DoNotOptimize(file.GetString(0));
        ++lines;
    }
    return lines;
}

/// The process's CPU time: a write's wall time also waits for the disk, which other users of
/// a shared machine keep busy.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(const std::chrono::steady_clock::time_point& t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double BaselineSeconds(const std::string& mainFile)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(TokenizeAll(mainFile));
        best = std::min(best, Seconds(t0));
    }
    return best;
}

struct TreeWindow
{
    TreeWindow() : frame(new wxFrame(nullptr, wxID_ANY, "bench")), tree(new tsFixtureLibraryTree(frame, wxID_ANY)) {}
    ~TreeWindow() { frame->Destroy(); }
    wxFrame* frame;
    tsFixtureLibraryTree* tree;
};

void BM_TokenizerReadsLibrary(benchmark::State& state)
{
    const std::string main = Library().folder + "/fixture.txt";
    size_t lines = 0;
    for (auto _ : state)
    {
        lines = TokenizeAll(main);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TokenizerReadsLibrary)->Unit(benchmark::kMillisecond);

void BM_EditorLoadsLibrary(benchmark::State& state)
{
    if (!StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    const std::string main = Library().folder + "/fixture.txt";
    const double baseline = BaselineSeconds(main);
    QuietSink sink;
    kbMessageSink* previous = kbSetMessageSink(&sink);
    TreeWindow window;
    // The first load also takes the process's memory from the system, page by page: on a
    // virtual machine that alone costs about a microsecond per allocation. It is shown apart.
    auto t0 = std::chrono::steady_clock::now();
    window.tree->LoadLibrary(main);
    state.counters["first_load_ms"] = Seconds(t0) * 1000.0;
    double best = 1e9;
    for (auto _ : state)
    {
        t0 = std::chrono::steady_clock::now();
        window.tree->LoadLibrary(main);
        best = std::min(best, Seconds(t0));
    }
    kbSetMessageSink(previous);
    const double perLoad = best;
    size_t fixtures = 0;
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = window.tree->GetRootItem();
    for (wxTreeItemId m = window.tree->GetFirstChild(root, cookie); m.IsOk();
         m = window.tree->GetNextChild(root, cookie))
    {
        fixtures += window.tree->GetChildrenCount(m, false);
    }
    // A fixture's parameters, ranges, macros and steps go into the tree when first asked
    // for: this is what asking for all of them at once costs, after a load.
    t0 = std::chrono::steady_clock::now();
    window.tree->FillAll();
    state.counters["fill_all_ms"] = Seconds(t0) * 1000.0;
    state.counters["items"] = static_cast<double>(window.tree->GetChildrenCount(root, true));
    state.counters["fixtures"] = static_cast<double>(fixtures);
    state.counters["load_ms"] = perLoad * 1000.0;
    state.counters["ratio_to_tokenizer"] = perLoad / baseline;
    if (fixtures != bench_support::kFiles * bench_support::kFixturesPerFile + 1)
    {
        state.SkipWithError("wrong number of fixtures");
    }
}
BENCHMARK(BM_EditorLoadsLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditorWritesLibrary(benchmark::State& state)
{
    if (!StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    const std::string main = Library().folder + "/fixture.txt";
    const double baseline = BaselineSeconds(main);
    QuietSink sink;
    kbMessageSink* previous = kbSetMessageSink(&sink);
    TreeWindow window;
    window.tree->LoadLibrary(main);
    const std::string out = Library().folder + "/written";
    std::filesystem::create_directory(out);
    // The first write after a load also puts the fixtures' children into the tree.
    const auto first = std::chrono::steady_clock::now();
    bool written = window.tree->WriteLibrary(out, false);
    state.counters["first_write_ms"] = Seconds(first) * 1000.0;
    double best = 1e9;
    double bestCpu = 1e9;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = CpuSeconds();
        written = window.tree->WriteLibrary(out, false) && written;
        best = std::min(best, Seconds(t0));
        bestCpu = std::min(bestCpu, CpuSeconds() - cpu0);
    }
    state.counters["write_cpu_ms"] = bestCpu * 1000.0;
    kbSetMessageSink(previous);
    const double perWrite = best;
    state.counters["write_ms"] = perWrite * 1000.0;
    state.counters["ratio_to_tokenizer"] = perWrite / baseline;
    if (!written)
    {
        state.SkipWithError("the library was not written");
    }
}
BENCHMARK(BM_EditorWritesLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
