// The show load of the program's own objects, read through the standard sections as the main
// window reads them (universes, the embedded library types, fixtures), against loading the
// same file with wxXmlDocument alone in the same run (`ratio_to_xml`; target within 3x).
// /16000/0: 16,000 sACN universes. /5000/100000: 100,000 fixtures of the starter library's
// first type, 20 to a universe of 5,000. The program runs the load inside one pool update.
// `compare_ms` is the comparison of the loaded show with its file that "Save Changes?" rests
// on (the show written as it would be saved and reduced to its digest), as the program makes
// it after a load and at the close box; `ratio_with_compare` counts it into the load.
// BM_ShowLoadServed/U/F/1 loads the same show as the main window does, the start's pool
// listeners installed (bench/tessra/StartListeners.h): the file read on a worker, a serve of
// the window before each section and every 30 ms between the objects of one (kbXmlDigestServe),
// the pool's update ended, the document freed on a worker beside the loaded show's
// comparison, served the same way.
// `read_ms` and `free_ms` are the read and what the free keeps this thread, `sections_ms`
// the sections read with the pool's update ended (the load's cost on this thread).
// `max_block_ms` is the longest the interface thread went unserved from the pool's update's
// end to the comparison's end (target: under 200 ms), `end_update_ms` that update's end with
// the listeners, `load_block_ms` the longest unserved over the sections (from the first
// section's start to the last one's end). /U/F/0 is the load as it was: each section read in
// one piece, the document freed and the comparison made on this thread in one piece.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include "Object/kbObjectXml.h"
#include "Object/kbPool.h"
#include "TessraMain/tsShowClear.h"
#include "TessraMain/tsShowCommands.h"
#include "Show/tsShowFile.h"
#include "Show/tsShowSections.h"
#include "TessraObjects/Fixtures/tsFixture.h"
#include "TessraObjects/Patch/tsMultiPatchProperty.h"
#include "tessra/ImportBenchShow.h"
#include "tessra/StartListeners.h"

namespace
{
constexpr int kPerUniverse = 20;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

std::string StarterLibrary()
{
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return (exe.GetPath() + "/Fixture Library/fixture.txt").utf8_string();
}

struct LoadShow
{
    LoadShow(int universes, int fixtures)
        : show(StarterLibrary()), sections(tsShowSections::Standard())
    {
        // As the main window's start-up: universes read inside the load's pool update join
        // the list at once, so the fixtures after them find them.
        tsUniverseServices services = tsUniverse::Services();
        services.appendToUniverseList = [this](tsUniverse* universe)
        {
            if (show.list->Contains(universe))
            {
                return false;
            }
            show.list->AppendUnlessListed(universe);
            return true;
        };
        tsUniverse::SetServices(std::move(services));
        show.library.Load();
        const wxArrayString entries = show.library.GetFixtureList();
        kbLibFixture* type = nullptr;
        if (!entries.empty())
        {
            const wxArrayString fields = wxStringTokenize(entries[0], "~", wxTOKEN_STRTOK);
            if (fields.size() >= 3)
            {
                type = show.library.FindFixture(fields[0], fields[1],
                                                fields.size() > 3 ? fields[2] : wxString());
            }
        }
        std::vector<tsUniverse*> made;
        for (int u = 1; u <= universes; ++u)
        {
            show.AddUniverse(u);
        }
        for (kbObjectWithProperties* o : show.list->GetObjects())
        {
            made.push_back(static_cast<tsUniverse*>(o));
        }
        const tsFixture::Parts parts = tsFixture::PartsOf(type);
        const int size = type != nullptr ? std::max(1, type->GetParameterCount()) : 1;
        for (int f = 0; f < fixtures && type != nullptr && !made.empty(); ++f)
        {
            auto* fixture = new tsFixture(type, parts);
            fixture->SetId(static_cast<unsigned>(f + 1));
            const std::size_t u = static_cast<std::size_t>(f / kPerUniverse) % made.size();
            fixture->GetPatch().PatchPartToUniverse(
                0, *made[u], wxString::Format("%d", (f % kPerUniverse) * size + 1));
            show.pool.Add(fixture, false, true);
        }
        char folder[] = "/tmp/tessra-bench-load-XXXXXX";
        dir = mkdtemp(folder) != nullptr ? folder : "/tmp";
        path = dir + "/load.tsl";
        context.pool = &show.pool;
        context.library = &show.library;
        wxString error;
        tsShowFile::Write(*tsShowFile::Build(sections, context), path, error);
        tsShowClear::DeleteObjects(show.pool);
    }
    ~LoadShow()
    {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }

    bench_support::ImportBenchShow show;
    tsShowSections sections;
    tsShowContext context;
    std::string dir;
    std::string path;
};

void BM_ShowLoadObjects(benchmark::State& state)
{
    static wxInitializer init;
    LoadShow rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    double showTime = 0;
    double xmlTime = 0;
    double readTime = 0;
    double compareTime = 0;
    std::size_t loaded = 0;
    // One untimed round first: the heap's first growth (page faults) fell on whichever read
    // came first, and the show's load comes first in each round.
    {
        const tsShowFile::Opened opened = tsShowFile::Read(rig.path);
        rig.show.pool.BeginUpdate();
        tsShowFile::LoadSections(*opened.document->GetRoot(), rig.sections, rig.context, {});
        rig.show.pool.EndUpdate(false);
        tsShowClear::DeleteObjects(rig.show.pool);
        rig.show.library.ClearFixtures();
        wxXmlDocument document;
        benchmark::DoNotOptimize(document.Load(rig.path));
    }
    for (auto _ : state)
    {
        auto t = std::chrono::steady_clock::now();
        tsShowFile::Opened opened = tsShowFile::Read(rig.path);
        readTime += Seconds(t);
        rig.show.pool.BeginUpdate();
        tsShowFile::LoadSections(*opened.document->GetRoot(), rig.sections, rig.context, {});
        rig.show.pool.EndUpdate(false);
        showTime += Seconds(t);
        state.PauseTiming();
        // As the program lets go of the document after the load: the reference's parse
        // then has the same heap to work in as the next round's read.
        opened.document.reset();
        // The document's frees settled first (the allocator merges them at the next large
        // request, the comparison's list): the close box compares long after any load.
        malloc_trim(0);
        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tsShowFile::Digest(rig.sections, rig.context));
        compareTime += Seconds(t);
        loaded = rig.show.pool.GetObjects().size();
        tsShowClear::DeleteObjects(rig.show.pool);
        rig.show.library.ClearFixtures();
        // The teardown's frees are settled untimed: the allocator merges freed blocks at the
        // next large request, which was always the show's read (its file buffer).
        malloc_trim(0);
        state.ResumeTiming();
        t = std::chrono::steady_clock::now();
        auto document = std::make_unique<wxXmlDocument>();
        benchmark::DoNotOptimize(document->Load(rig.path));
        xmlTime += Seconds(t);
        // Its frees are settled untimed too, before the next round's read.
        state.PauseTiming();
        document.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["load_ms"] =
        benchmark::Counter(showTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["xml_ms"] =
        benchmark::Counter(xmlTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_xml"] = showTime / xmlTime;
    state.counters["compare_ms"] =
        benchmark::Counter(compareTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio_with_compare"] = (showTime + compareTime) / xmlTime;
    // Of load_ms, the file's read and parse with its bounds' scan (tsShowFile::Read).
    state.counters["read_ms"] =
        benchmark::Counter(readTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(loaded);
}
} // namespace

// The longest stretch between two marks.
struct ServeWatch
{
    void Mark()
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double longest = 0;
};

// With served, a serve as the program's every 30 ms that marks watch; else none.
std::unique_ptr<kbXmlDigestServe> ServedBy(bool served, ServeWatch& watch)
{
    if (!served)
    {
        return nullptr;
    }
    return std::make_unique<kbXmlDigestServe>(
        [&watch]
        {
            watch.Mark();
            return true;
        },
        std::chrono::milliseconds(tsShowCommands::ServeEveryMs));
}

void BM_ShowLoadServed(benchmark::State& state)
{
    static wxInitializer init;
    LoadShow rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool served = state.range(2) != 0;
    bench_support::StartListeners listeners(&rig.show.pool);
    double loadBlock = 0;
    double tailBlock = 0;
    double endUpdate = 0;
    double compareTime = 0;
    double readTime = 0;
    double freeTime = 0;
    double sectionsTime = 0;
    std::thread freeing;
    for (auto _ : state)
    {
        tsShowFile::Opened opened;
        auto t = std::chrono::steady_clock::now();
        if (served)
        {
            std::thread([&] { opened = tsShowFile::Read(rig.path); }).join();
        }
        else
        {
            opened = tsShowFile::Read(rig.path);
        }
        readTime += Seconds(t);
        ServeWatch load;
        t = std::chrono::steady_clock::now();
        rig.show.pool.BeginUpdate();
        {
            // As the program: served between the objects of a section too.
            const auto serving = ServedBy(served, load);
            tsShowFile::LoadSections(*opened.document->GetRoot(), rig.sections, rig.context,
                                     [&load](int, const wxString&) { load.Mark(); });
        }
        load.Mark();
        ServeWatch tail;
        rig.show.pool.EndUpdate(false);
        sectionsTime += Seconds(t);
        // The window is served after the pool's update, before the load's checks.
        tail.Mark();
        endUpdate = std::max(endUpdate, tail.longest);
        tail.longest = 0;
        t = std::chrono::steady_clock::now();
        if (served)
        {
            // As the program: freed beside the comparison, joined before the next read.
            freeing = std::thread(
                [document = std::move(opened.document)]() mutable
                {
                    document.reset();
                    malloc_trim(0);
                });
        }
        else
        {
            opened.document.reset();
        }
        freeTime += Seconds(t);
        t = std::chrono::steady_clock::now();
        {
            const auto serving = ServedBy(served, tail);
            benchmark::DoNotOptimize(tsShowFile::Digest(rig.sections, rig.context));
        }
        compareTime += Seconds(t);
        tail.Mark();
        loadBlock = std::max(loadBlock, load.longest);
        tailBlock = std::max(tailBlock, tail.longest);
        state.PauseTiming();
        if (freeing.joinable())
        {
            freeing.join();
        }
        tsShowClear::DeleteObjects(rig.show.pool);
        rig.show.library.ClearFixtures();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["max_block_ms"] = tailBlock * 1000;
    state.counters["load_block_ms"] = loadBlock * 1000;
    // Of the load's last block: the pool's update ended with the listeners.
    state.counters["end_update_ms"] = endUpdate * 1000;
    state.counters["compare_ms"] =
        benchmark::Counter(compareTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["read_ms"] =
        benchmark::Counter(readTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["sections_ms"] =
        benchmark::Counter(sectionsTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["free_ms"] =
        benchmark::Counter(freeTime * 1000, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ShowLoadObjects)
    ->Args({16000, 0})
    ->Args({5000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_ShowLoadServed)
    ->Args({16000, 0, 0})
    ->Args({16000, 0, 1})
    ->Args({5000, 100000, 0})
    ->Args({5000, 100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
