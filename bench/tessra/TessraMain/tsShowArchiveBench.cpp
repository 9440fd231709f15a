// Publishing a show with the generated library (10,000 fixtures in 400 files), against
// deflating the same bytes with zlib alone (each file read whole and deflated raw at the
// default level, the stream reset between files) in the same run. Target: the publish within 1.5x of zlib alone.
//   build/bin/bench_tessra --benchmark_filter=PublishArchive
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/init.h>

#include "GeneratedFixtureLibrary.h"
#include "Show/tsShowArchive.h"

namespace
{
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One raw deflate stream per file, reset between files as a zip writer does.
class Deflater
{
public:
    Deflater() { deflateInit2(&m_Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY); }
    ~Deflater() { deflateEnd(&m_Z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::size_t File(const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr)
        {
            return 0;
        }
        std::fseek(f, 0, SEEK_END);
        m_In.resize(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const std::size_t got = std::fread(m_In.data(), 1, m_In.size(), f);
        std::fclose(f);
        deflateReset(&m_Z);
        m_Out.resize(deflateBound(&m_Z, got));
        m_Z.next_in = m_In.data();
        m_Z.avail_in = static_cast<uInt>(got);
        m_Z.next_out = m_Out.data();
        m_Z.avail_out = static_cast<uInt>(m_Out.size());
        deflate(&m_Z, Z_FINISH);
        return m_Z.total_out;
    }

private:
    z_stream m_Z{};
    std::vector<unsigned char> m_In;
    std::vector<unsigned char> m_Out;
};

void BM_PublishArchive(benchmark::State& state)
{
    wxInitializer init;
    const bench_support::GeneratedLibrary library;
    const std::string show = library.folder + "/../tessra-bench-show.tsl";
    std::ofstream(show) << "<?xml version=\"1.0\"?>\n<Tessra version=\"4.0\"/>\n";
    const std::string archive = library.folder + "/../tessra-bench-show.zip";
    double publish = 0;
    double zlib = 0;
    std::size_t deflated = 0;
    Deflater deflater;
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
        std::size_t total = deflater.File(show);
        for (const std::string& file : library.files)
        {
            total += deflater.File(file);
        }
        deflated = total;
        zlib += Seconds(t0);
    }
    state.counters["publish_ms"] = 1000 * publish / static_cast<double>(state.iterations());
    state.counters["zlib_ms"] = 1000 * zlib / static_cast<double>(state.iterations());
    state.counters["ratio"] = zlib > 0 ? publish / zlib : 0;
    state.counters["archive_kB"] = static_cast<double>(wxFileName::GetSize(archive).GetValue()) / 1024;
    state.counters["deflated_kB"] = static_cast<double>(deflated) / 1024;
    wxRemoveFile(archive);
    wxRemoveFile(show);
}
BENCHMARK(BM_PublishArchive)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
