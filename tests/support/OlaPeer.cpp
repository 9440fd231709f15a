/*
 * Generates the shell script that runs olad as a peer on a lab host, and the checks that tell when
 * it is ready. Without levels, the script writes the config and is replaced by olad. With levels,
 * it keeps olad in the background, patches the outputs to universe 1 and goes on sending the
 * levels. It reports to AwaitStreaming through two marker files in dir, ola.ready and ola.failed.
 */
#include "support/OlaPeer.h"

#include <sstream>

#include <sys/stat.h>

#include "support/Lab.h"
#include "support/TestPaths.h"
#include "support/WaitUntil.h"

namespace testing_support
{
// The result contains single quotes, so it suits Lab::Spawn but not Lab::Exec, which adds its own
// around a command.
std::string OlaPeer::Script(const std::string& dir) const
{
    std::ostringstream s;
    // Plugins left on are missing from this list, because their files are written further down.
    s << "C=" << dir << "/ola; mkdir -p $C; "
      << "for p in" << (dummy ? "" : " dummy")
      << " espnet ftdidmx gpio karate kinet milinst opendmx openpixelcontrol osc "
         "pathport renard sandnet shownet spi stageprofi uartdmx usbdmx usbserial"
      << (artNet ? "" : " artnet") << (e131 ? "" : " e131")
      << "; do echo 'enabled = false' > $C/ola-$p.conf; done; ";
    if (artNet)
    {
        s << "printf 'enabled = true\\nip = 198.18.0.1\\n";
        if (!shortName.empty())
        {
            s << "short_name = " << shortName << "\\n";
        }
        if (!levels.empty())
        {
            s << "always_broadcast = true\\n";
        }
        s << "' > $C/ola-artnet.conf; ";
    }
    if (e131)
    {
        s << "printf 'enabled = true\\nip = 198.18.0.1\\n' > $C/ola-e131.conf; ";
    }
    if (dummy)
    {
        s << "printf 'enabled = true\\n";
        if (dummyMovingLights > 0)
        {
            s << "moving_light_count = " << dummyMovingLights << "\\n";
        }
        s << "' > $C/ola-dummy.conf; ";
    }
    // Comes after the last config file so that it covers them all; runuser starts olad as the user
    // olad.
    s << "chown -R olad $C; ";
    const std::string olad = "runuser -u olad -- olad --no-register-with-dns-sd --no-http -c $C >" +
                             dir + "/olad.log 2>&1";
    if (levels.empty())
    {
        s << "exec " << olad;
        return s.str();
    }
    // olad's devices, not a count of tries, say it is up; each step that fails says why and
    // ends the script, and the ready mark comes only once a first frame went to olad.
    const std::string failed = dir + "/ola.failed";
    const std::string tools = " >>" + dir + "/ola-tools.log 2>&1";
    // kill -0 sends no signal and only tests that the background process exists, so an early exit
    // ends the wait at once.
    s << olad << " & o=$!; until " << ServingCheck()
      << "; do kill -0 $o 2>/dev/null || { echo olad ended >" << failed
      << "; exit 1; }; sleep 0.1; done; ";
    // With artNet and e131 both set, devices 1 and 2 are patched. The exit status of ola_patch is
    // not tested; PatchedCheck judges the outcome.
    const int outputs = (artNet ? 1 : 0) + (e131 ? 1 : 0);
    for (int device = 1; device <= outputs; ++device)
    {
        s << "ola_patch -d " << device << " -p 0 -u 1" << tools << "; ";
    }
    s << PatchedCheck(outputs, 1) << " || { echo olad did not take the patch >" << failed
      << "; exit 1; }; ";
    const std::string feed = "ola_streaming_client -u 1 -d " + levels + tools;
    // The first send decides between the two markers. After that the levels are sent again with a
    // pause of 0.2 s until the script is stopped.
    s << feed << " || { echo olad refused the levels >" << failed << "; exit 1; }; "
      << "touch " << dir << "/ola.ready; "
      << "while true; do sleep 0.2; " << feed << "; done";
    return s.str();
}

std::string OlaPeer::ServingCheck() const
{
    const int devices = (artNet ? 1 : 0) + (e131 ? 1 : 0) + (dummy ? 1 : 0);
    // No single quotes: Lab::Exec wraps the command in them.
    return "[ $(ola_dev_info 2>/dev/null | grep -c ^Device) -ge " + std::to_string(devices) + " ]";
}

std::string OlaPeer::PatchedCheck(int ports, int universe)
{
    // -w makes the match end at a word boundary, so universe 1 does not count a line for universe
    // 10.
    return "[ $(ola_dev_info 2>/dev/null | grep -cw \"patched to universe " +
           std::to_string(universe) + "\") -ge " + std::to_string(ports) + " ]";
}

bool OlaPeer::AwaitServing(const Lab& lab, int host) const
{
    const std::string check = ServingCheck();
    return WaitUntil([&] { return lab.Exec(host, check) == 0; }, StartBoundMs);
}

bool OlaPeer::AwaitStreaming(const std::string& dir)
{
    const auto exists = [](const std::string& path)
    {
        struct stat st
        {
        };
        return ::stat(path.c_str(), &st) == 0;
    };
    // Either marker ends the wait, so a failed script is noticed early. The result is dropped
    // because the last look at ola.ready gives false for failure and timeout alike. dir must hold
    // no marker from an earlier run.
    WaitUntil([&] { return exists(dir + "/ola.ready") || exists(dir + "/ola.failed"); },
              StartBoundMs);
    return exists(dir + "/ola.ready");
}

std::string OlaPeer::Logs(const std::string& dir)
{
    // The script's own reason comes first, above the longer tool and olad output.
    return ReadFileText(dir + "/ola.failed") + ReadFileText(dir + "/ola-tools.log") +
           ReadFileText(dir + "/olad.log");
}
} // namespace testing_support
