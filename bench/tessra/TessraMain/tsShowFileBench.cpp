// Load and save of a generated large show (5,000 fixtures, 500 network items, 2,000
// universes), each against the floor of reading or writing the same document with
// wxXmlDocument alone. The counter "ratio" is show time / floor time; the target is under 3.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/xml/xml.h>

#include "Object/kbCategoryProperty.h"
#include "Object/kbFloatProperty.h"
#include "Object/kbIntProperty.h"
#include "Object/kbObjectWithProperties.h"
#include "Object/kbPool.h"
#include "Object/kbStringProperty.h"
#include "Show/tsShowFile.h"

namespace
{
// A document object with the property mix of a patched fixture.
class Item : public kbObjectWithProperties
{
public:
    // The save pool passes IDs from 1 to the kind's count; the section reader passes 0, as it
    // makes the object before its own values are known.
    Item(const wxString& element, const wxString& description, int id)
    {
        SetElementName(element);
        m_Generic.Init(this, "Generic");
        m_Description.Init(this, "Description", wxString(), 0, description);
        m_Id.Init(this, "ID", wxString(), 0, id);
        m_Name.Init(this, "Name", wxString(), 0, wxString::Format("%s %d", description, id));
        m_Patch.Init(this, "Patch");
        // Wraps into 1 to 2000, the IDs of the generated universes: 1999 gives 2000, 2000 gives 1
        // and 5000 gives 1001.
        m_Universe.Init(this, "Universe", wxString(), 0, id % 2000 + 1);
        m_Address.Init(this, "Address", wxString(), 0, id % 512 + 1);
        m_Mode.Init(this, "Mode", wxString(), 0, "16 channel extended");
        m_Canvas.Init(this, "Canvas");
        // Lays the items out in rows of 100, 50 apart. The row below comes from an integer
        // division, so ID 4999 lands at X 4950, Y 2450.
        m_X.Init(this, "X", wxString(), 0, static_cast<float>(id % 100) * 50.0f);
        m_Y.Init(this, "Y", wxString(), 0, static_cast<float>(id / 100) * 50.0f);
        m_Note.Init(this, "Note", wxString(), 0, "truss 2 stage left");
        // Properties are added in this order, each category directly ahead of the properties that
        // belong to it.
        for (kbProperty* p : std::initializer_list<kbProperty*>{
                 &m_Generic, &m_Description, &m_Id, &m_Name, &m_Patch, &m_Universe, &m_Address,
                 &m_Mode, &m_Canvas, &m_X, &m_Y, &m_Note})
        {
            AddProperty(p);
        }
    }

private:
    kbCategoryProperty m_Generic, m_Patch, m_Canvas;
    kbStringProperty m_Description, m_Name, m_Mode, m_Note;
    kbIntProperty m_Id, m_Universe, m_Address;
    kbFloatProperty m_X, m_Y;
};

struct Kind
{
    const char* section;
    const char* element;
    const char* description;
    int count;
};
const Kind kKinds[] = {{"Universes", "Universe", "Universe", 2000},
                       {"NetworkItems", "NetworkItem", "Network Item", 500},
                       {"Fixtures", "Fixture", "Fixture", 5000}};

// Starts from the standard sections and gives the three generated kinds readers that make an Item,
// so the load measures the section code and not the program's own object classes.
tsShowSections Sections()
{
    tsShowSections sections = tsShowSections::Standard();
    for (const Kind& k : kKinds)
    {
        const wxString element = k.element;
        const wxString description = k.description;
        // The strings are captured by value: the reader runs during a load, long after this loop's
        // locals are gone.
        sections.SetReader(
            k.section, tsShowSections::PoolReader(element, [element, description](const wxXmlNode&)
                                                  { return new Item(element, description, 0); }));
    }
    return sections;
}

struct LargeShow
{
    LargeShow() : sections(Sections())
    {
        // Fixtures in reverse ID order, so the sorted section does real work.
        for (const Kind& k : kKinds)
        {
            for (int i = k.count; i > 0; --i)
            {
                pool.Add(new Item(k.element, k.description, i), false);
            }
        }
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/tessra-bench-show-XXXXXX";
        dir = mkdtemp(folder) != nullptr ? folder : "/tmp";
        path = dir + "/large.tsl";
        context.pool = &pool;
        wxString error;
        // Written during set-up, so BM_ShowLoad has its file even when a filter leaves BM_ShowSave
        // out.
        tsShowFile::Write(*tsShowFile::Build(sections, context), path, error);
    }
    ~LargeShow()
    {
        pool.Clear(false, true);
        std::remove(path.c_str());
        // There only if BM_ShowSave ran; otherwise the remove just fails. Both files go before
        // rmdir, which takes only an empty folder.
        std::remove((dir + "/floor.tsl").c_str());
        rmdir(dir.c_str());
    }

    // Declared first, so wxWidgets is up before the sections and the pool are made and goes down
    // after them.
    wxInitializer wx;
    tsShowSections sections;
    kbPool pool;
    tsShowContext context;
    std::string dir;
    std::string path;
};

// Built on the first call and shared by both benchmarks, which keeps the generation of 7,500
// objects out of their timed loops.
LargeShow& Show()
{
    static LargeShow show;
    return show;
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ShowSave(benchmark::State& state)
{
    LargeShow& show = Show();
    wxXmlDocument floorDocument;
    // Parsed once ahead of the loop: the floor is the bare write, while the show's time also
    // includes building its document.
    floorDocument.Load(show.path);
    const std::string floorPath = show.dir + "/floor.tsl";
    double showTime = 0;
    double floorTime = 0;
    for (auto _ : state)
    {
        auto t = std::chrono::steady_clock::now();
        wxString error;
        benchmark::DoNotOptimize(
            tsShowFile::Write(*tsShowFile::Build(show.sections, show.context), show.path, error));
        showTime += Seconds(t);
        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floorDocument.Save(floorPath, 2));
        floorTime += Seconds(t);
    }
    // kAvgIterations divides the sum by the iterations: 2 s over five saves shows as 400. The
    // ratio needs no such division, as both sums cover the same rounds.
    state.counters["show_ms"] =
        benchmark::Counter(showTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["wx_ms"] =
        benchmark::Counter(floorTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = showTime / floorTime;
}

void BM_ShowLoad(benchmark::State& state)
{
    LargeShow& show = Show();
    double showTime = 0;
    double floorTime = 0;
    double parseTime = 0;
    for (auto _ : state)
    {
        // A new pool each round, so every load starts from an empty one.
        kbPool loaded;
        tsShowContext context;
        context.pool = &loaded;
        auto t = std::chrono::steady_clock::now();
        const tsShowFile::Opened opened = tsShowFile::Read(show.path);
        // The clock is not restarted here, so showTime below includes the parse: 200 ms of parsing
        // and 300 ms of objects count as 500.
        parseTime += Seconds(t);
        loaded.BeginUpdate();
        tsShowFile::LoadSections(*opened.document->GetRoot(), show.sections, context, {});
        loaded.EndUpdate(false);
        showTime += Seconds(t);
        // The clearing falls between the two stopwatch readings, so it is in neither sum; the
        // pause keeps it out of the benchmark's own time as well.
        state.PauseTiming();
        loaded.Clear(false, true);
        state.ResumeTiming();
        t = std::chrono::steady_clock::now();
        wxXmlDocument floorDocument;
        benchmark::DoNotOptimize(floorDocument.Load(show.path));
        floorTime += Seconds(t);
    }
    state.counters["show_ms"] =
        benchmark::Counter(showTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["wx_ms"] =
        benchmark::Counter(floorTime * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = showTime / floorTime;
    // The part of the load spent in the checked parse; the rest makes the objects.
    state.counters["parse_ms"] =
        benchmark::Counter(parseTime * 1000, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK(BM_ShowSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShowLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
