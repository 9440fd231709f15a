// Load of a generated text library: 10,000 fixtures in 400 manufacturer files, made in a
// private temp folder at start. "Load" is what the fixture search page waits for: a reload
// and the fixture index over every file. The baseline reads the same files and splits them
// into lines; the load reports its time and its ratio to that baseline (target: within 3x
// and under 1 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "Dialog/kbMessageSink.h"
#include "GeneratedFixtureLibrary.h"
#include "FixtureLibrary/kbFixtureLibrary.h"

namespace
{
namespace fs = std::filesystem;

using bench_support::GeneratedLibrary;
using bench_support::kFiles;
using bench_support::kFixturesPerFile;

class SilentSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest&) override { return wxOK; }
};

GeneratedLibrary& Library()
{
    static wxInitializer init;
    static GeneratedLibrary library;
    return library;
}

size_t ReadAndSplit(const GeneratedLibrary& lib)
{
    size_t lines = 0;
    for (const std::string& path : lib.files)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        std::vector<std::string> split;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '\n')
            {
                split.emplace_back(text, start, i - start);
                start = i + 1;
            }
        }
        if (start < text.size())
        {
            split.emplace_back(text, start);
        }
        lines += split.size();
        benchmark::DoNotOptimize(split.data());
    }
    return lines;
}

double BaselineSeconds()
{
    static const double seconds = []
    {
        double best = 1e9;
        for (int i = 0; i < 5; ++i)
        {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ReadAndSplit(Library()));
            best = std::min(
                best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return seconds;
}

void BM_ReadAndSplitLines(benchmark::State& state)
{
    const GeneratedLibrary& lib = Library();
    size_t lines = 0;
    for (auto _ : state)
    {
        lines = ReadAndSplit(lib);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadAndSplitLines)->Unit(benchmark::kMillisecond);

void BM_LoadLibrary(benchmark::State& state)
{
    const GeneratedLibrary& lib = Library();
    const double baseline = BaselineSeconds();
    SilentSink sink;
    kbMessageSink* previous = kbSetMessageSink(&sink);
    kbFixtureLibrary library;
    library.SetLibraryPath(lib.folder + "/fixture.txt");
    size_t entries = 0;
    double total = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        library.Reload();
        entries = library.GetFixtureList().size();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    kbSetMessageSink(previous);
    const double perLoad = total / static_cast<double>(state.iterations());
    state.counters["fixtures"] = static_cast<double>(entries);
    state.counters["load_ms"] = perLoad * 1000.0;
    state.counters["ratio_to_lines"] = perLoad / baseline;
    if (entries != kFiles * kFixturesPerFile + 1)
    {
        state.SkipWithError("wrong number of index entries");
    }
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

// The slowest single lookup: a fixture of the last manufacturer file, found by reading
// through every file before it.
void BM_FindLastFixture(benchmark::State& state)
{
    const GeneratedLibrary& lib = Library();
    SilentSink sink;
    kbMessageSink* previous = kbSetMessageSink(&sink);
    kbFixtureLibrary library;
    library.SetLibraryPath(lib.folder + "/fixture.txt");
    for (auto _ : state)
    {
        library.ClearFixtures();
        benchmark::DoNotOptimize(library.FindFixture(wxString::Format("Maker %d", kFiles - 1),
                                                     "Moving Head 12", "Mode 0"));
    }
    kbSetMessageSink(previous);
}
BENCHMARK(BM_FindLastFixture)->Unit(benchmark::kMillisecond);
} // namespace
