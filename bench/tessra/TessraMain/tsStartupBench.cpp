// Time from exec of the main program to the first idle of its event loop, on the current
// display, with a generated library of 10,000 fixtures (400 maker files) as its fixture
// library. The program quits on that idle through its TESSRA_EXIT_ON_IDLE hook. Each
// iteration first starts tessra-bare-frame (an empty toolkit frame that quits on its first
// idle), so the counters give the bare frame's time and the program's ratio to it in the same
// run (target: within 3x).
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

constexpr int kMakerFiles = 400;
constexpr int kFixturesPerFile = 25;

std::string BesideTheBenchmark(const char* name)
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    return dir.substr(0, dir.rfind('/')) + "/" + name;
}

// The library's main file; the maker files sit beside it.
std::string WriteLibrary(const std::string& folder)
{
    fs::create_directories(folder);
    const std::string main = folder + "/fixture.txt";
    std::ofstream out(main);
    out << "fixture = \"Dimmer\"\nparameter = \"Intensity\"\n\n";
    for (int m = 0; m < kMakerFiles; ++m)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Maker%03d.txt", m);
        out << "#include = \"" << name << "\"\n";
        std::ofstream f(folder + "/" + name);
        f << "manufacturer = \"Maker " << m << "\"\n\n";
        for (int x = 0; x < kFixturesPerFile; ++x)
        {
            f << "fixture = \"Moving Head " << x / 2 << "\", \"Mode " << x % 2 << "\"\n"
              << "parameter = \"Pan\"\nparameter = \"Pan\", fine\n"
              << "parameter = \"Tilt\"\nparameter = \"Tilt\", fine\n"
              << "parameter = \"Intensity\"\nhighlight = 255\n"
              << "parameter = \"Shutter\"\nrange = 0, 31, \"Closed\"\n"
              << "range = 32, 255, \"Open\"\nparameter = \"Red\"\nparameter = \"Green\"\n"
              << "parameter = \"Blue\"\n\n";
        }
    }
    // The test macros and basic parameters the program reads beside the main file.
    std::ofstream(folder + "/test.txt") << "macro = \"Strobe\"\nstep = loop\n";
    std::ofstream(folder + "/parameter.txt") << "basic = \"Intensity\"\n";
    return main;
}

class Spawner
{
public:
    explicit Spawner(std::vector<std::string> env) : m_Env(std::move(env))
    {
        for (std::string& s : m_Env)
        {
            m_Envp.push_back(s.data());
        }
        m_Envp.push_back(nullptr);
        posix_spawn_file_actions_init(&m_Actions);
        posix_spawn_file_actions_addopen(&m_Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    ~Spawner() { posix_spawn_file_actions_destroy(&m_Actions); }
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    /// Seconds from the spawn to a clean exit; negative when it did not start or end cleanly.
    double Run(const std::string& program)
    {
        std::string arg0 = program;
        char* argv[] = {arg0.data(), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &m_Actions, nullptr, argv, m_Envp.data()) != 0)
        {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            return -1;
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::vector<std::string> m_Env;
    std::vector<char*> m_Envp;
    posix_spawn_file_actions_t m_Actions;
};

void BM_StartToFirstIdle(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display");
        return;
    }
    const std::string program = BesideTheBenchmark("Tessrav4");
    const std::string bare = BesideTheBenchmark("tessra-bare-frame");
    if (access(program.c_str(), X_OK) != 0 || access(bare.c_str(), X_OK) != 0)
    {
        state.SkipWithError("Tessrav4 or tessra-bare-frame not built beside the benchmark");
        return;
    }
    char scratch[] = "/tmp/tessra-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    // A private settings folder, so a run never touches the user's settings.
    const std::string config = std::string(scratch) + "/config";
    fs::create_directories(config + "/VEK lighting");
    const std::string library = WriteLibrary(std::string(scratch) + "/library");
    std::ofstream(config + "/VEK lighting/Tessrav4.conf")
        << "FixtureLibraryLocation=" << library << "\n";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        env.emplace_back(*e);
    }
    env.push_back("TESSRA_EXIT_ON_IDLE=1");
    env.push_back("XDG_CONFIG_HOME=" + config);
    env.push_back(std::string("XDG_DATA_HOME=") + scratch + "/data");
    env.push_back("GDK_BACKEND=x11");
    Spawner spawner(std::move(env));

    double bareSum = 0, programSum = 0;
    for (auto _ : state)
    {
        const double b = spawner.Run(bare);
        const double p = spawner.Run(program);
        if (b < 0 || p < 0)
        {
            state.SkipWithError("a program did not quit cleanly");
            break;
        }
        state.SetIterationTime(p);
        bareSum += b;
        programSum += p;
    }
    if (bareSum > 0)
    {
        state.counters["bare_frame_ms"] =
            1000 * bareSum / static_cast<double>(state.iterations());
        state.counters["ratio_to_bare"] = programSum / bareSum;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}
} // namespace

BENCHMARK(BM_StartToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
