#pragma once
// olad as a lab peer: a shell command for Lab::Spawn that starts olad with only the plugins a
// test wants, bound to 198.18.0.1 (lab host 1). olad refuses to run as root, so it runs as the
// olad user with its configuration in a folder of the test.
#include <string>

namespace testing_support
{
struct OlaPeer
{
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
};
} // namespace testing_support
