// Time from exec of the main program to the first idle of its event loop, on the current
// display. The program quits on that idle through its TESSRA_EXIT_ON_IDLE hook.
#include <climits>
#include <cstdlib>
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
std::string ProgramPath()
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/Tessrav4";
}

void BM_StartToFirstIdle(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display");
        return;
    }
    const std::string program = ProgramPath();
    if (access(program.c_str(), X_OK) != 0)
    {
        state.SkipWithError("Tessrav4 not built beside the benchmark");
        return;
    }
    char scratch[] = "/tmp/tessra-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    // A private settings folder, so a run never touches the user's settings.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        env.emplace_back(*e);
    }
    env.push_back("TESSRA_EXIT_ON_IDLE=1");
    env.push_back(std::string("XDG_CONFIG_HOME=") + scratch + "/config");
    env.push_back(std::string("XDG_DATA_HOME=") + scratch + "/data");
    env.push_back("GDK_BACKEND=x11");
    std::vector<char*> envp;
    for (std::string& s : env)
    {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state)
    {
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        {
            state.SkipWithError("spawn failed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the program did not quit cleanly");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::system((std::string("rm -rf ") + scratch).c_str());
}
} // namespace

BENCHMARK(BM_StartToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
