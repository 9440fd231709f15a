#pragma once
// olad as a lab peer: a shell command for Lab::Spawn that starts olad with only the plugins a
// test wants, bound to 198.18.0.1 (lab host 1). olad refuses to run as root, so it runs as the
// olad user with its configuration in a folder of the test.
//
// Its start-up (plugins loaded, RPC served) takes a second when quiet and far longer on a
// busy machine, so a test never counts its own wait from the spawn: it waits for olad's
// real state first (AwaitServing, AwaitStreaming), under a bound that only catches a hang.
#include <string>

namespace testing_support
{
class Lab;

struct OlaPeer
{
    /// Catches an olad that never starts; never met by a slow one.
    static constexpr int StartBoundMs = 90000;

    bool artNet = true;
    bool e131 = false;
    /// The dummy device with its RDM responders on its output port.
    bool dummy = false;
    /// How many dummy moving lights; 0 keeps olad's own count.
    int dummyMovingLights = 0;
    /// Art-Net short name; empty keeps olad's own.
    std::string shortName;
    /// When set: OLA universe 1 is patched to both plugins and fed these levels
    /// ("10,20,30") five times a second; olad then runs in the background of the script.
    std::string levels;

    /// The command; olad writes its log to dir + "/olad.log".
    std::string Script(const std::string& dir) const;

    /// A shell test that holds once olad answers and lists every device of its plugins.
    std::string ServingCheck() const;
    /// A shell test that holds once olad lists at least `ports` ports patched to the universe.
    /// ola_patch says nothing by its status (0 for a device or port that is not there).
    static std::string PatchedCheck(int ports, int universe);
    /// Waits until olad on the host lists its devices (for scripts without levels).
    bool AwaitServing(const Lab& lab, int host) const;
    /// With levels: waits until olad took the patch and the feed started. False when the
    /// script gave up (its reason is in dir + "/ola.failed") or the bound passed.
    static bool AwaitStreaming(const std::string& dir);
    /// olad's log and the script's reason for giving up, for a failure message.
    static std::string Logs(const std::string& dir);
};
} // namespace testing_support
