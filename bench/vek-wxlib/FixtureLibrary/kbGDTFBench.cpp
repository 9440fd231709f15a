// Import of a generated GDTF file of 40 modes x 200 channels (each with a logical channel,
// a channel function and four channel sets) into a fresh GDTF library: unpacking, reading,
// writing the text library and the reload. The baseline loads the same description.xml
// with wxXmlDocument alone; the import reports its ratio to it (target: within 3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/init.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include "Dialog/kbMessageSink.h"
#include "FixtureLibrary/kbFixtureLibrary.h"

namespace
{
namespace fs = std::filesystem;

// Installed with kbSetMessageSink for the import: each request is answered wxOK at once, so the
// timed loop does not wait for an answer.
class QuietSink final : public kbMessageSink
{
public:
    int Show(const kbMessageRequest&) override { return wxOK; }
};

// Builds the XML text in memory: 40 modes x 200 channels give 8,000 DMXChannel elements and 32,000
// channel sets. Channel offsets and attribute numbers start again at 1 in each mode.
std::string Description()
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GDTF DataVersion=\"1.1\">\n"
                    "<FixtureType Manufacturer=\"Bench_Maker\" Name=\"Big_Spot\" "
                    "FixtureTypeId=\"B-1\">\n<Geometries><Geometry Name=\"Body\"/></Geometries>\n"
                    "<DMXModes>\n";
    for (int m = 0; m < 40; ++m)
    {
        x += "<DMXMode Name=\"Mode " + std::to_string(m + 1) + "\" Geometry=\"Body\"><DMXChannels>\n";
        for (int c = 0; c < 200; ++c)
        {
            x += "<DMXChannel Geometry=\"Body\" Offset=\"" + std::to_string(c + 1) +
                 "\" Default=\"0/1\" Highlight=\"255/1\"><LogicalChannel Attribute=\"Gobo" +
                 std::to_string(c + 1) + "\"><ChannelFunction Name=\"F\" Default=\"0/1\">";
            for (int s = 0; s < 4; ++s)
            {
                // The four sets begin at 0, 64, 128 and 192, which cuts the 8-bit range into equal
                // quarters.
                x += "<ChannelSet Name=\"Slot " + std::to_string(s + 1) + "\" DMXFrom=\"" +
                     std::to_string(s * 64) + "/1\"/>";
            }
            x += "</ChannelFunction></LogicalChannel></DMXChannel>\n";
        }
        x += "</DMXChannels></DMXMode>\n";
    }
    return x + "</DMXModes>\n</FixtureType>\n</GDTF>\n";
}

// Holds the input files for both benchmarks in one temporary folder: the bare XML for the
// baseline, the archive with the same text for the import, and a small text library for
// kbFixtureLibrary to start from.
struct Setup
{
    Setup()
    {
        // A writable array is needed, because mkdtemp replaces the X characters in place with the
        // unique part of the name.
        char pattern[] = "/tmp/tessra-bench-gdtf-XXXXXX";
        folder = ::mkdtemp(pattern);
        const std::string text = Description();
        description = folder + "/description.xml";
        {
            // The inner block ends the stream's life here, so description.xml is flushed and
            // closed before a benchmark reads it.
            wxFFileOutputStream out(description);
            out.Write(text.data(), text.size());
        }
        archive = folder + "/Bench@Big@Rev1.gdtf";
        wxFFileOutputStream file(archive);
        // Declared after file, since the zip stream writes into it and must be destroyed first.
        wxZipOutputStream zip(file);
        zip.PutNextEntry("description.xml");
        zip.Write(text.data(), text.size());
        // Writes the last entry's data and the zip directory, without which the archive could not
        // be opened.
        zip.Close();
        fs::create_directories(folder + "/lib");
        std::FILE* f = std::fopen((folder + "/lib/fixture.txt").c_str(), "wb");
        std::fputs("manufacturer = \"Generic\"\n", f);
        std::fclose(f);
        f = std::fopen((folder + "/lib/test.txt").c_str(), "wb");
        std::fputs("macro = \"Strobe\"\nstep = release, all\n", f);
        std::fclose(f);
        f = std::fopen((folder + "/lib/parameter.txt").c_str(), "wb");
        std::fputs("basic = \"Intensity\"\n", f);
        std::fclose(f);
    }
    ~Setup() { fs::remove_all(folder); }
    std::string folder;
    std::string description;
    std::string archive;
};

Setup& Files()
{
    // The order of these two statics matters: wxWidgets is up before Setup uses its streams, and
    // as statics are destroyed in reverse, it stays up until the folder has been removed.
    static wxInitializer init;
    static Setup setup;
    return setup;
}

// Fastest XML load in seconds, 0 until the baseline has run. The baseline is registered first and
// so runs first; when a filter selects only the import, this stays 0 and the ratio is left out.
double g_XmlSeconds = 0;

void BM_GdtfDescriptionXmlOnly(benchmark::State& state)
{
    Setup& s = Files();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // Declared inside the timed span but destroyed at the end of the iteration, so building
        // the tree counts and freeing it does not.
        wxXmlDocument document;
        document.Load(s.description, "UTF-8");
        benchmark::DoNotOptimize(document.GetRoot());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        g_XmlSeconds = g_XmlSeconds == 0 ? seconds : std::min(g_XmlSeconds, seconds);
    }
}
BENCHMARK(BM_GdtfDescriptionXmlOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GdtfImport(benchmark::State& state)
{
    Setup& s = Files();
    QuietSink sink;
    kbSetMessageSink(&sink);
    SetDebugPrintSink([](const wxString&) {});
    double best = 0;
    for (auto _ : state)
    {
        // Done before the clock starts, so each iteration begins without the GDTF folder and the
        // deletion is not timed.
        fs::remove_all(s.folder + "/lib/GDTF");
        kbFixtureLibrary library;
        library.SetLibraryPath(s.folder + "/lib/fixture.txt");
        const auto start = std::chrono::steady_clock::now();
        const wxArrayString imported = library.ImportGdtf(s.archive);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        best = best == 0 ? seconds : std::min(best, seconds);
        // One fixture is expected for each of the 40 modes in Description; change both numbers
        // together.
        if (imported.size() != 40)
        {
            state.SkipWithError("the import did not give 40 fixtures");
        }
    }
    SetDebugPrintSink({});
    // The sink is a local object, so it must be uninstalled before this function returns.
    kbSetMessageSink(nullptr);
    if (g_XmlSeconds > 0)
    {
        // Compares best with best: an import of 0.6 s against an XML load of 0.2 s gives 3.
        state.counters["ratio_to_xml_load"] = best / g_XmlSeconds;
    }
}
BENCHMARK(BM_GdtfImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
