/*
 * Builds a small network from Linux namespaces with the ip tool: one namespace holds a bridge, and
 * each host has its own, tied to the bridge by a veth pair. The constructor either finishes and
 * sets m_Up or leaves a reason in m_Why. Exec and Spawn start commands inside a host, while
 * RunInHost moves the calling thread itself. The destructor stops spawned commands first and then
 * removes the namespaces, also after a partial build.
 */
#include "support/Lab.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
namespace
{
int Run(const std::string& command)
{
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::atomic<int> gLabCounter{0};
} // namespace

bool Lab::HasProgram(const std::string& name)
{
    return Run("command -v " + name) == 0;
}

Lab::Lab(int hosts) : m_Hosts(hosts)
{
    // The counter separates labs within one process: the first lab of process 1234 has hosts
    // tl1234x0h1, tl1234x0h2 and so on, and its bridge in tl1234x0hbr.
    m_Prefix = "tl" + std::to_string(::getpid()) + "x" + std::to_string(gLabCounter++) + "h";
    if (::geteuid() != 0)
    {
        m_Why = "the test lab needs root (network namespaces); run scripts/test as root";
        return;
    }
    if (Run("command -v ip") != 0)
    {
        m_Why = "iproute2 is missing";
        return;
    }
    const std::string br = m_Prefix + "br";
    bool ok = Run("ip netns add " + br) == 0 &&
              Run("ip -n " + br + " link add br0 type bridge") == 0 &&
              Run("ip -n " + br + " link set br0 up") == 0;
    for (int k = 1; ok && k <= hosts; ++k)
    {
        const std::string h = Namespace(k);
        const std::string a = AddressText(k);
        ok = Run("ip netns add " + h) == 0 &&
             Run("ip link add eth0 netns " + h + " type veth peer name p" + std::to_string(k) +
                 " netns " + br) == 0 &&
             Run("ip -n " + br + " link set p" + std::to_string(k) + " master br0 up") == 0 &&
             Run("ip -n " + h + " link set lo up") == 0 &&
             Run("ip -n " + h + " addr add " + a + "/24 brd 198.18.0.255 dev eth0") == 0 &&
             Run("ip -n " + h + " link set eth0 up") == 0 &&
             Run("ip -n " + h + " route add 224.0.0.0/4 dev eth0") == 0 &&
             Run("ip -n " + h + " route add 255.255.255.255/32 dev eth0") == 0;
    }
    if (!ok)
    {
        m_Why = "could not build the namespaces of the test lab";
        return;
    }
    // Give the bridge a moment to forward (no STP, so it is immediate in practice).
    m_Up = true;
}

Lab::~Lab()
{
    for (pid_t pid : m_Spawned)
    {
        Stop(pid);
    }
    // Results are ignored, since commands for a host that was never built just fail. Processes are
    // killed first because a running one keeps its namespace alive after the name is deleted.
    for (int k = 1; k <= m_Hosts; ++k)
    {
        Run("ip netns pids " + Namespace(k) + " | xargs -r kill -9");
        Run("ip netns del " + Namespace(k));
    }
    Run("ip netns del " + m_Prefix + "br");
}

std::string Lab::AddressText(int host)
{
    return "198.18.0." + std::to_string(host);
}

std::uint32_t Lab::Address(int host)
{
    // Host 3 gives 0xC6120003, which is 198.18.0.3.
    return (198u << 24) | (18u << 16) | static_cast<std::uint32_t>(host);
}

std::uint32_t Lab::Broadcast()
{
    return (198u << 24) | (18u << 16) | 255u;
}

std::string Lab::Namespace(int host) const
{
    return m_Prefix + std::to_string(host);
}

int Lab::Exec(int host, const std::string& command) const
{
    // The outer shell sees the command in single quotes, so it must not contain one. Spawn passes
    // its command as a separate argument and has no such limit.
    const std::string full = "ip netns exec " + Namespace(host) + " sh -c '" + command + "'";
    const int status = std::system(full.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t Lab::Spawn(int host, const std::string& command)
{
    const std::string ns = Namespace(host);
    const char* argv[] = {"ip", "netns", "exec", ns.c_str(), "sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child leads a new process group with its own pid as the id, so Stop can reach the shell
    // and what it started through kill(-pid).
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawnp(&pid, "ip", nullptr, &attr, const_cast<char* const*>(argv), environ) != 0)
    {
        pid = -1;
    }
    posix_spawnattr_destroy(&attr);
    if (pid > 0)
    {
        m_Spawned.push_back(pid);
    }
    return pid;
}

void Lab::Stop(pid_t pid)
{
    // A failed Spawn returns -1, which negated would signal process 1; 0 would signal the caller's
    // own group.
    if (pid <= 0)
    {
        return;
    }
    ::kill(-pid, SIGTERM);
    // 100 polls of 10 ms give the command about a second. A negative result means there is no such
    // child to wait for, as when a test has already stopped it.
    for (int i = 0; i < 100; ++i)
    {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0)
        {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

bool Lab::RunInHost(int host, const std::function<void()>& fn) const
{
    // Opened before the switch, as it is the way back. setns moves only the calling thread, hence
    // thread-self.
    const int self = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + Namespace(host)).c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = self >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (ok)
    {
        // fn must not throw, or the thread would stay in the host's namespace. Sockets opened here
        // keep that namespace after the thread returns.
        fn();
        ok = ::setns(self, CLONE_NEWNET) == 0;
    }
    if (self >= 0)
        ::close(self);
    if (target >= 0)
        ::close(target);
    return ok;
}
} // namespace testing_support
