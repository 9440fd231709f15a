// The MVR import run on a generated scene: 1,000 and 100,000 (the most an import takes)
// fixtures of 5 GDTF types (24 channels each), whose types the library holds from the same
// GDTF files (the quick match: no picker), from the import's construction to the pool's
// EndUpdate, against unzipping the same archive and parsing its XML (the scene and the five
// descriptions) in the same run, timed before each run.
// Targets: the run within 3x of that (ratio_to_unzip_parse), and the interface thread never
// held for more than 100 ms at a time (max_block_ms: the longest stretch between the run's
// start, each update of its progress window and its end). Needs a display (run under Xvfb).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "BenchGui.h"
#include "FixtureLibrary/kbGDTF.h"
#include "ImportFile/tsImportMVR.h"
#include "ImportFile/tsImportRun.h"
#include "tessra/ImportBenchShow.h"

namespace
{
constexpr int kTypes = 5;
constexpr int kChannels = 24;

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries)
{
    wxFFileOutputStream file(path);
    wxZipOutputStream zip(file);
    for (const auto& [name, data] : entries)
    {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(data.data(), data.size());
    }
    zip.Close();
}

std::string Description(int type)
{
    std::string channels;
    for (int c = 1; c <= kChannels; ++c)
    {
        const char* attribute = c == 1       ? "Dimmer"
                                : c % 3 == 0 ? "Pan"
                                : c % 3 == 1 ? "Tilt"
                                             : "Zoom";
        channels +=
            "<DMXChannel Offset=\"" + std::to_string(c) +
            "\" Geometry=\"Body\">"
            "<LogicalChannel Attribute=\"" +
            attribute + "\"><ChannelFunction Name=\"F" + std::to_string(c) +
            "\" DMXFrom=\"0/1\" Default=\"0/1\"><ChannelSet Name=\"Open\" "
            "DMXFrom=\"0/1\"/><ChannelSet Name=\"Full\" DMXFrom=\"128/1\"/></ChannelFunction>"
            "</LogicalChannel></DMXChannel>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<GDTF "
           "DataVersion=\"1.1\">"
           "<FixtureType Name=\"Head " +
           std::to_string(type) +
           "\" Manufacturer=\"Bench Maker\" "
           "FixtureTypeID=\"00000000-0000-0000-0000-00000000000" +
           std::to_string(type) +
           "\">"
           "<Geometries><Geometry Name=\"Body\"/></Geometries><DMXModes><DMXMode Name=\"Standard\" "
           "Geometry=\"Body\"><DMXChannels>" +
           channels +
           "</DMXChannels></DMXMode></DMXModes>"
           "</FixtureType></GDTF>\n";
}

std::string GdtfName(int type)
{
    return "Bench Maker@Head " + std::to_string(type) + "@r1.gdtf";
}

std::string Scene(int fixtures)
{
    std::string children;
    for (int i = 0; i < fixtures; ++i)
    {
        const int type = i % kTypes;
        const std::string gdtfFile = GdtfName(type);
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "8A1E3A30-0000-4000-8000-%012d", i);
        children += "<Fixture name=\"Head " + std::to_string(i) + "\" uuid=\"" + uuid +
                    "\"><Matrix>{1,0,0}{0,1,0}{0,0,1}{" + std::to_string(i % 40 * 500) + "," +
                    std::to_string(i / 40 * 500) + ",0}</Matrix><GDTFSpec>" + gdtfFile +
                    "</GDTFSpec><GDTFMode>Standard</GDTFMode><FixtureID>" + std::to_string(i + 1) +
                    "</FixtureID><UnitNumber>0</UnitNumber><Addresses><Address break=\"0\">" +
                    std::to_string(i * kChannels + 1) + "</Address></Addresses></Fixture>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
           "<GeneralSceneDescription verMajor=\"1\" verMinor=\"5\"><UserData/><Scene><AUXData/>"
           "<Layers><Layer name=\"Stage\" "
           "uuid=\"8A1E3A30-0000-4000-8000-100000000000\"><ChildList>\n" +
           children + "</ChildList></Layer></Layers></Scene></GeneralSceneDescription>\n";
}

// Records how long the interface thread went without being served.
class BlockWatch : public tsImportProgress
{
public:
    explicit BlockWatch(std::chrono::steady_clock::time_point* last, double* longest)
        : m_Last(last), m_Longest(longest)
    {
    }
    bool Update(int, int, const wxString&) override
    {
        Mark(m_Last, m_Longest);
        return true;
    }
    static void Mark(std::chrono::steady_clock::time_point* last, double* longest)
    {
        const auto now = std::chrono::steady_clock::now();
        *longest =
            std::max(*longest, std::chrono::duration<double, std::milli>(now - *last).count());
        *last = now;
    }

private:
    std::chrono::steady_clock::time_point* m_Last;
    double* m_Longest;
};

// A private temp folder with the library's folder in it.
std::string MakeBenchFolder()
{
    char folder[] = "/tmp/tessra-bench-mvr-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
    {
        std::abort();
    }
    std::filesystem::create_directories(std::string(folder) + "/lib");
    return folder;
}

struct MvrRig
{
    explicit MvrRig(int fixtures)
    {
        gSettings.DefaultUniverseType = 0;
        // The show's universes, as the scene's addresses need them (sACN 1 up).
        for (int u = 1; u <= fixtures * kChannels / 512 + 1; ++u)
        {
            show.AddUniverse(u, 0);
        }
        std::vector<std::pair<std::string, std::string>> entries;
        entries.emplace_back("GeneralSceneDescription.xml", Scene(fixtures));
        for (int t = 0; t < kTypes; ++t)
        {
            const std::string gdtf = dir + "/" + GdtfName(t);
            WriteZip(gdtf, {{"description.xml", Description(t)}});
            // The library holds the type from the very file the scene names.
            if (show.library.ImportGdtf(gdtf).empty())
            {
                std::abort();
            }
            std::string bytes;
            {
                wxFFileInputStream in(gdtf);
                bytes.resize(static_cast<size_t>(in.GetLength()));
                in.Read(bytes.data(), bytes.size());
            }
            entries.emplace_back(GdtfName(t), bytes);
        }
        mvr = dir + "/scene.mvr";
        // The run keeps its matches here, as the wizard's remembered file.
        adjustment = dir + "/scene.adj";
        WriteZip(mvr, entries);
        tsImportServices::Get().openProgress = [this](const wxString&)
        { return std::make_unique<BlockWatch>(&last, &longest); };
    }
    ~MvrRig()
    {
        tsImportServices::Get() = {};
        // The fixtures go before the show, announced, so that their universes let go.
        show.ClearFixtures(true);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void ClearFixtures() { show.ClearFixtures(true); }

    std::string dir = MakeBenchFolder();
    bench_support::ImportBenchShow show{dir + "/lib/fixture.txt"};
    std::string mvr;
    std::string adjustment;
    std::chrono::steady_clock::time_point last;
    double longest = 0.0;
};

// What any reader of the file must do: unpack it and parse every XML document in it.
void UnzipAndParse(const std::string& mvr)
{
    kbGDTFWorkFolder work;
    if (!kbGDTF::UnZipFile(mvr, work.GetPath()))
    {
        std::abort();
    }
    wxXmlDocument scene;
    if (!scene.Load(work.GetPath() + "/GeneralSceneDescription.xml") || scene.GetRoot() == nullptr)
    {
        std::abort();
    }
    for (int t = 0; t < kTypes; ++t)
    {
        kbGDTFWorkFolder inner;
        const wxString description =
            kbGDTF::ExtractDescription(work.GetPath() + "/" + GdtfName(t), inner.GetPath());
        wxXmlDocument document;
        if (description.empty() || !document.Load(description))
        {
            std::abort();
        }
    }
}

double MvrSeconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_ImportMvrRun(benchmark::State& state)
{
    if (!bench_support::StartGui())
    {
        state.SkipWithError("no display");
        return;
    }
    MvrRig rig(static_cast<int>(state.range(0)));
    // A first run outside the figures: the library reads its files once, as in the program.
    tsImportMVR(rig.mvr, rig.adjustment).Import(rig.show.pool);
    rig.ClearFixtures();
    double runSeconds = 0.0;
    double baseSeconds = 0.0;
    double longest = 0.0;
    int made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto baseStart = std::chrono::steady_clock::now();
        UnzipAndParse(rig.mvr);
        baseSeconds += MvrSeconds(std::chrono::steady_clock::now() - baseStart);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        rig.last = start;
        rig.longest = 0.0;
        {
            tsImportMVR import(rig.mvr, rig.adjustment);
            made = import.Import(rig.show.pool).made;
        }
        BlockWatch::Mark(&rig.last, &rig.longest);
        runSeconds += MvrSeconds(std::chrono::steady_clock::now() - start);
        longest = std::max(longest, rig.longest);
        state.PauseTiming();
        rig.ClearFixtures();
        state.ResumeTiming();
    }
    state.counters["fixtures"] = made;
    state.counters["unzip_parse_ms"] =
        1000.0 * baseSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_to_unzip_parse"] = baseSeconds > 0.0 ? runSeconds / baseSeconds : 0.0;
    state.counters["max_block_ms"] = longest;
}
BENCHMARK(BM_ImportMvrRun)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
// The most a scene may hold.
BENCHMARK(BM_ImportMvrRun)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
