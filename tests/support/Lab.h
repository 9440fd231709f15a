#pragma once
// A private test network: N hosts, each in its own network namespace with eth0 at
// 198.18.0.K/24 (broadcast 198.18.0.255, multicast routed), joined by one bridge. Nothing
// in it can reach a real interface. Needs root; tests skip with Lab::WhyUnavailable().
//
// Names carry the process id, so several test binaries may run labs side by side.
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support
{
class Lab
{
public:
    explicit Lab(int hosts = 3);
    ~Lab();
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    bool Available() const { return m_Up; }
    const std::string& WhyUnavailable() const { return m_Why; }
    int Hosts() const { return m_Hosts; }

    /// "198.18.0.K" and its host-order value.
    static std::string AddressText(int host);
    static std::uint32_t Address(int host);
    static std::uint32_t Broadcast();
    std::string Namespace(int host) const;
    /// Whether a peer program (olad, tshark, ...) is on the PATH; tests skip without it.
    static bool HasProgram(const std::string& name);

    /// Runs a shell command on a host and returns its exit status.
    int Exec(int host, const std::string& command) const;
    /// Starts a shell command on a host in the background; stopped when the lab goes.
    pid_t Spawn(int host, const std::string& command);
    /// Stops a spawned command (SIGTERM, then SIGKILL after a second).
    static void Stop(pid_t pid);

    /// Runs fn on the calling thread inside a host's namespace: sockets it opens, and the
    /// adapter table it reads, belong to that host.
    bool RunInHost(int host, const std::function<void()>& fn) const;

private:
    std::string m_Prefix;
    int m_Hosts;
    bool m_Up = false;
    std::string m_Why;
    std::vector<pid_t> m_Spawned;
};
} // namespace testing_support
