// Publishing a show with the generated library (10,000 fixtures in 400 files), against
// deflating the same bytes with zlib alone (each file read whole, one raw deflate stream per
// file at the default level) in the same run. Target: the publish within 1.5x of zlib alone.
//   build/bin/bench_tessra --benchmark_filter=PublishArchive
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>

#include "GeneratedFixtureLibrary.h"
#include "TessraMain/tsShowArchive.h"

namespace
{
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::size_t DeflateFile(const std::string& path, std::vector<unsigned char>& out)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&z, bytes.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::size_t written = z.total_out;
    deflateEnd(&z);
    return written;
}

void BM_PublishArchive(benchmark::State& state)
{
    wxInitializer init;
    const bench_support::GeneratedLibrary library;
    const std::string show = library.folder + "/../tessra-bench-show.tsl";
    std::ofstream(show) << "<?xml version=\"1.0\"?>\n<Tessra version=\"4.0\"/>\n";
    const std::string archive = library.folder + "/../tessra-bench-show.zip";
    double publish = 0;
    double zlib = 0;
    std::vector<unsigned char> buffer;
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        wxString error;
        if (!tsShowArchive::Publish(archive, show, library.folder, wxString(), error))
        {
            state.SkipWithError("publish failed");
            break;
        }
        publish += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        std::size_t total = DeflateFile(show, buffer);
        for (const std::string& file : library.files)
        {
            total += DeflateFile(file, buffer);
        }
        benchmark::DoNotOptimize(total);
        zlib += Seconds(t0);
    }
    state.counters["publish_ms"] = 1000 * publish / static_cast<double>(state.iterations());
    state.counters["zlib_ms"] = 1000 * zlib / static_cast<double>(state.iterations());
    state.counters["ratio"] = zlib > 0 ? publish / zlib : 0;
    wxRemoveFile(archive);
    wxRemoveFile(show);
}
BENCHMARK(BM_PublishArchive)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
